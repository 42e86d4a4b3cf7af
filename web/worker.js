// The worlds of the page run here, away from the page's thread, so that the
// page answers at once however fast they run. The first world is the run; a
// branch is a second one beside it, stepped in step with it.
import { createWorld, loadState } from './genota.js';
import { lineageHandlers, lineageState, lineageView } from './lineage_worker.js';
import { branched, createKeeper, restart, stepKept, timelineView, unbranched } from './timeline_keeper.js';
import { timelineHandlers } from './timeline_worker.js';
import { keptWorld } from './kept_worker.js';
import { sliceSchedule } from './slice_schedule.js';

// A world and how many of its CSV rows the page has been sent. Its lineage
// rows stay bounded however long it plays, as its timeline does.
function entry(world, label, sentRows = 0) {
  world.boundLineageRows();
  return { world, label, sentRows };
}

let worlds = [];
let every = 10;
let turnsPerFrame = 0; // 0: as fast as it goes
let playing = false;
let frameWanted = true; // the page has drawn the last frame
let turnCounts = []; // [time, turns] of the last second, for turns per second
let command = 0; // the page's last play or pause, echoed in frames
const lineage = lineageState(); // what the inspector follows in the run
const keeper = createKeeper(); // the run's states kept for going back

function advance(n) {
  const ran = stepKept(keeper, worlds, n);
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
  const views = worlds.map((item, index) => {
    const page = item.world.page();
    pages.push(page.buffer);
    const rows = item.world.rows(item.sentRows);
    item.sentRows += rows.length;
    const { world } = item;
    // what the field's status line shows as it stands, for the page's words about it
    const status = { row: world.csvRow(), showsGeneration: world.showsGeneration,
      refreshesAverages: world.refreshesAverages, coloursByAge: world.coloursByAge };
    return { label: item.label, generation: world.generation, population: world.population, page, rows, status,
      lineage: index === 0 ? lineageView(world, lineage, { playing }) : undefined };
  });
  if (playing && allDead()) {
    playing = false;
    turnCounts = [];
  }
  frameWanted = false;
  const timeline = timelineView(keeper, worlds[0]?.world.generation ?? 0);
  postMessage({ type: 'frame', worlds: views, playing, command, turnsPerSecond: turnsPerSecond(), every, timeline },
    pages);
  if (playing)
    kept.whilePlaying();
}

// As fast as it goes: slices of about 12 ms, a frame after each slice that
// the page is ready for, and the messages that came in between slices.
const scheduleSlice = sliceSchedule(runSlice);

function runSlice() {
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

function replaceWorlds(list) {
  for (const item of worlds)
    item.world.free();
  worlds = list;
}

// what the timeline and the kept world need of the worker
const context = {
  keeper,
  worlds: () => worlds,
  every: () => every,
  setEvery(rowsEvery) {
    every = rowsEvery;
  },
  replace(list) {
    playing = false;
    turnCounts = [];
    replaceWorlds(list);
  },
  entry,
  postFrame,
};
const kept = keptWorld(context);

const handlers = {
  ...timelineHandlers(context),
  ...kept.handlers,

  // tree: whether the run keeps the tree of the living, as every run did
  // before a run could go without; the world runs the same either way
  async create({ settings, name, seed, rowsEvery, tree = true }) {
    const world = await createWorld(settings, { name, seed, every: rowsEvery, lineage: tree });
    every = rowsEvery;
    playing = false;
    replaceWorlds([entry(world, 'run')]);
    restart(keeper, worlds, every);
    postMessage({ type: 'created', warnings: world.warnings, tree: world.tracksLineage });
    postFrame();
  },

  async resume({ state, name, rowsEvery, tree = true }) {
    const world = await loadState(state, { name, every: rowsEvery, lineage: tree });
    // a state with the tree, loaded into a run that keeps none, lets it go
    if (!tree)
      world.stopLineage();
    every = rowsEvery;
    playing = false;
    replaceWorlds([entry(world, 'run')]);
    restart(keeper, worlds, every);
    postMessage({ type: 'created', settings: world.settings(), tree: world.tracksLineage });
    postFrame();
  },

  branch({ changes, label }) {
    if (worlds.length === 0)
      throw new Error('no world to branch from');
    const copy = worlds[0].world.copy();
    try {
      for (const [key, value] of changes)
        copy.set(key, value);
    } catch (error) {
      copy.free();
      throw error;
    }
    for (const item of worlds.slice(1))
      item.world.free();
    worlds = [worlds[0], entry(copy, label, worlds[0].sentRows)];
    branched(keeper, copy, label, worlds[0].sentRows);
    postMessage({ type: 'branched', generation: copy.generation, label });
    postFrame();
  },

  unbranch() {
    for (const item of worlds.slice(1))
      item.world.free();
    worlds = worlds.slice(0, 1);
    unbranched(keeper);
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
    postMessage({ type: 'download', what: 'csv', index, text: worlds[index].world.csv() });
  },

  state({ index }) {
    const { world } = worlds[index];
    // the page's State is the file of a run without --lineage, as it always
    // was; "State with the tree" keeps the lineage
    const bytes = world.saveState({ lineage: false });
    postMessage({ type: 'download', what: 'state', index, bytes, generation: world.generation }, [bytes.buffer]);
  },

  page({ index }) {
    const { world } = worlds[index];
    const bytes = world.pagePng();
    postMessage({ type: 'download', what: 'page', index, bytes, generation: world.generation }, [bytes.buffer]);
  },
};

Object.assign(handlers, lineageHandlers(lineage, () => worlds, postFrame));

// One message at a time, in order, even while one of them waits.
let queue = Promise.resolve();

onmessage = ({ data }) => {
  queue = queue.then(() => handlers[data.type](data)).then(() => {
    if (!playing)
      kept.afterChange(data.type);
  }).catch((error) => {
    postMessage({ type: 'refused', about: data.type, message: error.message });
  });
};
