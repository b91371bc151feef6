// vesk.html in a real browser (Debian's Chromium, headless), opened from
// file://, held to the native programs for the same keys: at every wait for
// input the canvas equals the window's picture of the console (text screens:
// vesk-test-frames; the graphics screen: vesk-headless's PNG) to the pixel, and
// the live region holds the console's rows; the saved files equal what
// `vesk design` writes; no request leaves the page; an ended program starts
// again at the next key.
// Run by ctest (tests/web/CMakeLists.txt gives the paths in the environment).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {canvasRgb, chromiumOrSkip, differingPixels, keyPresses, launch, pageStats, pressAndSettle, readPalettePng,
        readPpm} from './page_support.mjs';

const kSkipped = 77;
const env = (name) => {
  if (!process.env[name]) throw new Error(`${name} is not set (ctest sets it)`);
  return process.env[name];
};
const kPage = env('VESK_PAGE');
const kBinDir = env('VESK_BIN_DIR');
const kFrames = env('VESK_FRAMES');
const kDriveC = env('VESK_DRIVE_C');
const kPageUrl = pathToFileURL(kPage).href;
const kEnded = 'The program has ended — press any key to start again';

const chromium = await chromiumOrSkip(kSkipped);
const tempRoot = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-web-test-'));
let browser;

before(async () => { browser = await launch(chromium); });
after(async () => {
  await browser?.close();
  fs.rmSync(tempRoot, {recursive: true, force: true});
});

// What the native programs show for a key script: the runner's snapshots
// (rows, mode, PNG of the graphics screen) and the window's text frames.
function nativeRun(script) {
  const dir = fs.mkdtempSync(path.join(tempRoot, 'native-'));
  const run = spawnSync(path.join(kBinDir, 'vesk-headless'),
                        ['--drive-c', kDriveC, '--png-dir', dir, '--keys', script], {encoding: 'utf8'});
  const snapshots = run.stdout.trim().split('\n').map((line) => JSON.parse(line));
  spawnSync(kFrames, [kDriveC, script, dir]);
  const waits = snapshots.filter((s) => s.event === 'read_line' || s.event === 'wait_key');
  return waits.map((s) => ({
    seq: s.seq,
    event: s.event,
    text: s.rows.map((row) => row.replace(/ +$/, '')).join('\n').replace(/\n+$/, ''),
    frame: () => s.mode === 'graphics' ? readPalettePng(s.png)
                                       : readPpm(path.join(dir, String(s.seq).padStart(4, '0') + '.ppm')),
  }));
}

// A fresh page on a stopped clock: the cursor stays in the "on" half of its
// blink, and a pause lasts until the test moves the clock on.
async function openPage({hasTouch = false} = {}) {
  const context = await browser.newContext({viewport: {width: 1400, height: 1000}, acceptDownloads: true, hasTouch});
  const page = await context.newPage();
  const seen = {requests: [], problems: []};
  page.on('request', (request) => seen.requests.push(request.url()));
  page.on('console', (message) => { if (message.type() === 'error') seen.problems.push(message.text()); });
  page.on('pageerror', (error) => seen.problems.push(error.message));
  await page.clock.install();
  await page.clock.pauseAt(new Date('2030-01-01T00:00:00Z'));
  await page.goto(kPageUrl);
  await page.waitForFunction(() => vesk_page.stats.waits === 1 && vesk_page.stats.idle);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'keys go to the screen from the start');
  return {page, context, seen};
}

function assertNothingLeftThePage(seen) {
  const elsewhere = seen.requests.filter((url) => url !== kPageUrl && !/^(data|blob):/.test(url));
  assert.deepEqual(elsewhere, [], 'requests other than the page itself');
  assert.deepEqual(seen.problems, [], 'errors in the page');
}

async function liveText(page) {
  return page.evaluate(() => document.getElementById('screen-text').textContent);
}

// Types the script a key at a time and, at every wait for input, holds the
// page to the native run. Returns the page's figures at the end.
async function typeAndCompare(page, script, {afterPress} = {}) {
  const waits = nativeRun(script);
  // The page counts waits since it was opened, across restarts.
  const first = (await pageStats(page)).waits;
  const checkWait = async (index) => {
    const want = waits[index];
    const where = `wait ${want.seq} (${want.event})`;
    assert.equal(await liveText(page), want.text, `live region at ${where}`);
    const shown = await canvasRgb(page);
    assert.equal(differingPixels(shown, want.frame()), 0, `pixels differing from the window's at ${where}`);
  };
  await checkWait(0);
  for (const press of keyPresses(script)) {
    const {waits: before} = await pageStats(page);
    await pressAndSettle(page, press, afterPress);
    const {waits: now} = await pageStats(page);
    if (now > before && now - first < waits.length) await checkWait(now - first);
  }
  assert.equal((await pageStats(page)).waits - first + 1, waits.length,
               'waits for input in the page and in the native run');
}

async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return {name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path())};
}

function vesk(args) {
  return execFileSync(path.join(kBinDir, 'vesk'), ['--drive-c', kDriveC, ...args]);
}

