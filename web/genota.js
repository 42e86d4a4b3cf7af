// GENOTA's world as an ES module: the C++ core compiled to WebAssembly. The
// same settings and seed give the same CSV rows, page and state bytes as
// genota-lab.
//
//   import { createWorld } from './genota.js';
//   const world = await createWorld(gntText, { seed: 7 });
//   world.step(100);
//   console.log(world.generation, world.population, world.csvRow());
import loadGenotaCore from './genota-core.mjs';
import pako from './pako.esm.mjs';

export const PAGE_WIDTH = 640;
export const PAGE_HEIGHT = 350;
export const SETTING_COUNT = 21;

const PAGE_BYTES = PAGE_WIDTH * PAGE_HEIGHT;
const isNode = typeof process === 'object' && typeof process.versions?.node === 'string';

let core = null;

// The one instance of the module in this page, worker or process; every
// world lives in its memory. In Node the .wasm file is read beside this one,
// since the glue would fetch it by a path Node does not fetch.
async function loadCore() {
  const url = new URL('./genota-core.wasm', import.meta.url);
  const bytes = isNode
    ? await import('node:fs/promises').then((fs) => fs.readFile(url))
    // from the bytes rather than the stream, so that a server that does not
    // know the .wasm type serves the page all the same
    : await fetch(url).then((response) => {
      if (!response.ok)
        throw new Error(`cannot load ${url}: ${response.status}`);
      return response.arrayBuffer();
    });
  const module = await WebAssembly.compile(bytes);
  const lib = await loadGenotaCore({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
      return {};
    },
    // the deflate of the state files and the page's PNG, which gives zlib's bytes
    pako,
    print() {},
    printErr() {},
  });
  // the module's table of worlds, with the last refusal and the bytes made
  return { lib, table: lib._gnOpen() };
}

function theCore() {
  if (core === null) {
    core = loadCore();
    core.catch(() => { core = null; });
  }
  return core;
}

const encoder = new TextEncoder();

function fileBytes(bytes, what) {
  if (typeof bytes === 'string')
    return encoder.encode(bytes);
  if (bytes instanceof Uint8Array)
    return bytes;
  if (bytes instanceof ArrayBuffer)
    return new Uint8Array(bytes);
  throw new TypeError(`${what}: the text or bytes of a file`);
}

function text(lib, pointer) {
  return lib.UTF8ToString(pointer);
}

// Bytes copied into the instance's memory for one call, freed after it.
function withBytes(lib, bytes, use) {
  const pointer = lib._malloc(Math.max(1, bytes.length));
  try {
    lib.HEAPU8.set(bytes, pointer);
    return use(pointer, bytes.length);
  } finally {
    lib._free(pointer);
  }
}

function withString(lib, string, use) {
  return withBytes(lib, encoder.encode(`${string}\0`), (pointer) => use(pointer));
}

// What the last call made, as bytes of its own.
function madeBytes({ lib, table }, length) {
  const start = lib._gnMadeBytes(table);
  return lib.HEAPU8.slice(start, start + length);
}

// The kinds of number the module's exports take, numbered as the binding
// numbers them; the module gives their ranges, so that they are the ones it
// bounds its own arguments by.
const TURNS = 0;
const EVERY = 1;
const SEED = 2;
const SETTING_VALUE = 3;

function rangeOf(lib, kind) {
  return { lowest: lib._gnArgumentLowest(kind), highest: lib._gnArgumentHighest(kind) };
}

function shownValue(value) {
  return typeof value === 'string' ? JSON.stringify(value) : String(value);
}

// The value itself when it is a whole number in the range, since a number
// the module is given past 32 bits would reach it cut to its low bits.
function wholeNumber(name, value, { lowest, highest }) {
  if (!Number.isInteger(value) || value < lowest || value > highest)
    throw new RangeError(`${name}: a whole number from ${lowest} to ${highest}, not ${shownValue(value)}`);
  return value;
}

// The 21 values as the core's table, each a whole number a setting holds.
function settingTable(lib, values, what) {
  if (values === null || typeof values !== 'object' || values.length !== SETTING_COUNT)
    throw new RangeError(`${what}: ${SETTING_COUNT} values, not ${shownValue(values?.length ?? values)}`);
  const range = rangeOf(lib, SETTING_VALUE);
  return Int16Array.from({ length: SETTING_COUNT },
    (_, slot) => wholeNumber(text(lib, lib._gnSettingKey(slot)), values[slot], range));
}

