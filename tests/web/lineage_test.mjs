// Who descends from whom, in the module and on the page: the three lineage
// files are genota-lab's for the same world, the inspector's answers agree
// with them, and the lineage panels pass the accessibility checks.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { accessibilityViolations, browserMissing, useBrowser } from './browser.mjs';
import { example, genota, runLab, temporaryFolder } from './support.mjs';

const FILES = { phylogeny: 'phylogenyCsv', lineage: 'lineageCsv', genes: 'geneCountsCsv' };

// The lab's three files of a run with --lineage extant, and its state at the
// end when it is asked to keep one.
function labLineage(file, { turns, every, seed, out, withState = false }) {
  // from the file's folder, so that the state names the file as the module's does
  const args = ['run', path.basename(file), '--turns', String(turns), '--every', String(every), '--out', out,
    '--lineage', 'extant'];
  if (seed !== undefined)
    args.push('--seed', String(seed));
  if (withState)
    args.push('--checkpoint-every', String(turns));
  const result = runLab(args, path.dirname(file));
  assert.equal(result.status, 0, result.stderr);
  const stem = path.join(out, path.basename(file, '.gnt'));
  const files = Object.fromEntries(Object.keys(FILES).map((which) => [which, fs.readFileSync(`${stem}-${which}.csv`, 'utf8')]));
  const states = fs.readdirSync(out).filter((name) => name.endsWith('.state'));
  if (withState)
    files.state = fs.readFileSync(path.join(out, states.at(-1)));
  return files;
}

// The phylogeny file's rows by id, each with its parent's id (0 for a founder).
function phylogenyRows(csv) {
  const rows = new Map();
  for (const line of csv.trim().split('\n').slice(1)) {
    const [id, ancestors, origin, destruction, ...traits] = line.split(',');
    rows.set(Number(id), { id: Number(id), parent: ancestors === '[NONE]' ? 0 : Number(ancestors.slice(1, -1)),
      origin: Number(origin), destruction: destruction === '' ? null : Number(destruction),
      genes: traits.slice(0, 6).map(Number), size: Number(traits[6]) });
  }
  return rows;
}

function lineOf(rows, id) {
  const line = [];
  for (let up = id; up !== 0; up = rows.get(up).parent)
    line.push(up);
  return line;
}

// A world that grows from few founders, one row every turn, rows that miss
// the last turn, and one that dies out between two rows.
const RUNS = [
  { file: 'examples/garden.gnt', turns: 3000, every: 10, seed: 1 },
  { file: 'examples/default.gnt', turns: 700, every: 1 },
  { file: 'bench/settings/bugs1000-size3.gnt', turns: 205, every: 20 },
  { file: 'starving.gnt', turns: 1000, every: 100 },
];

test('the world\'s lineage files and state are genota-lab run --lineage extant\'s, saved and loaded or not, '
  + 'and tracking changes nothing else', async (t) => {
  const folder = temporaryFolder(t);
  runLab(['write-settings', path.join(folder, 'starving.gnt'), 'noofbugs=3', 'ininumber=1', 'probact=1'], folder);
  for (const run of RUNS) {
    await t.test(`${run.file}, ${run.turns} turns every ${run.every}`, async () => {
      const file = run.file === 'starving.gnt' ? path.join(folder, run.file) : example(run.file);
      const lab = labLineage(file, { ...run, out: path.join(folder, path.basename(run.file, '.gnt')), withState: true });
      const settings = fs.readFileSync(file);
      const options = { seed: run.seed, every: run.every, name: path.basename(file) };
      const tracked = await genota.createWorld(settings, { ...options, lineage: true });
      const plain = await genota.createWorld(settings, options);
      // in uneven steps, as frames take them, saved and loaded halfway at a
      // row, since a state saved between rows carries the row of its own
      const steps = (world, turns) => {
        for (let left = turns; left > 0; left -= 97)
          world.step(Math.min(97, left));
      };
      const half = Math.floor(run.turns / 2 / run.every) * run.every;
      steps(tracked, half);
      const resumed = await genota.loadState(tracked.saveState(), { every: run.every, lineage: true });
      steps(resumed, run.turns - half);
      steps(tracked, run.turns - half);
      steps(plain, run.turns);
      for (const world of [tracked, resumed]) {
        for (const [which, method] of Object.entries(FILES))
          assert.equal(world[method](), lab[which], which);
        assert.deepEqual(world.saveState(), new Uint8Array(lab.state));
        assert.equal(world.csv(), plain.csv());
      }
      assert.equal(plain.phylogenyCsv(), '');
      assert.deepEqual(tracked.saveState({ lineage: false }), plain.saveState());
      assert.deepEqual(tracked.page(), plain.page());
      for (const world of [tracked, resumed, plain])
        world.free();
    });
  }
});

