// A small static server for the browser build, on 127.0.0.1 only.
//   node serve.js DIR [PORT]    (PORT 0 or none: a free port)
// Prints "http://127.0.0.1:PORT/" once it listens. It can be left running:
// a file that cannot be read answers 403, 404 or 500 and the next request is
// served as ever; a path whose real location (symlinks followed) lies outside
// DIR is refused. Text and WebAssembly files go gzip-compressed to a browser
// that accepts it, each compressed once off the event loop and kept while its
// size and modification time stay the same. Every answer carries an ETag and
// Last-Modified, so a browser's second request of an unchanged file gets 304.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.ico': 'image/x-icon', '.txt': 'text/plain; charset=utf-8',
  '.ini': 'text/plain; charset=utf-8',
};
// What gains from gzip; pictures are compressed already.
const compressible = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm',
  '.data', '.svg', '.txt', '.ini']);
const compressLimit = 64 * 1024 * 1024;  // larger files go as they are
const cacheLimit = 256 * 1024 * 1024;    // compressed bytes kept at most

function fail(text) {
  process.stderr.write(`serve.js: ${text}\n`);
  process.exit(1);
}

const [dirArgument = '.', portArgument = '0'] = process.argv.slice(2);
const port = Number(portArgument);
if (!Number.isInteger(port) || port < 0 || port > 65535) fail(`not a port: ${portArgument}`);
let root;
try {
  root = fs.realpathSync(path.resolve(dirArgument));
  if (!fs.statSync(root).isDirectory()) fail(`not a directory: ${dirArgument}`);
} catch (error) {
  fail(`cannot serve ${dirArgument}: ${error.code || error.message}`);
}

const inside = root.endsWith(path.sep) ? root : root + path.sep;

// Compressed bodies by real path: { key, body (a promise of a Buffer) }.
const compressed = new Map();
let cachedBytes = 0;

function gzipOnce(file, key, handle, size) {
  const kept = compressed.get(file);
  if (kept && kept.key === key) return kept.body;
  if (kept) forget(file);
  const entry = { key, size: 0, body: null };
  entry.body = (async () => {
    const data = Buffer.alloc(size);
    let done = 0;
    while (done < size) {
      const { bytesRead } = await handle.read(data, done, size - done, done);
      if (bytesRead === 0) throw Object.assign(new Error('file shrank while read'), { code: 'EIO' });
      done += bytesRead;
    }
    return new Promise((resolve, reject) => {
      zlib.gzip(data, { level: 9 }, (error, body) => (error ? reject(error) : resolve(body)));
    });
  })();
  compressed.set(file, entry);
  entry.body.then((body) => {
    if (compressed.get(file) !== entry) return;
    entry.size = body.length;
    cachedBytes += body.length;
    // The oldest entries go first when the cache is full (a Map keeps order).
    for (const [name] of compressed) {
      if (cachedBytes <= cacheLimit || name === file) break;
      forget(name);
    }
  }, () => { if (compressed.get(file) === entry) compressed.delete(file); });
  return entry.body;
}

function forget(file) {
  cachedBytes -= compressed.get(file).size;
  compressed.delete(file);
}

// The status that answers a failed file operation.
function statusOf(error) {
  switch (error.code) {
    case 'ENOENT': case 'ENOTDIR': case 'ELOOP': case 'EISDIR': case 'ENAMETOOLONG':
      return 404;
    case 'EACCES': case 'EPERM':
      return 403;
    default:
      return 500;
  }
}

const statusText = { 400: 'bad request', 403: 'forbidden', 404: 'not found',
  405: 'method not allowed', 500: 'could not read the file' };

function answer(response, status, extra = {}) {
  const text = `${statusText[status]}\n`;
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(text), 'Cache-Control': 'no-store', ...extra });
  response.end(response.req.method === 'HEAD' ? undefined : text);
}

// The request's file as a path under the site, or null when it names none.
function requestedPath(url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch (error) {
    return null;
  }
  if (name.includes('\0')) return null;
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  return file.startsWith(inside) ? file : null;
}

function notModified(request, etag, modified) {
  const match = request.headers['if-none-match'];
  if (match !== undefined) {
    return match.split(',').some((tag) => {
      const t = tag.trim();
      return t === '*' || t.replace(/^W\//, '') === etag.replace(/^W\//, '');
    });
  }
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(modified / 1000) * 1000 <= since;
}

async function serve(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(response, 405, { Allow: 'GET, HEAD' });
    return;
  }
  const wanted = requestedPath(request.url);
  if (!wanted) {
    answer(response, 404);
    return;
  }
  let file, handle;
  try {
    file = await fs.promises.realpath(wanted);
  } catch (error) {
    answer(response, statusOf(error));
    return;
  }
  if (!file.startsWith(inside)) {
    answer(response, 403);
    return;
  }
  try {
    // Not blocking on a named pipe, and not following a symlink put in the
    // place of the file since its real path was read.
    handle = await fs.promises.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK |
      fs.constants.O_NOFOLLOW);
  } catch (error) {
    answer(response, statusOf(error));
    return;
  }
  let streaming = false;
  try {
    // Everything below is of the opened file, whatever happens to its name.
    const stat = await handle.stat();
    if (!stat.isFile()) {
      answer(response, 404);
      return;
    }
    const extension = path.extname(file);
    const gzip = compressible.has(extension) && stat.size <= compressLimit &&
      /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    const version = `${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}-${stat.ino.toString(36)}`;
    const etag = `"${version}${gzip ? '-gz' : ''}"`;
    const headers = {
      'Content-Type': types[extension] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: etag,
      'Last-Modified': new Date(stat.mtimeMs).toUTCString(),
      Vary: 'Accept-Encoding',
    };
    if (notModified(request, etag, stat.mtimeMs)) {
      response.writeHead(304, headers).end();
      return;
    }
    if (gzip) {
      const body = await gzipOnce(file, version, handle, stat.size);
      headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : body);
      return;
    }
    headers['Content-Length'] = stat.size;
    if (request.method === 'HEAD' || stat.size === 0) {
      response.writeHead(200, headers).end();
      return;
    }
    // Streamed, so that a file of any size goes out in pieces.
    const stream = handle.createReadStream({ start: 0, end: stat.size - 1, autoClose: true });
    streaming = true;
    response.writeHead(200, headers);
    stream.on('error', () => response.destroy());
    response.on('close', () => stream.destroy());
    // A file cut short meanwhile ends the connection: an answer shorter
    // than its Content-Length must not go on as if whole.
    stream.on('end', () => {
      if (stream.bytesRead === stat.size) response.end();
      else response.destroy();
    });
    stream.pipe(response, { end: false });
  } finally {
    if (!streaming) await handle.close().catch(() => {});
  }
}

const server = http.createServer((request, response) => {
  serve(request, response).catch(() => {
    if (!response.headersSent) answer(response, 500);
    else response.destroy();
  });
});
server.on('error', (error) => {
  if (error.code === 'EADDRINUSE') fail(`port ${port} on 127.0.0.1 is in use`);
  fail(`cannot listen on 127.0.0.1:${port}: ${error.code || error.message}`);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
