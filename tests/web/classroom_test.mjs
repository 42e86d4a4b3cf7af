// The page as a classroom uses it: words for what the field shows, labels
// people read, the keyboard alone, a touch screen and a projector.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import { accessibilityViolations, openBrowser, waitForGeneration } from './browser.mjs';
import { example, genota, site } from './support.mjs';

let browser;

before(async () => {
  browser = await openBrowser();
});

after(async () => {
  await browser?.close();
});

test('the population chart writes its axis numbers whole above 9,999', async () => {
  const page = await browser.openPage();
  await page.setInputFiles('#load', example('bench/settings/bugs15998-size3.gnt'));
  await page.waitForFunction(() => document.querySelector('input[name=noofbugs]').value === '15998');
  await page.click('#step1');
  await waitForGeneration(page, 1);
  // a number wider than the axis is cut at the canvas's left edge, so its
  // first digit leaves ink in the first columns
  const inkAtEdge = await page.evaluate(() => {
    const canvas = document.querySelector('#chart canvas');
    const { data, width, height } = canvas.getContext('2d').getImageData(0, 0, 2, canvas.height);
    let ink = 0;
    for (let i = 0; i < width * height; ++i)
      ink += data[i * 4 + 3] > 0 ? 1 : 0;
    return ink;
  });
  assert.equal(inkAtEdge, 0);
  await page.close();
  assert.deepEqual(browser.errors, []);
});

test('the form, the branch menu and the messages name settings by their labels, and switches write 1 and 0', async () => {
  const page = await browser.openPage();
  const keys = await genota.settingKeys();
  const shown = await page.$$eval('#setting-fields label .name', (names) => names.map((name) => name.textContent));
  assert.deepEqual(shown, keys.map(({ label }) => label));
  const options = await page.$$eval('#branch-key option', (list) => list.map(({ value, textContent }) => [value, textContent]));
  assert.deepEqual(options, keys.filter(({ seedOnly }) => !seedOnly).map(({ key, label }) => [key, label]));

  // each yes-or-no setting is a switch; the value it writes is the file's
  for (const [key, on, off] of [['garden', '1', '0'], ['changesize', '1', '0'], ['redraw', '0', '1']]) {
    const toggle = page.locator(`label[data-key=${key}] input[role=switch]`);
    const before = await toggle.isChecked();
    await toggle.click();
    assert.equal(await page.inputValue(`input[name=${key}]`), before ? off : on, key);
    await toggle.click();
    assert.equal(await page.inputValue(`input[name=${key}]`), before ? on : off, key);
  }
  // a small range has a slider beside its number, a wide one has none
  await page.locator('label[data-key=probact] input[type=range]').fill('37');
  assert.equal(await page.inputValue('input[name=probact]'), '37');
  assert.equal(await page.isHidden('label[data-key=ininumber] input[type=range]'), true);
  await page.fill('input[name=startsize]', '6');
  assert.equal(await page.inputValue('label[data-key=startsize] input[type=range]'), '6');

  // the branch takes the form's range for its setting, which follows the form's maximum energy
  await page.selectOption('#branch-key', 'bactenergy');
  await page.fill('input[name=maxenergy]', '300');
  await page.waitForFunction(() => document.getElementById('branch-range').textContent === '1 to 300');
  await page.fill('#branch-value', '301');
  await page.click('#branch-form button[type=submit]');
  await page.waitForFunction(() => document.getElementById('message').textContent
    === 'A branch\'s Bacteria (food) energy must be a whole number from 1 to 300.');
  assert.equal(await page.isHidden('#branch-panel'), true);
  await page.fill('#branch-value', '300');
  await page.click('#branch-form button[type=submit]');
  await page.waitForSelector('#branch-panel:not([hidden])');
  // a branch adds a line style to each legend, not seven more colours
  assert.deepEqual(await page.$$eval('.chart-legend', (lists) => lists.map((list) => list.children.length)), [3, 9]);
  assert.match(await page.textContent('.chart-legend'), /branch: Bacteria \(food\) energy = 300/);
  await page.close();
  assert.deepEqual(browser.errors, []);
});

