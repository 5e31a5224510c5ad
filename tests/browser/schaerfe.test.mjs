// The page's photos sharp at every devicePixelRatio in one engine: a page of two photos (points on
// the second) written by the page writer, shown at each ratio; a screenshot of the first photo
// at device pixels measures at least 40 dB against the photo resampled with Lanczos3 to that size,
// and the layout in CSS pixels (the canvas's size and place, fh, px, py, radius) is the one of
// ratio 1. Chromium and Firefox also change the ratio on the open page, as the browser's zoom does.
//   node schaerfe.test.mjs chromium|firefox|webkit PFAD/ZU/seite_erzeugen PFAD/ZU/schaerfe_messen
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { treiberStarten } from './treiber.mjs';

const [browserName, erzeuger, messer] = process.argv.slice(2);
if (!['chromium', 'firefox', 'webkit'].includes(browserName) || !erzeuger || !messer) {
  console.error('Aufruf: node schaerfe.test.mjs chromium|firefox|webkit PFAD/ZU/seite_erzeugen PFAD/ZU/schaerfe_messen');
  process.exit(2);
}

// Photos with fine detail (Debian's plasma-workspace-wallpapers, in scripts/pakete/test.txt),
// reduced about four- and fivefold at ratio 1.
const fotos = ['/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg',
               '/usr/share/wallpapers/Cascade/contents/images/3840x2160.png'];
// WebKitGTK takes its ratio from GTK, which on X knows whole numbers only.
const verhaeltnisse = browserName === 'webkit' ? [1, 2, 3] : [1, 1.25, 1.5, 2, 3];
const ordner = fs.mkdtempSync(path.join(os.tmpdir(), 'klangmal-schaerfe-'));
const warten = (ms) => new Promise((fertig) => setTimeout(fertig, ms));
after(() => fs.rmSync(ordner, { recursive: true, force: true }));

function seiteSchreiben(bilder = fotos, name = 'feedback.html') {
  const mp3 = path.join(ordner, 'ton.mp3');
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-f', 'lavfi', '-i', 'sine=f=440:d=1:sample_rate=22050',
                          '-ac', '1', '-f', 'mp3', '-y', mp3]);
  const seite = path.join(ordner, name);
  execFileSync(erzeuger, [seite, ...bilder.map((f) => 'foto=' + f),
                          `punkt=1,0.3,0.4,#a00000,${mp3}`, `punkt=1,0.7,0.6,#00a000,${mp3}`]);
  return pathToFileURL(seite).href;
}

// Once every photo shows its bitmap at the size it has now: the layout in CSS pixels, the
// canvas's size in device pixels and the first photo's rows there.
async function gezeichnet(b, was) {
  for (let n = 0; n < 400; ++n) {
    const z = await b.werte(() => {
      const r = tafel.getBoundingClientRect(), stil = getComputedStyle(tafel);
      return {
        scharf: window.kmScharf === foto.length, ratio: devicePixelRatio,
        // The layout box; where the engine paints it may move by less than a device pixel.
        layout: { links: tafel.offsetLeft, oben: tafel.offsetTop, breite: stil.width, hoehe: stil.height, fh, px, py, radius },
        ort: { links: r.left, oben: r.top, breite: r.width, hoehe: r.height },
        geraet: { breite: tafel.width, hoehe: tafel.height },
      };
    });
    if (z.scharf) return z;
    await warten(50);
  }
  assert.fail(`${was}: die Fotos sind nach 20 s nicht scharf gezeichnet`);
}

