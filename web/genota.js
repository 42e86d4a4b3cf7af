// GENOTA's world as an ES module: the C++ core compiled to WebAssembly, one
// module instance per world. The same settings and seed give the same CSV
// rows, page and state bytes as genota-lab.
//
//   import { createWorld } from './genota.js';
//   const world = await createWorld(gntText, { seed: 7 });
//   world.step(100);
//   console.log(world.generation, world.population, world.csvRow());
import loadGenotaCore from './genota-core.mjs';

export const PAGE_WIDTH = 640;
export const PAGE_HEIGHT = 350;
export const SETTING_COUNT = 21;

const PAGE_BYTES = PAGE_WIDTH * PAGE_HEIGHT;
const isNode = typeof process === 'object' && typeof process.versions?.node === 'string';

let compiled = null;

// The compiled module, fetched once: a world is then only a new instance.
function compiledCore() {
  if (compiled === null) {
    const url = new URL('./genota-core.wasm', import.meta.url);
    compiled = isNode
      ? import('node:fs/promises').then((fs) => fs.readFile(url)).then((bytes) => WebAssembly.compile(bytes))
      // from the bytes rather than the stream, so that a server that does not
      // know the .wasm type serves the page all the same
      : fetch(url).then((response) => {
        if (!response.ok)
          throw new Error(`cannot load ${url}: ${response.status}`);
        return response.arrayBuffer();
      }).then((bytes) => WebAssembly.compile(bytes));
    compiled.catch(() => { compiled = null; });
  }
  return compiled;
}

async function newCore() {
  const module = await compiledCore();
  return loadGenotaCore({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
      return {};
    },
    print() {},
    printErr() {},
  });
}

const encoder = new TextEncoder();

function settingsBytes(settings) {
  if (typeof settings === 'string')
    return encoder.encode(settings);
  if (settings instanceof Uint8Array)
    return settings;
  if (settings instanceof ArrayBuffer)
    return new Uint8Array(settings);
  throw new TypeError('settings: the text or bytes of a settings file');
}

function text(core, pointer) {
  return core.UTF8ToString(pointer);
}

// Bytes copied into the instance's memory for one call, freed after it.
function withBytes(core, bytes, use) {
  const pointer = core._malloc(Math.max(1, bytes.length));
  try {
    core.HEAPU8.set(bytes, pointer);
    return use(pointer, bytes.length);
  } finally {
    core._free(pointer);
  }
}

function withString(core, string, use) {
  return withBytes(core, encoder.encode(`${string}\0`), (pointer) => use(pointer));
}

function checkSeed(seed) {
  if (!Number.isInteger(seed) || seed < 0 || seed > 32767)
    throw new RangeError(`seed: a whole number from 0 to 32767, not ${seed}`);
}

// A run key: 'g', 'c' or 't', as a letter or its code.
function keyCode(code) {
  const value = typeof code === 'string' ? code.charCodeAt(0) : code;
  if (!['g', 'c', 't'].some((letter) => letter.charCodeAt(0) === value))
    throw new RangeError(`key: one of g, c and t, not ${code}`);
  return value;
}

class World {
  #core;

  constructor(core) {
    this.#core = core;
  }

  get #live() {
    if (this.#core === null)
      throw new Error('this world has been freed');
    return this.#core;
  }

  // Runs up to n turns, fewer when every bug has died; returns how many ran.
  step(n = 1) {
    if (!Number.isInteger(n) || n < 0)
      throw new RangeError(`step: a whole number of turns, not ${n}`);
    return this.#live._gnStep(n);
  }

  get generation() {
    return this.#live._gnGeneration();
  }

  get population() {
    return this.#live._gnPopulation();
  }

  // The world's CSV row as genota-lab writes it, without the line end.
  csvRow() {
    const core = this.#live;
    return text(core, core._gnCsvRow());
  }

  // Page 0: 640 x 350 colour indexes, row by row, status line included.
  page() {
    const core = this.#live;
    const start = core._gnPage();
    return core.HEAPU8.slice(start, start + PAGE_BYTES);
  }

  // A second world, the same as this one bit for bit, that runs on by itself.
  async copy() {
    const source = this.#live;
    const core = await newCore();
    core.HEAPU8.set(source.HEAPU8);
    return new World(core);
  }

  // A run key as genota9 takes it during a run: g, c or t.
  key(code) {
    this.#live._gnKey(keyCode(code));
  }

  // The world in the state-file format, as genota-lab writes it.
  saveState() {
    this.#live;
    throw new Error('state files are not in this build yet');
  }

