// The picture of the page in docs/page.md: a positive design pass in headless
// Chromium at 1600 x 1000: the schematic at twice its size, the design's tools below.
//   node src/host/web/make_screenshot.mjs PAGE OUT.png
import {pathToFileURL} from 'node:url';

import {chromiumOrSkip, keyPresses, launch, pressAndSettle} from '../../../tests/web/page_support.mjs';

const [page, out] = process.argv.slice(2);
if (!page || !out) {
  console.error('usage: node src/host/web/make_screenshot.mjs PAGE OUT.png');
  process.exit(2);
}
const browser = await launch(await chromiumOrSkip(2));
const tab = await browser.newPage({viewport: {width: 1600, height: 1000}});
await tab.goto(pathToFileURL(page).href);
await tab.waitForFunction(() => vesk_page.stats.waits === 1 && vesk_page.stats.idle);
for (const press of keyPresses('{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}')) await pressAndSettle(tab, press);
await tab.screenshot({path: out});
await browser.close();
