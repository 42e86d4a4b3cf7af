// The WebAssembly turn beside the native one, in one run: each repetition
// times the native benchmark program's whole turn and then the same turn in
// genota.js, on the same settings with the same reseeding every 1000 turns.
// Usage: node web_speed.mjs GENOTA_BENCH SITE ROOT [REPETITIONS]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [bench, site, root, repetitionsText = '5'] = process.argv.slice(2);
const repetitions = Number(repetitionsText);
const { createWorld } = await import(pathToFileURL(path.join(site, 'genota.js')).href);
const RESTART_TURNS = 1000;
const SECONDS = 2;
const CASES = [
  ['bugs15998-size3/sizechange-off', 'bench/settings/bugs15998-size3.gnt'],
  ['bugs15998-size3/sizechange-on', 'bench/settings/sizechange-on.gnt'],
  ['bugs15998-size8', 'bench/settings/bugs15998-size8.gnt'],
  ['crowded', 'bench/crowded.gnt'],
];

function nativeTurnsPerSecond(name) {
  const out = execFileSync(bench, [`--benchmark_filter=^turn/${name}$`, `--benchmark_min_time=${SECONDS}`,
    '--benchmark_format=json'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  return JSON.parse(out).benchmarks[0]['turns/s'];
}

// As the native benchmark: reseeding is not timed, and no CSV row is made
// on the way.
const NO_ROWS = 2 ** 30;
async function wasmTurnsPerSecond(file) {
  const settings = fs.readFileSync(path.join(root, file));
  let world = await createWorld(settings, { every: NO_ROWS });
  let sinceStart = 0;
  let turns = 0;
  let timed = 0;
  while (timed < SECONDS * 1000) {
    if (sinceStart === RESTART_TURNS || world.population === 0) {
      world.free();
      world = await createWorld(settings, { every: NO_ROWS });
      sinceStart = 0;
    }
    const start = performance.now();
    world.step(1);
    timed += performance.now() - start;
    ++sinceStart;
    ++turns;
  }
  world.free();
  return (turns * 1000) / timed;
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`${'whole turn'.padEnd(32)} ${'native turns/s'.padStart(16)} ${'wasm turns/s'.padStart(14)} ${'wasm/native'.padStart(12)}`);
for (const [name, file] of CASES) {
  const native = [];
  const wasm = [];
  for (let i = 0; i < repetitions; ++i) {
    native.push(nativeTurnsPerSecond(name));
    wasm.push(await wasmTurnsPerSecond(file));
  }
  for (const [label, pick] of [['fastest', (list) => Math.max(...list)], ['median', median]]) {
    const n = pick(native);
    const w = pick(wasm);
    console.log(`${`${name} ${label}`.padEnd(32)} ${n.toFixed(0).padStart(16)} ${w.toFixed(0).padStart(14)} ${(w / n).toFixed(2).padStart(12)}`);
  }
}
