// The page in headless Chromium, driven as a person would use it: keys,
// clicks, files and links, with what it shows checked against the module and
// genota-lab.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  accessibilityViolations, branchOff, clickDelays, colourOf, fieldIndexes, useBrowser, waitForGeneration,
} from './browser.mjs';
import { decodePng, example, genota, labRun, runLab, temporaryFolder } from './support.mjs';

const browser = useBrowser();
const { errors } = browser;
const openPage = (hash) => browser.openPage(hash);

function generation(page) {
  return page.textContent('#generation').then(Number);
}

async function settingsWith(changes) {
  const keys = await genota.settingKeys();
  const values = keys.map(({ key, defaultValue }) => changes[key] ?? defaultValue);
  return genota.writeSettings(values);
}

async function modulePage(settings, turns) {
  const world = await genota.createWorld(settings);
  world.step(turns);
  const page = world.page();
  world.free();
  return page;
}

test('the page loads without an error and shows the defaults\' world at generation 0', async () => {
  const page = await openPage();
  assert.deepEqual(await fieldIndexes(page), await modulePage(await settingsWith({}), 0));
  assert.equal(await page.inputValue('input[name=noofbugs]'), '16');
  assert.equal(await page.isHidden('label[data-key=gardenxsz]'), true);
  assert.match(page.url(), /#seed=33$/);
  await page.close();
  assert.deepEqual(errors, []);
});

test('Space plays and pauses, outside a text field', async () => {
  const page = await openPage();
  await page.keyboard.press('Space');
  await page.waitForFunction(() => Number(document.getElementById('generation').textContent) > 50);
  await page.keyboard.press('Space');
  await page.waitForSelector('body[data-running=false]');
  const stopped = await generation(page);
  await page.waitForTimeout(200);
  assert.equal(await generation(page), stopped);

  // in a number field Space is typing, not play
  await page.focus('input[name=seed]');
  await page.keyboard.press('Space');
  await page.waitForTimeout(200);
  assert.equal(await generation(page), stopped);
  await page.close();
  assert.deepEqual(errors, []);
});

test('the run keys g, c and t act on the world as in a run, and h shows the help', async () => {
  const page = await openPage();
  await page.click('#step100');
  await waitForGeneration(page, 100);
  const world = await genota.createWorld(await settingsWith({}));
  world.step(100);
  for (const key of ['c', 'g', 't']) {
    // a key read while the world waits is answered with a frame
    const frames = Number(await page.getAttribute('body', 'data-frames'));
    await page.keyboard.press(key);
    await page.waitForFunction((drawn) => Number(document.body.dataset.frames) > drawn, frames);
    world.key(key);
    assert.deepEqual(await fieldIndexes(page), world.page(), key);
  }
  await page.click('#step1');
  await waitForGeneration(page, 101);
  world.step(1);
  assert.deepEqual(await fieldIndexes(page), world.page());

  await page.keyboard.press('h');
  assert.equal(await page.isVisible('#help'), true);
  await page.keyboard.press('x');
  assert.equal(await page.isHidden('#help'), true);
  await page.close();
  assert.deepEqual(errors, []);
});

test('the field shows the legend and the bacteria in the palette\'s colours, scaled crisply', async (t) => {
  const page = await openPage();
  await page.click('#step100');
  await waitForGeneration(page, 100);
  const shot = decodePng(await page.locator('#field').screenshot());
  const seen = new Map();
  for (let i = 0; i < shot.width * shot.height; ++i) {
    const at = i * shot.channels;
    const index = colourOf.get((shot.pixels[at] << 16) | (shot.pixels[at + 1] << 8) | shot.pixels[at + 2]);
    seen.set(index, (seen.get(index) ?? 0) + 1);
  }
  // no smoothing: every pixel of the picture is one of the 16 colours
  assert.equal(seen.get(undefined), undefined, 'pixels outside the palette');
  assert.ok(seen.get(15) > 5000, 'bacteria');
  for (let colour = 1; colour <= 13; ++colour)
    assert.ok(seen.get(colour) > 0, `legend colour ${colour}`);
  assert.ok(Math.abs(shot.width / shot.height - 4 / 3) < 0.01, `${shot.width} x ${shot.height} is not 4:3`);
  t.diagnostic(`field shown at ${shot.width} x ${shot.height}`);
  await page.close();
});

test('the charts draw the run', async () => {
  const page = await openPage();
  await page.click('#step100');
  await waitForGeneration(page, 100);
  assert.equal(await page.locator('#chart canvas').count(), 2);
  const shot = decodePng(await page.locator('#chart').screenshot());
  let populationLine = 0;
  for (let i = 0; i < shot.width * shot.height; ++i) {
    const at = i * shot.channels;
    if (shot.pixels[at] === 0xdd && shot.pixels[at + 1] === 0 && shot.pixels[at + 2] === 0xdd)
      ++populationLine;
  }
  assert.ok(populationLine > 50, `${populationLine} pixels of the population line`);
  await page.close();
});

test('a settings file through the file input changes the form and the world', async () => {
  const page = await openPage();
  await page.setInputFiles('#load', example('examples/garden.gnt'));
  await page.waitForFunction(() => document.querySelector('input[name=garden]').value === '1');
  await waitForGeneration(page, 0);
  assert.equal(await page.isVisible('label[data-key=gardenxsz]'), true);
  await page.click('#step100');
  await waitForGeneration(page, 100);
  assert.deepEqual(await fieldIndexes(page), await modulePage(fs.readFileSync(example('examples/garden.gnt')), 100));
  assert.match(page.url(), /garden=1/);

  // dropped on the page, a file loads the same way
  await page.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'dropped.gnt'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, 'seed: 21\r\n');
  await page.waitForFunction(() => document.querySelector('input[name=seed]').value === '21');
  await waitForGeneration(page, 0);
  assert.equal(await page.inputValue('input[name=garden]'), '0');
  assert.deepEqual(await fieldIndexes(page), await modulePage('seed: 21\r\n', 0));
  await page.close();
  assert.deepEqual(errors, []);
});

