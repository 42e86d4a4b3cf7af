// The worker's side of the timeline: taking the run (and its branch) back to
// a generation it has run, from the nearest kept state before it, run on to
// the generation asked for turn by turn as the run itself went.
import { loadState } from './genota.js';
import { nearestBefore } from './timeline_keeper.js';

async function worldAt(state, from, generation, every, name) {
  const world = await loadState(state, { name, every });
  if (generation > from)
    world.step(generation - from);
  return world;
}

// keeper, worlds(), every(), replace(list), entry(world, label, sentRows) and
// postFrame() are the worker's.
export function timelineHandlers(worker) {
  return {
    async seek({ generation }) {
      const { keeper } = worker;
      const current = worker.worlds();
      if (current.length === 0 || keeper.entries.length === 0)
        throw new Error('no world to take back');
      const first = keeper.entries[0].generation;
      const wanted = Math.max(first, Math.min(keeper.head, Math.round(generation)));
      const { run, from, branch } = nearestBefore(keeper, wanted);
      const list = [worker.entry(await worldAt(run, from, wanted, worker.every(), 'run.state'), 'run')];
      const { origin } = keeper;
      if (branch !== null) {
        const world = await worldAt(branch.state, branch.generation, wanted, worker.every(), 'branch.state');
        list.push(worker.entry(world, origin.label, origin.rowsBefore));
      }
      worker.replace(list);
      // the page draws the charts again from the rows of the worlds as they are now
      postMessage({ type: 'rewound', generation: wanted, head: keeper.head,
        branch: list.length > 1 ? { generation: origin.generation, label: origin.label } : null });
      worker.postFrame();
    },
  };
}
