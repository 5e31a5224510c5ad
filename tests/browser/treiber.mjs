// One way to drive a page in Debian's three engines: chromium (puppeteer-core over CDP),
// firefox-esr (puppeteer-core over WebDriver BiDi) and WebKit (WebKitWebDriver of
// webkit2gtk-driver with its MiniBrowser, spoken to over W3C WebDriver with plain HTTP).
// The puppeteer drivers collect the page's console errors and the requests the engine reports.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { createRequire } from 'node:module';

const warten = (ms) => new Promise((fertig) => setTimeout(fertig, ms));

// Key names as puppeteer spells them, and the code points W3C WebDriver uses for them.
const W3C_TASTEN = { Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Shift: '\uE008', Space: ' ', Home: '\uE011' };

class puppeteerTreiber {
  constructor(browser, name) {
    this.browser = browser;
    this.name = name;
    this.fehler = [];
    this.anfragen = [];
  }

  static async starten(name) {
    let puppeteer;
    try {
      puppeteer = createRequire(import.meta.url)('puppeteer-core');
    } catch {
      throw new Error('puppeteer-core fehlt: "npm ci" in tests/browser ausführen (scripts/test tut das).');
    }
    const browser = name === 'firefox'
      ? await puppeteer.launch({
        browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
        extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
      })
      : await puppeteer.launch({
        executablePath: '/usr/bin/chromium', headless: true,
        args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
               '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'],
      });
    return new puppeteerTreiber(browser, name);
  }

  // `mobil`: a phone's screen (a viewport from the page's meta element, touch); chromium only.
  // `verhaeltnis`: the devicePixelRatio.
  async oeffnen(url, { breite, hoehe, mobil = false, verhaeltnis = 1 }) {
    await this.page?.close();
    this.page = await this.browser.newPage();
    this.page.on('console', (m) => { if (m.type() === 'error') this.fehler.push(m.text()); });
    this.page.on('pageerror', (e) => this.fehler.push(String(e)));
    this.page.on('request', (r) => this.anfragen.push(r.url()));
    await this.groesse(breite, hoehe, mobil, verhaeltnis);
    await this.page.goto(url, { waitUntil: 'load' });
  }

  async groesse(breite, hoehe, mobil = false, verhaeltnis = 1) {
    await this.page.setViewport({ width: breite, height: hoehe, ...(mobil && this.name === 'chromium' ? { isMobile: true, hasTouch: true, deviceScaleFactor: 3 } : { hasTouch: this.name === 'chromium', deviceScaleFactor: verhaeltnis }) });
  }

  // The viewport as PNG, at device pixels.
  async bildschirmfoto() {
    return Buffer.from(await this.page.screenshot({ type: 'png' }));
  }

  werte(funktion, ...argumente) {
    return this.page.evaluate(funktion, ...argumente);
  }

  async taste(name, { shift = false } = {}) {
    if (shift) await this.page.keyboard.down('Shift');
    await this.page.keyboard.press(name === 'Space' ? ' ' : name);
    if (shift) await this.page.keyboard.up('Shift');
  }

  tippen(x, y) {
    return this.page.touchscreen.tap(x, y);
  }

  klicken(x, y) {
    return this.page.mouse.click(x, y);
  }

  async schliessen() {
    await this.browser?.close();
  }
}

// WebKitGTK's own browser, in the library folder of this machine's architecture.
function miniBrowser() {
  for (const ordner of fs.readdirSync('/usr/lib')) {
    const pfad = `/usr/lib/${ordner}/webkit2gtk-4.1/MiniBrowser`;
    if (fs.existsSync(pfad)) return pfad;
  }
  throw new Error('MiniBrowser fehlt (Debian-Paket libwebkit2gtk-4.1-0, mit webkit2gtk-driver)');
}

// A free TCP port for the WebDriver server.
function freierPort() {
  return new Promise((fertig, fehlschlag) => {
    const s = net.createServer();
    s.on('error', fehlschlag);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => fertig(port));
    });
  });
}

class webkitTreiber {
  constructor() {
    this.name = 'webkit';
    this.fehler = [];
    this.anfragen = [];
    this.ausgabe = '';
  }

