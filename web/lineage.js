// The page's lineage panels: the inspector of one bug, its clade outlined on
// the field, the Muller plot and the gene strips of the run, and the lab's
// three lineage files. The worker follows the bug; what is shown comes from
// the world it runs, by way of the core.
import { PAGE_HEIGHT, PAGE_WIDTH } from './genota.js';
import { createGeneColumns, drawGeneStrips, drawMuller, mullerSummary } from './lineage_charts.js';

// How far the ancestors list goes before it skips to the founder: a line of
// a long run is thousands of splits deep.
const MOST_LINE_ROWS = 400;
const TURN_NAMES = ['straight on', '60° left', '120° left', 'back', '120° right', '60° right'];
// rings of two colours, so that they show on the black field and on bugs of
// any of its colours alike: the clade's close round each bug, the picked
// bug's in white with a wider ring of its own
const CLADE_RINGS = [[1.5, '#000000'], [2.5, '#ffff00']];
const PICKED_RINGS = [[1.5, '#ffffff'], [2.5, '#000000'], [4.5, '#ffffff']];
// what the tree's panels say of a run that keeps none, rather than a stale picture
const NO_TREE = 'this run keeps no family tree';
// the controls that ask the tree for something
const TREE_CONTROLS = ['pick-previous', 'pick-next', 'pick-clear', 'download-phylogeny', 'download-lineage',
  'download-genes', 'download-lineage-state'];

const $ = (id) => document.getElementById(id);

function cell(row, text, header = false) {
  const element = document.createElement(header ? 'th' : 'td');
  element.textContent = text;
  row.append(element);
  return element;
}

function fact(list, term, value) {
  const dt = document.createElement('dt');
  dt.textContent = term;
  const dd = document.createElement('dd');
  dd.textContent = value;
  list.append(dt, dd);
}

// The six turning weights as spokes round the bug, each as long as the share
// of turns that go that way, the bug heading up the picture.
function drawTurns(canvas, shares) {
  const context = canvas.getContext('2d');
  const { width, height } = canvas;
  const middle = [width / 2, height / 2];
  const reach = Math.min(width, height) / 2 - 14;
  const colour = getComputedStyle(canvas).color;
  context.clearRect(0, 0, width, height);
  context.strokeStyle = colour;
  context.globalAlpha = 0.3;
  context.beginPath();
  context.arc(...middle, reach, 0, 2 * Math.PI);
  context.stroke();
  context.globalAlpha = 1;
  context.lineCap = 'round';
  context.font = '10px sans-serif';
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  shares.forEach((share, turn) => {
    // a turn of k sixths to the left; up is where the bug is heading
    const angle = -Math.PI / 2 - (turn * Math.PI) / 3;
    const [dx, dy] = [Math.cos(angle), Math.sin(angle)];
    context.strokeStyle = turn === 0 ? '#0072B2' : '#D55E00';
    context.lineWidth = 6;
    context.beginPath();
    context.moveTo(...middle);
    context.lineTo(middle[0] + dx * reach * share, middle[1] + dy * reach * share);
    context.stroke();
    context.fillStyle = colour;
    context.fillText(`${Math.round(share * 100)}%`, middle[0] + dx * (reach + 8), middle[1] + dy * (reach + 8));
  });
  context.fillStyle = colour;
  context.beginPath();
  context.arc(...middle, 4, 0, 2 * Math.PI);
  context.fill();
}

function turnWords(shares) {
  return `Turning weights: ${shares.map((share, turn) => `${TURN_NAMES[turn]} ${Math.round(share * 100)}%`)
    .join(', ')}`;
}

const GENE_STRIPS_LABEL = 'How many bugs hold each value of each gene and of the size, over the generations, with the mean';