// A run key: 'g', 'c' or 't', as a letter or its code.
function keyCode(code) {
  const value = typeof code === 'string' ? code.charCodeAt(0) : code;
  if (!['g', 'c', 't'].some((letter) => letter.charCodeAt(0) === value))
    throw new RangeError(`key: one of g, c and t, not ${code}`);
  return value;
}

// An organism's id, a whole number the module takes as a double.
function organismNumber(id) {
  return wholeNumber('organism', id, { lowest: 0, highest: Number.MAX_SAFE_INTEGER });
}

function refusal({ lib, table }) {
  return text(lib, lib._gnError(table));
}

const finalizer = typeof FinalizationRegistry === 'function'
  ? new FinalizationRegistry(({ core, id }) => core.lib._gnFree(core.table, id))
  : null;

// The lines genota-lab prints, on standard error, for the settings last read.
function warningLines({ lib, table }) {
  return text(lib, lib._gnWarnings(table)).split('\n').filter((line) => line !== '')
    .map((line) => `genota-lab: ${line}`);
}

// A world is known to the module by an id with a generation, so that an id
// kept past free() is caught by the module as well as here.
class World {
  #core;
  #lib;
  #table;
  #id;
  #warnings;

  constructor(core, id, warnings = []) {
    this.#core = core;
    this.#lib = core.lib;
    this.#table = core.table;
    this.#id = id;
    this.#warnings = warnings;
    finalizer?.register(this, { core, id }, this);
  }