// The page speaks as itself: the lab's lines without the lab's name.
const asPage = (line) => line.replace(/^genota-lab: /, '');

test('a settings file that is taken but may not mean it runs, and the page says what genota-lab warns', async (t) => {
  const folder = temporaryFolder(t);
  const text = 'noofbugs: many\r\nseed: 7\r\n';
  fs.writeFileSync(path.join(folder, 'many.gnt'), text);
  const labLine = runLab(['run', 'many.gnt', '--turns', '1', '--out', 'out'], folder).stderr.trim();
  assert.equal(labLine, 'genota-lab: many.gnt: noofbugs: "many" is not a number, read as 0');
  const page = await openPage();
  await page.setInputFiles('#load', { name: 'many.gnt', mimeType: 'text/plain', buffer: Buffer.from(text) });
  await page.waitForSelector('#message:not([hidden])');
  assert.equal(await page.textContent('#message'), asPage(labLine));
  await page.waitForFunction(() => document.querySelector('input[name=seed]').value === '7');
  assert.equal(await page.inputValue('input[name=noofbugs]'), '0');
  await waitForGeneration(page, 0);
  assert.deepEqual(await fieldIndexes(page), await modulePage(text, 0));

  // a world the form starts clears it
  await page.click('#settings button[type=submit]');
  await page.waitForSelector('#message', { state: 'hidden' });
  await page.close();
  assert.deepEqual(errors, []);
});

