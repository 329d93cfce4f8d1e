// The page on phones and tablets, and what it keeps, in headless chromium
// served on 127.0.0.1.
//   node page_test.js CASE SITE
// CASE phone-portrait, phone-landscape, tablet: with that screen emulated
//   (touch, device scale 3 or 2), the whole picture lies in the viewport at
//   the scale the screen allows and no page control covers it; then by touch
//   alone: past the title, a board game with "True or False" set in SetUp,
//   and a typed answer entered through the page's text field as an
//   on-screen keyboard delivers it (input events, a deletion, a
//   composition), judged Correct; the live region holds the question.
// CASE lasting: names and "True or False" set in SetUp survive a reload:
//   the next board game asks no player count, names the player and asks for
//   a typed answer.
// CASE offline: the manifest and its icons are there; after one visit the
//   game starts with the server gone.
// CASE hidden: with the FM music playing, a hidden tab suspends the audio
//   and the browser's CPU drops near zero; visible again, the music goes on.
// CASE again: keys with Ctrl, Alt or Meta stay the browser's and Tab reaches
//   the page's buttons; a multiple-choice question's text and its four
//   choices reach the live region; after Quit the page offers to play again,
//   which starts the game without a reload.
// CASE update: a new build on the server replaces the cached one whole,
//   when the page's menu asks, never mixed with the running one.
// CASE touch: a tap, a long press and a drag as the mouse's buttons.
// CASE file: opened from a file, the page says how to serve it.
// CASE comfort: the menu's "Comforts" checkbox restarts the game with the
//   comforts on, survives a reload and off again gives the exact game; Enter
//   closes the start-up box wherever the pointer is only with them on, and
//   only then is the menu's mark drawn; ?comfort=1 turns them on for a visit.
// CASE word-lists: lists picked in the page's "Word lists" (plain text, and
//   the game's format) are asked in the next game and survive a reload; a
//   bad file shows its errors by line and changes nothing; Restore brings
//   back the shipped lists.
'use strict';
const assert = require('assert');
const web = require('./browser.js');

const [testCase, site] = process.argv.slice(2);

const screens = {
  'phone-portrait': { width: 390, height: 844, deviceScaleFactor: 3, whole: 0 },
  'phone-landscape': { width: 844, height: 390, deviceScaleFactor: 3, whole: 2 },
  tablet: { width: 820, height: 1180, deviceScaleFactor: 2, whole: 2 },
  'tablet-landscape': { width: 1180, height: 820, deviceScaleFactor: 2, whole: 3 },
};

async function settled(page) {
  await page.waitForFunction(() => verbora.settled && verbora.events.length === 0,
    { timeout: 30000, polling: 20 });
}

async function openGame(browser, query, screen) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (screen) {
    await page.setViewport({ width: screen.width, height: screen.height,
      deviceScaleFactor: screen.deviceScaleFactor, isMobile: true, hasTouch: true });
  }
  await page.goto(`${server.url}index.html?${query}`, { waitUntil: 'load' });
  await started(page);
  page.errors = errors;
  page.layoutNow = await page.evaluate(() => verbora.layout());
  return page;
}

async function started(page) {
  await page.waitForFunction(() => window.verbora && verbora.frames > 0, { timeout: 30000 });
  await settled(page);
}

// A finger's tap on game pixel (X, Y).
async function tap(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / 640 };
  });
  await page.touchscreen.tap(box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale);
  await settled(page);
}

async function heardLines(page) {
  await new Promise((resolve) => setTimeout(resolve, 300));  // the region's update
  return page.evaluate(() => [...document.querySelectorAll('#heard p')].map((p) => p.textContent));
}

