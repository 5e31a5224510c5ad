// The setup program and the real Windows program under Wine, as a reviewer on Windows meets them:
//   node setup.test.mjs Klangmal-Setup-VERSION.exe build-windows/tests/wine.sh build/tests/windows/seite_pruefen \
//     build/tests/e2e/ziehquelle
// 1. A silent install for the current user: the files, the Start-menu entry, „Öffnen mit“ and the
//    entry of the uninstall list; `klangmal.exe --version` answers, and `--help` speaks of Windows.
// 2. The installed program on the X display (Qt's windows platform through Wine), started from
//    another folder with two pictures, one of them named beyond the ANSI code page: a held left
//    Ctrl records a phrase played into the null sink through Wine's PulseAudio driver, and s
//    writes the page beside the first picture, with CRLF line ends. The Linux page reader reads
//    it, and chromium plays its recording. Strg+Umschalt+S and the system's save dialog write
//    the page under the name after the pictures' folder, which the title then shows. A picture in
//    a folder with umlauts dropped from a Linux drag source comes after the others, and one chosen
//    with Strg+O in the system's open dialog (in that folder) after it; s writes all four.
// 3. The uninstaller leaves no file and no registry key of the installation: none that the install
//    made, parents included, and of the program's data folder only a recording kept for recovery.
// 4. The same for all users, into Program Files.
// Needs DISPLAY and the null sink (scripts/dienste.sh), Wine and chromium; fails without them.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { abtasten, ausfuehren as ausfuehrenMitFrist, bildMalen, chromiumStarten, laut } from '../hilfen/weg.mjs';

const [setup, wineSkript, seitePruefen, ziehquelle] = process.argv.slice(2).map((p) => p && path.resolve(p));
for (const [name, pfad] of Object.entries({ setup, wineSkript, seitePruefen, ziehquelle })) {
  if (!pfad || !fs.existsSync(pfad)) {
    console.error(`${name} fehlt: ${pfad} (scripts/test baut es; Aufruf: node setup.test.mjs SETUP.exe wine.sh seite_pruefen ziehquelle)`);
    process.exit(2);
  }
}