test('a bad settings file or value shows why and keeps the world', async (t) => {
  const folder = temporaryFolder(t);
  fs.writeFileSync(path.join(folder, 'bad.gnt'), 'noofbugs: 40\r\ncolour: 3\r\n');
  const labLine = runLab(['run', 'bad.gnt', '--turns', '1', '--out', 'out'], folder).stderr.trim();
  const page = await openPage();
  await page.click('#step100');
  await waitForGeneration(page, 100);
  const field = await fieldIndexes(page);

  await page.setInputFiles('#load', { name: 'bad.gnt', mimeType: 'text/plain', buffer: Buffer.from('noofbugs: 40\r\ncolour: 3\r\n') });
  await page.waitForSelector('#message:not([hidden])');
  assert.ok((await page.textContent('#message')).includes(asPage(labLine)), await page.textContent('#message'));
  assert.equal(await page.inputValue('input[name=noofbugs]'), '16');

  await page.fill('input[name=noofbugs]', '20000');
  assert.match(await page.textContent('label[data-key=noofbugs] .range'), /refused: from 0 to 15998/);
  await page.click('#settings button[type=submit]');
  await page.waitForFunction(() => document.getElementById('message').textContent
    .startsWith('Number of microbes is refused: it must be from 0 to 15998.'));

  await page.fill('input[name=maxenergy]', '500');
  assert.match(await page.textContent('label[data-key=breedenergy] .range'), /refused: from 1 to 500/);

  await page.click('#step1');
  await waitForGeneration(page, 101);
  const world = await genota.createWorld(await settingsWith({}));
  world.step(100);
  assert.deepEqual(field, world.page());
  world.step(1);
  assert.deepEqual(await fieldIndexes(page), world.page());
  await page.close();
  assert.deepEqual(errors, []);
});

test('the CSV, settings and picture downloads are genota-lab\'s files', async (t) => {
  const folder = temporaryFolder(t);
  const page = await openPage('#seed=12&garden=1&every=7');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  await page.click('#step1');
  await waitForGeneration(page, 101);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-csv')]);
  const csv = fs.readFileSync(await download.path(), 'utf8');

  runLab(['write-settings', path.join(folder, 'genota.gnt'), 'seed=12', 'garden=1'], folder);
  labRun(path.join(folder, 'genota.gnt'), { turns: 101, every: 7, out: path.join(folder, 'out') });
  assert.equal(csv, fs.readFileSync(path.join(folder, 'out', 'genota.csv'), 'utf8'));

  const [settings] = await Promise.all([page.waitForEvent('download'), page.click('#save-gnt')]);
  assert.deepEqual(fs.readFileSync(await settings.path()), fs.readFileSync(path.join(folder, 'genota.gnt')));

  const [picture] = await Promise.all([page.waitForEvent('download'), page.click('#download-png')]);
  assert.deepEqual(fs.readFileSync(await picture.path()), fs.readFileSync(path.join(folder, 'out', 'genota-final.png')));
  await page.close();
});

test('a state file goes on where the lab left it, and a damaged one is refused with the world kept', async (t) => {
  const folder = temporaryFolder(t);
  fs.copyFileSync(example('examples/garden.gnt'), path.join(folder, 'garden.gnt'));
  labRun('garden.gnt', { turns: 300, every: 10, checkpointEvery: 100, out: 'out', cwd: folder });
  const lab = (name) => path.join(folder, 'out', name);

  const page = await openPage();
  await page.setInputFiles('#load', lab('garden-g100.state'));
  await waitForGeneration(page, 100);
  const world = await genota.loadState(fs.readFileSync(lab('garden-g100.state')));
  assert.deepEqual(await fieldIndexes(page), world.page());
  await page.click('#step100');
  await waitForGeneration(page, 200);
  await page.click('#step100');
  await waitForGeneration(page, 300);
  const [csv] = await Promise.all([page.waitForEvent('download'), page.click('#download-csv')]);
  assert.equal(fs.readFileSync(await csv.path(), 'utf8'), fs.readFileSync(lab('garden.csv'), 'utf8'));
  const [state] = await Promise.all([page.waitForEvent('download'), page.click('#download-state')]);
  assert.equal(state.suggestedFilename(), 'garden-g300.state');
  assert.deepEqual(fs.readFileSync(await state.path()), fs.readFileSync(lab('garden-g300.state')));

  const good = fs.readFileSync(lab('garden-g200.state'));
  fs.writeFileSync(path.join(folder, 'cut.state'), good.subarray(0, good.length - 100));
  const labLine = runLab(['resume', 'cut.state', '--turns', '1', '--out', 'x'], folder).stderr.trim();
  await page.setInputFiles('#load', path.join(folder, 'cut.state'));
  await page.waitForSelector('#message:not([hidden])');
  assert.ok((await page.textContent('#message')).includes(asPage(labLine)), await page.textContent('#message'));
  assert.equal(await generation(page), 300);
  world.step(200);
  assert.deepEqual(await fieldIndexes(page), world.page());
  await page.close();
  assert.deepEqual(errors, []);
});

