// Figures of the browser build in headless Chromium (puppeteer-core): time
// from navigation to the first frame of the game's loop (the menu), and over
// a few seconds in the menu and in a level, frames presented per second and
// the share of wall time the page's main thread spent in tasks (Chromium's
// TaskDuration metric). Run by bench/web_bench.sh; prints one line per figure.
'use strict';
const puppeteer = require('puppeteer-core');

const url = process.env.GAME_URL;
const runs = Number(process.env.RUNS || 3);
const seconds = Number(process.env.SECONDS || 5);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function sample(page) {
  const metrics = await page.metrics();
  const frames = await page.evaluate(() => Module.framesPresented || 0);
  return { at: Date.now(), task: metrics.TaskDuration, frames };
}

async function measure(page) {
  const a = await sample(page);
  await sleep(seconds * 1000);
  const b = await sample(page);
  const wall = (b.at - a.at) / 1000;
  return { fps: (b.frames - a.frames) / wall, busy: (b.task - a.task) / wall };
}

async function press(page, key, wait) {
  await page.keyboard.press(key, { delay: 40 });
  await sleep(wait);
}

(async () => {
  const first = [], menu = [], level = [];
  for (let run = 0; run < runs; ++run) {
    const browser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM,
      headless: true,
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=1000,750'],
      defaultViewport: { width: 1000, height: 750 },
      protocolTimeout: 120000,
    });
    try {
      const page = await browser.newPage();
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.Module && Module.loopFrames > 0, { timeout: 120000, polling: 20 });
      first.push(await page.evaluate(() => Module.firstLoopFrameAt));
      await sleep(1000);
      menu.push(await measure(page));
      await press(page, 'ArrowDown', 200);  // the keys' focus comes to PLAY!
      await press(page, 'Enter', 1800);
      await press(page, 'Enter', 1800);
      await press(page, 'Enter', 1000);
      level.push(await measure(page));
    } finally {
      await browser.close();
    }
  }
  const build = process.env.BUILD_NAME || 'page';
  console.log(`${build}: first menu frame ${median(first).toFixed(0)} ms after navigation (median of ${runs}: ${first.map((v) => v.toFixed(0)).join(', ')})`);
  for (const [name, values] of [['menu', menu], ['level', level]]) {
    console.log(`${build}: ${name}: ${median(values.map((v) => v.fps)).toFixed(1)} frames/s, main thread busy ` +
      `${(100 * median(values.map((v) => v.busy))).toFixed(1)}% (medians of ${runs} runs of ${seconds} s)`);
  }
})();
