// The page's run of the crowded world beside genota-lab's, in one run: each
// repetition plays the world in headless Chromium as a reader would (loaded
// from its file, played flat out with rows every EVERY turns) and counts the
// turns its worker makes in SECONDS, then times genota-lab run over the same
// turns with the same rows (its run up to the last turn less its run up to
// the first, so that seeding and starting count in neither), both as a plain
// run and with the work the page does beside the turns: the page keeps the
// tree of the living and counts its clades for the Muller plot at every row,
// which the lab does with --lineage extant --plot. The page is timed once
// more without the family tree (its link's tree=off), against the plain run.
// Usage: node page_speed.mjs ROOT [REPETITIONS]; GENOTA_SITE, GENOTA_NPM and
// GENOTA_LAB say where the built page, its npm folder and the lab are.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [root, repetitionsText = '5'] = process.argv.slice(2);
const repetitions = Number(repetitionsText);
const { browserMissing, openBrowser } = await import(path.join(root, 'tests/web/browser.mjs'));
if (browserMissing) {
  console.error(browserMissing);
  process.exit(1);
}
const WORLD = path.join(root, 'bench/crowded.gnt');
const EVERY = 10;
const WARM_TURNS = 200; // the worker's code is compiled by then
const SECONDS = 4;

// [first turn, last turn, seconds] of one timed stretch of the page's run
async function pageRun(browser, link = '') {
  const page = await browser.openPage(`#every=${EVERY}${link}`);
  await page.setInputFiles('#load', WORLD);
  await page.waitForFunction(() => document.querySelector('input[name=noofbugs]').value === '15998');
  await page.keyboard.press('Space');
  const generationNow = () => page.evaluate(() => [Number(document.getElementById('generation').textContent),
    performance.now()]);
  await page.waitForFunction((turns) => Number(document.getElementById('generation').textContent) >= turns,
    WARM_TURNS);
  // timed from a frame's arrival to another's, so that the counts are turns made
  const frameAfter = async (generation) => {
    await page.waitForFunction((seen) => Number(document.getElementById('generation').textContent) !== seen,
      generation, { polling: 'raf' });
    return generationNow();
  };
  const [first, started] = await frameAfter((await generationNow())[0]);
  await new Promise((resolve) => setTimeout(resolve, SECONDS * 1000));
  const [last, ended] = await frameAfter((await generationNow())[0]);
  await page.close();
  return [first, last, (ended - started) / 1000];
}

const LAB_RUNS = [['genota-lab run', []], ['genota-lab run --lineage extant --plot', ['--lineage', 'extant', '--plot']]];

function labSeconds(turns, options) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'genota-page-speed-'));
  try {
    const started = performance.now();
    execFileSync(process.env.GENOTA_LAB, ['run', WORLD, '--turns', String(turns), '--every', String(EVERY),
      '--out', out, ...options], { stdio: 'ignore' });
    return (performance.now() - started) / 1000;
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
}

const browser = await openBrowser();
const pageRates = [];
const labRates = LAB_RUNS.map(() => []);
// the page without the tree, and the plain lab over the same turns
const treelessRates = [];
const treelessLabRates = [];
const labRate = (first, last, options) => (last - first) / (labSeconds(last, options) - labSeconds(first, options));
try {
  for (let i = 0; i < repetitions; ++i) {
    const [first, last, seconds] = await pageRun(browser);
    pageRates.push((last - first) / seconds);
    LAB_RUNS.forEach(([, options], k) => labRates[k].push(labRate(first, last, options)));
    const [from, to, treelessSeconds] = await pageRun(browser, '&tree=off');
    treelessRates.push((to - from) / treelessSeconds);
    treelessLabRates.push(labRate(from, to, LAB_RUNS[0][1]));
  }
} finally {
  await browser.close();
}
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`${`crowded, rows every ${EVERY}, against`.padEnd(48)} ${'lab turns/s'.padStart(12)} ${'page turns/s'.padStart(13)} ${'page/lab'.padStart(9)}`);
const lines = [...LAB_RUNS.map(([name], k) => [name, labRates[k], pageRates]),
  [`${LAB_RUNS[0][0]}, page without the tree`, treelessLabRates, treelessRates]];
for (const [name, labList, pageList] of lines) {
  for (const [label, pick] of [['fastest', (list) => Math.max(...list)], ['median', median]]) {
    const lab = pick(labList);
    const page = pick(pageList);
    console.log(`${`${name} ${label}`.padEnd(48)} ${lab.toFixed(0).padStart(12)} ${page.toFixed(0).padStart(13)} ${(page / lab).toFixed(2).padStart(9)}`);
  }
}
