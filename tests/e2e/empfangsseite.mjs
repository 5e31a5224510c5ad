// The page the receiver tests play, written by the real program: a page in the form written before
// the receiver's controls (photos, and words spoken by espeak-ng and encoded by the real ffmpeg),
// opened in the real program on the X display and saved again with s. It must come back in the
// new form, byte for byte the page the writer makes of the same photos and points.
//   node empfangsseite.mjs PATH/TO/klangmal PATH/TO/seite_erzeugen ZIELORDNER
// Writes ZIELORDNER/feedback.html, ZIELORDNER/erwartet.json (what each point is) and
// ZIELORDNER/ohne.html (a page of one photo without points), and the same pages to send
// (klangmal --verschicken) in ZIELORDNER-versand/.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { abtasten, ausfuehren, bildMalen } from '../hilfen/weg.mjs';

const [programmPfad, erzeuger, ziel] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!ziel || !fs.existsSync(programmPfad) || !fs.existsSync(erzeuger)) {
  console.error('Aufruf: node empfangsseite.mjs PFAD/ZU/klangmal PFAD/ZU/seite_erzeugen ZIELORDNER');
  process.exit(2);
}

const warten = (ms) => new Promise((fertig) => setTimeout(fertig, ms));
const arbeit = path.join(ziel, 'arbeit');
const datei = (name) => path.join(arbeit, name);
let programm;
let programmFehler = '';

const xdotool = (...argumente) => ausfuehren('xdotool', argumente.map(String)).toString().trim();

function bild(name, farbe, breite, hoehe) {
  bildMalen(datei(name), farbe, breite, hoehe);
  return datei(name);
}

// Spoken German words as the program encodes a recording (22,050 Hz mono MP3), and their length
// as ffmpeg decodes them.
function aufnahme(name, text) {
  ausfuehren('espeak-ng', ['-v', 'de', '-w', datei(name + '.wav'), text]);
  ausfuehren('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-i', datei(name + '.wav'), '-ac', '1', '-ar', '22050',
                        '-f', 'mp3', '-y', datei(name + '.mp3')]);
  return { mp3: datei(name + '.mp3'), sekunden: abtasten(datei(name + '.mp3')).length / 22050 };
}

// The page as written before the block: everything but the block.
function ohneBlock(seite) {
  const text = seite.toString('latin1');
  const von = text.indexOf('<!-- Klangmal: Bedienung');
  const bis = text.lastIndexOf('</body>');
  assert.ok(von > 0 && bis > von, 'der Block fehlt in der Seite');
  return Buffer.concat([seite.subarray(0, von), seite.subarray(bis)]);
}

async function ablauf() {
  if (!process.env.DISPLAY) throw new Error('Kein X-Display: DISPLAY ist leer (scripts/dienste.sh: xvfb_starten)');
  fs.rmSync(ziel, { recursive: true, force: true });
  fs.mkdirSync(arbeit, { recursive: true });

  const fotos = [bild('eins.jpg', '3070b0', 800, 600), bild('zwei.png', 'c8c8c8', 600, 800), bild('drei.jpg', '8040c0', 640, 480)];
  const punkte = [
    { k: 0, h: 0.25, v: 0.3, farbe: '#a00000', ton: aufnahme('a', 'eins') },
    { k: 0, h: 0.7, v: 0.6, farbe: '#00a000', ton: aufnahme('b', 'zwei') },
    { k: 1, h: 0.5, v: 0.5, farbe: '#a00000', ton: aufnahme('c', 'Hier bitte etwas heller machen, und den Rand gerade.') },
    { k: 2, h: 0.3, v: 0.4, farbe: '#00a000', ton: aufnahme('d', 'drei') },
    { k: 2, h: 0.8, v: 0.7, farbe: '#a00000', ton: aufnahme('e', 'vier') },
    // Close beside the one before: on a phone's width their targets overlap.
    { k: 2, h: 0.87, v: 0.7, farbe: '#00a000', ton: aufnahme('f', 'fünf') },
  ];
  const neu = datei('neu.html');
  ausfuehren(erzeuger, [neu, ...fotos.map((f) => 'foto=' + f), ...punkte.map((p) => `punkt=${p.k},${p.h},${p.v},${p.farbe},${p.ton.mp3}`)]);
  const seite = fs.readFileSync(neu);

  fs.writeFileSync(datei('alt.html'), ohneBlock(seite));

  programm = spawn(programmPfad, ['alt.html'], {
    cwd: arbeit, env: { ...process.env, QT_QPA_PLATFORM: 'xcb', XDG_DATA_HOME: path.join(ziel, 'daten') },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  programm.stderr.on('data', (d) => { programmFehler += d; });
  programm.on('error', (fehler) => { programmFehler += `${fehler.message}\n`; });
  const fenster = xdotool('search', '--sync', '--onlyvisible', '--pid', programm.pid, '--name', '^Klangmal$').split('\n')[0];
  xdotool('windowfocus', '--sync', fenster);
  await warten(1000);
  xdotool('key', 's');
  const geschrieben = datei('feedback.html');
  for (let t = 0; t < 300 && !(fs.existsSync(geschrieben) && fs.readFileSync(geschrieben).toString('latin1').endsWith('</html>\n')); ++t)
    await warten(100);
  assert.ok(fs.existsSync(geschrieben), 'feedback.html fehlt 30 s nach s');
  const ende = new Promise((fertig) => programm.on('exit', fertig));
  programm.kill('SIGTERM');
  await ende;
  assert.ok(fs.readFileSync(geschrieben).equals(seite), 'die alte Seite wurde nicht als die neue geschrieben');

  fs.copyFileSync(geschrieben, path.join(ziel, 'feedback.html'));
  // And a page without points, from the writer.
  ausfuehren(erzeuger, [path.join(ziel, 'ohne.html'), 'foto=' + fotos[0]]);
  const erwartet = JSON.stringify({
    punkte: punkte.map((p) => ({ foto: p.k + 1, farbe: p.farbe === '#a00000' ? 'rot' : 'grün', sekunden: p.ton.sekunden })),
  }, null, 1);
  fs.writeFileSync(path.join(ziel, 'erwartet.json'), erwartet);

  // The same pages to send, written by the program without a window: the receiver tests play
  // them as they play the pages themselves.
  // In a folder of their own beside ZIELORDNER: with a folder inside it, WebKit's overview test
  // missed a point's start.
  const versand = ziel + '-versand';
  fs.rmSync(versand, { recursive: true, force: true });
  fs.mkdirSync(path.join(versand, 'arbeit'), { recursive: true });
  for (const name of ['feedback.html', 'ohne.html'])
    ausfuehren(programmPfad, ['--verschicken', path.join(ziel, name), path.join(versand, name)]);
  fs.writeFileSync(path.join(versand, 'erwartet.json'), erwartet);
  fs.writeFileSync(path.join(versand, 'arbeit', 'alt.html'), ohneBlock(fs.readFileSync(path.join(versand, 'feedback.html'))));
}

try {
  await ablauf();
  console.log('Die Seite des Programms für die Empfängertests: in Ordnung');
} catch (fehler) {
  console.error(fehler.stack || String(fehler));
  if (programm) console.error('--- stderr von klangmal ---\n' + programmFehler);
  process.exitCode = 1;
} finally {
  if (programm && programm.exitCode === null && programm.signalCode === null) programm.kill('SIGKILL');
}
