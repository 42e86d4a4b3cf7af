// The page as the lab's picture, byte for byte: a 640 x 350 8-bit indexed PNG
// whose pixel values are the colour indexes, with the lab's 16 colours, its
// rows unfiltered and deflated with zlib's run-length search at level 1, in
// IDAT chunks of 8192 bytes, as the lab has libpng write them.
import pako from './pako.esm.mjs';

const IDAT_BYTES = 8192;
const RUN_LENGTH = 3; // zlib's Z_RLE
const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k)
      c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

// zlib's CRC-32.
export function crc32(bytes, crc = 0) {
  let c = ~crc >>> 0;
  for (let i = 0; i < bytes.length; ++i)
    c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i)
    out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

// PNG bytes of `pixels` (width x height indexes) with `palette` (16 x RGB).
export function indexedPng(pixels, width, height, palette) {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, 3, 0, 0, 0], 8); // 8 bits, indexed, deflate, no filter choice, no interlace
  const rows = new Uint8Array((width + 1) * height);
  for (let y = 0; y < height; ++y)
    rows.set(pixels.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
  const packed = pako.deflate(rows, { level: 1, strategy: RUN_LENGTH });
  const parts = [Uint8Array.from(SIGNATURE), chunk('IHDR', header), chunk('PLTE', palette)];
  for (let at = 0; at < packed.length; at += IDAT_BYTES)
    parts.push(chunk('IDAT', packed.subarray(at, at + IDAT_BYTES)));
  parts.push(chunk('IEND', new Uint8Array(0)));
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
