// The browser build played in headless Chromium through puppeteer-core:
// the page loads and draws the menu, keys reach a level where Tibbit walks
// and the walk is undone, a changed setting survives a reload, a level's code
// pasted from the clipboard is kept, and a hint answers. Run by scripts/web/browser_tests.sh, which serves the page and sets
// GAME_URL (served cross-origin isolated), GAME_URL_PLAIN (not), WWW (the
// folder served), CHROMIUM and SHOTS; names given on the command line pick scenarios.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const isolatedUrl = process.env.GAME_URL;
const plainUrl = process.env.GAME_URL_PLAIN || isolatedUrl;
const shots = process.env.SHOTS;
const threadedBuilt = fs.existsSync(path.join(process.env.WWW || '', 'tibbit-glenrow-2-mt.wasm'));
const kSettingsFile = '/home/web_user/.config/tibbit-glenrow-2/Settings.ini';
const kSharedFolder = '/home/web_user/.local/share/tibbit-glenrow-2/Levels/Shared Levels';
// A level's share code, as `glenrow share` writes it (of the first level of Frost Hollow).
const kShareCodeFile = path.join(__dirname, 'shared_level.code');

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
      '--window-size=1000,750'],
    defaultViewport: { width: 1000, height: 750 },
    protocolTimeout: 120000,
  });
}

// Opens the page and waits for the game's own frame loop (the menu's first
// frame; the start-up logo comes before it). Returns the page and the time
// from the start of the navigation to that frame.
async function openGame(browser, url = isolatedUrl) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('dialog', async (dialog) => {
    problems.push('notice: ' + dialog.message());
    await dialog.dismiss();
  });
  page.problems = problems;
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.loopFrames > 0, { timeout: 120000, polling: 50 });
  const firstFrame = await page.evaluate(() => Module.firstLoopFrameAt);
  return { page, firstFrame };
}

// Every pixel of the canvas as an RGBA array (SDL's software renderer draws
// through a 2-D context), with the canvas's size.
async function pixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, data: Array.from(data) };
  });
}

// The share of pixels that differ clearly between two pictures.
function changed(a, b) {
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > 48) ++differing;
  }
  return differing / (a.data.length / 4);
}

function distinctColours(picture) {
  const seen = new Set();
  for (let i = 0; i < picture.data.length; i += 4) seen.add((picture.data[i] << 16) | (picture.data[i + 1] << 8) | picture.data[i + 2]);
  return seen.size;
}

// How wide the banner's light-yellow text at the top runs, in pixels.
function bannerTextWidth(picture) {
  let left = picture.width, right = -1;
  for (let y = 0; y < 34; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const i = 4 * (y * picture.width + x);
      const [r, g, b] = [picture.data[i], picture.data[i + 1], picture.data[i + 2]];
      if (r > 200 && g > 200 && b > 90 && b < 200) {
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
    }
  }
  return right < 0 ? 0 : right - left + 1;
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(shots, name + '.png') });
}

async function key(page, name, times = 1) {
  for (let i = 0; i < times; ++i) {
    await page.keyboard.press(name, { delay: 40 });
    await sleep(150);
  }
}

