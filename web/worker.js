// The worlds of the page run here, away from the page's thread, so that the
// page answers at once however fast they run. The first world is the run; a
// branch is a second one beside it, stepped in step with it.
import { createWorld, csvHeader, loadState } from './genota.js';

// What the page sees of one world, and the CSV rows it has made so far.
function entry(world, label) {
  return { world, label, rows: [], newRows: [], lastRowGeneration: -1 };
}

let worlds = [];
let every = 10;
let turnsPerFrame = 0; // 0: as fast as the machine goes
let playing = false;
let frameWanted = true; // the page has drawn the last frame
let sliceScheduled = false;
let turnCounts = []; // [time, turns] of the last second, for turns per second
let header = '';
let command = 0; // the page's last play or pause, echoed in frames

function recordRow(item) {
  const row = item.world.csvRow();
  item.rows.push(row);
  item.newRows.push(row);
  item.lastRowGeneration = item.world.generation;
}

// n turns of one world, with a CSV row at every multiple of `every` and one
// when the world dies out, as the lab writes them.
function stepWorld(item, n) {
  const { world } = item;
  let left = n;
  let ran = 0;
  while (left > 0 && world.population > 0) {
    const chunk = Math.min(left, every - (world.generation % every));
    const done = world.step(chunk);
    ran += done;
    left -= chunk;
    if (world.generation % every === 0 && item.lastRowGeneration !== world.generation)
      recordRow(item);
    if (done < chunk)
      break;
  }
  if (world.population === 0 && item.lastRowGeneration !== world.generation)
    recordRow(item);
  return ran;
}

function advance(n) {
  let ran = 0;
  for (const item of worlds)
    ran = Math.max(ran, stepWorld(item, n));
  const now = performance.now();
  turnCounts.push([now, ran]);
  while (turnCounts.length > 1 && now - turnCounts[0][0] > 1000)
    turnCounts.shift();
  return ran;
}

function turnsPerSecond() {
  if (!playing || turnCounts.length < 2)
    return 0;
  const span = turnCounts.at(-1)[0] - turnCounts[0][0];
  const turns = turnCounts.slice(1).reduce((sum, [, count]) => sum + count, 0);
  return span > 0 ? Math.round((turns * 1000) / span) : 0;
}

function allDead() {
  return worlds.every((item) => item.world.population === 0);
}

function postFrame() {
  const pages = [];
  const views = worlds.map((item) => {
    const page = item.world.page();
    pages.push(page.buffer);
    const view = {
      label: item.label,
      generation: item.world.generation,
      population: item.world.population,
      page,
      rows: item.newRows,
    };
    item.newRows = [];
    return view;
  });
  if (playing && allDead()) {
    playing = false;
    turnCounts = [];
  }
  frameWanted = false;
  postMessage({ type: 'frame', worlds: views, playing, command, turnsPerSecond: turnsPerSecond(), every }, pages);
}

// As fast as it goes: slices of about 12 ms, a frame after each slice that
// the page is ready for, and the messages that came in between slices.
const yielder = new MessageChannel();
yielder.port1.onmessage = runSlice;

function scheduleSlice() {
  if (!sliceScheduled) {
    sliceScheduled = true;
    yielder.port2.postMessage(null);
  }
}

function runSlice() {
  sliceScheduled = false;
  if (!playing || turnsPerFrame !== 0 || worlds.length === 0)
    return;
  const deadline = performance.now() + 12;
  let batch = 1;
  while (performance.now() < deadline && !allDead()) {
    const started = performance.now();
    advance(batch);
    // cheap turns are run in bigger batches, so the clock is read less
    if (performance.now() - started < 0.5)
      batch = Math.min(batch * 2, 4096);
  }
  if (frameWanted || allDead())
    postFrame();
  if (playing)
    scheduleSlice();
}

function play() {
  playing = worlds.length > 0 && !allDead();
  turnCounts = [];
  if (!playing) {
    postFrame();
    return;
  }
  if (turnsPerFrame === 0)
    scheduleSlice();
  else {
    advance(turnsPerFrame);
    postFrame();
  }
}

function csvText(item) {
  const lines = [header, ...item.rows];
  if (item.lastRowGeneration !== item.world.generation)
    lines.push(item.world.csvRow());
  return `${lines.join('\n')}\n`;
}

function replaceWorlds(list) {
  for (const item of worlds)
    item.world.free();
  worlds = list;
  for (const item of worlds)
    recordRow(item);
}

const handlers = {
  async create({ settings, name, seed, rowsEvery }) {
    const world = await createWorld(settings, { name, seed });
    every = rowsEvery;
    playing = false;
    replaceWorlds([entry(world, 'run')]);
    postMessage({ type: 'created' });
    postFrame();
  },

  async resume({ state, name, rowsEvery }) {
    const world = await loadState(state, { name });
    every = rowsEvery;
    playing = false;
    replaceWorlds([entry(world, 'run')]);
    postMessage({ type: 'created' });
    postFrame();
  },

  async branch({ changes, label }) {
    if (worlds.length === 0)
      throw new Error('no world to branch from');
    const copy = await worlds[0].world.copy();
    try {
      for (const [key, value] of changes)
        copy.set(key, value);
    } catch (error) {
      copy.free();
      throw error;
    }
    for (const item of worlds.slice(1))
      item.world.free();
    const branchEntry = entry(copy, label);
    branchEntry.rows = [...worlds[0].rows];
    branchEntry.lastRowGeneration = worlds[0].lastRowGeneration;
    worlds = [worlds[0], branchEntry];
    postMessage({ type: 'branched' });
    postFrame();
  },

  unbranch() {
    for (const item of worlds.slice(1))
      item.world.free();
    worlds = worlds.slice(0, 1);
    postFrame();
  },

  play({ speed, command: number }) {
    command = number;
    turnsPerFrame = speed;
    play();
  },

  speed({ speed }) {
    turnsPerFrame = speed;
    if (playing)
      play();
  },

  pause({ command: number }) {
    command = number;
    playing = false;
    turnCounts = [];
    postFrame();
  },

  step({ turns }) {
    playing = false;
    advance(turns);
    postFrame();
  },

  drawn() {
    frameWanted = true;
    if (playing && turnsPerFrame !== 0 && !allDead()) {
      advance(turnsPerFrame);
      postFrame();
    }
  },

  key({ code }) {
    for (const item of worlds)
      item.world.key(code);
    if (!playing)
      postFrame();
  },

  csv({ index }) {
    postMessage({ type: 'download', what: 'csv', index, text: csvText(worlds[index]) });
  },

  state({ index }) {
    const bytes = worlds[index].world.saveState();
    postMessage({ type: 'download', what: 'state', index, bytes }, [bytes.buffer]);
  },

  page({ index }) {
    const page = worlds[index].world.page();
    postMessage({ type: 'download', what: 'page', index, page, generation: worlds[index].world.generation },
      [page.buffer]);
  },
};

// One message at a time, in order, even while one of them waits.
let queue = csvHeader().then((text) => { header = text; });

onmessage = ({ data }) => {
  queue = queue.then(() => handlers[data.type](data)).catch((error) => {
    postMessage({ type: 'refused', about: data.type, message: error.message });
  });
};
