// genota.js against genota-lab: the same settings and seed give the same CSV
// bytes, page pixels and messages, in Node as in the browser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { decodePng, example, genota, labRun, runLab, temporaryFolder } from './support.mjs';

// The CSV genota-lab run writes, made with the module.
async function moduleCsv(settings, { turns, every, seed }) {
  const world = await genota.createWorld(settings, { seed });
  const lines = [await genota.csvHeader(), world.csvRow()];
  while (world.population > 0 && world.generation < turns) {
    world.step(Math.min(every - (world.generation % every), turns - world.generation));
    if (world.generation % every === 0)
      lines.push(world.csvRow());
  }
  if (!lines.at(-1).startsWith(`${world.generation},`))
    lines.push(world.csvRow());
  return { csv: `${lines.join('\n')}\n`, page: world.page(), world };
}

const RUNS = [
  { file: 'examples/default.gnt', turns: 3000, every: 1 },
  { file: 'examples/garden.gnt', turns: 2500, every: 7, seed: 5 },
  { file: 'bench/settings/bugs1000-size3.gnt', turns: 300, every: 10 },
  { file: 'bench/settings/sizechange-on.gnt', turns: 1500, every: 50 },
  { file: 'starving.gnt', turns: 1000, every: 100 }, // dies out between two rows
];

test('runs give genota-lab run\'s CSV bytes and final page', async (t) => {
  const folder = temporaryFolder(t);
  runLab(['write-settings', path.join(folder, 'starving.gnt'), 'noofbugs=3', 'ininumber=1', 'probact=1'], folder);
  for (const run of RUNS) {
    await t.test(`${run.file} seed ${run.seed ?? 'of the file'}, ${run.turns} turns every ${run.every}`, async () => {
      const file = run.file === 'starving.gnt' ? path.join(folder, run.file) : example(run.file);
      const out = path.join(folder, path.basename(run.file, '.gnt') + (run.seed ?? ''));
      labRun(file, { ...run, out });
      const stem = path.basename(run.file, '.gnt');
      const mine = await moduleCsv(fs.readFileSync(file), run);
      assert.equal(mine.csv, fs.readFileSync(path.join(out, `${stem}.csv`), 'utf8'));
      const picture = decodePng(fs.readFileSync(path.join(out, `${stem}-final.png`)));
      assert.deepEqual(mine.page, picture.pixels);
      assert.deepEqual(await genota.palette(), picture.palette);
      if (run.file === 'starving.gnt')
        assert.equal(mine.world.population, 0);
    });
  }
});

test('the page\'s own PNG is the lab\'s picture byte for byte', async (t) => {
  const folder = temporaryFolder(t);
  const { indexedPng } = await import(path.join(process.env.GENOTA_SITE, 'page_png.js'));
  for (const [file, turns] of [['examples/garden.gnt', 200], ['bench/settings/bugs1000-size8.gnt', 50]]) {
    const out = path.join(folder, String(turns));
    labRun(example(file), { turns, out });
    const world = await genota.createWorld(fs.readFileSync(example(file)));
    world.step(turns);
    const mine = indexedPng(world.page(), 640, 350, await genota.palette());
    assert.deepEqual(Buffer.from(mine), fs.readFileSync(path.join(out, `${path.basename(file, '.gnt')}-final.png`)), file);
  }
});

test('refused settings files reject with the line genota-lab prints', async (t) => {
  const folder = temporaryFolder(t);
  const cases = [
    ['unknown.gnt', 'noofbugs: 20\r\ncolour: 3\r\n'],
    ['notes.txt', 'Shopping list: milk, eggs\n'],
    ['empty-key.gnt', ': 5\n'],
    ['control.gnt', 'col\x01our\x1b[2J: 5\n'],
  ];
  for (const [name, text] of cases) {
    fs.writeFileSync(path.join(folder, name), text);
    const { status, stderr } = runLab(['run', name, '--turns', '1', '--out', 'out'], folder);
    assert.equal(status, 2);
    await assert.rejects(genota.createWorld(text, { name }), { message: stderr.trimEnd() });
    await assert.rejects(genota.readSettings(text, { name }), { message: stderr.trimEnd() });
  }
});

test('writeSettings gives write-settings\' bytes, and readSettings reads them back', async (t) => {
  const folder = temporaryFolder(t);
  const keys = await genota.settingKeys();
  const changes = [[], ['garden=1'], ['seed=7', 'noofbugs=500', 'maxenergy=-3', 'sizerndtype=2']];
  for (const change of changes) {
    const file = path.join(folder, 'out.gnt');
    runLab(['write-settings', file, ...change], folder);
    const values = keys.map(({ defaultValue }) => defaultValue);
    for (const assignment of change) {
      const [key, value] = assignment.split('=');
      values[keys.findIndex((entry) => entry.key === key)] = Number(value);
    }
    const bytes = await genota.writeSettings(values);
    assert.deepEqual(Buffer.from(bytes), fs.readFileSync(file), change.join(' '));
    assert.deepEqual(await genota.readSettings(bytes), values);
  }
  assert.deepEqual(Buffer.from(await genota.writeSettings(await genota.readSettings(
    fs.readFileSync(example('examples/garden.gnt'))))), fs.readFileSync(example('examples/garden.gnt')));
});

test('a world steps, stops when all have died, takes run keys and copies itself', async () => {
  const garden = fs.readFileSync(example('examples/garden.gnt'));
  const world = await genota.createWorld(garden, { seed: 9 });
  assert.equal(world.step(0), 0);
  assert.equal(world.step(40), 40);
  assert.equal(world.generation, 40);

  const copy = await world.copy();
  world.step(300);
  copy.step(300);
  assert.equal(copy.csvRow(), world.csvRow());
  assert.deepEqual(copy.page(), world.page());

  // t writes the generation into the status line after each turn
  const before = world.page();
  world.key('t');
  world.step(1);
  copy.step(1);
  assert.notDeepEqual(world.page().subarray(0, 14 * 640), copy.page().subarray(0, 14 * 640));
  assert.deepEqual(world.page().subarray(14 * 640), copy.page().subarray(14 * 640));
  assert.notDeepEqual(before, world.page());
  assert.throws(() => world.key('x'), RangeError);

  const starving = await genota.createWorld('noofbugs: 2\r\nininumber: 1\r\nprobact: 1\r\n');
  assert.ok(starving.step(100000) < 100000);
  assert.equal(starving.population, 0);
  assert.equal(starving.step(10), 0);

  world.free();
  assert.throws(() => world.step(1), /freed/);
  await assert.rejects(genota.createWorld(garden, { seed: 40000 }), RangeError);
});

test('the form\'s rules are the dialogue\'s', async () => {
  const keys = await genota.settingKeys();
  const values = keys.map(({ defaultValue }) => defaultValue);
  const slot = (key) => keys.findIndex((entry) => entry.key === key);
  values[slot('maxenergy')] = 900;
  values[slot('newenergytype')] = 2;
  const rules = await genota.settingRules(values);
  assert.deepEqual(rules[slot('noofbugs')], { lowest: 0, highest: 15998, asked: true });
  assert.deepEqual(rules[slot('bactenergy')], { lowest: 1, highest: 900, asked: true });
  assert.equal(rules[slot('gardenxsz')].asked, false);
  assert.equal(rules[slot('newenergy')].asked, false);
  assert.equal(rules[slot('percentenergy')].asked, true);
  values[slot('garden')] = 1;
  assert.equal((await genota.settingRules(values))[slot('gardenysz')].asked, true);
});
