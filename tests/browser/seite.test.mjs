// The generated feedback page in Debian's chromium: the canvas follows the window width, a tall
// photo reduces it below 16000 pixels, each point is painted in its colour, a click on a point pales
// it and plays its recording until the end, and a click beside every point plays nothing.
//   node seite.test.mjs PATH/TO/seite_erzeugen
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const erzeuger = process.argv[2];
if (!erzeuger || !fs.existsSync(erzeuger)) {
  console.error('Aufruf: node seite.test.mjs PFAD/ZU/seite_erzeugen');
  process.exit(2);
}

function ausfuehren(programm, argumente) {
  return execFileSync(programm, argumente, { stdio: ['ignore', 'pipe', 'pipe'], timeout: 60000 });
}

// Chromium plays into the PulseAudio null sink; without a sound device it stops after 46 ms.
try {
  ausfuehren('pactl', ['info']);
} catch (fehler) {
  const grund = 'Kein Tongerät (scripts/dienste.sh: audio_starten): ' + String(fehler.stderr || fehler.message).trim();
  if (process.env.KLANGMAL_AUDIO_PFLICHT === '1') {
    console.error(grund);
    process.exit(1);
  }
  console.log('übersprungen: ' + grund);
  process.exit(77);
}

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.error('playwright-core fehlt: "npm ci" in tests/browser ausführen (scripts/test tut das).');
  process.exit(1);
}

const ordner = fs.mkdtempSync(path.join(os.tmpdir(), 'klangmal-browser-'));
const datei = (name) => path.join(ordner, name);

// `png`: a PNG whatever the name says.
function bild(name, farbe, breite, hoehe, png = false) {
  ausfuehren('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-f', 'lavfi', '-i', `color=c=0x${farbe}:s=${breite}x${hoehe}`,
                        '-frames:v', '1', '-pix_fmt', name.endsWith('.jpg') && !png ? 'yuvj444p' : 'rgb24',
                        ...(png ? ['-f', 'image2', '-c:v', 'png'] : []), '-y', datei(name)]);
  return { name, breite, hoehe, rgb: [0, 2, 4].map((i) => parseInt(farbe.slice(i, i + 2), 16)) };
}

// Spoken German words, encoded as the program does: 22,050 Hz mono MP3 by the real ffmpeg.
function aufnahme(name, text) {
  ausfuehren('espeak-ng', ['-v', 'de', '-w', datei(name + '.wav'), text]);
  ausfuehren('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-i', datei(name + '.wav'), '-ac', '1', '-ar', '22050',
                        '-f', 'mp3', '-y', datei(name + '.mp3')]);
  return datei(name + '.mp3');
}

const ROT = [160, 0, 0];
const GRUEN = [0, 160, 0];
const farbtext = (rgb) => '#' + rgb.map((c) => c.toString(16).padStart(2, '0')).join('');

function seiteSchreiben(name, fotos, punkte) {
  const ziel = datei(name);
  ausfuehren(erzeuger, [ziel, ...fotos.map((f) => 'foto=' + datei(f.name)),
                        ...punkte.map((p) => `punkt=${p.k},${p.h},${p.v},${farbtext(p.farbe)},${p.mp3}`)]);
  return ziel;
}

// The layout the page must produce, worked out here from the photos' pixel sizes.
function erwartet(innerWidth, fotos, punkte) {
  const hoehen = (breite) => fotos.map((f) => Math.floor(f.hoehe / f.breite * breite));
  const summe = (fh) => fh.reduce((a, b) => a + b, 0) + fotos.length - 1;
  let breite = Math.floor(0.7 * innerWidth);
  let fh = hoehen(breite);
  if (summe(fh) > 16000) {
    breite = Math.floor(0.7 * innerWidth * 16000 / summe(fh));
    fh = hoehen(breite);
  }
  const oben = (k) => fh.slice(0, k).reduce((a, b) => a + b, 0) + k;
  return {
    breite, hoehe: summe(fh), fh, oben,
    radius: Math.floor(0.013 * breite),
    mitten: punkte.map((p) => ({ x: Math.floor(p.h * breite), y: Math.floor(p.v * fh[p.k] + oben(p.k)) })),
  };
}

