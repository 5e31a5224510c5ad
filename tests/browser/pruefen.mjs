// The receiver's block as files (src/seite/empfaenger/): each checked by its linter, and all of
// them by prettier for their form. The linters are pinned in this folder's lock file.
//   node pruefen.mjs eslint|stylelint|html-validate|prettier ORDNER
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [werkzeug, ordner] = process.argv.slice(2);
const hier = path.dirname(fileURLToPath(import.meta.url));
const dateien = (endung) =>
  fs
    .readdirSync(ordner)
    .filter((n) => n.endsWith(endung))
    .map((n) => path.resolve(ordner, n));

// Each check gives a list of findings as "file:line:column text".
const pruefungen = {
  async eslint() {
    const { ESLint } = await import('eslint');
    const js = (await import('@eslint/js')).default;
    const globals = (await import('globals')).default;
    const eslint = new ESLint({
      cwd: path.resolve(ordner),
      overrideConfigFile: true,
      overrideConfig: [
        js.configs.recommended,
        {
          languageOptions: {
            // Old enough for every browser a receiver may still use (Safari on an old iPad).
            ecmaVersion: 2017,
            sourceType: 'script',
            globals: globals.browser,
          },
          rules: {
            eqeqeq: 'error',
            'no-shadow': 'error',
            strict: ['error', 'function'],
          },
        },
      ],
    });
    const ergebnisse = await eslint.lintFiles(dateien('.js'));
    return ergebnisse.flatMap((e) =>
      e.messages.map((m) => `${e.filePath}:${m.line}:${m.column} ${m.message} (${m.ruleId})`),
    );
  },
  async stylelint() {
    const stylelint = (await import('stylelint')).default;
    const { results } = await stylelint.lint({
      files: dateien('.css'),
      config: { extends: ['stylelint-config-standard'] },
      configBasedir: hier,
    });
    return results.flatMap((r) => r.warnings.map((w) => `${r.source}:${w.line}:${w.column} ${w.text}`));
  },
  async 'html-validate'() {
    const { HtmlValidate } = await import('html-validate');
    // The file is the part of the body that the block adds.
    const pruefer = new HtmlValidate({
      extends: ['html-validate:recommended'],
      rules: { 'missing-doctype': 'off' },
    });
    const funde = [];
    for (const datei of dateien('.html')) {
      const bericht = await pruefer.validateFile(datei);
      for (const r of bericht.results)
        for (const m of r.messages) funde.push(`${datei}:${m.line}:${m.column} ${m.message} (${m.ruleId})`);
    }
    return funde;
  },
  async prettier() {
    const prettier = (await import('prettier')).default;
    const funde = [];
    for (const datei of [...dateien('.js'), ...dateien('.css'), ...dateien('.html')]) {
      const optionen = {
        ...(await prettier.resolveConfig(datei)),
        filepath: datei,
      };
      if (!(await prettier.check(fs.readFileSync(datei, 'utf8'), optionen)))
        funde.push(`${datei}: nicht wie prettier es schreibt (npx prettier --write ${datei})`);
    }
    return funde;
  },
};

if (!pruefungen[werkzeug] || !ordner) {
  console.error('Aufruf: node pruefen.mjs eslint|stylelint|html-validate|prettier ORDNER');
  process.exit(2);
}
const funde = await pruefungen[werkzeug]();
for (const f of funde) console.log(f);
console.log(`${werkzeug}: ${funde.length ? funde.length + ' Befunde' : 'keine Befunde'}`);
process.exit(funde.length ? 1 : 0);
