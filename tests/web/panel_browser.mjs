// The page in headless Chromium for the tests of its panels (timeline, kept
// world, recording, replicates): the browser and
// the static server started once per file, a page opened and waited for, and
// what the field canvas holds read back as colour indexes.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';

import { genota, npm, site, skip } from './support.mjs';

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

const chromiumPath = findChromium();
if (chromiumPath === null || !fs.existsSync(chromiumPath))
  skip('Chromium is missing: install Debian\'s chromium, or set GENOTA_CHROMIUM to its path');
export const requireNpm = createRequire(path.join(npm, 'package.json'));
let playwright;
try {
  playwright = requireNpm('playwright-core');
} catch {
  skip(`playwright-core is not installed in ${npm}: run bash scripts/web build`);
}
const { serveFolder } = await import(path.join(import.meta.dirname, '../../web/serve.mjs'));

// The browser, its origin and the page errors seen, filled in before the tests.
export const session = { browser: null, origin: '', errors: [] };
let server;
let profile;

before(async () => {
  server = await serveFolder(site, 0);
  session.origin = `http://127.0.0.1:${server.address().port}/`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'genota-chromium-'));
  session.browser = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    // the sandbox cannot start as root; elsewhere it stays on
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    viewport: { width: 1500, height: 1000 },
    acceptDownloads: true,
  });
});

after(async () => {
  await session.browser?.close();
  server?.close();
  if (profile)
    fs.rmSync(profile, { recursive: true, force: true });
});

export async function waitForGeneration(page, wanted) {
  await page.waitForFunction((value) => document.getElementById('generation').textContent === String(value), wanted);
}

// The timeline moved to a generation, as a drag ends there.
export async function seekTo(page, generation) {
  await page.evaluate((value) => {
    const slider = document.getElementById('timeline');
    slider.value = value;
    slider.dispatchEvent(new Event('change', { bubbles: true }));
  }, generation);
  await waitForGeneration(page, generation);
}

// init: a function run in the page before its own scripts, as a test's stand-in for the browser
export async function openPage(hash = '', { at = 0, init = null } = {}) {
  const page = await session.browser.newPage();
  if (init !== null)
    await page.addInitScript(init);
  page.on('console', (message) => {
    if (message.type() === 'error')
      session.errors.push(message.text());
  });
  page.on('pageerror', (error) => session.errors.push(error.message));
  await page.goto(session.origin + hash);
  await page.waitForSelector('body[data-ready=true][data-frames]');
  if (at !== null)
    await waitForGeneration(page, at);
  return page;
}

const rgb = await genota.palette();
const colourOf = new Map([...Array(16).keys()].map((index) => [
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

// A download a click starts: its suggested name and bytes.
export async function downloadOf(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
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
