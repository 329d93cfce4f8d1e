// The browser build in headless chromium, served on 127.0.0.1.
//   node browser_test.js CASE SITE NATIVE-GAME-DIR
// CASE questions: title, OK, Questions, Ask, a typed answer and its verdict;
//   the canvas must equal, pixel for pixel, the native window's screenshot of
//   the same moment (the same input and seed; see native_window.js).
// CASE speaker: a board-game roll once the silent audio device rested; the
//   speaker's audio worklet must sound the die tone.
// CASE music: with ?words=+ the Yes answer starts the driver's worker; its
//   status byte goes to 255 while a song plays and back to 0 when it stops,
//   and the music reaches the audio worklet.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./browser.js');
const { NativeWindow } = require('./native_window.js');

const [testCase, site, nativeGame] = process.argv.slice(2);

// The page waits for input with everything given so far handled.
async function settled(page) {
  await page.waitForFunction(() => verbora.settled && verbora.events.length === 0,
    { timeout: 30000, polling: 20 });
}

async function click(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / 640 };
  });
  await page.mouse.click(box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale);
  await settled(page);
}

async function expectCanvasEquals(page, pngFile, what) {
  const native = web.decodePalettePng(pngFile);
  const shown = await web.canvasPixels(page);
  assert.strictEqual(web.differingPixels(native.rgba, shown), 0, `${what}: pixels differ`);
}

async function openGame(browser, query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.url}index.html?${query}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.verbora && verbora.frames > 0, { timeout: 30000 });
  await settled(page);
  page.errors = errors;
  return page;
}

const cases = {
  async questions(browser) {
    const native = await NativeWindow.start(nativeGame, ['-'], '3');
    let nativeTitle, nativeVerdict;
    try {
      nativeTitle = await native.screenshot();
      await native.click(320, 442);  // OK
      await native.click(250, 424);  // Questions
      await native.click(200, 460);  // Ask
      await native.type('zzz');
      await native.key('Return');
      nativeVerdict = await native.screenshot();
    } finally {
      native.stop();
    }
    const page = await openGame(browser, 'words=-&seed=3');
    await expectCanvasEquals(page, nativeTitle, 'title');
    await click(page, 320, 442);
    await click(page, 250, 424);
    await click(page, 200, 460);
    await page.keyboard.type('zzz');
    await settled(page);
    await page.keyboard.press('Enter');
    await settled(page);
    await expectCanvasEquals(page, nativeVerdict, 'verdict');
    native.remove();
    assert.deepStrictEqual(page.errors, []);
  },

  async speaker(browser) {
    const page = await openGame(browser, 'words=s,-&seed=3');
    await click(page, 320, 442);  // OK: the first click also starts the audio
    await click(page, 120, 424);  // Board Game
    await page.keyboard.press('2');
    await settled(page);
    // The silent audio device rests after a while; the roll wakes it again.
    await page.waitForFunction(() => verbora.audioState() === 'suspended',
      { timeout: 30000, polling: 50 });
    await page.keyboard.press('r');  // roll
    await page.waitForFunction(() => verbora.speakerPlayed.some((tone) => tone.hertz === 554),
      { timeout: 30000, polling: 20 });
    const frames = await page.evaluate(() => verbora.speakerPlayed.map((tone) => tone.frame));
    for (let i = 1; i < frames.length; ++i) assert.ok(frames[i] >= frames[i - 1], 'tones in order');
    assert.deepStrictEqual(page.errors, []);
  },

  async music(browser) {
    const page = await openGame(browser, 'words=+&seed=3');
    await page.keyboard.press('y');  // "Do you want to use Sound Blaster?" Yes
    await settled(page);
    assert.ok(await page.evaluate(() => verbora.driver.running()), 'the driver worker serves');
    await click(page, 320, 442);  // OK: the menu starts its song
    await page.waitForFunction(() => verbora.driver.statusHistory.includes(255),
      { timeout: 30000, polling: 20 });
    await click(page, 250, 424);  // Questions: the menu's song stops, another starts
    await page.waitForFunction(() => {
      const history = verbora.driver.statusHistory;
      const stopped = history.indexOf(0, history.indexOf(255));
      return stopped > 0 && history.indexOf(255, stopped) > stopped;
    }, { timeout: 30000, polling: 20 });
    await page.waitForFunction(() => verbora.driver.musicSounded, { timeout: 30000, polling: 20 });
    assert.deepStrictEqual(page.errors, []);
  },
};

let server;
(async () => {
  assert.ok(cases[testCase], `no case ${testCase}`);
  server = await web.startServer(site);
  const chromium = await web.launchBrowser();
  try {
    await cases[testCase](chromium.browser);
  } finally {
    await chromium.close();
    server.stop();
  }
  console.log(`${testCase}: passed`);
})().catch((error) => {
  console.error(error);
  if (server) server.stop();
  process.exit(1);
});