async function expectFit(page, screen) {
  const seen = await page.evaluate(() => {
    const rect = (e) => { const r = e.getBoundingClientRect(); return { l: r.left, t: r.top, r: r.right, b: r.bottom }; };
    const controls = [...document.querySelectorAll('#bar button')]
      .filter((e) => e.getClientRects().length > 0).map((e) => ({ id: e.id, ...rect(e) }));
    return { picture: rect(document.getElementById('screen')), controls,
      width: innerWidth, height: innerHeight, ratio: devicePixelRatio,
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight };
  });
  const p = seen.picture;
  const slack = 0.01;
  assert.ok(p.l >= -slack && p.t >= -slack && p.r <= seen.width + slack && p.b <= seen.height + slack,
    `the picture ${JSON.stringify(p)} lies inside ${seen.width} x ${seen.height}`);
  assert.ok(seen.controls.length > 0, 'the page shows a control');
  for (const c of seen.controls) {
    const apart = c.r <= p.l + slack || c.l >= p.r - slack || c.b <= p.t + slack || c.t >= p.b - slack;
    assert.ok(apart, `control ${c.id} ${JSON.stringify(c)} is clear of the picture ${JSON.stringify(p)}`);
    assert.ok(c.l >= -slack && c.r <= seen.width + slack && c.t >= -slack && c.b <= seen.height + slack,
      `control ${c.id} is inside the viewport`);
  }
  assert.ok(seen.scrollWidth <= seen.width && seen.scrollHeight <= seen.height, 'nothing scrolls');
  const devicePixels = (p.r - p.l) * seen.ratio;
  if (screen.whole) {
    assert.ok(Math.abs(devicePixels - 640 * screen.whole) < 0.5,
      `${screen.whole} device pixels per game pixel (${devicePixels / 640})`);
  } else {
    // No whole scale of 2 fits: the largest picture that does.
    const largest = Math.min(seen.width, seen.height * 4 / 3) * seen.ratio;
    assert.ok(devicePixels > largest - 2, `the picture is as large as fits (${devicePixels} of ${largest})`);
  }
}

// What an on-screen keyboard sends: committed text, a deletion and a
// composed syllable, then its Enter.
async function typeLikeAPhone(page, parts) {
  const cdp = await page.target().createCDPSession();
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  assert.strictEqual(focused, 'typing', 'the text field holds the focus while the game waits');
  for (const part of parts) {
    if (part.text) {
      // An Android keyboard's keydown names no key; the text follows.
      await page.evaluate(() => document.getElementById('typing').dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true, cancelable: true })));
      await cdp.send('Input.insertText', { text: part.text });
    } else if (part.erase) {
      await page.evaluate(() => document.getElementById('typing').dispatchEvent(
        new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true, cancelable: true })));
    } else if (part.compose) {
      for (let i = 1; i <= part.compose.length; ++i) {
        await cdp.send('Input.imeSetComposition',
          { text: part.compose.slice(0, i), selectionStart: i, selectionEnd: i });
      }
      await cdp.send('Input.insertText', { text: part.compose });
    }
    await settled(page);
  }
  await page.keyboard.press('Enter');
  await settled(page);
  await cdp.detach();
}

// Title, Board Game, one player, SetUp with "True or False", OK, Roll.
async function boardGameByTouch(page, askedPlayers = true) {
  await tap(page, 320, 442);  // OK
  await tap(page, 120, 424);  // Board Game
  if (askedPlayers) await tap(page, 190, 292);  // "1"
  await tap(page, 237, 357);  // SetUp
  await tap(page, 503, 188);  // T/F
  await tap(page, 308, 372);  // OK
}

// The answer of CLUE, from the shipped word lists (entries of word, then
// clue, each line ended by CR LF).
function answerFor(clue) {
  const fs = require('fs');
  const path = require('path');
  const folder = path.join(__dirname, '..', '..', 'assets', 'words');
  for (const name of fs.readdirSync(folder)) {
    const lines = fs.readFileSync(path.join(folder, name), 'latin1').split(/\r\n?|\n/);
    for (let i = 0; i + 1 < lines.length; i += 2) {
      if (lines[i + 1] === clue && lines[i]) return lines[i];
    }
  }
  throw new Error(`no word list has the clue "${clue}"`);
}

