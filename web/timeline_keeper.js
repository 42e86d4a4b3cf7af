// The states of a run kept as it goes, so that the page can take it back to
// any generation it has run: a state at every multiple of a spacing, and when
// more than MAX_KEPT are kept (or they pass MAX_BYTES) every other one goes
// and the spacing doubles, so the kept states stay spread evenly over the run.
// A state is the module's own bytes, so a world restored from one and run on
// is the lab's world at every generation after it.
//
// Writing a state costs milliseconds, many turns of a small world, so the
// spacing doubles too while writing one takes more than a tenth of the time
// the turns since the last took: a run slows by a tenth at most, and going
// back runs at most about ten states' time of turns. The clock only chooses
// which generations are kept; the worlds never see it.

export const MAX_KEPT = 256;
export const MAX_BYTES = 256 * 1024 * 1024;
const FIRST_SPACING = 10;
const KEEPING_SHARE = 0.1;
// how many times the spacing may double at one state: as many as it takes,
// so that a world of large states (one loaded at a late generation) is not
// kept at every doubling on its way, but not so many that one slow write
// spreads the states out for good
const MOST_DOUBLINGS = 4;

// entries: [{ generation, run, branch }], run and branch state bytes (branch
// null when none was open); origin: the branch's first state and label. The
// states are kept at generations whose CSV rows are kept, since a world
// loaded between two rows keeps a row of its own there, as a resumed run does.
// clock: milliseconds, performance.now() but for tests.
export function createKeeper(every = 1, clock = () => performance.now()) {
  return { spacing: Math.ceil(FIRST_SPACING / every) * every, entries: [], bytes: 0, head: 0, origin: null, clock,
    turnsTime: 0 };
}

function entryBytes({ run, branch }) {
  return run.length + (branch?.length ?? 0);
}

function thin(keeper) {
  // the first state (where the run starts) stays, and every other one after it
  const first = keeper.entries[0];
  keeper.spacing *= 2;
  keeper.entries = keeper.entries.filter((entry) => entry === first || entry.generation % keeper.spacing === 0);
  keeper.bytes = keeper.entries.reduce((sum, entry) => sum + entryBytes(entry), 0);
}

function keep(keeper, worlds) {
  const [run, branch] = worlds;
  const generation = run.world.generation;
  if (keeper.entries.at(-1)?.generation === generation)
    return;
  const entry = { generation, run: run.world.saveState(), branch: branch?.world.saveState() ?? null };
  keeper.entries.push(entry);
  keeper.bytes += entryBytes(entry);
  while (keeper.entries.length > 2 && (keeper.entries.length > MAX_KEPT || keeper.bytes > MAX_BYTES))
    thin(keeper);
}

// The kept states of a run kept across a reload, taken back as they were.
export function adopt(keeper, { spacing, entries, head, origin }) {
  Object.assign(keeper, { spacing, entries, head, origin, bytes: entries.reduce((sum, item) => sum + entryBytes(item), 0) });
}

// A new run: its states so far are the one it starts from.
export function restart(keeper, worlds, every) {
  Object.assign(keeper, createKeeper(every, keeper.clock));
  keeper.head = worlds[0].world.generation;
  keep(keeper, worlds);
}

// The later history goes once the run goes on from an earlier generation.
function dropLater(keeper, generation) {
  if (keeper.head <= generation)
    return;
  keeper.entries = keeper.entries.filter((entry) => entry.generation <= generation);
  keeper.bytes = keeper.entries.reduce((sum, entry) => sum + entryBytes(entry), 0);
  keeper.head = generation;
  if (keeper.origin !== null && keeper.origin.generation > generation)
    keeper.origin = null;
}

// Runs every world up to n turns, stopping at each multiple of the spacing
// to keep the states there; the most turns any world ran.
export function stepKept(keeper, worlds, n) {
  const run = worlds[0].world;
  dropLater(keeper, run.generation);
  let ran = 0;
  while (ran < n) {
    const toMark = keeper.spacing - (run.generation % keeper.spacing);
    const chunk = Math.min(n - ran, toMark);
    let most = 0;
    const started = keeper.clock();
    for (const item of worlds)
      most = Math.max(most, item.world.step(chunk));
    const stepped = keeper.clock();
    keeper.turnsTime += stepped - started;
    ran += most;
    keeper.head = run.generation;
    if (run.generation % keeper.spacing === 0) {
      keep(keeper, worlds);
      const keeping = keeper.clock() - stepped;
      // the turns between two states grow with the spacing
      for (let doublings = 0, turnsTime = keeper.turnsTime;
        doublings < MOST_DOUBLINGS && keeping > KEEPING_SHARE * turnsTime; ++doublings, turnsTime *= 2)
        thin(keeper);
      keeper.turnsTime = 0;
    }
    if (most < chunk)
      break;
  }
  return ran;
}

// A branch opened (or closed) at the run's generation now.
export function branched(keeper, copy, label, rowsBefore) {
  dropLater(keeper, copy.generation);
  keeper.origin = { generation: copy.generation, state: copy.saveState(), label, rowsBefore };
}

export function unbranched(keeper) {
  keeper.origin = null;
}

// The kept state nearest before a generation: the run's and, when the
// branch was open by then, the branch's with the generation it is at.
export function nearestBefore(keeper, generation) {
  let found = keeper.entries[0];
  for (const entry of keeper.entries)
    if (entry.generation <= generation)
      found = entry;
  const { origin } = keeper;
  let branch = null;
  if (origin !== null && generation >= origin.generation)
    branch = found.branch !== null && found.generation >= origin.generation
      ? { state: found.branch, generation: found.generation }
      : { state: origin.state, generation: origin.generation };
  return { run: found.run, from: found.generation, branch };
}

// What the timeline shows: the generations it reaches and where the run is.
export function timelineView(keeper, generation) {
  return { first: keeper.entries[0]?.generation ?? generation, head: Math.max(keeper.head, generation), generation,
    kept: keeper.entries.length, spacing: keeper.spacing };
}
