// The Muller plot and the gene strips of the run, drawn on canvases from what
// the worker sends: the plot's bands as the core lays them out and colours
// them, and the gene file's rows, whose shares make the strips.
const TRAITS = ['gene0', 'gene1', 'gene2', 'gene3', 'gene4', 'gene5', 'size'];
// past this many columns every other one goes, and every second row after
const MOST_GENE_COLUMNS = 480;
const MEAN_COLOUR = '#D55E00';

// A canvas sized to its box in device pixels; its context in CSS pixels.
function fitted(canvas, height) {
  const ratio = devicePixelRatio || 1;
  const width = Math.max(200, canvas.clientWidth);
  if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, width, height);
  return { context, width, height };
}

const LEFT = 44;
const RIGHT = 8;

function xScale(generations, width) {
  const first = generations[0];
  const span = Math.max(1, generations.at(-1) - first);
  return (generation) => LEFT + ((generation - first) / span) * (width - LEFT - RIGHT);
}

function axisText(context, text, x, y, align) {
  context.textAlign = align;
  context.fillText(text, x, y);
}

// note: what the plot says instead of 'no rows yet' when there is none
export function drawMuller(canvas, plot, highlighted, note = null) {
  const top = 6;
  const plotHeight = 160;
  const { context, width } = fitted(canvas, plotHeight + 36);
  const colour = getComputedStyle(canvas).color;
  context.font = '11px sans-serif';
  context.fillStyle = colour;
  if (plot === null || plot.generations.length === 0) {
    axisText(context, note ?? 'no rows yet', width / 2, top + plotHeight / 2, 'center');
    return;
  }
  const x = xScale(plot.generations, width);
  context.fillStyle = '#f2f2f2';
  context.fillRect(LEFT, top, width - LEFT - RIGHT, plotHeight);
  // one column alone is a line; it is drawn as wide as the plot
  const xs = plot.generations.length === 1 ? [LEFT, width - RIGHT] : plot.generations.map(x);
  const at = (list, k) => list[plot.generations.length === 1 ? 0 : k];
  for (const band of plot.bands) {
    context.beginPath();
    xs.forEach((px, k) => context.lineTo(px, top + at(band.top, k) * plotHeight));
    for (let k = xs.length - 1; k >= 0; --k)
      context.lineTo(xs[k], top + at(band.bottom, k) * plotHeight);
    context.closePath();
    context.fillStyle = band.fill;
    context.fill();
    if (band.id === highlighted && highlighted !== 0) {
      context.strokeStyle = colour;
      context.lineWidth = 2;
      context.stroke();
    }
  }
  context.fillStyle = colour;
  axisText(context, String(plot.generations[0]), LEFT, top + plotHeight + 14, 'left');
  axisText(context, String(plot.generations.at(-1)), width - RIGHT, top + plotHeight + 14, 'right');
  axisText(context, 'generation', (LEFT + width - RIGHT) / 2, top + plotHeight + 26, 'center');
  axisText(context, 'share', LEFT - 4, top + 10, 'right');
}

// What a Muller plot says in words, for those who cannot see it.
export function mullerSummary(plot) {
  if (plot === null || plot.generations.length === 0)
    return 'Muller plot of the clades: no rows yet';
  const lines = plot.bands.filter((band) => band.parent < 0);
  const founders = lines.reduce((sum, band) => sum + (band.pooled > 0 ? band.pooled : 1), 0);
  const living = lines.filter((band) => band.bottom.at(-1) > band.top.at(-1) + 1e-9).length;
  const clades = plot.bands.length - lines.length;
  return `Muller plot of the clades to generation ${plot.generations.at(-1)}: ${founders} founder lines, `
    + `${living} of the drawn bands living, ${clades} clades nested in them that held a tenth of the bugs`;
}

