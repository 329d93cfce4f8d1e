// Figures of the browser build, printed as one table (a benchmark, not a
// test). Run through bench/run-web-bench, which builds the site first.
//   node web-bench.js SITE-DIR NATIVE-GAME-DIR
// - navigation to the first frame on 127.0.0.1 and the bytes it took, fresh
//   (a new profile context) and from the service worker's cache (medians of 5);
// - CPU of the whole browser (every chromium process) and of the tab's
//   renderer, idle at the main menu over 10 s (20 s after it came up), in %
//   of one core; the same with the FM music playing (the driver worker and
//   the audio worklet apart, beside the native driver playing the same song
//   in the same 10 s), and hidden behind another tab; the music's underruns;
// - bytes a browser transfers, gzip-compressed: the game and the driver worker;
// - the worker's song rendering (under Node) against the native driver's.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const web = require('../tests/web/browser.js');
const { cpuTicks, processTree } = require('../tests/web/processes.js');
const { NativeWindow } = require('../tests/web/native_window.js');

const [site, nativeGame] = process.argv.slice(2);
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const rows = [];
const row = (what, value, goal = '') => rows.push([what, value, goal]);

function gzipBytes(files) {
  return files.reduce((sum, file) =>
    sum + zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length, 0);
}

function seconds(command, args) {
  const start = process.hrtime.bigint();
  execFileSync(command, args, { stdio: 'ignore' });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// One page load in CONTEXT: the first frame's time after navigation and the
// bytes that came over the network (not from the service worker or the
// HTTP cache), gzip-compressed as sent.
async function load(context, url, page = null) {
  page = page || await context.newPage();
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  const fromCache = new Set();
  let bytes = 0;
  cdp.on('Network.responseReceived', (e) => {
    if (e.response.fromServiceWorker || e.response.fromDiskCache) fromCache.add(e.requestId);
  });
  cdp.on('Network.loadingFinished', (e) => { if (!fromCache.has(e.requestId)) bytes += e.encodedDataLength; });
  if (page.url() === url) await page.reload({ waitUntil: 'load' });
  else await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.verbora && verbora.frames > 0, { timeout: 30000 });
  const ms = await page.evaluate(() => verbora.firstFrameMs);
  await new Promise((resolve) => setTimeout(resolve, 300));
  await cdp.detach();
  return { page, ms, bytes };
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// First frames and bytes: 5 fresh visits (each in a new profile context),
// and 5 from the cache after the service worker took the site.
async function firstFrames(browser, url) {
  const fresh = [], cached = [], freshBytes = [], reloadBytes = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const first = await load(context, `${url}index.html?words=-`);
    fresh.push(first.ms);
    freshBytes.push(first.bytes);
    await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null,
      { timeout: 30000 });
    const again = await load(context, `${url}index.html?words=-`, first.page);
    cached.push(again.ms);
    reloadBytes.push(again.bytes);
    await context.close();
  }
  return { fresh: median(fresh), cached: median(cached), freshBytes: median(freshBytes),
    reloadBytes: median(reloadBytes) };
}

// CPU ticks of each thread of PID by its name.
function threadTicks(pid) {
  const found = {};
  let tasks = [];
  try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch (error) { return found; }
  for (const tid of tasks) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      found[name] = (found[name] || 0) + Number(fields[11]) + Number(fields[12]);
    } catch (error) { /* ended meanwhile */ }
  }
  return found;
}

