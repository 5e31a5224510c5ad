// The receiver's controls of a page the real program wrote, in one engine: Tab reaches every point
// with its German name and a visible mark, Enter and Space play and pause, Escape stops, a tap
// 20 px beside a point plays it (the nearer of two in reach), „Alle abspielen“ plays each point
// once in order (with pause, previous and next), the overview plays its entry and shows its spot,
// the controls follow width changes and scrolling, the page works at a phone's width, axe-core
// finds nothing serious, and nothing leaves the page.
//   node empfang.test.mjs chromium|firefox|webkit ORDNER
// ORDNER holds feedback.html and erwartet.json from tests/e2e/empfangsseite.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { treiberStarten } from './treiber.mjs';

const [browserName, ordner] = process.argv.slice(2);
if (!['chromium', 'firefox', 'webkit'].includes(browserName) || !ordner || !fs.existsSync(path.join(ordner, 'erwartet.json'))) {
  console.error('Aufruf: node empfang.test.mjs chromium|firefox|webkit ORDNER (mit feedback.html und erwartet.json)');
  process.exit(2);
}

// Every engine plays into the PulseAudio null sink; without a sound device there is nothing to play to.
try {
  execFileSync('pactl', ['info'], { stdio: 'ignore', timeout: 10000 });
} catch (fehler) {
  const grund = 'Kein Tongerät (scripts/dienste.sh: audio_starten): ' + fehler.message;
  if (process.env.KLANGMAL_AUDIO_PFLICHT === '1') {
    console.error(grund);
    process.exit(1);
  }
  console.log('übersprungen: ' + grund);
  process.exit(77);
}

const url = pathToFileURL(path.resolve(ordner, 'feedback.html')).href;
const erwartet = JSON.parse(fs.readFileSync(path.join(ordner, 'erwartet.json'), 'utf8')).punkte;
const n = erwartet.length;
const zeit = (s) => { const d = Math.max(1, Math.round(s)); return `${Math.floor(d / 60)}:${String(d % 60).padStart(2, '0')}`; };
const namen = erwartet.map((p, i) => `Punkt ${i + 1} von ${n}, ${p.farbe}, Bild ${p.foto}, ${zeit(p.sekunden)}`);
const warten = (ms) => new Promise((fertig) => setTimeout(fertig, ms));

let b; // the driver

// Waits until `bedingung` (run in the page) is true; its last value in the message otherwise.
async function bisWahr(bedingung, argument, was, frist = 10000) {
  const bis = Date.now() + frist;
  let wert;
  while (Date.now() < bis) {
    wert = await b.werte(bedingung, argument);
    if (wert === true) return;
    await warten(50);
  }
  assert.fail(`${was}: nach ${frist} ms nicht erreicht (${JSON.stringify(wert)})`);
}

// The state of every recording and point: playing or not, where, its opacity and its marks.
const zustand = () => b.werte(() => Array.from(document.querySelectorAll('#kmpunkte button'), (k, i) => {
  const a = document.getElementById(String(i));
  return { spielt: !a.paused, zeit: a.currentTime, s: window['s' + i], aktiv: k.classList.contains('kmaktiv') };
}));

// Whether point i plays after `handlung`: its recording runs on, with the point pale, as the
// page's own record of time updates shows (a short recording may have ended by the next look).
async function spieltNach(i, handlung) {
  const vorher = await b.werte((i) => window.kmFortschritt[i], i);
  await handlung();
  await bisWahr(([i, vorher]) => window.kmFortschritt[i] > vorher || { vorher, jetzt: window.kmFortschritt[i] },
                [i, vorher], `Punkt ${i + 1} spielt`);
}

async function allesStill(was) {
  const z = await zustand();
  assert.ok(z.every((p) => !p.spielt), `${was}: es spielt noch etwas: ${JSON.stringify(z)}`);
}