// The gene rows as columns of counts, thinned as the run grows: the first row
// and then every stride-th, the stride doubling whenever the columns grow
// past their bound, so that the rows kept stay evenly spread.
export function createGeneColumns() {
  let columns = [];
  let stride = 1;
  let sinceKept = 0; // rows begun since the last kept one
  let pending = ''; // a row cut at the end of a frame's text
  // the row being read, kept or skipped: a skipped row is in no column, and
  // each of its lines must still be known as part of it
  let column;

  function add(text) {
    const lines = (pending + text).split('\n');
    pending = lines.pop();
    for (const line of lines) {
      const [generation, trait, value, count] = line.split(',');
      const number = Number(generation);
      if (column === undefined || column.generation !== number) {
        sinceKept += 1;
        if (columns.length > 0 && sinceKept < stride) {
          column = { generation: number, skipped: true };
        } else {
          column = { generation: number, traits: TRAITS.map(() => new Map()), population: 0 };
          columns.push(column);
          sinceKept = 0;
          thin();
        }
      }
      if (column.skipped)
        continue;
      const index = TRAITS.indexOf(trait);
      column.traits[index].set(Number(value), Number(count));
      if (index === 0)
        column.population += Number(count);
    }
  }

  // Every other column goes, the first staying; when the last goes too, the
  // last kept is a stride further back. A row that goes while it is read is
  // read on into a column of its own, shown nowhere.
  function thin() {
    if (columns.length <= MOST_GENE_COLUMNS)
      return;
    if ((columns.length - 1) % 2 !== 0)
      sinceKept += stride;
    columns = columns.filter((_, index) => index % 2 === 0);
    stride *= 2;
  }

  function reset() {
    columns = [];
    stride = 1;
    sinceKept = 0;
    pending = '';
    column = undefined;
  }

  return { add, reset, columns: () => columns.filter((column) => column.population > 0) };
}

// A share of the bugs as a colour, pale for few and dark for all.
function shareColour(share) {
  const t = Math.sqrt(Math.max(0, Math.min(1, share)));
  return `rgb(${Math.round(247 - t * 239)},${Math.round(251 - t * 203)},${Math.round(255 - t * 148)})`;
}

export function drawGeneStrips(canvas, columns, note = null) {
  const strip = 40;
  const gap = 8;
  const top = 4;
  const { context, width } = fitted(canvas, top + TRAITS.length * (strip + gap) + 22);
  const colour = getComputedStyle(canvas).color;
  context.font = '11px sans-serif';
  if (columns.length === 0) {
    context.fillStyle = colour;
    axisText(context, note ?? 'no rows yet', width / 2, 40, 'center');
    return;
  }
  const generations = columns.map((column) => column.generation);
  const x = xScale(generations, width);
  const edges = generations.map((generation, k) => {
    const left = k === 0 ? LEFT : (x(generation) + x(generations[k - 1])) / 2;
    const right = k === generations.length - 1 ? width - RIGHT : (x(generation) + x(generations[k + 1])) / 2;
    return [Math.floor(left), Math.ceil(right)];
  });
  TRAITS.forEach((trait, t) => {
    const y0 = top + t * (strip + gap);
    let low = Infinity;
    let high = -Infinity;
    for (const column of columns)
      for (const value of column.traits[t].keys()) {
        low = Math.min(low, value);
        high = Math.max(high, value);
      }
    context.fillStyle = '#ffffff';
    context.fillRect(LEFT, y0, width - LEFT - RIGHT, strip);
    const cell = strip / (high - low + 1);
    const mean = [];
    columns.forEach((column, k) => {
      let sum = 0;
      for (const [value, count] of column.traits[t]) {
        sum += value * count;
        context.fillStyle = shareColour(count / column.population);
        context.fillRect(edges[k][0], y0 + (high - value) * cell, edges[k][1] - edges[k][0], Math.max(1, cell));
      }
      mean.push([x(column.generation), y0 + (high - sum / column.population + 0.5) * cell]);
    });
    context.strokeStyle = MEAN_COLOUR;
    context.lineWidth = 1.5;
    context.beginPath();
    mean.forEach(([px, py]) => context.lineTo(px, py));
    context.stroke();
    context.fillStyle = colour;
    axisText(context, String(high), LEFT - 4, y0 + 9, 'right');
    axisText(context, trait, LEFT - 4, y0 + strip / 2 + 4, 'right');
    axisText(context, String(low), LEFT - 4, y0 + strip, 'right');
  });
  const bottom = top + TRAITS.length * (strip + gap);
  context.fillStyle = colour;
  axisText(context, String(generations[0]), LEFT, bottom + 6, 'left');
  axisText(context, String(generations.at(-1)), width - RIGHT, bottom + 6, 'right');
  axisText(context, 'generation', (LEFT + width - RIGHT) / 2, bottom + 6, 'center');
}