test('a link reproduces its world, and an absurd one says so and starts the defaults', async () => {
  const page = await openPage('#seed=5&garden=1&bactenergy=60');
  assert.equal(await page.inputValue('input[name=seed]'), '5');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  assert.deepEqual(await fieldIndexes(page), await modulePage(await settingsWith({ seed: 5, garden: 1, bactenergy: 60 }), 100));
  await page.close();

  for (const hash of ['#noofbugs=lots', '#colour=3', '#noofbugs=99999', '#noofbugs=20000', '#seed=1&seed=2',
    '#every=1000001', '#every=0', '#every=1e6']) {
    const absurd = await openPage(hash);
    assert.match(await absurd.textContent('#message'), /does not hold a GENOTA world/, hash);
    assert.deepEqual(await fieldIndexes(absurd), await modulePage(await settingsWith({}), 0), hash);
    await absurd.close();
  }
  assert.deepEqual(errors, []);
});

test('a link the page makes for the form\'s extremes opens the same world', async () => {
  const page = await openPage();
  await page.fill('input[name=seed]', '33');
  for (const every of ['1000000', '1']) {
    await page.fill('#every', every);
    await page.click('#settings button[type=submit]');
    await page.click('#copy-link');
    const hash = await page.evaluate(() => location.hash);
    assert.equal(hash, `#seed=33&every=${every}`);
    const opened = await openPage(hash);
    assert.equal(await opened.textContent('#message'), '', hash);
    assert.equal(await opened.inputValue('#every'), every, hash);
    assert.equal(await opened.inputValue('input[name=seed]'), '33', hash);
    await opened.close();
  }
  await page.close();
  assert.deepEqual(errors, []);
});

test('a branch runs in step beside its parent', async () => {
  const page = await openPage();
  await page.setInputFiles('#load', example('examples/garden.gnt'));
  await page.waitForFunction(() => document.querySelector('input[name=garden]').value === '1');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  await branchOff(page, 'garden', '0');
  await page.click('#step100');
  await waitForGeneration(page, 200);
  await page.waitForFunction(() => document.getElementById('branch-caption').textContent.includes('generation 200'));

  const parent = await genota.createWorld(fs.readFileSync(example('examples/garden.gnt')));
  parent.step(100);
  const branch = await genota.loadState(parent.saveState());
  branch.set('garden', 0);
  parent.step(100);
  branch.step(100);
  assert.deepEqual(await fieldIndexes(page), parent.page());
  assert.deepEqual(await fieldIndexes(page, 'branch-field'), branch.page());
  assert.notDeepEqual(parent.page(), branch.page());

  // the charts mark the branch's generation, halfway along, in both charts
  const shot = decodePng(await page.locator('#chart').screenshot());
  const columns = new Map();
  for (let i = 0; i < shot.width * shot.height; ++i) {
    const at = i * shot.channels;
    if (shot.pixels[at] === 0x55 && shot.pixels[at + 1] === 0x55 && shot.pixels[at + 2] === 0x55)
      columns.set(i % shot.width, (columns.get(i % shot.width) ?? 0) + 1);
  }
  const [column, count] = [...columns].reduce((best, entry) => (entry[1] > best[1] ? entry : best), [0, 0]);
  assert.ok(count > 150, `${count} pixels of the mark's line`);
  assert.ok(Math.abs(column / shot.width - 0.5) < 0.15, `the mark at ${column} of ${shot.width}`);
  assert.ok(columns.size > 3, 'the mark has no label');
  await page.close();
  assert.deepEqual(errors, []);
});

