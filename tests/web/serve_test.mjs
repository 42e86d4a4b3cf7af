// serve.mjs as scripts/web runs it: a port that is taken or not a port is
// told in one line that names GENOTA_WEB_PORT, with no stack trace, and a
// free port serves the folder. Needs no built page.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';

const serve = path.join(import.meta.dirname, '../../web/serve.mjs');

function folderWithPage(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'genota-serve-test-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  fs.writeFileSync(path.join(folder, 'index.html'), '<p>page</p>\n');
  return folder;
}

function runServe(folder, port) {
  return spawnSync(process.execPath, [serve, folder, port], { encoding: 'utf8', timeout: 20000 });
}

function expectOneLine(result, words) {
  assert.notEqual(result.status, 0);
  assert.equal(result.stdout, '');
  const lines = result.stderr.split('\n').filter((line) => line !== '');
  assert.equal(lines.length, 1, result.stderr);
  for (const word of words)
    assert.ok(lines[0].includes(word), `${JSON.stringify(word)} is not in: ${lines[0]}`);
}

test('a port in use is one line that says so and how to choose another', async (t) => {
  const folder = folderWithPage(t);
  const holder = http.createServer();
  await new Promise((resolve) => holder.listen(0, '127.0.0.1', resolve));
  t.after(() => holder.close());
  const port = String(holder.address().port);
  // the taken port is asked for in a child process, since this one holds it
  const result = await new Promise((resolve) => {
    const child = spawn(process.execPath, [serve, folder, port]);
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (bytes) => { stdout += bytes; });
    child.stderr.on('data', (bytes) => { stderr += bytes; });
    child.on('close', (status) => resolve({ status, stdout, stderr }));
  });
  expectOneLine(result, [`Port ${port} `, 'in use', 'GENOTA_WEB_PORT']);
});

test('a port that is not a port number is one line naming GENOTA_WEB_PORT', (t) => {
  const folder = folderWithPage(t);
  for (const port of ['abc', '65536', '-1', '1e3', '80 80', ''])
    expectOneLine(runServe(folder, port), ['GENOTA_WEB_PORT', JSON.stringify(port)]);
});

test('a free port serves the folder and says where', async (t) => {
  const folder = folderWithPage(t);
  const child = spawn(process.execPath, [serve, folder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  t.after(() => child.kill());
  const line = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (bytes) => {
      text += bytes;
      if (text.includes('\n'))
        resolve(text);
    });
    child.on('close', () => reject(new Error(`serve.mjs ended: ${text}`)));
  });
  const address = line.match(/http:\/\/127\.0\.0\.1:[0-9]+\//);
  assert.ok(address, line);
  const response = await fetch(address[0]);
  assert.equal(response.status, 200);
  assert.equal(await response.text(), '<p>page</p>\n');
});
