// A page's receiver block made anew from the files of src/seite/empfaenger/, to look at a change
// to them in any browser without building Klangmal: the page's own lines, the block's first two
// lines and its data lines stay, the style, controls and scripts come from the files as they are
// (with their comments; the program leaves those out).
//   node blocktausch.mjs SEITE.html ZIEL.html
import fs from 'node:fs';

const [seite, ziel] = process.argv.slice(2);
if (!seite || !ziel) {
  console.error('Aufruf: node blocktausch.mjs SEITE.html ZIEL.html');
  process.exit(2);
}
const datei = (name) => fs.readFileSync(new URL(`../../src/seite/empfaenger/${name}`, import.meta.url), 'latin1').trimEnd();
const text = fs.readFileSync(seite, 'latin1');
const von = text.indexOf('<!-- Klangmal: Bedienung');
const bis = text.indexOf('</body>', von);
if (von < 0 || bis < 0) {
  console.error(`${seite} hat keinen Block für Empfänger (eine Seite ohne ihn: einmal mit Klangmal speichern)`);
  process.exit(1);
}
const nl = text.includes('\r\n') ? '\r\n' : '\n';
const block = text.slice(von, bis).split(nl);
const daten = block.filter((z) => /^var km(Foto|Farbe|Dauer) = /.test(z));
const neu = [block[0], block[1], '<style>', datei('empfaenger.css'), '</style>', datei('empfaenger.html'), '<script>', ...daten,
             datei('zeichnen.js'), datei('empfaenger.js'), '</script>', ''].join('\n').split('\n').join(nl);
fs.writeFileSync(ziel, Buffer.from(text.slice(0, von) + neu + nl + text.slice(bis), 'latin1'));
