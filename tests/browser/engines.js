// The browser engines the page is checked in, each behind the same few calls,
// so that one test runs in all of them:
// - chromium: Debian's Chromium, headless with software WebGL (SwiftShader),
//   driven by puppeteer-core over the DevTools protocol;
// - firefox: Debian's Firefox ESR in a window on an Xvfb of the test's own
//   (headless it gets no WebGL on a machine without a GPU), Mesa's llvmpipe
//   drawing, driven by puppeteer-core over WebDriver BiDi;
// - webkit: WebKitGTK's MiniBrowser in a window on an Xvfb of its own, driven
//   by WebKitWebDriver over W3C WebDriver (selenium-webdriver).
//
// launch(engine, options) gives a browser with open(url) -> page and close()
// (and, where puppeteer drives it, its puppeteer browser);
// a page has title(), waitFor(fn, timeout, ...args), waitForTitle(pattern),
// evaluate(fn, ...args), pressEscape(), canvasPixels(), errors() and close().
'use strict';

const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const { spawn } = require('node:child_process');
const support = require('./support');

const MODULES = process.env.VX_NODE_MODULES;
const WINDOW = { width: 1100, height: 1000 };

// A page driven by puppeteer (Chromium or Firefox), its errors collected by
// support.openPage.
function puppeteerPage(page) {
  return {
    title: () => page.title(),
    waitFor: async (fn, timeout, ...args) => {
      await page.waitForFunction(fn, { timeout, polling: 100 }, ...args);
    },
    waitForTitle: (pattern, timeout) => support.waitForTitle(page, pattern, timeout),
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    pressEscape: () => page.keyboard.press('Escape'),
    canvasPixels: () => support.canvasPixels(page),
    errors: () => page.errors,
    close: () => page.close(),
  };
}

async function launchChromium(options) {
  const browser = await support.launchBrowser(options.args || []);
  return {
    puppeteer: browser,
    open: async (url) => puppeteerPage(await support.openPage(browser, url)),
    close: () => browser.close(),
  };
}

async function launchFirefox(options) {
  const puppeteer = require(path.join(MODULES, 'puppeteer-core'));
  const x = await support.startXServer();
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.VX_FIREFOX || '/usr/bin/firefox-esr',
      headless: false,
      env: { ...process.env, DISPLAY: x.display, MOZ_CRASHREPORTER_DISABLE: '1' },
      protocolTimeout: support.PAGE_DEADLINE_MS + 60000,
      args: [`--width=${WINDOW.width}`, `--height=${WINDOW.height}`],
      extraPrefsFirefox: {
        // Nothing that would reach the network on its own.
        'app.update.enabled': false,
        'browser.shell.checkDefaultBrowser': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'toolkit.telemetry.enabled': false,
        'network.captive-portal-service.enabled': false,
        ...(options.prefs || {}),
      },
    });
  } catch (error) {
    await x.stop();
    throw error;
  }
  return {
    puppeteer: browser,
    open: async (url) => puppeteerPage(await support.openPage(browser, url)),
    close: async () => {
      await browser.close();
      await x.stop();
    },
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function miniBrowser() {
  const lib = '/usr/lib';
  for (const triplet of fs.readdirSync(lib)) {
    for (const dir of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
      const file = path.join(lib, triplet, dir, 'MiniBrowser');
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no WebKitGTK MiniBrowser under /usr/lib (package webkit2gtk-driver)');
}

// Starts WebKitWebDriver on a display of the test's own and waits until it
// takes connections; a driver that ends first fails at once with its output.
async function startWebKitDriver(display, env) {
  const port = await freePort();
  const driver = spawn(process.env.VX_WEBKIT_DRIVER || 'WebKitWebDriver', [`--port=${port}`],
                       { env: { ...process.env, ...env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  driver.stdout.on('data', (data) => { output += data; });
  driver.stderr.on('data', (data) => { output += data; });
  const ended = new Promise((resolve) => driver.once('exit', (code, signal) => resolve({ code, signal })));
  const deadline = Date.now() + 30000;
  for (;;) {
    const early = await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, 100, null))]);
    if (early) throw new Error(`WebKitWebDriver ended with status ${early.code} (signal ${early.signal}): ${output}`);
    const listening = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.once('error', () => resolve(false));
    });
    if (listening) break;
    if (Date.now() > deadline) throw new Error(`WebKitWebDriver took no connection in 30 s: ${output}`);
  }
  return {
    url: `http://127.0.0.1:${port}`,
    stop: async () => {
      if (driver.exitCode !== null || driver.signalCode !== null) return;
      const gone = new Promise((resolve) => driver.once('exit', resolve));
      driver.kill('SIGTERM');
      await gone;
    },
  };
}

