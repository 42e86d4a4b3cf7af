// The worker's side of the world kept across a reload: what the page stores
// of the run (its state, its branch and its timeline's states, only those it
// has not been sent before), and the run taken back from what was stored.
import { loadState } from './genota.js';
import { adopt } from './timeline_keeper.js';

// While the run plays, it is kept this often; a paused one after each change.
export const KEEP_EVERY_MS = 4000;
// and less often when keeping it would take more than this share of the
// time it plays: a crowded world's tree makes a state of megabytes, which
// takes 0.3 s to write at generation 10,000, and a reload or a page left is
// kept all the same, by the page's asking
const KEEPING_SHARE = 0.02;

// The messages after which a paused run is not the one last kept.
const CHANGES = new Set(['create', 'resume', 'branch', 'unbranch', 'step', 'key', 'seek', 'restore', 'pause', 'play']);

// worker: the context of worker.js.
export function keptWorld(worker) {
  let sent = new WeakSet(); // the timeline's states the page has been sent
  let keptAt = 0;
  let keepingTime = 0; // how long the last keeping took, in milliseconds

  // full: every state of the timeline, as after a new run
  function post(full = false) {
    const worlds = worker.worlds();
    if (worlds.length === 0)
      return;
    const started = performance.now();
    const { keeper } = worker;
    const fresh = full || (keeper.entries.length > 0 && !sent.has(keeper.entries[0]));
    if (fresh)
      sent = new WeakSet();
    const added = keeper.entries.filter((item) => !sent.has(item));
    added.forEach((item) => sent.add(item));
    const [run, branch] = worlds;
    postMessage({
      type: 'kept', fresh, added, generations: keeper.entries.map((item) => item.generation),
      run: run.world.saveState(), generation: run.world.generation, population: run.world.population,
      branch: branch?.world.saveState() ?? null, origin: keeper.origin, head: keeper.head, spacing: keeper.spacing,
      every: worker.every(),
    });
    keptAt = performance.now();
    keepingTime = keptAt - started;
  }

  return {
    afterChange(type) {
      if (CHANGES.has(type))
        post();
    },
    whilePlaying() {
      if (performance.now() - keptAt > Math.max(KEEP_EVERY_MS, keepingTime / KEEPING_SHARE))
        post();
    },
    handlers: {
      keep({ full }) {
        post(full === true);
      },

      async restore({ kept }) {
        const run = await loadState(kept.run, { name: 'run.state', every: kept.every });
        const list = [worker.entry(run, 'run')];
        const { origin } = kept;
        if (kept.branch !== null) {
          const branch = await loadState(kept.branch, { name: 'branch.state', every: kept.every });
          list.push(worker.entry(branch, origin.label, origin.rowsBefore));
        }
        worker.replace(list);
        worker.setEvery(kept.every);
        adopt(worker.keeper, kept);
        sent = new WeakSet();
        // the run goes on with the tree its state kept, or without one
        postMessage({ type: 'created', tree: run.tracksLineage });
        if (list.length > 1)
          postMessage({ type: 'branched', generation: origin.generation, label: origin.label });
        worker.postFrame();
      },
    },
  };
}
