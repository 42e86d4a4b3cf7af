// Recording: a video of the field as it runs, through the browser's media
// recorder, downloaded as WebM when it stops; and the charts as SVG and PNG
// files, drawn again from their data so that they read the same anywhere.
import { chartSvg } from './chart_svg.js';

const $ = (id) => document.getElementById(id);
const FRAMES_PER_SECOND = 30;
const CHART_FILES = ['population', 'genes'];

function videoType() {
  return ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm']
    .find((type) => MediaRecorder.isTypeSupported(type));
}

// The SVG drawn into a canvas twice its size, as PNG bytes.
async function pngOf(svg) {
  const image = new Image();
  const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  try {
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth * 2;
    canvas.height = image.naturalHeight * 2;
    canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
    const blob = await new Promise((resolve) => { canvas.toBlob(resolve, 'image/png'); });
    return new Uint8Array(await blob.arrayBuffer());
  } finally {
    URL.revokeObjectURL(url);
  }
}

// page: { charts, download, say, stem() } of app.js.
export function wireRecording(page) {
  const button = $('record');
  let recorder = null;

  function stop() {
    recorder?.stop();
  }

  function start() {
    const type = videoType();
    const stream = $('field').captureStream(FRAMES_PER_SECOND);
    const chunks = [];
    recorder = new MediaRecorder(stream, { mimeType: type });
    recorder.addEventListener('dataavailable', (event) => {
      if (event.data.size > 0)
        chunks.push(event.data);
    });
    recorder.addEventListener('stop', async () => {
      stream.getTracks().forEach((track) => track.stop());
      recorder = null;
      button.textContent = 'Record';
      button.setAttribute('aria-pressed', 'false');
      document.body.dataset.recording = 'false';
      const bytes = await new Blob(chunks, { type: 'video/webm' }).arrayBuffer();
      page.download(`${page.stem()}.webm`, bytes, 'video/webm');
    });
    // a chunk a second, so that a long recording is not held in one piece
    recorder.start(1000);
    button.textContent = 'Stop recording';
    button.setAttribute('aria-pressed', 'true');
    document.body.dataset.recording = 'true';
  }

  if (typeof MediaRecorder !== 'function' || videoType() === undefined) {
    button.disabled = true;
    button.title = 'This browser cannot record video';
  }
  button.addEventListener('click', () => {
    if (recorder !== null)
      stop();
    else
      try {
        start();
      } catch (error) {
        page.say(`The field could not be recorded: ${error.message}`);
      }
  });

  const files = () => page.charts.pictures().map((picture, index) => ({ name: CHART_FILES[index] ?? `chart${index}`,
    svg: chartSvg(picture, index === 0 ? 300 : 360) }));
  $('download-chart-svg').addEventListener('click', () => {
    for (const { name, svg } of files())
      page.download(`${page.stem()}-${name}.svg`, svg, 'image/svg+xml');
  });
  $('download-chart-png').addEventListener('click', async () => {
    for (const { name, svg } of files())
      page.download(`${page.stem()}-${name}.png`, await pngOf(svg), 'image/png');
  });
  return { onMessage() {} };
}