test('a bounded world keeps its lineage and gene rows spread evenly, the unbounded world\'s at those generations, '
  + 'and runs the same', async () => {
  const settings = fs.readFileSync(example('examples/default.gnt'));
  const bounded = await genota.createWorld(settings, { every: 1, lineage: true });
  const whole = await genota.createWorld(settings, { every: 1, lineage: true });
  bounded.boundLineageRows();
  const seen = [];
  for (let turns = 0; turns < 6000; turns += 250) {
    bounded.step(250);
    whole.step(250);
    seen.push(bounded.geneRowsAfter(seen.length === 0 ? -1 : turns));
  }
  const generationsOf = (csv) => csv.trim().split('\n').slice(1).map((line) => Number(line.split(',')[0]));
  const kept = generationsOf(bounded.lineageCsv());
  // 6,000 rows in strides of 4, the least that keeps them within the bound
  assert.deepEqual(kept, Array.from({ length: 1501 }, (_, k) => k * 4));
  const keptSet = new Set(kept);
  for (const method of ['lineageCsv', 'geneCountsCsv']) {
    const [header, ...lines] = whole[method]().trim().split('\n');
    assert.equal(bounded[method](), `${[header, ...lines.filter((line) => keptSet.has(Number(line.split(',')[0])))]
      .join('\n')}\n`, method);
  }
  // read by generation, the gene rows come once each, those kept when they were read
  const read = generationsOf(`header\n${seen.join('')}`);
  assert.ok(read.every((generation, k) => k === 0 || generation >= read[k - 1]), 'a row read twice');
  assert.deepEqual([...new Set(read)].filter((generation) => keptSet.has(generation)), kept);
  assert.equal(bounded.geneRowsAfter(6000), '');
  assert.equal(bounded.csv(), whole.csv());
  assert.deepEqual(bounded.saveState({ lineage: false }), whole.saveState({ lineage: false }));
  assert.equal(bounded.phylogenyCsv(), whole.phylogenyCsv());
  // its state is read back, and goes on bounded as it did
  const resumed = await genota.loadState(bounded.saveState(), { every: 1 });
  resumed.boundLineageRows();
  resumed.step(500);
  bounded.step(500);
  assert.equal(resumed.geneCountsCsv(), bounded.geneCountsCsv());
  for (const world of [bounded, whole, resumed])
    world.free();
});

