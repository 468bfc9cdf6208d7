// The site's server: isolated pages, compressed bodies that decompress to the
// files, nothing outside the site, and, serving the network, the addresses
// another device opens.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const zlib = require('node:zlib');
const { spawn } = require('node:child_process');
const { SITE, SOURCE, startServer } = require('./support');

function get(url, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request(url, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

test('the server', async (t) => {
  const server = await startServer();
  const plain = await startServer({ isolation: false });
  t.after(async () => {
    await server.close();
    await plain.close();
  });

  await t.test('isolates every page it serves, and a host without the headers does not', async () => {
    for (const file of ['', 'index.html', 'voxelview.js', 'voxelview.worker.js', 'data/Texture.png']) {
      const response = await get(server.url(file));
      assert.equal(response.status, 200, file);
      assert.equal(response.headers['cross-origin-opener-policy'], 'same-origin', file);
      assert.equal(response.headers['cross-origin-embedder-policy'], 'require-corp', file);
    }
    const response = await get(plain.url('index.html'));
    assert.equal(response.status, 200);
    assert.equal(response.headers['cross-origin-opener-policy'], undefined);
    assert.equal(response.headers['cross-origin-embedder-policy'], undefined);
  });

  await t.test('sends each file as it is, compressed as the browser asks', async () => {
    const cases = [
      { file: 'voxelview.wasm', encoding: 'br', type: 'application/wasm', decode: zlib.brotliDecompressSync },
      { file: 'voxelview.js', encoding: 'gzip', type: 'text/javascript; charset=utf-8', decode: zlib.gunzipSync },
      { file: 'data/Blocks.lua', encoding: null, type: 'text/plain; charset=utf-8', decode: (b) => b },
      // PNG is compressed already.
      { file: 'data/AO.png', encoding: null, type: 'image/png', decode: (b) => b, accept: 'br, gzip' },
    ];
    for (const c of cases) {
      const response = await get(server.url(c.file),
                                 { headers: { 'Accept-Encoding': c.accept || c.encoding || 'identity' } });
      assert.equal(response.status, 200, c.file);
      assert.equal(response.headers['content-type'], c.type, c.file);
      assert.equal(response.headers['content-encoding'], c.encoding || undefined, c.file);
      assert.ok(c.decode(response.body).equals(fs.readFileSync(path.join(SITE, c.file))), c.file);
    }
  });

  await t.test('serves nothing outside the site, and only reads', async () => {
    for (const name of ['/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt', '/..%2fCMakeCache.txt',
                        '/data/../../CMakeCache.txt', '/no-such-file.js', '/data']) {
      const response = await get(server.url('').replace(/\/$/, '') + name);
      assert.ok(response.status === 404 || response.status === 403, `${name}: ${response.status}`);
    }
    const response = await get(server.url('index.html'), { method: 'POST' });
    assert.equal(response.status, 405);
  });
});

// Runs serve.js as ./web does and gives the first `lines` lines it printed.
async function serveProcess(args, lines) {
  const child = spawn(process.execPath, [path.join(SOURCE, 'browser', 'serve.js'), SITE, ...args],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (data) => { stderr += data; });
  await new Promise((resolve, reject) => {
    const deadline = setTimeout(() => reject(new Error(`serve.js said nothing in 30 s: ${stderr}`)), 30000);
    child.stdout.on('data', (data) => {
      stdout += data;
      if (stdout.split('\n').length > lines) {
        clearTimeout(deadline);
        resolve();
      }
    });
    child.once('exit', (code, signal) => {
      clearTimeout(deadline);
      reject(new Error(`serve.js ended with status ${code} (signal ${signal}): ${stderr}`));
    });
  });
  return {
    lines: stdout.trim().split('\n'),
    stop: () => new Promise((resolve) => { child.once('exit', resolve); child.kill('SIGTERM'); }),
  };
}

test('serving the network, ./web names the addresses to open and what runs there', async () => {
  const server = await serveProcess(['--host', '0.0.0.0', '--port', '0'], 3);
  try {
    const [first, open, why] = server.lines;
    const port = Number(/ port (\d+) /.exec(first)[1]);
    const expected = Object.values(os.networkInterfaces()).flat()
      .filter((i) => !i.internal && (i.family === 'IPv4' || i.family === 4))
      .map((i) => `http://${i.address}:${port}/`);
    if (expected.length === 0) {
      assert.equal(open, 'This machine has no network address besides its loopback.');
    } else {
      assert.deepEqual(open.replace(/^Open on another device: /, '').split(/ +/), expected);
      // What another device gets at that address: the page, without isolation
      // lost on the way.
      const response = await get(`${expected[0]}index.html`);
      assert.equal(response.status, 200);
      assert.equal(response.headers['cross-origin-embedder-policy'], 'require-corp');
    }
    assert.match(why, /runs without worker threads/);
    assert.match(why, new RegExp(`http://127\\.0\\.0\\.1:${port}/`));
  } finally {
    await server.stop();
  }
});
