// Headless Chromium for the page's tests, with the built site served to it:
// the browser, the site's address, pages opened once the world is ready, a
// branch opened from its form, and what the tests read back from the pages
// (the field's colours, downloads, the accessibility checker's findings, how
// long clicks wait).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';

import { genota, npm, site, skip } from './support.mjs';

export const requireNpm = createRequire(path.join(npm, 'package.json'));

function findChromium() {
  if (process.env.GENOTA_CHROMIUM)
    return process.env.GENOTA_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not on PATH
    }
  }
  return null;
}

function loadPlaywright() {
  try {
    return requireNpm('playwright-core');
  } catch {
    return null;
  }
}

const chromiumPath = findChromium();
const playwright = loadPlaywright();

// Why the page's tests cannot run here, or false when they can (a test's
// skip option takes either; an empty text would skip it too).
export const browserMissing = chromiumPath === null || !fs.existsSync(chromiumPath)
  ? 'Chromium is missing: install Debian\'s chromium, or set GENOTA_CHROMIUM to its path'
  : playwright === null ? `playwright-core is not installed in ${npm}: run bash scripts/web build` : false;

export async function waitForGeneration(page, wanted) {
  await page.waitForFunction((value) => document.getElementById('generation').textContent === String(value), wanted);
}

// The browser with the site served; close() ends both. Errors the pages log
// are gathered in `errors`, a new list or the one given.
export async function openBrowser({ viewport = { width: 1500, height: 1000 }, errors = [] } = {}) {
  const { serveFolder } = await import(path.join(import.meta.dirname, '../../web/serve.mjs'));
  const server = await serveFolder(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'genota-chromium-'));
  let context;
  try {
    context = await playwright.chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath,
      headless: true,
      // the sandbox cannot start as root; elsewhere it stays on
      chromiumSandbox: process.getuid?.() !== 0,
      args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
      viewport,
      acceptDownloads: true,
    });
  } catch (error) {
    // a server left listening would hold the test file open after its failure
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  // at: the generation to wait for once the page is ready, null for none;
  // init: a function run in the page before its own scripts, as a test's
  // stand-in for the browser
  async function openPage(hash = '', { viewport: pageViewport = null, at = 0, init = null } = {}) {
    const page = await context.newPage();
    if (pageViewport !== null)
      await page.setViewportSize(pageViewport);
    if (init !== null)
      await page.addInitScript(init);
    page.on('console', (message) => {
      if (message.type() === 'error')
        errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(origin + hash);
    await page.waitForSelector('body[data-ready=true][data-frames]');
    if (at !== null)
      await waitForGeneration(page, at);
    return page;
  }

  async function close() {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }

  return { context, origin, errors, openPage, close };
}

// The browser of a test file, opened before its tests and closed after them:
// what openBrowser gives, filled in once the tests start but for `errors`,
// which is there from the first. The file is skipped where there is no
// browser to run it in.
export function useBrowser({ viewport } = {}) {
  if (browserMissing)
    skip(browserMissing);
  const browser = { errors: [] };
  before(async () => {
    Object.assign(browser, await openBrowser({ viewport, errors: browser.errors }));
  });
  after(async () => {
    await browser.close?.();
  });
  return browser;
}

// The palette's index of each of its colours, keyed by 0xRRGGBB.
const rgb = await genota.palette();
export const colourOf = new Map([...Array(16).keys()].map((index) => [
  (rgb[index * 3] << 16) | (rgb[index * 3 + 1] << 8) | rgb[index * 3 + 2], index]));

// The colour indexes a field canvas holds, read back through its pixels.
export async function fieldIndexes(page, id = 'field') {
  const base64 = await page.evaluate(([canvasId, colours]) => {
    const canvas = document.getElementById(canvasId);
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const lookup = new Map(colours);
    let text = '';
    for (let i = 0; i < data.length; i += 4)
      text += String.fromCharCode(lookup.get((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) ?? 255);
    return btoa(text);
  }, [id, [...colourOf]]);
  return new Uint8Array(Buffer.from(base64, 'base64'));
}

// A branch of the run with one setting changed, opened from the branch form
// and waited for until its panel shows.
export async function branchOff(page, key, value) {
  await page.selectOption('#branch-key', key);
  await page.fill('#branch-value', value);
  await page.click('#branch-form button[type=submit]');
  await page.waitForSelector('#branch-panel:not([hidden])');
}

// A download a click starts: its suggested name and bytes.
export async function downloadOf(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

// How long each of six clicks that open and close the help waited for the
// page's thread, from the input event's time stamp to its handler, in
// milliseconds from the shortest.
export async function clickDelays(page) {
  await page.evaluate(() => {
    window.clickDelays = [];
    document.addEventListener('click', (event) => window.clickDelays.push(performance.now() - event.timeStamp), true);
  });
  for (let i = 0; i < 6; ++i) {
    await page.click('#help-button');
    await page.waitForSelector('#help:not([hidden])');
    await page.click('#help-close');
    await page.waitForSelector('#help', { state: 'hidden' });
  }
  return (await page.evaluate(() => window.clickDelays)).sort((a, b) => a - b);
}

// The WCAG 2.1 A and AA rules the accessibility checker knows, run over the
// page as it stands; each violation as its rule and the elements it found.
export async function accessibilityViolations(page) {
  await page.addScriptTag({ path: requireNpm.resolve('axe-core/axe.min.js') });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    return result.violations.map(({ id, nodes }) => ({
      id, nodes: nodes.map((node) => `${node.target.join(' ')}: ${node.failureSummary.replace(/\s+/g, ' ')}`),
    }));
  });
}
