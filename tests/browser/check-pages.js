// Opens each page given on the command line (an absolute file path) in headless
// Chromium and prints one JSON line per page: the requests that left file://, the
// console errors and page errors, the canvases and how many of them hold a drawing,
// and the page's visible text. With --screenshots DIR a PNG of each page is saved there.
// Usage: node check-pages.js [--screenshots DIR] page.html...
'use strict';
const path = require('path');
const { chromium } = require('playwright-core');

async function check(browser, file, shots) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  const outside = [];
  const errors = [];
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith('file://')) return route.continue();
    outside.push(url);
    return route.abort();
  });
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('requestfailed', (request) => {
    if (request.url().startsWith('file://')) errors.push('failed: ' + request.url());
  });
  await page.goto('file://' + file, { waitUntil: 'load' });
  // Charts animate: wait until every shown canvas has pixels, then for the animation's end.
  const drawn = () => Array.from(document.querySelectorAll('canvas')).filter((canvas) => {
    if (!canvas.width || !canvas.height) return false;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) return true;
    return false;
  }).length;
  const result = await page.evaluate(`(${drawn.toString()})()`).catch(() => 0);
  let canvases = await page.evaluate(() => document.querySelectorAll('canvas').length);
  let painted = result;
  if (canvases > 0) {
    await page.waitForFunction(`(${drawn.toString()})() > 0`, null, { timeout: 15000 }).catch(() => {});
    await page.waitForTimeout(2500);  // lets the 200-step animations finish for the picture
    painted = await page.evaluate(`(${drawn.toString()})()`);
  }
  const text = await page.evaluate(() => document.body ? document.body.innerText : '');
  const images = await page.evaluate(() => Array.from(document.images).map((img) => ({
    src: img.getAttribute('src'), loaded: img.complete && img.naturalWidth > 0 })));
  if (shots) await page.screenshot({ path: path.join(shots, path.basename(file, '.html') + '.png'), fullPage: true });
  await page.close();
  return { file, outside, errors, canvases, painted, images, text };
}

(async () => {
  const args = process.argv.slice(2);
  let shots = null;
  if (args[0] === '--screenshots') { shots = args[1]; args.splice(0, 2); }
  const browser = await chromium.launch({
    executablePath: process.env.HARBELL_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--allow-file-access-from-files', '--disable-gpu'],
  });
  try {
    for (const file of args) console.log(JSON.stringify(await check(browser, file, shots)));
  } finally {
    await browser.close();
  }
})().catch((error) => { console.error(error); process.exit(2); });