test('the page answers a click at once while the world runs flat out', async (t) => {
  const page = await openPage();
  await page.setInputFiles('#load', example('bench/settings/bugs15998-size3.gnt'));
  await page.waitForFunction(() => document.querySelector('input[name=noofbugs]').value === '15998');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => Number(document.getElementById('generation').textContent) > 5);
  const delays = await clickDelays(page);
  const median = delays[Math.floor(delays.length / 2)];
  t.diagnostic(`click delays ${delays.map((delay) => delay.toFixed(1)).join(' ')} ms`);
  assert.equal(await page.textContent('#play'), 'Pause');
  // a frame is 16.7 ms; the bound is loose so a busy machine does not fail it
  assert.ok(median < 100, `median click delay ${median} ms`);
  await page.close();
  assert.deepEqual(errors, []);
});

// In both colour schemes, since the page follows the reader's and the
// checker can only weigh a contrast whose colours the page sets.
test('the page breaks no WCAG 2.1 A or AA rule at the start, with every panel open and after some turns', async () => {
  for (const colorScheme of ['light', 'dark'])
    await checkAccessibility(colorScheme);
});

async function checkAccessibility(colorScheme) {
  const page = await openPage();
  await page.emulateMedia({ colorScheme });
  assert.deepEqual(await accessibilityViolations(page), [], `at the start, ${colorScheme}`);

  await page.click('#step100');
  await waitForGeneration(page, 100);
  await branchOff(page, 'garden', '1');
  await page.click('#step1');
  await waitForGeneration(page, 101);
  assert.deepEqual(await accessibilityViolations(page), [], `with a branch after some turns, ${colorScheme}`);

  // a refused value and the message it gives, in their warning colours
  await page.fill('input[name=noofbugs]', '20000');
  await page.click('#settings button[type=submit]');
  await page.waitForSelector('#message:not([hidden])');
  assert.deepEqual(await accessibilityViolations(page), [], `with a refused value, ${colorScheme}`);

  await page.click('#help-button');
  await page.waitForSelector('#help:not([hidden])');
  assert.deepEqual(await accessibilityViolations(page), [], `with the help open, ${colorScheme}`);
  await page.close();
  assert.deepEqual(errors, []);
}

test('the help takes the focus while it is open and gives it back to where it was', async () => {
  const page = await openPage();
  for (const [from, open] of [['#help-button', 'Enter'], ['#step1', 'h'], ['#speed', 'h']]) {
    await page.focus(from);
    await page.keyboard.press(open);
    await page.waitForSelector('#help:not([hidden])');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'help-close', `${from} ${open}`);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#help', { state: 'hidden' });
    assert.equal(await page.evaluate(() => document.activeElement.id), from.slice(1), `${from} ${open}`);
  }
  assert.equal(await generation(page), 0);
  await page.close();
  assert.deepEqual(errors, []);
});

test('the charts write their axes\' numbers in the page\'s text colour in the dark scheme as well', async () => {
  const page = await browser.context.newPage();
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.goto(browser.origin);
  await page.waitForSelector('body[data-ready=true][data-frames]');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  // the plot lines are in the series' colours; only the numbers are near white
  const light = await page.evaluate(() => [...document.querySelectorAll('#chart canvas')].map((canvas) => {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let count = 0;
    for (let i = 0; i < data.length; i += 4)
      count += data[i] > 200 && data[i + 1] > 200 && data[i + 2] > 200 && data[i + 3] > 200 ? 1 : 0;
    return count;
  }));
  assert.equal(light.length, 2);
  for (const count of light)
    assert.ok(count > 50, `${count} light pixels of the axes' numbers`);
  await page.close();
});