// Waits until the picture holds still (the stick fade between screens over).
async function settle(page, ms = 1800) {
  await sleep(ms);
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Menu -> PLAY! -> the first level of the list -> its info box closed.
async function enterLevel(page) {
  await key(page, 'ArrowDown');  // the keys' focus comes to PLAY!
  await key(page, 'Enter');
  await settle(page);
  await key(page, 'Enter');  // the level focused in the list
  await settle(page);
  await key(page, 'Enter');  // the level's info box
  await settle(page, 800);
}

// The move counter at the bottom left ("Moves: N") as the shape of its
// white text: the sky behind the level (and the bar's see-through shade over
// it) moves on its own, the counter only with Tibbit.
const kMovesBox = { x: 0, y: 578, width: 130, height: 22 };
function movesCounter(picture) {
  let shape = '';
  for (let y = kMovesBox.y; y < kMovesBox.y + kMovesBox.height; ++y) {
    for (let x = kMovesBox.x; x < kMovesBox.x + kMovesBox.width; ++x) {
      const i = 4 * (y * picture.width + x);
      shape += Math.min(picture.data[i], picture.data[i + 1], picture.data[i + 2]) > 180 ? '#' : '.';
    }
  }
  return shape;
}

// The picture once the move counter reads the same twice in a row (a
// screen's fade in, slow on a busy machine, is over).
async function steadyCounter(page) {
  let last = await pixels(page);
  for (let i = 0; i < 60; ++i) {
    await sleep(300);
    const now = await pixels(page);
    if (movesCounter(now) === movesCounter(last)) return now;
    last = now;
  }
  throw new Error('the move counter never held still');
}

// One step in the first direction that counts a move; returns it and the
// pictures before and after.
async function walkSomewhere(page) {
  const before = await steadyCounter(page);
  for (const direction of ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp']) {
    await key(page, direction);
    await sleep(700);
    const after = await pixels(page);
    if (movesCounter(after) !== movesCounter(before)) return { direction, before, after };
  }
  throw new Error('no arrow key walked Tibbit');
}

// In the first level, a step away from the start, then H: the banner shows
// the answer ("N moves to go, ..."), much wider than "thinking...".
async function askForHint(browser, url, name, expectedBuild) {
  const { page } = await openGame(browser, url);
  const build = await page.evaluate(() => document.documentElement.dataset.build);
  check(build === expectedBuild, `the page runs the ${build} build, not the ${expectedBuild} one`);
  await enterLevel(page);
  await walkSomewhere(page);
  const started = Date.now();
  await key(page, 'h');
  let width = 0;
  while (Date.now() - started < 60000) {
    width = bannerTextWidth(await pixels(page));
    if (width > 200) break;
    await sleep(100);
  }
  await shot(page, name);
  check(width > 200, `no answer in the banner (text ${width} pixels wide)`);
  check(page.problems.length === 0, page.problems.join('; '));
  return `answered in ${Date.now() - started} ms on the ${build === 'threads' ? 'threaded' : 'single-threaded'} page`;
}

const scenarios = {
  async menu(browser) {
    const { page, firstFrame } = await openGame(browser);
    await sleep(500);
    const picture = await pixels(page);
    await shot(page, 'menu');
    check(picture.width === 800 && picture.height === 600, `canvas is ${picture.width} x ${picture.height}`);
    const colours = distinctColours(picture);
    check(colours > 200, `the menu has only ${colours} colours`);
    const later = await pixels(page);
    check(changed(picture, later) < 0.2, 'the menu does not hold still');
    check(page.problems.length === 0, page.problems.join('; '));
    return `first menu frame after ${Math.round(firstFrame)} ms, ${colours} colours`;
  },

  async walk(browser) {
    const { page } = await openGame(browser);
    const menu = await pixels(page);
    await enterLevel(page);
    const level = await pixels(page);
    check(changed(menu, level) > 0.3, 'Enter did not lead from the menu into a level');
    await shot(page, 'level');
    const walked = await walkSomewhere(page);
    await shot(page, 'walked');
    await key(page, 'Backspace');
    await sleep(700);
    const undone = await steadyCounter(page);
    await shot(page, 'undone');
    check(movesCounter(undone) === movesCounter(walked.before), 'Backspace did not take the move back');
    check(page.problems.length === 0, page.problems.join('; '));
    return `walked with ${walked.direction}, the move counted and taken back`;
  },

  async settings(browser) {
    const { page } = await openGame(browser);
    const before = await page.evaluate((file) => (FS.analyzePath(file).exists ? FS.readFile(file, { encoding: 'utf8' }) : ''), kSettingsFile);
    check(!/^SOUNDS=1$/m.test(before), 'sounds were on before the change');
    const saved = await page.evaluate(() => Module.filesSaved || 0);
    await key(page, 'ArrowDown', 3);  // PLAY!, SELECT LEVELPACK, OPTIONS
    await key(page, 'Enter');
    await sleep(400);
    await key(page, 'Enter');  // SOUNDS, where the focus comes first
    await sleep(400);
    await key(page, 'Enter');  // ON, likewise
    await page.waitForFunction((n) => (Module.filesSaved || 0) > n, { timeout: 20000 }, saved);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.Module && Module.loopFrames > 0, { timeout: 120000, polling: 50 });
    const after = await page.evaluate((file) => (FS.analyzePath(file).exists ? FS.readFile(file, { encoding: 'utf8' }) : ''), kSettingsFile);
    check(/^SOUNDS=1$/m.test(after), `after the reload the settings hold: ${JSON.stringify(after)}`);
    check(page.problems.length === 0, page.problems.join('; '));
    return 'SOUNDS=1 kept in the browser across a reload';
  },

  // A level's code on the browser's clipboard, Ctrl+V in the level list: the
  // level is kept among the player's files and survives a reload.
  async paste(browser) {
    const { page } = await openGame(browser);
    await browser.defaultBrowserContext().overridePermissions(new URL(isolatedUrl).origin,
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await page.bringToFront();
    const code = fs.readFileSync(kShareCodeFile, 'utf8').trim();
    await page.evaluate((text) => navigator.clipboard.writeText(text), code);
    await key(page, 'ArrowDown');
    await key(page, 'Enter');  // PLAY!
    await settle(page);
    const saved = await page.evaluate(() => Module.filesSaved || 0);
    await page.keyboard.down('ControlLeft');
    await key(page, 'v');
    await page.keyboard.up('ControlLeft');
    await page.waitForFunction((n) => (Module.filesSaved || 0) > n, { timeout: 20000 }, saved);
    await settle(page);  // the list turns to the shared levels
    await shot(page, 'pasted');
    const list = (folder) => (FS.analyzePath(folder).exists ? FS.readdir(folder).filter((name) => !name.startsWith('.')) : []);
    const added = await page.evaluate(list, kSharedFolder);
    check(added.length === 1, `the shared levels' folder holds ${JSON.stringify(added)}`);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.Module && Module.loopFrames > 0, { timeout: 120000, polling: 50 });
    const kept = await page.evaluate(list, kSharedFolder);
    check(JSON.stringify(kept) === JSON.stringify(added), `after the reload the folder holds ${JSON.stringify(kept)}`);
    check(page.problems.length === 0, page.problems.join('; '));
    return `"${added[0]}" pasted from the clipboard and kept across a reload`;
  },

  // Where the page is cross-origin isolated the search runs on a thread;
  // elsewhere in slices between the frames.
  async hint(browser) {
    return askForHint(browser, isolatedUrl, 'hint', threadedBuilt ? 'threads' : 'single');
  },
  async 'hint-sliced'(browser) {
    return askForHint(browser, plainUrl, 'hint-sliced', 'single');
  },
};

(async () => {
  const wanted = process.argv.slice(2).filter((name) => !name.startsWith('-'));
  // Without a threaded page both hint scenarios play the same page.
  const names = wanted.length ? wanted : Object.keys(scenarios).filter((name) => threadedBuilt || name !== 'hint-sliced');
  let passed = 0, failed = 0;
  for (const name of names) {
    if (!scenarios[name]) {
      console.log(`FAIL ${name}: no such scenario`);
      ++failed;
      continue;
    }
    const browser = await launch();
    const started = Date.now();
    try {
      const note = await scenarios[name](browser);
      console.log(`PASS ${name} (${((Date.now() - started) / 1000).toFixed(1)} s): ${note}`);
      ++passed;
    } catch (error) {
      console.log(`FAIL ${name}: ${error.message}`);
      ++failed;
    } finally {
      await browser.close();
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
