// The replicates' chart: one column of their CSV rows (the population, a gene
// mean or the mean size) for each seed as a thin line, with their mean as a
// thick one over a band from the lowest to the highest of them.
import uPlot from './uPlot.esm.js';

export const COLUMNS = ['population', 'gene0', 'gene1', 'gene2', 'gene3', 'gene4', 'gene5', 'size'];
const SEED_COLOUR = '#4a90b8';
const BAND = '#4a90b833';

// points: for each seed, a Map of generation -> [generation, ...the CSV's
// numbers], thinned as the run's own charts are; up to: the last generation
// every living seed has reached, past which the mean would stand on some of
// them only.
export function replicateSeries(points, column, upTo) {
  const generations = new Set();
  for (const map of points)
    for (const generation of map.keys())
      if (generation <= upTo)
        generations.add(generation);
  const x = [...generations].sort((a, b) => a - b);
  const seeds = points.map((map) => x.map((generation) => map.get(generation)?.[1 + column] ?? null));
  const mean = [];
  const lowest = [];
  const highest = [];
  x.forEach((_, at) => {
    const values = seeds.map((list) => list[at]).filter((value) => value !== null && Number.isFinite(value));
    mean.push(values.length === 0 ? null : values.reduce((sum, value) => sum + value, 0) / values.length);
    lowest.push(values.length === 0 ? null : Math.min(...values));
    highest.push(values.length === 0 ? null : Math.max(...values));
  });
  return { x, seeds, mean, lowest, highest };
}

export function createReplicateChart(container, seeds) {
  const text = getComputedStyle(container).color;
  const width = Math.max(240, container.clientWidth);
  const thin = (seed) => ({ label: `seed ${seed}`, stroke: SEED_COLOUR, width: 1, points: { show: false } });
  const edge = (label) => ({ label, stroke: BAND, width: 0, points: { show: false } });
  const chart = new uPlot({
    width,
    height: 260,
    title: 'Replicates',
    scales: { x: { time: false } },
    legend: { live: false },
    axes: [{ stroke: text }, { stroke: text }],
    series: [{ label: 'generation' }, ...seeds.map(thin), edge('lowest'), edge('highest'),
      { label: 'mean', stroke: text, width: 3, dash: [8, 3], points: { show: false } }],
    bands: [{ series: [seeds.length + 2, seeds.length + 1], fill: BAND }],
  }, [[]], container);
  const resized = new ResizeObserver(() => {
    const now = Math.max(240, container.clientWidth);
    if (Math.abs(chart.width - now) > 4)
      chart.setSize({ width: now, height: chart.height });
  });
  resized.observe(container);
  return {
    draw(series, title) {
      chart.setData([series.x, ...series.seeds, series.lowest, series.highest, series.mean]);
      chart.root.querySelector('.u-title').textContent = title;
    },
    destroy() {
      resized.disconnect();
      chart.destroy();
    },
  };
}
