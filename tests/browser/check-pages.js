// Opens each page given on the command line (an absolute file path) in headless
// Chromium and prints one JSON line per page: the requests that left file://, the
// console errors and page errors, the canvases and how many of them hold a drawing,
// the page's visible text and, on a size page, the labels of a few axis ticks. With
// --screenshots DIR a PNG of each page is saved there. With --hover the mouse then goes
// to every spot of each canvas that shows a tooltip; the line adds each tooltip text seen,
// the most elements a tooltip held and whether the page set window.hbInjected (what a
// test's hostile title tries to do). With --viewport WxH the pages open in a view of that
// size (else 1100x900), and the line's "layout" tells how the page fits it.
// Usage: node check-pages.js [--screenshots DIR] [--viewport WxH] [--hover] page.html...
'use strict';
const path = require('path');
const { chromium } = require('playwright-core');

// Every tooltip the chart script shows, recorded as it changes.
function watchTooltips() {
  window.hbTooltips = { texts: [], elements: 0 };
  new MutationObserver(() => {
    const tip = document.getElementById('divCursor');
    if (!tip || !tip.textContent) return;
    if (!window.hbTooltips.texts.includes(tip.textContent)) window.hbTooltips.texts.push(tip.textContent);
    window.hbTooltips.elements = Math.max(window.hbTooltips.elements, tip.getElementsByTagName('*').length);
  }).observe(document.body, { childList: true, subtree: true, characterData: true });
}

// The points of a canvas where the tooltip changes, found by sending it mouse-move events
// in a 4-pixel grid (in the page: a real mouse would take minutes for the grid).
function tooltipSpots(index) {
  const canvas = document.querySelectorAll('canvas')[index];
  canvas.scrollIntoView({ block: 'start' });
  const rect = canvas.getBoundingClientRect();
  const spots = [];
  let last = '';
  for (let y = 1; y < rect.height; y += 4) {
    for (let x = 1; x < rect.width; x += 4) {
      const at = { clientX: rect.left + x, clientY: rect.top + y, bubbles: true };
      canvas.dispatchEvent(new MouseEvent('mousemove', at));
      const tip = document.getElementById('divCursor');
      const text = tip && tip.style.display !== 'none' ? tip.innerHTML : '';
      if (text && text !== last) spots.push({ x: at.clientX, y: at.clientY });
      last = text;
    }
  }
  return spots;
}

async function hover(page) {
  const count = await page.evaluate(() => document.querySelectorAll('canvas').length);
  const spots = [];
  for (let i = 0; i < count; ++i) spots.push(await page.evaluate(`(${tooltipSpots.toString()})(${i})`));
  // Then the real mouse goes to each spot, its canvas brought to the top of the window again.
  await page.evaluate(`(${watchTooltips.toString()})()`);
  for (let i = 0; i < count; ++i) {
    await page.evaluate((index) => document.querySelectorAll('canvas')[index].scrollIntoView({ block: 'start' }), i);
    for (const spot of spots[i]) {
      await page.mouse.move(spot.x - 30, spot.y - 30);
      await page.mouse.move(spot.x, spot.y, { steps: 3 });
    }
  }
  await page.waitForTimeout(200);  // an error handler of an injected image runs after its load fails
  return page.evaluate(() => ({ tooltips: window.hbTooltips.texts, tooltipElements: window.hbTooltips.elements,
    injected: Boolean(window.hbInjected) }));
}

// A digest of every canvas's pixels.
function canvasDigest() {
  let digest = 0;
  for (const canvas of document.querySelectorAll('canvas')) {
    if (!canvas.width || !canvas.height) continue;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 0; i < data.length; i += 7) digest = (digest * 31 + data[i]) | 0;
  }
  return digest;
}

// Waits until the 200-step animations have ended: the canvases stay the same for three
// looks 300 ms apart (a loaded machine draws fewer frames a second, so no fixed wait
// fits; the chart script records its tooltips only once a chart is drawn whole).
async function untilStill(page) {
  const deadline = Date.now() + 60000;
  let last = await page.evaluate(`(${canvasDigest.toString()})()`);
  for (let same = 0; same < 3 && Date.now() < deadline;) {
    await page.waitForTimeout(300);
    const now = await page.evaluate(`(${canvasDigest.toString()})()`);
    same = now === last ? same + 1 : 0;
    last = now;
  }
}

