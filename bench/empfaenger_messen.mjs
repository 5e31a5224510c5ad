// One receiver's page in headless Chromium at devicePixelRatio 1, for empfaenger_bench: prints
// as JSON the time to `load`, until the first and every photo is drawn sharp, one anpassen() and a click on the first point to its recording's
// `playing` (medians of 10), and the resident memory of all the browser's processes together:
// its peak (up to load, after load, up to drawn, in all) and at the end.
//   node empfaenger_messen.mjs SEITE.html
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const puppeteer = createRequire(new URL('../tests/browser/package.json', import.meta.url))('puppeteer-core');
const warten = (ms) => new Promise((fertig) => setTimeout(fertig, ms));
const median = (werte) => werte.sort((a, b) => a - b)[Math.floor(werte.length / 2)];

// The resident memory of a process and all its descendants, in MB.
function baumMb(wurzel) {
  const eltern = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      eltern.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  let kb = 0;
  for (const pid of eltern.keys()) {
    let p = pid;
    while (p > 1 && p !== wurzel) p = eltern.get(p) ?? 0;
    if (p !== wurzel) continue;
    try {
      kb += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
    } catch {}
  }
  return kb / 1024;
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required', '--disable-audio-output'],
});
let spitze = 0, nachLoad = -1;
const wurzel = browser.process().pid;
const messer = setInterval(() => {
  const mb = baumMb(wurzel);
  spitze = Math.max(spitze, mb);
  if (nachLoad >= 0) nachLoad = Math.max(nachLoad, mb);
}, 100);
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900, deviceScaleFactor: 1 });
  const anfang = Date.now();
  await page.goto(pathToFileURL(process.argv[2]).href, { waitUntil: 'load', timeout: 120000 });
  const laden = Date.now() - anfang;
  const spitzeGeladen = spitze;
  nachLoad = 0;
  // The page of the first version draws its photos in its onload.
  while (!(await page.evaluate(() => window.kmScharf === undefined || window.kmScharf > 0))) await warten(20);
  const erstes = Date.now() - anfang;
  while (!(await page.evaluate(() => window.kmScharf === undefined || window.kmScharf === foto.length))) await warten(20);
  const gezeichnet = Date.now() - anfang;
  const spitzeGezeichnet = spitze;
  await warten(1500); // the page's own anpassen() 1000 ms after load

  const anpassen = [];
  for (let i = 0; i < 10; ++i) {
    anpassen.push(await page.evaluate(() => { const t0 = performance.now(); anpassen(); return performance.now() - t0; }));
    await warten(100);
  }

  const klick = [];
  for (let i = 0; i < 10; ++i) {
    const ort = await page.evaluate(() => {
      const a = document.getElementById('0');
      window.kmMessung = new Promise((fertig) => {
        let t0;
        addEventListener('pointerdown', () => { t0 = performance.now(); }, { capture: true, once: true });
        a.addEventListener('playing', () => fertig(performance.now() - t0), { once: true });
      });
      const r = tafel.getBoundingClientRect();
      return { x: r.left + px[0], y: r.top + py[0] };
    });
    await page.mouse.click(ort.x, ort.y);
    klick.push(await page.evaluate(() => window.kmMessung));
    await page.evaluate(() => { const a = document.getElementById('0'); a.pause(); a.currentTime = 0; s0 = 1; anpassen(); });
    await warten(300);
  }
  await warten(500);
  console.log(JSON.stringify({ laden, gezeichnet, anpassen: median(anpassen), klick: median(klick), spitzeMb: spitze, spitzeGeladen, spitzeNachLoad: nachLoad, spitzeGezeichnet, erstes, endeMb: baumMb(wurzel) }));
} finally {
  clearInterval(messer);
  await browser.close();
}
