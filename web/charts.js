// Population, the six gene means and the mean size over generations, for the
// run and its branch on the same axes. Rows are thinned as a run grows: past
// MAX_POINTS every other point goes and only every second row is taken from
// then on, so a run of millions of generations draws as fast as a short one.
import uPlot from './uPlot.esm.js';
import { GENE_COLOURS, POPULATION_COLOUR, WORLD_DASHES } from './chart_colours.js';
import { chartLegend } from './chart_legend.js';

const MAX_POINTS = 2000;
const COLUMNS = 7; // gene0..gene5, size
const MARK_COLOUR = '#555555';

// An axis as wide as its widest number, so that 15,000 is not cut to 5,000;
// at least the width that keeps both charts' plots, and the branch's mark on
// them, one above the other.
const LEAST_AXIS_SIZE = 60;

function axisSize(chart, values, axisIndex, cycle) {
  const axis = chart.axes[axisIndex];
  if (cycle > 1)
    return axis._size;
  let size = axis.ticks.size + axis.gap;
  const widest = (values ?? []).reduce((best, value) => (String(value).length > best.length ? String(value) : best), '');
  if (widest !== '') {
    chart.ctx.font = axis.font[0];
    size += chart.ctx.measureText(widest).width / devicePixelRatio;
  }
  return Math.max(LEAST_AXIS_SIZE, Math.ceil(size) + 2);
}

// A dashed line down the plot at the generation the branch left the run,
// with the branch's change beside it, on the side with room.
function drawMark(chart, mark, labelled) {
  const x = Math.round(chart.valToPos(mark.generation, 'x', true)) + 0.5;
  const { left, top, width, height } = chart.bbox;
  if (!(x >= left && x <= left + width))
    return;
  const ratio = devicePixelRatio;
  const { ctx } = chart;
  ctx.save();
  ctx.strokeStyle = MARK_COLOUR;
  ctx.lineWidth = Math.max(1, Math.round(ratio));
  ctx.setLineDash([4 * ratio, 3 * ratio]);
  ctx.beginPath();
  ctx.moveTo(x, top);
  ctx.lineTo(x, top + height);
  ctx.stroke();
  if (labelled) {
    const onLeft = x > left + width / 2;
    ctx.fillStyle = MARK_COLOUR;
    ctx.font = `${12 * ratio}px sans-serif`;
    ctx.textAlign = onLeft ? 'right' : 'left';
    ctx.fillText(mark.label, x + (onLeft ? -4 : 4) * ratio, top + 14 * ratio);
  }
  ctx.restore();
}

function series(label, colour, dash) {
  return { label, stroke: colour, width: 1.5, dash, spanGaps: false, points: { show: false } };
}

