// The static server (web/serve.js) on a scratch site of 127.0.0.1: file
// errors answer with their status and the server goes on answering; symlinks
// out of the site are refused; validators give 304; compression neither
// blocks other requests nor goes stale; a busy port is one line and status 1.
//   node serve_test.js
'use strict';
const assert = require('assert');
const { spawn, execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const test = require('node:test');
const zlib = require('zlib');

const serveJs = path.join(__dirname, '../../web/serve.js');
// As root every file is readable: the server then runs as nobody, so that a
// file without read permission is one it cannot read.
const asRoot = process.getuid && process.getuid() === 0;
const identity = asRoot ? { uid: 65534, gid: 65534 } : {};

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'verbora-serve-'));
fs.chmodSync(scratch, 0o755);
const site = path.join(scratch, 'site');
const outside = path.join(scratch, 'outside');
fs.mkdirSync(site);
fs.mkdirSync(outside);
fs.mkdirSync(path.join(site, 'sub'));
const indexText = '<!DOCTYPE html><title>index</title>\n';
fs.writeFileSync(path.join(site, 'index.html'), indexText);
const gameText = 'function game() { return "verbora"; }\n'.repeat(2000);
fs.writeFileSync(path.join(site, 'game.js'), gameText);
fs.writeFileSync(path.join(site, 'sub', 'page.txt'), 'in a folder\n');
fs.writeFileSync(path.join(outside, 'secret.txt'), 'not for the web\n');
fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(site, 'secret.txt'));
fs.symlinkSync(outside, path.join(site, 'elsewhere'));
fs.symlinkSync('../index.html', path.join(site, 'sub', 'home.html'));  // stays inside
fs.symlinkSync('missing.html', path.join(site, 'dangling.html'));
fs.writeFileSync(path.join(site, 'locked.html'), 'unreadable\n');
fs.chmodSync(path.join(site, 'locked.html'), 0o000);
execFileSync('mkfifo', [path.join(site, 'pipe.js')]);
// Over 2 GiB, sparse: takes no disk.
const hugeSize = 3 * 1024 * 1024 * 1024;
fs.closeSync(fs.openSync(path.join(site, 'huge.png'), 'w'));
fs.truncateSync(path.join(site, 'huge.png'), hugeSize);
// Large enough that compressing it takes the server a while.
const bigText = Array.from({ length: 400000 }, (_, i) => `word${(i * 7919) % 100003} `).join('');
fs.writeFileSync(path.join(site, 'big.data'), bigText);

let server, base;

function startServer(port = 0) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [serveJs, site, String(port)],
      { stdio: ['ignore', 'pipe', 'pipe'], ...identity });
    let out = '', err = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolve({ child, url: found[0] });
    });
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('close', (code) => reject(Object.assign(new Error(`server ended with ${code}`),
      { code, stderr: err })));
  });
}

// One request; the body as sent (still compressed) and decoded.
function request(name, { method = 'GET', headers = {}, abortAfter = 0 } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(`${base}${name.replace(/^\//, '')}`,
      { method, headers, agent: false }, (response) => {
        const chunks = [];
        let received = 0;
        response.on('data', (chunk) => {
          chunks.push(chunk);
          received += chunk.length;
          if (abortAfter && received >= abortAfter) {
            req.destroy();
            resolve({ status: response.statusCode, headers: response.headers, received });
          }
        });
        response.on('end', () => {
          const raw = Buffer.concat(chunks);
          const body = response.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(raw) : raw;
          resolve({ status: response.statusCode, headers: response.headers, raw, body });
        });
        response.on('error', reject);
      });
    req.on('error', (error) => { if (!abortAfter) reject(error); });
    req.end();
  });
}

async function serverStillAnswers() {
  assert.strictEqual(server.child.exitCode, null, 'the server is still running');
  const next = await request('/');
  assert.strictEqual(next.status, 200);
  assert.strictEqual(next.body.toString(), indexText);
}

test.before(async () => {
  server = await startServer();
  base = server.url;
});

test.after(() => {
  if (server) server.child.kill('SIGKILL');
  fs.rmSync(scratch, { recursive: true, force: true });
});

