// web/serve.js under load (a benchmark, not a test): CLIENTS keep-alive
// clients on 127.0.0.1 ask for the wasm as a browser does (gzip) for SECONDS;
// prints the requests a second, the slowest answer for "/" asked meanwhile,
// and the server's memory (resident at the end, and its peak).
//   node serve-bench.js SITE-DIR [CLIENTS] [SECONDS] [SERVER-JS]
// The server runs on core 0, the clients in worker threads on core 1.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');

if (!isMainThread) {
  // A worker: its share of the clients, each asking again as soon as answered.
  const { url, clients, until } = workerData;
  const agent = new http.Agent({ keepAlive: true, maxSockets: clients });
  let done = 0, failed = 0, bytes = 0, running = clients;
  const ask = () => {
    if (Date.now() >= until) {
      if (--running === 0) {
        agent.destroy();
        parentPort.postMessage({ done, failed, bytes });
      }
      return;
    }
    http.get(url, { agent, headers: { 'Accept-Encoding': 'gzip, deflate' } }, (response) => {
      response.on('data', (chunk) => { bytes += chunk.length; });
      response.on('end', () => {
        if (response.statusCode === 200) ++done; else ++failed;
        ask();
      });
    }).on('error', () => { ++failed; setTimeout(ask, 10); });
  };
  for (let i = 0; i < clients; ++i) ask();
  return;
}

const [site, clientsText = '200', secondsText = '10',
  serverJs = path.join(__dirname, '../web/serve.js')] = process.argv.slice(2);
const clients = Number(clientsText), seconds = Number(secondsText);
const threads = 4;

function memory(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))[1]) / 1024;
  return { rss: field('VmRSS'), peak: field('VmHWM') };
}

function timeOne(url) {
  const start = process.hrtime.bigint();
  return new Promise((resolve) => {
    http.get(url, { agent: false, headers: { 'Accept-Encoding': 'gzip' } }, (response) => {
      response.resume();
      response.on('end', () => resolve(Number(process.hrtime.bigint() - start) / 1e6));
    }).on('error', () => resolve(NaN));
  });
}

(async () => {
  const server = spawn('taskset', ['-c', '0', process.execPath, serverJs, site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolve(found[0]);
    });
    server.on('exit', (code) => reject(new Error(`server ended with ${code}`)));
  });
  try {
    const idle = memory(server.pid);
    const wasm = `${base}lexigame.wasm`;
    const until = Date.now() + seconds * 1000;
    const start = Date.now();
    const results = Array.from({ length: threads }, (_, i) => new Promise((resolve, reject) => {
      const share = Math.floor(clients / threads) + (i < clients % threads ? 1 : 0);
      const worker = new Worker(__filename, { workerData: { url: wasm, clients: share, until } });
      worker.on('message', resolve);
      worker.on('error', reject);
    }));
    // "/" asked once a second while the wasm load runs: the slowest answer.
    let slowest = 0;
    while (Date.now() < until - 1000) {
      await new Promise((resolve) => setTimeout(resolve, 1000));
      slowest = Math.max(slowest, await timeOne(base));
    }
    const totals = (await Promise.all(results)).reduce((a, b) =>
      ({ done: a.done + b.done, failed: a.failed + b.failed, bytes: a.bytes + b.bytes }));
    const elapsed = (Date.now() - start) / 1000;
    const loaded = memory(server.pid);
    const rows = [
      [`wasm, ${clients} clients, gzip`, `${(totals.done / elapsed).toFixed(0)} requests/s` +
        ` (${(totals.bytes / elapsed / 1048576).toFixed(0)} MiB/s, ${totals.failed} failed)`],
      ['"/" during that load, slowest', `${slowest.toFixed(1)} ms`],
      ['server memory, idle', `${idle.rss.toFixed(1)} MiB resident`],
      ['server memory, after the load', `${loaded.rss.toFixed(1)} MiB resident, peak ${loaded.peak.toFixed(1)} MiB`],
    ];
    for (const [what, value] of rows) console.log(`serve.js: ${what.padEnd(32)}  ${value}`);
  } finally {
    server.kill('SIGKILL');
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
