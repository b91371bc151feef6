// The browser page's figures in headless Chromium (Debian's chromium, through
// playwright-core): the time from navigation to the first complete title
// screen, the time from a key to its echo on the canvas, and the page's size.
// Not a test; see bench/README.md.
//   node bench/web_bench.mjs [PAGE] [--runs N]
// PAGE defaults to the web preset's build/web/share/vesk/web/vesk.html.
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {chromiumOrSkip, launch, pageStats, pressAndSettle} from '../tests/web/page_support.mjs';

const kGoals = {firstScreenMs: 300, keyToEchoMs: 16, pageBytes: 1.5 * 1024 * 1024};
const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 20;
const page = path.resolve(args[0] ?? path.join(here, '../build/web/share/vesk/web/vesk.html'));
if (!fs.existsSync(page)) {
  console.error(`no page at ${page}: build it (cmake --preset web && cmake --build --preset web) or name it`);
  process.exit(2);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const worst = (xs) => Math.max(...xs);
const ms = (x) => x.toFixed(1);

const chromium = await chromiumOrSkip(2);
const browser = await launch(chromium);
const url = pathToFileURL(page).href;

// Navigation to the first wait for input: the title screen drawn on the
// canvas, its text in the live region. performance.now() counts from the
// navigation's start.
const firstScreen = [];
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext();
  const tab = await context.newPage();
  await tab.goto(url);
  await tab.waitForFunction(() => vesk_page.stats.waits >= 1);
  firstScreen.push((await pageStats(tab)).firstWaitMs);
  await context.close();
}

// A key to its echo: from the key-down event's time stamp to the canvas
// update that shows it, and to the start of the next animation frame after
// that update (when the browser puts it on the screen). Digits typed at the
// main menu's prompt, each rubbed out again.
const context = await browser.newContext();
const tab = await context.newPage();
await tab.goto(url);
await tab.waitForFunction(() => vesk_page.stats.waits === 1 && vesk_page.stats.idle);
await pressAndSettle(tab, 'Enter');
await tab.evaluate(() => {
  window.benchKeyAt = 0;
  window.benchEchoAt = 0;
  window.benchFrameAt = 0;
  document.addEventListener('keydown', (event) => {
    window.benchKeyAt = event.timeStamp;
    window.benchEchoAt = 0;
    window.benchFrameAt = 0;
  }, true);
  // The first frame shown after the key is its echo (later ones are the cursor's blink).
  const present = vesk_page.present;
  vesk_page.present = (...shown) => {
    present(...shown);
    if (window.benchEchoAt !== 0) return;
    window.benchEchoAt = performance.now();
    requestAnimationFrame((frameAt) => { window.benchFrameAt = frameAt; });
  };
});
const toCanvas = [];
const toFrame = [];
for (let i = 0; i < runs * 2; ++i) {
  await pressAndSettle(tab, i % 2 === 0 ? String(i % 10) : 'Backspace');
  await tab.waitForFunction(() => window.benchFrameAt !== 0);
  const {keyAt, echoAt, frameAt} = await tab.evaluate(() => ({
    keyAt: window.benchKeyAt, echoAt: window.benchEchoAt, frameAt: window.benchFrameAt}));
  toCanvas.push(echoAt - keyAt);
  toFrame.push(frameAt - keyAt);
}
await browser.close();

const bytes = fs.statSync(page).size;
const figures = [
  ['navigation to the first title screen, ms', firstScreen, kGoals.firstScreenMs],
  ['key to echo on the canvas, ms', toCanvas, kGoals.keyToEchoMs],
  ['key to the next animation frame after the echo, ms', toFrame, kGoals.keyToEchoMs],
];
console.log(`page: ${page}`);
console.log(`runs: ${runs} navigations, ${runs * 2} keys`);
for (const [name, xs, goal] of figures) {
  const verdict = worst(xs) <= goal ? 'met' : median(xs) <= goal ? 'met by the median' : 'NOT met';
  console.log(`${name}: median ${ms(median(xs))}, worst ${ms(worst(xs))} (goal ${goal}: ${verdict})`);
}
console.log(`page size: ${bytes} bytes = ${(bytes / 1024 / 1024).toFixed(2)} MiB (goal 1.5 MiB: ${
    bytes <= kGoals.pageBytes ? 'met' : 'NOT met'})`);