  // `verhaeltnis`: the devicePixelRatio, a whole number (GTK's scale on X).
  static async starten({ verhaeltnis = 1 } = {}) {
    if (!process.env.DISPLAY) throw new Error('Kein X-Display: MiniBrowser braucht DISPLAY (scripts/dienste.sh: xvfb_starten)');
    const t = new webkitTreiber();
    const port = await freierPort();
    // GStreamer 1.22's pulsesink under WebKitGTK 2.50 (measured here): once one recording has
    // played to its end, the next element's stream never advances. Through alsasink and ALSA's
    // PulseAudio plugin (gstreamer1.0-alsa, libasound2-plugins) the same server plays every one.
    t.dienst = spawn('WebKitWebDriver', [`--port=${port}`], {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, GST_PLUGIN_FEATURE_RANK: 'pulsesink:NONE,alsasink:MAX', GDK_SCALE: String(verhaeltnis) },
    });
    t.dienst.on('error', (e) => { t.ausgabe += `WebKitWebDriver: ${e.message}\n`; });
    // Kept for a failure's message. The page's console does not come through: classic WebDriver
    // has no log, and MiniBrowser's view for automation writes none of it (measured).
    const lesen = (d) => { t.ausgabe = (t.ausgabe + d).slice(-20000); };
    t.dienst.stdout.on('data', lesen);
    t.dienst.stderr.on('data', lesen);
    t.basis = `http://127.0.0.1:${port}`;
    for (let n = 0; ; ++n) {
      try {
        await fetch(`${t.basis}/status`);
        break;
      } catch (e) {
        if (n > 100) throw new Error(`WebKitWebDriver antwortet nicht: ${t.ausgabe}`);
        await warten(100);
      }
    }
    const sitzung = await t.anfrage('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': {
            binary: miniBrowser(),
            args: ['--automation'],
          },
        },
      },
    }, '');
    t.sitzung = `/session/${sitzung.sessionId}`;
    return t;
  }

  async anfrage(methode, pfad, koerper, sitzung = this.sitzung) {
    const antwort = await fetch(this.basis + sitzung + pfad, {
      method: methode,
      headers: { 'Content-Type': 'application/json' },
      body: koerper === undefined ? undefined : JSON.stringify(koerper),
    });
    const json = await antwort.json();
    if (!antwort.ok) throw new Error(`WebDriver ${methode} ${pfad}: ${json.value?.error}: ${json.value?.message}`);
    return json.value;
  }

  async oeffnen(url, { breite, hoehe }) {
    await this.groesse(breite, hoehe);
    await this.anfrage('POST', '/url', { url });
  }

  // The window's inner size is what counts; MiniBrowser's own bars take the rest, and its window
  // is never narrower than its toolbar.
  async groesse(breite, hoehe) {
    let rand = { x: 0, y: 0 };
    for (let n = 0; n < 2; ++n) {
      await this.anfrage('POST', '/window/rect', { width: breite + rand.x, height: hoehe + rand.y });
      const innen = await this.werte(() => [innerWidth, innerHeight]).catch(() => null);
      const aussen = await this.anfrage('GET', '/window/rect');
      if (!innen) break;
      rand = { x: aussen.width - innen[0], y: aussen.height - innen[1] };
    }
  }

  werte(funktion, ...argumente) {
    return this.anfrage('POST', '/execute/async', {
      script: `const fertig = arguments[arguments.length - 1];
               Promise.resolve((${funktion}).apply(null, Array.from(arguments).slice(0, -1)))
                 .then((wert) => fertig({ wert }), (fehler) => fertig({ fehler: String(fehler && fehler.stack || fehler) }));`,
      args: argumente,
    }).then((a) => {
      if (a && a.fehler) throw new Error(a.fehler);
      return a?.wert;
    });
  }

  async bildschirmfoto() {
    return Buffer.from(await this.anfrage('GET', '/screenshot'), 'base64');
  }

  async taste(name, { shift = false } = {}) {
    const t = W3C_TASTEN[name] ?? name;
    const folge = [...(shift ? [{ type: 'keyDown', value: W3C_TASTEN.Shift }] : []), { type: 'keyDown', value: t }, { type: 'keyUp', value: t },
                   ...(shift ? [{ type: 'keyUp', value: W3C_TASTEN.Shift }] : [])];
    await this.anfrage('POST', '/actions', { actions: [{ type: 'key', id: 'tastatur', actions: folge }] });
  }

  // WebKitGTK's driver has no touch: it takes a touch action and delivers a mouse (measured). A
  // tap is therefore dispatched in the page as the events a touch gives the element under it:
  // pointerdown of a touch pointer, then click.
  tippen(x, y) {
    return this.werte(([x, y]) => {
      const ziel = document.elementFromPoint(x, y);
      const art = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, view: window };
      ziel.dispatchEvent(new PointerEvent('pointerdown', { ...art, pointerType: 'touch', isPrimary: true }));
      ziel.dispatchEvent(new PointerEvent('pointerup', { ...art, pointerType: 'touch', isPrimary: true }));
      ziel.dispatchEvent(new MouseEvent('click', { ...art, detail: 1 }));
    }, [x, y]);
  }

  async klicken(x, y) {
    await this.anfrage('POST', '/actions', {
      actions: [{
        type: 'pointer', id: 'maus', parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
                  { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
      }],
    });
  }

  async schliessen() {
    if (this.sitzung) await this.anfrage('DELETE', '').catch(() => {});
    if (this.dienst && this.dienst.exitCode === null) {
      const ende = new Promise((fertig) => this.dienst.on('exit', fertig));
      this.dienst.kill('SIGTERM');
      await Promise.race([ende, warten(5000)]);
    }
  }
}

export function treiberStarten(name, optionen) {
  if (name === 'webkit') return webkitTreiber.starten(optionen);
  if (name === 'chromium' || name === 'firefox') return puppeteerTreiber.starten(name);
  throw new Error(`unbekannter Browser: ${name}`);
}
