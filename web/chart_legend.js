// A chart's legend: one entry for each quantity in its colour and, when
// more than one world is drawn, one for each world in its line style.
import { WORLD_DASHES } from './chart_colours.js';

const SVG = 'http://www.w3.org/2000/svg';

function lineSample(colour, dash) {
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('width', '28');
  svg.setAttribute('height', '10');
  svg.setAttribute('aria-hidden', 'true');
  const line = document.createElementNS(SVG, 'line');
  Object.entries({ x1: 1, y1: 5, x2: 27, y2: 5, stroke: colour, 'stroke-width': 2.5, 'stroke-dasharray': dash.join(' ') })
    .forEach(([name, value]) => line.setAttribute(name, String(value)));
  svg.append(line);
  return svg;
}

function item(sample, text) {
  const entry = document.createElement('li');
  const name = document.createElement('span');
  name.textContent = text;
  entry.append(sample, name);
  return entry;
}

export function chartLegend(names, colours, worlds) {
  const list = document.createElement('ul');
  list.className = 'chart-legend';
  names.forEach((name, index) => list.append(item(lineSample(colours[index], []), name)));
  if (worlds.length > 1)
    worlds.forEach((world, index) => {
      const entry = item(lineSample('currentColor', WORLD_DASHES[index] ?? []), index === 0 ? 'the run' : `branch: ${world}`);
      entry.className = 'world';
      list.append(entry);
    });
  return list;
}