// The clue of the question the live region heard last.
function heardClue(lines) {
  const asked = lines.filter((line) => /crossword clue: /.test(line)).pop();
  assert.ok(asked, `the live region holds the question: ${JSON.stringify(lines.slice(-8))}`);
  return asked.replace(/^.*crossword clue: /, '');
}

const cases = {};
for (const name of ['phone-portrait', 'phone-landscape', 'tablet']) {
  cases[name] = async (browser) => {
    const screen = screens[name];
    const page = await openGame(browser, 'words=-&seed=3', screen);
    await expectFit(page, screen);
    await boardGameByTouch(page);
    await tap(page, 167, 357);  // Roll: a typed question
    const question = await heardLines(page);
    // A clue too long for its line goes on on the next one.
    const clueAt = question.findIndex((line) => /crossword clue: /.test(line));
    let clue = heardClue(question);
    if (clueAt >= 0 && question[clueAt + 1] && !/^Type in/.test(question[clueAt + 1])) {
      try { answerFor(clue); } catch (error) { clue += ' ' + question[clueAt + 1]; }
    }
    const answer = answerFor(clue);
    assert.ok(question.includes('Type in your answer and hit return to continue'), 'and the prompt');
    await typeLikeAPhone(page, [{ text: answer[0] }, { text: 'x' }, { erase: true },
      { text: answer[1] }, { compose: answer.slice(2) }]);
    const verdict = (await heardLines(page)).slice(-4);
    assert.ok(verdict.includes('Correct') && !verdict.includes('Incorrect the answer is'),
      `judged Correct: ${JSON.stringify(verdict)}`);
    assert.notStrictEqual(await page.evaluate(() => document.activeElement.id), 'typing',
      'the text field lets the focus go when the entry ends');
    // The other orientation, turned mid-game: the picture fits again.
    const turned = { ...screen, width: screen.height, height: screen.width };
    turned.whole = name === 'phone-portrait' ? 2 : name === 'phone-landscape' ? 0 : 3;
    await page.setViewport({ width: turned.width, height: turned.height,
      deviceScaleFactor: turned.deviceScaleFactor, isMobile: true, hasTouch: true });
    await new Promise((resolve) => setTimeout(resolve, 200));
    await expectFit(page, turned);
    assert.deepStrictEqual(page.errors, []);
  };
}

cases.lasting = async (browser) => {
  let page = await openGame(browser, 'words=-&seed=3');
  await tap(page, 320, 442);  // OK
  await tap(page, 120, 424);  // Board Game
  await tap(page, 190, 292);  // "1"
  await tap(page, 237, 357);  // SetUp
  await tap(page, 137, 372);  // Players: the name of player 1
  const cdp = await page.target().createCDPSession();
  await cdp.send('Input.insertText', { text: 'Ada' });
  await settled(page);
  await page.keyboard.press('Enter');
  await settled(page);
  await tap(page, 503, 188);  // T/F
  await tap(page, 308, 372);  // OK: the settings are saved and kept
  await page.waitForFunction(() => verbora.lastingSaves > 0, { timeout: 10000 });
  await page.reload({ waitUntil: 'load' });
  await started(page);
  await tap(page, 320, 442);  // OK
  await tap(page, 120, 424);  // Board Game: one player, as kept
  assert.ok(!(await heardLines(page)).includes('How many players?'), 'the player count was kept');
  await tap(page, 167, 357);  // Roll
  const lines = await heardLines(page);
  assert.ok(lines.includes('Ada'), `the name was kept: ${JSON.stringify(lines.slice(-8))}`);
  assert.strictEqual(await page.evaluate(() => verbora.typing), true, 'True or False was kept');
  // The page's setting forgets them.
  page.on('dialog', (dialog) => dialog.accept());
  await page.evaluate(() => document.getElementById('forget').click());
  await page.waitForNavigation({ waitUntil: 'load' });
  await started(page);
  await tap(page, 320, 442);
  await tap(page, 120, 424);
  assert.ok((await heardLines(page)).includes('How many players?'), 'the defaults again');
};

