// The web version in a real browser: Debian's Chromium, headless, driven by playwright-core,
// the page served on 127.0.0.1 from build/web. WebGL 2 comes from Chromium's software GL
// (SwiftShader) under the default headless flags.
//
//   node tests/web/browser_test.mjs BUILD_WEB_FOLDER
//
// It gives the name a first start asks for, waits for the main menu and checks the pixels of
// its PLAY button (the name panel must not come back after a reload), opens the settings, turns
// the music off and picks the medium quality, reloads the page and then restarts the browser on
// the same profile and finds both kept, starts level 1 and checks that holding W moves the view.
// Any page error or console error fails it. It prints the figures the README quotes: time to the
// first frame and frames per second in the menu and in level 1, at 1280x720.
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';

import { serve } from '../../web/serve.mjs';

const require = createRequire(resolve(process.env.IRONMANE_NODE_MODULES || 'node_modules', 'x.js'));
const { chromium } = require('playwright-core');

const folder = process.argv[2] || 'build/web';
const chromiumPath = process.env.IRONMANE_CHROMIUM || '/usr/bin/chromium';
const kWidth = 1280;
const kHeight = 720;

// --- screenshots as pixels (Chromium's PNGs: 8-bit RGB or RGBA, not interlaced) -------------
function decodePng(buf) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8], colour = data[9], interlace = data[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
        throw new Error(`unexpected PNG format (depth ${depth}, colour ${colour})`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 3; ++k) px[(y * width + x) * 3 + k] = line[x * channels + k];
    prev = line;
  }
  return { width, height, px };
}

function pixel(img, x, y) {
  const i = (y * img.width + x) * 3;
  return [img.px[i], img.px[i + 1], img.px[i + 2]];
}

// How many pixels of the box are the interface's amber (ticks, the PLAY button).
function amberCount(img, x0, y0, x1, y1) {
  let n = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const [r, g, b] = pixel(img, x, y);
      if (r > 170 && g > 110 && g < 215 && b < 90 && r > g) ++n;
    }
  return n;
}

// Mean absolute difference of two screenshots over a box.
function difference(a, b, x0, y0, x1, y1) {
  let sum = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const p = pixel(a, x, y), q = pixel(b, x, y);
      sum += Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]);
    }
  return sum / ((x1 - x0) * (y1 - y0) * 3);
}

// --- the run ------------------------------------------------------------------------------------
const problems = [];
const figures = {};
let step = 'start';
const log = (line) => console.log(`web: ${line}`);