// The first photo's rectangle on the screen at device pixels, measured against Lanczos3.
async function messen(b, z, was, erstes = fotos[0]) {
  const r = z.ratio;
  const breite = parseFloat(z.layout.breite), hoehe = parseFloat(z.layout.hoehe);
  const zeilen = Math.round(z.layout.fh[0] * z.geraet.hoehe / hoehe);
  assert.equal(z.geraet.breite, Math.round(breite * r), `${was}: die Leinwand hat nicht die Pixel des Bildschirms`);
  for (const [gezeigt, layout] of [[z.ort.breite, breite], [z.ort.hoehe, hoehe], [z.ort.links, z.layout.links], [z.ort.oben, z.layout.oben]])
    assert.ok(Math.abs(gezeigt - layout) < 1, `${was}: die Leinwand steht nicht, wo das Layout sie hat: ${JSON.stringify(z)}`);
  const datei = path.join(ordner, `bildschirm-${browserName}-${r}.png`);
  fs.writeFileSync(datei, await b.bildschirmfoto());
  const [db] = execFileSync(messer, [erstes, datei, String(Math.round(z.ort.links * r)), String(Math.round(z.ort.oben * r)),
                                     String(z.geraet.breite), String(zeilen)]).toString().trim().split(' ').map(Number);
  console.log(`${browserName}, Verhältnis ${r}: ${db.toFixed(1)} dB (${z.geraet.breite} × ${zeilen} Gerätepixel)`);
  assert.ok(db >= 40, `${was}: ${db} dB gegen Lanczos3`);
}

const url = seiteSchreiben();
let layout1;

for (const r of verhaeltnisse) {
  test(`Verhältnis ${r}: scharf, Layout wie bei 1`, async () => {
    const b = await treiberStarten(browserName, { verhaeltnis: r });
    try {
      await b.oeffnen(url, { breite: 900, hoehe: 700, verhaeltnis: r });
      const z = await gezeichnet(b, `Verhältnis ${r}`);
      assert.equal(z.ratio, r);
      layout1 ??= z.layout;
      assert.deepEqual(z.layout, layout1, `Verhältnis ${r}: das Layout in CSS-Pixeln weicht ab`);
      await messen(b, z, `Verhältnis ${r}`);
    } finally {
      await b.schliessen();
    }
  });
}

// Window widths at which the centred canvas lands between CSS pixels (901 px at ratio 1) or its
// height between device pixels, in the engines that were off by half a pixel there (35 dB).
const ungerade = { chromium: [[901, 1], [1001, 1.5], [1003, 1.25]], firefox: [], webkit: [[901, 1]] }[browserName];
for (const [breite, r] of ungerade) {
  test(`${breite} px breit bei Verhältnis ${r}: scharf`, async () => {
    const b = await treiberStarten(browserName, { verhaeltnis: r });
    try {
      await b.oeffnen(url, { breite, hoehe: 700, verhaeltnis: r });
      await messen(b, await gezeichnet(b, `${breite} px, Verhältnis ${r}`), `${breite} px, Verhältnis ${r}`);
    } finally {
      await b.schliessen();
    }
  });
}

// A JPEG stored upside down, with the EXIF orientation that turns it: the page shows it upright,
// however the engine decodes it at its size.
test('ein Foto, das seine EXIF-Ausrichtung aufrecht stellt: aufrecht und scharf', async () => {
  const gedreht = path.join(ordner, 'gedreht.jpg');
  fs.copyFileSync(fotos[0], gedreht);
  execFileSync('exiftool', ['-q', '-n', '-Orientation=3', '-overwrite_original', gedreht]);
  const seite = seiteSchreiben([gedreht, fotos[1]], 'gedreht.html');
  const b = await treiberStarten(browserName);
  try {
    await b.oeffnen(seite, { breite: 900, hoehe: 700 });
    await messen(b, await gezeichnet(b, 'gedreht'), 'gedreht', gedreht);
  } finally {
    await b.schliessen();
  }
});

if (browserName !== 'webkit') {
  test('ein neues Verhältnis auf der offenen Seite (Zoom): wieder scharf', async () => {
    const b = await treiberStarten(browserName);
    try {
      await b.oeffnen(url, { breite: 900, hoehe: 700 });
      await gezeichnet(b, 'Verhältnis 1');
      await b.groesse(900, 700, false, 2);
      for (let n = 0; n < 100 && (await b.werte(() => tafel.width / tafel.getBoundingClientRect().width)) !== 2; ++n) await warten(50);
      const z = await gezeichnet(b, 'nach dem Wechsel auf 2');
      assert.equal(z.ratio, 2);
      await messen(b, z, 'nach dem Wechsel auf 2');
    } finally {
      await b.schliessen();
    }
  });
}
