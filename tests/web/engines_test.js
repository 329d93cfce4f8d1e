// The browser game in Gecko (firefox-esr) and WebKit (WebKitGTK's
// MiniBrowser), as in chromium, served on 127.0.0.1:
//   node engines_test.js ENGINE SITE NATIVE-GAME-DIR
// ENGINE firefox or webkit. The title (tapped past, by touch), the menu and
// the verdict of a Questions round with a typed answer must equal, pixel for
// pixel, the native window's screenshots of the same moments; then a board
// roll's die tone (554 Hz, 50 ms) must reach the sound server's output,
// recorded from a null sink; and with the FM driver's worker, the menu's
// song must reach it too.
// ENGINE firefox-no-worklet: Firefox without AudioWorkletNode; the page says
//   so and the die tone still sounds, through its fallback speaker.
'use strict';
const assert = require('assert');
const web = require('./browser.js');
const engines = require('./engines.js');
const { NativeWindow } = require('./native_window.js');

const [engineName, site, nativeGame] = process.argv.slice(2);
const launchers = {
  firefox: (pulse) => engines.launchFirefox({ env: pulse.env }),
  // As a browser without AudioWorklet: its constructor gone before the page runs.
  'firefox-no-worklet': (pulse) => engines.launchFirefox({ env: pulse.env,
    preload: () => { delete window.AudioWorkletNode; } }),
  webkit: (pulse) => engines.launchWebKit({ env: pulse.env }),
};

// Run in the page: errors and warnings kept where the test can read them
// (WebKit's driver has no log of its own).
function captureMessages() {
  if (window.verboraTestMessages) return;
  const kept = window.verboraTestMessages = [];
  window.addEventListener('error', (event) => kept.push(`error: ${event.message}`));
  window.addEventListener('unhandledrejection', (event) => kept.push(`rejection: ${event.reason}`));
  const warn = console.warn.bind(console);
  console.warn = (...args) => { kept.push(`warning: ${args.join(' ')}`); warn(...args); };
}

