// "Run N seeds": the form's settings with N seeds from the form's own on, run
// in as many workers as the machine has cores, side by side as small fields
// with a chart of them all; each one's CSV and state download as the lab's
// files of a run of those seeds (genota-lab run --seeds).
import { PAGE_HEIGHT, PAGE_WIDTH, seedRange, writeSettings } from './genota.js';
import { COLUMNS, createReplicateChart, replicateSeries } from './replicate_chart.js';

export const REPLICATES = { lowest: 2, highest: 16 };
// Past this many points a seed keeps every other one, and every other row from
// then on, so that a long run charts as fast as a short one.
const MAX_POINTS = 1000;
// The small fields and the chart are drawn ten times a second at most, so
// that sixteen worlds leave the page free to answer.
const DRAW_EVERY_MS = 100;

const $ = (id) => document.getElementById(id);

function count(number) {
  return number.toLocaleString('en');
}

// page: { form, say, download, stem(), every(), colours() } of app.js.
export function wireReplicates(page) {
  let workers = [];
  let replicates = []; // [{ seed, worker, canvas, caption, rows, generation, population }]
  let chart = null;
  let playing = false;
  let drawRequested = false;
  let drawnAt = 0;
  let stride = 1; // the rows charted are those at multiples of stride times the row interval
  let slowest = 0; // the generation the slowest living seed had reached at the last drawing
  const waiting = new Set(); // the workers whose frames are drawn at the next animation frame

  function countValue() {
    const input = $('replicate-count');
    const value = Number(input.value);
    const good = input.value.trim() !== '' && Number.isInteger(value) && value >= REPLICATES.lowest
      && value <= REPLICATES.highest;
    input.setCustomValidity(good ? '' : `from ${REPLICATES.lowest} to ${REPLICATES.highest}`);
    $('replicate-run').textContent = `Run ${good ? value : 'N'} seeds`;
    return good ? value : null;
  }

  function drawField(canvas, bytes) {
    const context = canvas.getContext('2d');
    const image = context.createImageData(PAGE_WIDTH, PAGE_HEIGHT);
    const pixels = new Uint32Array(image.data.buffer);
    const colours = page.colours();
    for (let i = 0; i < pixels.length; ++i)
      pixels[i] = colours[bytes[i] & 15];
    context.putImageData(image, 0, 0);
  }

  function drawChart() {
    const living = replicates.filter((item) => item.population > 0);
    const upTo = Math.min(...(living.length > 0 ? living : replicates).map((item) => item.generation));
    const column = Number($('replicate-column').value);
    const series = replicateSeries(replicates.map((item) => item.points), column, upTo);
    chart.draw(series, `${$('replicate-column').selectedOptions[0].textContent} of ${replicates.length} seeds`);
    // for tests: how many generations the chart draws
    document.body.dataset.replicatePoints = String(series.x.length);
  }

  function drawAll() {
    drawRequested = false;
    drawnAt = performance.now();
    // closed since the frame came
    if (chart === null)
      return;
    for (const item of replicates)
      if (item.page !== null) {
        drawField(item.canvas, item.page);
        item.page = null;
        item.caption.textContent = `seed ${item.seed}: generation ${count(item.generation)}, `
          + `population ${count(item.population)}`;
      }
    drawChart();
    const generations = replicates.map((item) => item.generation);
    document.body.dataset.replicates = `${Math.min(...generations)}/${Math.max(...generations)}`;
    // the seeds run on to twice as far past the slowest as it went since the
    // last drawing, so that they stay near each other without waiting long
    const living = replicates.filter((item) => item.population > 0).map((item) => item.generation);
    if (living.length > 0) {
      const now = Math.min(...living);
      const lead = Math.max(10 * page.every(), 2 * (now - slowest));
      slowest = now;
      for (const { worker } of workers)
        worker.postMessage({ type: 'limit', generation: now + lead });
    }
    for (const worker of waiting)
      worker.postMessage({ type: 'drawn' });
    waiting.clear();
  }

  function onFrame(worker, frame) {
    for (const view of frame.worlds) {
      const item = replicates.find((each) => each.seed === view.seed);
      Object.assign(item, { generation: view.generation, population: view.population, page: view.page });
      for (const row of view.rows) {
        const generation = Number(row.slice(0, row.indexOf(',')));
        if (Math.floor(generation / page.every()) % stride === 0)
          item.points.set(generation, row.split(',').map((field) => (field === '' ? null : Number(field))));
      }
    }
    if (replicates.some((item) => item.points.size > MAX_POINTS)) {
      stride *= 2;
      for (const item of replicates)
        for (const generation of item.points.keys())
          if (Math.floor(generation / page.every()) % stride !== 0)
            item.points.delete(generation);
    }
    waiting.add(worker);
    showPlaying(workers.some((each) => each.playing));
    if (!drawRequested) {
      drawRequested = true;
      setTimeout(() => requestAnimationFrame(drawAll), Math.max(0, drawnAt + DRAW_EVERY_MS - performance.now()));
    }
  }

  function onDownload({ what, seed, text, bytes, generation }) {
    const name = `${page.stem()}-s${seed}`;
    if (what === 'csv')
      page.download(`${name}.csv`, text, 'text/csv');
    else
      page.download(`${name}-g${generation}.state`, bytes, 'application/octet-stream');
  }

  function showPlaying(now) {
    playing = now;
    $('replicate-play').textContent = playing ? 'Pause the seeds' : 'Play the seeds';
    document.body.dataset.replicatesRunning = String(playing);
  }

  function close() {
    for (const { worker } of workers)
      worker.terminate();
    workers = [];
    replicates = [];
    chart?.destroy();
    chart = null;
    $('replicate-fields').replaceChildren();
    $('replicates').hidden = true;
    delete document.body.dataset.replicates;
  }

  function figure(seed, worker) {
    const panel = document.createElement('figure');
    panel.className = 'replicate';
    const canvas = Object.assign(document.createElement('canvas'), { width: PAGE_WIDTH, height: PAGE_HEIGHT });
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `The field of seed ${seed}`);
    const caption = document.createElement('figcaption');
    caption.textContent = `seed ${seed}`;
    const buttons = document.createElement('div');
    buttons.className = 'buttons';
    for (const [what, label] of [['csv', 'CSV'], ['state', 'State']]) {
      const button = Object.assign(document.createElement('button'), { type: 'button', textContent: label });
      button.setAttribute('aria-label', `${label} of seed ${seed}`);
      button.dataset.seed = String(seed);
      button.dataset.what = what;
      button.addEventListener('click', () => worker.postMessage({ type: what, seed }));
      buttons.append(button);
    }
    panel.append(canvas, caption, buttons);
    $('replicate-fields').append(panel);
    return { seed, worker, canvas, caption, points: new Map(), generation: 0, population: 0, page: null };
  }

  async function run() {
    const n = countValue();
    if (n === null) {
      page.say(`The number of seeds must be from ${REPLICATES.lowest} to ${REPLICATES.highest}.`);
      $('replicate-count').focus();
      return;
    }
    if (!(await page.form.check())) {
      const field = page.form.firstRefused();
      page.say(`${field.name} is refused: it must be from ${field.min} to ${field.max}.`);
      return;
    }
    page.say('');
    close();
    stride = 1;
    slowest = 0;
    const values = page.form.values();
    const first = values[page.form.keys.findIndex(({ key }) => key === 'seed')];
    // the seeds after the highest go on from the lowest
    const { lowest, highest } = await seedRange();
    const seeds = Array.from({ length: n }, (_, index) => lowest + (first - lowest + index) % (highest - lowest + 1));
    const settings = await writeSettings(values);
    const cores = Math.max(1, Math.min(n, navigator.hardwareConcurrency || 2));
    workers = Array.from({ length: cores }, () => {
      const worker = new Worker(new URL('./replicate_worker.js', import.meta.url), { type: 'module' });
      const entry = { worker, playing: true };
      worker.onmessage = ({ data }) => {
        if (data.type === 'frame') {
          entry.playing = data.playing;
          onFrame(worker, data);
        } else if (data.type === 'download') {
          onDownload(data);
        } else if (data.type === 'refused') {
          page.say(data.message);
        }
      };
      return entry;
    });
    $('replicates').hidden = false;
    replicates = seeds.map((seed, index) => figure(seed, workers[index % cores].worker));
    chart = createReplicateChart($('replicate-chart'), seeds);
    workers.forEach(({ worker }, index) => {
      worker.postMessage({ type: 'create', settings, seeds: seeds.filter((_, at) => at % cores === index),
        rowsEvery: page.every(), name: `${page.stem()}.gnt` });
      worker.postMessage({ type: 'play' });
    });
    showPlaying(true);
    document.body.dataset.replicateWorkers = String(cores);
  }

  for (const [index, name] of COLUMNS.entries()) {
    const option = document.createElement('option');
    option.value = String(index);
    option.textContent = index === 0 ? 'Population' : name === 'size' ? 'Mean size' : `Mean of ${name}`;
    $('replicate-column').append(option);
  }
  Object.assign($('replicate-count'), { min: REPLICATES.lowest, max: REPLICATES.highest });
  $('replicate-count').addEventListener('input', countValue);
  $('replicate-form').addEventListener('submit', (event) => {
    event.preventDefault();
    run().catch((error) => page.say(`The seeds could not start: ${error.message}`));
  });
  $('replicate-play').addEventListener('click', () => {
    const now = !playing;
    for (const entry of workers) {
      entry.playing = now;
      entry.worker.postMessage({ type: now ? 'play' : 'pause' });
    }
    showPlaying(now);
  });
  $('replicate-column').addEventListener('change', () => chart !== null && drawChart());
  $('replicate-close').addEventListener('click', close);
  countValue();
  return { onMessage() {} };
}