// What has focus: a point's button (its number), another control (its id), and how it is marked.
const fokus = () => b.werte(() => {
  const e = document.activeElement;
  const knoepfe = Array.from(document.querySelectorAll('#kmpunkte button'));
  const i = knoepfe.indexOf(e);
  const r = e.getBoundingClientRect();
  const t = document.getElementById('tafel').getBoundingClientRect();
  return {
    punkt: i, id: e.id, name: e.getAttribute('aria-label') || e.textContent,
    marke: getComputedStyle(e).boxShadow,
    abweichung: i < 0 ? 0 : Math.max(Math.abs(r.left + r.width / 2 - (t.left + px[i])), Math.abs(r.top + r.height / 2 - (t.top + py[i]))),
  };
});

// Each point's button centred on its spot of the canvas, wherever the canvas now is.
async function knoepfeAufIhrenPunkten(was) {
  const abweichungen = await b.werte(() => {
    const t = document.getElementById('tafel').getBoundingClientRect();
    return Array.from(document.querySelectorAll('#kmpunkte button'), (k, i) => {
      const r = k.getBoundingClientRect();
      return Math.max(Math.abs(r.left + r.width / 2 - (t.left + px[i])), Math.abs(r.top + r.height / 2 - (t.top + py[i])));
    });
  });
  assert.equal(abweichungen.length, n, `${was}: Zahl der Punkte`);
  assert.ok(abweichungen.every((d) => d <= 1), `${was}: Knöpfe neben ihren Punkten: ${abweichungen}`);
}

// The free part of the window: above the bar and, when open, the overview.
const freiBis = () => b.werte(() => innerHeight - document.getElementById('kmleiste').offsetHeight
  - (document.getElementById('kmliste').hidden ? 0 : document.getElementById('kmliste').offsetHeight));

// Records every start of a recording: which, whether its point was marked and in the free part.
// A start stopped at once (the page readies the recordings for Safari that way) is none.
const mitschreiben = () => b.werte(() => {
  window.kmTest = { gespielt: [] };
  if (window.kmTestDa) return;
  window.kmTestDa = true;
  document.querySelectorAll('audio').forEach((a) => a.addEventListener('playing', () => {
    if (a.paused) return;
    const i = Number(a.id);
    const t = document.getElementById('tafel').getBoundingClientRect();
    const frei = innerHeight - document.getElementById('kmleiste').offsetHeight
      - (document.getElementById('kmliste').hidden ? 0 : document.getElementById('kmliste').offsetHeight);
    const y = t.top + py[i];
    window.kmTest.gespielt.push({ i, markiert: document.querySelectorAll('#kmpunkte button')[i].classList.contains('kmaktiv'), sichtbar: y >= 0 && y <= frei });
  }));
});

// Errors of the page from now on (the console's own record is the driver's), and for each
// recording how often its time ran on while it played with its point pale.
const seiteBeobachten = () => b.werte(() => {
  window.kmFehler = [];
  addEventListener('error', (e) => window.kmFehler.push(String(e.message)));
  addEventListener('unhandledrejection', (e) => window.kmFehler.push(String(e.reason)));
  window.kmFortschritt = Array.from(document.querySelectorAll('audio'), () => 0);
  document.querySelectorAll('audio').forEach((a) => a.addEventListener('timeupdate', () => {
    const i = Number(a.id);
    if (!a.paused && a.currentTime > 0.05 && window['s' + i] === 0.2) window.kmFortschritt[i] += 1;
  }));
});

async function fokussieren(selektor) {
  await b.werte((s) => document.querySelector(s).focus(), selektor);
}

// Where the canvas stands and what it shows, with every point drawn: every 7th value of its
// pixels (at ratio 1 a canvas pixel is a CSS pixel).
const leinwandStand = () => b.werte(() => {
  const r = document.getElementById('tafel').getBoundingClientRect();
  const d = tc.getImageData(0, 0, t.width, t.height).data;
  return { ort: [r.left, r.top, r.width, r.height], px, py, radius, bild: Array.from(d.filter((_, k) => k % 7 === 0)) };
});

