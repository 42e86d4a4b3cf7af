// A static server for the built page, on the loopback address only: used by
// scripts/web and by the page's tests. `node serve.mjs DIR PORT` serves DIR.
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.gnt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

// Resolves to the listening server; port 0 picks a free one.
export function serveFolder(folder, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer(async (request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    let file = path.join(root, decodeURIComponent(pathname));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    if (pathname.endsWith('/'))
      file = path.join(file, 'index.html');
    try {
      const body = await fs.readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

// Why the server could not listen, in one line that says what to do; the
// port is chosen by scripts/web's GENOTA_WEB_PORT.
function listenFailure(error, port) {
  if (error.code === 'EADDRINUSE')
    return `Port ${port} of 127.0.0.1 is in use: choose another with GENOTA_WEB_PORT, `
      + `as in GENOTA_WEB_PORT=${port === 8000 ? 8001 : 8000} bash scripts/web`;
  if (error.code === 'EACCES')
    return `Port ${port} of 127.0.0.1 is not open to this user: choose one from 1024 to 65535 with GENOTA_WEB_PORT`;
  return `Cannot serve on port ${port} of 127.0.0.1: ${error.message}`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, text = '8000'] = process.argv.slice(2);
  const port = /^[0-9]{1,5}$/.test(text) ? Number(text) : -1;
  if (port < 0 || port > 65535) {
    console.error(`The port must be a whole number from 0 to 65535 (GENOTA_WEB_PORT), not ${JSON.stringify(text)}`);
    process.exit(2);
  }
  try {
    const server = await serveFolder(folder, port);
    console.log(`GENOTA is served on http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
  } catch (error) {
    console.error(listenFailure(error, port));
    process.exit(2);
  }
}
