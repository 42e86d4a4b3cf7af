// The page: the form, the fields and the charts, talking to the worker that
// runs the worlds. The page draws at most once a frame, whatever the worker's
// pace, and tells the worker when it has drawn, so frames never queue up.
import { PAGE_HEIGHT, PAGE_WIDTH, palette, readSettings, withoutProgram, writeSettings } from './genota.js';
import { describeSettings } from './about.js';
import { createCharts } from './charts.js';
import { fieldWords, statusNote, throttledRegion } from './field_text.js';
import { createLineage } from './lineage.js';
import { ROW_EVERY, linkHash, parseLinkHash } from './permalink.js';
import { settingsForm } from './settings_form.js';
import { wirePanels } from './panels.js';

const SPEEDS = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 0]; // turns per frame; 0: as fast as it goes
const STATE_MAGIC = 'GENOTA-STATE';

const $ = (id) => document.getElementById(id);
const message = $('message');
const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });

let form = null;
let charts = null;
let lineage = null; // the inspector, the clades and the gene strips of the run
let colours = null; // colour index -> canvas pixel
let stem = 'genota';
let every = ROW_EVERY.usual;
let tree = true; // the run keeps the tree of the living, as it was started
let playing = false; // as last asked for; the worker's frames confirm it
let command = 0; // the number of the last play or pause asked for
let latest = null; // the last frame not yet drawn
let frameRequested = false;
let worldLabels = ['run'];
let framesDrawn = 0;
let helpOpener = null; // where the focus goes back to when the help closes
let speakField = null; // the field in words, said at most every few seconds
const FIELD_WORDS_EVERY = 5000; // milliseconds
let panels = null; // the timeline, the kept world, recording and replicates

function say(text) {
  message.textContent = text;
  message.hidden = text === '';
}

function speed() {
  return SPEEDS[Number($('speed').value)];
}

function showSpeed() {
  const turns = speed();
  $('speed-text').value = turns === 0 ? 'as fast as it goes' : `${turns} turn${turns === 1 ? '' : 's'} a frame`;
}

