// The native program in its window on a private Xvfb display, driven by
// xdotool: the reference the browser's canvas is compared with. It runs in
// real time with VERBORA_SEED, as the page does with ?seed=, so both draw
// the same questions. "Settled" is read from the window's bench log: input
// taken, then the program polling for input again with nothing drawn since.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, test, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = test();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`native window: timed out waiting for ${what}`);
    await sleep(20);
  }
}

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({ process: xvfb, display: ':' + text.trim() });
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

class NativeWindow {
  // A copy of GAME-DIR with lexigame started in it on WORDS.
  // ENV: more of the game's environment (an audio driver for the music).
  static async start(gameDir, words, seed, env = {}) {
    const self = new NativeWindow();
    self.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'verbora-window-'));
    for (const name of fs.readdirSync(gameDir)) {
      const from = path.join(gameDir, name);
      if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(self.dir, name));
    }
    self.xvfb = await startXvfb();
    self.log = path.join(self.dir, 'bench.log');
    self.env = { ...process.env, DISPLAY: self.xvfb.display, VERBORA_SCALE: '1',
      VERBORA_SEED: seed, VERBORA_BENCH_LOG: self.log, SDL_AUDIODRIVER: 'dummy',
      ASAN_OPTIONS: 'detect_leaks=0', ...env };
    delete self.env.VERBORA_SCRIPT;
    self.game = spawn(path.join(self.dir, 'lexigame'), words,
      { cwd: self.dir, env: self.env, stdio: 'ignore' });
    self.window = execFileSync('xdotool', ['search', '--sync', '--name', '^Verbora$'],
      { env: self.env, encoding: 'utf8', timeout: 30000 }).trim().split('\n')[0];
    await self.settled(0, false);
    return self;
  }

  lines() {
    return fs.existsSync(this.log) ? fs.readFileSync(this.log, 'utf8').split('\n').filter(Boolean) : [];
  }

  // Waits until input came after line MARK and the program waits again,
  // with the log unchanged over two looks.
  async settled(mark, needInput = true) {
    let previous = -1;
    await waitFor('the program to wait for input', () => {
      const lines = this.lines();
      const fresh = lines.slice(mark);
      const ready = (!needInput || fresh.some((line) => line.startsWith('input'))) &&
        lines.length > 0 && lines[lines.length - 1].startsWith('idle');
      const stable = ready && lines.length === previous;
      previous = ready ? lines.length : -1;
      return stable;
    });
  }

  async act(args) {
    const mark = this.lines().length;
    execFileSync('xdotool', args, { env: this.env, timeout: 30000 });
    await this.settled(mark);
  }

  click(x, y) {
    return this.act(['mousemove', '--window', this.window, String(x), String(y), 'click', '1']);
  }
  type(text) {
    return this.act(['type', '--window', this.window, '--delay', '20', text]);
  }
  key(name) {
    return this.act(['key', '--window', this.window, name]);
  }

  // F12: the window's own screenshot, verbora-NNN.png in the game directory.
  async screenshot() {
    const before = new Set(fs.readdirSync(this.dir));
    execFileSync('xdotool', ['key', '--window', this.window, 'F12'], { env: this.env });
    const name = await waitFor('the screenshot', () => fs.readdirSync(this.dir).find(
      (file) => /^verbora-\d+\.png$/.test(file) && !before.has(file) &&
        fs.readFileSync(path.join(this.dir, file)).includes('IEND')));
    return path.join(this.dir, name);
  }

  stop() {
    try { this.game.kill('SIGKILL'); } catch (error) { /* ended */ }
    try { this.xvfb.process.kill('SIGKILL'); } catch (error) { /* ended */ }
  }

  remove() {
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

module.exports = { NativeWindow, startXvfb };