test('a bug picked on the field is inspected as the phylogeny file has it, and its clade is its descendants',
  async () => {
    // a garden that breeds and dies quickly, so that lines are many splits deep
    const changes = { garden: 1, breedage: 60, breedenergy: 300, noofbugs: 60 };
    const settings = await genota.writeSettings((await genota.settingKeys())
      .map(({ key, defaultValue }) => changes[key] ?? defaultValue));
    const world = await genota.createWorld(settings, { every: 10, lineage: true });
    world.step(1500);
    const rows = phylogenyRows(world.phylogenyCsv());
    const living = [...rows.values()].filter((row) => row.destruction === null).map((row) => row.id);
    assert.ok(living.length > 100, `${living.length} living`);
    const seen = [];
    for (let id = world.nextBug(0, 1); seen.length < living.length; id = world.nextBug(id, 1))
      seen.push(id);
    assert.deepEqual(seen, [...living].sort((a, b) => a - b));
    assert.equal(world.nextBug(seen.at(-1), 1), seen[0]);
    assert.equal(world.nextBug(seen[0], -1), seen.at(-1));

    for (const id of [living[0], living.at(-1)]) {
      const [left, top, side] = world.clade(id);
      assert.equal(side, rows.get(id).size + 1);
      assert.equal(world.pick(left + (side >> 1), top + (side >> 1)), id);
      const seenBug = world.inspect(id, { line: true });
      assert.deepEqual(seenBug.organism.genes, rows.get(id).genes);
      assert.equal(seenBug.organism.origin, rows.get(id).origin);
      assert.ok(seenBug.slot > 0 && seenBug.age >= 0 && seenBug.energy > 0);
      assert.deepEqual(seenBug.line.map((organism) => organism.id), lineOf(rows, id));
      assert.deepEqual(seenBug.line.map((organism) => organism.genes), lineOf(rows, id).map((up) => rows.get(up).genes));
      assert.ok(Math.abs(seenBug.turns.reduce((sum, share) => sum + share, 0) - 1) < 1e-3);
      // every organism of its line: its clade is the living whose line passes through it
      for (const ancestor of lineOf(rows, id)) {
        const members = living.filter((bug) => lineOf(rows, bug).includes(ancestor));
        assert.equal(world.clade(ancestor).length / 3, members.length, `clade of ${ancestor}`);
      }
      const drawn = world.drawnClade(id);
      assert.ok(lineOf(rows, id).includes(drawn), `the drawn clade ${drawn} is in the line`);
    }
    assert.equal(world.inspect(rows.size * 1000), null);
    assert.equal(world.pick(0, 0), 0, 'the status line holds no bug');
    const plot = world.muller(50);
    assert.equal(plot.generations.at(-1), 1500);
    assert.ok(plot.generations.length <= 50);
    // the founder lines share the whole height at every row with anybody alive
    const lines = plot.bands.filter((band) => band.parent < 0);
    plot.populations.forEach((population, k) => {
      const total = lines.reduce((sum, band) => sum + band.bottom[k] - band.top[k], 0);
      assert.ok(population === 0 || Math.abs(total - 1) < 1e-3, `row ${k}: ${total}`);
    });
    world.free();
  });

// The page's own tests when there is a browser to run them in; without one
// they say so and skip.
const browser = browserMissing ? null : useBrowser({ viewport: { width: 1440, height: 900 } });
const errors = browser?.errors;
const openPage = (hash) => browser.openPage(hash, { at: null });

async function stepTo(page, button, wanted) {
  await page.click(button);
  await page.waitForFunction((value) => document.getElementById('generation').textContent === String(value), wanted);
}

test('the page\'s lineage downloads and its state with the tree are genota-lab\'s files for the same world',
  { skip: browserMissing }, async (t) => {
    const folder = temporaryFolder(t);
    const page = await openPage('#seed=12&garden=1&every=7');
    await stepTo(page, '#step100', 100);
    await stepTo(page, '#step1', 101);
    runLab(['write-settings', path.join(folder, 'genota.gnt'), 'seed=12', 'garden=1'], folder);
    const lab = labLineage(path.join(folder, 'genota.gnt'),
      { turns: 101, every: 7, out: path.join(folder, 'out'), withState: true });
    for (const which of Object.keys(FILES)) {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#download-${which}`)]);
      assert.equal(download.suggestedFilename(), `genota-${which}.csv`);
      assert.equal(fs.readFileSync(await download.path(), 'utf8'), lab[which], which);
    }
    const [state] = await Promise.all([page.waitForEvent('download'), page.click('#download-lineage-state')]);
    assert.equal(state.suggestedFilename(), 'genota-g101.state');
    assert.deepEqual(fs.readFileSync(await state.path()), lab.state);
    await page.close();
    assert.deepEqual(errors, []);
  });

