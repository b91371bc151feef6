// vesk.html's screen in windows and on phones of many sizes (Debian's
// Chromium, headless): the screen is never lost, keeps one scale on every
// screen, stands on whole device pixels, grows with the browser's zoom, and
// the keys come back to it from a click anywhere on the stage; the cursor
// holds still when the screen has no focus or the reader asks for less motion.
// Run by ctest (tests/web/CMakeLists.txt gives the page's path).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {pathToFileURL} from 'node:url';

import {chromiumOrSkip, keyPresses, launch, pageStats, pressAndSettle} from './page_support.mjs';

const kSkipped = 77;
if (!process.env.VESK_PAGE) throw new Error('VESK_PAGE is not set (ctest sets it)');
const kPageUrl = pathToFileURL(process.env.VESK_PAGE).href;
const kDesign = '{Enter}1{Enter}12{Enter}5{Enter}1{Enter}5{Enter}';

const chromium = await chromiumOrSkip(kSkipped);
let browser;
before(async () => { browser = await launch(chromium); });
after(async () => { await browser?.close(); });

async function openPage(options, zoom = 1) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  // How Chromium shows its zoom: the window's outer size stays, its CSS size shrinks.
  if (zoom !== 1) {
    await page.addInitScript((z) => {
      Object.defineProperty(window, 'outerWidth', {get: () => Math.round(window.innerWidth * z)});
    }, zoom);
  }
  await page.goto(kPageUrl);
  await page.waitForFunction(() => vesk_page.stats.waits === 1 && vesk_page.stats.idle);
  return {page, context};
}

// The screen in device pixels: its size and where it stands.
function screenBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const d = window.devicePixelRatio;
    return {w: r.width * d, h: r.height * d, x: r.left * d, y: r.top * d};
  });
}

async function typeScript(page, script) {
  for (const press of keyPresses(script)) await pressAndSettle(page, press);
}

const near = (a, b) => Math.abs(a - b) < 0.02;

// Each window: the screen's size in device pixels on the text screens
// (640 x 400 frames) and on the schematic (640 x 480), worked out by hand from
// the rule: the area is the window less a 3 CSS px ring on each side, in
// device pixels; the scale the largest whole one for a 640 x 480 frame, or
// below 1 (and at 1 on screens of 2 device pixels a CSS pixel and more) the
// area's own, the frame's height following in whole pixels; the browser's
// zoom multiplies a whole scale, rounded.
const kWindows = [
  // 540 x 1110 device px less 2 x 5: scale 530 / 640 = 0.828125; 400 and 480 rows become 331 and 397.
  {what: 'a low-end phone', viewport: [360, 740], dpr: 1.5, mobile: true, text: [530, 331], graphics: [530, 397]},
  // 1170 device px less 2 x 9 = 1152: scale 1.8, the whole width.
  {what: 'a phone, portrait', viewport: [390, 844], dpr: 3, mobile: true, text: [1152, 720], graphics: [1152, 864]},
  // 594 x 494: scale 594 / 640 = 0.928125.
  {what: 'a small window', viewport: [600, 500], dpr: 1, text: [594, 371], graphics: [594, 445]},
  {what: 'half a laptop', viewport: [683, 657], dpr: 1, text: [640, 400], graphics: [640, 480]},
  {what: 'a narrow window', viewport: [840, 657], dpr: 1, text: [640, 400], graphics: [640, 480]},
  // 762 / 480 = 1.59: 1.
  {what: 'a laptop', viewport: [1366, 768], dpr: 1, text: [640, 400], graphics: [640, 480]},
  // 994 / 480 = 2.07: 2, on the schematic as on the menus.
  {what: 'a desktop window', viewport: [1400, 1000], dpr: 1, text: [1280, 800], graphics: [1280, 960]},
  // 2148 / 480 = 4.475: 4.
  {what: 'a 4K screen at 200 %', viewport: [1920, 1080], dpr: 2, text: [2560, 1600], graphics: [2560, 1920]},
  {what: 'full HD', viewport: [1920, 1080], dpr: 1, text: [1280, 800], graphics: [1280, 960]},
  // Full HD zoomed to 200 %: the same device pixels, scale 2 x 2 = 4.
  {what: 'full HD at 200 % zoom', viewport: [960, 540], dpr: 2, zoom: 2, text: [2560, 1600],
   graphics: [2560, 1920]},
  // A laptop at 200 % zoom: 1366 x 768 device px less 2 x 6 fit 1 (762 / 480); the screen's
  // own pixels are not dense, so whole steps, 1 x 2 = 2, twice the size at 100 %.
  {what: 'a laptop at 200 % zoom', viewport: [683, 384], dpr: 2, zoom: 2, text: [1280, 800],
   graphics: [1280, 960]},
];