function drawPage(canvas, page) {
  const context = canvas.getContext('2d');
  const image = context.createImageData(PAGE_WIDTH, PAGE_HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  for (let i = 0; i < pixels.length; ++i)
    pixels[i] = colours[page[i] & 15];
  context.putImageData(image, 0, 0);
}

function drawFrame() {
  frameRequested = false;
  const frame = latest;
  latest = null;
  if (frame === null)
    return;
  const [run, branch] = frame.worlds;
  if (run !== undefined) {
    drawPage($('field'), run.page);
    lineage.drawOver(run);
    $('generation').textContent = String(run.generation);
    $('population').textContent = String(run.population);
    showStatus(run.status);
  }
  $('branch-panel').hidden = branch === undefined;
  $('fields').classList.toggle('two', branch !== undefined);
  if (branch !== undefined) {
    drawPage($('branch-field'), branch.page);
    $('branch-caption').textContent =
      `branch: ${branch.label}, generation ${branch.generation}, population ${branch.population}`;
  }
  $('rate').textContent = String(frame.turnsPerSecond);
  // frames sent before the last play or pause was taken say nothing of it
  if (frame.command === command) {
    playing = frame.playing;
    $('play').textContent = playing ? 'Pause' : 'Play';
    document.body.dataset.running = String(playing);
  }
  charts.draw();
  // for tests and embedders: a field has been drawn since the page opened
  framesDrawn += 1;
  document.body.dataset.frames = String(framesDrawn);
  worker.postMessage({ type: 'drawn' });
}

// The field's words, what its status line shows, and the run keys' buttons
// pressed as the keys have set the world.
function showStatus(status) {
  speakField(fieldWords(status.row));
  $('status-note').textContent = statusNote(status);
  $('key-g').setAttribute('aria-pressed', String(status.refreshesAverages));
  $('key-t').setAttribute('aria-pressed', String(status.showsGeneration));
  $('key-c').setAttribute('aria-pressed', String(status.coloursByAge));
}

function onFrame(frame) {
  frame.worlds.forEach((view, index) => charts.add(index, view.rows));
  latest = frame;
  if (!frameRequested) {
    frameRequested = true;
    requestAnimationFrame(drawFrame);
  }
}

function download(name, data, type) {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function worldStem(index) {
  return index === 0 ? stem : `${stem}-branch`;
}

function onDownload({ what, index, text, bytes, generation }) {
  if (what === 'csv')
    download(`${worldStem(index)}.csv`, text, 'text/csv');
  else if (what === 'state')
    download(`${worldStem(index)}-g${generation}.state`, bytes, 'application/octet-stream');
  else if (what === 'page')
    download(`${worldStem(index)}-g${generation}.png`, bytes, 'image/png');
}

worker.onmessage = ({ data }) => {
  panels?.onMessage(data);
  switch (data.type) {
  case 'frame':
    onFrame(data);
    break;
  case 'created':
    // a file that was taken but may not say what its writer meant
    if (data.warnings?.length > 0)
      say(data.warnings.map(withoutProgram).join('\n'));
    // a state brings its own settings: the form, the link and the next start are its
    if (data.settings !== undefined)
      onStateSettings(data.settings);
    worldLabels = ['run'];
    charts.reset(worldLabels, every);
    lineage.reset();
    if (data.tree !== undefined)
      showTree(data.tree);
    $('unbranch').disabled = true;
    break;
  case 'branched':
    $('unbranch').disabled = false;
    // a branch the worker opened itself, as a kept world's
    if (worldLabels.length < 2) {
      worldLabels = ['run', data.label];
      charts.setWorlds(worldLabels);
    }
    charts.markBranch(data.generation, data.label);
    break;
  case 'refused':
    say(['create', 'resume'].includes(data.about) ? `${withoutProgram(data.message)}\nThe world goes on as it was.`
      : withoutProgram(data.message));
    if (data.about === 'branch') {
      worldLabels = ['run'];
      charts.setWorlds(worldLabels);
    }
    break;
  case 'download':
    onDownload(data);
    break;
  default:
    break;
  }
};
worker.onerror = (event) => say(`The world's worker stopped: ${event.message}`);

function start(settings, name, rowsEvery) {
  every = rowsEvery;
  stem = name.replace(/\.[^.]*$/, '') || 'genota';
  tree = $('tree').checked;
  worker.postMessage({ type: 'create', settings, name, rowsEvery, tree });
}

// The run as it was started, with its tree or without: the box follows it,
// since a kept world taken back brings its own.
function showTree(kept) {
  const changed = kept !== tree;
  tree = kept;
  $('tree').checked = kept;
  showTreeChange();
  if (changed)
    updateLink();
}

// The box changed while a run goes says when it takes effect.
function showTreeChange() {
  const changed = $('tree').checked !== tree;
  $('tree-note').textContent = changed ? `This run ${tree ? 'keeps the' : 'keeps no'} family tree; the change takes`
    + ' effect when a world starts.' : '';
}

function updateLink() {
  history.replaceState(null, '', linkHash(form.keys, form.values(), every, tree));
}

// A field refused, in the words of its label.
function refusedText(field) {
  return `${form.labelOf(field.name)} is refused: it must be from ${field.min} to ${field.max}.`;
}

async function onStateSettings(settings) {
  say('');
  await form.setValues(settings);
  updateLink();
}

function runKey(code) {
  worker.postMessage({ type: 'key', code });
}

function togglePlay() {
  if (!playing && panels?.mayGoOn() === false)
    return;
  command += 1;
  worker.postMessage(playing ? { type: 'pause', command } : { type: 'play', speed: speed(), command });
  playing = !playing;
  $('play').textContent = playing ? 'Pause' : 'Play';
}

function checkEvery() {
  const input = $('every');
  const { lowest, highest } = ROW_EVERY;
  const value = Number(input.value);
  const good = Number.isInteger(value) && value >= lowest && value <= highest;
  input.setCustomValidity(good ? '' : `from ${lowest} to ${highest}`);
  input.nextElementSibling.classList.toggle('refused', !good);
  input.nextElementSibling.textContent = good ? `${lowest} to ${highest}` : `refused: from ${lowest} to ${highest}`;
  return good ? value : null;
}

async function startFromForm() {
  const rowsEvery = checkEvery();
  if (!(await form.check()) || rowsEvery === null) {
    const field = form.firstRefused() ?? $('every');
    say(`${field === $('every') ? `CSV row every is refused: it must be from ${field.min} to ${field.max}.`
      : refusedText(field)} The world goes on as it was.`);
    field.focus();
    return;
  }
  say('');
  const bytes = await writeSettings(form.values());
  every = rowsEvery;
  tree = $('tree').checked;
  updateLink();
  start(bytes, 'genota.gnt', rowsEvery);
}

async function loadFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const head = new TextDecoder().decode(bytes.subarray(0, STATE_MAGIC.length));
  const rowsEvery = checkEvery() ?? ROW_EVERY.usual;
  if (head === STATE_MAGIC) {
    stem = file.name.replace(/(-g\d+)?\.[^.]*$/, '') || 'genota';
    every = rowsEvery;
    tree = $('tree').checked;
    worker.postMessage({ type: 'resume', state: bytes, name: file.name, rowsEvery, tree });
    return;
  }
  try {
    const values = await readSettings(bytes, { name: file.name });
    say('');
    await form.setValues(values);
    every = rowsEvery;
    tree = $('tree').checked;
    updateLink();
    start(bytes, file.name, rowsEvery);
  } catch (error) {
    say(`${withoutProgram(error.message)}\nThis is not a settings file GENOTA can read; the world goes on as it was.`);
  }
}

function branchKeys() {
  const select = $('branch-key');
  // a key read only when a world is seeded means nothing to a running one
  for (const { key, seedOnly, label } of form.keys) {
    if (seedOnly)
      continue;
    const option = document.createElement('option');
    option.value = key;
    option.textContent = label;
    select.append(option);
  }
  const garden = [...select.options].findIndex((option) => option.value === 'garden');
  select.selectedIndex = Math.max(0, garden);
  $('branch-value').value = 0;
  showBranchRange();
}

// The branch takes the range the form takes for its setting.
function showBranchRange() {
  const { lowest, highest } = form.rangeOf($('branch-key').value);
  Object.assign($('branch-value'), { min: lowest, max: highest });
  $('branch-range').textContent = `${lowest} to ${highest}`;
}

function onBranch(event) {
  event.preventDefault();
  const key = $('branch-key').value;
  const label = form.labelOf(key);
  const { lowest, highest } = form.rangeOf(key);
  const text = $('branch-value').value.trim();
  const value = Number(text);
  if (text === '' || !Number.isInteger(value) || value < lowest || value > highest) {
    say(`A branch's ${label} must be a whole number from ${lowest} to ${highest}.`);
    return;
  }
  if (panels?.mayGoOn() === false)
    return;
  say('');
  const change = `${label} = ${value}`;
  worldLabels = ['run', change];
  charts.setWorlds(worldLabels);
  worker.postMessage({ type: 'branch', changes: [[key, value]], label: change });
}

function isTextField(target) {
  return target instanceof HTMLElement
    && (target.isContentEditable || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement
      || (target instanceof HTMLInputElement && !['button', 'submit', 'checkbox', 'radio', 'range', 'file']
        .includes(target.type)));
}

// A switch is turned by Space, as every checkbox is; elsewhere Space plays.
function takesSpace(target) {
  return isTextField(target) || (target instanceof HTMLInputElement && target.type === 'checkbox');
}

// The help is a modal dialog: the focus moves into it, so a keyboard or
// screen reader is not left behind it, and back to where it was on closing.
function showHelp() {
  helpOpener = document.activeElement;
  $('help').hidden = false;
  $('help-close').focus();
}

function hideHelp() {
  $('help').hidden = true;
  if (helpOpener instanceof HTMLElement && helpOpener.isConnected)
    helpOpener.focus();
  helpOpener = null;
}

function onKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey || isTextField(event.target))
    return;
  const help = $('help');
  if (!help.hidden) {
    hideHelp();
    event.preventDefault();
    return;
  }
  if (event.key === ' ') {
    if (takesSpace(event.target))
      return;
    event.preventDefault();
    if (!event.repeat)
      togglePlay();
  } else if (['g', 'c', 't'].includes(event.key)) {
    runKey(event.key);
  } else if (event.key === 'h') {
    showHelp();
  }
}

