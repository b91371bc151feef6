// vesk.html and the keyboards, readers and browsers it meets (Debian's
// Chromium, headless): only committed text reaches the program, pastes and
// panels type, the browser keeps the keys the program has no use for, a burst
// of keys leaves the tab its frames, the page refuses to run in another page's
// frame or without WebAssembly, and axe-core finds nothing on any state.
// Run by ctest (tests/web/CMakeLists.txt gives the page's path).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {chromiumOrSkip, keyPresses, launch, pageStats, pressAndSettle} from './page_support.mjs';

const kSkipped = 77;
if (!process.env.VESK_PAGE) throw new Error('VESK_PAGE is not set (ctest sets it)');
const kPageUrl = pathToFileURL(process.env.VESK_PAGE).href;

const chromium = await chromiumOrSkip(kSkipped);
const tempRoot = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-web-input-'));
let browser;
before(async () => { browser = await launch(chromium); });
after(async () => {
  await browser?.close();
  fs.rmSync(tempRoot, {recursive: true, force: true});
});

async function openPage(options = {}) {
  const context = await browser.newContext({viewport: {width: 1366, height: 768}, ...options});
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(kPageUrl);
  await page.waitForFunction(() => vesk_page.stats.waits === 1 && vesk_page.stats.idle);
  return {page, context, problems};
}

async function typeScript(page, script) {
  for (const press of keyPresses(script)) await pressAndSettle(page, press);
}

// Waits until the program has taken `count` more keys than `before` and waits again.
function settled(page, before, count) {
  return page.waitForFunction(([n, c]) => vesk_page.stats.keysTaken >= n + c && vesk_page.stats.idle,
                              [before.keysTaken, count]);
}

const field = (page) => page.inputValue('#typing');
const screenText = (page) => page.textContent('#screen-text');

// Text events as keyboards without keys send them, each case from the input
// voltage prompt: what it does, then the line the program holds and how many
// keys it took.
const kTextInput = [
  {what: 'an input method composing "12" and committing it', keys: 2, line: '12',
   send: async (page, cdp) => {
     await cdp.send('Input.imeSetComposition', {text: '1', selectionStart: 1, selectionEnd: 1});
     await cdp.send('Input.imeSetComposition', {text: '12', selectionStart: 2, selectionEnd: 2});
     await cdp.send('Input.insertText', {text: '12'});
   }},
  {what: 'a composition given up', keys: 0, line: '',
   send: async (page, cdp) => {
     await cdp.send('Input.imeSetComposition', {text: 'M', selectionStart: 1, selectionEnd: 1});
     await cdp.send('Input.imeSetComposition', {text: '', selectionStart: 0, selectionEnd: 0});
   }},
  {what: 'an emoji panel or dictation: text with no key events', keys: 3, line: '12½',
   send: (page) => page.keyboard.insertText('12½')},
  {what: 'a paste', keys: 4, line: '13.5',
   send: (page) => page.evaluate(() => {
     const data = new DataTransfer();
     data.setData('text/plain', '13.5');
     document.getElementById('typing').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data,
                                                                                 bubbles: true, cancelable: true}));
   })},
  {what: 'an on-screen keyboard\'s backspace (no key code of its own)', keys: 3, line: '1',
   send: async (page) => {
     await page.keyboard.insertText('12');
     await page.evaluate(() => document.getElementById('typing').dispatchEvent(
         new InputEvent('input', {inputType: 'deleteContentBackward', bubbles: true})));
   }},
];

