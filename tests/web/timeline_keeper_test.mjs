// The kept states of a long run stay few and evenly spread, and always
// reach back to where the run started.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { MAX_KEPT, createKeeper, nearestBefore, restart, stepKept } from '../../web/timeline_keeper.js';

// A world of which only the generation and the size of a state matter.
function fakeWorld(generation, stateBytes = 10, lastGeneration = Infinity) {
  return {
    generation,
    step(n) {
      const ran = Math.min(n, lastGeneration - this.generation);
      this.generation += ran;
      return ran;
    },
    saveState() {
      return Object.assign(new Uint8Array(stateBytes), { at: this.generation });
    },
  };
}

test('the kept states of a long run stay bounded, evenly spaced and reach back to its start', () => {
  for (const start of [0, 123]) {
    const keeper = createKeeper();
    const worlds = [{ world: fakeWorld(start) }];
    restart(keeper, worlds);
    for (let batch = 0; batch < 400; ++batch)
      stepKept(keeper, worlds, 4096 - batch);
    const generations = keeper.entries.map((entry) => entry.generation);
    assert.ok(generations.length <= MAX_KEPT && generations.length > MAX_KEPT / 2, `${generations.length} kept`);
    assert.equal(generations[0], start);
    const gaps = new Set(generations.slice(2).map((generation, index) => generation - generations[index + 1]));
    assert.deepEqual([...gaps], [keeper.spacing], `gaps ${[...gaps]}`);
    const { run, from } = nearestBefore(keeper, generations[7] + 5);
    assert.deepEqual([run.at, from], [generations[7], generations[7]]);
  }
});

test('states past the bytes bound are thinned before the count bound', () => {
  const keeper = createKeeper();
  const worlds = [{ world: fakeWorld(0, 4 * 1024 * 1024) }];
  restart(keeper, worlds);
  stepKept(keeper, worlds, 100000);
  assert.ok(keeper.bytes <= 256 * 1024 * 1024, `${keeper.bytes} bytes kept`);
  assert.ok(keeper.entries.length < 65);
});

test('a run that dies stops at its last generation and keeps it as the head', () => {
  const keeper = createKeeper();
  const worlds = [{ world: fakeWorld(0, 10, 57) }];
  restart(keeper, worlds);
  assert.equal(stepKept(keeper, worlds, 1000), 57);
  assert.equal(keeper.head, 57);
  assert.deepEqual(keeper.entries.map((entry) => entry.generation), [0, 10, 20, 30, 40, 50]);
});