describe('the screen in any window', () => {
  test('every window and phone: the size on the text screens and on the schematic, on whole device pixels',
       async () => {
    for (const w of kWindows) {
      const {page, context} = await openPage({viewport: {width: w.viewport[0], height: w.viewport[1]},
                                               deviceScaleFactor: w.dpr, isMobile: !!w.mobile,
                                               hasTouch: !!w.mobile}, w.zoom ?? 1);
      const title = await screenBox(page);
      await typeScript(page, kDesign);
      const schematic = await screenBox(page);
      await typeScript(page, '{Enter}');
      const menu = await screenBox(page);
      for (const [where, got, want] of [['title', title, w.text], ['schematic', schematic, w.graphics],
                                         ['menu after', menu, w.text]]) {
        const at = `${w.what} (${w.viewport.join(' x ')} @${w.dpr}), ${where}`;
        assert.ok(near(got.w, want[0]) && near(got.h, want[1]), `${at}: ${got.w} x ${got.h}, want ${want.join(' x ')}`);
        assert.ok(near(got.x, Math.round(got.x)) && near(got.y, Math.round(got.y)),
                  `${at}: at ${got.x}, ${got.y}, not on whole device pixels`);
      }
      await context.close();
    }
  });

  test('a click on the black beside the screen gives it the keys back, and the ring shows where they go',
       async () => {
    const {page, context} = await openPage({viewport: {width: 1920, height: 1080}});
    const ring = () => page.evaluate(() => getComputedStyle(document.getElementById('screen-box')).outlineStyle);
    assert.equal(await ring(), 'solid');
    await page.evaluate(() => document.activeElement.blur());
    assert.equal(await ring(), 'none');
    await page.mouse.click(1900, 500);  // the stage's margin, right of the screen
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await pressAndSettle(page, 'Enter');
    assert.equal((await pageStats(page)).waits, 2, 'the key reached the program');
    await context.close();
  });

  test('the cursor blinks only while the screen has the keys and motion is welcome', async () => {
    const cases = [
      {what: 'focused', reducedMotion: 'no-preference', blur: false, blinks: true},
      {what: 'unfocused', reducedMotion: 'no-preference', blur: true, blinks: false},
      {what: 'reduced motion', reducedMotion: 'reduce', blur: false, blinks: false},
    ];
    for (const c of cases) {
      const context = await browser.newContext({reducedMotion: c.reducedMotion});
      const page = await context.newPage();
      await page.clock.install();
      await page.clock.pauseAt(new Date('2030-01-01T00:00:00Z'));
      await page.goto(kPageUrl);
      await page.waitForFunction(() => vesk_page.stats.waits === 1 && vesk_page.stats.idle);
      await pressAndSettle(page, 'Enter');  // the menu: a line is read, the cursor shows
      if (c.blur) await page.evaluate(() => document.activeElement.blur());
      await page.clock.runFor(300);  // settle: a steady cursor is drawn once
      const before = (await pageStats(page)).presents;
      await page.clock.runFor(2000);  // eight half-periods of the blink
      const drawn = (await pageStats(page)).presents - before;
      if (c.blinks) assert.ok(drawn >= 6, `${c.what}: ${drawn} frames in 2 s`);
      else assert.equal(drawn, 0, `${c.what}: the cursor should hold still`);
      await context.close();
    }
  });
});