let alteLeinwand; // the same page as written before the block, in the same window

before(async () => {
  b = await treiberStarten(browserName);
  await b.oeffnen(pathToFileURL(path.resolve(ordner, 'arbeit', 'alt.html')).href, { breite: 1280, hoehe: 900 });
  await bisWahr(() => document.readyState === 'complete' && px.length > 0, undefined, 'alte Seite geladen');
  await warten(1300);
  alteLeinwand = await leinwandStand();
  await b.oeffnen(url, { breite: 1280, hoehe: 900 });
  await bisWahr(() => document.readyState === 'complete' && px.length === document.querySelectorAll('#kmpunkte button').length,
                undefined, 'Seite geladen');
  await seiteBeobachten();
  await warten(1300); // the page draws once more 1000 ms after loading
  await bisWahr(() => window.kmScharf === foto.length, undefined, 'Fotos gezeichnet');
});

after(async () => {
  await b?.schliessen();
});

// The block draws the photos from bitmaps of their size on the screen instead of letting the
// canvas scale them: the same pictures in the same places, each value within a few steps.
test('Die Leinwand steht und zeigt dasselbe wie auf der Seite ohne den Block', async () => {
  const { bild, ...stand } = await leinwandStand();
  const { bild: altesBild, ...alterStand } = alteLeinwand;
  assert.deepEqual(stand, alterStand);
  assert.equal(bild.length, altesBild.length);
  const abweichend = bild.filter((v, k) => Math.abs(v - altesBild[k]) > 8).length;
  assert.ok(abweichend <= bild.length / 1000, `${abweichend} von ${bild.length} Werten weichen ab`);
});

test('Beim Öffnen: Deutsch, ein Titel, das erste Foto zu sehen, die Übersicht zu', async () => {
  const s = await b.werte(() => {
    const t = document.getElementById('tafel').getBoundingClientRect();
    return {
      lang: document.documentElement.lang, titel: document.title, oben: t.top, fh0: fh[0],
      leiste: document.getElementById('kmleiste').getBoundingClientRect().top,
      uebersicht: document.getElementById('kmliste').hidden, breit: document.documentElement.scrollWidth > innerWidth,
    };
  });
  assert.equal(s.lang, 'de');
  assert.ok(s.titel.length > 0, 'kein Titel');
  assert.ok(s.oben >= 0 && s.oben + s.fh0 / 2 < s.leiste, `das erste Foto ist verdeckt: ${JSON.stringify(s)}`);
  assert.equal(s.uebersicht, true, 'die Übersicht ist beim Öffnen offen');
  assert.equal(s.breit, false, 'die Seite ist breiter als das Fenster');
  await knoepfeAufIhrenPunkten('beim Öffnen');
});

test('Tab erreicht jeden Punkt der Reihe nach mit seinem Namen und einer sichtbaren Marke', async () => {
  await b.werte(() => { document.activeElement?.blur(); scrollTo(0, 0); });
  // The bar's four controls, then the points; a Tab past the last would leave the page for the
  // browser's own controls.
  const folge = [];
  for (let k = 0; k < n + 4; ++k) {
    await b.taste('Tab');
    folge.push(await fokus());
  }
  const bedienung = folge.slice(0, 4).map((f) => f.id);
  assert.deepEqual(bedienung, ['kmalle', 'kmzurueck', 'kmweiter', 'kmuebersicht'], 'die Leiste zuerst');
  const punkte = folge.filter((f) => f.punkt >= 0);
  assert.deepEqual(punkte.map((f) => f.punkt), [...Array(n).keys()], `Reihenfolge: ${JSON.stringify(folge.map((f) => f.id || f.punkt))}`);
  assert.deepEqual(punkte.map((f) => f.name), namen);
  for (const f of punkte) {
    assert.ok(f.marke && f.marke !== 'none', `Punkt ${f.punkt + 1} ohne sichtbare Marke`);
    assert.ok(f.abweichung <= 1, `Punkt ${f.punkt + 1} fokussiert ${f.abweichung} px neben seiner Stelle`);
  }
  // Back from the third point to the second.
  await fokussieren('#kmpunkte button:nth-child(3)');
  await b.taste('Tab', { shift: true });
  assert.equal((await fokus()).punkt, 1, 'Shift+Tab');
  await allesStill('nach dem Tabben');
});