export function createCharts(container) {
  let labels = ['run'];
  let every = 1;
  let stride = 1;
  let x = [];
  let populations = [];
  let means = []; // means[world][column]: gene0..gene5, size
  let dirty = false;
  let charts = [];
  let mark = null; // { generation, label } of the branch

  function markPlugin(labelled) {
    return { hooks: { draw: [(chart) => mark !== null && drawMark(chart, mark, labelled)] } };
  }

  function build() {
    for (const chart of charts)
      chart.destroy();
    container.replaceChildren();
    const width = Math.max(240, container.clientWidth);
    // the axes' numbers in the page's text colour, which the dark scheme makes light
    const text = getComputedStyle(container).color;
    const axes = [{ stroke: text }, { stroke: text, size: axisSize }];
    // the legend is the page's own, a colour for each quantity and a line style for each world
    const common = { width, height: 220, scales: { x: { time: false } }, legend: { show: false }, axes };
    const columnColours = [...GENE_COLOURS, text];
    const population = new uPlot({
      ...common,
      plugins: [markPlugin(true)],
      title: 'Population',
      series: [{ label: 'generation' },
        ...labels.map((label, world) => series(label, POPULATION_COLOUR, WORLD_DASHES[world]))],
    }, [[]], container);
    container.append(chartLegend(['population'], [POPULATION_COLOUR], labels));
    const genes = new uPlot({
      ...common,
      plugins: [markPlugin(false)],
      height: 300,
      title: 'Gene means and mean size',
      series: [{ label: 'generation' }, ...labels.flatMap((label, world) => columnColours.map((colour, column) =>
        series(`${column < 6 ? `gene${column}` : 'size'}${world > 0 ? ` (${label})` : ''}`, colour, WORLD_DASHES[world])))],
    }, [[]], container);
    container.append(chartLegend([...GENE_COLOURS.map((_, gene) => `gene ${gene}`), 'mean size'], columnColours, labels));
    charts = [population, genes];
    dirty = true;
  }

  function reset(worldLabels, rowsEvery) {
    mark = null;
    labels = worldLabels;
    every = rowsEvery;
    stride = 1;
    x = [];
    populations = labels.map(() => []);
    means = labels.map(() => Array.from({ length: COLUMNS }, () => []));
    build();
  }

  // A branch joins (or leaves) the charts; the run's curves so far stay.
  function setWorlds(worldLabels) {
    if (worldLabels.length < 2)
      mark = null;
    const empty = () => x.map(() => null);
    populations = worldLabels.map((_, world) => populations[world] ?? empty());
    means = worldLabels.map((_, world) => means[world] ?? Array.from({ length: COLUMNS }, empty));
    labels = worldLabels;
    build();
  }

  function thin() {
    const keep = x.map((generation) => Math.floor(generation / every) % (stride * 2) === 0);
    const pick = (list) => list.filter((_, index) => keep[index]);
    x = pick(x);
    populations = populations.map(pick);
    means = means.map((columns) => columns.map(pick));
    stride *= 2;
  }

  // The column of a generation, made when it is new: the worlds run in step.
  function column(generation) {
    if (x.length > 0 && x.at(-1) === generation)
      return x.length - 1;
    if (x.length > 0 && x.at(-1) > generation)
      return x.lastIndexOf(generation);
    x.push(generation);
    populations.forEach((list) => list.push(null));
    means.forEach((columns) => columns.forEach((list) => list.push(null)));
    return x.length - 1;
  }

  // CSV rows of one world, as the worker sends them.
  function add(world, rows) {
    for (const row of rows) {
      const fields = row.split(',');
      const generation = Number(fields[0]);
      if (Math.floor(generation / every) % stride !== 0 && generation % every === 0)
        continue;
      const at = column(generation);
      if (at < 0)
        continue;
      populations[world][at] = Number(fields[1]);
      for (let c = 0; c < 7; ++c)
        means[world][c][at] = fields[2 + c] === '' ? null : Number(fields[2 + c]);
      dirty = true;
    }
    if (x.length > MAX_POINTS)
      thin();
  }

  // Where the branch left the run; its curves before are the run's own.
  function markBranch(generation, label) {
    mark = { generation, label };
    // charts waiting for their data draw the mark with it
    if (!dirty)
      for (const chart of charts)
        chart.redraw(false, false);
  }

  function draw() {
    if (!dirty || charts.length === 0)
      return;
    dirty = false;
    charts[0].setData([x, ...populations]);
    charts[1].setData([x, ...means.flat()]);
  }

  // What the charts show, for drawing them again as files: each chart's
  // title and x values, and its series with their colours, dashes and values.
  function pictures() {
    draw();
    return charts.map((chart) => ({
      title: chart.root.querySelector('.u-title')?.textContent ?? '',
      x: chart.data[0],
      // uPlot keeps a series' colour as a function of the chart and the series' index
      series: chart.series.slice(1).map((each, index) => ({ label: each.label, colour: each.stroke(chart, index + 1),
        dash: each.dash ?? [], values: chart.data[index + 1] })),
    }));
  }

  // The generation under a point clicked on a chart's plot, or null off them.
  function generationAt(event) {
    const chart = charts.find((each) => each.over.contains(event.target));
    if (chart === undefined)
      return null;
    const value = chart.posToVal(event.clientX - chart.over.getBoundingClientRect().left, 'x');
    return Number.isFinite(value) ? Math.round(value) : null;
  }

  new ResizeObserver(() => {
    const width = Math.max(240, container.clientWidth);
    for (const chart of charts)
      if (Math.abs(chart.width - width) > 4)
        chart.setSize({ width, height: chart.height });
  }).observe(container);

  return { reset, setWorlds, markBranch, add, draw, generationAt, pictures };
}
