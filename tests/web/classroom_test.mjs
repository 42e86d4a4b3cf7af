// The page as a classroom uses it: words for what the field shows, labels
// people read, the keyboard alone, a touch screen and a projector.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { accessibilityViolations, useBrowser, waitForGeneration } from './browser.mjs';
import { example, genota, site } from './support.mjs';

const browser = useBrowser();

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

  // a link names the key it holds, and the label it goes by
  for (const [hash, words] of [['#noofbugs=20000', 'its noofbugs (Number of microbes) must be from 0 to 15998'],
    ['#probact=99999', 'the link\'s probact (Probability of new bacteria (food)) is outside -32768 to 32767']]) {
    const linked = await browser.openPage(hash);
    assert.ok((await linked.textContent('#message')).includes(words), await linked.textContent('#message'));
    await linked.close();
  }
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

// Presses Tab until the focus is on the element of `selector` (an id
// alone, or a selector); fails when it is not reached.
async function tabTo(page, selector) {
  const wanted = /^[\w-]+$/.test(selector) ? `#${selector}` : selector;
  for (let presses = 0; presses < 120; ++presses) {
    if (await page.evaluate((match) => document.activeElement?.matches(match) ?? false, wanted))
      return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab does not reach ${wanted}`);
}

// Every control in the order Tab visits it, from the top of the page round to it again.
async function tabOrder(page) {
  await page.evaluate(() => document.activeElement?.blur());
  const order = [];
  for (let presses = 0; presses < 150; ++presses) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const element = document.activeElement;
      if (element === null || element === document.body)
        return null;
      const shown = element.matches(':focus-visible') && getComputedStyle(element).outlineStyle !== 'none';
      return { name: element.id || element.name || element.closest('[data-key]')?.dataset.key
        || element.textContent.trim(), shown };
    });
    if (focused === null || (order.length > 0 && focused.name === order[0].name))
      break;
    order.push(focused);
  }
  return order;
}

test('the whole page works from the keyboard alone, in a sensible order with a visible focus', async (t) => {
  const page = await browser.openPage('#seed=12');
  const order = await tabOrder(page);
  const names = order.map(({ name }) => name);
  const position = (name) => {
    const at = names.indexOf(name);
    assert.ok(at >= 0, `${name} is not reached by Tab: ${names.join(' ')}`);
    return at;
  };
  const expected = ['play', 'step1', 'step100', 'speed', 'key-g', 'key-c', 'key-t', 'help-button', 'noofbugs', 'garden',
    'seed', 'every', 'defaults', 'load', 'save-gnt', 'branch-key', 'branch-value', 'download-csv', 'download-state',
    'copy-link'];
  const positions = expected.map(position);
  assert.deepEqual(positions, [...positions].sort((a, b) => a - b), names.join(' '));
  assert.deepEqual(order.filter(({ shown }) => !shown).map(({ name }) => name), [], 'controls without a visible focus');
  t.diagnostic(`${order.length} stops of Tab`);

  // start, step and speed
  await page.evaluate(() => document.activeElement?.blur());
  await tabTo(page, 'play');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Number(document.getElementById('generation').textContent) > 20);
  await page.keyboard.press('Enter');
  await page.waitForSelector('body[data-running=false]');
  const world = await genota.createWorld(await genota.writeSettings((await genota.settingKeys())
    .map(({ key, defaultValue }) => (key === 'seed' ? 12 : defaultValue))), { name: 'genota.gnt', every: 10 });
  world.step(Number(await page.textContent('#generation')));
  await tabTo(page, 'step1');
  await page.keyboard.press('Enter');
  world.step(1);
  await waitForGeneration(page, world.generation);
  await tabTo(page, 'speed');
  await page.keyboard.press('Home');
  assert.equal(await page.textContent('#speed-text'), '1 turn a frame');

  // the run keys as buttons, pressed as the keys have set the world
  for (const key of ['g', 'c', 't']) {
    await tabTo(page, `key-${key}`);
    const frames = Number(await page.getAttribute('body', 'data-frames'));
    // Space plays wherever the focus is but in a field; Enter presses the button
    await page.keyboard.press('Enter');
    await page.waitForFunction((drawn) => Number(document.body.dataset.frames) > drawn, frames);
    world.key(key);
    assert.equal(await page.getAttribute(`#key-${key}`, 'aria-pressed'), 'true', key);
  }
  assert.match(await page.textContent('#status-note'), /generation is live; its averages follow every birth/);
  await tabTo(page, 'help-button');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#help:not([hidden])');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#help', { state: 'hidden' });

  // a switch takes Space, and does not play
  await tabTo(page, 'label[data-key=garden] input[role=switch]');
  await page.keyboard.press('Space');
  assert.equal(await page.inputValue('input[name=garden]'), '1');
  await page.keyboard.press('Space');
  assert.equal(await page.inputValue('input[name=garden]'), '0');
  assert.equal(await page.getAttribute('body', 'data-running'), 'false');

  // a branch, then the downloads of both worlds
  await tabTo(page, 'branch-key');
  await page.keyboard.press('End');
  assert.equal(await page.inputValue('#branch-key'), 'sizerndtype');
  await tabTo(page, 'branch-value');
  await page.keyboard.press('Control+a');
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#branch-panel:not([hidden])');
  const branch = world.copy();
  branch.set('sizerndtype', 2);
  await tabTo(page, 'step1');
  await page.keyboard.press('Enter');
  world.step(1);
  branch.step(1);
  await waitForGeneration(page, world.generation);
  await tabTo(page, 'download-state');
  const states = [];
  page.on('download', (download) => states.push(download));
  await page.keyboard.press('Enter');
  for (let wait = 0; wait < 200 && states.length < 2; ++wait)
    await page.waitForTimeout(100);
  const bytes = await Promise.all(states.map(async (download) => fs.readFileSync(await download.path())));
  assert.deepEqual(bytes.map((file) => Buffer.from(file)), [Buffer.from(world.saveState()), Buffer.from(branch.saveState())]);
  world.free();
  branch.free();
  await page.close();
  assert.deepEqual(browser.errors, []);
});

