// The timeline under the charts: a range over the generations the run has
// been through. Moving it, or clicking a chart, takes the run back (or
// forward again) to that generation; running on from an earlier generation
// drops the history after it, after asking when that history is long.

// More generations than this after the one shown are not dropped unasked.
export const LONG_HISTORY = 1000;

const $ = (id) => document.getElementById(id);

function count(number) {
  return number.toLocaleString('en');
}

// page: { worker, charts, setLabels(list), every() } of app.js.
export function wireTimeline(page) {
  const slider = $('timeline');
  let view = { first: 0, head: 0, generation: 0 };
  let held = false; // the slider is being dragged: frames do not move it

  function show() {
    Object.assign(slider, { min: view.first, max: view.head });
    if (!held)
      slider.value = view.generation;
    const behind = view.head - view.generation;
    const text = `generation ${count(view.generation)} of ${count(view.head)}`;
    slider.setAttribute('aria-valuetext', text);
    $('timeline-text').value = behind > 0 ? `${text}, ${count(behind)} later kept` : text;
    $('timeline-latest').disabled = behind === 0;
    document.body.dataset.timeline = `${view.generation}/${view.head}`;
  }

  function seek(generation) {
    if (!Number.isFinite(generation))
      return;
    page.worker.postMessage({ type: 'seek', generation });
  }

  slider.addEventListener('pointerdown', () => { held = true; });
  slider.addEventListener('pointerup', () => { held = false; });
  slider.addEventListener('input', () => {
    $('timeline-text').value = `generation ${count(Number(slider.value))} of ${count(view.head)}`;
  });
  slider.addEventListener('change', () => {
    held = false;
    seek(Number(slider.value));
  });
  $('timeline-latest').addEventListener('click', () => seek(view.head));
  $('chart').addEventListener('click', (event) => {
    const generation = page.charts.generationAt(event);
    if (generation !== null)
      seek(Math.max(view.first, Math.min(view.head, generation)));
  });

  function onMessage(data) {
    if (data.type === 'frame' && data.timeline !== undefined) {
      view = data.timeline;
      show();
    } else if (data.type === 'rewound') {
      page.charts.reset(['run'], page.every());
      if (data.branch !== null) {
        page.setLabels(['run', data.branch.label]);
        page.charts.markBranch(data.branch.generation, data.branch.label);
      } else {
        page.setLabels(['run']);
      }
      $('unbranch').disabled = data.branch === null;
    }
  }

  // Whether the run may go on from where it is: yes at its latest
  // generation, and from an earlier one when the history it drops is short
  // or the user says so.
  function mayGoOn() {
    const behind = view.head - view.generation;
    return behind <= LONG_HISTORY || window.confirm(
      `The run is at generation ${count(view.generation)} of ${count(view.head)}. Going on from here drops the `
      + `${count(behind)} generations after it. Go on from here?`);
  }

  show();
  return { onMessage, mayGoOn };
}