const ordner = fs.mkdtempSync(path.join(os.tmpdir(), 'klangmal-windows-'));
const datei = (...teile) => path.join(ordner, ...teile);
const praefix = datei('wine');
const warten = (ms) => new Promise((fertig) => setTimeout(fertig, ms));
const winpfad = (p) => 'Z:' + p.replaceAll('/', '\\');
const umgebung = { ...process.env, KLANGMAL_WINEPREFIX: praefix, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' };
delete umgebung.QT_QPA_PLATFORM;
delete umgebung.XDG_DATA_HOME;
let programm;
let browser;

// Wine and what runs in it take their time: three minutes for each call.
const ausfuehren = (befehl, argumente, optionen = {}) => ausfuehrenMitFrist(befehl, argumente, { timeout: 180000, ...optionen });
const wine = (...argumente) => ausfuehren(wineSkript, argumente, { env: umgebung }).toString();
const wineserverWarten = () => ausfuehren('/usr/lib/wine/wineserver', ['-w'], { env: { ...umgebung, WINEPREFIX: praefix } });
const xdotool = (...argumente) => ausfuehren('xdotool', argumente.map(String)).toString().trim();
// xdotool gives up with BadWindow when a window goes while it looks at every window, as Wine's
// short-lived windows of a starting program do: it looks again.
function fensterSuchen(name) {
  for (let versuch = 1; ; ++versuch) {
    try {
      return xdotool('search', '--sync', '--onlyvisible', '--name', name).split('\n')[0];
    } catch (fehler) {
      if (versuch === 5 || !fehler.message.includes('BadWindow')) throw fehler;
    }
  }
}
const benutzer = os.userInfo().username;
const laufwerk = (...teile) => path.join(praefix, 'drive_c', ...teile);

// Every file and folder below drive_c, and the registry's lines, to compare before and after.
function dateien() {
  const liste = [];
  const gehen = (o, rel) => {
    for (const e of fs.readdirSync(o, { withFileTypes: true })) {
      const r = path.join(rel, e.name);
      liste.push(r);
      if (e.isDirectory() && !e.isSymbolicLink()) gehen(path.join(o, e.name), r);
    }
  };
  gehen(laufwerk(), '');
  return liste;
}
// Every registry key of the prefix but Wine's own (its sound driver lists the sound server's
// devices there, among them the suite's null sink „klangmal_null“).
function registerSchluessel() {
  wineserverWarten(); // the server writes the registry files when it ends
  return new Set(['system.reg', 'user.reg'].flatMap((f) => fs.readFileSync(path.join(praefix, f), 'latin1').split('\n')
    .filter((z) => z.startsWith('[') && !z.startsWith('[Software\\\\Wine\\\\'))
    .map((z) => `${f}: ${z.replace(/\] \d+$/, ']')}`)));
}
// Lines naming the program, but Wine's own (as above) and the folder Qt's file dialogs remember
// for the user (QtProject's „lastVisited“, the test's pictures in a folder named
// klangmal-windows-…): it is the user's, as the program's data folder is, and other Qt programs
// share it.
function registerZeilen(suche) {
  wineserverWarten(); // the server writes the registry files when it ends
  return ['system.reg', 'user.reg'].flatMap((f) => fs.readFileSync(path.join(praefix, f), 'latin1').split('\n')
    .filter((z) => z.toLowerCase().includes(suche) && !z.startsWith('[Software\\\\Wine\\\\') && !z.startsWith('"lastVisited"='))
    .map((z) => `${f}: ${z}`));
}

// Drags `pfad` from a drag source of the test's own at the screen's bottom right onto (x, y), as
// a user drags a file from a Linux file manager onto the Wine window; true when it was taken.
async function ablegen(pfad, x, y) {
  const quelle = spawn(ziehquelle, ['1780', '940', pfad], { stdio: ['ignore', 'pipe', 'inherit'] });
  let aus = '';
  quelle.stdout.on('data', (d) => { aus += d; });
  const ende = new Promise((fertig) => quelle.on('exit', fertig));
  for (let t = 0; t < 100 && !aus.includes('bereit'); ++t) await warten(100);
  await warten(500); // its window mapped
  xdotool('mousemove', '--sync', 1830, 990);
  xdotool('mousedown', 1);
  await warten(300);
  // In two steps: the drag begins on the first movement and finds its target on the second.
  xdotool('mousemove', x - 30, y - 30);
  await warten(300);
  xdotool('mousemove', x, y);
  await warten(500);
  xdotool('mouseup', 1);
  const beendet = await Promise.race([ende.then(() => true), warten(20000).then(() => false)]);
  if (!beendet) quelle.kill('SIGKILL');
  return beendet && aus.includes('abgelegt');
}

// The pictures of the page at `seite` as the Linux page reader sees them, once it holds `anzahl`.
async function seiteMit(seite, anzahl) {
  let gelesen;
  for (let t = 0; t < 300; ++t) {
    gelesen = JSON.parse(ausfuehren(seitePruefen, [seite]).toString());
    if (gelesen.fotos.length === anzahl) return gelesen;
    await warten(200);
  }
  return gelesen;
}

function bild(name, farbe, breite, hoehe) {
  return { name, ...bildMalen(datei('bilder', name), farbe, breite, hoehe) };
}

// Installs silently, checks what the install put in place, and returns the install folder.
function installieren(art) {
  const vorher = new Set(dateien());
  const schluesselVorher = registerSchluessel();
  const t0 = performance.now();
  wine(setup, '/S', ...(art === 'alle' ? ['/AllUsers'] : []));
  wineserverWarten();
  console.log(`Installation (${art}): ${((performance.now() - t0) / 1000).toFixed(1)} s`);
  const schluessel = [...registerSchluessel()].filter((k) => !schluesselVorher.has(k));
  assert.ok(schluessel.length > 10, `die Installation trug nur ${schluessel.length} Schlüssel ein`);
  const ziel = art === 'alle' ? laufwerk('Program Files', 'Klangmal')
                              : laufwerk('users', benutzer, 'AppData', 'Local', 'Programs', 'Klangmal');
  for (const name of ['klangmal.exe', 'ffmpeg.exe', 'Qt6Core.dll', 'libvips-42.dll', 'libportaudio-2.dll', 'qt.conf',
                      'plugins/platforms/qwindows.dll', 'translations/qtbase_de.qm', 'lizenzen/LIESMICH.txt',
                      'Deinstallieren.exe'])
    assert.ok(fs.existsSync(path.join(ziel, name)), `${name} fehlt in ${ziel}`);
  const startmenue = art === 'alle' ? laufwerk('ProgramData', 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Klangmal.lnk')
                                    : laufwerk('users', benutzer, 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Klangmal.lnk');
  assert.ok(fs.existsSync(startmenue), `Eintrag im Startmenü fehlt: ${startmenue}`);
  const desktop = laufwerk('users', art === 'alle' ? 'Public' : benutzer, 'Desktop', 'Klangmal.lnk');
  assert.ok(fs.existsSync(desktop), `Verknüpfung auf dem Desktop fehlt: ${desktop}`);
  const wurzel = art === 'alle' ? 'HKLM' : 'HKCU';
  const deinstallation = wine('reg', 'query', `${wurzel}\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Klangmal`);
  assert.match(deinstallation, /DisplayName\s+REG_SZ\s+Klangmal/, 'Eintrag in der Liste der Programme');
  assert.match(wine('reg', 'query', `${wurzel}\\Software\\Classes\\.jpg\\OpenWithProgids`), /Klangmal\.Bild/, '„Öffnen mit“ für .jpg');
  assert.match(wine('reg', 'query', `${wurzel}\\Software\\Classes\\.html\\OpenWithProgids`), /Klangmal\.Seite/, '„Öffnen mit“ für .html');
  assert.match(wine('reg', 'query', `${wurzel}\\Software\\Classes\\Klangmal.Bild\\shell\\open\\command`), /klangmal\.exe" "%1"/);
  const version = wine(path.join(ziel, 'klangmal.exe'), '--version').trim();
  assert.match(version, /^Klangmal \d+\.\d+/, `klangmal.exe --version: ${version}`);
  console.log(`${version}, installiert in ${ziel}`);
  // The usage text as a user on Windows reads it: the program's name there, where the page goes,
  // and no manual page.
  const hilfe = wine(path.join(ziel, 'klangmal.exe'), '--help');
  assert.match(hilfe, /^Aufruf: klangmal\.exe \[BILD \| PDF \| SEITE …\]\r?\n/, `klangmal.exe --help: ${hilfe}`);
  assert.match(hilfe, /feedback\.html neben dem ersten Bild/, 'die Hilfe sagt, wohin die Seite geht');
  assert.match(hilfe, /als \.\\--help\./);
  assert.doesNotMatch(hilfe, /\bman klangmal|aktuellen Ordner|\.\/--help/, `klangmal.exe --help spricht von Linux: ${hilfe}`);
  return { ziel, vorher, schluessel };
}

// Runs the uninstaller silently and checks that nothing of the installation is left: no file
// that was not there before (the program's own data folder of the user aside), no registry key.
function deinstallieren({ ziel, vorher, schluessel }, art) {
  const t0 = performance.now();
  // The uninstaller copies itself away and goes on from there: the prefix's server tells when all ended.
  // The program's folders in the user's data: the first time as the program leaves them empty
  // (its cache, as a page read leaves it, and its recovery folder), all of which go; the second
  // time with a recording kept for recovery, which stays.
  const datenordner = path.join('users', benutzer, 'AppData', 'Local', 'klangmal');
  const behalten = laufwerk(datenordner, 'wiederherstellung', 'aufnahme.journal');
  fs.mkdirSync(laufwerk(datenordner, 'cache'), { recursive: true });
  fs.mkdirSync(laufwerk(datenordner, 'wiederherstellung'), { recursive: true });
  if (art === 'alle') fs.writeFileSync(behalten, 'eine Aufnahme');
  wine(path.join(ziel, 'Deinstallieren.exe'), '/S');
  wineserverWarten();
  console.log(`Deinstallation (${art}): ${((performance.now() - t0) / 1000).toFixed(1)} s`);
  const neu = dateien().filter((d) => !vorher.has(d) && !/(^|\/)temp(\/|$)/i.test(d));
  if (art === 'alle') {
    assert.ok(fs.existsSync(behalten), 'die Deinstallation nahm eine Aufnahme zur Wiederherstellung mit');
    assert.ok(!fs.existsSync(laufwerk(datenordner, 'cache')), `der leere Ordner ${datenordner}/cache ist noch da`);
    fs.rmSync(laufwerk(datenordner), { recursive: true });
  } else {
    assert.ok(!fs.existsSync(laufwerk(datenordner)), `${datenordner} ist noch da: ${JSON.stringify(neu)}`);
  }
  assert.deepEqual(neu.filter((d) => !d.startsWith(datenordner)), [], `nach der Deinstallation (${art}) übrig`);
  assert.ok(!fs.existsSync(ziel), `${ziel} ist noch da`);
  const schluesselDanach = registerSchluessel();
  assert.deepEqual(schluessel.filter((k) => schluesselDanach.has(k)), [], `Schlüssel der Installation nach der Deinstallation (${art})`);
  assert.deepEqual(registerZeilen('klangmal'), [], `Registry nach der Deinstallation (${art})`);
}

async function aufnehmenUndSpeichern(ziel) {
  if (!process.env.DISPLAY) throw new Error('Kein X-Display: DISPLAY ist leer (scripts/dienste.sh: xvfb_starten)');
  ausfuehren('pactl', ['info']);
  fs.mkdirSync(datei('bilder'));
  fs.mkdirSync(datei('start'));
  // „Ł“ is in no ANSI code page of Western Europe: through argv it would arrive as „?“.
  const fotos = [bild('Müller Łódź.jpg', '6fa8dc', 1120, 500), bild('zwei.png', 'd9d9d9', 1000, 350)];
  ausfuehren('espeak-ng', ['-v', 'de', '-w', datei('satz.wav'), 'Hier ist der Himmel zu hell, bitte etwas dunkler machen.']);

  // Started from another folder, as from the Start menu: the page goes beside the first picture.
  let fehler = '';
  programm = spawn(wineSkript, [path.join(ziel, 'klangmal.exe'), ...fotos.map((f) => winpfad(datei('bilder', f.name)))],
                   { cwd: datei('start'), env: umgebung, stdio: ['ignore', 'ignore', 'pipe'] });
  programm.stderr.on('data', (d) => { fehler += d; });
  const t0 = performance.now();
  const fenster = fensterSuchen('Klangmal$');
  console.log(`Fenster nach ${((performance.now() - t0) / 1000).toFixed(1)} s`);
  const geometrie = xdotool('getwindowgeometry', '--shell', fenster);
  const wert = (name) => Number(new RegExp(`^${name}=(-?\\d+)$`, 'm').exec(geometrie)?.[1]);
  xdotool('windowfocus', '--sync', fenster);
  await warten(3000); // the test recording of the start, under Wine slower than on Linux

  // Left Ctrl held for two seconds over the middle of the first photo while the phrase plays.
  const x = Math.trunc(wert('WIDTH') / 2), y = 150;
  xdotool('mousemove', '--sync', wert('X') + x, wert('Y') + y);
  const ton = spawn('paplay', [datei('satz.wav')], { stdio: 'ignore' });
  const tonEnde = new Promise((fertig) => ton.on('exit', fertig));
  await warten(300);
  const von = performance.now();
  xdotool('keydown', 'Control_L');
  await warten(2000);
  xdotool('keyup', 'Control_L');
  const gehalten = (performance.now() - von) / 1000;
  assert.equal(await tonEnde, 0, 'paplay');

  xdotool('key', 's');
  const seite = datei('bilder', 'feedback.html');
  for (let t = 0; t < 600 && !fs.existsSync(seite); ++t) await warten(100);
  assert.ok(fs.existsSync(seite), `feedback.html fehlt 60 s nach s neben den Bildern; stderr: ${fehler}`);
  assert.ok(!fs.existsSync(datei('start', 'feedback.html')), 'die Seite ging in den Startordner');
  await warten(500);

  // „Speichern unter…“ with the system's dialog (Wine's): the name after the pictures' folder,
  // in that folder; the title names the page from then on.
  xdotool('windowfocus', '--sync', fenster);
  xdotool('key', 'ctrl+shift+s');
  const dialog = fensterSuchen('^Speichern unter$');
  xdotool('windowfocus', '--sync', dialog);
  await warten(1000);
  xdotool('key', 'Return');
  const unter = datei('bilder', 'feedback-bilder.html');
  for (let t = 0; t < 600 && !fs.existsSync(unter); ++t) await warten(100);
  assert.ok(fs.existsSync(unter), `feedback-bilder.html fehlt 60 s nach „Speichern unter“; stderr: ${fehler}`);
  for (let t = 0; t < 50 && xdotool('getwindowname', fenster) !== 'feedback-bilder.html – Klangmal'; ++t) await warten(100);
  assert.equal(xdotool('getwindowname', fenster), 'feedback-bilder.html – Klangmal');
  await warten(500);

  // A picture dropped from a Linux file manager, from a folder with umlauts, after the others: the
  // title marks unsaved work until s writes it into the page.
  fs.mkdirSync(datei('bilder', 'Übung Jörg'));
  const weitere = [bild(path.join('Übung Jörg', 'drei.png'), '93c47d', 800, 450), bild(path.join('Übung Jörg', 'vier.png'), 'e69138', 640, 480)];
  const mitte = [wert('X') + Math.trunc(wert('WIDTH') / 2), wert('Y') + Math.trunc(wert('HEIGHT') / 2)];
  assert.ok(await ablegen(datei('bilder', weitere[0].name), ...mitte), 'das Wine-Fenster nahm das Gezogene nicht an');
  for (let t = 0; t < 50 && xdotool('getwindowname', fenster) !== 'feedback-bilder.html* – Klangmal'; ++t) await warten(100);
  assert.equal(xdotool('getwindowname', fenster), 'feedback-bilder.html* – Klangmal');
  // The drag source took the keyboard when it was pressed (no window manager): it comes back.
  xdotool('windowfocus', '--sync', fenster);
  await warten(500);
  xdotool('key', 's');
  let erweitert = await seiteMit(unter, 3);
  assert.deepEqual(erweitert.fotos.map((f) => [f.breite, f.hoehe]), [...fotos, weitere[0]].map((f) => [f.breite, f.hoehe]));

  // Strg+O: the system's open dialog, in the folder of the last picture, takes a name typed.
  xdotool('key', 'ctrl+o');
  const oeffnen = fensterSuchen('^Bilder öffnen$');
  xdotool('windowfocus', '--sync', oeffnen);
  await warten(1000);
  xdotool('type', '--delay', 50, 'vier.png');
  xdotool('key', 'Return');
  for (let t = 0; t < 100 && xdotool('getwindowname', fenster) !== 'feedback-bilder.html* – Klangmal'; ++t) await warten(100);
  xdotool('windowfocus', '--sync', fenster);
  await warten(500);
  xdotool('key', 's');
  erweitert = await seiteMit(unter, 4);
  assert.deepEqual(erweitert.fotos.map((f) => [f.breite, f.hoehe]), [...fotos, ...weitere].map((f) => [f.breite, f.hoehe]));
  for (let t = 0; t < 50 && xdotool('getwindowname', fenster) !== 'feedback-bilder.html – Klangmal'; ++t) await warten(100);
  assert.equal(xdotool('getwindowname', fenster), 'feedback-bilder.html – Klangmal');

  // Closed as the user closes it: taskkill without /f asks the window to close.
  const ende = new Promise((fertig) => programm.on('exit', fertig));
  wine('taskkill', '/im', 'klangmal.exe');
  const beendet = await Promise.race([ende.then(() => true), warten(30000).then(() => false)]);
  assert.ok(beendet, 'Klangmal endete nicht 30 s nach der Bitte, sich zu schließen');
  programm = null;

  // Windows line ends throughout, and nothing but them.
  const bytes = fs.readFileSync(seite);
  const lf = bytes.filter((b) => b === 0x0a).length;
  let crlf = 0;
  for (let i = 1; i < bytes.length; ++i) if (bytes[i] === 0x0a && bytes[i - 1] === 0x0d) ++crlf;
  assert.ok(lf > 10 && crlf === lf, `Zeilenenden: ${lf} LF, davon ${crlf} mit CR`);

  // The Linux page reader.
  const gelesen = JSON.parse(ausfuehren(seitePruefen, [seite]).toString());
  console.log(`Linux liest: ${JSON.stringify(gelesen)}`);
  assert.equal(gelesen.istSeite, true);
  assert.equal(gelesen.crlf, true);
  assert.deepEqual(gelesen.probleme, []);
  assert.deepEqual(gelesen.fotos.map((f) => [f.breite, f.hoehe]), fotos.map((f) => [f.breite, f.hoehe]));
  assert.equal(gelesen.punkte.length, 1);
  assert.equal(gelesen.punkte[0].foto, 0);
  assert.equal(gelesen.punkte[0].farbe, '#a00000');
  assert.ok(Math.abs(gelesen.punkte[0].horizontal - x / wert('WIDTH')) < 0.01, 'waagerechte Lage des Punkts');

  // The receiver's side: chromium plays the recording, which is the phrase and not silence.
  browser = await chromiumStarten();
  const page = await browser.newPage({ viewport: { width: 1500, height: 900 } });
  await page.goto(pathToFileURL(seite).href, { waitUntil: 'load' });
  await page.waitForTimeout(1300);
  await page.waitForFunction(() => Array.from(document.querySelectorAll('audio')).every((a) => a.readyState >= 1));
  const stand = await page.evaluate(() => ({ px, py, audio: Array.from(document.querySelectorAll('audio'), (a) => ({ src: a.src, dauer: a.duration })) }));
  assert.equal(stand.audio.length, 1);
  fs.writeFileSync(datei('aufnahme.mp3'), Buffer.from(stand.audio[0].src.slice(stand.audio[0].src.indexOf(',') + 1), 'base64'));
  const proben = abtasten(datei('aufnahme.mp3'));
  console.log(`gehalten ${gehalten.toFixed(2)} s, Aufnahme ${(proben.length / 22050).toFixed(2)} s (Browser ${stand.audio[0].dauer.toFixed(2)} s), laut ${(100 * laut(proben)).toFixed(0)} %`);
  assert.ok(Math.abs(stand.audio[0].dauer - gehalten) < 0.5, `Aufnahme ${stand.audio[0].dauer} s, gehalten ${gehalten} s`);
  assert.ok(laut(proben) > 0.5, `die Aufnahme ist zu leise: ${laut(proben)}`);
  const ecke = await page.evaluate(([x, y]) => {
    window.scrollTo(0, window.scrollY + tafel.getBoundingClientRect().top + y - innerHeight / 2);
    const b = tafel.getBoundingClientRect();
    return { left: b.left, top: b.top };
  }, [stand.px[0], stand.py[0]]);
  await page.mouse.click(ecke.left + stand.px[0] + 0.5, ecke.top + stand.py[0] + 0.5);
  await page.waitForFunction(() => document.getElementById('0').ended, null, { timeout: 15000 });
}

try {
  // wine.sh makes the prefix on its first call: a command that changes nothing, so that the
  // list of files before the install is the new prefix's.
  const t0 = performance.now();
  wine('cmd', '/c', 'exit');
  wineserverWarten();
  console.log(`neuer Wine-Präfix: ${((performance.now() - t0) / 1000).toFixed(1)} s`);
  const proUser = installieren('Benutzer');
  await aufnehmenUndSpeichern(proUser.ziel);
  deinstallieren(proUser, 'Benutzer');
  const fuerAlle = installieren('alle');
  deinstallieren(fuerAlle, 'alle');
  console.log('Windows-Programm und Einrichtung unter Wine: in Ordnung');
} catch (fehler) {
  console.error(fehler.stack || String(fehler));
  process.exitCode = 1;
} finally {
  if (programm) programm.kill('SIGKILL');
  await browser?.close();
  try { ausfuehren('/usr/lib/wine/wineserver', ['-k'], { env: { ...umgebung, WINEPREFIX: praefix } }); } catch {}
  fs.rmSync(ordner, { recursive: true, force: true });
}
