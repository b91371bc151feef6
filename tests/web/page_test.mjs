// vesk.html in a real browser (Debian's Chromium, headless), opened from
// file://, held to the native programs for the same keys: at every wait for
// input the canvas equals the window's picture of the console (text screens:
// vesk-test-frames; the graphics screen: vesk-headless's PNG) to the pixel, and
// the screen's text for readers holds the console's rows; the live region
// says what changed; the saved files equal what `vesk design` writes; no
// request leaves the page; an ended program starts again at the next key.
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
    // As a reader is to hear the rows: box drawing and blocks (U+2500..U+259F) as blanks, runs of blanks as one.
    text: s.rows.map((row) => row.replace(/[\u2500-\u259F]/g, ' ').replace(/ +/g, ' ').trim()).join('\n')
      .replace(/\n+$/, ''),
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
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'keys go to the screen from the start');
  return {page, context, seen};
}

function assertNothingLeftThePage(seen) {
  const elsewhere = seen.requests.filter((url) => url !== kPageUrl && !/^(data|blob):/.test(url));
  assert.deepEqual(elsewhere, [], 'requests other than the page itself');
  assert.deepEqual(seen.problems, [], 'errors in the page');
}

async function screenText(page) {
  return page.evaluate(() => document.getElementById('screen-text').textContent);
}

