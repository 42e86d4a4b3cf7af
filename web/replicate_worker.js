// Replicates: the same settings with other seeds, several worlds to a worker,
// run as fast as they go in slices, a frame to the page after each slice it
// is ready for, as the run's own worker does. The page holds the workers
// near each other: none runs past the generation it is let run to.
import { createWorld } from './genota.js';
import { sliceSchedule } from './slice_schedule.js';

let worlds = []; // [{ seed, world, sentRows }]
let every = 1;
// The page charts about this many rows of each seed; more are not sent.
const CHARTED_ROWS = 1000;
let playing = false;
let limit = Infinity; // the generation the page lets the worlds run to
let held = false; // at the limit, with the page told so
let frameWanted = true;

function alive() {
  return worlds.filter(({ world }) => world.population > 0);
}

// Whether a row is one the page may chart: the rows are thinned as the run's
// own charts are, every other one going as the run doubles past the bound.
function charted(row, generation) {
  let stride = 1;
  while (generation / (every * stride) > CHARTED_ROWS)
    stride *= 2;
  return Math.floor(Number(row.slice(0, row.indexOf(','))) / every) % stride === 0;
}

function postFrame() {
  const pages = [];
  const views = worlds.map((item) => {
    const page = item.world.page();
    pages.push(page.buffer);
    const all = item.world.rows(item.sentRows);
    item.sentRows += all.length;
    const rows = all.filter((row) => charted(row, item.world.generation));
    return { seed: item.seed, generation: item.world.generation, population: item.world.population, page, rows };
  });
  if (alive().length === 0)
    playing = false;
  frameWanted = false;
  postMessage({ type: 'frame', worlds: views, playing }, pages);
}

// every world the same turns, so that they stand at the same generation
function runSlice() {
  if (!playing)
    return;
  const deadline = performance.now() + 12;
  let batch = 1;
  let atLimit = false;
  while (performance.now() < deadline && alive().length > 0) {
    const turns = Math.min(batch, limit - Math.max(...alive().map(({ world }) => world.generation)));
    atLimit = turns <= 0;
    if (atLimit)
      break;
    const started = performance.now();
    for (const { world } of worlds)
      world.step(turns);
    if (performance.now() - started < 0.5)
      batch = Math.min(batch * 2, 1024);
  }
  if (frameWanted || alive().length === 0 || atLimit) {
    held = atLimit;
    postFrame();
  }
  if (playing && !atLimit)
    scheduleSlice();
}
const scheduleSlice = sliceSchedule(runSlice);

function free() {
  for (const { world } of worlds)
    world.free();
  worlds = [];
}

const handlers = {
  async create({ settings, seeds, rowsEvery, name }) {
    free();
    every = rowsEvery;
    for (const seed of seeds)
      worlds.push({ seed, world: await createWorld(settings, { name, seed, every: rowsEvery }), sentRows: 0 });
    playing = false;
    postFrame();
  },
  play() {
    playing = alive().length > 0;
    scheduleSlice();
    if (!playing)
      postFrame();
  },
  pause() {
    playing = false;
    postFrame();
  },
  step({ turns }) {
    playing = false;
    for (const { world } of worlds)
      world.step(turns);
    postFrame();
  },
  drawn() {
    frameWanted = true;
  },
  limit({ generation }) {
    limit = generation;
    if (playing && (held || !scheduleSlice.pending())) {
      held = false;
      scheduleSlice();
    }
  },
  csv({ seed }) {
    const { world } = worlds.find((item) => item.seed === seed);
    postMessage({ type: 'download', what: 'csv', seed, text: world.csv() });
  },
  state({ seed }) {
    const { world } = worlds.find((item) => item.seed === seed);
    const bytes = world.saveState();
    postMessage({ type: 'download', what: 'state', seed, bytes, generation: world.generation }, [bytes.buffer]);
  },
  close() {
    playing = false;
    free();
  },
};

let queue = Promise.resolve();

onmessage = ({ data }) => {
  queue = queue.then(() => handlers[data.type](data)).catch((error) => {
    postMessage({ type: 'refused', about: data.type, message: error.message });
  });
};