test('files inside the site, a symlink within it included, are served whole', async () => {
  for (const [name, text] of [['/', indexText], ['/game.js', gameText],
    ['/sub/page.txt', 'in a folder\n'], ['/sub/home.html', indexText]]) {
    for (const encoding of ['gzip', 'identity']) {
      const got = await request(name, { headers: { 'Accept-Encoding': encoding } });
      assert.strictEqual(got.status, 200, name);
      assert.strictEqual(got.body.toString(), text, name);
      assert.strictEqual(Number(got.headers['content-length']), got.raw.length, name);
      assert.strictEqual(got.headers.vary, 'Accept-Encoding', name);
    }
  }
  const packed = await request('/game.js', { headers: { 'Accept-Encoding': 'gzip, br' } });
  assert.strictEqual(packed.headers['content-encoding'], 'gzip');
  assert.ok(packed.raw.length < gameText.length / 10, 'game.js went compressed');
  assert.match(packed.headers['content-type'], /^text\/javascript/);
});

test('a file error answers its status and the server answers the next request', async () => {
  const cases = [
    ['a file it may not read', '/locked.html', 403],
    ['a symlink to a file outside the site', '/secret.txt', 403],
    ['a path through a symlinked folder outside the site', '/elsewhere/secret.txt', 403],
    ['a dangling symlink', '/dangling.html', 404],
    ['a missing file', '/nothing.js', 404],
    ['a folder', '/sub', 404],
    ['a named pipe', '/pipe.js', 404],
    ['a path climbing out, encoded', '/%2e%2e/outside/secret.txt', 404],
    ['a malformed escape', '/%zz', 404],
    ['a NUL byte', '/index.html%00.js', 404],
  ];
  for (const [what, name, status] of cases) {
    const got = await request(name, { headers: { 'Accept-Encoding': 'gzip' } });
    assert.strictEqual(got.status, status, what);
    assert.doesNotMatch(got.body.toString(), /not for the web/, what);
    await serverStillAnswers();
  }
});

test('a file over 2 GiB is streamed with its length', async () => {
  const head = await request('/huge.png', { method: 'HEAD' });
  assert.strictEqual(head.status, 200);
  assert.strictEqual(Number(head.headers['content-length']), hugeSize);
  const part = await request('/huge.png', { abortAfter: 1 << 20 });
  assert.strictEqual(part.status, 200);
  assert.ok(part.received >= 1 << 20);
  await serverStillAnswers();
});

test('a file cut short while it is sent ends its connection', async () => {
  const file = path.join(site, 'shrinks.png');
  const size = 64 * 1024 * 1024;
  fs.writeFileSync(file, Buffer.alloc(size, 7));
  // Kept alive, as a browser's: a short answer would leave the client
  // waiting on the connection for bytes that never come.
  const agent = new http.Agent({ keepAlive: true });
  const outcome = await new Promise((resolve) => {
    const timer = setTimeout(() => resolve('no end after 5 s'), 5000);
    const req = http.get(`${base}shrinks.png`, { agent }, (response) => {
      let received = 0, cut = false;
      response.on('data', (chunk) => {
        received += chunk.length;
        if (cut) return;
        // Hold the rest back while the file shrinks to 1 MiB.
        cut = true;
        response.pause();
        fs.truncateSync(file, 1024 * 1024);
        setTimeout(() => response.resume(), 100);
      });
      response.on('end', () => {
        clearTimeout(timer);
        resolve(response.complete && received === size ? 'whole' : `ended at ${received} bytes`);
      });
      response.on('aborted', () => { clearTimeout(timer); resolve('aborted'); });
      response.on('error', () => {});
    });
    req.on('error', () => { clearTimeout(timer); resolve('aborted'); });
  });
  agent.destroy();
  assert.strictEqual(outcome, 'aborted');
  fs.rmSync(file);
  await serverStillAnswers();
});