function watch(page) {
  page.on('pageerror', (e) => problems.push(`page error during "${step}": ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error during "${step}": ${m.text()}`);
  });
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()} for ${r.url()} during "${step}"`);
  });
}

async function shot(page) {
  return decodePng(await page.screenshot());
}

async function until(page, what, test, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let img;
  while (Date.now() < end) {
    img = await shot(page);
    if (test(img)) return img;
    await page.waitForTimeout(250);
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function framesPerSecond(page, seconds) {
  const count = () => page.evaluate(() => Module._ironmane_frames_presented());
  const n0 = await count(), t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const n1 = await count(), t1 = Date.now();
  return ((n1 - n0) * 1000) / (t1 - t0);
}

// The main menu's PLAY button (reference layout, 1280x720): amber across its face.
const menuShown = (img) => amberCount(img, 470, 285, 810, 355) > 15000;
// The settings panel's check boxes: sound effects, music; low, medium quality.
const kBoxes = { effects: [313, 240], music: [313, 300], low: [693, 240], medium: [693, 300] };
const ticked = (img, box) =>
  amberCount(img, kBoxes[box][0], kBoxes[box][1], kBoxes[box][0] + 42, kBoxes[box][1] + 42) > 40;
const settingsShown = (img) => ticked(img, 'effects');

async function openPage(context, url) {
  const page = context.pages()[0] || (await context.newPage());
  watch(page);
  await page.goto(url);
  await firstFrame(page);
  return page;
}

// The first frame, or the page's own message when the game cannot start.
async function firstFrame(page) {
  await page.waitForFunction(
      () => window.ironmaneStats &&
            (window.ironmaneStats.firstFrameMs || document.querySelector('#cover.failed')),
      null, { timeout: 90000 });
  const failed = await page.evaluate(
      () => document.querySelector('#cover.failed') &&
            document.getElementById('status').textContent);
  if (failed) throw new Error(`the page says: ${failed}`);
}

async function openSettings(page) {
  await page.mouse.click(640, 420);
  return until(page, 'the settings panel', settingsShown, 10000);
}

async function closeSettings(page) {
  await page.mouse.click(640, 567);
  await until(page, 'the main menu after the settings', menuShown, 10000);
}

async function expectKept(page, when) {
  await until(page, `the main menu ${when}`, menuShown, 60000);
  const img = await openSettings(page);
  if (ticked(img, 'music')) problems.push(`${when}: the music is on again`);
  if (!ticked(img, 'medium') || ticked(img, 'low'))
    problems.push(`${when}: the quality is not medium any more`);
  await closeSettings(page);
}

const profile = mkdtempSync(join(tmpdir(), 'ironmane-web-profile-'));
const server = await serve(folder, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const launch = () =>
  chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: kWidth, height: kHeight },
    args: ['--autoplay-policy=no-user-gesture-required'],
  });

let context;
try {
  step = 'first load';
  context = await launch();
  let page = await openPage(context, url);
  figures.firstFrameMs = await page.evaluate(() => window.ironmaneStats.firstFrameMs);
  const gl = await page.evaluate(() => {
    const c = document.createElement('canvas').getContext('webgl2');
    const info = c && c.getExtension('WEBGL_debug_renderer_info');
    return c ? (info ? c.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'WebGL 2') : null;
  });
  log(`WebGL 2 renderer: ${gl}`);

  // A first start asks for the player's name: typed through SDL's text input, Return confirms.
  step = 'name panel';
  await until(page, 'the name panel of a first start', (i) => amberCount(i, 425, 457, 615, 517) > 6000,
              60000);
  // The panel takes typing only once it has opened, and SDL only once a frame has seen the
  // field take the focus: type until the field shows it.
  const field = [385, 285, 895, 347];
  for (let attempt = 1;; ++attempt) {
    const before = await shot(page);
    await page.mouse.click(640, 315);
    await page.waitForTimeout(750);
    await page.keyboard.type('Aigerim', { delay: 60 });
    await page.waitForTimeout(500);
    if (difference(before, await shot(page), ...field) > 1.5) break;
    if (attempt === 8) throw new Error('the name field shows nothing typed');
    await page.waitForTimeout(1000);
  }
  await page.keyboard.press('Enter');

  step = 'main menu';
  const menu = await until(page, 'the main menu', menuShown, 60000);
  const play = pixel(menu, 520, 330);
  log(`main menu up; PLAY button pixel rgb(${play.join(',')})`);
  figures.menuFps = await framesPerSecond(page, 3);

  step = 'settings';
  let img = await openSettings(page);
  if (!ticked(img, 'music') || !ticked(img, 'low'))
    throw new Error('a fresh profile should start with the music on and the low quality');
  const saves = await page.evaluate(() => Module.ironmaneSaves || 0);
  await page.mouse.click(333, 320);  // music off
  await page.mouse.click(713, 320);  // medium quality
  img = await until(page, 'music off and medium quality ticked',
                    (i) => !ticked(i, 'music') && ticked(i, 'medium') && !ticked(i, 'low'), 10000);
  // The settings reach the browser's storage within a fraction of a second.
  await page.waitForFunction((n) => (Module.ironmaneSaves || 0) > n, saves, { timeout: 5000 });
  await page.waitForTimeout(2500);  // the quality is applied while its notice shows
  await closeSettings(page);

  step = 'reload';
  await page.reload();
  await firstFrame(page);
  await expectKept(page, 'after a reload');

  step = 'browser restart';
  await context.close();
  context = await launch();
  page = await openPage(context, url);
  await expectKept(page, 'after the browser restarted');

  step = 'level 1';
  await page.mouse.click(640, 320);  // PLAY
  await until(page, 'the level selection', (i) => amberCount(i, 950, 600, 1230, 680) > 10000,
              10000);
  await page.mouse.click(1090, 638);  // PLAY on the selection, level 1 chosen
  await until(page, "level 1's objective", (i) => amberCount(i, 860, 590, 1100, 665) > 8000,
              60000);
  await page.mouse.click(980, 625);  // the objective's PLAY
  await until(page, 'play to begin', (i) => amberCount(i, 860, 590, 1100, 665) < 2000, 10000);
  await page.waitForTimeout(1500);
  figures.levelFps = await framesPerSecond(page, 3);

  // The band along the horizon, below the tips and left of the minimap: the character stays put
  // on the screen and the world moves past it.
  const band = [0, 205, 1000, 260];
  const before = await shot(page);
  await page.waitForTimeout(1000);
  const still = await shot(page);
  await page.keyboard.down('w');
  await page.waitForTimeout(1500);
  const walked = await shot(page);
  await page.keyboard.up('w');
  const idle = difference(before, still, ...band);
  const moved = difference(still, walked, ...band);
  log(`view change over the horizon: ${moved.toFixed(2)} holding W, ${idle.toFixed(2)} without`);
  if (!(moved > 1.5 && moved > 3 * idle)) problems.push('holding W did not move the view');
} catch (e) {
  problems.push(`${step}: ${e.message}`);
} finally {
  if (context) await context.close().catch(() => {});
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

const fmt = (v, d = 1) => (typeof v === 'number' ? v.toFixed(d) : 'n/a');
log(`first frame ${fmt(figures.firstFrameMs, 0)} ms after navigation; ` +
    `${fmt(figures.menuFps)} fps in the menu, ${fmt(figures.levelFps)} fps in level 1 ` +
    `(${kWidth}x${kHeight})`);
for (const p of problems) console.log(`web: FAIL ${p}`);
console.log(problems.length ? 'web: the browser test FAILED' : 'web: the browser test passed');
process.exit(problems.length ? 1 : 0);