const pixel = (page, x, y) => page.evaluate(([x, y]) => Array.from(tc.getImageData(x, y, 1, 1).data), [x, y]);

function nahe(ist, soll, toleranz, was) {
  assert.ok(ist.slice(0, 3).every((c, i) => Math.abs(c - soll[i]) <= toleranz),
            `${was}: ${JSON.stringify(ist)} statt etwa ${JSON.stringify(soll)}`);
}

// Scrolls the canvas position into view and clicks it; the page floors the position it gets.
async function klicken(page, x, y) {
  const r = await page.evaluate(([x, y]) => {
    const t = document.getElementById('tafel');
    window.scrollTo(0, window.scrollY + t.getBoundingClientRect().top + y - innerHeight / 2);
    const b = t.getBoundingClientRect();
    return { left: b.left, top: b.top };
  }, [x, y]);
  await page.mouse.click(r.left + x + 0.5, r.top + y + 0.5);
}

const zustand = (page, n) => page.evaluate((n) => Array.from({ length: n }, (_, i) => {
  const a = document.getElementById(String(i));
  return { s: window['s' + i], paused: a.paused, zeit: a.currentTime };
}), n);

async function oeffnen(browser, seite, breite, hoehe) {
  const page = await browser.newPage({ viewport: { width: breite, height: hoehe } });
  await page.goto(pathToFileURL(seite).href, { waitUntil: 'load' });
  await page.waitForTimeout(1300); // the page draws once more 1000 ms after loading
  // The receiver's block draws each photo once its bitmap is decoded.
  await page.waitForFunction(() => window.kmScharf === foto.length, null, { timeout: 20000 });
  return page;
}

async function layoutPruefen(page, fotos, punkte) {
  const innerWidth = await page.evaluate(() => window.innerWidth);
  const e = erwartet(innerWidth, fotos, punkte);
  const t = await page.evaluate(() => ({ breite: tafel.width, hoehe: tafel.height }));
  assert.deepEqual(t, { breite: e.breite, hoehe: e.hoehe }, `Leinwand bei innerWidth ${innerWidth}`);
  for (const [k, f] of fotos.entries())
    nahe(await pixel(page, Math.floor(e.breite / 2), e.oben(k) + Math.floor(e.fh[k] / 2)), f.rgb, 6, `Mitte von ${f.name}`);
  for (const [i, m] of e.mitten.entries())
    assert.deepEqual(await pixel(page, m.x, m.y), [...punkte[i].farbe, 255], `Mitte von Punkt ${i}`);
  return e;
}

let browser;
let fotos;
let punkte;

before(async () => {
  fotos = [bild('foto0.jpg', '3070b0', 800, 600), bild('foto1.png', 'c8c8c8', 600, 800), bild('foto2.tif', '8040c0', 640, 480)];
  punkte = [
    { k: 0, h: '0.25', v: String(19 / 42), farbe: ROT, mp3: aufnahme('eins', 'eins') },
    { k: 1, h: '0.6', v: '0.3', farbe: GRUEN, mp3: aufnahme('zwei', 'zwei') },
    { k: 2, h: '0.8', v: '0.75', farbe: ROT, mp3: aufnahme('drei', 'drei') },
    { k: 2, h: '0.2', v: '0.2', farbe: GRUEN, mp3: aufnahme('vier', 'vier') },
  ].map((p) => ({ ...p, h: Number(p.h), v: Number(p.v) }));
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  fs.rmSync(ordner, { recursive: true, force: true });
});

test('Breite folgt dem Fenster, Fotos und Punkte liegen an ihrem Platz', { timeout: 120000 }, async () => {
  const page = await oeffnen(browser, seiteSchreiben('drei.html', fotos, punkte), 1000, 800);
  await layoutPruefen(page, fotos, punkte);
  // A new width is taken up once the window has kept it for a second.
  await page.setViewportSize({ width: 1500, height: 900 });
  await page.waitForTimeout(1500);
  await page.waitForFunction(() => window.kmScharf === foto.length, null, { timeout: 20000 });
  const e = await layoutPruefen(page, fotos, punkte);
  assert.equal(e.breite, 1050);
  await page.close();
});

