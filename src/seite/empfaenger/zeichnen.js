// Draws the page's photos and points at device pixels, sharp at every devicePixelRatio and zoom,
// while the layout in CSS pixels stays the page's own: its anpassen() sets the canvas's size and
// fh, px, py and radius in CSS pixels and then calls hintergrund() and vordergrund(). The
// hintergrund() here gives the canvas as many pixels as the screen has under it (its CSS size
// stays), draws each photo from a bitmap decoded at exactly its size on the screen, and scales
// the page's own vordergrund(), so that the points' outline and colours stay in CSS pixels.
// The bitmaps are decoded from the photos' bytes, a few at a time, and never kept at full size;
// a layout pass draws them as they are instead of scaling every photo again (with twenty 24-MP
// photos 5 ms instead of 28). Until its bitmap is there, a photo shows the last one it had.
// A JPEG goes through ImageDecoder where there is one: Firefox decodes it at its size, Chromium
// at the eighth of its own just above, so that no photo is held at its full 24 MP. Where the
// engine's reduction does not filter (Chromium, WebKitGTK), the rest is Lanczos3 here, one photo
// after the other in short slices.
/* global t, tc, foto, fh, anpassen */
(function () {
  "use strict";
  // The largest canvas every engine allots: pixels on a side, and in all (less on a phone).
  var seite = 32767;
  var flaeche = window.matchMedia && matchMedia("(pointer: coarse)").matches ? 4096 * 4096 : 8192 * 8192;
  // Each photo's bitmap; the size it should have ("width x height" in device pixels); whether the
  // engine cannot decode it to a bitmap (then it is drawn from the photo itself); the middle of it
  // on the canvas in CSS pixels; whether it is being decoded.
  var bild = [],
    soll = [],
    direkt = [],
    lage = [],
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

  // The canvases here are let go at once (width 0): the engines free their pixels only when the
  // garbage is collected, which with twenty photos held hundreds of MB meanwhile.
  function pixel(quelle, b, h) {
    var c = leinwand(b, h),
      cc = c.getContext("2d");
    cc.drawImage(quelle, 0, 0, b, h);
    var daten = cc.getImageData(0, 0, b, h);
    c.width = 0;
    return daten;
  }

  // Lanczos3 (a = 3) from n samples to m: for each output sample the same number of taps, their
  // source samples (clamped to the edge) times `schritt` and their weights, in flat arrays.
  function gewichte(n, m, schritt) {
    var f = m / n,
      s = Math.min(1, f),
      weite = 3 / s,
      taps = Math.ceil(2 * weite) + 1,
      wo = new Int32Array(m * taps),
      g = new Float32Array(m * taps);
    for (var o = 0; o < m; o++) {
      var x = (o + 0.5) / f - 0.5,
        von = Math.ceil(x - weite),
        summe = 0;
      for (var k = 0; k < taps; k++) {
        var d = Math.abs(x - von - k) * s,
          p = Math.PI * d,
          w = d < 1e-9 ? 1 : d >= 3 ? 0 : (3 * Math.sin(p) * Math.sin(p / 3)) / (p * p);
        wo[o * taps + k] = Math.min(n - 1, Math.max(0, von + k)) * schritt;
        g[o * taps + k] = w;
        summe += w;
      }
      for (k = 0; k < taps; k++) g[o * taps + k] /= summe;
    }
    return { taps: taps, wo: wo, g: g };
  }

  // Runs schritt(0) … schritt(anzahl - 1) in slices of a few milliseconds, so that the page keeps
  // answering clicks, keys and its own timers meanwhile. A message, unlike a timer, comes back
  // without the engines' minimum delay of 4 ms.
  var kanal = new MessageChannel(),
    faellig = [];
  kanal.port1.onmessage = function () {
    faellig.shift()();
  };
  function bald(f) {
    faellig.push(f);
    kanal.port2.postMessage(0);
  }

  function stueckweise(anzahl, schritt) {
    return new Promise(function (fertig) {
      var i = 0;
      (function weiter() {
        var bis = Date.now() + 8;
        while (i < anzahl && Date.now() < bis) schritt(i++);
        if (i < anzahl) bald(weiter);
        else fertig();
      })();
    });
  }

  // One photo at a time on the page's own thread: the nearest is done first instead of all of
  // them a little. Once none waits, the buffer of the rows resampled across is let go.
  var reihe = Promise.resolve(),
    wartend = 0;
  function nacheinander(arbeit) {
    wartend++;
    var p = reihe.then(arbeit);
    reihe = p
      .catch(function () {})
      .then(function () {
        if (--wartend === 0) zwischenspeicher = new Float32Array(0);
      });
    return p;
  }

  // RGBA pixels of w × h resampled to b × h2 with Lanczos3, across and then down.
  // The rows resampled across: one buffer for all photos, which take their turns.
  var zwischenspeicher = new Float32Array(0);

  function lanczos3(quelle, w, h, b, h2) {
    if (zwischenspeicher.length < b * h * 4) zwischenspeicher = new Float32Array(b * h * 4);
    var quer = gewichte(w, b, 4),
      hoch = gewichte(h, h2, b * 4),
      zwischen = zwischenspeicher,
      zeile = new Float32Array(b * 4),
      aus = new ImageData(b, h2);
    return stueckweise(h, function (y) {
      var n = quer.taps,
        wo = quer.wo,
        g = quer.g,
        von = y * w * 4,
        z = y * b * 4;
      for (var x = 0; x < b; x++) {
        var r = 0,
          gr = 0,
          bl = 0,
          a = 0;
        for (var k = x * n, ende = k + n; k < ende; k++) {
          var j = von + wo[k],
            f = g[k];
          r += f * quelle[j];
          gr += f * quelle[j + 1];
          bl += f * quelle[j + 2];
          a += f * quelle[j + 3];
        }
        zwischen[z++] = r;
        zwischen[z++] = gr;
        zwischen[z++] = bl;
        zwischen[z++] = a;
      }
    })
      .then(function () {
        return stueckweise(h2, function (y) {
          var n = hoch.taps,
            breite = b * 4,
            ziel = aus.data,
            x;
          zeile.fill(0);
          for (var k = y * n, ende = k + n; k < ende; k++) {
            var von = hoch.wo[k],
              f = hoch.g[k];
            for (x = 0; x < breite; x++) zeile[x] += f * zwischen[von + x];
          }
          ziel.set(zeile, y * breite);
        });
      })
      .then(function () {
        return aus;
      });
  }

  // A bitmap's or a video frame's size.
  function masse(q) {
    return [q.displayWidth || q.width, q.displayHeight || q.height];
  }

  // The photo reduced by the page: halved by the engine while it stays at least twice the size
  // (at one half its interpolation averages 2 × 2 pixels), then Lanczos3 to b × h. A video frame
  // (from ImageDecoder) gives its pixels itself: drawn on a canvas, Chromium would keep a copy of
  // each in its image cache (6 MB for each photo of 24 MP).
  function selbstVerkleinern(voll, b, h) {
    var m = masse(voll),
      rgba = voll.copyTo && new Uint8ClampedArray(m[0] * m[1] * 4);
    return (rgba ? voll.copyTo(rgba, { format: "RGBA", colorSpace: "srgb" }) : Promise.reject())
      .then(
        function () {
          return [rgba].concat(m);
        },
        function () {
          var quelle = voll;
          while (m[0] >= 2 * b && m[1] >= 2 * h) {
            var halb = leinwand(Math.round(m[0] / 2), Math.round(m[1] / 2));
            halb.getContext("2d").drawImage(quelle, 0, 0, halb.width, halb.height);
            if (quelle !== voll) quelle.width = 0;
            quelle = halb;
            m = [halb.width, halb.height];
          }
          var daten = pixel(quelle, m[0], m[1]).data;
          if (quelle !== voll) quelle.width = 0;
          return [daten].concat(m);
        }
      )
      .then(function (q) {
        voll.close();
        return lanczos3(q[0], q[1], q[2], b, h);
      })
      .then(function (klein) {
        var ziel = leinwand(b, h);
        ziel.getContext("2d").putImageData(klein, 0, 0);
        return createImageBitmap(ziel).then(function (fertig) {
          ziel.width = 0;
          return fertig;
        });
      });
  }

  // The photo's bytes and media type from its data URL.
  function bytes(k) {
    var url = foto[k].src,
      text = atob(url.slice(url.indexOf(",") + 1)),
      b = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) b[i] = text.charCodeAt(i);
    return { bytes: b, typ: url.slice(5, url.indexOf(";")) };
  }

  // Whether a JPEG is shown as its pixels are stored: ImageDecoder gives the stored pixels, the
  // page's layout the upright photo. The first EXIF orientation entry (tag 0x112, one short, in
  // either byte order) must say 1; a match by chance in the image data only costs the quick way.
  function aufrecht(d) {
    for (var i = 0; i < Math.min(d.length, 65536) - 10; i++) {
      if (d[i] === 0x12 && d[i + 1] === 1 && d[i + 2] === 3 && !d[i + 3]) return d[i + 8] === 1 && !d[i + 9];
      if (d[i] === 1 && d[i + 1] === 0x12 && !d[i + 2] && d[i + 3] === 3) return d[i + 9] === 1 && !d[i + 8];
    }
    return true;
  }

  // A JPEG decoded by ImageDecoder at a desired size: an engine that filters while it reduces
  // (Firefox) gives b × h itself, several at once; Chromium gives the eighth of the photo's size
  // at or below the one asked for, which its DCT gives at little cost, so it is asked for the one
  // just at or above b × h. Null where the engine cannot, or for a turned photo.
  function imKleinen(k, d, b, h, gut) {
    var nb = foto[k].naturalWidth,
      nh = foto[k].naturalHeight,
      dekoder;
    if (!window.ImageDecoder || d.typ !== "image/jpeg" || !nb || !nh || !aufrecht(d.bytes)) return null;
    var achtel = Math.min(8, Math.max(Math.ceil((8 * b) / nb), Math.ceil((8 * h) / nh)));
    return new Promise(function (fertig) {
      dekoder = new ImageDecoder({
        data: d.bytes,
        type: d.typ,
        desiredWidth: gut ? b : Math.ceil((achtel * nb) / 8),
        desiredHeight: gut ? h : Math.ceil((achtel * nh) / 8),
      });
      fertig(dekoder.decode());
    }).then(
      function (e) {
        dekoder.close();
        var m = masse(e.image);
        if (m[0] >= b && m[1] >= h && Math.abs(m[0] / m[1] - nb / nh) < 0.01) return e.image;
        e.image.close();
        return null;
      },
      function () {
        if (dekoder) dekoder.close();
        return null;
      }
    );
  }

  // A bitmap of the photo at b × h pixels, decoded from its bytes. What the engine gives larger
  // (the photo's own size, a DCT eighth of it) is reduced here and let go.
  function dekodieren(k, b, h) {
    return Promise.resolve(filtert).then(function (gut) {
      var d = bytes(k);
      return Promise.resolve(imKleinen(k, d, b, h, gut))
        .then(function (q) {
          if (q) return q;
          var blob = new Blob([d.bytes], { type: d.typ });
          return gut
            ? createImageBitmap(blob, { resizeWidth: b, resizeHeight: h, resizeQuality: "high" })
            : createImageBitmap(blob);
        })
        .then(function (voll) {
          var m = masse(voll);
          if (m[0] !== b || m[1] !== h) return nacheinander(selbstVerkleinern.bind(null, voll, b, h));
          return voll.copyTo
            ? createImageBitmap(voll).then(function (fertig) {
                voll.close();
                return fertig;
              })
            : voll;
        });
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

  // The canvas's rows on the screen for h CSS pixels, rounded up: at 1.25 Chromium blurred a
  // canvas that the transform shrank in height by a quarter of a device pixel (31 dB at 8 of 30
  // window widths; rounded up 2). At 1.75 it is the other way (7 of 30 instead of 1), and 1.25
  // is by far the more common ratio.
  function zeilenFuer(h, r) {
    return Math.ceil(h * r - 0.001);
  }

  // At a ratio such as 1.25 or 1.5 the canvas's place and size in CSS pixels fall between device
  // pixels, and the engine would resample it to get there. A transform, which moves nothing in
  // the layout, puts it on whole device pixels, at one canvas pixel to each of them. A place
  // between CSS pixels (the centred canvas at half the odd widths of the window) is moved onto
  // a whole one first, by less than one pixel: there Chromium and WebKit paint the canvas half a
  // pixel off and resample it (35 dB at ratio 1), and would add any translation to that.
  // Chromium also resampled some canvases whose corners the transform put exactly on device
  // pixels (1001 px wide at 1.5: 34 dB), so they are put a hair inside them.
  function einrasten(w, h, b, hoch) {
    var r = window.devicePixelRatio || 1,
      s = t.style;
    s.transform = s.left = s.top = "";
    if (b !== Math.round(w * r) || hoch !== zeilenFuer(h, r)) return;
    var ort = t.getBoundingClientRect(),
      x = Math.floor(ort.left + scrollX),
      y = Math.floor(ort.top + scrollY),
      dx = Math.round(x * r) - x * r,
      dy = Math.round(y * r) - y * r,
      haar = 1 / 1024;
    s.position = "relative";
    s.left = x - ort.left - scrollX + "px";
    s.top = y - ort.top - scrollY + "px";
    if (dx || dy || b !== w * r || hoch !== h * r) {
      s.transformOrigin = "0 0";
      var schieben = (dx + haar) / r + "px, " + (dy + haar) / r + "px",
        strecken = (b - 2 * haar) / r / w + ", " + (hoch - 2 * haar) / r / h;
      s.transform = "translate(" + schieben + ") scale(" + strecken + ")";
    }
  }

  window.hintergrund = function () {
    var w = t.width,
      h = t.height,
      r = massstab(w, h);
    var b = Math.round(w * r),
      hoch = zeilenFuer(h, r);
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