test('a file that vanishes while it is asked for is whole or not found', async () => {
  const file = path.join(site, 'vanish.js');
  let whole = 0, missing = 0;
  for (let i = 0; i < 300; ++i) {
    const text = `// version ${i}\n`.repeat(200 + i);
    fs.writeFileSync(file, text);
    const asked = request('/vanish.js', { headers: { 'Accept-Encoding': i % 2 ? 'gzip' : '' } });
    // Removed at once or a little later: before, during or after its checks.
    await new Promise((resolve) => (i % 3 ? setImmediate(resolve) : setTimeout(resolve, i % 5)));
    fs.rmSync(file, { force: true });
    const got = await asked;
    if (got.status === 200) {
      assert.strictEqual(got.body.toString(), text, `request ${i} got its own version whole`);
      ++whole;
    } else {
      assert.strictEqual(got.status, 404, `request ${i}`);
      ++missing;
    }
  }
  assert.ok(whole + missing === 300);
  await serverStillAnswers();
});

test('a second request with its validator gets 304, a changed file 200', async () => {
  const file = path.join(site, 'tune.js');
  fs.writeFileSync(file, 'first();\n'.repeat(100));
  for (const encoding of ['gzip', 'identity']) {
    const first = await request('/tune.js', { headers: { 'Accept-Encoding': encoding } });
    assert.strictEqual(first.status, 200);
    assert.ok(first.headers.etag, 'an ETag');
    assert.ok(first.headers['last-modified'], 'a Last-Modified');
    const byTag = await request('/tune.js',
      { headers: { 'Accept-Encoding': encoding, 'If-None-Match': first.headers.etag } });
    assert.strictEqual(byTag.status, 304);
    assert.strictEqual(byTag.headers.etag, first.headers.etag);
    assert.strictEqual(byTag.raw.length, 0);
    const byDate = await request('/tune.js', { headers: { 'Accept-Encoding': encoding,
      'If-Modified-Since': first.headers['last-modified'] } });
    assert.strictEqual(byDate.status, 304);
  }
  const packed = await request('/tune.js', { headers: { 'Accept-Encoding': 'gzip' } });
  const plain = await request('/tune.js', { headers: { 'Accept-Encoding': 'identity' } });
  assert.notStrictEqual(packed.headers.etag, plain.headers.etag, 'each encoding its own tag');
  // A new build of the file: the old tag no longer matches, and the body is
  // the new one, not the compressed copy kept of the old.
  fs.writeFileSync(file, 'second();\n'.repeat(150));
  const changed = await request('/tune.js',
    { headers: { 'Accept-Encoding': 'gzip', 'If-None-Match': packed.headers.etag } });
  assert.strictEqual(changed.status, 200);
  assert.strictEqual(changed.body.toString(), 'second();\n'.repeat(150));
  assert.notStrictEqual(changed.headers.etag, packed.headers.etag);
});

test('compressing a large file does not hold up a small one', async () => {
  const order = [];
  const big = request('/big.data', { headers: { 'Accept-Encoding': 'gzip' } })
    .then((got) => { order.push('big'); return got; });
  await new Promise((resolve) => setTimeout(resolve, 20));
  const small = request('/', { headers: { 'Accept-Encoding': 'gzip' } })
    .then((got) => { order.push('small'); return got; });
  const [bigGot, smallGot] = await Promise.all([big, small]);
  assert.strictEqual(smallGot.status, 200);
  assert.strictEqual(bigGot.body.toString(), bigText);
  assert.deepStrictEqual(order, ['small', 'big']);
});

test('a busy port is one clear line and status 1', async () => {
  const holder = net.createServer();
  await new Promise((resolve) => holder.listen(0, '127.0.0.1', resolve));
  const port = holder.address().port;
  try {
    const error = await startServer(port).then(
      (started) => { started.child.kill('SIGKILL'); return null; }, (e) => e);
    assert.ok(error, 'the server did not start');
    assert.strictEqual(error.code, 1);
    const lines = error.stderr.split('\n').filter((line) => line !== '');
    assert.strictEqual(lines.length, 1, `one line: ${error.stderr}`);
    assert.match(lines[0], new RegExp(`port ${port}\\b.*in use`));
  } finally {
    holder.close();
  }
});
