// Replicates: N seeds of the form's settings, each the lab's run of its seed
// byte for byte, spread over the machine's cores, charted together.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { clickDelays, downloadOf, openPage, session } from './panel_browser.mjs';
import { labRun, runLab, temporaryFolder } from './support.mjs';

test('each replicate is the lab\'s run of its seed, and its CSV and state download as the lab writes them', async (t) => {
  const folder = temporaryFolder(t);
  runLab(['write-settings', path.join(folder, 'genota.gnt'), 'seed=32766', 'bactenergy=60'], folder);
  const page = await openPage('#seed=32766&bactenergy=60&every=4');
  await page.fill('#replicate-count', '3');
  assert.equal(await page.textContent('#replicate-run'), 'Run 3 seeds');
  await page.click('#replicate-run');
  await page.waitForSelector('#replicates:not([hidden])');
  await page.waitForFunction(() => Number(document.body.dataset.replicates?.split('/')[0]) >= 150);
  await page.click('#replicate-play');
  await page.waitForSelector('body[data-replicates-running=false]');
  // the main run is not touched
  assert.equal(await page.textContent('#generation'), '0');
  assert.equal(await page.locator('#replicate-fields canvas').count(), 3);
  assert.equal(await page.locator('#replicate-chart canvas').count(), 1);

  // the seeds after the last go on from 0
  for (const seed of [32766, 32767, 0]) {
    const state = await downloadOf(page, `button[data-seed="${seed}"][data-what=state]`);
    const generation = Number(state.name.match(/-g(\d+)\.state$/)[1]);
    assert.equal(state.name, `genota-s${seed}-g${generation}.state`);
    const out = `out${seed}`;
    labRun('genota.gnt', { turns: generation, every: 4, seed, out, cwd: folder, checkpointEvery: generation });
    assert.deepEqual(state.bytes, fs.readFileSync(path.join(folder, out, `genota-g${generation}.state`)), `seed ${seed}`);
    const csv = await downloadOf(page, `button[data-seed="${seed}"][data-what=csv]`);
    assert.equal(csv.name, `genota-s${seed}.csv`);
    assert.equal(csv.bytes.toString(), fs.readFileSync(path.join(folder, out, 'genota.csv'), 'utf8'), `seed ${seed}`);
  }
  await page.close();
  assert.deepEqual(session.errors, []);
});

test('a number of seeds outside 2 to 16 is refused and runs nothing, and 16 run on as many cores', async (t) => {
  // the garden's worlds live on, and crowd
  const page = await openPage('#garden=1&every=1');
  for (const count of ['1', '17', '2.5', '']) {
    await page.fill('#replicate-count', count);
    await page.click('#replicate-run');
    await page.waitForFunction(() => document.getElementById('message').textContent.includes('from 2 to 16'));
    assert.equal(await page.isHidden('#replicates'), true, count);
  }
  await page.fill('#replicate-count', '16');
  await page.click('#replicate-run');
  await page.waitForFunction(() => document.body.dataset.replicates !== undefined);
  const workers = Number(await page.getAttribute('body', 'data-replicate-workers'));
  const cores = await page.evaluate(() => navigator.hardwareConcurrency);
  assert.equal(workers, Math.min(16, cores));
  assert.equal(await page.locator('#replicate-fields canvas').count(), 16);
  // sixteen worlds as fast as they go leave the page free to answer a click,
  // however long they have run
  await page.waitForFunction(() => Number(document.body.dataset.replicates.split('/')[0]) > 20000);
  // held near each other, whatever their workers' pace
  const [slowest, fastest] = (await page.getAttribute('body', 'data-replicates')).split('/').map(Number);
  t.diagnostic(`the seeds stand from generation ${slowest} to ${fastest}`);
  assert.ok(fastest - slowest < slowest / 2, `the seeds stand from generation ${slowest} to ${fastest}`);
  const delays = await clickDelays(page);
  // the upper quartile, since a page that redraws all it has been sent is slow at every few clicks
  const quartile = delays[Math.floor((delays.length * 3) / 4)];
  t.diagnostic(`click delays ${delays.map((delay) => delay.toFixed(1)).join(' ')} ms`);
  assert.ok(quartile < 100, `upper quartile of the click delays ${quartile} ms`);
  // a row of every generation of each, charted at a thousand points at most
  const points = Number(await page.getAttribute('body', 'data-replicate-points'));
  assert.ok(points > 100 && points <= 1000, `${points} points charted`);
  await page.click('#replicate-close');
  assert.equal(await page.isHidden('#replicates'), true);
  await page.close();
  assert.deepEqual(session.errors, []);
});
