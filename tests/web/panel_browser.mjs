// The page in headless Chromium for the tests of its panels (timeline, kept
// world, recording, replicates): the browser and the static server started
// once per file, and the timeline moved as a person drags it.
import { useBrowser, waitForGeneration } from './browser.mjs';

export { accessibilityViolations, branchOff, clickDelays, downloadOf, fieldIndexes, requireNpm, waitForGeneration } from './browser.mjs';

// The browser, its origin and the page errors seen, filled in before the tests.
export const session = useBrowser();

// The timeline moved to a generation, as a drag ends there.
export async function seekTo(page, generation) {
  await page.evaluate((value) => {
    const slider = document.getElementById('timeline');
    slider.value = value;
    slider.dispatchEvent(new Event('change', { bubbles: true }));
  }, generation);
  await waitForGeneration(page, generation);
}

// at: the generation to wait for, null for none; init: a function run in the
// page before its own scripts, as a test's stand-in for the browser
export function openPage(hash = '', options = {}) {
  return session.openPage(hash, options);
}