test('the page breaks no WCAG 2.1 A or AA rule with every panel open, the switches on and a branch beside', async () => {
  for (const colorScheme of ['light', 'dark']) {
    const page = await browser.openPage();
    await page.emulateMedia({ colorScheme });
    await page.$$eval('details', (panels) => panels.forEach((panel) => { panel.open = true; }));
    for (const key of ['garden', 'changesize'])
      await page.click(`label[data-key=${key}] input[role=switch]`);
    await page.waitForSelector('label[data-key=gardenxsz]:not([hidden])');
    await page.click('#key-t');
    await page.click('#step100');
    await waitForGeneration(page, 100);
    await page.fill('#branch-value', '1');
    await page.click('#branch-form button[type=submit]');
    await page.waitForSelector('#branch-panel:not([hidden])');
    await page.click('#step1');
    await waitForGeneration(page, 101);
    assert.deepEqual(await accessibilityViolations(page), [], colorScheme);
    await page.close();
  }
  assert.deepEqual(browser.errors, []);
});

test('the field\'s words are said politely, at most every five seconds, and follow the world', async () => {
  const page = await browser.openPage();
  assert.equal(await page.getAttribute('#field-words', 'aria-live'), 'polite');
  assert.equal(await page.getAttribute('#field', 'aria-describedby'), 'field-words');
  await page.waitForFunction(() => document.getElementById('field-words').textContent !== '');
  assert.match(await page.textContent('#field-words'),
    /^Generation 0, population 16\. Gene means 0 to 5: (-?\d\.\d, ){5}-?\d\.\d; mean size 3\.0\.$/);
  await page.evaluate(() => {
    window.spoken = [];
    new MutationObserver(() => window.spoken.push(performance.now()))
      .observe(document.getElementById('field-words'), { childList: true, characterData: true, subtree: true });
  });
  const world = await genota.createWorld(await genota.writeSettings((await genota.settingKeys())
    .map(({ defaultValue }) => defaultValue)));
  for (const turns of [100, 200, 300]) {
    await page.click('#step100');
    await waitForGeneration(page, turns);
  }
  world.step(300);
  const [, population] = world.csvRow().split(',');
  await page.waitForFunction((words) => document.getElementById('field-words').textContent.startsWith(words),
    `Generation 300, population ${population}.`, { timeout: 15000 });
  const times = await page.evaluate(() => window.spoken);
  for (let at = 1; at < times.length; ++at)
    assert.ok(times[at] - times[at - 1] > 4900, `said again after ${times[at] - times[at - 1]} ms`);
  // three steps in a second or two are one or two announcements, not one a frame
  assert.ok(times.length <= 2, `${times.length} announcements`);
  world.free();
  await page.close();
  assert.deepEqual(browser.errors, []);
});