cases.offline = async (browser) => {
  const page = await openGame(browser, 'words=-&seed=3');
  // Installable: the manifest parses, with the two icons.
  const cdp = await page.target().createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepStrictEqual(manifest.errors, [], 'the manifest parses');
  const icons = JSON.parse(manifest.data).icons.map((icon) => icon.sizes);
  assert.deepStrictEqual(icons, ['192x192', '512x512']);
  for (const size of [192, 512]) {
    const [width, height] = await page.evaluate((src) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
      image.onerror = () => resolve([0, 0]);
      image.src = src;
    }), `icon-${size}.png`);
    assert.deepStrictEqual([width, height], [size, size], `icon-${size}.png`);
  }
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null &&
    navigator.serviceWorker.controller.state === 'activated', { timeout: 30000 });
  server.stop();
  await new Promise((resolve) => setTimeout(resolve, 200));
  await page.reload({ waitUntil: 'load' });
  await started(page);
  await tap(page, 320, 442);  // OK: the menu
  const lines = await heardLines(page);
  assert.ok(lines.includes('Board Game'), `the menu without the server: ${JSON.stringify(lines)}`);
};

cases.hidden = async (browser) => {
  const page = await openGame(browser, 'words=%2B&seed=3');
  await page.keyboard.press('y');  // Sound Blaster: Yes
  await settled(page);
  await page.mouse.click(...(await gameToPage(page, 320, 442)));  // OK: the menu's song
  await page.waitForFunction(() => verbora.driver.musicSounded, { timeout: 30000 });
  const played = async () => {
    await page.evaluate(() => { verbora.driver.musicPlayed = -1; verbora.driver.askPlayed(); });
    await page.waitForFunction(() => verbora.driver.musicPlayed >= 0, { timeout: 10000 });
    return page.evaluate(() => verbora.driver.musicPlayed);
  };
  const pid = browser.process().pid;
  const playing = await web.browserCpu(pid, 3000);
  const other = await browser.newPage();
  await other.bringToFront();
  assert.strictEqual(await page.evaluate(() => document.visibilityState), 'hidden');
  await page.waitForFunction(() => verbora.audioState() === 'suspended', { timeout: 10000 });
  await new Promise((resolve) => setTimeout(resolve, 2000));  // the tab settles
  const hiddenCpu = await web.browserCpu(pid, 5000);
  assert.ok(hiddenCpu.total < 2.5 && hiddenCpu.total < playing.total / 2,
    `CPU near zero while hidden: ${hiddenCpu.total.toFixed(2)} % (playing ${playing.total.toFixed(2)} %)`);
  await page.bringToFront();
  await page.waitForFunction(() => verbora.audioState() === 'running', { timeout: 10000 });
  const before = await played();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const after = await played();
  assert.ok(after - before > 20000, `the music goes on: ${after - before} frames in 1 s`);
  assert.deepStrictEqual(page.errors, []);
};

// Page coordinates of game pixel (X, Y) in the layout the page reports.
function gameAt(page, x, y) {
  return [page.layoutNow.left + (x + 0.5) * page.layoutNow.width / 640,
    page.layoutNow.top + (y + 0.5) * page.layoutNow.height / 480];
}

async function gameToPage(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / 640 };
  });
  return [box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale];
}

