// Headless Chromium for the page's tests, with the built site served to it:
// the browser, the site's address, and pages opened once the world is ready.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import { npm, site, skip } from './support.mjs';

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
let playwright;
try {
  playwright = createRequire(path.join(npm, 'package.json'))('playwright-core');
} catch {
  skip(`playwright-core is not installed in ${npm}: run bash scripts/web build`);
}
const { serveFolder } = await import(path.join(import.meta.dirname, '../../web/serve.mjs'));

// The browser with the site served; close() ends both. Errors the pages log
// are gathered in `errors`.
export async function openBrowser({ viewport = { width: 1500, height: 1000 } } = {}) {
  const server = await serveFolder(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'genota-chromium-'));
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    // the sandbox cannot start as root; elsewhere it stays on
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    viewport,
    acceptDownloads: true,
  });
  const errors = [];

  async function openPage(hash = '', options = {}) {
    const page = await context.newPage();
    if (options.viewport)
      await page.setViewportSize(options.viewport);
    page.on('console', (message) => {
      if (message.type() === 'error')
        errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(origin + hash);
    await page.waitForSelector('body[data-ready=true][data-frames]');
    await waitForGeneration(page, 0);
    return page;
  }

  async function close() {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }

  return { context, origin, errors, openPage, close };
}

export async function waitForGeneration(page, wanted) {
  await page.waitForFunction((value) => document.getElementById('generation').textContent === String(value), wanted);
}

// The WCAG 2.1 A and AA rules the accessibility checker knows, run over the
// page as it stands; each violation as its rule and the elements it found.
export async function accessibilityViolations(page) {
  await page.addScriptTag({ path: createRequire(path.join(npm, 'package.json')).resolve('axe-core/axe.min.js') });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    return result.violations.map(({ id, nodes }) => ({
      id, nodes: nodes.map((node) => `${node.target.join(' ')}: ${node.failureSummary.replace(/\s+/g, ' ')}`),
    }));
  });
}
