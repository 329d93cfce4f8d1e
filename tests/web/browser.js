// Shared pieces of the browser tests: Debian's headless chromium on a fresh
// profile, the static server on a free port of 127.0.0.1, and PNG decoding
// of the native snapshots. Everything started here is stopped by its id.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { cpuTicks, processTree } = require('./processes.js');

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'verbora-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required',
    `--user-data-dir=${profile}`, '--window-size=800,600'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ['--headless=new'],
    defaultViewport: { width: 800, height: 600 }, protocolTimeout: 120000,
  });
  const chromium = browser.process();
  return {
    browser,
    async close() {
      try { await browser.close(); } catch (error) { /* already gone */ }
      // Through its handle, which signals only a chromium not yet reaped: a
      // bare id may by now be another process's.
      chromium.kill('SIGKILL');
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The static server of the build, on a free port; resolves to { url, stop }.
function startServer(site) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(__dirname, '../../web/serve.js'), site, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolve({ url: found[0], stop() { try { server.kill('SIGKILL'); } catch (e) {} } });
    });
    server.on('exit', (code) => reject(new Error(`server ended with ${code}`)));
  });
}

// An 8-bit palette PNG as RGBA bytes (the snapshots' format).
function decodePalettePng(file) {
  const bytes = fs.readFileSync(file);
  let offset = 8, width = 0, height = 0, palette = null;
  const idat = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const data = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 3) throw new Error(`${file}: not an 8-bit palette PNG`);
    } else if (type === 'PLTE') {
      palette = data;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rgba = Buffer.alloc(width * height * 4);
  const row = Buffer.alloc(width);
  const previous = Buffer.alloc(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    raw.copy(row, 0, y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const left = x ? row[x - 1] : 0, up = previous[x], corner = x ? previous[x - 1] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up),
          pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      row[x] = (row[x] + add) & 255;
    }
    row.copy(previous);
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4, c = row[x] * 3;
      rgba[i] = palette[c];
      rgba[i + 1] = palette[c + 1];
      rgba[i + 2] = palette[c + 2];
      rgba[i + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// The canvas as RGBA bytes, as the program last drew it.
async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// Pixels that differ between two RGBA pictures of 640 x 480.
function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < 640 * 480 * 4; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  }
  return count;
}

// CPU time of the browser's process and all its descendants over MS
// milliseconds, in % of one core: { total, renderer } (the tabs' renderers).
async function browserCpu(pid, ms) {
  const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
  const tree = processTree(pid);
  const before = tree.map(([p]) => { try { return cpuTicks(p); } catch (e) { return null; } });
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, ms));
  const seconds = (Date.now() - start) / 1000;
  let total = 0, renderer = 0;
  tree.forEach(([p, command], i) => {
    if (before[i] === null) return;
    let used = 0;
    try { used = cpuTicks(p) - before[i]; } catch (e) { return; }
    total += used;
    if (command.includes('--type=renderer')) renderer += used;
  });
  const percent = (t) => 100 * t / ticksPerSecond / seconds;
  return { total: percent(total), renderer: percent(renderer) };
}

module.exports = { launchBrowser, startServer, decodePalettePng, canvasPixels, differingPixels,
  browserCpu };