function wireDragAndDrop() {
  let depth = 0;
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    depth += 1;
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    depth = Math.max(0, depth - 1);
    if (depth === 0)
      document.body.classList.remove('dragging');
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    depth = 0;
    document.body.classList.remove('dragging');
    const file = event.dataTransfer?.files?.[0];
    if (file !== undefined)
      loadFile(file);
  });
}

function wireControls() {
  $('play').addEventListener('click', togglePlay);
  const step = (turns) => panels?.mayGoOn() !== false && worker.postMessage({ type: 'step', turns });
  $('step1').addEventListener('click', () => step(1));
  $('step100').addEventListener('click', () => step(100));
  $('speed').addEventListener('input', () => {
    showSpeed();
    worker.postMessage({ type: 'speed', speed: speed() });
  });
  $('help-button').addEventListener('click', showHelp);
  for (const code of ['g', 'c', 't'])
    $(`key-${code}`).addEventListener('click', () => runKey(code));
  $('help-close').addEventListener('click', hideHelp);
  $('settings').addEventListener('submit', (event) => {
    event.preventDefault();
    startFromForm();
  });
  $('defaults').addEventListener('click', () => form.setValues(form.defaults()));
  Object.assign($('every'), { min: ROW_EVERY.lowest, max: ROW_EVERY.highest });
  $('every').addEventListener('input', checkEvery);
  $('tree').addEventListener('change', showTreeChange);
  $('load').addEventListener('change', (event) => {
    const file = event.target.files?.[0];
    if (file !== undefined)
      loadFile(file);
    event.target.value = '';
  });
  $('save-gnt').addEventListener('click', async () => {
    if (!(await form.check())) {
      say(refusedText(form.firstRefused()));
      return;
    }
    download(`${stem}.gnt`, await writeSettings(form.values()), 'text/plain');
  });
  $('branch-form').addEventListener('submit', onBranch);
  $('branch-key').addEventListener('change', showBranchRange);
  $('settings').addEventListener('input', () => form.check().then(showBranchRange));
  $('unbranch').addEventListener('click', () => {
    worldLabels = ['run'];
    charts.setWorlds(worldLabels);
    $('unbranch').disabled = true;
    worker.postMessage({ type: 'unbranch' });
  });
  const eachWorld = (type) => worldLabels.forEach((_, index) => worker.postMessage({ type, index }));
  $('download-csv').addEventListener('click', () => eachWorld('csv'));
  $('download-png').addEventListener('click', () => eachWorld('page'));
  $('download-state').addEventListener('click', () => eachWorld('state'));
  $('copy-link').addEventListener('click', async () => {
    updateLink();
    try {
      await navigator.clipboard.writeText(location.href);
      say('');
      $('copy-status').textContent = 'Copied the link to this world.';
    } catch {
      $('copy-status').textContent = '';
      say(`The link: ${location.href}`);
    }
    setTimeout(() => { $('copy-status').textContent = ''; }, 4000);
  });
  document.addEventListener('keydown', onKey);
  // a focused button would take Space as a click as well
  document.addEventListener('keyup', (event) => {
    if (event.key === ' ' && !takesSpace(event.target))
      event.preventDefault();
  });
  wireDragAndDrop();
}