// How a drawn page fits its view: how far its lowest chart, table or note reaches past
// the view's bottom or right edge (0 when inside), whether the duration rings' inner
// texts share one size and the narrowest gap between the rings' places, whether the
// activity ring stands beside its table, and the size charts' job names as they are set.
function layoutFacts() {
  const boxes = Array.from(document.querySelectorAll('canvas, table, .hb-note, p'))
    .filter((element) => element.offsetWidth > 0 && element.offsetHeight > 0)
    .map((element) => element.getBoundingClientRect());
  const facts = {
    below: Math.max(0, ...boxes.map((box) => Math.ceil(box.bottom - window.innerHeight))),
    beyond: Math.max(0, ...boxes.map((box) => Math.ceil(box.right - window.innerWidth))),
  };
  if (typeof crosstxt1 !== 'undefined' && typeof mydata3 !== 'undefined') {
    const sizes = [mydata1, mydata2, mydata3].map((ring) => ring.shapesInChart[0].fontSize);
    facts.ringTextSizes = sizes;
    facts.ringsInARow = Boolean(hbRoom.row);
    facts.ringTitleSize = hbTitleSize;
    const places = [crosstxt1, crosstxt2, crosstxt3].map((ring) => [ring.spaceLeft, hbWide - ring.spaceRight]);
    facts.ringGap = Math.min(places[1][0] - places[0][1], places[2][0] - places[1][1]);
  }
  const ring = document.getElementById('Activities');
  const table = document.querySelector('table');
  if (ring && table) {
    const a = ring.getBoundingClientRect(), b = table.getBoundingClientRect();
    facts.ringBesideTable = a.right <= b.left && a.top < b.bottom && b.top < a.bottom;
    facts.ringOverTable = !(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top);
  }
  if (typeof data1 !== 'undefined' && typeof opt1 !== 'undefined' && Array.isArray(data1.labels)) {
    facts.jobNames = data1.labels;
    facts.chartsSideBySide = Boolean(hbRoom.side);
  }
  return facts;
}

async function check(browser, file, shots, hovering, viewport) {
  const page = await browser.newPage({ viewport });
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
    await untilStill(page);
    painted = await page.evaluate(`(${drawn.toString()})()`);
  }
  const text = await page.evaluate(() => document.body ? document.body.innerText : '');
  const layout = await page.evaluate(`(${layoutFacts.toString()})()`);
  // A size page's axis labels for ticks a quarter of a megabyte apart.
  const sizeLabels = await page.evaluate(() => typeof bytesToSize === 'function'
    ? [1048576, 1310720, 1572864, 1835008, 2097152].map(bytesToSize) : null);
  const images = await page.evaluate(() => Array.from(document.images).map((img) => ({
    src: img.getAttribute('src'), loaded: img.complete && img.naturalWidth > 0 })));
  if (shots) await page.screenshot({ path: path.join(shots, path.basename(file, '.html') + '.png'), fullPage: true });
  const hovered = hovering && canvases > 0 ? await hover(page) : {};
  await page.close();
  return { file, outside, errors, canvases, painted, images, text, sizeLabels, layout, ...hovered };
}

(async () => {
  const args = process.argv.slice(2);
  let shots = null;
  if (args[0] === '--screenshots') { shots = args[1]; args.splice(0, 2); }
  let viewport = { width: 1100, height: 900 };
  if (args[0] === '--viewport') {
    const [width, height] = args[1].split('x').map(Number);
    viewport = { width, height };
    args.splice(0, 2);
  }
  const hovering = args[0] === '--hover';
  if (hovering) args.shift();
  const browser = await chromium.launch({
    executablePath: process.env.HARBELL_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--allow-file-access-from-files', '--disable-gpu'],
  });
  try {
    for (const file of args) console.log(JSON.stringify(await check(browser, file, shots, hovering, viewport)));
  } finally {
    await browser.close();
  }
})().catch((error) => { console.error(error); process.exit(2); });