  // A branch's change of one working value, with the lab's rules.
  set(key, value) {
    const core = this.#live;
    const slot = withString(core, String(key), (pointer) => core._gnSlotOfKey(pointer));
    if (slot < 0)
      throw new Error(`not a setting: ${key}`);
    if (!Number.isInteger(value) || value < -32768 || value > 32767)
      throw new RangeError(`${key}: a whole number from -32768 to 32767, not ${value}`);
    if (core._gnSet(slot, value) !== 0)
      throw new Error(text(core, core._gnError()));
  }

  free() {
    this.#core = null;
  }
}

// A world from the text or bytes of a settings file. `seed` replaces the
// file's seed as --seed does; `name` is the file name the messages give.
// Rejects, with the line genota-lab prints for the same file, when the file
// is refused.
export async function createWorld(settings, { seed, name = 'settings.gnt' } = {}) {
  const bytes = settingsBytes(settings);
  if (seed !== undefined)
    checkSeed(seed);
  const core = await newCore();
  const refused = withString(core, name, (namePointer) => withBytes(core, bytes,
    (pointer, length) => core._gnCreate(namePointer, pointer, length, seed === undefined ? 0 : 1, seed ?? 0)));
  if (refused !== 0)
    throw new Error(`genota-lab: ${text(core, core._gnError())}`);
  return new World(core);
}

// A world from the bytes of a state file, as genota-lab resume reads them;
// rejects with the lab's line for a bad file.
export async function loadState(bytes, { name = 'world.state' } = {}) {
  settingsBytes(bytes);
  throw new Error(`genota-lab: ${name}: state files are not in this build yet`);
}

let tools = null;

// A spare instance for reading and writing settings files, never a world's.
function toolCore() {
  if (tools === null) {
    tools = newCore();
    tools.catch(() => { tools = null; });
  }
  return tools;
}

// The 16 colours as red, green and blue bytes, as the lab's pictures have them.
export async function palette() {
  const core = await toolCore();
  const out = core._malloc(48);
  try {
    core._gnPalette(out);
    return core.HEAPU8.slice(out, out + 48);
  } finally {
    core._free(out);
  }
}

// The columns of a run's CSV, as its first line.
export async function csvHeader() {
  const core = await toolCore();
  return text(core, core._gnCsvHeader());
}

// Every key with its default, the dialogue's range and when it is asked:
// [{ key, slot, defaultValue }], in file order.
export async function settingKeys() {
  const core = await toolCore();
  const keys = [];
  for (let slot = 0; slot < SETTING_COUNT; ++slot)
    keys.push({ key: text(core, core._gnSettingKey(slot)), slot, defaultValue: core._gnSettingDefault(slot) });
  return keys;
}

// The range the dialogue accepts for every key, given the values answered
// (maxenergy bounds several), and whether it asks each key at all.
export async function settingRules(values) {
  const core = await toolCore();
  const table = Int16Array.from(values);
  return withBytes(core, new Uint8Array(table.buffer), (pointer) => {
    const out = core._malloc(4);
    try {
      const rules = [];
      for (let slot = 0; slot < SETTING_COUNT; ++slot) {
        core._gnPromptBounds(slot, table[8], out);
        const bounds = new Int16Array(core.HEAPU8.buffer, out, 2);
        rules.push({ lowest: bounds[0], highest: bounds[1], asked: core._gnPromptAsked(slot, pointer) === 1 });
      }
      return rules;
    } finally {
      core._free(out);
    }
  });
}

// The 21 values of a settings file read over the defaults, in file order;
// rejects with the lab's line when a key is not known.
export async function readSettings(settings, { name = 'settings.gnt' } = {}) {
  const bytes = settingsBytes(settings);
  const core = await toolCore();
  const out = core._malloc(2 * SETTING_COUNT);
  try {
    const refused = withString(core, name, (namePointer) => withBytes(core, bytes,
      (pointer, length) => core._gnReadSettings(namePointer, pointer, length, out)));
    if (refused !== 0)
      throw new Error(`genota-lab: ${text(core, core._gnError())}`);
    return Array.from(new Int16Array(core.HEAPU8.buffer, out, SETTING_COUNT));
  } finally {
    core._free(out);
  }
}

// The settings file of 21 values, byte for byte as write-settings writes it.
export async function writeSettings(values) {
  if (values.length !== SETTING_COUNT)
    throw new RangeError(`writeSettings: ${SETTING_COUNT} values, not ${values.length}`);
  const core = await toolCore();
  const table = Int16Array.from(values);
  const length = withBytes(core, new Uint8Array(table.buffer), (pointer) => core._gnWriteSettings(pointer));
  if (length < 0)
    throw new Error('cannot write the settings file');
  const start = core._gnSettingsBytes();
  return core.HEAPU8.slice(start, start + length);
}
