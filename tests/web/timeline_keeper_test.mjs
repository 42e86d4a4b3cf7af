// The kept states of a long run stay few and evenly spread, always reach
// back to where the run started, and cost a small share of the run's time.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { site } from './support.mjs';

const { MAX_BYTES, MAX_KEPT, createKeeper, nearestBefore, restart, stepKept } =
  await import(pathToFileURL(path.join(site, 'timeline_keeper.js')).href);

// A world of which only the generation, the time of a turn and the size and
// time of a state matter, on a clock of its own.
function fakeWorld({ generation = 0, stateBytes = 10, lastGeneration = Infinity, turnMs = 1, stateMs = 0 } = {}) {
  const clock = { now: 0 };
  const world = {
    generation,
    step(n) {
      const ran = Math.min(n, lastGeneration - this.generation);
      this.generation += ran;
      clock.now += ran * turnMs;
      return ran;
    },
    saveState() {
      clock.now += stateMs;
      return Object.assign(new Uint8Array(stateBytes), { at: this.generation });
    },
  };
  const keeper = createKeeper(1, () => clock.now);
  const worlds = [{ world }];
  restart(keeper, worlds, 1);
  return { keeper, worlds, clock };
}

test('the kept states of a long run stay bounded, evenly spaced and reach back to its start', () => {
  for (const start of [0, 123]) {
    const { keeper, worlds } = fakeWorld({ generation: start });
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
  const { keeper, worlds } = fakeWorld({ stateBytes: 4 * 1024 * 1024 });
  stepKept(keeper, worlds, 100000);
  assert.ok(keeper.bytes <= MAX_BYTES, `${keeper.bytes} bytes kept`);
  assert.ok(keeper.entries.length < 65);
});

test('states that take long to write are kept further apart, so that keeping costs a tenth of the run at most', () => {
  // a state takes as long as 50 turns: kept every 500 turns or more
  const { keeper, worlds, clock } = fakeWorld({ turnMs: 0.1, stateMs: 5 });
  stepKept(keeper, worlds, 20000);
  assert.ok(keeper.spacing >= 500, `kept every ${keeper.spacing}`);
  const before = clock.now;
  stepKept(keeper, worlds, 100000);
  const share = (clock.now - before - 100000 * 0.1) / (100000 * 0.1);
  assert.ok(share <= 0.1, `keeping took ${share} of the run`);
});

test('a world whose states take long from its start is not kept at every doubling of the spacing', () => {
  // a state takes as long as 500 turns, as a crowded world's tree makes it
  // at a late generation: some 5,000 turns between states keep a tenth
  const { keeper, worlds, clock } = fakeWorld({ generation: 20000, turnMs: 0.1, stateMs: 50 });
  const before = clock.now;
  stepKept(keeper, worlds, 20000);
  const share = (clock.now - before - 20000 * 0.1) / (20000 * 0.1);
  assert.ok(share <= 0.1, `keeping took ${share} of the run, ${keeper.entries.length} states kept every ${keeper.spacing}`);
});

test('a run that dies stops at its last generation and keeps it as the head', () => {
  const { keeper, worlds } = fakeWorld({ lastGeneration: 57 });
  assert.equal(stepKept(keeper, worlds, 1000), 57);
  assert.equal(keeper.head, 57);
  assert.deepEqual(keeper.entries.map((entry) => entry.generation), [0, 10, 20, 30, 40, 50]);
});
