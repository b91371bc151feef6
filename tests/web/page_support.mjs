// What the browser tests and the benchmark share: opening vesk.html in
// Debian's Chromium through playwright-core, typing key scripts into it, and
// reading back its canvas and live region.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

export const kChromium = process.env.VESK_CHROMIUM || '/usr/bin/chromium';

// Resolves to playwright's chromium, or exits with `skipStatus` saying why not.
export async function chromiumOrSkip(skipStatus) {
  let playwright;
  try {
    playwright = await import('playwright-core');
  } catch {
    console.log('# SKIP: playwright-core is not installed here (npm ci installs it)');
    process.exit(skipStatus);
  }
  if (!fs.existsSync(kChromium)) {
    console.log(`# SKIP: no browser at ${kChromium} (Debian's chromium package)`);
    process.exit(skipStatus);
  }
  return playwright.chromium;
}

// A browser's home, configuration, runtime and temporary folders, all in one
// private folder (its sound client would otherwise leave a folder in TMPDIR
// and a link in the real ~/.config). remove() deletes it.
export function privateBrowserEnv() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-browser-'));
  const dirs = {HOME: 'home', XDG_CONFIG_HOME: 'config', XDG_CACHE_HOME: 'cache', XDG_DATA_HOME: 'data',
                XDG_RUNTIME_DIR: 'run', TMPDIR: 'tmp'};
  const env = {...process.env};
  for (const [name, dir] of Object.entries(dirs)) {
    env[name] = path.join(root, dir);
    fs.mkdirSync(env[name], {mode: 0o700});
  }
  return {env, remove: () => fs.rmSync(root, {recursive: true, force: true})};
}

// Chromium in a private environment; closing the browser removes it.
export async function launch(chromium) {
  // Chromium refuses to start its sandbox as root.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const home = privateBrowserEnv();
  const browser = await chromium.launch({executablePath: kChromium, args, env: home.env});
  browser.on('disconnected', home.remove);
  return browser;
}

// The runner's key notation as playwright key presses: {Enter} and the other
// names in braces, every other character for itself.
const kKeyNames = {
  Enter: 'Enter', Esc: 'Escape', Tab: 'Tab', Backspace: 'Backspace', Del: 'Delete', Ins: 'Insert', Home: 'Home',
  End: 'End', Left: 'ArrowLeft', Right: 'ArrowRight', 'Ctrl+Left': 'Control+ArrowLeft', 'Ctrl+C': 'Control+c',
  F1: 'F1', F5: 'F5', F12: 'F12',
};
export function keyPresses(script) {
  const presses = [];
  for (let i = 0; i < script.length; ++i) {
    if (script[i] === '{') {
      const end = script.indexOf('}', i);
      const name = script.slice(i + 1, end);
      if (!(name in kKeyNames)) throw new Error(`no key ${name} in these tests`);
      presses.push(kKeyNames[name]);
      i = end;
    } else {
      presses.push(script[i]);
    }
  }
  return presses;
}

export function pageStats(page) {
  return page.evaluate(() => ({...vesk_page.stats}));
}

// Presses one key and waits until the program has taken it and waits again
// (or has ended), so every screen can be looked at as it stands.
// afterPress(page) runs between the two, for a test that moves the clock on.
export async function pressAndSettle(page, press, afterPress) {
  const before = await pageStats(page);
  await page.keyboard.press(press);
  if (afterPress) await afterPress(page);
  await page.waitForFunction((taken) => vesk_page.stats.keysTaken > taken && vesk_page.stats.idle,
                             before.keysTaken);
}

// The canvas as RGB bytes.
export async function canvasRgb(page) {
  const {width, height, base64} = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return {width: canvas.width, height: canvas.height, base64: btoa(text)};
  });
  return {width, height, rgb: Buffer.from(base64, 'base64')};
}

// A binary PPM (P6, 255) as written by vesk-test-frames.
export function readPpm(path) {
  const data = fs.readFileSync(path);
  const header = data.subarray(0, 20).toString('latin1').match(/^P6\n(\d+) (\d+)\n255\n/);
  return {width: Number(header[1]), height: Number(header[2]), rgb: data.subarray(header[0].length)};
}

// A palette PNG as vesk-headless writes it (4 bits a pixel, rows unfiltered), as RGB bytes.
export function readPalettePng(path) {
  const data = fs.readFileSync(path);
  let at = 8;
  let width = 0;
  let height = 0;
  let palette = null;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.subarray(at + 4, at + 8).toString('latin1');
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 4 || body[9] !== 3) throw new Error(`${path}: not a 4-bit palette PNG`);
    }
    if (type === 'PLTE') palette = body;
    if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(idat));
  const rowBytes = 1 + width / 2;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    if (rows[y * rowBytes] !== 0) throw new Error(`${path}: row ${y} is filtered`);
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * rowBytes + 1 + (x >> 1)];
      const index = x % 2 === 0 ? byte >> 4 : byte & 0x0F;
      palette.copy(rgb, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  }
  return {width, height, rgb};
}

export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return a.width * a.height;
  let count = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) ++count;
  }
  return count;
}
