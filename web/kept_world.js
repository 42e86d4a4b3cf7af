// The world kept across a reload, in the browser's IndexedDB: the run's state,
// its branch, its timeline's states and the form's settings, written as the
// worker sends them (every few seconds while it plays, after each change
// while it waits, and when the page is hidden or left). Opening the page
// again offers to go on with it; a link or the form still starts its own
// world from generation 0, and running that one instead replaces what was kept.

const DATABASE = 'genota-page';
const WORLD = 'world'; // the one kept world, under LAST
const STATES = 'states'; // its timeline's states by generation
const LAST = 'last';

const $ = (id) => document.getElementById(id);

function done(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function finished(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error);
  });
}

function openDatabase() {
  const request = indexedDB.open(DATABASE, 1);
  request.onupgradeneeded = () => {
    request.result.createObjectStore(WORLD);
    request.result.createObjectStore(STATES);
  };
  return done(request);
}

function count(number) {
  return number.toLocaleString('en');
}

// page: { worker, form, say, updateLink, setWorld(stem, every), stem(), every() } of app.js.
export function wireKeptWorld(page) {
  let database = null;
  let offered = null; // the kept world offered, until the user answers or runs another
  let shownAt = null; // the generation the page opened at
  let stopped = false; // forgotten: nothing more is kept until the page opens again
  let missed = false; // sent states not written, so the next write must be whole
  const written = new Set(); // the generations of the states stored
  let writing = Promise.resolve();

  function status(text) {
    $('kept-status').textContent = text;
  }

  function offer(world) {
    offered = world;
    const when = new Date(world.savedAt).toLocaleString('en-GB', { dateStyle: 'medium', timeStyle: 'short' });
    $('kept-offer-text').textContent = `This browser kept the world you left at generation ${count(world.generation)}`
      + ` (population ${count(world.population)}, ${world.stem}, ${when}). Running another world replaces it.`;
    $('kept-offer').hidden = false;
  }

  function withdraw() {
    offered = null;
    $('kept-offer').hidden = true;
  }

  async function write(data) {
    const transaction = database.transaction([WORLD, STATES], 'readwrite');
    const states = transaction.objectStore(STATES);
    if (data.fresh) {
      states.clear();
      written.clear();
    }
    for (const { generation, run, branch } of data.added) {
      states.put({ run, branch }, generation);
      written.add(generation);
    }
    const kept = new Set(data.generations);
    for (const generation of [...written].filter((each) => !kept.has(each))) {
      states.delete(generation);
      written.delete(generation);
    }
    const { run, branch, origin, head, spacing, every, generation, population } = data;
    transaction.objectStore(WORLD).put({ run, branch, origin, head, spacing, every, generation, population,
      values: page.form.values(), stem: page.stem(), savedAt: Date.now() }, LAST);
    await finished(transaction);
    status(`The world is kept in this browser at generation ${count(generation)}.`);
    document.body.dataset.kept = `${generation}/${head}`;
  }

  function onKept(data) {
    // the first world the worker keeps is the one the page opened with, even
    // when the storage opens only after it
    shownAt ??= data.generation;
    if (stopped || database === null) {
      missed = true;
      return;
    }
    if (offered !== null) {
      // the world the page opened with is run: it is the one kept from now
      if (data.generation === shownAt && data.branch === null) {
        missed = true;
        return;
      }
      withdraw();
    }
    if (missed && !data.fresh) {
      page.worker.postMessage({ type: 'keep', full: true });
      return;
    }
    missed = false;
    writing = writing.then(() => write(data)).catch((error) => {
      missed = true;
      status(`This browser did not keep the world: ${error.message}`);
    });
  }

  async function goOn() {
    const world = offered;
    withdraw();
    const transaction = database.transaction(STATES, 'readonly');
    const store = transaction.objectStore(STATES);
    const [generations, states] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
    const entries = generations.map((generation, index) => ({ generation, ...states[index] }));
    page.say('');
    await page.form.setValues(world.values);
    $('every').value = world.every;
    page.setWorld(world.stem, world.every);
    page.updateLink();
    missed = true;
    page.worker.postMessage({ type: 'restore', kept: { ...world, entries } });
  }

  async function forget() {
    stopped = true;
    withdraw();
    await writing;
    if (database !== null) {
      const transaction = database.transaction([WORLD, STATES], 'readwrite');
      transaction.objectStore(WORLD).clear();
      transaction.objectStore(STATES).clear();
      await finished(transaction);
    }
    written.clear();
    delete document.body.dataset.kept;
    status('Forgotten. The page keeps nothing in this browser until it is opened again.');
  }

  $('kept-go-on').addEventListener('click', () => {
    goOn().catch((error) => page.say(`The kept world could not be taken back: ${error.message}`));
  });
  for (const id of ['kept-forget', 'kept-forget-offer'])
    $(id).addEventListener('click', () => { forget(); });
  const keepNow = () => { if (!stopped) page.worker.postMessage({ type: 'keep' }); };
  addEventListener('pagehide', keepNow);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden')
      keepNow();
  });

  openDatabase().then(async (opened) => {
    const world = await done(opened.transaction(WORLD, 'readonly').objectStore(WORLD).get(LAST));
    database = opened;
    if (world !== undefined)
      offer(world);
    document.body.dataset.keptReady = 'true';
  }).catch(() => status('This browser keeps no world for the page (its storage is off).'));

  return { onMessage: (data) => data.type === 'kept' && onKept(data) };
}