cases.again = async (browser) => {
  const page = await openGame(browser, 'words=-&seed=3', screens.tablet);
  // Keys with Ctrl, Alt or Meta are the browser's; the others the game's.
  const taken = await page.evaluate(() => ['ctrlKey', 'altKey', 'metaKey', null].map((modifier) => {
    const event = new KeyboardEvent('keydown', { key: 'r', bubbles: true, cancelable: true,
      ...(modifier ? { [modifier]: true } : {}) });
    document.getElementById('screen').dispatchEvent(event);
    return event.defaultPrevented;
  }));
  assert.deepStrictEqual(taken, [false, false, false, true]);
  await settled(page);
  // Tab leaves the picture for the page's buttons.
  await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => document.getElementById('bar').contains(document.activeElement)),
    'Tab reaches the page\'s buttons');
  await tap(page, 320, 442);  // OK
  await tap(page, 120, 424);  // Board Game
  await tap(page, 190, 292);  // "1": multiple choice, as by default
  await tap(page, 167, 357);  // Roll
  const said = (await heardLines(page)).join(' ');
  const asked = [...said.matchAll(
    /crossword clue: ((?:(?!crossword clue: ).)+?) 1\. ([a-z]{4}) 2\. ([a-z]{4}) 3\. ([a-z]{4}) 4\. ([a-z]{4}) /g)].pop();
  assert.ok(asked, `the question and its four choices in the live region: ${said.slice(-200)}`);
  const right = asked.slice(2, 6).indexOf(answerFor(asked[1]));
  assert.ok(right >= 0, `the right answer among the choices heard: ${asked[0]}`);
  await page.keyboard.press(String(right + 1));
  await settled(page);
  await tap(page, 322, 437);  // OK under "Correct"
  await page.keyboard.press('q');  // "Do you want to Quit?"
  await settled(page);
  await page.keyboard.press('y');
  await settled(page);
  await tap(page, 490, 457);  // Quit
  // "Click mouse or hit any key to continue ...": the game ends.
  await page.touchscreen.tap(...(await gameToPage(page, 320, 240)));
  await page.waitForSelector('#play-again', { visible: true, timeout: 10000 });
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'play-again');
  const navigations = [];
  page.on('framenavigated', () => navigations.push(1));
  await page.keyboard.press('Enter');
  await started(page);
  assert.strictEqual(await page.evaluate(() => verbora.runs), 2);
  assert.deepStrictEqual(navigations, [], 'no reload');
  await tap(page, 320, 442);
  assert.ok((await heardLines(page)).includes('Board Game'), 'the second game plays');
  // The first program's end unwinds with its exit status; nothing else fails.
  assert.deepStrictEqual(page.errors.filter((e) => e !== 'ExitStatus'), []);
};

// A new build on the server: the open page keeps its own (a reload too),
// the menu offers the update, and taking it loads the new build whole.
cases.update = async (browser) => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  server.stop();
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'verbora-site-'));
  try {
    for (const name of fs.readdirSync(site)) fs.copyFileSync(path.join(site, name), path.join(copy, name));
    server = await web.startServer(copy);
    const page = await openGame(browser, 'words=-&seed=3');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    // The next build: two of its files differ, and so does its worker.
    fs.appendFileSync(path.join(copy, 'verbora.js'), '\nwindow.verboraNextBuild = true;\n');
    const index = fs.readFileSync(path.join(copy, 'index.html'), 'utf8');
    fs.writeFileSync(path.join(copy, 'index.html'), index.replace('<title>', '<meta name="next-build" content="1"><title>'));
    const worker = fs.readFileSync(path.join(copy, 'sw.js'), 'utf8');
    fs.writeFileSync(path.join(copy, 'sw.js'), worker.replace(/var build = '[^']*'/, "var build = 'next'"));
    const build = () => page.evaluate(() => [window.verboraNextBuild === true,
      document.querySelector('meta[name="next-build"]') !== null]);
    await page.reload({ waitUntil: 'load' });
    await started(page);
    assert.deepStrictEqual(await build(), [false, false], 'a reload keeps the running build');
    await page.waitForSelector('#update', { timeout: 30000 });
    await page.evaluate(() => document.getElementById('update').click());
    // Chromium may hold the activation until the old worker has been idle
    // for its 30 s (seen with several browsers busy at once).
    await page.waitForFunction(() => window.verboraNextBuild === true, { timeout: 90000 });
    await started(page);
    assert.deepStrictEqual(await build(), [true, true], 'the update loads the new build whole');
    const caches = await page.evaluate(() => caches.keys());
    assert.deepStrictEqual(caches, ['verbora-next'], 'the old build\'s cache is gone');
  } finally {
    fs.rmSync(copy, { recursive: true, force: true });
  }
};