// One whole design pass and the files saved from it, against `vesk design` with the same answers.
async function designPass(script, designArgs) {
  const {page, context, seen} = await openPage();
  assert.equal(await page.isHidden('#saves'), true, 'no design to save before a pass');
  await typeAndCompare(page, script);
  assert.equal(await page.isVisible('#saves'), true);

  const dir = fs.mkdtempSync(path.join(tempRoot, 'design-'));
  const png = path.join(dir, 'want.png');
  const netlist = path.join(dir, 'want.cir');
  vesk(['design', ...designArgs, '--png', png]);
  vesk(['design', ...designArgs, '--spice', netlist]);
  const json = vesk(['design', ...designArgs, '--json']);

  const saved = {
    png: await download(page, '#save-png'),
    netlist: await download(page, '#save-netlist'),
    json: await download(page, '#save-json'),
  };
  assert.ok(saved.png.bytes.equals(fs.readFileSync(png)), 'saved PNG equals vesk design --png');
  assert.ok(saved.netlist.bytes.equals(fs.readFileSync(netlist)), 'saved netlist equals vesk design --spice');
  assert.equal(saved.json.bytes.toString('utf8'), json.toString('utf8'), 'saved JSON equals vesk design --json');
  assert.deepEqual([saved.png.name, saved.netlist.name, saved.json.name],
                   ['vesk-schematic.png', 'vesk.cir', 'vesk-design.json']);
  assertNothingLeftThePage(seen);
  await context.close();
}

describe('vesk.html from file://', () => {
  test('a positive design pass: screens, live region and the saved files', async () => {
    await designPass('{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}',
                     ['--positive', '--input', '20', '--output', '12', '--current', '1']);
  });

  test('a negative design pass with 5 % resistors', async () => {
    await designPass('{Enter}2{Enter}-20{Enter}-12{Enter}0.5{Enter}5{Enter}',
                     ['--negative', '--input', '-20', '--output', '-12', '--current', '0.5', '--tolerance', '5']);
  });

  test('an answer the rules refuse, then editing keys the browser would take for itself', async () => {
    const {page, context, seen} = await openPage();
    // 12 V in for 20 V out is refused. At the retry the line is edited with keys
    // a browser has uses of its own (F5 reloads, Tab moves the focus, Backspace
    // went back once); the page must hand them all to the program.
    await typeAndCompare(page, '{Enter}1{Enter}12{Enter}20{Enter}{Enter}x{Backspace}25{F5}{Tab}{Left}{Ins}9{Home}{Del}'
                               + '{End}{Ctrl+Left}{F12}{Enter}');
    assertNothingLeftThePage(seen);
    await context.close();
  });

  test('a tap opens the on-screen keyboard, and what it types is taken as keys', async () => {
    const {page, context, seen} = await openPage({hasTouch: true});
    await page.keyboard.press('Enter');
    await page.tap('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    const before = await pageStats(page);
    // What an on-screen keyboard sends: text input events, no key events for the characters.
    await page.keyboard.insertText('2\u20ac');
    await page.waitForFunction((n) => vesk_page.stats.keysTaken === n + 2 && vesk_page.stats.idle,
                               before.keysTaken);
    assert.equal(await page.inputValue('#typing'), '', 'the field is emptied after each input');
    assert.equal((await pageStats(page)).beeps, before.beeps + 1, 'the euro sign, not in code page 437, beeps');
    await pressAndSettle(page, 'Enter');
    const want = nativeRun('{Enter}2{Enter}')[2];
    assert.equal(await liveText(page), want.text, 'selection 2 taken: the negative entry screen');
    assert.equal(differingPixels(await canvasRgb(page), want.frame()), 0);
    assertNothingLeftThePage(seen);
    await context.close();
  });

  test('keys typed while the program still loads are kept', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    // Hold the WebAssembly back until the keys are in.
    await page.addInitScript(() => {
      const instantiate = WebAssembly.instantiate;
      const loaded = new Promise((resolve) => { window.testLoad = resolve; });
      WebAssembly.instantiate = (...args) => loaded.then(() => instantiate(...args));
    });
    await page.goto(kPageUrl);
    for (const press of keyPresses('{Enter}1{Enter}')) await page.keyboard.press(press);
    assert.equal(await page.evaluate(() => vesk_page.stats.waits), 0, 'still loading');
    await page.evaluate(() => window.testLoad());
    await page.waitForFunction(() => vesk_page.stats.waits === 3 && vesk_page.stats.idle);
    assert.equal(await liveText(page), nativeRun('{Enter}1{Enter}')[2].text, 'the positive entry screen');
    await context.close();
  });

  test('the page\'s own policy refuses a request to elsewhere', async () => {
    const {page, context} = await openPage();
    const outcome = await page.evaluate(() => new Promise((resolve) => {
      document.addEventListener('securitypolicyviolation', (event) => resolve(event.effectiveDirective));
      fetch('http://127.0.0.1:9/').catch(() => {});
    }));
    assert.equal(outcome, 'connect-src');
    await context.close();
  });

  test('the program ends, says so, and starts again at the next key', async () => {
    const {page, context, seen} = await openPage();
    const title = nativeRun('')[0];
    const cases = [
      {script: '{Enter}3{Enter}', status: '0'},
      // A number too large stops the program; its message waits for a key after a short pause.
      {script: '{Enter}1e999{Enter}x', status: '255'},
    ];
    for (const {script, status} of cases) {
      await typeAndCompare(page, script, {afterPress: async () => { await page.clock.runFor(1000); }});
      await page.waitForFunction(() => document.documentElement.dataset.exitStatus !== undefined);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.exitStatus), status);
      assert.equal(await page.textContent('#ended'), kEnded);
      assert.equal(await page.isVisible('#ended'), true);
      assert.equal(await page.isHidden('#screen'), true);
      assert.equal(await liveText(page), kEnded);

      const {waits} = await pageStats(page);
      await page.keyboard.press('Enter');
      await page.waitForFunction((n) => vesk_page.stats.waits === n + 1 && vesk_page.stats.idle, waits);
      assert.equal(await page.isVisible('#screen'), true);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      assert.equal(await liveText(page), title.text);
      assert.equal(differingPixels(await canvasRgb(page), title.frame()), 0, 'the title screen again');
    }
    assertNothingLeftThePage(seen);
    await context.close();
  });
});
