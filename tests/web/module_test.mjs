// genota.js against genota-lab: the same settings and seed give the same CSV
// bytes, page pixels and messages, in Node as in the browser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { decodePng, example, genota, labRun, runLab, site, temporaryFolder } from './support.mjs';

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
  // the move loops of one size with their turns chosen eight at a time, as
  // the module's own build of them compiles them
  { file: 'bench/crowded.gnt', turns: 400, every: 25 },
  { file: 'bench/settings/bugs15998-size8.gnt', turns: 150, every: 30 },
  // an odd size past 3, whose last row the loop counts apart from the pairs
  { file: 'size7.gnt', turns: 150, every: 10 },
  { file: 'starving.gnt', turns: 1000, every: 100 }, // dies out between two rows
];

test('runs give genota-lab run\'s CSV bytes and final page', async (t) => {
  const folder = temporaryFolder(t);
  runLab(['write-settings', path.join(folder, 'starving.gnt'), 'noofbugs=3', 'ininumber=1', 'probact=1'], folder);
  // starving, so that each meal counts in the deaths
  runLab(['write-settings', path.join(folder, 'size7.gnt'), 'noofbugs=4000', 'startsize=7', 'maxsize=7'], folder);
  for (const run of RUNS) {
    await t.test(`${run.file} seed ${run.seed ?? 'of the file'}, ${run.turns} turns every ${run.every}`, async () => {
      const file = run.file.includes('/') ? example(run.file) : path.join(folder, run.file);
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
  for (const [file, turns] of [['examples/garden.gnt', 200], ['bench/settings/bugs1000-size8.gnt', 50]]) {
    const out = path.join(folder, String(turns));
    labRun(example(file), { turns, out });
    const world = await genota.createWorld(fs.readFileSync(example(file)));
    world.step(turns);
    const mine = world.pagePng();
    assert.deepEqual(Buffer.from(mine), fs.readFileSync(path.join(out, `${path.basename(file, '.gnt')}-final.png`)), file);
  }
});

test('states are the lab\'s checkpoints byte for byte, and the lab\'s go on as its run does', async (t) => {
  const folder = temporaryFolder(t);
  fs.copyFileSync(example('examples/garden.gnt'), path.join(folder, 'garden.gnt'));
  labRun('garden.gnt', { turns: 300, every: 10, checkpointEvery: 100, out: 'out', cwd: folder });
  const lab = (name) => fs.readFileSync(path.join(folder, 'out', name));

  const world = await genota.createWorld(lab('../garden.gnt'), { name: 'garden.gnt', every: 10 });
  world.step(100);
  assert.deepEqual(Buffer.from(world.saveState()), lab('garden-g100.state'));
  world.step(200);
  assert.deepEqual(Buffer.from(world.saveState()), lab('garden-g300.state'));
  assert.equal(world.csv(), lab('garden.csv').toString());

  const resumed = await genota.loadState(lab('garden-g100.state'), { name: 'garden-g100.state', every: 10 });
  assert.equal(resumed.generation, 100);
  resumed.step(200);
  assert.equal(resumed.csv(), lab('garden.csv').toString());
  assert.deepEqual(resumed.page(), decodePng(lab('garden-final.png')).pixels);
  assert.deepEqual(Buffer.from(resumed.saveState()), lab('garden-g300.state'));

  // a branch as resume --set makes it
  const branchRun = runLab(['resume', 'out/garden-g100.state', '--set', 'garden=0', '--turns', '150', '--every', '10',
    '--out', 'branch'], folder);
  assert.equal(branchRun.status, 0, branchRun.stderr);
  const branch = await genota.loadState(lab('garden-g100.state'), { every: 10 });
  branch.set('garden', 0);
  branch.step(150);
  const branchCsv = fs.readFileSync(path.join(folder, 'branch', 'garden.csv'), 'utf8').split('\n');
  const mine = branch.csv().split('\n');
  assert.deepEqual(mine.slice(mine.indexOf(branchCsv[1])), branchCsv.slice(1));
  assert.deepEqual(branch.page(), decodePng(fs.readFileSync(path.join(folder, 'branch', 'garden-final.png'))).pixels);

  const refused = runLab(['resume', 'out/garden-g100.state', '--set', 'noofbugs=3', '--turns', '1', '--out', 'x'], folder);
  assert.throws(() => branch.set('noofbugs', 3), (error) => refused.stderr.trimEnd().endsWith(error.message));
});

test('a damaged state is refused with the line genota-lab prints', async (t) => {
  const folder = temporaryFolder(t);
  labRun(example('examples/default.gnt'), { turns: 50, checkpointEvery: 50, out: folder });
  const good = fs.readFileSync(path.join(folder, 'default-g50.state'));
  const flipped = Buffer.from(good);
  flipped[good.length >> 1] ^= 0x10;
  const otherVersion = Buffer.from(good);
  otherVersion.write('9', 'GENOTA-STATE '.length);
  const cases = [['cut-header.state', good.subarray(0, 40)], ['cut-data.state', good.subarray(0, good.length - 100)],
    ['cut-checksum.state', good.subarray(0, good.length - 2)], ['flipped.state', flipped],
    ['version.state', otherVersion], ['settings.state', fs.readFileSync(example('examples/garden.gnt'))],
    ['empty.state', Buffer.alloc(0)]];
  for (const [name, bytes] of cases) {
    fs.writeFileSync(path.join(folder, name), bytes);
    const { status, stderr } = runLab(['resume', name, '--turns', '1', '--out', 'out'], folder);
    assert.equal(status, 2, name);
    await assert.rejects(genota.loadState(bytes, { name }), { message: stderr.trimEnd() }, name);
  }
});

test('a state whose run cannot name files is refused with the line genota-lab prints', async (t) => {
  const folder = temporaryFolder(t);
  labRun(example('examples/default.gnt'), { turns: 50, checkpointEvery: 50, out: folder });
  const good = fs.readFileSync(path.join(folder, 'default-g50.state'));
  const withRun = (run) => {
    const text = good.toString('latin1').replace('\nrun: default\n', `\nrun: ${run}\n`);
    const bytes = Buffer.from(text, 'latin1');
    bytes.writeUInt32LE(zlib.crc32(bytes.subarray(0, bytes.length - 4)), bytes.length - 4);
    return bytes;
  };
  const cases = [['up.state', '/../victim/important'], ['dot.state', '..'], ['title.state', '\x1b]0;title\x07\x1b[2J']];
  for (const [name, run] of cases) {
    const bytes = withRun(run);
    fs.writeFileSync(path.join(folder, name), bytes);
    const { status, stderr } = runLab(['resume', name, '--turns', '1', '--out', 'out'], folder);
    assert.equal(status, 2, name);
    assert.match(stderr, /cannot name files/, name);
    await assert.rejects(genota.loadState(bytes, { name }), { message: stderr.trimEnd() }, name);
  }
  assert.ok(!fs.existsSync(path.join(folder, 'out')));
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

test('settings that are taken read as the lab reads them, and the world holds the lines genota-lab warns with',
  async (t) => {
    const folder = temporaryFolder(t);
    const garden = fs.readFileSync(example('examples/garden.gnt'));
    const cases = [
      ['bom.gnt', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), garden]), garden, []],
      ['garbage.bin', Buffer.from('\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'latin1'), '',
        ['genota-lab: garbage.bin holds no settings; the defaults run']],
      ['empty.gnt', Buffer.alloc(0), '', ['genota-lab: empty.gnt holds no settings; the defaults run']],
      ['many.gnt', Buffer.from('noofbugs: many\r\nseed: 7\r\n'), 'noofbugs: 0\r\nseed: 7\r\n',
        ['genota-lab: many.gnt: noofbugs: "many" is not a number, read as 0']],
    ];
    for (const [name, bytes, readsAs, warnings] of cases) {
      fs.writeFileSync(path.join(folder, name), bytes);
      const { status, stderr } = runLab(['run', name, '--turns', '1', '--out', 'out', '--force'], folder);
      assert.equal(status, 0, name);
      assert.deepEqual(stderr.split('\n').filter((line) => line !== ''), warnings, name);
      const world = await genota.createWorld(bytes, { name });
      assert.deepEqual(world.warnings, warnings, name);
      assert.deepEqual(world.copy().warnings, warnings, name);
      assert.deepEqual(await genota.readSettings(bytes), await genota.readSettings(readsAs), name);
      world.free();
    }
    // a file read after a warned one brings no warning of that one
    assert.deepEqual((await genota.createWorld(garden)).warnings, []);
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

test('every number the API takes is checked in full, and a refused one changes nothing', async () => {
  const garden = fs.readFileSync(example('examples/garden.gnt'));
  const world = await genota.createWorld(garden, { seed: 3, every: 5 });
  world.step(12);
  const state = world.saveState();
  const keys = await genota.settingKeys();
  const defaults = keys.map(({ defaultValue }) => defaultValue);
  const withNoofbugs = (value) => defaults.map((old, slot) => (slot === 0 ? value : old));
  const INT32 = '1 to 2147483647';
  const cases = [
    // what is called, and the argument and range its RangeError names
    [() => genota.createWorld(garden, { every: 2 ** 32 }), `every: a whole number from ${INT32}`],
    [() => genota.createWorld(garden, { every: 2 ** 31 }), `every: a whole number from ${INT32}`],
    [() => genota.createWorld(garden, { every: 0 }), `every: a whole number from ${INT32}`],
    [() => genota.createWorld(garden, { every: 2.5 }), `every: a whole number from ${INT32}`],
    [() => genota.createWorld(garden, { every: '10' }), `every: a whole number from ${INT32}`],
    [() => genota.createWorld(garden, { seed: 2 ** 32 + 5 }), 'seed: a whole number from 0 to 32767'],
    [() => genota.createWorld(garden, { seed: -1 }), 'seed: a whole number from 0 to 32767'],
    [() => genota.loadState(state, { every: 2 ** 32 }), `every: a whole number from ${INT32}`],
    [() => genota.loadState(state, { every: -1 }), `every: a whole number from ${INT32}`],
    [() => world.step(2 ** 32), 'turns: a whole number from 0 to 2147483647'],
    [() => world.step(2 ** 32 + 3), 'turns: a whole number from 0 to 2147483647'],
    [() => world.step(-1), 'turns: a whole number from 0 to 2147483647'],
    [() => world.step(NaN), 'turns: a whole number from 0 to 2147483647'],
    // rows at generations 0, 5 and 10
    [() => world.rows(-3), 'from: a whole number from 0 to 3'],
    [() => world.rows(4), 'from: a whole number from 0 to 3'],
    [() => world.rows(0.5), 'from: a whole number from 0 to 3'],
    [() => world.set('garden', 2 ** 32 + 1), 'garden: a whole number from -32768 to 32767'],
    [() => genota.writeSettings(withNoofbugs(40000)), 'noofbugs: a whole number from -32768 to 32767'],
    [() => genota.writeSettings(withNoofbugs(1.5)), 'noofbugs: a whole number from -32768 to 32767'],
    [() => genota.settingRules(withNoofbugs(-40000)), 'noofbugs: a whole number from -32768 to 32767'],
    [() => genota.settingRules(defaults.slice(0, 9)), 'settingRules: 21 values, not 9'],
  ];
  const wrong = [];
  for (const [call, message] of cases) {
    try {
      await call();
      wrong.push(`${call}: taken`);
    } catch (error) {
      if (!(error instanceof RangeError) || !error.message.startsWith(message))
        wrong.push(`${call}: ${error}`);
    }
  }
  assert.deepEqual(wrong, []);
  assert.equal(world.generation, 12);
  assert.deepEqual(Buffer.from(world.saveState()), Buffer.from(state));
  assert.deepEqual(world.rows(), world.rows(0));
  assert.deepEqual(world.rows(3), []);
  assert.match(world.rows(2).join(), /^10,/);
});

// The module's exports beneath genota.js, to see that they bound what they
// are given themselves.
async function bareCore() {
  const { default: loadGenotaCore } = await import(pathToFileURL(path.join(site, 'genota-core.mjs')).href);
  const { default: pako } = await import(pathToFileURL(path.join(site, 'pako.esm.mjs')).href);
  const module = await WebAssembly.compile(fs.readFileSync(path.join(site, 'genota-core.wasm')));
  return loadGenotaCore({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
      return {};
    },
    pako,
    print() {},
    printErr() {},
  });
}

test('the core bounds every index and number itself', async () => {
  const lib = await bareCore();
  const bytes = (text) => {
    const encoded = new TextEncoder().encode(`${text}\0`);
    const pointer = lib._malloc(encoded.length);
    lib.HEAPU8.set(encoded, pointer);
    return pointer;
  };
  const name = bytes('garden.gnt');
  const settings = fs.readFileSync(example('examples/garden.gnt'));
  const file = bytes(settings.toString('latin1'));
  const table = lib._gnOpen();
  const error = () => lib.UTF8ToString(lib._gnError(table));

  for (const every of [0, -5]) {
    assert.equal(lib._gnCreate(table, name, file, settings.length, 0, 0, every), 0, `every ${every}`);
    assert.match(error(), /^every: a whole number from 1 to 2147483647, not -?\d+$/);
  }
  assert.equal(lib._gnCreate(table, name, file, settings.length, 1, 40000, 1), 0);
  assert.match(error(), /^seed: a whole number from 0 to 32767, not 40000$/);
  assert.equal(lib._gnCreate(table, name, file, -1, 0, 0, 1), 0);
  const values = lib._malloc(2 * 21);
  assert.equal(lib._gnReadSettings(table, name, file, -1, values), 1);

  const handle = lib._gnCreate(table, name, file, settings.length, 0, 0, 1);
  assert.notEqual(handle, 0);
  assert.equal(lib._gnStep(table, handle, -1), 0);
  assert.equal(lib._gnStep(table, handle, 3), 3);
  const stateLength = lib._gnSaveState(table, handle);
  const state = lib.HEAPU8.slice(lib._gnMadeBytes(table), lib._gnMadeBytes(table) + stateLength);
  const statePointer = lib._malloc(state.length);
  lib.HEAPU8.set(state, statePointer);
  assert.equal(lib._gnLoadState(table, name, statePointer, state.length, 0), 0);
  assert.equal(lib._gnLoadState(table, name, statePointer, -1, 1), 0);
  assert.notEqual(lib._gnLoadState(table, name, statePointer, state.length, 1), 0);

  assert.equal(lib._gnRowCount(table, handle), 4);
  for (const index of [-3, -1, 4, 2 ** 31 - 1])
    assert.equal(lib.UTF8ToString(lib._gnRow(table, handle, index)), '', `row ${index}`);
  assert.match(lib.UTF8ToString(lib._gnRow(table, handle, 3)), /^3,/);

  const garden = 4;
  for (const [slot, value] of [[-1, 0], [21, 0], [1000, 0], [garden, 40000], [garden, -40000]])
    assert.equal(lib._gnSet(table, handle, slot, value), 1, `slot ${slot} value ${value}`);
  assert.equal(lib._gnSet(table, handle, garden, 0), 0);

  // an id outlives its world's free() without reaching another world
  const copy = lib._gnCopy(table, handle);
  lib._gnFree(table, copy);
  assert.equal(lib._gnLive(table, copy), 0);
  const next = lib._gnCopy(table, handle);
  assert.notEqual(next, copy, 'a slot taken again gets an id of its own');
  assert.equal(lib._gnStep(table, copy, 5), 0);
  assert.equal(lib._gnGeneration(table, next), 3);
  assert.equal(lib._gnSet(table, copy, garden, 1), 1);
  assert.equal(error(), 'this world has been freed');
  assert.equal(lib._gnLive(table, 0), 0);

  const out = lib._malloc(4);
  for (const slot of [-1, 21, 2 ** 31 - 1]) {
    assert.equal(lib.UTF8ToString(lib._gnSettingKey(slot)), '', `key of ${slot}`);
    assert.equal(lib._gnSettingDefault(slot), 0, `default of ${slot}`);
    assert.equal(lib._gnIsSeedOnlyKey(slot), 0, `seed-only ${slot}`);
    assert.equal(lib._gnPromptBounds(slot, values, out), 1, `bounds of ${slot}`);
    assert.equal(lib._gnPromptAsked(slot, out), 0, `asked ${slot}`);
  }
  assert.equal(lib._gnPromptBounds(0, values, out), 0);
});

test('a link takes every row interval, setting value and tree the form takes, and nothing past them', async () => {
  const { ROW_EVERY, linkHash, parseLinkHash } = await import(pathToFileURL(path.join(site, 'permalink.js')).href);
  const keys = await genota.settingKeys();
  const defaults = keys.map(({ defaultValue }) => defaultValue);
  const slot = (key) => keys.findIndex((entry) => entry.key === key);
  const withValue = (key, value) => defaults.map((old, index) => (index === slot(key) ? value : old));
  for (const every of [ROW_EVERY.lowest, ROW_EVERY.usual, 999999, ROW_EVERY.highest]) {
    for (const values of [defaults, withValue('seed', 32767), withValue('maxenergy', -32768)]) {
      for (const tree of [true, false]) {
        const hash = linkHash(keys, values, every, tree);
        assert.deepEqual(parseLinkHash(hash, keys), { values, every, tree }, hash);
        // a run with the tree, as every link before the key, does not name it
        assert.equal(hash.includes('tree='), !tree, hash);
      }
    }
  }
  assert.equal(parseLinkHash('#seed=2&tree=on', keys).tree, true);
  assert.equal(linkHash(keys, defaults, ROW_EVERY.usual, false), `#seed=${defaults[slot('seed')]}&tree=off`);
  for (const hash of ['#every=0', '#every=1000001', '#every=1e6', '#every=99999999999999999999', '#seed=32768',
    '#maxenergy=-32769', '#seed=5.0', '#tree=no', '#tree=0', '#tree=', '#tree', '#tree=off&tree=on'])
    assert.throws(() => parseLinkHash(hash, keys), Error, hash);
});

// The names people read for the settings come from the dialogue's questions,
// so that the page and genota9 call a setting the same.
test('the settings\' labels are the dialogue\'s questions without their ranges, each used once', async () => {
  const cases = [
    ['Number of microbes  (<%d) [%d] :', 'Number of microbes', null],
    ['Initial number of bacteria (food) (<32767) [%d] :', 'Initial number of bacteria (food)', null],
    ['\tGarden X size (<579) [%d] :', 'Garden X size', null],
    ['Maximum energy level (>16 & <32767) [%d] :', 'Maximum energy level', null],
    ['Garden of Eden (1=yes) [%d] :', 'Garden of Eden', 1],
    ['Redraw bugs each turn (1=no) [%d] :', 'Redraw bugs each turn', 0],
    ['Seed [%d]: ', 'Seed', null],
  ];
  for (const [question, label, yes] of cases) {
    assert.equal(genota.promptLabel(question), label, question);
    assert.equal(genota.promptYes(question), yes, question);
  }
  const keys = await genota.settingKeys();
  const labels = keys.map(({ label }) => label);
  assert.equal(new Set(labels).size, labels.length, labels.join(' | '));
  for (const { key, label, question } of keys) {
    assert.match(label, /^[A-Z][^[\]%<>=\t]+$/, key);
    assert.notEqual(label, key);
    assert.ok(question.includes('[%d]'), key);
  }
  assert.deepEqual(keys.filter(({ yes }) => yes !== null).map(({ key, yes }) => [key, yes]),
    [['garden', 1], ['changesize', 1], ['redraw', 0]]);
});

test('a world tells what its status line shows, and a state the settings it was started from', async () => {
  const world = await genota.createWorld(fs.readFileSync(example('examples/garden.gnt')));
  const shows = () => [world.showsGeneration, world.refreshesAverages, world.coloursByAge];
  const seen = [shows()];
  for (const key of ['t', 'g', 'c', 't'])
    world.key(key), seen.push(shows());
  assert.deepEqual(seen, [[false, false, false], [true, false, false], [true, true, false], [true, true, true],
    [false, true, true]]);

  world.step(50);
  const values = await genota.readSettings(fs.readFileSync(example('examples/garden.gnt')));
  assert.deepEqual(world.settings(), values);
  const resumed = await genota.loadState(world.saveState());
  assert.deepEqual(resumed.settings(), values);
  // a branch's state is a world of its changed settings, which a start from them gives again
  resumed.set('garden', 0);
  const branch = await genota.loadState(resumed.saveState());
  const garden = (await genota.settingKeys()).findIndex(({ key }) => key === 'garden');
  assert.deepEqual(branch.settings(), values.map((value, slot) => (slot === garden ? 0 : value)));
  branch.free();
  world.free();
  resumed.free();
});