// A finger is the mouse: a tap is one left press and release at the game
// pixel (no second, ghost click), a long press the right button, a drag
// moves the pointer with the left button held from where it came down.
cases.touch = async (browser) => {
  const page = await openGame(browser, 'words=-&seed=3', screens['phone-portrait']);
  const log = async (act) => {
    await page.evaluate(() => { verbora.buttonLog = []; });
    await act();
    await new Promise((resolve) => setTimeout(resolve, 300));
    return page.evaluate(() => verbora.buttonLog);
  };
  const near = (got, want, what) => {
    assert.strictEqual(got.length, want.length, `${what}: ${JSON.stringify(got)}`);
    got.forEach((g, i) => {
      const [button, down, x, y] = want[i];
      assert.ok(g[0] === button && g[1] === down && Math.abs(g[2] - x) <= 1 && Math.abs(g[3] - y) <= 1,
        `${what}: ${JSON.stringify(got)} against ${JSON.stringify(want)}`);
    });
  };
  near(await log(() => page.touchscreen.tap(...gameAt(page, 100, 200))),
    [[0, true, 100, 200], [0, false, 100, 200]], 'a tap');
  near(await log(async () => {
    await page.touchscreen.touchStart(...gameAt(page, 400, 300));
    await new Promise((resolve) => setTimeout(resolve, 800));
    await page.touchscreen.touchEnd();
  }), [[1, true, 400, 300], [1, false, 400, 300]], 'a long press');
  near(await log(async () => {
    await page.touchscreen.touchStart(...gameAt(page, 100, 100));
    for (let i = 1; i <= 4; ++i) await page.touchscreen.touchMove(...gameAt(page, 100 + 50 * i, 100 + 25 * i));
    await page.touchscreen.touchEnd();
  }), [[0, true, 100, 100], [0, false, 300, 200]], 'a drag');
  assert.deepStrictEqual(page.errors, []);
};

// Opened from a file, the page says how to serve it.
cases.file = async (browser) => {
  const page = await browser.newPage();
  await page.goto(`file://${require('path').resolve(site)}/index.html`, { waitUntil: 'load' });
  await page.waitForFunction(
    () => /runs from a web server/.test(document.getElementById('message').textContent),
    { timeout: 10000 });
};

// The page's menu entry ID, through the menu button where the bar is compact.
async function menuEntry(page, id) {
  if (await page.evaluate(() => document.getElementById('bar').classList.contains('compact'))) {
    await page.click('#menu-button');
  }
  await page.click(`#${id}`);
}

// Enter at the start-up box, and what follows: whether the box closed (the
// main menu is heard) and whether the comforts' mark is drawn at the right
// edge (light grey in the black strip x 632-639 beside the menu).
async function enterAtStart(page) {
  await page.mouse.move(...(await gameToPage(page, 40, 40)));  // far from the box's OK
  await settled(page);
  await page.keyboard.press('Enter');
  await settled(page);
  const closed = (await heardLines(page)).includes('Board Game');
  const pixels = await web.canvasPixels(page);
  let mark = false;
  for (let y = 380; y < 480; ++y) {
    for (let x = 632; x < 640; ++x) {
      const i = (y * 640 + x) * 4;
      if (pixels[i] === 0xAA && pixels[i + 1] === 0xAA && pixels[i + 2] === 0xAA) mark = true;
    }
  }
  return { closed, mark };
}