// Run in the page: the canvas as base64 RGBA.
function canvasBase64() {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
  let text = '';
  for (let i = 0; i < data.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

function screenBox() {
  const r = document.getElementById('screen').getBoundingClientRect();
  return { left: r.left, top: r.top, scale: r.width / 640 };
}

class Game {
  constructor(engine, url) {
    this.engine = engine;
    this.url = url;
  }

  async open(query) {
    await this.engine.open(`${this.url}index.html?${query}`);
    await this.engine.call(captureMessages);
    await engines.waitFor('the first frame', () => this.engine.call(
      () => !!(window.verbora && verbora.frames > 0)));
    await this.settled();
  }

  settled() {
    return engines.waitFor('the game to wait for input', () => this.engine.call(
      () => verbora.settled && verbora.events.length === 0), 30000, 20);
  }

  // Game pixel (X, Y) in the page's coordinates.
  async at(x, y) {
    const box = await this.engine.call(screenBox);
    return [box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale];
  }

  async click(x, y) {
    await this.engine.click(...await this.at(x, y));
    await this.settled();
  }

  async tap(x, y) {
    await this.engine.tap(...await this.at(x, y));
    await this.settled();
  }

  async type(text) {
    await this.engine.type(text);
    await this.settled();
  }

  async press(key) {
    await this.engine.press(key);
    await this.settled();
  }

  async expectScreen(pngFile, what) {
    const native = web.decodePalettePng(pngFile);
    const shown = Buffer.from(await this.engine.call(canvasBase64), 'base64');
    assert.strictEqual(shown.length, 640 * 480 * 4, `${what}: the canvas`);
    assert.strictEqual(web.differingPixels(native.rgba, shown), 0,
      `${this.engine.name}, ${what}: pixels differ from the native window's`);
  }

  messages() {
    return this.engine.call(() => window.verboraTestMessages || []);
  }
}

// The native window's screens: the title, the menu, and a Questions round's
// verdict after the typed answer "zzz".
async function nativeScreens() {
  const native = await NativeWindow.start(nativeGame, ['-'], '3');
  try {
    const title = await native.screenshot();
    await native.click(320, 442);  // OK
    const menu = await native.screenshot();
    await native.click(250, 424);  // Questions
    await native.click(200, 460);  // Ask
    await native.type('zzz');
    await native.key('Return');
    const verdict = await native.screenshot();
    return { native, title, menu, verdict };
  } finally {
    native.stop();
  }
}

async function questionsRound(game, screens) {
  await game.open('words=-&seed=3');
  await game.expectScreen(screens.title, 'title');
  await game.tap(320, 442);  // OK, by touch
  await game.expectScreen(screens.menu, 'menu');
  await game.click(250, 424);  // Questions
  await game.click(200, 460);  // Ask
  await game.type('zzz');
  await game.press('Enter');
  await game.expectScreen(screens.verdict, 'verdict');
  return game.messages();
}

// A board game's roll; the die tone as the sound server played it.
async function dieTone(game, pulse) {
  await game.open('words=s,-&seed=3');
  await game.click(320, 442);  // OK: the first click also starts the audio
  await game.click(120, 424);  // Board Game
  await game.press('2');
  const recording = pulse.record();
  await engines.sleep(300);
  await game.press('r');  // roll
  await engines.sleep(1500);
  const samples = await recording.stop();
  return engines.toneRuns(samples, recording.rate);
}

// With ?words=+ and Yes to the Sound Blaster question, the menu's song from
// the driver's worker: the seconds of it that reach the sound server.
async function music(game, pulse) {
  await game.open('words=%2B&seed=3');
  await game.press('y');
  assert.ok(await game.engine.call(() => verbora.driver.running()), 'the driver worker serves');
  await game.click(320, 442);  // OK: the menu starts its song
  await engines.waitFor('the song', () => game.engine.call(
    () => verbora.driver.statusHistory.includes(255) && verbora.driver.musicSounded));
  const recording = pulse.record();
  await engines.sleep(2000);
  const samples = await recording.stop();
  let sounding = 0;
  for (const s of samples) if (Math.abs(s) > 300) ++sounding;
  return sounding / recording.rate;
}

async function run() {
  const started = Date.now();
  const screens = engineName === 'firefox-no-worklet' ? null : await nativeScreens();
  const pulse = await engines.startPulse();
  let server, engine;
  try {
    server = await web.startServer(site);
    engine = await launchers[engineName](pulse);
    const game = new Game(engine, server.url);
    let messages = [];
    if (screens) messages = await questionsRound(game, screens);
    const runs = await dieTone(game, pulse);
    const die = runs.filter((run) => Math.abs(run.hertz - 554) < 554 * 0.02);
    assert.ok(die.some((run) => run.ms > 40 && run.ms < 75),
      `${engineName}: no 50 ms die tone at 554 Hz in the output; heard ${JSON.stringify(runs)}`);
    messages = messages.concat(await game.messages());
    let songSeconds = 0;
    if (screens) {
      songSeconds = await music(game, pulse);
      assert.ok(songSeconds > 0.2, `${engineName}: the song is not heard (${songSeconds} s loud)`);
      messages = messages.concat(await game.messages());
    }
    messages = messages.concat(engine.pageErrors);
    if (engineName === 'firefox-no-worklet') {
      assert.ok(messages.some((m) => /AudioWorklet/.test(m)), `the page says so: ${messages}`);
      messages = messages.filter((m) => !/AudioWorklet/.test(m));
    }
    assert.deepStrictEqual(messages, [], `${engineName}: messages of the page`);
    console.log(`${engineName}: passed in ${((Date.now() - started) / 1000).toFixed(1)} s ` +
      `(die tones heard: ${die.map((run) => `${run.hertz.toFixed(0)} Hz ${run.ms.toFixed(0)} ms`).join(', ')}` +
      (screens ? `; of 2 s of the menu's song, ${songSeconds.toFixed(2)} s above the noise floor` : '') +
      ')');
  } catch (error) {
    if (engine && engine.log) console.error(`${engineName}'s own output:\n${engine.log()}`);
    throw error;
  } finally {
    if (engine) await engine.close();
    if (server) server.stop();
    pulse.stop();
    if (screens) screens.native.remove();
  }
}

// WebKitGTK's driver now and then stops answering, or answers a bare "500
// unknown error", in the middle of a run that passes on its own: a failure of
// the WebDriver connection (never one of the game's checks) is tried once more
// with a fresh driver, and said so.
function driverFailed(error) {
  return engineName === 'webkit' && /^WebDriver /.test(String(error && error.message));
}

(async () => {
  assert.ok(launchers[engineName], `no engine ${engineName}`);
  try {
    await run();
  } catch (error) {
    if (!driverFailed(error)) throw error;
    console.error(`${engineName}: the WebDriver connection failed (${error.message}); once more`);
    await run();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
