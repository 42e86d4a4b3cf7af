// A chart as an SVG file: its title, axes with round numbers, a line for each
// series in its colour and dash, broken where a series has no value, and a
// legend. The PNG of a chart is this picture drawn at twice its size.

export const WIDTH = 800;
const PLOT = { left: 70, right: 20, top: 40, bottom: 40 };
const LEGEND_ROW = 18;
const LEGEND_COLUMNS = 4;

function escape(text) {
  return String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
}

// About five round steps over a range: 1, 2 or 5 times a power of ten.
export function ticks(lowest, highest) {
  if (!(highest > lowest))
    return [lowest];
  const rough = (highest - lowest) / 5;
  const power = 10 ** Math.floor(Math.log10(rough));
  const step = [1, 2, 5, 10].map((m) => m * power).find((each) => each >= rough);
  const list = [];
  for (let value = Math.ceil(lowest / step) * step; value <= highest + step * 1e-9; value += step)
    list.push(Number(value.toPrecision(12)));
  return list;
}

function extent(values) {
  let lowest = Infinity;
  let highest = -Infinity;
  for (const value of values)
    if (value !== null && value !== undefined && Number.isFinite(value)) {
      lowest = Math.min(lowest, value);
      highest = Math.max(highest, value);
    }
  if (lowest === Infinity)
    return [0, 1];
  return lowest === highest ? [lowest - 1, highest + 1] : [lowest, highest];
}

function number(value) {
  return value.toLocaleString('en', { maximumFractionDigits: 4 });
}

// picture: { title, x, series: [{ label, colour, dash, values }] } as charts.pictures() gives it.
export function chartSvg({ title, x, series }, height = 300) {
  const legendRows = Math.ceil(series.length / LEGEND_COLUMNS);
  const total = height + legendRows * LEGEND_ROW + 10;
  const [x0, x1] = extent(x);
  const [y0, y1] = extent(series.flatMap((each) => each.values));
  const width = WIDTH - PLOT.left - PLOT.right;
  const plotHeight = height - PLOT.top - PLOT.bottom;
  const px = (value) => (PLOT.left + ((value - x0) / (x1 - x0)) * width).toFixed(1);
  const py = (value) => (PLOT.top + plotHeight - ((value - y0) / (y1 - y0)) * plotHeight).toFixed(1);
  const parts = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${total}" viewBox="0 0 ${WIDTH} ${total}"`
      + ' font-family="sans-serif" font-size="12">',
    `<title>${escape(title)}</title>`,
    `<rect width="${WIDTH}" height="${total}" fill="#fff"/>`,
    `<text x="${WIDTH / 2}" y="22" text-anchor="middle" font-size="15" font-weight="bold">${escape(title)}</text>`,
  ];
  for (const value of ticks(y0, y1))
    parts.push(`<line x1="${PLOT.left}" x2="${PLOT.left + width}" y1="${py(value)}" y2="${py(value)}" stroke="#ddd"/>`,
      `<text x="${PLOT.left - 6}" y="${py(value)}" dy="4" text-anchor="end">${number(value)}</text>`);
  for (const value of ticks(x0, x1))
    parts.push(`<line x1="${px(value)}" x2="${px(value)}" y1="${PLOT.top + plotHeight}" y2="${PLOT.top + plotHeight + 5}"`
      + ' stroke="#000"/>',
    `<text x="${px(value)}" y="${PLOT.top + plotHeight + 18}" text-anchor="middle">${number(value)}</text>`);
  parts.push(`<rect x="${PLOT.left}" y="${PLOT.top}" width="${width}" height="${plotHeight}" fill="none" stroke="#000"/>`,
    `<text x="${PLOT.left + width / 2}" y="${height - 4}" text-anchor="middle">generation</text>`);
  series.forEach(({ label, colour, dash, values }, index) => {
    const stroke = `stroke="${escape(colour)}" stroke-width="1.5" fill="none"`
      + (dash.length > 0 ? ` stroke-dasharray="${dash.join(' ')}"` : '');
    // a line for each run of values without a gap
    let points = [];
    const flush = () => {
      if (points.length > 0)
        parts.push(`<polyline data-series="${index}" ${stroke} points="${points.join(' ')}"/>`);
      points = [];
    };
    x.forEach((generation, at) => {
      const value = values[at];
      if (value === null || value === undefined || !Number.isFinite(value))
        flush();
      else
        points.push(`${px(generation)},${py(value)}`);
    });
    flush();
    const lx = 20 + (index % LEGEND_COLUMNS) * ((WIDTH - 40) / LEGEND_COLUMNS);
    const ly = height + 10 + Math.floor(index / LEGEND_COLUMNS) * LEGEND_ROW;
    parts.push(`<line x1="${lx}" x2="${lx + 24}" y1="${ly}" y2="${ly}" ${stroke}/>`,
      `<text x="${lx + 30}" y="${ly}" dy="4">${escape(label)}</text>`);
  });
  parts.push('</svg>\n');
  return parts.join('\n');
}