  // The warnings genota-lab prints for the settings file the world was made
  // from (one that holds no settings, a value that is not a number), a line
  // each; empty for a world from a state.
  get warnings() {
    return [...this.#warnings];
  }

  get #live() {
    if (this.#id === 0 || this.#lib._gnLive(this.#table, this.#id) !== 1)
      throw new Error('this world has been freed');
    return this.#id;
  }

  // Runs up to n turns, fewer when every bug has died; returns how many ran.
  step(n = 1) {
    const handle = this.#live;
    return this.#lib._gnStep(this.#table, handle, wholeNumber('turns', n, rangeOf(this.#lib, TURNS)));
  }

  get generation() {
    return this.#lib._gnGeneration(this.#table, this.#live);
  }

  get population() {
    return this.#lib._gnPopulation(this.#table, this.#live);
  }

  // The world's CSV row as genota-lab writes it, without the line end.
  csvRow() {
    return text(this.#lib, this.#lib._gnCsvRow(this.#table, this.#live));
  }

  // The run's whole CSV so far, as genota-lab run writes it with the same
  // --every when its run ends at this generation.
  csv() {
    return new TextDecoder().decode(madeBytes(this.#core, this.#lib._gnCsv(this.#table, this.#live)));
  }

  // The CSV rows the world has made so far, from the first (index 0) on;
  // from the count of rows, none.
  rows(from = 0) {
    const handle = this.#live;
    const count = this.#lib._gnRowCount(this.#table, handle);
    const rows = [];
    for (let index = wholeNumber('from', from, { lowest: 0, highest: count }); index < count; ++index)
      rows.push(text(this.#lib, this.#lib._gnRow(this.#table, handle, index)));
    return rows;
  }

  // Page 0: 640 x 350 colour indexes, row by row, status line included.
  page() {
    const start = this.#lib._gnPage(this.#table, this.#live);
    return this.#lib.HEAPU8.slice(start, start + PAGE_BYTES);
  }

  // Page 0 as the PNG genota-lab writes of it, byte for byte: 8-bit indexed,
  // the pixel values the colour indexes.
  pagePng() {
    const length = this.#lib._gnPagePng(this.#table, this.#live);
    if (length < 0)
      throw new Error('the page could not be deflated');
    return madeBytes(this.#core, length);
  }

  // The world in the state-file format, as genota-lab writes it when a run
  // of the same file ends here; a world that tracks its lineage carries its
  // tree, as a run with --lineage does, unless `lineage` is false.
  saveState({ lineage = true } = {}) {
    const handle = this.#live;
    const length = lineage ? this.#lib._gnSaveState(this.#table, handle)
      : this.#lib._gnSaveStateWithoutLineage(this.#table, handle);
    return madeBytes(this.#core, length);
  }

  // A branch's change of one working value, with the lab's rules: a key read
  // only when a world is seeded is refused.
  set(key, value) {
    const lib = this.#lib;
    const handle = this.#live;
    const slot = withString(lib, String(key), (pointer) => lib._gnSlotOfKey(pointer));
    if (slot < 0)
      throw new Error(`not a setting: ${key}`);
    if (lib._gnSet(this.#table, handle, slot, wholeNumber(String(key), value, rangeOf(lib, SETTING_VALUE))) !== 0)
      throw new Error(refusal(this.#core));
  }

  // What the field's status line shows as the world runs: the generation
  // after every turn (the t key), gene averages refreshed at every birth and
  // death (the g key), bugs coloured by age rather than energy (the c key).
  get showsGeneration() {
    return this.#lib._gnShowsGeneration(this.#table, this.#live) === 1;
  }

  get refreshesAverages() {
    return this.#lib._gnRefreshesAverages(this.#table, this.#live) === 1;
  }

  get coloursByAge() {
    return this.#lib._gnColoursByAge(this.#table, this.#live) === 1;
  }

  // The 21 values the run was started from, in file order: a state's own
  // settings, which a resume of it takes.
  settings() {
    const handle = this.#live;
    return Array.from({ length: SETTING_COUNT }, (_, slot) => this.#lib._gnRunSetting(this.#table, handle, slot));
  }

  // A second world, the same as this one bit for bit, that runs on by itself.
  copy() {
    return new World(this.#core, this.#lib._gnCopy(this.#table, this.#live), this.#warnings);
  }

  // A run key as genota9 takes it during a run: g, c or t.
  key(code) {
    this.#lib._gnKey(this.#table, this.#live, keyCode(code));
  }

  // Who descends from whom: from trackLineage() on the world keeps the tree
  // of its living bugs and their ancestors, as genota-lab run --lineage
  // extant does, and its clades for a Muller plot at its CSV rows.
  trackLineage() {
    this.#lib._gnTrackLineage(this.#table, this.#live);
  }

  // Tracks no lineage from now on, the tree and its rows let go; the world
  // runs on as it would have.
  stopLineage() {
    this.#lib._gnStopLineage(this.#table, this.#live);
  }

  // From now on the lineage and gene rows stay bounded as the world runs:
  // past some thousands of rows, only rows spread evenly over the run are
  // kept, in the lineage files and the states, so that a run left playing for
  // hours does not grow without end. The world runs as it would have.
  boundLineageRows() {
    this.#lib._gnBoundLineageRows(this.#table, this.#live);
  }

  get tracksLineage() {
    return this.#lib._gnTracksLineage(this.#table, this.#live) === 1;
  }

  #lineageFile(which) {
    const length = this.#lib._gnLineageFile(this.#table, this.#live, which);
    return new TextDecoder().decode(madeBytes(this.#core, length));
  }

  // The lab's <run>-phylogeny.csv, <run>-lineage.csv and <run>-genes.csv as
  // genota-lab run --lineage extant writes them when its run ends here; ''
  // for a world that tracks no lineage.
  phylogenyCsv() {
    return this.#lineageFile(0);
  }

  lineageCsv() {
    return this.#lineageFile(1);
  }

  geneCountsCsv() {
    return this.#lineageFile(2);
  }

  // The lines of the gene file kept so far, from the `from`-th after the
  // header on, as text; the count of lines tells where the next call starts.
  geneRows(from = 0) {
    const handle = this.#live;
    const length = this.#lib._gnGeneRows(this.#table, handle, wholeNumber('from', from, rangeOf(this.#lib, TURNS)));
    return new TextDecoder().decode(madeBytes(this.#core, length));
  }

  // The lines of the gene file kept so far of generations after `generation`,
  // as text, for a reader of a world whose rows are bounded.
  geneRowsAfter(generation = -1) {
    const handle = this.#live;
    const after = wholeNumber('generation', generation, { lowest: -1, highest: rangeOf(this.#lib, TURNS).highest });
    return new TextDecoder().decode(madeBytes(this.#core, this.#lib._gnGeneRowsAfter(this.#table, handle, after)));
  }

  // The organism id of the living bug a click at a pixel of page 0 means; 0
  // when no bug is near.
  pick(x, y) {
    const handle = this.#live;
    const range = rangeOf(this.#lib, TURNS);
    return this.#lib._gnPick(this.#table, handle, wholeNumber('x', x, range), wholeNumber('y', y, range));
  }

  // The living bug after an organism in id order (direction 1) or before it
  // (-1), going round; 0 when none lives.
  nextBug(organism, direction = 1) {
    const handle = this.#live;
    return this.#lib._gnNextBug(this.#table, handle, organismNumber(organism), direction < 0 ? -1 : 1);
  }

  // The innermost clade of the Muller plot an organism belongs to.
  drawnClade(organism) {
    return this.#lib._gnDrawnClade(this.#table, this.#live, organismNumber(organism));
  }

  // A kept organism as the inspector shows it: { organism: { id, origin,
  // destruction, depth, size, genes }, turns (shares of each turn, 0 to 1),
  // slot, energy and age while it lives, generation, and with `line` its
  // line from itself to its founder }; null for one not kept.
  inspect(organism, { line = false } = {}) {
    const length = this.#lib._gnInspect(this.#table, this.#live, organismNumber(organism), line ? 1 : 0);
    if (length === 0)
      return null;
    const view = JSON.parse(new TextDecoder().decode(madeBytes(this.#core, length)));
    view.turns = view.turns.map((share) => share / 100000);
    return view;
  }

  // The squares of the living bugs of an organism's clade on page 0: left,
  // top and side, three numbers a bug.
  clade(organism) {
    const count = this.#lib._gnClade(this.#table, this.#live, organismNumber(organism));
    return new Int16Array(madeBytes(this.#core, count * 6).buffer);
  }

  // The Muller plot of the rows so far, laid out and coloured as the lab's:
  // { generations, populations, bands: [{ id, parent, pooled, origin, fill,
  // top, bottom }] }, the edges as fractions of the height; null for a world
  // that tracks no lineage.
  muller(columns = 300) {
    const length = this.#lib._gnMuller(this.#table, this.#live, wholeNumber('columns', columns, rangeOf(this.#lib, EVERY)));
    if (length === 0)
      return null;
    const plot = JSON.parse(new TextDecoder().decode(madeBytes(this.#core, length)));
    for (const band of plot.bands) {
      band.top = band.top.map((edge) => edge / 100000);
      band.bottom = band.bottom.map((edge) => edge / 100000);
    }
    return plot;
  }

  free() {
    if (this.#id !== 0) {
      finalizer?.unregister(this);
      this.#lib._gnFree(this.#table, this.#id);
      this.#id = 0;
    }
  }
}

// A world from the text or bytes of a settings file. `seed` replaces the
// file's seed as --seed does; `name` is the file name the messages and the
// state's run give; a CSV row is kept at every `every`-th generation.
// Rejects, with the line genota-lab prints for the same file, when the file
// is refused; the world's warnings are the lines it prints when it takes it.
// With `lineage`, the world tracks who descends from whom from its start.
export async function createWorld(settings, { seed, name = 'settings.gnt', every = 1, lineage = false } = {}) {
  const bytes = fileBytes(settings, 'settings');
  const core = await theCore();
  const { lib, table } = core;
  if (seed !== undefined)
    wholeNumber('seed', seed, rangeOf(lib, SEED));
  wholeNumber('every', every, rangeOf(lib, EVERY));
  const id = withString(lib, name, (namePointer) => withBytes(lib, bytes,
    (pointer, length) => lib._gnCreate(table, namePointer, pointer, length, seed === undefined ? 0 : 1, seed ?? 0,
      every)));
  if (id === 0)
    throw new Error(`genota-lab: ${refusal(core)}`);
  const world = new World(core, id, warningLines(core));
  if (lineage)
    world.trackLineage();
  return world;
}

// A world from the bytes of a state file, as genota-lab resume reads them;
// rejects with the lab's line for a file that is not a world.
export async function loadState(state, { name = 'world.state', every = 1, lineage = false } = {}) {
  const bytes = fileBytes(state, 'state');
  const core = await theCore();
  const { lib, table } = core;
  wholeNumber('every', every, rangeOf(lib, EVERY));
  const id = withString(lib, name, (namePointer) => withBytes(lib, bytes,
    (pointer, length) => lib._gnLoadState(table, namePointer, pointer, length, every)));
  if (id === 0)
    throw new Error(`genota-lab: ${refusal(core)}`);
  const world = new World(core, id);
  // a state that carries no tree starts one, its bugs the founders at its generation
  if (lineage && !world.tracksLineage)
    world.trackLineage();
  return world;
}

// The 16 colours as red, green and blue bytes, as the lab's pictures have them.
export async function palette() {
  const { lib } = await theCore();
  const out = lib._malloc(48);
  try {
    lib._gnPalette(out);
    return lib.HEAPU8.slice(out, out + 48);
  } finally {
    lib._free(out);
  }
}

// The seeds a world may have, lowest and highest, as the dialogue's seed
// question bounds them.
export async function seedRange() {
  const { lib } = await theCore();
  return rangeOf(lib, SEED);
}

// The columns of a run's CSV, as its first line.
export async function csvHeader() {
  const { lib } = await theCore();
  return text(lib, lib._gnCsvHeader());
}

// The name of a setting for people, from the dialogue's question: the
// question without its range, default and answer hints ("Number of microbes"
// of "Number of microbes  (<%d) [%d] :"); and for a yes-or-no question the
// value that means yes ("(1=yes)" gives 1, "(1=no)" gives 0), null otherwise.
export function promptLabel(question) {
  return question.replace(/\[%d\].*$/, '').replace(/\s*\([^)]*[\d<>=%][^)]*\)/g, '')
    .replace(/\s+/g, ' ').trim();
}

export function promptYes(question) {
  const hint = /\(1=(yes|no)\)/.exec(question);
  return hint === null ? null : (hint[1] === 'yes' ? 1 : 0);
}

// The program name that begins the lab's lines, for a page that speaks as itself.
export function withoutProgram(line) {
  return line.replace(/^genota-lab: /, '');
}

// Every key with its default, whether a branch may change it, the values a
// setting holds at all, the dialogue's question and the label and yes value
// taken from it: [{ key, slot, defaultValue, seedOnly, lowest, highest,
// question, label, yes }], in file order. The dialogue's narrower ranges are
// settingRules'.
export async function settingKeys() {
  const { lib } = await theCore();
  const { lowest, highest } = rangeOf(lib, SETTING_VALUE);
  const keys = [];
  for (let slot = 0; slot < SETTING_COUNT; ++slot) {
    const question = text(lib, lib._gnPromptText(slot));
    keys.push({ key: text(lib, lib._gnSettingKey(slot)), slot, defaultValue: lib._gnSettingDefault(slot),
      seedOnly: lib._gnIsSeedOnlyKey(slot) === 1, lowest, highest, question, label: promptLabel(question),
      yes: promptYes(question) });
  }
  return keys;
}

// The range the dialogue accepts for every key, given the values answered
// (maxenergy bounds several), and whether it asks each key at all.
export async function settingRules(values) {
  const { lib } = await theCore();
  const table = settingTable(lib, values, 'settingRules');
  return withBytes(lib, new Uint8Array(table.buffer), (pointer) => {
    const out = lib._malloc(4);
    try {
      const rules = [];
      for (let slot = 0; slot < SETTING_COUNT; ++slot) {
        lib._gnPromptBounds(slot, pointer, out);
        const bounds = new Int16Array(lib.HEAPU8.buffer, out, 2);
        rules.push({ lowest: bounds[0], highest: bounds[1], asked: lib._gnPromptAsked(slot, pointer) === 1 });
      }
      return rules;
    } finally {
      lib._free(out);
    }
  });
}

// The 21 values of a settings file read over the defaults, in file order;
// rejects with the lab's line when a key is not known.
export async function readSettings(settings, { name = 'settings.gnt' } = {}) {
  const bytes = fileBytes(settings, 'settings');
  const core = await theCore();
  const { lib, table } = core;
  const out = lib._malloc(2 * SETTING_COUNT);
  try {
    const refused = withString(lib, name, (namePointer) => withBytes(lib, bytes,
      (pointer, length) => lib._gnReadSettings(table, namePointer, pointer, length, out)));
    if (refused !== 0)
      throw new Error(`genota-lab: ${refusal(core)}`);
    return Array.from(new Int16Array(lib.HEAPU8.buffer, out, SETTING_COUNT));
  } finally {
    lib._free(out);
  }
}

// The settings file of 21 values, byte for byte as write-settings writes it.
export async function writeSettings(values) {
  const core = await theCore();
  const { lib } = core;
  const settings = settingTable(lib, values, 'writeSettings');
  const length = withBytes(lib, new Uint8Array(settings.buffer), (pointer) => lib._gnWriteSettings(core.table, pointer));
  return madeBytes(core, length);
}