test('Ein hohes Foto verkleinert die Leinwand unter 16000 Pixel', { timeout: 120000 }, async () => {
  const hoch = [bild('hoch.png', '707070', 100, 5000), fotos[0]];
  const auf = [{ k: 1, h: 0.3, v: 0.5, farbe: ROT, mp3: punkte[0].mp3 }, { k: 0, h: 0.5, v: 0.9, farbe: GRUEN, mp3: punkte[1].mp3 }];
  const page = await oeffnen(browser, seiteSchreiben('hoch.html', hoch, auf), 1000, 800);
  const e = await layoutPruefen(page, hoch, auf);
  assert.ok(e.breite < 700 && e.hoehe <= 16000, JSON.stringify({ breite: e.breite, hoehe: e.hoehe }));
  await page.close();
});

test('Ein PNG mit der Endung .svg zwischen zwei JPEGs: alle Fotos und Punkte erscheinen', { timeout: 120000 }, async () => {
  const gemischt = [bild('first.jpg', '3070b0', 800, 600), bild('second.svg', 'c8c8c8', 600, 800, true), bild('third.jpg', '8040c0', 640, 480)];
  const auf = [{ k: 0, h: 0.3, v: 0.5, farbe: ROT, mp3: punkte[0].mp3 }, { k: 2, h: 0.6, v: 0.4, farbe: GRUEN, mp3: punkte[1].mp3 }];
  const page = await oeffnen(browser, seiteSchreiben('gemischt.html', gemischt, auf), 1000, 800);
  await layoutPruefen(page, gemischt, auf);
  await page.close();
});

test('Ein Klick auf einen Punkt blasst ihn ab und spielt seine Aufnahme; daneben spielt nichts', { timeout: 180000 }, async () => {
  const page = await oeffnen(browser, seiteSchreiben('klick.html', fotos, punkte), 1500, 900);
  const e = erwartet(await page.evaluate(() => window.innerWidth), fotos, punkte);
  const n = punkte.length;

  // Beside every point, just outside its radius in each direction: nothing changes.
  const vorher = await zustand(page, n);
  for (const m of e.mitten)
    for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]])
      await klicken(page, m.x + dx * (e.radius + 2), m.y + dy * (e.radius + 2));
  await page.waitForTimeout(300);
  assert.deepEqual(await zustand(page, n), vorher, 'ein Klick neben die Punkte');
  assert.ok(vorher.every((z) => z.s === 1 && z.paused && z.zeit === 0));

  for (const [i, m] of e.mitten.entries()) {
    const andere = (await zustand(page, n)).filter((_, j) => j !== i);
    await klicken(page, m.x, m.y);
    assert.equal(await page.evaluate((i) => window['s' + i], i), 0.2, `s${i} nach dem Klick`);
    const foto = fotos[punkte[i].k].rgb;
    nahe(await pixel(page, m.x, m.y), punkte[i].farbe.map((c, j) => 0.2 * c + 0.8 * foto[j]), 6, `blasser Punkt ${i}`);

    // It plays: the time runs on.
    await page.waitForFunction((i) => document.getElementById(String(i)).currentTime > 0.05, i, { timeout: 10000 });
    const t1 = await page.evaluate((i) => document.getElementById(String(i)).currentTime, i);
    await page.waitForTimeout(150);
    const a = await page.evaluate((i) => { const a = document.getElementById(String(i)); return { paused: a.paused, ended: a.ended, zeit: a.currentTime }; }, i);
    assert.ok(a.ended || a.zeit > t1, `Aufnahme ${i} läuft nicht weiter: ${t1} -> ${JSON.stringify(a)}`);

    // At its end the point is opaque again; the others were left alone.
    await page.waitForFunction((i) => document.getElementById(String(i)).ended && window['s' + i] === 1, i, { timeout: 15000 });
    assert.deepEqual(await pixel(page, m.x, m.y), [...punkte[i].farbe, 255], `Punkt ${i} nach dem Ende`);
    assert.deepEqual((await zustand(page, n)).filter((_, j) => j !== i), andere, `die anderen Punkte bei Punkt ${i}`);
  }
  await page.close();
});
