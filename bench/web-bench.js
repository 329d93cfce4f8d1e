// Figures of the browser build, printed as one table (a benchmark, not a
// test). Run through bench/run-web-bench, which builds the site first.
//   node web-bench.js SITE-DIR NATIVE-GAME-DIR
// - navigation to the first frame on 127.0.0.1 (median of 5 fresh tabs);
// - CPU of the whole browser (every chromium process) and of the tab's
//   renderer, idle at the main menu over 10 s (20 s after it came up), in %
//   of one core; the same
//   with the FM music playing, and the music's audio underruns;
// - bytes a browser transfers, gzip-compressed: the game and the driver worker;
// - the worker's song rendering (under Node) against the native driver's.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const web = require('../tests/web/browser.js');

const [site, nativeGame] = process.argv.slice(2);
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const rows = [];
const row = (what, value, goal = '') => rows.push([what, value, goal]);

function cpuTicks(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime + stime
}

// The browser's process and all its descendants: [pid, command line].
function processTree(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const parent = Number(fs.readFileSync(`/proc/${name}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (error) { /* ended meanwhile */ }
  }
  const found = [];
  const visit = (pid) => {
    let command = '';
    try { command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch (error) { return; }
    found.push([pid, command]);
    for (const child of children.get(pid) || []) visit(child);
  };
  visit(root);
  return found;
}

function gzipBytes(files) {
  return files.reduce((sum, file) =>
    sum + zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length, 0);
}

function seconds(command, args) {
  const start = process.hrtime.bigint();
  execFileSync(command, args, { stdio: 'ignore' });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function firstFrames(browser, url) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(`${url}index.html?words=-`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.verbora && verbora.frames > 0, { timeout: 30000 });
    times.push(await page.evaluate(() => verbora.firstFrameMs));
    await page.close();
  }
  times.sort((a, b) => a - b);
  return times[2];
}

// CPU at the menu over 10 s: idle (WORDS "-"), or with the FM music playing
// (WORDS "+", Yes to the question); the music's short audio quanta counted.
async function atMenu(browser, pid, url, music) {
  const page = await browser.newPage();
  await page.goto(`${url}index.html?words=${music ? '%2B' : '-'}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.verbora && verbora.frames > 0 && verbora.settled);
  if (music) {
    await page.keyboard.press('y');
    await page.waitForFunction(() => verbora.settled && verbora.events.length === 0);
  }
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top };
  });
  await page.mouse.click(box.left + 320, box.top + 442);  // OK: the menu
  await page.waitForFunction(() => verbora.settled && verbora.events.length === 0);
  // Let the speaker's device rest and the browser finish optimising the
  // program's code (a one-time cost of some seconds after loading).
  await new Promise((resolve) => setTimeout(resolve, 20000));
  const shortBefore = await page.evaluate(() => verbora.driver.musicShort || 0);
  const tree = processTree(pid);
  const before = tree.map(([p]) => { try { return cpuTicks(p); } catch (e) { return 0; } });
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const elapsed = (Date.now() - start) / 1000;
  let total = 0, renderer = 0;
  tree.forEach(([p, command], i) => {
    let used = 0;
    try { used = cpuTicks(p) - before[i]; } catch (e) { return; }
    total += used;
    if (command.includes('--type=renderer')) renderer += used;
  });
  const short = (await page.evaluate(() => verbora.driver.musicShort || 0)) - shortBefore;
  await page.close();
  const percent = (ticks) => (100 * ticks / ticksPerSecond / elapsed).toFixed(2);
  return { total: percent(total), renderer: percent(renderer), short };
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
  try {
    row('navigation to first frame', `${(await firstFrames(chromium.browser, server.url)).toFixed(0)} ms`);
    const pid = chromium.browser.process().pid;
    row('an empty tab: whole browser', `${await blankTab(chromium.browser, pid)} % of a core`);
    const idle = await atMenu(chromium.browser, pid, server.url, false);
    row('idle at the menu: whole browser', `${idle.total} % of a core`, '< 1 %');
    row('idle at the menu: the tab (renderer)', `${idle.renderer} % of a core`, '< 1 %');
    const music = await atMenu(chromium.browser, pid, server.url, true);
    row('menu with FM music: whole browser', `${music.total} % of a core`);
    row('menu with FM music: short audio quanta', `${music.short} in 10 s`);
  } finally {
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
