// What the tests share that drive a real program on the X display and check its page in chromium
// (tests/e2e/weg.test.mjs and tests/e2e/empfangsseite.mjs with the Linux program,
// tests/windows/setup.test.mjs with the Windows one).
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';

// Runs a program without a shell and returns its standard output; a failure names the command
// and what it wrote to standard error.
export function ausfuehren(befehl, argumente, optionen = {}) {
  try {
    return execFileSync(befehl, argumente, { stdio: ['ignore', 'pipe', 'pipe'], timeout: 60000, maxBuffer: 1 << 28, ...optionen });
  } catch (fehler) {
    throw new Error(`${befehl} ${argumente.join(' ')}: ${String(fehler.stderr || fehler.message).trim()}`);
  }
}

// A picture of one colour made by ffmpeg: JPEG or PNG by the name's ending.
export function bildMalen(pfad, farbe, breite, hoehe) {
  ausfuehren('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-f', 'lavfi', '-i', `color=c=0x${farbe}:s=${breite}x${hoehe}`,
                        '-frames:v', '1', '-pix_fmt', pfad.endsWith('.jpg') ? 'yuvj444p' : 'rgb24', '-y', pfad]);
  return { breite, hoehe, rgb: [0, 2, 4].map((i) => parseInt(farbe.slice(i, i + 2), 16)) };
}

// Any sound file as 22,050 Hz mono 16-bit samples, decoded by ffmpeg.
export function abtasten(pfad) {
  const roh = ausfuehren('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-i', pfad, '-f', 's16le', '-ac', '1', '-ar', '22050', 'pipe:1']);
  return new Int16Array(roh.buffer, roh.byteOffset, Math.floor(roh.length / 2));
}

// Share of 100 ms windows whose level is above 1 % of full scale: speech fills most of them, silence none.
export function laut(proben) {
  const fenster = 2205;
  let laute = 0, alle = 0;
  for (let a = 0; a + fenster <= proben.length; a += fenster, ++alle) {
    let summe = 0;
    for (let i = a; i < a + fenster; ++i) summe += proben[i] * proben[i];
    if (Math.sqrt(summe / fenster) > 328) ++laute;
  }
  return alle ? laute / alle : 0;
}

// Debian's chromium, headless, with sound into the PulseAudio sink, through playwright-core of tests/browser.
export async function chromiumStarten() {
  let chromium;
  try {
    ({ chromium } = createRequire(new URL('../browser/package.json', import.meta.url))('playwright-core'));
  } catch {
    throw new Error('playwright-core fehlt: "npm ci" in tests/browser ausführen (scripts/test tut das).');
  }
  return chromium.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'],
  });
}