test('Enter spielt und hält an, die Leertaste auch, Escape stoppt', async () => {
  const i = 2; // the longest recording
  await fokussieren(`#kmpunkte button:nth-child(${i + 1})`);
  await spieltNach(i, () => b.taste('Enter'));
  let z = await zustand();
  assert.ok(z[i].aktiv, 'der spielende Punkt ist nicht markiert');
  assert.ok(z.every((p, j) => j === i || !p.spielt), 'andere Punkte spielen mit');
  await b.taste('Enter');
  await bisWahr((i) => document.getElementById(String(i)).paused && window['s' + i] === 1, i, 'Enter hält an');
  const angehalten = (await zustand())[i].zeit;
  assert.ok(angehalten > 0, 'angehalten am Anfang');
  await spieltNach(i, () => b.taste('Space'));
  assert.ok((await zustand())[i].zeit >= angehalten, 'die Leertaste spielt nicht dort weiter, wo angehalten wurde');
  await b.taste('Escape');
  await bisWahr((i) => document.getElementById(String(i)).paused && document.getElementById(String(i)).currentTime === 0
                       && window['s' + i] === 1, i, 'Escape stoppt');
  z = await zustand();
  assert.ok(z.every((p) => !p.spielt && !p.aktiv), `nach Escape: ${JSON.stringify(z)}`);
});

// A touch, through the engine's driver (in WebKit, the events of one dispatched in the page).
async function tippenNeben(i, dx, maus = false) {
  const ort = await b.werte(([i, dx]) => {
    const t = document.getElementById('tafel');
    scrollTo(0, scrollY + t.getBoundingClientRect().top + py[i] - innerHeight / 3);
    const r = t.getBoundingClientRect();
    const andere = px.map((x, j) => j === i ? Infinity : Math.hypot(px[i] + dx - x, py[i] - py[j]));
    return { x: r.left + px[i] + dx + 0.5, y: r.top + py[i] + 0.5, naechster: Math.min(...andere), radius };
  }, [i, dx]);
  assert.ok(ort.naechster > Math.abs(dx) + 2, `ein anderer Punkt liegt näher: ${JSON.stringify(ort)}`);
  assert.ok(ort.radius < Math.abs(dx), 'die Seite selbst träfe den Punkt');
  await (maus ? b.klicken(ort.x, ort.y) : b.tippen(ort.x, ort.y));
}

test('Ein Tippen 20 px neben einen Punkt spielt ihn, 30 px daneben nichts, ein Mausklick 20 px daneben nichts', async () => {
  await tippenNeben(3, 30);
  await warten(400);
  await allesStill('30 px daneben');
  await tippenNeben(3, 20, true);
  await warten(400);
  await allesStill('Mausklick 20 px daneben');
  await spieltNach(3, () => tippenNeben(3, 20));
  await b.taste('Escape');
  await bisWahr(() => Array.from(document.querySelectorAll('audio')).every((a) => a.paused), undefined, 'Escape');
});

test('„Alle abspielen“ spielt jeden Punkt einmal der Reihe nach, sichtbar und markiert', async () => {
  await mitschreiben();
  await fokussieren('#kmalle');
  await b.taste('Enter');
  const dauer = erwartet.reduce((s, p) => s + p.sekunden, 0);
  await bisWahr(() => document.getElementById('kmstand').textContent === 'Alle Punkte wurden gespielt.', undefined,
                'alle gespielt', dauer * 1000 + 20000);
  const gespielt = await b.werte(() => window.kmTest.gespielt);
  assert.deepEqual(gespielt.map((g) => g.i), [...Array(n).keys()], `Reihenfolge: ${JSON.stringify(gespielt)}`);
  assert.ok(gespielt.every((g) => g.markiert && g.sichtbar), `nicht markiert oder nicht zu sehen: ${JSON.stringify(gespielt)}`);
  assert.equal(await b.werte(() => document.getElementById('kmalle').textContent), 'Alle abspielen');
  await allesStill('nach allen');
});