cases.comfort = async (browser) => {
  const page = await openGame(browser, 'words=-&seed=3');
  const checked = () => page.evaluate(() => document.getElementById('comfort').checked);
  assert.strictEqual(await checked(), false, 'off unless chosen');
  assert.deepStrictEqual(await enterAtStart(page), { closed: false, mark: false }, 'off: exact');
  const restarted = page.waitForNavigation({ waitUntil: 'load' });
  await menuEntry(page, 'comfort');
  await restarted;
  await started(page);
  assert.strictEqual(await checked(), true, 'the checkbox is on after its restart');
  assert.deepStrictEqual(await enterAtStart(page), { closed: true, mark: true }, 'on');
  await page.reload({ waitUntil: 'load' });
  await started(page);
  assert.strictEqual(await checked(), true, 'kept across a reload');
  assert.deepStrictEqual(await enterAtStart(page), { closed: true, mark: true }, 'on after a reload');
  const again = page.waitForNavigation({ waitUntil: 'load' });
  await menuEntry(page, 'comfort');
  await again;
  await started(page);
  assert.strictEqual(await checked(), false);
  assert.deepStrictEqual(await enterAtStart(page), { closed: false, mark: false }, 'off again');
  // The address turns them on for a visit, and the checkbox says so; its
  // change drops the address's choice, so that the player's one counts.
  const visit = await openGame(browser, 'words=-&seed=3&comfort=1');
  assert.strictEqual(await visit.evaluate(() => document.getElementById('comfort').checked), true);
  assert.deepStrictEqual(await enterAtStart(visit), { closed: true, mark: true }, '?comfort=1');
  const off = visit.waitForNavigation({ waitUntil: 'load' });
  await menuEntry(visit, 'comfort');
  await off;
  await started(visit);
  assert.ok(!/comfort=/.test(visit.url()), `the address's choice is gone: ${visit.url()}`);
  assert.deepStrictEqual(await enterAtStart(visit), { closed: false, mark: false }, 'off by the checkbox');
  assert.deepStrictEqual(page.errors.concat(visit.errors), []);
};

// Lists of the eight categories whose every clue says where it comes from.
const listFiles = ['f3.001', 'f41.001', 'f42.001', 'f43.001', 'f44.001', 'f45.001', 'f5.001', 'f6.001'];
const listLengths = [3, 4, 4, 4, 4, 4, 5, 6];
function pickedList(category) {
  const letters = 'abcdefghijklmnopqrstuvwxyz';
  const entries = [];
  for (let k = 0; k < 100; ++k) {
    const word = ('q' + letters[Math.floor(k / 26)] + letters[k % 26]).padEnd(listLengths[category], 'z');
    entries.push([word, `Picked list ${listFiles[category]} entry ${k + 1}`]);
  }
  return entries;
}

