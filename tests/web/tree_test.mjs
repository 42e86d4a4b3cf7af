// A run without the family tree: the world runs as with it, byte for byte,
// the panels that need the tree say that this run keeps none, and the switch
// takes effect at the next start, from a link, a state or the kept world.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { accessibilityViolations, downloadOf, fieldIndexes, useBrowser, waitForGeneration } from './browser.mjs';
import { genota, temporaryFolder } from './support.mjs';

const browser = useBrowser({ viewport: { width: 1440, height: 900 } });
const { errors } = browser;

const HASH = '#seed=4&garden=1&every=10';
const TREE_BUTTONS = ['#pick-next', '#pick-previous', '#pick-clear', '#download-phylogeny', '#download-lineage',
  '#download-genes', '#download-lineage-state'];

async function treeWorld(turns) {
  const values = (await genota.settingKeys()).map(({ key, defaultValue }) => ({ seed: 4, garden: 1 })[key]
    ?? defaultValue);
  const world = await genota.createWorld(await genota.writeSettings(values), { name: 'genota.gnt', every: 10,
    lineage: true });
  world.step(turns);
  return world;
}

// What the tree's panels show: whether they say the tree is off, the Muller
// plot's words, and which of the tree's buttons can be pressed.
function treePanels(page) {
  return page.evaluate((buttons) => ({
    notes: [...document.querySelectorAll('.tree-off')].map((note) => !note.hidden),
    muller: document.getElementById('muller').getAttribute('aria-label'),
    strips: document.getElementById('gene-strips').getAttribute('aria-label'),
    enabled: buttons.map((selector) => !document.querySelector(selector).disabled),
    inspectorHint: !document.getElementById('inspector-empty').hidden,
  }), TREE_BUTTONS);
}

function assertTreeOff(panels, what) {
  assert.deepEqual(panels.notes, [true, true, true], what);
  assert.match(panels.muller, /this run keeps no family tree/, what);
  assert.match(panels.strips, /this run keeps no family tree/, what);
  assert.deepEqual(panels.enabled, TREE_BUTTONS.map(() => false), what);
  assert.equal(panels.inspectorHint, false, what);
}

function assertTreeOn(panels, what) {
  assert.deepEqual(panels.notes, [false, false, false], what);
  assert.match(panels.muller, /founder lines/, what);
  assert.deepEqual(panels.enabled, TREE_BUTTONS.map(() => true), what);
}

test('a run without the tree plays, and its field, rows and state are those of the run with it', async () => {
  const page = await browser.openPage(`${HASH}&tree=off`);
  assert.equal(await page.isChecked('#tree'), false);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => Number(document.getElementById('generation').textContent) >= 300);
  await page.keyboard.press('Space');
  await page.waitForSelector('body[data-running=false]');
  const generation = Number(await page.textContent('#generation'));
  const world = await treeWorld(generation);
  assert.equal(world.tracksLineage, true);
  assert.deepEqual(await fieldIndexes(page), world.page());
  assert.equal((await downloadOf(page, '#download-csv')).bytes.toString(), world.csv());
  const state = await downloadOf(page, '#download-state');
  assert.equal(state.name, `genota-g${generation}.state`);
  assert.deepEqual(new Uint8Array(state.bytes), world.saveState({ lineage: false }));
  world.free();

  assertTreeOff(await treePanels(page), 'tree=off');
  // a click on the field picks nobody
  await page.click('#field', { position: { x: 300, y: 200 } });
  await page.click('#step1');
  await waitForGeneration(page, generation + 1);
  assert.equal(await page.textContent('#inspector-title'), 'No bug picked');
  assert.match(page.url(), /&tree=off$/);
  assert.deepEqual(await accessibilityViolations(page), []);
  await page.close();
  assert.deepEqual(errors, []);
});

test('the switch takes effect when a world starts, by keyboard, and a state with the tree loaded without it '
  + 'lets it go', async (t) => {
  const page = await browser.openPage(HASH);
  assert.equal(await page.isChecked('#tree'), true);
  await page.click('#step100');
  await waitForGeneration(page, 100);
  assertTreeOn(await treePanels(page), 'with the tree');
  const withTree = await downloadOf(page, '#download-lineage-state');

  // switched off by Space, which does not play: the run goes on with its tree
  await page.focus('#tree');
  await page.keyboard.press('Space');
  assert.equal(await page.isChecked('#tree'), false);
  assert.match(await page.textContent('#tree-note'), /keeps the family tree; the change takes effect when a world starts/);
  await page.click('#step1');
  await waitForGeneration(page, 101);
  assertTreeOn(await treePanels(page), 'switched off while running');

  await page.click('#settings button[type=submit]');
  await waitForGeneration(page, 0);
  await page.waitForSelector('.tree-off:not([hidden])');
  assertTreeOff(await treePanels(page), 'started without');
  assert.equal(await page.textContent('#tree-note'), '');
  await page.click('#copy-link');
  assert.match(page.url(), /&tree=off$/);

  // the state with the tree, loaded while the switch is off, goes on without it
  const folder = temporaryFolder(t);
  fs.writeFileSync(`${folder}/genota-g100.state`, withTree.bytes);
  await page.setInputFiles('#load', `${folder}/genota-g100.state`);
  await waitForGeneration(page, 100);
  await page.click('#step100');
  await waitForGeneration(page, 200);
  assertTreeOff(await treePanels(page), 'a state with the tree loaded without');
  const world = await treeWorld(200);
  assert.deepEqual(new Uint8Array((await downloadOf(page, '#download-state')).bytes), world.saveState({ lineage: false }));
  world.free();

  // and on again: the tree is back from the next start
  await page.click('#tree');
  await page.click('#settings button[type=submit]');
  await waitForGeneration(page, 0);
  await page.waitForSelector('.tree-off', { state: 'hidden' });
  await page.click('#step100');
  await waitForGeneration(page, 100);
  assertTreeOn(await treePanels(page), 'started with it again');
  assert.doesNotMatch(page.url(), /tree=/);
  await page.close();
  assert.deepEqual(errors, []);
});

test('a kept world without the tree goes on without it, whatever the switch of the page that takes it back',
  async () => {
    const page = await browser.openPage(`#seed=9&every=5&tree=off`);
    await page.click('#step100');
    await waitForGeneration(page, 100);
    await page.waitForFunction(() => document.body.dataset.kept === '100/100');
    await page.close();
    const other = await browser.openPage('#seed=9&every=5');
    assert.equal(await other.isChecked('#tree'), true);
    await other.waitForSelector('#kept-offer:not([hidden])');
    await other.click('#kept-go-on');
    await waitForGeneration(other, 100);
    await other.waitForSelector('.tree-off:not([hidden])');
    assert.equal(await other.isChecked('#tree'), false);
    assertTreeOff(await treePanels(other), 'taken back');
    assert.match(other.url(), /&tree=off$/);
    await other.close();
    assert.deepEqual(errors, []);
  });