test('„Alle abspielen“ mit Pause, weiter und zurück, alles mit der Tastatur', async () => {
  // Slowed to a quarter, so that no short recording ends between two keys.
  await b.werte(() => document.querySelectorAll('audio').forEach((a) => { a.defaultPlaybackRate = a.playbackRate = 0.25; }));
  await fokussieren('#kmalle');
  await spieltNach(0, () => b.taste('Enter'));
  assert.equal(await b.werte(() => document.getElementById('kmalle').textContent), 'Pause');
  await b.taste('Enter');
  await bisWahr(() => document.getElementById('0').paused && document.getElementById('kmalle').textContent === 'Fortsetzen',
                undefined, 'Pause');
  await b.taste('Tab');
  await b.taste('Tab');
  assert.equal((await fokus()).id, 'kmweiter');
  await spieltNach(1, () => b.taste('Enter'));
  await b.taste('Tab', { shift: true });
  assert.equal((await fokus()).id, 'kmzurueck');
  await spieltNach(0, () => b.taste('Enter'));
  assert.ok(await b.werte(() => document.getElementById('1').paused && document.getElementById('1').currentTime === 0),
            'der nächste Punkt spielt nach „zurück“ weiter');
  await b.taste('Escape');
  await bisWahr(() => Array.from(document.querySelectorAll('audio')).every((a) => a.paused)
                      && document.getElementById('kmalle').textContent === 'Alle abspielen', undefined, 'Escape');
  await b.werte(() => document.querySelectorAll('audio').forEach((a) => { a.defaultPlaybackRate = a.playbackRate = 1; }));
});

test('Die Übersicht spielt ihren Eintrag und zeigt seine Stelle', async () => {
  await mitschreiben();
  await fokussieren('#kmuebersicht');
  await b.taste('Enter');
  assert.deepEqual(await b.werte(() => [document.getElementById('kmliste').hidden, document.getElementById('kmuebersicht').getAttribute('aria-expanded')]),
                   [false, 'true']);
  const eintraege = await b.werte(() => Array.from(document.querySelectorAll('#kmliste li button'), (e) => e.textContent));
  // Each entry without the total, and marked as heard: „Alle abspielen“ played them all.
  assert.deepEqual(eintraege, namen.map((t) => t.replace(` von ${n}`, '') + ' – gehört'));
  await b.werte(() => scrollTo(0, 0));
  const i = n - 1;
  for (let k = 0; k < n; ++k) await b.taste('Tab');
  assert.equal(await b.werte(() => document.activeElement.textContent), eintraege[i]);
  await spieltNach(i, () => b.taste('Enter'));
  const g = await b.werte(() => window.kmTest.gespielt);
  assert.deepEqual(g.map((x) => x.i), [i]);
  assert.ok(g[0].markiert && g[0].sichtbar, `Stelle nicht gezeigt: ${JSON.stringify(g)}`);
  assert.ok(await freiBis() > 100, 'die Übersicht verdeckt fast alles');
  await b.taste('Escape');
  await bisWahr(() => Array.from(document.querySelectorAll('audio')).every((a) => a.paused), undefined, 'Escape');
  // With nothing playing, Escape closes the overview and leaves the focus on its button.
  await b.taste('Escape');
  assert.deepEqual(await b.werte(() => [document.getElementById('kmliste').hidden, document.activeElement.id]), [true, 'kmuebersicht']);
});

