// The timeline: the run taken back to a generation it has been through is the
// lab's world at that generation, byte for byte, with and without a branch;
// going on from there drops the later history, asking first when it is long.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { branchOff, downloadOf, fieldIndexes, openPage, seekTo, session, waitForGeneration } from './panel_browser.mjs';
import { genota, labRun, runLab, temporaryFolder } from './support.mjs';

async function timeline(page) {
  await page.waitForFunction(() => document.body.dataset.timeline !== undefined);
  const [generation, head] = (await page.getAttribute('body', 'data-timeline')).split('/').map(Number);
  return { generation, head };
}

async function stepTo(page, generation) {
  for (let at = Number(await page.textContent('#generation')); at < generation; at += 100) {
    await page.click('#step100');
    await waitForGeneration(page, at + 100);
  }
}

test('the timeline takes the run back and forth to the lab\'s world and CSV at each generation', async (t) => {
  const folder = temporaryFolder(t);
  runLab(['write-settings', path.join(folder, 'genota.gnt'), 'seed=12'], folder);
  const page = await openPage('#seed=12&every=7');
  await stepTo(page, 300);
  assert.deepEqual(await timeline(page), { generation: 300, head: 300 });

  // back past kept states and between them, then forward again
  for (const generation of [137, 0, 250, 299]) {
    await seekTo(page, generation);
    assert.deepEqual(await timeline(page), { generation, head: 300 });
    // run where its file is, so that the state names the run's file as the page's does
    const out = path.join(folder, `out${generation}`);
    labRun('genota.gnt', { turns: generation, every: 7, out, cwd: folder, checkpointEvery: generation || 1 });
    const csv = await downloadOf(page, '#download-csv');
    assert.equal(csv.bytes.toString(), fs.readFileSync(path.join(out, 'genota.csv'), 'utf8'), `CSV at ${generation}`);
    if (generation > 0) {
      const state = await downloadOf(page, '#download-state');
      assert.equal(state.name, `genota-g${generation}.state`);
      assert.deepEqual(state.bytes, fs.readFileSync(path.join(out, state.name)), `state at ${generation}`);
    }
  }
  // the charts are drawn again from the world as it is now, not left at the latest
  await page.click('#step1');
  await waitForGeneration(page, 300);
  assert.deepEqual(await timeline(page), { generation: 300, head: 300 });
  await page.close();
  assert.deepEqual(session.errors, []);
});

test('going on from long ago asks first, and the history after is dropped only when it is granted', async () => {
  const page = await openPage();
  await stepTo(page, 1200);
  await seekTo(page, 100);
  const asked = [];
  page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    return asked.length === 1 ? dialog.dismiss() : dialog.accept();
  });
  await page.click('#step1');
  await page.waitForTimeout(300);
  assert.equal(asked.length, 1);
  assert.match(asked[0], /drops the 1,100 generations after it/);
  assert.deepEqual(await timeline(page), { generation: 100, head: 1200 });

  await page.click('#step1');
  await waitForGeneration(page, 101);
  assert.deepEqual(await timeline(page), { generation: 101, head: 101 });
  // a short history is dropped without asking
  await seekTo(page, 50);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => Number(document.getElementById('generation').textContent) > 200);
  await page.keyboard.press('Space');
  assert.equal(asked.length, 2);

  const world = await genota.createWorld(await genota.writeSettings((await genota.settingKeys())
    .map(({ defaultValue }) => defaultValue)));
  await seekTo(page, 77);
  world.step(77);
  assert.deepEqual(await fieldIndexes(page), world.page());
  world.free();
  await page.close();
  assert.deepEqual(session.errors, []);
});

test('a branch is taken back with its run, closed before it began and opened again after, and can start in the past', async () => {
  const page = await openPage('#seed=9');
  await stepTo(page, 100);
  await branchOff(page, 'garden', '1');
  await stepTo(page, 400);

  const keys = await genota.settingKeys();
  const parent = await genota.createWorld(await genota.writeSettings(keys.map(({ key, defaultValue }) =>
    (key === 'seed' ? 9 : defaultValue))));
  parent.step(100);
  const branch = parent.copy();
  branch.set('garden', 1);
  parent.step(155);
  branch.step(155);
  await seekTo(page, 255);
  assert.deepEqual(await fieldIndexes(page), parent.page());
  assert.deepEqual(await fieldIndexes(page, 'branch-field'), branch.page());

  await seekTo(page, 60);
  await page.waitForSelector('#branch-panel', { state: 'hidden' });
  assert.equal(await page.isDisabled('#unbranch'), true);
  await seekTo(page, 255);
  await page.waitForSelector('#branch-panel:not([hidden])');
  assert.deepEqual(await fieldIndexes(page, 'branch-field'), branch.page());

  // a branch from a past generation starts there, beside the run taken back
  await seekTo(page, 180);
  await page.fill('#branch-value', '0');
  await page.selectOption('#branch-key', 'bactenergy');
  await page.fill('#branch-value', '60');
  await page.click('#branch-form button[type=submit]');
  // the branch is named by the form's label for its setting
  const { label } = keys.find(({ key }) => key === 'bactenergy');
  await page.waitForFunction((wanted) => document.getElementById('branch-caption').textContent.includes(wanted),
    `${label} = 60`);
  await page.click('#step100');
  await waitForGeneration(page, 280);
  const again = await genota.createWorld(await genota.writeSettings(keys.map(({ key, defaultValue }) =>
    (key === 'seed' ? 9 : defaultValue))));
  again.step(180);
  const other = again.copy();
  other.set('bactenergy', 60);
  again.step(100);
  other.step(100);
  assert.deepEqual(await fieldIndexes(page), again.page());
  assert.deepEqual(await fieldIndexes(page, 'branch-field'), other.page());
  assert.deepEqual(await timeline(page), { generation: 280, head: 280 });
  for (const world of [parent, branch, again, other])
    world.free();
  await page.close();
  assert.deepEqual(session.errors, []);
});

test('a click on a chart takes the run to the generation under it', async () => {
  const page = await openPage();
  await stepTo(page, 1000);
  const plot = page.locator('#chart .u-over').first();
  const box = await plot.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => document.body.dataset.timeline.split('/')[0] !== '1000');
  const { generation, head } = await timeline(page);
  assert.equal(head, 1000);
  assert.ok(Math.abs(generation - 500) < 30, `the click went to ${generation}`);
  assert.equal(Number(await page.textContent('#generation')), generation);
  await page.close();
  assert.deepEqual(session.errors, []);
});