// Where a bug of the page's world stands, found in the same world in Node.
async function bugOnPage(hash, turns) {
  const values = (await genota.settingKeys()).map(({ key, defaultValue }) => {
    const match = new RegExp(`[#&]${key}=(-?\\d+)`).exec(hash);
    return match === null ? defaultValue : Number(match[1]);
  });
  const world = await genota.createWorld(await genota.writeSettings(values), { every: 10, lineage: true });
  world.step(turns);
  const id = world.nextBug(0, 1);
  const [left, top, side] = world.clade(id);
  const seen = world.inspect(id, { line: true });
  world.free();
  return { id, left, top, side, seen };
}

test('a click on a bug inspects it and outlines its clade, and the buttons pick bugs by keyboard',
  { skip: browserMissing }, async () => {
    const hash = '#seed=4&garden=1&every=10';
    const page = await openPage(hash);
    await stepTo(page, '#step100', 100);
    await stepTo(page, '#step100', 200);
    const bug = await bugOnPage(hash, 200);
    const box = await page.locator('#field').boundingBox();
    const [width, height] = await page.evaluate(() => [field.width, field.height]);
    const middle = [bug.left + bug.side / 2, bug.top + bug.side / 2];
    await page.mouse.click(box.x + (middle[0] * box.width) / width, box.y + (middle[1] * box.height) / height);
    await page.waitForFunction((id) => document.getElementById('inspector-title').textContent === `Bug ${id}`,
      bug.id);
    const facts = await page.locator('#inspector-facts dd').allTextContents();
    assert.equal(facts[0], String(bug.id));
    assert.equal(facts[1], bug.seen.organism.genes.join(', '));
    assert.equal(facts[5], String(bug.seen.organism.origin));
    const line = await page.locator('#inspector-line tr th').allTextContents();
    assert.deepEqual(line, bug.seen.line.map((organism) => String(organism.id)));
    assert.match(await page.getAttribute('#turn-picture', 'aria-label'), /straight on \d+%/);
    // the picked bug's square is edged in white on the field
    const corner = await page.evaluate(([x, y]) => [...field.getContext('2d').getImageData(x, y, 1, 1).data],
      [bug.left - 2, bug.top - 2]);
    assert.deepEqual(corner.slice(0, 3), [255, 255, 255]);
    // an ancestor's clade outlined instead, until another pick
    await page.locator('#inspector-line button').last().click();
    await page.waitForSelector('#inspector-line button[aria-pressed=true]');
    assert.equal(await page.locator('#inspector-line button[aria-pressed=true]').count(), 1);
    assert.match(await page.textContent('#inspector-clade'), new RegExp(`of organism ${bug.seen.line.at(-1).id}, \\d+ living`));

    await page.focus('#pick-next');
    await page.keyboard.press('Enter');
    await page.waitForFunction((id) => document.getElementById('inspector-title').textContent !== `Bug ${id}`, bug.id);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter'); // Clear
    await page.waitForSelector('#inspector-body', { state: 'hidden' });
    assert.equal(await page.textContent('#inspector-title'), 'No bug picked');
    await page.close();
    assert.deepEqual(errors, []);
  });

test('the inspector, the Muller plot and the gene strips break no WCAG 2.1 A or AA rule', { skip: browserMissing },
  async () => {
    for (const colorScheme of ['light', 'dark']) {
      const page = await openPage('#seed=4&garden=1&every=10');
      await page.emulateMedia({ colorScheme });
      await stepTo(page, '#step100', 100);
      await page.click('#pick-next');
      await page.waitForSelector('#inspector-body:not([hidden])');
      assert.deepEqual(await accessibilityViolations(page), [], colorScheme);
      assert.match(await page.getAttribute('#muller', 'aria-label'), /founder lines/);
      await page.close();
    }
    assert.deepEqual(errors, []);
  });