// CPU at the menu over 10 s: idle (WORDS "-"), or with the FM music playing
// (WORDS "+", Yes to the question), or HIDDEN behind another tab; the
// renderer's worker and audio worklet threads apart; the music's short
// audio quanta counted. NATIVE: a native driver's process measured over the
// same 10 s.
async function atMenu(browser, pid, url, music, hidden = false, native = null) {
  const page = await browser.newPage();
  await page.goto(`${url}index.html?words=${music ? '%2B' : '-'}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.verbora && verbora.frames > 0 && verbora.settled);
  if (music) {
    await page.keyboard.press('y');
    await page.waitForFunction(() => verbora.settled && verbora.events.length === 0);
  }
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / 640 };
  });
  await page.mouse.click(box.left + 320.5 * box.scale, box.top + 442.5 * box.scale);  // OK: the menu
  await page.waitForFunction(() => verbora.settled && verbora.events.length === 0);
  let other = null;
  if (hidden) {
    other = await browser.newPage();
    await other.bringToFront();
  }
  // Let the speaker's device rest and the browser finish optimising the
  // program's code (a one-time cost of some seconds after loading).
  await new Promise((resolve) => setTimeout(resolve, 20000));
  const shortBefore = await page.evaluate(() => verbora.driver.musicShort || 0);
  const tree = processTree(pid);
  const before = tree.map(([p]) => { try { return cpuTicks(p); } catch (e) { return 0; } });
  const threadsBefore = tree.map(([p]) => threadTicks(p));
  const nativeBefore = native ? cpuTicks(native) : 0;
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const elapsed = (Date.now() - start) / 1000;
  let total = 0, renderer = 0, worker = 0, worklet = 0;
  const names = new Set();
  tree.forEach(([p, command], i) => {
    let used = 0;
    try { used = cpuTicks(p) - before[i]; } catch (e) { return; }
    total += used;
    if (!command.includes('--type=renderer')) return;
    renderer += used;
    const now = threadTicks(p);
    for (const name of Object.keys(now)) {
      const spent = now[name] - (threadsBefore[i][name] || 0);
      if (spent > 0) names.add(name);
      if (/worker/i.test(name) && !/pool|compositor/i.test(name)) worker += spent;
      else if (/worklet|AudioW/i.test(name)) worklet += spent;
    }
  });
  const nativeUsed = native ? cpuTicks(native) - nativeBefore : 0;
  const short = (await page.evaluate(() => verbora.driver.musicShort || 0)) - shortBefore;
  if (other) await other.close();
  await page.close();
  const percent = (ticks) => (100 * ticks / ticksPerSecond / elapsed).toFixed(2);
  return { total: percent(total), renderer: percent(renderer), worker: percent(worker),
    worklet: percent(worklet), native: percent(nativeUsed), short, threads: [...names].join(', ') };
}

// The native game with its resident driver playing the menu's song (SDL's
// disk audio to /dev/null stands in for a sound card): the driver's process.
async function nativeDriver(nativeGame) {
  const window = await NativeWindow.start(nativeGame, ['+'], '3',
    { SDL_AUDIODRIVER: 'disk', SDL_DISKAUDIOFILE: '/dev/null' });
  await window.key('y');
  await window.click(320, 442);  // OK: the menu's song
  const target = fs.realpathSync(path.join(window.dir, 'sbfmdrv.com'));
  const pid = fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name)).find((name) => {
    try { return fs.realpathSync(`/proc/${name}/exe`) === target; } catch (error) { return false; }
  });
  return { window, pid: pid ? Number(pid) : null };
}

// The same 10 s on an empty tab: what the browser costs by itself.
async function blankTab(browser, pid) {
  const page = await browser.newPage();
  await page.goto('about:blank');
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const tree = processTree(pid);
  const before = tree.map(([p]) => { try { return cpuTicks(p); } catch (e) { return 0; } });
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const elapsed = (Date.now() - start) / 1000;
  let total = 0;
  tree.forEach(([p], i) => { try { total += cpuTicks(p) - before[i]; } catch (e) { /* ended */ } });
  await page.close();
  return (100 * total / ticksPerSecond / elapsed).toFixed(2);
}

(async () => {
  const server = await web.startServer(site);
  const chromium = await web.launchBrowser();
  let nativeRun = null;
  try {
    const loads = await firstFrames(chromium.browser, server.url);
    row('navigation to first frame, fresh', `${loads.fresh.toFixed(0)} ms`);
    row('navigation to first frame, from the cache', `${loads.cached.toFixed(0)} ms`);
    row('bytes over the network, fresh load', `${(loads.freshBytes / 1024).toFixed(0)} KiB`);
    row('bytes over the network, reload', `${(loads.reloadBytes / 1024).toFixed(1)} KiB`);
    const pid = chromium.browser.process().pid;
    row('an empty tab: whole browser', `${await blankTab(chromium.browser, pid)} % of a core`);
    const idle = await atMenu(chromium.browser, pid, server.url, false);
    row('idle at the menu: whole browser', `${idle.total} % of a core`, '< 1 %');
    row('idle at the menu: the tab (renderer)', `${idle.renderer} % of a core`, '< 1 %');
    nativeRun = await nativeDriver(nativeGame);
    const music = await atMenu(chromium.browser, pid, server.url, true, false, nativeRun.pid);
    row('menu with FM music: whole browser', `${music.total} % of a core`);
    row('menu with FM music: the tab (renderer)', `${music.renderer} % of a core`);
    row('menu with FM music: the driver worker', `${music.worker} % of a core`);
    row('menu with FM music: the audio worklet', `${music.worklet} % of a core`);
    row('menu with FM music: native driver, same song', `${music.native} % of a core`);
    row('menu with FM music: short audio quanta', `${music.short} in 10 s`);
    console.error(`renderer threads that ran: ${music.threads}`);
    const hidden = await atMenu(chromium.browser, pid, server.url, true, true);
    row('menu with FM music, tab hidden: whole browser', `${hidden.total} % of a core`);
  } finally {
    if (nativeRun) { nativeRun.window.stop(); nativeRun.window.remove(); }
    await chromium.close();
    server.stop();
  }
  const game = ['index.html', 'verbora.js', 'audio-worklet.js', 'lexigame.js', 'lexigame.wasm',
    'lexigame.data'];
  row('game, gzip-compressed', `${(gzipBytes(game) / 1024).toFixed(0)} KiB`, '< 1 MB');
  row('driver worker, gzip-compressed', `${(gzipBytes(['driver-worker.js', 'driver-worker.wasm']) / 1024).toFixed(0)} KiB`, '< 100 KB');
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'verbora-web-bench-'));
  const song = path.join(nativeGame, 'voc1.cmf');
  const native = seconds(path.join(nativeGame, 'sbfmdrv.com'), ['--render', song, path.join(tmp, 'n.wav')]);
  const worker = seconds(process.execPath, [path.join(site, 'driver-worker.js'), '--render', song, path.join(tmp, 'w.wav')]);
  const audioSeconds = (fs.statSync(path.join(tmp, 'n.wav')).size - 44) / 4 / 49716;
  fs.rmSync(tmp, { recursive: true, force: true });
  row('voc1.cmf render, native driver', `${native.toFixed(2)} s (${(audioSeconds / native).toFixed(0)}x real time)`);
  row('voc1.cmf render, worker under Node', `${worker.toFixed(2)} s (${(audioSeconds / worker).toFixed(0)}x real time)`);
  const width = Math.max(...rows.map((r) => r[0].length));
  for (const [what, value, goal] of rows) {
    console.log(`${what.padEnd(width)}  ${value.padEnd(24)}  ${goal}`);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