describe('keyboards, readers and browsers', () => {
  test('text without keys: only what is committed is typed, once', async () => {
    const {page, context, problems} = await openPage();
    const cdp = await context.newCDPSession(page);
    await typeScript(page, '{Enter}1{Enter}');
    for (const c of kTextInput) {
      const before = await pageStats(page);
      await c.send(page, cdp);
      if (c.keys > 0) await settled(page, before, c.keys);
      assert.equal((await pageStats(page)).keysTaken - before.keysTaken, c.keys, `${c.what}: keys taken`);
      assert.equal(await field(page), c.line, `${c.what}: the line`);
      await typeScript(page, '{Esc}');  // clears the line for the next case
    }
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a pasted line break is Enter: the answer is taken and the next one typed', async () => {
    const {page, context} = await openPage();
    await typeScript(page, '{Enter}1{Enter}');
    const before = await pageStats(page);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '12\r\n5');
      document.getElementById('typing').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data,
                                                                                  bubbles: true, cancelable: true}));
    });
    await settled(page, before, 4);
    assert.equal(await field(page), '5', 'the next answer, being typed');
    assert.match(await screenText(page), /Input voltage \(in volts\)= 12\n\nRegulated output voltage \(in volts\)=$/m);
    await context.close();
  });

  test('the browser keeps every key the program has no use for', async () => {
    const {page, context} = await openPage();
    await typeScript(page, '{Enter}1{Enter}');
    await page.evaluate(() => {
      window.seen = [];
      window.marker = 'still this page';
      addEventListener('keydown', (e) => {
        if (!['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) window.seen.push(e.defaultPrevented);
      });
    });
    // The key, and whether the page keeps the browser from acting on it.
    const keys = [
      ['F1', false], ['F5', false], ['F6', false], ['F10', false], ['F11', false], ['F12', false],
      ['Shift+F10', false], ['Alt+d', false], ['Alt+f', false], ['Alt+1', false], ['Control+Shift+C', false],
      ['Control+r', false], ['Control+l', false], ['Control+v', false], ['Alt+ArrowLeft', false],
      ['Shift+Tab', false],
      ['a', true], ['Enter', true], ['Backspace', true], ['Tab', true], ['Escape', true], ['Home', true],
      ['ArrowLeft', true], ['Control+ArrowLeft', true], ['Insert', true], ['Delete', true],
    ];
    for (const [press, prevented] of keys) {
      await page.evaluate(() => { document.getElementById('typing').focus(); window.seen.length = 0; });
      await page.keyboard.press(press);
      assert.deepEqual(await page.evaluate(() => window.seen), [prevented], press);
    }
    assert.equal(await page.evaluate(() => window.marker), 'still this page', 'nothing reloaded the page');
    await context.close();
  });

  test('a burst of 20000 pasted characters is taken in slices, drawn once a frame', async () => {
    const {page, context} = await openPage();
    await typeScript(page, '{Enter}1{Enter}');
    const before = await pageStats(page);
    const frames = await page.evaluate(() => new Promise((resolve) => {
      let frames = 0;
      const count = () => { frames += 1; if (!(vesk_page.stats.idle && vesk_page.stats.keysTaken >= start + 20000)) requestAnimationFrame(count); else resolve(frames); };
      const start = vesk_page.stats.keysTaken;
      const data = new DataTransfer();
      data.setData('text/plain', '1'.repeat(20000));
      document.getElementById('typing').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data,
                                                                                  bubbles: true, cancelable: true}));
      requestAnimationFrame(count);
    }));
    const after = await pageStats(page);
    assert.equal(after.keysTaken - before.keysTaken, 20000);
    // The line holds 255 characters; each one more beeps.
    assert.equal(after.beeps - before.beeps, 20000 - 255);
    assert.equal(await field(page), '1'.repeat(255));
    assert.ok(after.slices > 1, `the browser got its turn ${after.slices - before.slices} times`);
    assert.ok(frames >= 2, `${frames} animation frames ran while the keys were taken`);
    assert.ok(after.presents - before.presents <= frames + 1, 'no more pictures than frames');
    await context.close();
  });

  test('in another page\'s frame the page does not run', async () => {
    const outer = path.join(tempRoot, 'framing.html');
    fs.writeFileSync(outer, `<!DOCTYPE html><iframe src="${kPageUrl}" width="800" height="600"></iframe>`);
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(pathToFileURL(outer).href);
    const frame = page.frames().find((f) => f.url() === kPageUrl);
    await frame.waitForFunction(() => document.documentElement.dataset.ready === 'runtime');
    assert.equal(await frame.evaluate(() => vesk_page.stats.waits), 0, 'the program never started');
    assert.match(await frame.textContent('#notice'), /only as a page of its own/);
    assert.equal(await frame.isVisible('#notice'), true);
    assert.equal(await frame.isHidden('#screen-box'), true);
    await context.close();
  });

  test('without WebAssembly, or without scripts, the page says why instead of staying black', async () => {
    const noWasm = await browser.newContext();
    const page = await noWasm.newPage();
    await page.addInitScript(() => { delete window.WebAssembly; });
    await page.goto(kPageUrl);
    assert.match(await page.textContent('#notice'), /runs no WebAssembly/);
    assert.equal(await page.isVisible('#notice'), true);
    await noWasm.close();

    const noScript = await browser.newContext({javaScriptEnabled: false});
    const quiet = await noScript.newPage();
    await quiet.goto(kPageUrl);
    assert.match(await quiet.textContent('noscript'), /scripts are turned off/);
    await noScript.close();
  });

  test('axe-core finds nothing on any state of the page', async () => {
    const axe = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
    // axe comes in as a script of its own, which the page's policy would refuse.
    const {page, context} = await openPage({bypassCSP: true});
    await page.addScriptTag({path: axe});
    const states = [
      ['title', ''], ['menu', '{Enter}'], ['entry', '1{Enter}'], ['refusal', '70{Enter}'],
      ['schematic and the design\'s tools', '{Enter}12{Enter}5{Enter}1{Enter}5{Enter}'],
    ];
    const check = async (state) => {
      const found = await page.evaluate(async () => (await axe.run(document)).violations.map(
          (v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(found, [], state);
    };
    for (const [state, keys] of states) {
      await typeScript(page, keys);
      await check(state);
    }
    await page.keyboard.press('Enter');
    await typeScript(page, '3{Enter}');
    await page.waitForFunction(() => document.documentElement.dataset.exitStatus !== undefined);
    await check('ended');
    await context.close();
  });
});