test('a state file fills the form, the address and the link with its world, and Start this world starts it', async (t) => {
  const page = await browser.openPage();
  // an earlier error, which the state clears
  await page.fill('input[name=noofbugs]', '20000');
  await page.click('#settings button[type=submit]');
  await page.waitForSelector('#message:not([hidden])');

  const world = await genota.createWorld(await genota.writeSettings((await genota.settingKeys()).map(
    ({ key, defaultValue }) => ({ seed: 9, garden: 1, probact: 30 })[key] ?? defaultValue)));
  world.step(120);
  const state = world.saveState();
  await page.setInputFiles('#load', { name: 'class-g120.state', mimeType: 'application/octet-stream', buffer: Buffer.from(state) });
  await waitForGeneration(page, 120);
  await page.waitForFunction(() => document.querySelector('input[name=seed]').value === '9');
  assert.equal(await page.isHidden('#message'), true);
  assert.equal(await page.inputValue('input[name=garden]'), '1');
  assert.equal(await page.isChecked('label[data-key=garden] input[role=switch]'), true);
  assert.equal(await page.inputValue('input[name=probact]'), '30');
  assert.equal(await page.inputValue('input[name=noofbugs]'), '16');
  assert.equal(new URL(page.url()).hash, '#probact=30&garden=1&seed=9');

  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: browser.origin });
  await page.click('#copy-link');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
  assert.match(await page.textContent('#copy-status'), /copied/i);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), page.url());

  await page.click('#settings button[type=submit]');
  await waitForGeneration(page, 0);
  const fresh = await genota.loadState(state);
  const start = await genota.createWorld(await genota.writeSettings(fresh.settings()), { name: 'genota.gnt', every: 10 });
  assert.deepEqual(await page.evaluate(() => location.hash), '#probact=30&garden=1&seed=9');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  start.step(100);
  const [csv] = await Promise.all([page.waitForEvent('download'), page.click('#download-csv')]);
  assert.equal(fs.readFileSync(await csv.path(), 'utf8'), start.csv());
  for (const item of [world, fresh, start])
    item.free();
  await page.close();
  assert.deepEqual(browser.errors, []);
  t.diagnostic('state loaded, link copied, world restarted from the state\'s settings');
});

// Colours as the common colour-vision deficiencies see them, through Machado,
// Oliveira and Fernandes' matrices at full severity in linear light; two
// lines stay apart when their simulated colours lie far apart in CIELAB.
const DEFICIENCIES = {
  'red-weak': [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
  'green-weak': [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
  'blue-weak': [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
};

function seenAs(hex, matrix) {
  const linear = [1, 3, 5].map((at) => {
    const value = parseInt(hex.slice(at, at + 2), 16) / 255;
    return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  });
  const [r, g, b] = matrix.map((row) => Math.min(1, Math.max(0, row[0] * linear[0] + row[1] * linear[1] + row[2] * linear[2])));
  const f = (t) => (t > 216 / 24389 ? Math.cbrt(t) : (24389 / 27 * t + 16) / 116);
  const x = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
  const y = f(0.2126 * r + 0.7152 * g + 0.0722 * b);
  const z = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
  return [116 * y - 16, 500 * (x - y), 200 * (y - z)];
}

test('the gene lines stay apart for red-weak, green-weak and blue-weak sight, and beside the mean size', async () => {
  const { GENE_COLOURS } = await import(new URL('chart_colours.js', `file://${site}/`).href);
  // the mean size is drawn in the text colour, black or white
  for (const size of ['#000000', '#ffffff']) {
    const colours = [...GENE_COLOURS, size];
    for (const [name, matrix] of Object.entries(DEFICIENCIES))
      for (let a = 0; a < colours.length; ++a)
        for (let b = a + 1; b < colours.length; ++b) {
          const distance = Math.hypot(...seenAs(colours[a], matrix).map((value, at) => value - seenAs(colours[b], matrix)[at]));
          assert.ok(distance > 12, `${name}: ${colours[a]} and ${colours[b]} are ${distance.toFixed(1)} apart`);
        }
  }
});