async function main() {
  const rgb = await palette();
  colours = new Uint32Array(16);
  for (let colour = 0; colour < 16; ++colour)
    colours[colour] = (255 << 24 | rgb[colour * 3 + 2] << 16 | rgb[colour * 3 + 1] << 8 | rgb[colour * 3]) >>> 0;
  form = await settingsForm($('setting-fields'));
  describeSettings($('about-settings'), form.keys);
  // where there is room under the field, the model is explained there from the start
  $('about').open = matchMedia('(min-width: 1440px)').matches;
  speakField = throttledRegion($('field-words'), FIELD_WORDS_EVERY);
  charts = createCharts($('chart'));
  lineage = createLineage({ worker, field: $('field'), stem: worldStem, worldCount: () => worldLabels.length,
    download });
  branchKeys();
  showSpeed();
  wireControls();
  panels = wirePanels({
    worker, charts, form, say, download, updateLink,
    setLabels(list) {
      worldLabels = list;
      charts.setWorlds(list);
    },
    every: () => every,
    stem: () => stem,
    colours: () => colours,
    // a world the page takes back from elsewhere: its file's stem and row interval
    setWorld(name, rowsEvery) {
      stem = name;
      every = rowsEvery;
    },
  });

  let link = null;
  try {
    link = parseLinkHash(location.hash, form.keys);
    if (link !== null && !(await form.setValues(link.values))) {
      const field = form.firstRefused();
      throw new Error(`its ${field.name} (${form.labelOf(field.name)}) must be from ${field.min} to ${field.max}`);
    }
  } catch (error) {
    say(`This link does not hold a GENOTA world: ${error.message}. The page starts with the defaults.`);
    link = undefined;
    await form.setValues(form.defaults());
  }
  if (link) {
    $('every').value = link.every;
    $('tree').checked = link.tree;
  }
  every = checkEvery() ?? ROW_EVERY.usual;
  start(await writeSettings(form.values()), 'genota.gnt', every);
  if (link === null)
    updateLink();
  document.body.dataset.ready = 'true';
}

main().catch((error) => say(`The page could not start: ${error.message}`));
