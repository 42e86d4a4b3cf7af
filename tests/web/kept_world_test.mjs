// The world kept across a reload: opening the page again offers it, and
// going on gives the same run, branch and timeline, byte for byte; a link
// still opens its own world, and a forgotten world is not offered again.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { branchOff, downloadOf, fieldIndexes, openPage, seekTo, session, waitForGeneration } from './panel_browser.mjs';

async function keptAt(page, kept) {
  await page.waitForFunction((wanted) => document.body.dataset.kept === wanted, kept);
}

// The state files of the run and its branch, in the order they download.
// Both are awaited for as long as any other wait, since a loaded machine may
// take seconds between them; a second that never comes fails the test.
async function states(page) {
  const got = [];
  let listener;
  const both = new Promise((resolve) => {
    listener = (download) => {
      got.push(download);
      if (got.length === 2)
        resolve();
    };
  });
  page.on('download', listener);
  await page.click('#download-state');
  await Promise.race([both, page.waitForTimeout(30000)]);
  page.off('download', listener);
  return Promise.all(got.map(async (download) => ({ name: download.suggestedFilename(),
    bytes: fs.readFileSync(await download.path()) })));
}

test('a reload offers the kept world, and going on restores its run, branch and timeline exactly', async () => {
  const page = await openPage('#seed=8&every=5');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  await branchOff(page, 'garden', '1');
  for (const at of [200, 300]) {
    await page.click('#step100');
    await waitForGeneration(page, at);
  }
  await seekTo(page, 240);
  await keptAt(page, '240/300');
  const before = await states(page);
  assert.deepEqual(before.map(({ name }) => name), ['genota-g240.state', 'genota-branch-g240.state']);
  const csv = await downloadOf(page, '#download-csv');
  const field = await fieldIndexes(page);
  const branchField = await fieldIndexes(page, 'branch-field');

  await page.reload();
  await page.waitForSelector('body[data-ready=true][data-frames]');
  // the link opens its own world from generation 0, and the kept one is offered
  await waitForGeneration(page, 0);
  await page.waitForSelector('#kept-offer:not([hidden])');
  assert.match(await page.textContent('#kept-offer-text'), /generation 240 /);
  await page.click('#kept-go-on');
  await waitForGeneration(page, 240);
  await page.waitForSelector('#branch-panel:not([hidden])');
  assert.equal(await page.getAttribute('body', 'data-timeline'), '240/300');
  assert.deepEqual(await states(page), before);
  assert.deepEqual((await downloadOf(page, '#download-csv')).bytes, csv.bytes);
  assert.deepEqual(await fieldIndexes(page), field);
  assert.deepEqual(await fieldIndexes(page, 'branch-field'), branchField);
  assert.equal(await page.inputValue('input[name=seed]'), '8');
  assert.equal(await page.inputValue('#every'), '5');
  assert.match(page.url(), /#seed=8&every=5$/);

  // the timeline came back with it: later generations are reached again
  await seekTo(page, 290);
  await seekTo(page, 20);
  await page.waitForSelector('#branch-panel', { state: 'hidden' });
  await page.close();
  assert.deepEqual(session.errors, []);
});

test('running the world a page opened with replaces the kept one, and a forgotten world is not offered', async () => {
  const page = await openPage('#seed=3');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  await keptAt(page, '100/100');

  const other = await openPage('#seed=4');
  await other.waitForSelector('#kept-offer:not([hidden])');
  await other.click('#step1');
  await waitForGeneration(other, 1);
  await other.waitForSelector('#kept-offer', { state: 'hidden' });
  await keptAt(other, '1/1');
  await other.reload();
  await other.waitForSelector('#kept-offer:not([hidden])');
  assert.match(await other.textContent('#kept-offer-text'), /generation 1 /);

  await other.click('#kept-forget-offer');
  await other.waitForFunction(() => document.getElementById('kept-status').textContent.startsWith('Forgotten'));
  await other.click('#step100');
  await waitForGeneration(other, 100);
  await other.reload();
  await other.waitForSelector('body[data-kept-ready=true]');
  assert.equal(await other.isHidden('#kept-offer'), true);
  await other.close();
  await page.close();
  assert.deepEqual(session.errors, []);
});

// The browser's storage opening only after the world the page opened with has
// started, as on a loaded machine.
function slowStorage() {
  const open = IDBFactory.prototype.open;
  const success = Object.getOwnPropertyDescriptor(IDBRequest.prototype, 'onsuccess');
  IDBFactory.prototype.open = function slowOpen(...args) {
    const request = open.apply(this, args);
    Object.defineProperty(request, 'onsuccess', { configurable: true,
      set(handler) {
        success.set.call(request, (event) => setTimeout(() => handler.call(request, event), 1500));
      } });
    return request;
  };
}

test('the offer goes when the world the page opened with runs, however late the browser\'s storage opens', async () => {
  const page = await openPage('#seed=5');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  await keptAt(page, '100/100');

  const other = await openPage('#seed=6', { init: slowStorage });
  await other.waitForSelector('#kept-offer:not([hidden])');
  await other.click('#step1');
  await waitForGeneration(other, 1);
  await other.waitForSelector('#kept-offer', { state: 'hidden', timeout: 5000 });
  await keptAt(other, '1/1');
  await other.close();
  await page.close();
  assert.deepEqual(session.errors, []);
});