// A page of a WebDriver session. WebDriver has no hook before a page's own
// scripts run, so the errors collected are those after the load.
function webDriverPage(driver) {
  const collectErrors = () => driver.executeScript(() => {
    if (window.__errors) return;
    window.__errors = [];
    window.addEventListener('error', (event) => window.__errors.push(String(event.error || event.message)));
    window.addEventListener('unhandledrejection',
                            (event) => window.__errors.push(`unhandled rejection: ${event.reason}`));
  });
  const evaluate = (fn, ...args) => driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
  const page = {
    collectErrors,
    title: () => driver.getTitle(),
    waitFor: async (fn, timeout, ...args) => {
      await driver.wait(async () => Boolean(await evaluate(fn, ...args)), timeout);
    },
    waitForTitle: async (pattern, timeout = support.PAGE_DEADLINE_MS) => {
      try {
        await driver.wait(async () => pattern.test(await driver.getTitle()), timeout);
      } catch (error) {
        const output = await evaluate(() => document.getElementById('output').textContent).catch(() => '?');
        const status = await evaluate(() => document.getElementById('status').textContent).catch(() => '?');
        throw new Error(`the title never matched ${pattern} (it is "${await driver.getTitle()}"); ` +
                        `status: ${JSON.stringify(status)}; output: ${JSON.stringify(output)}`);
      }
      return driver.getTitle();
    },
    evaluate,
    pressEscape: async () => {
      const { Key } = require(path.join(MODULES, 'selenium-webdriver'));
      await driver.actions().sendKeys(Key.ESCAPE).perform();
    },
    // WebKitGTK's element screenshots come back with their top rows black: the
    // viewport's screenshot, cut to the canvas, is the picture.
    canvasPixels: async () => {
      const box = await evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height, scale: devicePixelRatio };
      });
      const shot = support.PNG.sync.read(Buffer.from(await driver.takeScreenshot(), 'base64'));
      const s = box.scale;
      const picture = new support.PNG({ width: Math.round(box.width * s), height: Math.round(box.height * s) });
      support.PNG.bitblt(shot, picture, Math.round(box.x * s), Math.round(box.y * s),
                         picture.width, picture.height, 0, 0);
      return picture;
    },
    errors: () => evaluate(() => window.__errors || []),
    close: async () => {},
  };
  return page;
}

async function launchWebKit(options) {
  const { Builder } = require(path.join(MODULES, 'selenium-webdriver'));
  const x = await support.startXServer();
  let server = null;
  let driver = null;
  const close = async () => {
    if (driver) await driver.quit().catch(() => {});
    if (server) await server.stop();
    await x.stop();
  };
  try {
    server = await startWebKitDriver(x.display, options.env || {});
    driver = await new Builder().usingServer(server.url).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
    }).build();
    await driver.manage().setTimeouts({ script: support.PAGE_DEADLINE_MS, pageLoad: 120000 });
    await driver.manage().window().setRect({ x: 0, y: 0, ...WINDOW });
  } catch (error) {
    await close();
    throw error;
  }
  return {
    // One page at a time: each open navigates the session's window.
    open: async (url) => {
      await driver.get(url);
      const page = webDriverPage(driver);
      await page.collectErrors();
      return page;
    },
    close,
  };
}

const LAUNCHERS = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit };

const WITH_THREADS = '(with eight worker threads)';
const without = (why) => `(without worker threads: ${why})`;

// Each engine with each build, as a visitor meets it: the engine, how it is
// launched, whether the site's server sends the isolation headers, the host
// name the page is opened by, and what the page says it runs.
const CASES = {
  chromium: { engine: 'chromium', isolation: true, build: WITH_THREADS },
  // A name that is not this machine's own is not a secure context: a phone
  // that opens ./web --host 0.0.0.0 by the server's network address.
  chromium_nothreads: {
    engine: 'chromium', isolation: true, host: 'voxel.test',
    options: { args: ['--host-resolver-rules=MAP voxel.test 127.0.0.1'] },
    build: without('this page is not served securely'),
  },
  firefox: { engine: 'firefox', isolation: true, build: WITH_THREADS },
  // A host without the isolation headers, in a browser that refuses service
  // workers (as some private windows do).
  firefox_nothreads: {
    engine: 'firefox', isolation: false, options: { prefs: { 'dom.serviceWorkers.enabled': false } },
    build: without('its server sends no isolation headers'),
  },
  // WebKitGTK as shipped isolates the page but shares no memory with workers;
  // with shared memory turned on, it runs the page as Safari does.
  webkit_nothreads: { engine: 'webkit', isolation: true, build: without('this browser shares no memory with workers') },
  webkit: { engine: 'webkit', isolation: true, options: { env: { JSC_useSharedArrayBuffer: '1' } }, build: WITH_THREADS },
};

// The address of `page` on `server` (support.startServer's) for a case.
function caseUrl(c, server, page) {
  return server.url(page).replace('//127.0.0.1:', `//${c.host || '127.0.0.1'}:`);
}

function launch(engine, options = {}) {
  const launcher = LAUNCHERS[engine];
  if (!launcher) throw new Error(`no such engine: ${engine}`);
  return launcher(options);
}

module.exports = { CASES, caseUrl, launch };
