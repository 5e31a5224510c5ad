// Draws the page's photos and points at device pixels, sharp at every devicePixelRatio and zoom,
// while the layout in CSS pixels stays the page's own: its anpassen() sets the canvas's size and
// fh, px, py and radius in CSS pixels and then calls hintergrund() and vordergrund(). The
// hintergrund() here gives the canvas as many pixels as the screen has under it (its CSS size
// stays), draws each photo from a bitmap decoded at exactly its size on the screen, and scales
// the page's own vordergrund(), so that the points' outline and colours stay in CSS pixels.
// The bitmaps are decoded from the photos' bytes, a few at a time, and never kept at full size;
// a layout pass draws them as they are instead of scaling every photo again (with twenty 24-MP
// photos 5 ms instead of 28). Until its bitmap is there, a photo shows the last one it had.
/* global t, tc, foto, fh, anpassen */
(function () {
  "use strict";
  // The largest canvas every engine allots: pixels on a side, and in all (less on a phone).
  var seite = 32767;
  var flaeche = window.matchMedia && matchMedia("(pointer: coarse)").matches ? 4096 * 4096 : 8192 * 8192;
  var bild = [], // each photo's bitmap
    soll = [], // the size it should have: "width x height" in device pixels
    direkt = [], // photos this engine cannot decode to a bitmap: drawn from the photo itself
    lage = [], // the middle of each photo on the canvas, in CSS pixels
    inArbeit = [],
    unterwegs = 0;
  // Three decodings at once take about a third of the time, and never hold more than three photos
  // at their full size.
  var gleichzeitig = 3;
  var bitmaps = !!(window.createImageBitmap && window.Blob && window.atob);
  // How many photos show their bitmap at the size they have now, for the tests.
  window.kmScharf = 0;

  // Device pixels per CSS pixel for a canvas of w × h CSS pixels; never fewer than one.
  function massstab(w, h) {
    var r = window.devicePixelRatio || 1;
    return Math.max(1, Math.min(r, seite / w, seite / h, Math.sqrt(flaeche / (w * h))));
  }

  // Whether the engine filters when it reduces a picture while decoding it: stripes one pixel
  // wide, reduced threefold, must come out an even grey. WebKitGTK samples them instead (its
  // photos measured 32 dB against Lanczos3 when reduced fourfold); there the page reduces them.
  var filtert = bitmaps
    ? (function () {
        var c = streifen(48, 2);
        return createImageBitmap(c, { resizeWidth: 16, resizeHeight: 2, resizeQuality: "high" }).then(
          function (klein) {
            var p = pixel(klein, 16, 2).data;
            klein.close();
            for (var i = 0; i < p.length; i += 4) if (Math.abs(p[i] - 128) > 24) return false;
            return true;
          },
          function () {
            return false;
          }
        );
      })()
    : null;

  function leinwand(b, h) {
    var c = document.createElement("canvas");
    c.width = b;
    c.height = h;
    return c;
  }

  function streifen(b, h) {
    var c = leinwand(b, h),
      cc = c.getContext("2d");
    cc.fillStyle = "#fff";
    cc.fillRect(0, 0, b, h);
    cc.fillStyle = "#000";
    for (var x = 0; x < b; x += 2) cc.fillRect(x, 0, 1, h);
    return c;
  }

  function pixel(quelle, b, h) {
    var cc = leinwand(b, h).getContext("2d");
    cc.drawImage(quelle, 0, 0, b, h);
    return cc.getImageData(0, 0, b, h);
  }

  // Lanczos3 (a = 3): for each of m samples from n, the first source sample and the weights.
  function gewichte(n, m) {
    var f = m / n,
      s = Math.min(1, f),
      weite = 3 / s,
      liste = [];
    for (var o = 0; o < m; o++) {
      var x = (o + 0.5) / f - 0.5,
        von = Math.ceil(x - weite),
        bis = Math.floor(x + weite),
        g = [],
        summe = 0;
      for (var i = von; i <= bis; i++) {
        var d = Math.abs(x - i) * s,
          p = Math.PI * d,
          w = d < 1e-9 ? 1 : d >= 3 ? 0 : (3 * Math.sin(p) * Math.sin(p / 3)) / (p * p);
        g.push(w);
        summe += w;
      }
      liste.push({ von: von, g: g.map(teilen(summe)) });
    }
    return liste;
  }

  function teilen(summe) {
    return function (w) {
      return w / summe;
    };
  }

  // Runs schritt(0) … schritt(anzahl - 1) in slices of a few milliseconds, so that the page keeps
  // answering clicks, keys and its own timers meanwhile.
  function stueckweise(anzahl, schritt) {
    return new Promise(function (fertig) {
      var i = 0;
      (function weiter() {
        var bis = Date.now() + 8;
        while (i < anzahl && Date.now() < bis) schritt(i++);
        if (i < anzahl) setTimeout(weiter, 0);
        else fertig();
      })();
    });
  }

  // RGBA pixels of w × h resampled to b × h2 with Lanczos3, across and then down.
  function lanczos3(quelle, w, h, b, h2) {
    var quer = gewichte(w, b),
      hoch = gewichte(h, h2),
      zwischen = new Float32Array(b * h * 4),
      aus = new ImageData(b, h2);
    return stueckweise(h, function (y) {
      for (var x = 0; x < b; x++)
        for (var k = 0; k < quer[x].g.length; k++) {
          var j = (y * w + Math.min(w - 1, Math.max(0, quer[x].von + k))) * 4;
          for (var c = 0; c < 4; c++) zwischen[(y * b + x) * 4 + c] += quer[x].g[k] * quelle[j + c];
        }
    })
      .then(function () {
        return stueckweise(h2, function (y) {
          for (var x = 0; x < b * 4; x++) {
            var summe = 0;
            for (var k = 0; k < hoch[y].g.length; k++)
              summe += hoch[y].g[k] * zwischen[Math.min(h - 1, Math.max(0, hoch[y].von + k)) * b * 4 + x];
            aus.data[y * b * 4 + x] = summe;
          }
        });
      })
      .then(function () {
        return aus;
      });
  }

  // The photo reduced by the page: halved by the engine while it stays at least twice the size
  // (at one half its interpolation averages 2 × 2 pixels), then Lanczos3 to b × h.
  function selbstVerkleinern(voll, b, h) {
    var quelle = voll,
      w = voll.width,
      hh = voll.height;
    while (w >= 2 * b && hh >= 2 * h) {
      var halb = leinwand(Math.round(w / 2), Math.round(hh / 2));
      halb.getContext("2d").drawImage(quelle, 0, 0, halb.width, halb.height);
      if (quelle !== voll) quelle.width = 0;
      quelle = halb;
      w = halb.width;
      hh = halb.height;
    }
    var daten = pixel(quelle, w, hh).data;
    voll.close();
    return lanczos3(daten, w, hh, b, h).then(function (klein) {
      var ziel = leinwand(b, h);
      ziel.getContext("2d").putImageData(klein, 0, 0);
      return createImageBitmap(ziel);
    });
  }

  // The photo's bytes from its data URL.
  function bytes(k) {
    var url = foto[k].src,
      text = atob(url.slice(url.indexOf(",") + 1)),
      b = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) b[i] = text.charCodeAt(i);
    return new Blob([b], { type: url.slice(5, url.indexOf(";")) });
  }

  // A bitmap of the photo at b × h pixels, decoded from its bytes. An engine that does not resize
  // while decoding gives one of the photo's own size, reduced here and let go.
  function dekodieren(k, b, h) {
    return Promise.resolve(filtert).then(function (gut) {
      var daten = bytes(k);
      if (!gut)
        return createImageBitmap(daten).then(function (voll) {
          return selbstVerkleinern(voll, b, h);
        });
      return createImageBitmap(daten, { resizeWidth: b, resizeHeight: h, resizeQuality: "high" }).then(
        function (voll) {
          return voll.width === b && voll.height === h ? voll : selbstVerkleinern(voll, b, h);
        }
      );
    });
  }

  function fehlt(k) {
    return !direkt[k] && soll[k] && !(bild[k] && bild[k].width + "x" + bild[k].height === soll[k]);
  }

  // Decodes the photos whose bitmap is missing or of another size, a few at a time, those nearest
  // to the window first; each one done draws the page again.
  function naechstes() {
    var mitte = innerHeight / 2 - t.getBoundingClientRect().top,
      warten = [];
    for (var k = 0; k < foto.length; k++) if (fehlt(k) && !inArbeit[k]) warten.push(k);
    warten.sort(function (a, b) {
      return Math.abs(mitte - lage[a]) - Math.abs(mitte - lage[b]);
    });
    while (unterwegs < gleichzeitig && warten.length) dekodierenLassen(warten.shift());
  }

  function dekodierenLassen(k) {
    var groesse = soll[k].split("x");
    inArbeit[k] = true;
    unterwegs++;
    dekodieren(k, Number(groesse[0]), Number(groesse[1]))
      .then(
        function (neu) {
          if (bild[k]) bild[k].close();
          bild[k] = neu;
        },
        function () {
          direkt[k] = true;
        }
      )
      .then(function () {
        inArbeit[k] = false;
        unterwegs--;
        anpassen();
      });
  }

  // At a ratio such as 1.25 or 1.5 the canvas's place and size in CSS pixels fall between device
  // pixels, and the engine would resample it to get there. A transform, which moves nothing in
  // the layout, puts it on whole device pixels, at one canvas pixel to each of them.
  function einrasten(w, h, b, hoch) {
    var r = window.devicePixelRatio || 1;
    t.style.transform = "";
    if (b !== Math.round(w * r) || hoch !== Math.round(h * r)) return;
    var ort = t.getBoundingClientRect(),
      x = (ort.left + scrollX) * r,
      y = (ort.top + scrollY) * r;
    var dx = (Math.round(x) - x) / r,
      dy = (Math.round(y) - y) / r,
      sx = b / r / w,
      sy = hoch / r / h;
    if (dx || dy || sx !== 1 || sy !== 1) {
      t.style.transformOrigin = "0 0";
      t.style.transform = "translate(" + dx + "px, " + dy + "px) scale(" + sx + ", " + sy + ")";
    }
  }

  window.hintergrund = function () {
    var w = t.width,
      h = t.height,
      r = massstab(w, h);
    var b = Math.round(w * r),
      hoch = Math.round(h * r);
    t.style.width = w + "px";
    t.style.height = h + "px";
    if (b !== w || hoch !== h) {
      t.width = b;
      t.height = hoch;
    }
    tc.imageSmoothingQuality = "high";
    var scharf = 0;
    for (var k = 0, y = 0; k < foto.length; y += fh[k] + 1, k++) {
      // The photo's rows on the screen, from its top row to the gap below it.
      var oben = Math.round((y * hoch) / h),
        zeilen = Math.round(((y + fh[k]) * hoch) / h) - oben;
      soll[k] = b + "x" + zeilen;
      lage[k] = y + fh[k] / 2;
      if (!bitmaps || direkt[k]) tc.drawImage(foto[k], 0, oben, b, zeilen);
      else if (!bild[k]) continue;
      else if (fehlt(k)) tc.drawImage(bild[k], 0, oben, b, zeilen);
      else {
        tc.drawImage(bild[k], 0, oben);
        scharf++;
      }
    }
    window.kmScharf = scharf;
    tc.setTransform(b / w, 0, 0, hoch / h, 0, 0);
    einrasten(w, h, b, hoch);
    if (bitmaps) naechstes();
  };

  // The ratio changes with the browser's zoom and when the window moves to another screen.
  function beobachten() {
    if (!window.matchMedia) return;
    var m = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    if (!m.addEventListener) return;
    m.addEventListener(
      "change",
      function () {
        anpassen();
        beobachten();
      },
      { once: true }
    );
  }
  beobachten();
  addEventListener("resize", function () {
    einrasten(parseFloat(t.style.width), parseFloat(t.style.height), t.width, t.height);
  });
})();
