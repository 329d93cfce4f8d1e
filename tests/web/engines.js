// The browser engines other than chromium, each behind one small interface
// for the engine tests, and a sound server whose output the tests record:
// - Gecko: Debian's firefox-esr, headless, driven by puppeteer-core over
//   WebDriver BiDi;
// - WebKit: WebKitGTK's MiniBrowser through WebKitWebDriver (plain WebDriver
//   over HTTP), on an Xvfb display of its own;
// - pulseaudio with a null sink (no sound card), its monitor read by parec.
// Only 127.0.0.1. Everything started here is stopped by its process id, its
// children with it.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { startXvfb } = require('./native_window.js');
const { processTree } = require('./processes.js');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The descendants of PID, parents first.
function descendants(pid) {
  return processTree(pid).slice(1).map(([p]) => p);
}

// Ends a child process started here (through its handle, so that an id
// reused by now is never signalled) and, first, whatever it started.
function stopTree(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  for (const pid of descendants(child.pid)) {
    try { process.kill(pid, 'SIGKILL'); } catch (error) { /* ended */ }
  }
  try { child.kill('SIGKILL'); } catch (error) { /* ended */ }
}

async function waitFor(what, test, timeoutMs = 30000, pollMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(pollMs);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// ---- The sound server.

async function startPulse() {
  const dir = fs.mkdtempSync(path.join('/tmp', 'verbora-pulse-'));
  const socket = path.join(dir, 'native');
  fs.writeFileSync(path.join(dir, 'default.pa'), [
    'load-module module-null-sink sink_name=verbora rate=48000 channels=2',
    `load-module module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    'set-default-sink verbora', ''].join('\n'));
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir,
    XDG_CONFIG_HOME: dir };
  delete env.DISPLAY;
  const daemon = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1',
    '--use-pid-file=no', '--disable-shm=yes', '-F', path.join(dir, 'default.pa'),
    '--log-target=stderr', '--log-level=error'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  daemon.stderr.on('data', (chunk) => { log += chunk; });
  const server = `unix:${socket}`;
  try {
    await waitFor('pulseaudio', () => {
      if (daemon.exitCode !== null) throw new Error(`pulseaudio ended: ${log}`);
      return fs.existsSync(socket);
    }, 15000, 20);
  } catch (error) {
    stopTree(daemon);
    throw error;
  }
  const clientEnv = { ...process.env, PULSE_SERVER: server, PULSE_COOKIE: path.join(dir, 'cookie') };
  return {
    server,
    env: clientEnv,
    // Mono 16-bit samples at RATE from the sink's monitor until stop().
    record(rate = 48000) {
      const parec = spawn('parec', ['-d', 'verbora.monitor', '--format=s16le', `--rate=${rate}`,
        '--channels=1', '--latency-msec=10'], { env: clientEnv, stdio: ['ignore', 'pipe', 'ignore'] });
      const chunks = [];
      parec.stdout.on('data', (chunk) => chunks.push(chunk));
      const closed = new Promise((resolve) => parec.on('close', resolve));
      return {
        rate,
        async stop() {
          parec.kill('SIGTERM');
          await Promise.race([closed, sleep(3000)]);
          stopTree(parec);
          const bytes = Buffer.concat(chunks);
          return new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
        },
      };
    },
    stop() {
      stopTree(daemon);
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Runs of one frequency in SAMPLES: [{ hertz, ms, at }] for every stretch of
// at least three periods whose lengths agree within 2 %, read from the
// rising edges of the signal (with hysteresis against resampling ripples).
// AT is the run's start in seconds.
function toneRuns(samples, rate) {
  let peak = 0;
  for (const s of samples) peak = Math.max(peak, Math.abs(s));
  const threshold = Math.max(200, peak * 0.3);
  const rising = [];
  let high = false;
  for (let i = 0; i < samples.length; ++i) {
    if (!high && samples[i] > threshold) {
      high = true;
      rising.push(i);
    } else if (high && samples[i] < -threshold) {
      high = false;
    }
  }
  const runs = [];
  let start = 0;
  for (let i = 1; i <= rising.length; ++i) {
    const period = i < rising.length ? rising[i] - rising[i - 1] : 0;
    const first = rising[Math.min(start + 1, rising.length - 1)] - rising[start];
    if (i < rising.length && Math.abs(period - first) <= first * 0.02) continue;
    const periods = i - 1 - start;
    if (periods >= 3) {
      const span = rising[i - 1] - rising[start];
      runs.push({ hertz: (periods * rate) / span, ms: ((span + span / periods) * 1000) / rate,
        at: rising[start] / rate });
    }
    start = i - 1;
  }
  // One tone broken by a glitch of the output (a few samples lost or
  // repeated) is still one tone: runs of one pitch less than 6 ms apart join.
  const joined = [];
  for (const run of runs) {
    const last = joined[joined.length - 1];
    if (last && Math.abs(run.hertz - last.hertz) <= last.hertz * 0.02 &&
        run.at - (last.at + last.ms / 1000) < 0.006) {
      last.ms = (run.at - last.at) * 1000 + run.ms;
    } else {
      joined.push({ ...run });
    }
  }
  return joined;
}

// A scratch home for one browser (its caches and settings), removed by
// remove(); ENV with it.
function privateHome(env) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'verbora-engine-home-'));
  return {
    env: { ...env, HOME: home, XDG_CACHE_HOME: path.join(home, 'cache'),
      XDG_CONFIG_HOME: path.join(home, 'config'), XDG_DATA_HOME: path.join(home, 'data') },
    remove() { fs.rmSync(home, { recursive: true, force: true }); },
  };
}

// ---- Gecko: firefox-esr over WebDriver BiDi.

// PRELOAD: a function run in every document before its scripts.
async function launchFirefox({ env, prefs = {}, preload = null }) {
  const puppeteer = require('puppeteer-core');
  const home = privateHome(env);
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
      protocol: 'webDriverBiDi', env: home.env, protocolTimeout: 120000,
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0,
        'network.proxy.type': 0, 'app.update.enabled': false, ...prefs },
    });
  } catch (error) {
    home.remove();
    throw error;
  }
  const firefox = browser.process();
  let page;
  try {
    page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    if (preload) await page.evaluateOnNewDocument(preload);
  } catch (error) {
    stopTree(firefox);
    home.remove();
    throw error;
  }
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error.message || error)));
  return {
    name: 'firefox',
    pageErrors,
    async open(url) {
      await page.goto(url, { waitUntil: 'load' });
    },
    call(fn, ...args) {
      return page.evaluate(fn, ...args);
    },
    async click(x, y) {
      await page.mouse.click(x, y);
    },
    // A raw touch pointer: puppeteer's own touchscreen sends an altitude
    // without an azimuth, which Firefox refuses.
    async tap(x, y) {
      await page.mainFrame().browsingContext.performActions([{
        type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
        actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
          { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 30 },
          { type: 'pointerUp', button: 0 }],
      }]);
    },
    async type(text) {
      await page.keyboard.type(text);
    },
    async press(key) {
      await page.keyboard.press(key);
    },
    async close() {
      try { await browser.close(); } catch (error) { /* already gone */ }
      stopTree(firefox);
      home.remove();
    },
  };
}

// ---- WebKit: MiniBrowser through WebKitWebDriver.

function webdriver(port, method, route, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const request = http.request({ host: '127.0.0.1', port, method, path: route, agent: false,
      headers: data ? { 'Content-Type': 'application/json; charset=utf-8',
        'Content-Length': Buffer.byteLength(data) } : {} }, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => {
        let value;
        try { value = JSON.parse(text || '{}').value; } catch (error) { value = text; }
        if (response.statusCode >= 400) {
          reject(new Error(`WebDriver ${method} ${route}: ${response.statusCode} ${text.slice(0, 500)}`));
        } else {
          resolve(value);
        }
      });
    });
    // A browser that stopped answering fails the test instead of hanging it.
    request.setTimeout(60000, () => request.destroy(new Error(`WebDriver ${method} ${route}: no answer in 60 s`)));
    request.on('error', reject);
    if (data) request.write(data);
    request.end();
  });
}

const webdriverKeys = { Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C', Tab: '\uE004' };

async function launchWebKit({ env }) {
  const xvfb = await startXvfb();
  const port = await freePort();
  const home = privateHome(env);
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
    { env: { ...home.env, DISPLAY: xvfb.display }, stdio: ['ignore', 'pipe', 'pipe'] });
  // What the driver and the browser print, the last 64 KiB, for a failure's report.
  let log = '';
  const keep = (chunk) => { log = (log + chunk).slice(-65536); };
  driver.stdout.on('data', keep);
  driver.stderr.on('data', keep);
  let session = null;
  const stop = () => {
    stopTree(driver);
    stopTree(xvfb.process);
    home.remove();
  };
  try {
    await waitFor('WebKitWebDriver', () => webdriver(port, 'GET', '/status').then(
      (status) => status && status.ready !== false, () => false), 20000, 50);
    const created = await webdriver(port, 'POST', '/session', { capabilities: { alwaysMatch: {
      browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { args: ['--automation'] } } } });
    session = created.sessionId;
  } catch (error) {
    stop();
    throw error;
  }
  const route = (what) => `/session/${session}/${what}`;
  const actions = (list) => webdriver(port, 'POST', route('actions'), { actions: list });
  const pointer = (type, x, y) => actions([{
    type: 'pointer', id: type, parameters: { pointerType: type },
    actions: [{ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
      { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 30 },
      { type: 'pointerUp', button: 0 }],
  }]);
  const keys = (values) => actions([{ type: 'key', id: 'keyboard',
    actions: values.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) }]);
  await webdriver(port, 'POST', route('window/rect'), { width: 800, height: 700 }).catch(() => {});
  return {
    name: 'webkit',
    pageErrors: [],
    log: () => log,
    async open(url) {
      await webdriver(port, 'POST', route('url'), { url });
    },
    call(fn, ...args) {
      return webdriver(port, 'POST', route('execute/sync'),
        { script: `return (${fn.toString()}).apply(null, arguments);`, args });
    },
    click(x, y) { return pointer('mouse', x, y); },
    tap(x, y) { return pointer('touch', x, y); },
    type(text) { return keys([...text]); },
    press(key) { return keys([webdriverKeys[key] || key]); },
    async close() {
      if (session) await webdriver(port, 'DELETE', `/session/${session}`).catch(() => {});
      stop();
    },
  };
}

module.exports = { startPulse, toneRuns, launchFirefox, launchWebKit, waitFor, sleep, stopTree };
