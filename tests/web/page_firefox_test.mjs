// vesk.html in Debian's Firefox ESR (headless, driven by puppeteer-core over
// WebDriver BiDi; no browser is downloaded): a subset of the Chromium tests.
// The screen fits a small window and a laptop's on whole steps, a design
// typed by keys reaches the parts and the link, text sent without keys types.
// Run by ctest (tests/web/CMakeLists.txt gives the page's path).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {pathToFileURL} from 'node:url';

import {privateBrowserEnv} from './page_support.mjs';

const kSkipped = 77;
const kFirefox = process.env.VESK_FIREFOX || '/usr/bin/firefox-esr';
if (!process.env.VESK_PAGE) throw new Error('VESK_PAGE is not set (ctest sets it)');
const kPageUrl = pathToFileURL(process.env.VESK_PAGE).href;

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  console.log('# SKIP: puppeteer-core is not installed here (npm ci installs it)');
  process.exit(kSkipped);
}
if (!fs.existsSync(kFirefox)) {
  console.log(`# SKIP: no browser at ${kFirefox} (Debian's firefox-esr package)`);
  process.exit(kSkipped);
}

let browser;
let home;
before(async () => {
  home = privateBrowserEnv();
  browser = await puppeteer.launch({browser: 'firefox', executablePath: kFirefox, headless: true, env: home.env});
});
after(async () => {
  await browser?.close();
  home?.remove();
});

async function openPage(width, height) {
  const page = await browser.newPage();
  await page.setViewport({width, height});
  await page.goto(kPageUrl);
  await page.waitForFunction(() => vesk_page.stats.waits === 1 && vesk_page.stats.idle);
  return page;
}

async function press(page, key) {
  const taken = await page.evaluate(() => vesk_page.stats.keysTaken);
  await page.keyboard.press(key);
  await page.waitForFunction((n) => vesk_page.stats.keysTaken > n && vesk_page.stats.idle, {}, taken);
}

const screen = (page) => page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  const d = window.devicePixelRatio;
  return {w: r.width * d, h: r.height * d, roomW: document.documentElement.clientWidth * d,
          roomH: window.innerHeight * d};
});

describe('vesk.html in Firefox ESR', () => {
  test('the screen fits a small window, and a laptop\'s at one whole step on every screen', async () => {
    const small = await openPage(600, 500);
    const fitted = await screen(small);
    assert.ok(fitted.w > 500 && fitted.w <= fitted.roomW && fitted.h <= fitted.roomH, JSON.stringify(fitted));
    await small.close();

    const laptop = await openPage(1366, 768);
    assert.deepEqual(await screen(laptop).then(({w, h}) => [w, h]), [640, 400]);
    for (const key of ['Enter', '1', 'Enter', '1', '2', 'Enter', '5', 'Enter', '1', 'Enter', '5', 'Enter']) {
      await press(laptop, key);
    }
    assert.deepEqual(await screen(laptop).then(({w, h}) => [w, h]), [640, 480]);
    assert.equal(await laptop.evaluate(() => location.hash), '#v1;p;in=12;out=5;i=1;t=5');
    assert.match(await laptop.evaluate(() => document.getElementById('parts').textContent), /^R1 {6}130 Ω\nC1/);
    await laptop.close();
  });

  test('text without key events (an on-screen keyboard, dictation) types into the answer', async () => {
    const page = await openPage(1366, 768);
    for (const key of ['Enter', '2', 'Enter']) await press(page, key);
    const taken = await page.evaluate(() => vesk_page.stats.keysTaken);
    for (const ch of '-15') await page.keyboard.sendCharacter(ch);
    await page.waitForFunction((n) => vesk_page.stats.keysTaken >= n + 3 && vesk_page.stats.idle, {}, taken);
    assert.equal(await page.evaluate(() => document.getElementById('typing').value), '-15');
    await page.close();
  });
});