cases['word-lists'] = async (browser) => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'verbora-lists-'));
  try {
    const page = await openGame(browser, 'words=-&seed=3');
    const stored = () => page.evaluate(() => new Promise((resolve) => {
      const request = indexedDB.open('verbora', 1);
      request.onsuccess = () => {
        const keys = request.result.transaction('files').objectStore('files').getAllKeys();
        keys.onsuccess = () => { request.result.close(); resolve(keys.result.filter((k) => k !== 'xvoc.ini')); };
      };
    }));
    const inGame = (name) => page.evaluate((n) => Array.from(Module.FS.readFile('/' + n)), name);
    const shipped = await inGame('f3.001');
    const pick = async (category, name, text) => {
      const file = path.join(folder, name);
      fs.writeFileSync(file, text, 'latin1');
      await page.select('#word-list-category', String(category + 1));
      await page.evaluate(() => { document.getElementById('word-list-report').textContent = ''; });
      await (await page.$('#word-list-file')).uploadFile(file);
      await page.waitForFunction(() => /cannot be used|is now the list|could not/.test(
        document.getElementById('word-list-report').textContent), { timeout: 20000 });
      return page.evaluate(() => ({
        said: document.getElementById('word-list-report').textContent,
        lines: [...document.querySelectorAll('#word-list-report li')].map((li) => li.textContent),
      }));
    };
    await menuEntry(page, 'word-lists-open');
    assert.strictEqual(await page.evaluate(() => document.getElementById('word-lists').hidden), false);
    // A bad plain text: a capital in line 3's word, a line without a
    // separator at 5, and too few entries; nothing changes.
    const bad = await pick(0, 'bad.txt', '# mine\ncat: Pet that purrs\nDog: Pet that barks\n\nfox\n');
    assert.ok(/cannot be used/.test(bad.said) && /nothing has changed/.test(bad.said), bad.said);
    assert.ok(bad.lines.some((l) => /^Line 3: error: .*capital/.test(l)), JSON.stringify(bad.lines));
    assert.ok(bad.lines.some((l) => /^Line 5: error: .*no tab or colon/.test(l)), JSON.stringify(bad.lines));
    assert.ok(bad.lines.some((l) => /^The file: error: .*more are needed/.test(l)), JSON.stringify(bad.lines));
    // A list in the game's format with LF line ends: read as one line.
    const lf = await pick(0, 'f3.001', pickedList(0).map((e) => e.join('\n')).join('\n') + '\n');
    assert.ok(/cannot be used/.test(lf.said) && lf.lines.some((l) => /^Line 1: error: .*CR/.test(l)),
      JSON.stringify(lf.lines));
    assert.deepStrictEqual(await stored(), [], 'a bad file keeps nothing');
    assert.deepStrictEqual(await inGame('f3.001'), shipped, 'nor changes the game\'s list');
    // Good lists: the first in the game's format, the others plain text.
    const good = await pick(0, 'mine.001', pickedList(0).map((e) => e.join('\r\n') + '\r\n').join(''));
    assert.ok(/game's format\) is now the list of "3 letter words"/.test(good.said), good.said);
    for (let c = 1; c < 8; ++c) {
      const sep = c % 2 ? '\t' : ': ';
      const result = await pick(c, `list${c}.txt`, pickedList(c).map((e) => e.join(sep)).join('\n') + '\n');
      assert.ok(/plain text.*is now the list of/.test(result.said), result.said);
    }
    assert.deepStrictEqual((await stored()).sort(), [...listFiles].sort(), 'all eight kept');
    assert.strictEqual(Buffer.from(await inGame('f41.001')).toString('latin1').split('\r\n')[1],
      'Picked list f41.001 entry 1', 'made into the game\'s format in the game directory');
    // The next game, after the dialog's restart and after a reload.
    const askedFromPicked = async () => {
      await tap(page, 320, 442);  // OK
      await tap(page, 120, 424);  // Board Game
      await tap(page, 190, 292);  // "1"
      await tap(page, 167, 357);  // Roll: a multiple-choice question
      // A clue too long for its line goes on on the next one, before the choices.
      const lines = await heardLines(page);
      const at = lines.map((line) => /crossword clue: /.test(line)).lastIndexOf(true);
      const rest = lines[at + 1] && !/^1\.$/.test(lines[at + 1]) ? ' ' + lines[at + 1] : '';
      return heardClue(lines) + rest;
    };
    const restart = page.waitForNavigation({ waitUntil: 'load' });
    await page.click('#word-list-restart');
    await restart;
    await started(page);
    let clue = await askedFromPicked();
    assert.ok(/^Picked list f[3-6]\d?\.001 entry \d+$/.test(clue), `asked from a picked list: ${clue}`);
    await page.reload({ waitUntil: 'load' });
    await started(page);
    clue = await askedFromPicked();
    assert.ok(/^Picked list /.test(clue), `still after a reload: ${clue}`);
    // Restore, category by category: the shipped lists again.
    await page.reload({ waitUntil: 'load' });
    await started(page);
    await menuEntry(page, 'word-lists-open');
    for (let c = 0; c < 8; ++c) {
      await page.select('#word-list-category', String(c + 1));
      assert.ok(/your own list/.test(await page.$eval('#word-list-state', (e) => e.textContent)));
      await page.click('#word-list-restore');
      await page.waitForFunction(() => /comes with the game again/.test(
        document.getElementById('word-list-report').textContent), { timeout: 10000 });
    }
    assert.deepStrictEqual(await stored(), [], 'no own list kept');
    assert.deepStrictEqual(await inGame('f3.001'), shipped, 'the shipped list back in the game directory');
    await page.click('#word-list-close');
    await page.reload({ waitUntil: 'load' });
    await started(page);
    clue = await askedFromPicked();
    assert.ok(answerFor(clue), `a shipped clue again: ${clue}`);
    assert.deepStrictEqual(page.errors, []);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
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
