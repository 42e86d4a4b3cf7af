// The worker's share of the page's lineage panels: which bug the inspector
// follows and which clade is outlined, and what each frame tells the page of
// them, of the Muller plot and of the gene counts. Every answer comes from the
// world (genota.js), which takes it from the core.

// A Muller plot is laid out again at most this often while a world runs:
// the whole plot goes to the page each time.
const MULLER_EVERY_MS = 400;
// and less often when laying it out would take more than this share of the
// time: the crowded world's clades take 10 ms at generation 2,000 and over
// 100 ms past 20,000
const MULLER_SHARE = 0.05;
const MULLER_COLUMNS = 240;

// What the panels follow in the run; a new world starts it afresh.
export function lineageState() {
  return { world: null, picked: 0, clade: 0, lineSent: false, geneAfter: -1, mullerAt: -Infinity, mullerTime: 0,
    mullerDue: true };
}

function follow(state, world) {
  if (state.world !== world)
    Object.assign(state, lineageState(), { world });
}

// The lineage part of a frame of the run: the gene rows since the last frame,
// the Muller plot when it is due, the bug inspected (null once it is gone
// from the tree) and the squares of the clade outlined and of the bug itself;
// of a run that keeps no tree, only that it keeps none.
export function lineageView(world, state, { playing }) {
  follow(state, world);
  if (!world.tracksLineage)
    return { tree: false };
  const view = { tree: true };
  // by generation, since the bounded rows of a long run thin out under a count of lines
  const genes = world.geneRowsAfter(state.geneAfter);
  state.geneAfter = world.generation;
  view.genes = genes;
  // a new row brings gene rows with it, and the plot changes only then
  state.mullerDue ||= genes.length > 0;
  const now = performance.now();
  const spacing = Math.max(MULLER_EVERY_MS, state.mullerTime / MULLER_SHARE);
  if (state.mullerDue && (!playing || now - state.mullerAt >= spacing)) {
    view.muller = world.muller(MULLER_COLUMNS);
    state.mullerAt = performance.now();
    state.mullerTime = state.mullerAt - now;
    state.mullerDue = false;
  }
  if (state.picked !== 0) {
    view.inspected = world.inspect(state.picked, { line: !state.lineSent });
    state.lineSent = true;
    view.bug = world.clade(state.picked);
  }
  view.clade = state.clade;
  view.outline = state.clade === 0 ? new Int16Array(0) : world.clade(state.clade);
  return view;
}

const FILES = {
  phylogeny: (world) => world.phylogenyCsv(),
  lineage: (world) => world.lineageCsv(),
  genes: (world) => world.geneCountsCsv(),
};

// The messages the page's lineage panels send; `worlds()` gives the worker's
// worlds, the run first, and `postFrame` sends a frame of them.
export function lineageHandlers(state, worlds, postFrame) {
  function pickOrganism(organism) {
    const { world } = worlds()[0];
    follow(state, world);
    state.picked = organism;
    state.lineSent = false;
    state.clade = organism === 0 ? 0 : world.drawnClade(organism);
    postFrame();
  }

  return {
    pick({ x, y }) {
      if (worlds().length > 0)
        pickOrganism(worlds()[0].world.pick(x, y));
    },

    pickNext({ direction }) {
      if (worlds().length > 0)
        pickOrganism(worlds()[0].world.nextBug(state.picked, direction));
    },

    unpick() {
      if (worlds().length > 0)
        pickOrganism(0);
    },

    outline({ clade }) {
      state.clade = clade;
      postFrame();
    },

    lineageState({ index }) {
      const { world } = worlds()[index];
      const bytes = world.saveState();
      postMessage({ type: 'download', what: 'state', index, bytes, generation: world.generation }, [bytes.buffer]);
    },

    lineageFile({ index, which }) {
      const { world } = worlds()[index];
      postMessage({ type: 'lineage-file', index, which, text: FILES[which](world) });
    },
  };
}
