// The whole road of spoken comments: the real program on the X display, with the PulseAudio null
// sink as its microphone and xdotool as its user; then the feedback.html it wrote, in chromium.
//   node weg.test.mjs PATH/TO/klangmal
// Needs DISPLAY (scripts/dienste.sh: xvfb_starten) and the null sink (audio_starten); fails without them.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { abtasten, ausfuehren, bildMalen, chromiumStarten, laut } from '../hilfen/weg.mjs';

const programmPfad = process.argv[2] && path.resolve(process.argv[2]);
if (!programmPfad || !fs.existsSync(programmPfad)) {
  console.error('Aufruf: node weg.test.mjs PFAD/ZU/klangmal');
  process.exit(2);
}

const ordner = fs.mkdtempSync(path.join(os.tmpdir(), 'klangmal-weg-'));
const datei = (name) => path.join(ordner, name);
const warten = (ms) => new Promise((fertig) => setTimeout(fertig, ms));
let programm;
let programmFehler = '';
let browser;

const xdotool = (...argumente) => ausfuehren('xdotool', argumente.map(String)).toString().trim();

// The program's layout rules (display width, heights, tops), worked out here from the pictures.
const anzeigehoch = (foto, breite) => Math.trunc(foto.hoehe / foto.breite * breite);
function fotooben(fotos, breite, shift, k) {
  let oben = shift;
  for (let j = 0; j < k; ++j) oben += anzeigehoch(fotos[j], breite);
  return oben + k;
}

function bild(name, farbe, breite, hoehe) {
  return { name, ...bildMalen(datei(name), farbe, breite, hoehe) };
}

// A German phrase as a WAV file and its length in seconds.
function phrase(name, text) {
  ausfuehren('espeak-ng', ['-v', 'de', '-w', datei(name), text]);
  return { pfad: datei(name), sekunden: abtasten(datei(name)).length / 22050 };
}

const ROT = [160, 0, 0];
const GRUEN = [0, 160, 0];
const nahe = (ist, soll, toleranz) => soll.every((c, i) => Math.abs(ist[i] - c) <= toleranz);

