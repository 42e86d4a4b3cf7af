// The timeline, the kept world, recording and the replicates for everyone:
// no WCAG 2.1 A or AA breach with all of them open, and each one reached and
// worked with the keyboard alone.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { accessibilityViolations, openPage, session, waitForGeneration } from './panel_browser.mjs';

async function keptAt(page, kept) {
  await page.waitForFunction((wanted) => document.body.dataset.kept === wanted, kept);
}

test('the panels break no WCAG 2.1 A or AA rule with all of them open, in both schemes', async () => {
  for (const colorScheme of ['light', 'dark']) {
    const first = await openPage('#seed=2');
    await first.click('#step100');
    await waitForGeneration(first, 100);
    await keptAt(first, '100/100');
    await first.close();
    const page = await openPage('#seed=2');
    await page.emulateMedia({ colorScheme });
    // the offer of the kept world, with the panel that forgets it open
    await page.waitForSelector('#kept-offer:not([hidden])');
    await page.click('#kept-panel summary');
    await page.click('#kept-go-on');
    await waitForGeneration(page, 100);
    await page.click('#step100');
    await waitForGeneration(page, 200);
    await page.focus('#timeline');
    await page.keyboard.press('Home');
    await waitForGeneration(page, 0);
    await page.click('#record');
    await page.fill('#replicate-count', '2');
    await page.click('#replicate-run');
    await page.waitForFunction(() => document.body.dataset.replicates !== undefined);
    assert.deepEqual(await accessibilityViolations(page), [], colorScheme);
    await page.click('#record');
    await page.waitForSelector('body[data-recording=false]');
    await page.close();
  }
  assert.deepEqual(session.errors, []);
});

// The ids of the elements Tab goes through from the top, to the end of the page.
async function tabOrder(page) {
  // a click on the page's top corner starts Tab from the top
  await page.evaluate(() => scrollTo(0, 0));
  await page.mouse.click(1, 1);
  const order = [];
  for (let i = 0; i < 200; ++i) {
    await page.keyboard.press('Tab');
    const id = await page.evaluate(() => {
      const element = document.activeElement;
      // a switch or slider has no id of its own: its label names it
      return element === document.body ? null : element.id || element.name
        || `${element.tagName}:${element.getAttribute('aria-label') ?? element.labels?.[0]?.textContent.trim()
          ?? element.textContent.trim()}`;
    });
    if (id === null || order.includes(id))
      break;
    order.push(id);
  }
  return order;
}

test('the timeline, recording and replicates are reached with Tab and worked with keys alone', async () => {
  const page = await openPage();
  await page.focus('#step100');
  await page.keyboard.press('Enter');
  await waitForGeneration(page, 100);
  await page.keyboard.press('Enter');
  await waitForGeneration(page, 200);
  await page.fill('#replicate-count', '2');
  await page.focus('#replicate-count');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.replicates !== undefined);

  const order = await tabOrder(page);
  const wanted = ['timeline', 'replicate-count', 'replicate-run', 'record', 'download-chart-png',
    'download-chart-svg', 'replicate-play', 'replicate-close', 'replicate-column', 'BUTTON:CSV of seed 33',
    'BUTTON:State of seed 34'];
  for (const id of wanted)
    assert.ok(order.includes(id), `${id} is not reached by Tab: ${order.join(' ')}`);
  // the timeline comes after the charts it is under and before the settings
  assert.ok(order.indexOf('timeline') < order.indexOf('replicate-count'));

  // the arrows move the timeline a generation, Home to the first, End to the latest
  await page.focus('#timeline');
  for (const [key, generation] of [['ArrowLeft', 199], ['ArrowLeft', 198], ['Home', 0], ['End', 200]]) {
    await page.keyboard.press(key);
    await waitForGeneration(page, generation);
  }
  await page.keyboard.press('Home');
  await waitForGeneration(page, 0);
  // back in the past, Latest is reached too
  assert.ok((await tabOrder(page)).includes('timeline-latest'));
  await page.focus('#timeline-latest');
  await page.keyboard.press('Enter');
  await waitForGeneration(page, 200);

  await page.focus('#replicate-play');
  await page.keyboard.press('Enter');
  await page.waitForSelector('body[data-replicates-running=false]');
  // Space plays the run wherever the focus is, so buttons take Enter
  await page.focus('#replicate-close');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#replicates', { state: 'hidden' });
  await page.close();
  assert.deepEqual(session.errors, []);
});
