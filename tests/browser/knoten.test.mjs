// The browser tests run on Debian 12's own Node.js 18. A newer Node.js on a developer's machine
// hides a driver that needs more: every package the lock file installs must accept Debian's version.
//   node knoten.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

// nodejs in Debian 12 (bookworm-security), the version a clean system installs.
const debianKnoten = [18, 20, 4];

// Accepts what the lock files here use: ">=A[.B[.C]]", "^A[.B[.C]]", "A.*", alternatives joined
// by "||", "*".
function erlaubt(bereich, version) {
  return bereich.split('||').some((teil) => {
    teil = teil.trim();
    if (teil === '*' || teil === '') return true;
    const haupt = /^(\d+)\.\*$/.exec(teil);
    if (haupt) return version[0] === Number(haupt[1]);
    const m = /^(>=|\^)\s*(\d+)(?:\.(\d+))?(?:\.(\d+))?(?:\.\*)?$/.exec(teil);
    assert.ok(m, `unbekannte Angabe der Node.js-Version: "${teil}"`);
    if (m[1] === '^' && version[0] !== Number(m[2])) return false;
    m.shift();
    const mindest = [Number(m[1]), Number(m[2] ?? 0), Number(m[3] ?? 0)];
    for (let i = 0; i < 3; i++) {
      if (version[i] !== mindest[i]) return version[i] > mindest[i];
    }
    return true;
  });
}

test('jedes Paket der Sperrdatei läuft mit Node.js ' + debianKnoten.join('.'), () => {
  const sperre = JSON.parse(fs.readFileSync(new URL('./package-lock.json', import.meta.url), 'utf8'));
  const pakete = Object.entries(sperre.packages);
  for (const treiber of ['playwright-core', 'puppeteer-core', 'axe-core', 'eslint', 'stylelint', 'html-validate', 'prettier'])
    assert.ok(pakete.some(([name]) => name === 'node_modules/' + treiber), treiber + ' fehlt in der Sperrdatei');
  for (const [name, paket] of pakete) {
    const bereich = paket.engines?.node;
    if (bereich === undefined) continue;
    assert.ok(erlaubt(bereich, debianKnoten), `${name || 'tests/browser'} verlangt Node.js ${bereich}`);
  }
});