test('the live region says the last text once the interval has passed, and none in between', async () => {
  const { throttledRegion } = await import(new URL('field_text.js', `file://${site}/`).href);
  let now = 0;
  const pending = [];
  const region = { textContent: '' };
  const say = throttledRegion(region, 5000, { clock: () => now, later: (run, wait) => pending.push([now + wait, run]) });
  const run = (until) => {
    now = until;
    while (pending.length > 0 && pending[0][0] <= now)
      pending.shift()[1]();
  };
  // [time, text given or null, what the region holds then]
  const steps = [[0, 'a', 'a'], [1000, 'b', 'a'], [3000, 'c', 'a'], [5000, null, 'c'], [9000, 'd', 'c'],
    [10000, null, 'd'], [20000, 'e', 'e']];
  for (const [time, text, held] of steps) {
    run(time);
    if (text !== null)
      say(text);
    assert.equal(region.textContent, held, `at ${time}`);
  }
});

test('a projector\'s first screen holds the field, the run controls and a chart, and a phone\'s needs no zoom', async () => {
  const projector = await browser.openPage('', { viewport: { width: 1024, height: 768 } });
  for (const selector of ['#field', '#play', '#step100', '#key-t', '#chart canvas']) {
    const box = await projector.locator(selector).first().boundingBox();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= 1024 && box.y + box.height <= 768,
      `${selector} at ${JSON.stringify(box)}`);
  }
  await projector.close();

  const phone = await browser.context.newPage();
  await phone.setViewportSize({ width: 390, height: 844 });
  // a touch screen, as the browser reports one
  const session = await browser.context.newCDPSession(phone);
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await phone.goto(browser.origin);
  await phone.waitForSelector('body[data-ready=true][data-frames]');
  assert.equal(await phone.isHidden('.drop-hint'), true);
  assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'the page scrolls sideways');
  const small = await phone.$$eval('button, select, input:not([type=hidden]):not([type=range]):not([type=checkbox]), summary',
    (controls) => controls.filter((control) => control.getClientRects().length > 0)
      .map((control) => [control.id || control.name || control.textContent.trim(), control.getBoundingClientRect().height])
      .filter(([, height]) => height < 40));
  assert.deepEqual(small, [], 'controls too small for a finger');
  await phone.close();

  const desk = await browser.openPage();
  assert.equal(await desk.isVisible('.drop-hint'), true);
  await desk.close();
  assert.deepEqual(browser.errors, []);
});

// [viewport, [what stands above, what should follow right under it]]
const UNDER = [
  [{ width: 1440, height: 900 }, [['#fields', '#inspector'], ['#inspector', '#about-panel'],
    ['#timeline-panel', '#lineage-charts']]],
  [{ width: 1024, height: 768 }, [['#fields', '#inspector'], ['#timeline-panel', '#lineage-charts'],
    ['#about-panel', 'main > aside']]],
];

test('the space under the field and under the charts holds the next panels, on a wide screen and a projector\'s', async () => {
  for (const [viewport, pairs] of UNDER) {
    const page = await browser.openPage('', { viewport });
    for (const [above, below] of pairs) {
      const [top, under] = await Promise.all([above, below].map((selector) => page.locator(selector).boundingBox()));
      const gap = under.y - (top.y + top.height);
      assert.ok(gap >= 0 && gap < 40 && Math.abs(under.x - top.x) < 2,
        `${below} is not right under ${above} at ${viewport.width} x ${viewport.height}: ${JSON.stringify([top, under])}`);
    }
    await page.close();
  }
  assert.deepEqual(browser.errors, []);
});
