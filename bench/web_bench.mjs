// The browser page's figures in headless Chromium (Debian's chromium, through
// playwright-core): the time from navigation to the first complete title
// screen, the time from a key to its echo on the canvas, a paste of 20000
// characters (how long it takes and the longest frame meanwhile), a change in
// the form to the design redone, and the page's size.
// Not a test; see bench/README.md.
//   node bench/web_bench.mjs [PAGE] [--runs N]
// PAGE defaults to the web preset's build/web/share/vesk/web/vesk.html.
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {chromiumOrSkip, launch, pageStats, pressAndSettle} from '../tests/web/page_support.mjs';

const kGoals = {firstScreenMs: 300, keyToEchoMs: 16, pageBytes: 1.5e6, burstMs: 1000, burstFrameMs: 50,
                formChangeMs: 50};
const kBurstChars = 20000;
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
// update that shows it, and to the next animation frame's callback after
// that update (performance.now() there: the callback's own time stamp is the
// frame's start, which can come before the update). Digits typed at the main
// menu's prompt, each rubbed out again.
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
  // The first picture drawn after the key is its echo (later ones are the cursor's blink).
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    put.apply(this, args);
    if (window.benchEchoAt !== 0) return;
    window.benchEchoAt = performance.now();
    requestAnimationFrame(() => { window.benchFrameAt = performance.now(); });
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

// A paste of kBurstChars digits at the input voltage prompt: from the paste
// to the program waiting again with all of them taken, and the longest gap
// between animation frames meanwhile.
await pressAndSettle(tab, 'Escape');
await pressAndSettle(tab, '1');
await pressAndSettle(tab, 'Enter');
const bursts = [];
const burstFrames = [];
for (let i = 0; i < Math.max(3, Math.floor(runs / 4)); ++i) {
  await pressAndSettle(tab, 'Escape');
  const {tookMs, longestFrameMs} = await tab.evaluate((count) => new Promise((resolve) => {
    const start = vesk_page.stats.keysTaken;
    const began = performance.now();
    let last = began;
    let longest = 0;
    const frame = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (vesk_page.stats.idle && vesk_page.stats.keysTaken >= start + count) {
        resolve({tookMs: now - began, longestFrameMs: longest});
      } else {
        requestAnimationFrame(frame);
      }
    };
    const data = new DataTransfer();
    data.setData('text/plain', '1'.repeat(count));
    document.getElementById('typing').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                                                                cancelable: true}));
    requestAnimationFrame(frame);
  }), kBurstChars);
  bursts.push(tookMs);
  burstFrames.push(longestFrameMs);
}

// A change in the form to the design redone: the parts, the review, the
// files and the schematic's picture updated (all before the input event's
// handler returns). The load current stepped through ten values.
await tab.evaluate(() => {
  for (const [id, value] of [['form-input', '12'], ['form-output', '5'], ['form-tolerance', '5']]) {
    document.getElementById(id).value = value;
  }
});
const formChanges = [];
for (let i = 0; i < runs; ++i) {
  formChanges.push(await tab.evaluate((amps) => {
    const field = document.getElementById('form-current');
    const began = performance.now();
    field.value = amps;
    field.dispatchEvent(new Event('input', {bubbles: true}));
    return performance.now() - began;
  }, String(0.1 + (i % 10) * 0.2)));
}
await browser.close();

const bytes = fs.statSync(page).size;
const figures = [
  ['navigation to the first title screen, ms', firstScreen, kGoals.firstScreenMs],
  ['key to echo on the canvas, ms', toCanvas, kGoals.keyToEchoMs],
  ['key to the next animation frame after the echo, ms', toFrame, kGoals.keyToEchoMs],
  [`paste of ${kBurstChars} characters, all taken, ms`, bursts, kGoals.burstMs],
  ['longest frame during that paste, ms', burstFrames, kGoals.burstFrameMs],
  ['form change to the design redone, ms', formChanges, kGoals.formChangeMs],
];
console.log(`page: ${page}`);
console.log(`runs: ${runs} navigations, ${runs * 2} keys`);
for (const [name, xs, goal] of figures) {
  const verdict = worst(xs) <= goal ? 'met' : median(xs) <= goal ? 'met by the median' : 'NOT met';
  console.log(`${name}: median ${ms(median(xs))}, worst ${ms(worst(xs))} (goal ${goal}: ${verdict})`);
}
console.log(`page size: ${bytes} bytes = ${(bytes / 1e6).toFixed(2)} MB (goal 1.5 MB: ${
    bytes <= kGoals.pageBytes ? 'met' : 'NOT met'})`);