test('Die Knöpfe folgen einer neuen Breite und dem Scrollen', async () => {
  await b.groesse(900, 700);
  await warten(1500);
  await knoepfeAufIhrenPunkten('bei neuer Breite');
  assert.equal(await b.werte(() => tafel.width), Math.floor(0.7 * await b.werte(() => innerWidth)));
  await b.werte(() => scrollTo(0, document.documentElement.scrollHeight));
  await warten(100);
  await knoepfeAufIhrenPunkten('nach dem Scrollen');
});

// axe-core's serious and critical findings on the page as it stands (WCAG 2.2's target size included).
async function axeBefunde() {
  if (!await b.werte(() => typeof axe === 'object')) {
    const quelle = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    await b.werte((q) => { (0, eval)(q); }, quelle);
  }
  return b.werte(async () => {
    const e = await axe.run(document, { rules: { 'target-size': { enabled: true } }, resultTypes: ['violations'] });
    return e.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((k) => k.target.join(' ')).join(', ')}`);
  });
}

test('axe-core findet nichts Ernstes oder Kritisches, mit offener und geschlossener Übersicht', async () => {
  for (const offen of [false, true]) {
    await b.werte((offen) => { document.getElementById('kmliste').hidden = !offen; }, offen);
    assert.deepEqual(await axeBefunde(), [], `Übersicht ${offen ? 'offen' : 'zu'}`);
  }
  await b.werte(() => { document.getElementById('kmliste').hidden = true; });
});

test('Auf 390 Pixeln Breite: nichts breiter als der Bildschirm, die Leiste ganz zu sehen, ein Tippen spielt', async () => {
  await b.groesse(390, 844, true);
  if (browserName === 'chromium') { // the phone's viewport is read on loading
    await b.page.reload({ waitUntil: 'load' });
    await seiteBeobachten();
  }
  await warten(1500);
  const s = await b.werte(() => ({
    breite: innerWidth,
    inhalt: document.documentElement.scrollWidth,
    leiste: Array.from(document.querySelectorAll('#kmleiste button'), (k) => { const r = k.getBoundingClientRect(); return [r.left, r.right, r.height]; }),
    leistenhoehe: document.getElementById('kmleiste').offsetHeight,
    schrift: parseFloat(getComputedStyle(document.getElementById('kmalle')).fontSize),
  }));
  console.log(`${browserName}: Fensterbreite ${s.breite} px, Leiste ${s.leistenhoehe} px hoch`);
  if (browserName === 'chromium') assert.equal(s.breite, 390, 'der Viewport der Seite gilt nicht');
  assert.ok(s.breite <= 450, `Fensterbreite ${s.breite}`); // MiniBrowser's window is no narrower than its toolbar
  assert.ok(s.inhalt <= s.breite, `Inhalt ${s.inhalt} px breit`);
  assert.ok(s.leiste.every(([l, r, h]) => l >= 0 && r <= s.breite && h >= 44), `Leiste: ${JSON.stringify(s.leiste)}`);
  assert.ok(s.leistenhoehe <= 844 / 5, `die Leiste ist ${s.leistenhoehe} px hoch`);
  assert.ok(s.schrift >= 16, `Schrift ${s.schrift} px`);
  await knoepfeAufIhrenPunkten('bei 390 px');
  await spieltNach(4, () => tippenNeben(4, -20));
  await b.taste('Escape');
  await bisWahr(() => Array.from(document.querySelectorAll('audio')).every((a) => a.paused), undefined, 'Escape');
});

// At a phone's width the 44-pixel targets of the last two points (close together on the third
// photo) overlap: a tap in both plays the nearer one.
test('Wo sich die Ziele zweier Punkte überschneiden, spielt ein Tippen den näheren', async () => {
  const [i, j] = [n - 2, n - 1];
  for (const [anteil, naeher, ferner] of [[0.3, i, j], [0.7, j, i]]) {
    const ort = await b.werte(([i, j, anteil]) => {
      const t = document.getElementById('tafel');
      scrollTo(0, scrollY + t.getBoundingClientRect().top + py[i] - innerHeight / 3);
      const r = t.getBoundingClientRect();
      const x = px[i] + anteil * (px[j] - px[i]), y = py[i] + anteil * (py[j] - py[i]);
      return { x: r.left + x + 0.5, y: r.top + y + 0.5, radius, abstaende: [Math.hypot(x - px[i], y - py[i]), Math.hypot(x - px[j], y - py[j])] };
    }, [i, j, anteil]);
    assert.ok(ort.abstaende.every((d) => d > ort.radius + 1 && d < 21), `nicht in beiden Zielen: ${JSON.stringify(ort)}`);
    await spieltNach(naeher, () => b.tippen(ort.x, ort.y));
    assert.equal((await zustand())[ferner].spielt, false, `Punkt ${ferner + 1} spielt mit`);
    await b.taste('Escape');
    await bisWahr(() => Array.from(document.querySelectorAll('audio')).every((a) => a.paused), undefined, 'Escape');
  }
});

test('Nichts verlässt die Seite, keine Fehler', async () => {
  // The page's text outside its data URLs names no address and no way to fetch one.
  const text = fs.readFileSync(path.join(ordner, 'feedback.html'), 'latin1').replace(/data:[a-z]+\/[a-z0-9.+-]+;base64,[A-Za-z0-9+/=]*/g, 'data:');
  for (const muster of [/:\/\//, /url\(/i, /@import/i, /\bfetch\b/, /XMLHttpRequest/, /WebSocket/, /EventSource/, /sendBeacon/,
                        /\bimport\(/, /<link/i, /<iframe/i, /<object/i, /<embed/i, /<form/i, /\bsrc\s*=\s*"(?!data:)/])
    assert.ok(!muster.test(text), `die Seite enthält ${muster}`);
  // As it runs: every address it holds is a data URL, and the engine's own record of what it
  // loaded holds nothing else.
  const s = await b.werte(() => ({
    adressen: Array.from(document.querySelectorAll('[src],[href],[poster],[srcset]'), (e) => e.getAttribute('src') ?? e.getAttribute('href') ?? '')
      .concat(foto.map((f) => f.src)).filter((u) => !u.startsWith('data:')),
    ressourcen: performance.getEntriesByType('resource').map((r) => r.name).filter((u) => !/^(data|file|about|blob):/.test(u)),
    fehler: window.kmFehler,
    // The block's script ran to its end: its last step places the points' layer.
    zuEnde: document.getElementById('kmpunkte').style.top !== '',
  }));
  assert.deepEqual(s.adressen, [], 'Adressen in der Seite');
  assert.deepEqual(s.ressourcen, [], 'Anfragen laut der Seite');
  if (browserName === 'chromium') assert.ok(b.anfragen.includes(url), `der Browser meldet die Anfragen nicht: ${b.anfragen}`);
  assert.deepEqual(b.anfragen.filter((u) => !/^(data|file|about|blob):/.test(u)), [], 'Anfragen laut dem Browser');
  assert.ok(s.zuEnde, 'das Skript der Bedienung lief nicht zu Ende');
  assert.deepEqual(s.fehler, [], 'Fehler in der Seite');
  assert.deepEqual(b.fehler, [], 'Fehler in der Konsole');
});

test('Eine Seite ohne Punkte: keine Leiste, deutsch und mit Titel, axe-core findet nichts', async () => {
  await b.oeffnen(pathToFileURL(path.resolve(ordner, 'ohne.html')).href, { breite: 1000, hoehe: 800 });
  await bisWahr(() => document.readyState === 'complete' && typeof radius === 'number', undefined, 'Seite ohne Punkte geladen');
  const s = await b.werte(() => ({
    leiste: getComputedStyle(document.getElementById('kmleiste')).display,
    knoepfe: document.querySelectorAll('#kmpunkte button').length,
    lang: document.documentElement.lang, titel: document.title,
  }));
  assert.deepEqual(s, { leiste: 'none', knoepfe: 0, lang: 'de', titel: 'Klangmal-Feedback' });
  assert.deepEqual(await axeBefunde(), []);
});
