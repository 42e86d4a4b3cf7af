// What the web tests share: where the built page, the lab and the npm
// packages are, running genota-lab, reading PNG pixels, and skipping with a
// message when something they need is missing.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

export const SKIPPED = 77;

export function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(SKIPPED);
}

export const site = process.env.GENOTA_SITE ?? '';
export const lab = process.env.GENOTA_LAB ?? '';
export const npm = process.env.GENOTA_NPM ?? '';
export const source = process.env.GENOTA_SOURCE ?? path.resolve(import.meta.dirname, '../..');

if (!fs.existsSync(path.join(site, 'genota.js')))
  skip(`the page is not built in ${site || '(GENOTA_SITE unset)'}: run bash scripts/web build`);

export const genota = await import(pathToFileURL(path.join(site, 'genota.js')).href);

export function temporaryFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'genota-web-test-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

export function example(name) {
  return path.join(source, name);
}

// genota-lab with arguments; its status, standard output and standard error.
export function runLab(args, cwd) {
  const result = spawnSync(lab, args, { cwd, encoding: 'utf8' });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

export function labRun(file, { turns, every = 1, seed, out, cwd, checkpointEvery }) {
  const args = ['run', file, '--turns', String(turns), '--every', String(every), '--out', out];
  if (seed !== undefined)
    args.push('--seed', String(seed));
  if (checkpointEvery !== undefined)
    args.push('--checkpoint-every', String(checkpointEvery));
  execFileSync(lab, args, { cwd, stdio: ['ignore', 'ignore', 'inherit'] });
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The pixels of a non-interlaced 8-bit PNG (indexed, RGB or RGBA), and its
// palette when it has one.
export function decodePng(bytes) {
  const view = Buffer.from(bytes);
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 1;
  let palette = null;
  const data = [];
  while (at < view.length) {
    const length = view.readUInt32BE(at);
    const type = view.toString('latin1', at + 4, at + 8);
    const body = view.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0)
        throw new Error('only 8-bit non-interlaced pictures');
      channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[body[9]];
    } else if (type === 'PLTE') {
      palette = new Uint8Array(body);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, corner)][filter];
      pixels[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  return { width, height, channels, palette, pixels };
}
