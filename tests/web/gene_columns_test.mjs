// The gene strips' columns stay whole rows however the run's gene file comes
// in and however often the columns are thinned: each column holds one row's
// counts, all of them, and the kept rows stay evenly spread.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { site } from './support.mjs';

const { createGeneColumns } = await import(pathToFileURL(path.join(site, 'lineage_charts.js')).href);

const TRAITS = ['gene0', 'gene1', 'gene2', 'gene3', 'gene4', 'gene5', 'size'];

// A row of the gene file for generation g: each trait held by a few values,
// `bugs` bugs in all, the values and their counts changing with g.
function rowLines(g, bugs) {
  const lines = [];
  for (const trait of TRAITS) {
    const values = 1 + (g % 4);
    let left = bugs;
    for (let v = 0; v < values; ++v) {
      const count = v === values - 1 ? left : Math.floor(bugs / values);
      left -= count;
      lines.push(`${g},${trait},${v - (g % 3)},${count}`);
    }
  }
  return lines;
}

test('columns hold whole rows through thinning, whatever the pieces the text comes in', () => {
  for (const pieceLength of [1, 37, 4096, Infinity]) {
    const columns = createGeneColumns();
    const expected = new Map();
    let text = '';
    for (let g = 0; g < 3000; ++g) {
      const bugs = 10 + (g % 17);
      expected.set(g, bugs);
      text += rowLines(g, bugs).join('\n') + '\n';
    }
    const step = Number.isFinite(pieceLength) ? pieceLength : text.length;
    for (let at = 0; at < text.length; at += step)
      columns.add(text.slice(at, at + step));
    const kept = columns.columns();
    assert.ok(kept.length > 100 && kept.length <= 480, `${kept.length} columns`);
    const gaps = new Set();
    kept.forEach((column, k) => {
      assert.equal(column.population, expected.get(column.generation), `generation ${column.generation}`);
      column.traits.forEach((counts, t) => {
        const sum = [...counts.values()].reduce((a, b) => a + b, 0);
        assert.equal(sum, column.population, `${TRAITS[t]} at ${column.generation}`);
        assert.equal(counts.size, 1 + (column.generation % 4));
      });
      if (k > 0)
        gaps.add(column.generation - kept[k - 1].generation);
    });
    assert.equal(kept[0].generation, 0);
    assert.equal(gaps.size, 1, `gaps between kept rows: ${[...gaps]}`);
  }
});