export function createLineage({ worker, field, stem, worldCount, download }) {
  const geneColumns = createGeneColumns();
  let plot = null;
  let view = null; // the run's last lineage view
  let shown = null; // the organism in the inspector, kept when it leaves the tree
  let line = [];
  let clade = 0;
  let chartsDirty = true;
  let generation = 0; // of the frame last drawn
  let tree = true; // the run keeps its tree

  function showLine() {
    const body = $('inspector-line');
    body.replaceChildren();
    const rows = line.length > MOST_LINE_ROWS ? [...line.slice(0, MOST_LINE_ROWS - 1), null, line.at(-1)] : line;
    for (const organism of rows) {
      const row = document.createElement('tr');
      if (organism === null) {
        cell(row, `… ${line.length - MOST_LINE_ROWS} more splits up to the founder`).colSpan = 12;
        body.append(row);
        continue;
      }
      cell(row, String(organism.id), true).scope = 'row';
      cell(row, String(organism.origin));
      cell(row, organism.destruction === null ? 'lives' : String(organism.destruction));
      organism.genes.forEach((gene) => cell(row, String(gene)));
      cell(row, String(organism.size));
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Outline';
      button.setAttribute('aria-label', `Outline the clade of organism ${organism.id}`);
      button.setAttribute('aria-pressed', String(organism.id === clade));
      button.dataset.clade = String(organism.id);
      cell(row, '').append(button);
      body.append(row);
    }
  }

  function markOutlined() {
    for (const button of $('inspector-line').querySelectorAll('button[data-clade]'))
      button.setAttribute('aria-pressed', String(Number(button.dataset.clade) === clade));
    $('inspector-clade').textContent = clade === 0 ? 'none' : `of organism ${clade}, ${view?.outline.length / 3 || 0} living`;
  }

  function showInspected(inspected) {
    const facts = $('inspector-facts');
    $('inspector-empty').hidden = inspected !== null || shown !== null;
    $('inspector-body').hidden = inspected === null && shown === null;
    if (inspected === null) {
      // gone from the tree: it died, and none of its line lives on
      if (shown !== null)
        $('inspector-state').textContent = `died, with no descendant living, by generation ${generation}`;
      return;
    }
    const first = shown === null || shown.organism.id !== inspected.organism.id;
    shown = inspected;
    const { organism } = inspected;
    if (inspected.line !== undefined) {
      line = inspected.line;
      showLine();
    }
    facts.replaceChildren();
    fact(facts, 'id', String(organism.id));
    fact(facts, 'genes', organism.genes.join(', '));
    fact(facts, 'size', String(organism.size));
    fact(facts, 'energy', inspected.slot > 0 ? String(inspected.energy) : '—');
    fact(facts, 'age', inspected.slot > 0 ? String(inspected.age) : '—');
    fact(facts, 'born at generation', String(organism.origin));
    fact(facts, 'splits from its founder', String(organism.depth));
    $('inspector-state').textContent = organism.destruction === null ? 'alive'
      : `split or died at generation ${organism.destruction}`;
    if (first) {
      drawTurns($('turn-picture'), inspected.turns);
      $('turn-picture').setAttribute('aria-label', turnWords(inspected.turns));
      $('inspector-title').textContent = `Bug ${organism.id}`;
    }
  }

  function clear() {
    shown = null;
    line = [];
    $('inspector-line').replaceChildren();
    $('inspector-body').hidden = true;
    $('inspector-empty').hidden = !tree;
    $('inspector-title').textContent = 'No bug picked';
  }

  // The panels of a run with its tree, or saying that it keeps none.
  function showTree(on) {
    if (on === tree)
      return;
    tree = on;
    for (const note of document.querySelectorAll('.tree-off'))
      note.hidden = on;
    for (const id of TREE_CONTROLS)
      $(id).disabled = !on;
    $('inspector-empty').hidden = !on;
    chartsDirty = true;
  }

  // A frame of the run: its gene rows, its plot when sent, and the inspected bug.
  function take(lineage) {
    if (lineage === undefined)
      return;
    showTree(lineage.tree);
    if (!lineage.tree) {
      view = null;
      return;
    }
    view = lineage;
    if (lineage.genes.length > 0) {
      geneColumns.add(lineage.genes);
      chartsDirty = true;
    }
    if (lineage.muller !== undefined) {
      plot = lineage.muller;
      chartsDirty = true;
    }
    if (lineage.clade !== clade) {
      clade = lineage.clade;
      chartsDirty = true;
    }
    if (lineage.inspected !== undefined)
      showInspected(lineage.inspected);
    else if (shown !== null)
      clear();
    markOutlined();
  }

  // Over the run's field as it has just been drawn: the outlined clade, and
  // the picked bug in white.
  function drawOver(world) {
    generation = world.generation;
    take(world.lineage);
    const context = field.getContext('2d');
    const squares = (list, rings) => {
      context.lineWidth = 1;
      for (const [gap, colour] of rings) {
        context.strokeStyle = colour;
        for (let k = 0; k + 2 < list.length; k += 3)
          context.strokeRect(list[k] - gap, list[k + 1] - gap, list[k + 2] + 2 * gap, list[k + 2] + 2 * gap);
      }
    };
    if (view !== null) {
      squares(view.outline, CLADE_RINGS);
      if (view.bug !== undefined)
        squares(view.bug, PICKED_RINGS);
    }
    if (chartsDirty)
      drawCharts();
  }

  function drawCharts() {
    chartsDirty = false;
    const note = tree ? null : NO_TREE;
    drawMuller($('muller'), tree ? plot : null, clade, note);
    $('muller').setAttribute('aria-label', tree ? mullerSummary(plot) : `Muller plot of the clades: ${NO_TREE}`);
    drawGeneStrips($('gene-strips'), tree ? geneColumns.columns() : [], note);
    $('gene-strips').setAttribute('aria-label', tree ? GENE_STRIPS_LABEL : `Gene values over the generations: ${NO_TREE}`);
  }

  function reset() {
    geneColumns.reset();
    plot = null;
    view = null;
    clade = 0;
    chartsDirty = true;
    clear();
  }

  field.addEventListener('click', (event) => {
    const box = field.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) / box.width) * PAGE_WIDTH);
    const y = Math.floor(((event.clientY - box.top) / box.height) * PAGE_HEIGHT);
    worker.postMessage({ type: 'pick', x: Math.max(0, x), y: Math.max(0, y) });
  });
  $('pick-next').addEventListener('click', () => worker.postMessage({ type: 'pickNext', direction: 1 }));
  $('pick-previous').addEventListener('click', () => worker.postMessage({ type: 'pickNext', direction: -1 }));
  $('pick-clear').addEventListener('click', () => worker.postMessage({ type: 'unpick' }));
  $('inspector-line').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-clade]');
    if (button !== null)
      worker.postMessage({ type: 'outline', clade: Number(button.dataset.clade) });
  });
  for (const which of ['phylogeny', 'lineage', 'genes'])
    $(`download-${which}`).addEventListener('click', () => {
      for (let index = 0; index < worldCount(); ++index)
        worker.postMessage({ type: 'lineageFile', index, which });
    });
  $('download-lineage-state').addEventListener('click', () => {
    for (let index = 0; index < worldCount(); ++index)
      worker.postMessage({ type: 'lineageState', index });
  });
  worker.addEventListener('message', ({ data }) => {
    if (data.type === 'lineage-file')
      download(`${stem(data.index)}-${data.which}.csv`, data.text, 'text/csv');
  });
  new ResizeObserver(drawCharts).observe($('lineage-charts'));

  return { drawOver, reset };
}
