// The receiver's controls of a Klangmal page. The page's own script has drawn the photos on the
// canvas "tafel" and keeps its layout in fh, px, py and radius; the block's data lines before this
// file name each point's photo (kmFoto), colour (kmFarbe: r, g) and length in seconds (kmDauer;
// -1: ask the browser). Every point becomes a focusable button over its spot, played through the
// page's own audio elements, opacity variables and anpassen(), exactly as a click on the canvas
// plays it. Also:
// - the page's own lines go into a main landmark under a heading and a hint that only a screen
//   reader reads; nothing of them moves on the screen;
// - a finger covers far more than a point: a tap (touch or pen; a mouse click stays as it was)
//   beside every point's own circle plays the nearest point within 22 pixels of its centre;
// - Safari lets an element play without a gesture only once it has played with one: the gesture
//   that starts "Alle abspielen" or a step starts and stops every other waiting recording, so that
//   each may follow the one before it (freigeben).
// Lines that hold only a comment stay out of the page: it carries the block in every copy.
/* global kmFoto, kmFarbe, kmDauer, foto, px, py, radius, anpassen */
(function () {
  "use strict";
  document.documentElement.lang = "de";
  if (!document.title) document.title = "Klangmal-Feedback";
  var n = kmFoto.length;
  var $ = function (id) {
    return document.getElementById(id);
  };
  var leinwand = $("tafel"),
    ebene = $("kmpunkte"),
    leiste = $("kmleiste"),
    liste = $("kmliste"),
    stand = $("kmstand"),
    alle = $("kmalle"),
    ueber = $("kmuebersicht");
  var knopf = [],
    eintrag = [],
    gehoert = [];
  var aktuell = -1,
    lauf = false;
  var farbname = { r: "rot", g: "gr\u00fcn" },
    farbwert = { r: "#a00000", g: "#00a000" };
  var haupt = document.createElement("main"),
    titel = document.createElement("h1"),
    hinweis = document.createElement("p");
  titel.className = hinweis.className = "kmleser";
  titel.textContent =
    "Klangmal-Feedback: " +
    n +
    (n === 1 ? " Punkt auf " : " Punkte auf ") +
    foto.length +
    (foto.length === 1 ? " Bild" : " Bildern");
  hinweis.textContent =
    "Die Tabulatortaste f\u00fchrt zur Wiedergabe und zu jedem Punkt; die Eingabetaste spielt ihn und h\u00e4lt ihn an, Escape beendet die Wiedergabe.";
  var satz = leinwand.parentNode.previousElementSibling;
  document.body.insertBefore(haupt, satz);
  [titel, hinweis, satz, leinwand.parentNode].forEach(function (e) {
    haupt.appendChild(e);
  });
  if (!n) {
    leiste.hidden = true;
    return;
  }
  function ton(i) {
    return $(String(i));
  }
  function laenge(i) {
    var d =
      kmDauer[i] >= 0 ? kmDauer[i] : ton(i).duration > 0 ? Math.max(1, Math.round(ton(i).duration)) : NaN;
    return isFinite(d) ? Math.floor(d / 60) + ":" + ("0" + (d % 60)).slice(-2) : "";
  }
  function name(i, gesamt) {
    return [
      "Punkt " + (i + 1) + (gesamt ? " von " + n : ""),
      farbname[kmFarbe[i]],
      "Bild " + (kmFoto[i] + 1),
      laenge(i),
    ]
      .filter(Boolean)
      .join(", ");
  }
  function benennen(i) {
    knopf[i].setAttribute("aria-label", name(i, true));
    eintrag[i].lastChild.nodeValue = name(i, false) + (gehoert[i] ? " \u2013 geh\u00f6rt" : "");
  }
  function melden(text) {
    stand.textContent = text;
  }
  function markieren(i) {
    for (var j = 0; j < n; j++) {
      knopf[j].classList.toggle("kmaktiv", j === i);
      if (j === i) eintrag[j].setAttribute("aria-current", "true");
      else eintrag[j].removeAttribute("aria-current");
    }
  }
  function leisteZeigen() {
    alle.textContent = !lauf
      ? "Alle abspielen"
      : aktuell >= 0 && !ton(aktuell).paused
        ? "Pause"
        : "Fortsetzen";
  }
  function frei() {
    return innerHeight - leiste.offsetHeight - (liste.hidden ? 0 : liste.offsetHeight);
  }
  function lage() {
    var r = leinwand.getBoundingClientRect();
    ebene.style.left = r.left + scrollX + "px";
    ebene.style.top = r.top + scrollY + "px";
    for (var i = 0; i < n; i++) {
      knopf[i].style.left = px[i] - 22 + "px";
      knopf[i].style.top = py[i] - 22 + "px";
    }
    liste.style.bottom = leiste.offsetHeight + "px";
    document.body.style.paddingBottom = document.documentElement.style.scrollPaddingBottom =
      innerHeight - frei() + "px";
  }
  function zeigen(i) {
    scrollTo(scrollX, leinwand.getBoundingClientRect().top + scrollY + py[i] - frei() / 2);
  }
  function anhalten(i, zumAnfang) {
    var a = ton(i);
    a.pause();
    if (zumAnfang) a.currentTime = 0;
    window["s" + i] = 1;
  }
  function spielen(i, sichtbar) {
    for (var j = 0; j < n; j++) if (j !== i && (j === aktuell || !ton(j).paused)) anhalten(j, true);
    aktuell = i;
    markieren(i);
    if (sichtbar) zeigen(i);
    window["s" + i] = 0.2;
    anpassen();
    var p = ton(i).play();
    if (p && p.catch)
      p.catch(function (e) {
        if (e && e.name === "NotAllowedError") {
          anhalten(i, false);
          anpassen();
          melden("Der Browser hat die Wiedergabe verhindert.");
        }
      });
    melden("Punkt " + (i + 1) + " von " + n + " spielt.");
    leisteZeigen();
  }
  function pausieren() {
    anhalten(aktuell, false);
    anpassen();
    melden("Pause bei Punkt " + (aktuell + 1) + ".");
    leisteZeigen();
  }
  function stoppen() {
    for (var j = 0; j < n; j++) anhalten(j, true);
    anpassen();
    lauf = false;
    markieren(-1);
    melden("Angehalten.");
    leisteZeigen();
  }
  function punkt(i, sichtbar) {
    if (i === aktuell && !ton(i).paused) {
      pausieren();
      return;
    }
    if (i !== aktuell) lauf = false;
    spielen(i, sichtbar);
  }
  var freigegeben = [];
  function freigeben(ausser) {
    freigegeben[ausser] = true;
    for (var j = 0; j < n; j++) {
      var a = ton(j);
      if (freigegeben[j] || !a.paused) continue;
      freigegeben[j] = true;
      var p = a.play();
      a.pause();
      if (p && p.catch) p.catch(function () {});
    }
  }
  function schritt(d) {
    var i = aktuell < 0 ? 0 : aktuell + d;
    if (i < 0 || i >= n) {
      melden(d > 0 ? "Das war der letzte Punkt." : "Das ist der erste Punkt.");
      return;
    }
    freigeben(i);
    spielen(i, true);
  }
  var gruppe = document.createDocumentFragment(),
    ol = document.createDocumentFragment();
  for (var nr = 0; nr < n; nr++)
    (function (i) {
      var b = document.createElement("button"),
        e = document.createElement("button"),
        f = document.createElement("span"),
        li = document.createElement("li");
      b.type = e.type = "button";
      b.addEventListener("click", function () {
        punkt(i, false);
      });
      e.addEventListener("click", function () {
        punkt(i, true);
      });
      f.className = "kmfleck";
      f.setAttribute("aria-hidden", "true");
      f.style.background = farbwert[kmFarbe[i]] || "#fff";
      e.appendChild(f);
      e.appendChild(document.createTextNode(""));
      li.appendChild(e);
      gruppe.appendChild(b);
      ol.appendChild(li);
      knopf.push(b);
      eintrag.push(e);
      benennen(i);
      var a = ton(i);
      a.addEventListener("loadedmetadata", function () {
        benennen(i);
      });
      a.addEventListener("play", leisteZeigen);
      a.addEventListener("pause", leisteZeigen);
      a.addEventListener("ended", function () {
        gehoert[i] = true;
        benennen(i);
        if (i !== aktuell) return;
        if (lauf && i + 1 < n) {
          spielen(i + 1, true);
          return;
        }
        if (lauf) melden("Alle Punkte wurden gespielt.");
        lauf = false;
        markieren(-1);
        leisteZeigen();
      });
    })(nr);
  ebene.appendChild(gruppe);
  $("kmeintraege").appendChild(ol);
  ebene.setAttribute("aria-label", n + (n === 1 ? " Punkt" : " Punkte") + " auf den Fotos");
  $("kmtitel").textContent = "\u00dcbersicht: " + n + (n === 1 ? " Punkt" : " Punkte");
  alle.addEventListener("click", function () {
    if (!lauf) {
      lauf = true;
      freigeben(0);
      spielen(0, true);
    } else if (!ton(aktuell).paused) pausieren();
    else spielen(aktuell, true);
  });
  $("kmzurueck").addEventListener("click", function () {
    schritt(-1);
  });
  $("kmweiter").addEventListener("click", function () {
    schritt(1);
  });
  ueber.addEventListener("click", function () {
    liste.hidden = !liste.hidden;
    ueber.setAttribute("aria-expanded", String(!liste.hidden));
    lage();
  });
  document.addEventListener("keydown", function (e) {
    if (e.key !== "Escape" && e.key !== "Esc") return;
    if (
      lauf ||
      [].some.call(document.querySelectorAll("audio"), function (a) {
        return !a.paused;
      })
    )
      stoppen();
    else if (!liste.hidden) {
      ueber.click();
      ueber.focus();
    }
  });
  var beruehrt = false;
  leinwand.addEventListener("pointerdown", function (e) {
    beruehrt = e.pointerType === "touch" || e.pointerType === "pen";
  });
  leinwand.addEventListener(
    "touchstart",
    function () {
      beruehrt = true;
    },
    { passive: true }
  );
  leinwand.addEventListener("click", function (e) {
    if (!beruehrt) return;
    var r = leinwand.getBoundingClientRect(),
      x = Math.floor(e.clientX - r.left),
      y = Math.floor(e.clientY - r.top);
    var beste = -1,
      abstand = 22 * 22 + 1;
    for (var i = 0; i < n; i++) {
      var d = (x - px[i]) * (x - px[i]) + (y - py[i]) * (y - py[i]);
      if (d < radius * radius) return;
      if (d < abstand) {
        beste = i;
        abstand = d;
      }
    }
    if (beste >= 0) punkt(beste, false);
  });
  if (window.ResizeObserver) {
    var beobachter = new ResizeObserver(lage);
    [leinwand, leiste, liste].forEach(function (e) {
      beobachter.observe(e);
    });
  }
  addEventListener("resize", lage);
  addEventListener("load", lage);
  lage();
})();
