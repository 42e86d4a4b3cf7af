// Recording the field gives a WebM file with frames in it, and the charts
// download as an SVG and a PNG that draw the run's rows.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { downloadOf, openPage, session, waitForGeneration } from './panel_browser.mjs';
import { decodePng, genota } from './support.mjs';

// The EBML elements at one level of a Matroska file: [id, start, size].
function elements(bytes, from, to) {
  const list = [];
  let at = from;
  const vint = (keepMarker) => {
    const first = bytes[at];
    const length = Math.clz32(first) - 23;
    let value = keepMarker ? first : first & (0xff >> length);
    for (let i = 1; i < length; ++i)
      value = value * 256 + bytes[at + i];
    at += length;
    return { value, unknown: !keepMarker && value === 2 ** (7 * length) - 1 };
  };
  while (at < to) {
    const id = vint(true).value;
    const size = vint(false);
    list.push([id, at, size.unknown ? to - at : size.value]);
    at += size.unknown ? 0 : size.value;
    if (size.unknown)
      break;
  }
  return list;
}

test('a recording of the field is a WebM file with a header and frames', async () => {
  const page = await openPage();
  await page.click('#record');
  await page.waitForSelector('body[data-recording=true]');
  await page.keyboard.press('Space');
  await page.waitForTimeout(1500);
  await page.keyboard.press('Space');
  const [video] = await Promise.all([page.waitForEvent('download'), page.click('#record')]);
  assert.equal(video.suggestedFilename(), 'genota.webm');
  const bytes = new Uint8Array(fs.readFileSync(await video.path()));
  const top = elements(bytes, 0, bytes.length);
  const EBML = 0x1a45dfa3;
  const SEGMENT = 0x18538067;
  const CLUSTER = 0x1f43b675;
  // a frame is a simple block, or a block in a group of its own
  const FRAME = new Set([0xa3, 0xa0]);
  assert.equal(top[0][0], EBML);
  // the document type inside the header
  assert.ok(Buffer.from(bytes.subarray(top[0][1], top[0][1] + top[0][2])).includes('webm'));
  const segment = top.find(([id]) => id === SEGMENT);
  assert.ok(segment !== undefined, 'no segment');
  // a live recording's segment and clusters may be of unknown size, so the
  // clusters are found by their ids
  const body = Buffer.from(bytes.subarray(segment[1]));
  const cluster = body.indexOf(Buffer.from([0x1f, 0x43, 0xb6, 0x75]));
  assert.ok(cluster >= 0, 'no cluster');
  const blocks = elements(bytes, segment[1] + cluster, bytes.length).filter(([id]) => id === CLUSTER);
  assert.ok(blocks.length > 0);
  const [, start, size] = blocks[0];
  const frames = elements(bytes, start, Math.min(bytes.length, start + size)).filter(([id]) => FRAME.has(id));
  assert.ok(frames.length > 0, 'a cluster without frames');
  assert.ok(frames[0][2] > 10, 'an empty frame');
  await page.close();
  assert.deepEqual(session.errors, []);
});

test('the charts download as SVG and PNG pictures of the run', async () => {
  const page = await openPage('#seed=6');
  await page.click('#step100');
  await waitForGeneration(page, 100);
  const svg = await downloadOf(page, '#download-chart-svg');
  assert.equal(svg.name, 'genota-population.svg');
  const text = svg.bytes.toString();
  assert.match(text, /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
  assert.match(text, /<title>Population<\/title>/);
  // one point for each row of the CSV, every tenth generation
  const world = await genota.createWorld(await genota.writeSettings((await genota.settingKeys())
    .map(({ key, defaultValue }) => (key === 'seed' ? 6 : defaultValue))), { every: 10 });
  world.step(100);
  const points = text.match(/<polyline data-series="0"[^>]* points="([^"]*)"/)[1].split(' ');
  assert.equal(points.length, world.rows().length);
  world.free();

  const png = await downloadOf(page, '#download-chart-png');
  assert.equal(png.name, 'genota-population.png');
  const picture = decodePng(png.bytes);
  const [, width] = text.match(/width="(\d+)"/);
  assert.equal(picture.width, 2 * Number(width));
  await page.close();
  assert.deepEqual(session.errors, []);
});