async function ablauf() {
  // The services scripts/test starts; without them this test fails rather than skips.
  if (!process.env.DISPLAY) throw new Error('Kein X-Display: DISPLAY ist leer (scripts/dienste.sh: xvfb_starten)');
  const dimension = /dimensions:\s+(\d+)x(\d+) pixels/.exec(ausfuehren('xdpyinfo', []).toString());
  assert.ok(dimension, 'xdpyinfo nennt keine Bildschirmgröße');
  const [schirmB, schirmH] = [Number(dimension[1]), Number(dimension[2])];
  ausfuehren('pactl', ['info']);

  // Three pictures of different sizes: a wide one, a flat one, a tall one.
  const fotos = [bild('breit.jpg', '6fa8dc', 1120, 500), bild('flach.png', 'd9d9d9', 1000, 350), bild('hoch.jpg', 'f1c232', 600, 800)];
  const saetze = [
    phrase('eins.wav', 'Hier ist der Himmel zu hell, bitte etwas dunkler machen.'),
    phrase('zwei.wav', 'Dieser Baum am Rand gefällt mir ausgesprochen gut, der bleibt.'),
    phrase('drei.wav', 'Und hier unten bitte noch etwas schärfer.'),
  ];

  // The working window at its start geometry: 70 % of the screen, at 15 % and 12 % of it.
  const B = Math.trunc(0.7 * schirmB), H = Math.trunc(0.7 * schirmH);
  const links = Math.trunc(0.15 * schirmB), oben = Math.trunc(0.12 * schirmH);
  programm = spawn(programmPfad, fotos.map((f) => f.name), {
    cwd: ordner, env: { ...process.env, QT_QPA_PLATFORM: 'xcb', XDG_DATA_HOME: path.join(ordner, 'daten') },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  programm.stderr.on('data', (d) => { programmFehler += d; });
  programm.on('error', (fehler) => { programmFehler += `${fehler.message}\n`; });
  let beendet = null;
  programm.on('exit', (code, signal) => { beendet = { code, signal }; });

  const fenster = xdotool('search', '--sync', '--onlyvisible', '--pid', programm.pid, '--name', 'Klangmal$').split('\n')[0];
  let geometrie = '';
  for (let t = 0; t < 50 && !geometrie.includes(`WIDTH=${B}\nHEIGHT=${H}`); ++t, await warten(100))
    geometrie = xdotool('getwindowgeometry', '--shell', fenster);
  const wert = (name) => Number(new RegExp(`^${name}=(-?\\d+)$`, 'm').exec(geometrie)?.[1]);
  assert.deepEqual([wert('X'), wert('Y'), wert('WIDTH'), wert('HEIGHT')], [links, oben, B, H], 'Fenstergeometrie');
  // No window manager here: the keyboard focus is given by hand.
  xdotool('windowfocus', '--sync', fenster);
  await warten(1500); // past the watcher's first look at the width

  // The display is shared with whatever else runs on it: keys and pointer must still be ours.
  const fremde = xdotool('search', '--onlyvisible', '--name', '.').split('\n').filter((w) => w && w !== fenster);
  if (fremde.length) console.log(`Andere Fenster auf ${process.env.DISPLAY}: ${fremde.map((w) => xdotool('getwindowname', w)).join(', ')}`);
  function pruefen(was, zeiger) {
    const fokus = xdotool('getwindowfocus');
    assert.equal(fokus, fenster, `${was}: der Tastaturfokus liegt nicht bei Klangmal (ein anderes Programm auf ${process.env.DISPLAY}?)`);
    if (zeiger) {
      const ort = xdotool('getmouselocation', '--shell');
      assert.ok(ort.includes(`X=${links + zeiger.x}\nY=${oben + zeiger.y}\n`), `${was}: der Zeiger wurde bewegt: ${ort}`);
    }
  }

  // The pointer on a canvas position (the canvas fills the window).
  const zeigen = (x, y) => xdotool('mousemove', '--sync', links + x, oben + y);
  // Holds a key over (x, y) while a phrase plays into the sink; the time between press and release.
  async function halten(taste, x, y, sekunden, satz) {
    assert.ok(satz.sekunden > sekunden + 0.5, `der Satz ist zu kurz: ${satz.sekunden} s`);
    zeigen(x, y);
    const ton = spawn('paplay', [satz.pfad], { stdio: 'ignore' });
    const tonEnde = new Promise((fertig) => ton.on('exit', fertig));
    await warten(300);
    const von = performance.now();
    xdotool('keydown', taste);
    await warten(sekunden * 1000);
    pruefen(`${taste} über ${x}, ${y}`, { x, y });
    xdotool('keyup', taste);
    const gehalten = (performance.now() - von) / 1000;
    assert.equal(await tonEnde, 0, 'paplay');
    return gehalten;
  }

  // 1. Left Ctrl over photo 1 for two seconds, 2. left Shift over photo 0.
  let shift = 0;
  const punkte = [];
  const setzen = async (taste, x, y, sekunden, satz, farbe) => {
    const gehalten = await halten(taste, x, y, sekunden, satz);
    const k = fotos.findIndex((_, j) => y >= fotooben(fotos, B, shift, j) && y <= fotooben(fotos, B, shift, j) + anzeigehoch(fotos[j], B));
    punkte.push({ k, h: x / B, v: (y - fotooben(fotos, B, shift, k)) / anzeigehoch(fotos[k], B), farbe, gehalten, x, y: y - shift });
  };
  await setzen('Control_L', 500, 700, 2, saetze[0], ROT);
  await setzen('Shift_L', 900, 550, 1.5, saetze[1], GRUEN);
  assert.deepEqual(punkte.map((p) => p.k), [1, 0], 'Fotos der ersten zwei Punkte');

  // 3. Down twice, 0.3 window heights each, truncated; then one more point, now on photo 2.
  for (let i = 0; i < 2; ++i) {
    xdotool('key', 'Down');
    shift = Math.trunc(shift - 0.3 * H);
  }
  await warten(300);
  pruefen('Pfeil hinunter');
  await setzen('Shift_L', 250, 700, 1, saetze[2], GRUEN);
  assert.equal(punkte[2].k, 2, 'Foto des dritten Punkts');

  // 4. e over the green point on photo 0, where it now lies after scrolling.
  zeigen(punkte[1].x, punkte[1].y + shift);
  xdotool('key', 'e');
  await warten(300);
  pruefen('e', { x: punkte[1].x, y: punkte[1].y + shift });
  const bleiben = [punkte[0], punkte[2]];

  // 5. s: the page appears once every recording is encoded.
  xdotool('key', 's');
  const seite = datei('feedback.html');
  for (let t = 0; t < 300 && !fs.existsSync(seite); ++t) await warten(100);
  pruefen('s');
  assert.ok(fs.existsSync(seite), 'feedback.html fehlt 30 s nach s');
  assert.equal(beendet, null, 'das Programm lief nicht mehr');
  const meldungen = programmFehler.split('\n').filter((z) => z.startsWith('klangmal:'));
  assert.deepEqual(meldungen, [], 'Meldungen des Programms');
  const ende = new Promise((fertig) => programm.on('exit', fertig));
  programm.kill('SIGTERM');
  await ende;

  // The receiver's side.
  browser = await chromiumStarten();
  const page = await browser.newPage({ viewport: { width: 1500, height: 900 } });
  await page.goto(pathToFileURL(seite).href, { waitUntil: 'load' });
  await page.waitForTimeout(1300); // the page draws once more 1000 ms after loading
  await page.waitForFunction(() => Array.from(document.querySelectorAll('audio')).every((a) => a.readyState >= 1));

  const stand = await page.evaluate(() => ({
    innerWidth, breite: tafel.width, hoehe: tafel.height, radius, px, py,
    audio: Array.from(document.querySelectorAll('audio'), (a) => ({ id: a.id, src: a.src, dauer: a.duration })),
  }));
  const tw = Math.floor(0.7 * stand.innerWidth);
  const fh = fotos.map((f) => Math.floor(f.hoehe / f.breite * tw));
  const seitenoben = (k) => fh.slice(0, k).reduce((a, b) => a + b, 0) + k;
  assert.equal(stand.breite, tw, 'Breite der Leinwand');
  assert.equal(stand.hoehe, seitenoben(fotos.length - 1) + fh.at(-1), 'Höhe der Leinwand');
  assert.deepEqual(stand.audio.map((a) => a.id), ['0', '1'], 'Audio-Elemente nach dem Entfernen');

  // Each point where it was pointed at, scaled to the page: the page's centre, and the circle drawn around it.
  const bildschirm = datei('tafel.png');
  // The receiver's bar stands over the bottom of the window, and so over the canvas in its picture.
  await page.evaluate(() => { document.getElementById('kmleiste').hidden = true; });
  await page.locator('#tafel').screenshot({ path: bildschirm });
  const rgb = ausfuehren('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-i', bildschirm, '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1']);
  assert.equal(rgb.length, tw * stand.hoehe * 3, 'Größe des Bildschirmfotos');
  const pixel = (x, y) => Array.from(rgb.subarray((y * tw + x) * 3, (y * tw + x) * 3 + 3));
  const r = stand.radius;
  for (const [i, p] of bleiben.entries()) {
    const soll = { x: p.h * tw, y: p.v * fh[p.k] + seitenoben(p.k) };
    const was = `Punkt ${i} (Foto ${p.k}, im Fenster bei ${p.x}, ${p.y})`;
    assert.ok(Math.abs(stand.px[i] - soll.x) <= 1 && Math.abs(stand.py[i] - soll.y) <= 1,
              `${was}: Mitte ${stand.px[i]}, ${stand.py[i]} statt ${soll.x.toFixed(2)}, ${soll.y.toFixed(2)}`);
    // The filled run through the centre, across and down, measured on the screenshot.
    const cx = Math.floor(soll.x), cy = Math.floor(soll.y);
    const lauf = (dx, dy) => {
      let n = 0;
      while (n <= 2 * r && nahe(pixel(cx + dx * (n + 1), cy + dy * (n + 1)), p.farbe, 40)) ++n;
      return n;
    };
    assert.ok(nahe(pixel(cx, cy), p.farbe, 4), `${was}: Farbe ${pixel(cx, cy)} in der Mitte`);
    const mitte = { x: cx + 0.5 + (lauf(1, 0) - lauf(-1, 0)) / 2, y: cy + 0.5 + (lauf(0, 1) - lauf(0, -1)) / 2 };
    const breite = lauf(1, 0) + lauf(-1, 0) + 1;
    console.log(`${was}: soll ${soll.x.toFixed(2)}, ${soll.y.toFixed(2)}; Seite ${stand.px[i]}, ${stand.py[i]}; gezeichnet um ${mitte.x}, ${mitte.y}`);
    assert.ok(Math.abs(mitte.x - soll.x) <= 1 && Math.abs(mitte.y - soll.y) <= 1,
              `${was}: gezeichnet um ${mitte.x}, ${mitte.y} statt ${soll.x.toFixed(2)}, ${soll.y.toFixed(2)}`);
    assert.ok(Math.abs(breite - 2 * r) <= 4, `${was}: gefüllt ${breite} Pixel breit, Radius ${r}`);
    assert.ok(nahe(pixel(cx + r + 4, cy), fotos[p.k].rgb, 12), `${was}: daneben ${pixel(cx + r + 4, cy)} statt Foto ${p.k}`);
  }

  // Each recording: MP3 of about the held length that decodes to speech, not silence.
  for (const [i, p] of bleiben.entries()) {
    const a = stand.audio[i];
    assert.ok(a.src.startsWith('data:audio/mp3;base64,'), `Quelle von Aufnahme ${i}`);
    fs.writeFileSync(datei(`aufnahme${i}.mp3`), Buffer.from(a.src.slice(a.src.indexOf(',') + 1), 'base64'));
    const proben = abtasten(datei(`aufnahme${i}.mp3`));
    const sekunden = proben.length / 22050;
    console.log(`Punkt ${i}: gehalten ${p.gehalten.toFixed(2)} s, Aufnahme ${sekunden.toFixed(2)} s (Browser ${a.dauer.toFixed(2)} s), laut ${(100 * laut(proben)).toFixed(0)} %`);
    assert.ok(Math.abs(sekunden - p.gehalten) < 0.35, `Aufnahme ${i}: ${sekunden} s, gehalten ${p.gehalten} s`);
    assert.ok(Math.abs(a.dauer - p.gehalten) < 0.35, `Aufnahme ${i} im Browser: ${a.dauer} s, gehalten ${p.gehalten} s`);
    assert.ok(laut(proben) > 0.5, `Aufnahme ${i} ist zu leise: ${laut(proben)}`);
  }

  // A click on each point plays its recording to the end, and only its own.
  for (const i of bleiben.keys()) {
    const ecke = await page.evaluate(([x, y]) => {
      window.scrollTo(0, window.scrollY + tafel.getBoundingClientRect().top + y - innerHeight / 2);
      const b = tafel.getBoundingClientRect();
      return { left: b.left, top: b.top };
    }, [stand.px[i], stand.py[i]]);
    // Timed by the element itself, from the first sound to the end: opening the audio device on
    // a busy machine delays the start, which says nothing about what is played.
    await page.evaluate((i) => {
      const a = document.getElementById(String(i));
      window.gespielt = {};
      a.addEventListener('playing', () => { window.gespielt.von ??= performance.now(); }, { once: true });
      a.addEventListener('ended', () => { window.gespielt.bis = performance.now(); }, { once: true });
    }, i);
    await page.mouse.click(ecke.left + stand.px[i] + 0.5, ecke.top + stand.py[i] + 0.5);
    assert.equal(await page.evaluate((i) => window['s' + i], i), 0.2, `Punkt ${i} blasst beim Klick ab`);
    await page.waitForFunction((i) => document.getElementById(String(i)).ended && window['s' + i] === 1, i, { timeout: 15000 });
    const zeiten = await page.evaluate(() => window.gespielt);
    const dauer = (zeiten.bis - zeiten.von) / 1000;
    assert.ok(Math.abs(dauer - stand.audio[i].dauer) < 0.6, `Punkt ${i} spielte ${dauer} s statt ${stand.audio[i].dauer} s`);
    // The points clicked before stay at their end, those still to come untouched.
    const andere = await page.evaluate((i) => Array.from(document.querySelectorAll('audio'))
      .filter((a) => a.id !== String(i)).map((a) => a.paused && (Number(a.id) < i ? a.ended : a.currentTime === 0)), i);
    assert.ok(andere.every(Boolean), `ein Klick auf Punkt ${i} spielte auch andere Aufnahmen`);
  }
}

try {
  await ablauf();
  console.log('Der Weg der Kommentare: in Ordnung');
} catch (fehler) {
  console.error(fehler.stack || String(fehler));
  if (programm) console.error('--- stderr von klangmal ---\n' + programmFehler);
  process.exitCode = 1;
} finally {
  if (programm && programm.exitCode === null && programm.signalCode === null) programm.kill('SIGKILL');
  await browser?.close();
  fs.rmSync(ordner, { recursive: true, force: true });
}