async function liveText(page) {
  return page.evaluate(() => document.getElementById('announce').textContent);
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
    assert.equal(await screenText(page), want.text, `screen text at ${where}`);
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

// The exports carry the day they were made: the page's stopped clock's, 2030-01-01.
function vesk(args) {
  return execFileSync(path.join(kBinDir, 'vesk'), ['--drive-c', kDriveC, ...args],
                      {env: {...process.env, SOURCE_DATE_EPOCH: String(Date.UTC(2030, 0, 1) / 1000)}});
}

// One whole design pass and the files saved from it, against `vesk design`
// with the same answers: every file, the parts and the review, and the names
// the downloads carry.
async function designPass(script, designArgs, stem) {
  const {page, context, seen} = await openPage();
  assert.equal(await page.isHidden('#tools'), true, 'no design to save before a pass');
  await typeAndCompare(page, script);
  assert.equal(await page.isVisible('#tools'), true);

  const dir = fs.mkdtempSync(path.join(tempRoot, 'design-'));
  const want = (name) => path.join(dir, name);
  const parts = vesk(['design', ...designArgs, '--png', want('png'), '--svg', want('svg'), '--spice', want('cir'),
                      '--kicad-sch', want('sch'), '--kicad-net', want('x.net'), '--bom', want('csv')]).toString();
  const json = vesk(['design', ...designArgs, '--json']);
  const review = vesk(['design', ...designArgs, '--report']).toString();

  const files = [
    ['#save-png', '.png', 'png'], ['#save-svg', '.svg', 'svg'], ['#save-netlist', '.cir', 'cir'],
    ['#save-kicad-sch', '.kicad_sch', 'sch'], ['#save-kicad-net', '.net', 'x.net'], ['#save-bom', '-bom.csv', 'csv'],
  ];
  for (const [button, suffix, name] of files) {
    const saved = await download(page, button);
    assert.equal(saved.name, stem + suffix);
    assert.ok(saved.bytes.equals(fs.readFileSync(want(name))), `${button} saves what vesk design writes`);
  }
  const savedJson = await download(page, '#save-json');
  assert.equal(savedJson.name, stem + '.json');
  assert.equal(savedJson.bytes.toString('utf8'), json.toString('utf8'), 'saved JSON equals vesk design --json');
  assert.equal(await page.textContent('#parts'), parts, 'the parts as vesk design prints them');
  // --report prints the parts, then the review.
  assert.equal(parts + await page.textContent('#review'), review, 'the review as vesk design --report prints it');
  assertNothingLeftThePage(seen);
  await context.close();
}

describe('vesk.html from file://', () => {
  test('a positive design pass: screens, live region and the saved files', async () => {
    await designPass('{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}',
                     ['--positive', '--input', '20', '--output', '12', '--current', '1'], 'vesk-pos-20V-12V-1A');
  });

  test('a negative design pass with 5 % resistors', async () => {
    await designPass('{Enter}2{Enter}-20{Enter}-12{Enter}0.5{Enter}5{Enter}',
                     ['--negative', '--input', '-20', '--output', '-12', '--current', '0.5', '--tolerance', '5'],
                     'vesk-neg-20V-12V-0.5A');
  });

  test('an answer the rules refuse, then editing keys the browser would take for itself', async () => {
    const {page, context, seen} = await openPage();
    // 12 V in for 20 V out is refused. At the retry the line is edited with keys
    // a browser has uses of its own in a text field (Tab moves the focus,
    // Backspace went back once, Home and End move its caret); the page must
    // hand them all to the program.
    await typeAndCompare(page, '{Enter}1{Enter}12{Enter}20{Enter}{Enter}x{Backspace}25{Tab}{Left}{Ins}9{Home}{Del}'
                               + '{End}{Ctrl+Left}{Enter}');
    assertNothingLeftThePage(seen);
    await context.close();
  });

  test('what a screen reader hears: the field echoes the line, the live region what changed', async () => {
    const {page, context, seen} = await openPage();
    const label = await page.evaluate(() => {
      const field = document.getElementById('typing');
      return {tag: field.tagName, label: field.getAttribute('aria-label'), inMain: !!field.closest('main'),
              liveInMain: !!document.getElementById('announce').closest('main'),
              politeness: document.getElementById('announce').getAttribute('aria-live'),
              canvasHidden: document.getElementById('screen').getAttribute('aria-hidden')};
    });
    assert.deepEqual(label, {tag: 'INPUT', label: 'Your answer to the program', inMain: true, liveInMain: true,
                             politeness: 'polite', canvasHidden: 'true'});
    // Each step: the keys, then what the live region holds (null: as it was),
    // the field's value and where its caret stands (the program's cursor).
    const steps = [
      ['{Enter}1{Enter}', 'POSITIVE REGULATION\nInput voltage (in volts)=\n'
                          + 'Provide the required parameters then <ENTER>; <M> for MAIN MENU', ''],
      ['7', null, '7', 1],
      ['0', null, '70', 2],
      ['{Left}', null, '70', 1],
      ['{Enter}', 'Input voltage can\'t be more then 60 Vdc.\nPress <ENTER> to try agian.', ''],
      ['{Enter}', 'Input voltage (in volts)=', ''],
      ['12{Enter}', 'Regulated output voltage (in volts)=', ''],
    ];
    let heard = await liveText(page);
    for (const [keys, says, field, caret] of steps) {
      for (const press of keyPresses(keys)) await pressAndSettle(page, press);
      const now = await liveText(page);
      assert.equal(now, says ?? heard, `live region after ${keys}`);
      assert.equal(await page.inputValue('#typing'), field, `field after ${keys}`);
      if (caret !== undefined) {
        assert.equal(await page.evaluate(() => document.getElementById('typing').selectionStart), caret);
      }
      heard = now;
    }
    assert.doesNotMatch(heard, /[\u2500-\u259F]/);
    assertNothingLeftThePage(seen);
    await context.close();
  });

  test('a link shows its design and the address holds the design shown, as vesk design reads and prints them',
       async () => {
    // Seeded random designs that the screens accept (vesk design says which).
    let seed = 20270101;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const designs = [];
    while (designs.length < 3) {
      const positive = random() < 0.5;
      const sign = positive ? 1 : -1;
      const vin = Math.round((8 + random() * 50) * 10) / 10;
      const vout = Math.round((2 + random() * (vin - 6)) * 10) / 10;
      const amps = [0.05, 0.1, 0.5, 1, 2][Math.floor(random() * 5)];
      const tolerance = ['1', '5', '10', ''][Math.floor(random() * 4)];
      const link = `#v1;${positive ? 'p' : 'n'};in=${sign * vin};out=${sign * vout};i=${amps}`
                   + (tolerance ? `;t=${tolerance}` : '');
      const run = spawnSync(path.join(kBinDir, 'vesk'), ['--drive-c', kDriveC, 'design', '--link', link, '--print-link'],
                            {encoding: 'utf8'});
      if (run.status === 0) designs.push({link, printed: run.stdout.trim()});
    }
    for (const {link, printed} of designs) {
      // The printed link gives the same design again.
      assert.equal(spawnSync(path.join(kBinDir, 'vesk'), ['--drive-c', kDriveC, 'design', '--link', printed,
                                                          '--print-link'], {encoding: 'utf8'}).stdout.trim(), printed);
      const context = await browser.newContext({acceptDownloads: true});
      const page = await context.newPage();
      await page.goto(kPageUrl + link);
      await page.waitForFunction(() => !document.getElementById('tools').hidden && vesk_page.stats.idle);
      assert.equal(await page.evaluate(() => location.hash), printed, `the address after opening ${link}`);
      const saved = await download(page, '#save-json');
      assert.equal(saved.bytes.toString('utf8'), vesk(['design', '--link', link, '--json']).toString('utf8'), link);
      await context.close();
    }
  });

  test('a link the screens refuse stops at the screen\'s own refusal; one of another form is said so', async () => {
    const cases = [
      {link: '#v1;p;in=70;out=5;i=1', says: 'Input voltage can\'t be more then 60 Vdc.\nPress <ENTER> to try agian.'},
      {link: '#v1;n;in=-12;out=-11;i=1',
       says: 'Should be at least 3 volts less then supply voltage.\nPress <ENTER> to try agian.'},
      {link: '#v9;p', problem: /not a version 1 design link/},
      {link: '#v1;p;in=12;volts=5', problem: /no field 'volts'/},
    ];
    for (const c of cases) {
      const context = await browser.newContext();
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(kPageUrl + c.link);
      await page.waitForFunction(() => document.documentElement.dataset.ready === 'runtime');
      await page.waitForFunction(() => vesk_page.stats.idle);
      if (c.problem) {
        assert.match(await page.textContent('#link-problem'), c.problem);
        assert.equal((await pageStats(page)).waits, 1, 'the title screen waits as usual');
      } else {
        assert.equal(await liveText(page), c.says, c.link);
        assert.equal(await page.isHidden('#tools'), true);
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test('the form beside the console: the screen\'s rules and refusals, the same design, the answers shared',
       async () => {
    const {page, context, seen} = await openPage();
    // Each change: the field, what is typed, then the refusal beside each field
    // (none yet beside a question not answered).
    const steps = [
      ['#form-input', '70', ["Input voltage can't be more then 60 Vdc.", '', '', '']],
      ['#form-input', '12', ['', '', '', '']],
      ['#form-output', '11', ['', 'Should be at least 3 volts less then supply voltage.', '', '']],
      ['#form-output', '5', ['', '', '', '']],
      ['#form-current', 'M', ['', '', 'An answer beginning with M asks for the MAIN MENU.', '']],
      ['#form-current', '1', ['', '', '', '']],
    ];
    for (const [field, typed, refusals] of steps) {
      await page.fill(field, typed);
      assert.deepEqual(await page.$$eval('.refusal', (spans) => spans.map((s) => s.textContent)), refusals,
                       `${field} = ${typed}`);
    }
    assert.equal(await page.isVisible('#tools'), true, 'all taken: the design is there at once');
    await page.fill('#form-tolerance', '5');
    const args = ['--positive', '--input', '12', '--output', '5', '--current', '1', '--tolerance', '5'];
    assert.equal(await page.textContent('#parts'), vesk(['design', ...args]).toString());
    assert.equal((await download(page, '#save-json')).bytes.toString(), vesk(['design', ...args, '--json']).toString());
    assert.equal(await page.evaluate(() => location.hash), '#v1;p;in=12;out=5;i=1;t=5');

    // A design on the console puts its answers in the form.
    await page.focus('#typing');
    for (const press of keyPresses('{Enter}2{Enter}-20{Enter}-12{Enter}0.5{Enter}10{Enter}')) {
      await pressAndSettle(page, press);
    }
    assert.deepEqual(await page.evaluate(() => [document.getElementById('form').elements.polarity.value,
                                                ...['input', 'output', 'current', 'tolerance'].map(
                                                    (n) => document.getElementById('form-' + n).value)]),
                     ['n', '-20', '-12', '0.5', '10']);
    assertNothingLeftThePage(seen);
    await context.close();
  });

  test('a tap opens the on-screen keyboard, and what it types is taken as keys', async () => {
    const {page, context, seen} = await openPage({hasTouch: true});
    await page.keyboard.press('Enter');
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#screen-box');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    const before = await pageStats(page);
    // What an on-screen keyboard sends: text input events, no key events for the characters.
    await page.keyboard.insertText('2\u20ac');
    await page.waitForFunction((n) => vesk_page.stats.keysTaken === n + 2 && vesk_page.stats.idle,
                               before.keysTaken);
    assert.equal(await page.inputValue('#typing'), '2', 'the field holds the line as the program has it');
    assert.equal((await pageStats(page)).beeps, before.beeps + 1, 'the euro sign, not in code page 437, beeps');
    await pressAndSettle(page, 'Enter');
    const want = nativeRun('{Enter}2{Enter}')[2];
    assert.equal(await screenText(page), want.text, 'selection 2 taken: the negative entry screen');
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
    assert.equal(await screenText(page), nativeRun('{Enter}1{Enter}')[2].text, 'the positive entry screen');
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
      // Said once: the note has the focus, the live region is quiet.
      assert.equal(await page.evaluate(() => document.activeElement.id), 'ended');
      assert.equal(await liveText(page), '');
      // Tab and Shift+Tab leave for the buttons rather than start again.
      await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.documentElement.dataset.exitStatus), status);
      await page.focus('#ended');

      const {waits} = await pageStats(page);
      await page.keyboard.press('Enter');
      await page.waitForFunction((n) => vesk_page.stats.waits === n + 1 && vesk_page.stats.idle, waits);
      assert.equal(await page.isVisible('#screen'), true);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
      assert.equal(await screenText(page), title.text);
      assert.equal(differingPixels(await canvasRgb(page), title.frame()), 0, 'the title screen again');
    }
    assertNothingLeftThePage(seen);
    await context.close();
  });
});
