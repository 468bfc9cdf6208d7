// node browser/serve.js SITE [--port N] [--host H] [--no-isolation]: serves the
// static files of SITE, cross-origin isolated (the viewer's worker threads
// share memory, which browsers allow only on such a page), compressed when the
// browser takes it. Port 0 takes a free port; the first line printed names the
// address. --no-isolation leaves the isolation headers out, as a host that
// cannot set headers would, for the tests of what the page does then.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.lua': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.json': 'application/json',
};
// PNG files are compressed already.
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.lua', '.json']);

function usage(message) {
  console.error(`serve.js: ${message}\nusage: node browser/serve.js SITE [--port N] [--host H] [--no-isolation]`);
  process.exit(2);
}

function parse(argv) {
  const options = { site: null, port: 8080, host: '127.0.0.1', isolation: true };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--port' || arg === '--host') {
      if (i + 1 >= argv.length) usage(`${arg} needs a value`);
      const value = argv[++i];
      if (arg === '--host') {
        options.host = value;
      } else {
        options.port = Number(value);
        if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) {
          usage(`not a port: ${value}`);
        }
      }
    } else if (arg === '--no-isolation') {
      options.isolation = false;
    } else if (!arg.startsWith('-') && options.site === null) {
      options.site = path.resolve(arg);
    } else {
      usage(`unknown argument ${arg}`);
    }
  }
  if (options.site === null) usage('SITE is missing');
  return options;
}

// Compressed bodies, made once per file and kept while the file is unchanged.
const compressed = new Map();
function body(file, stat, encoding) {
  if (!encoding) return fs.readFileSync(file);
  const key = `${encoding} ${file}`;
  const kept = compressed.get(key);
  if (kept && kept.mtimeMs === stat.mtimeMs && kept.size === stat.size) return kept.data;
  const raw = fs.readFileSync(file);
  const data = encoding === 'br'
    ? zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } })
    : zlib.gzipSync(raw, { level: 9 });
  compressed.set(key, { mtimeMs: stat.mtimeMs, size: stat.size, data });
  return data;
}

function chooseEncoding(request, extension) {
  if (!COMPRESSIBLE.has(extension)) return null;
  const accepted = String(request.headers['accept-encoding'] || '');
  if (/\bbr\b/.test(accepted)) return 'br';
  if (/\bgzip\b/.test(accepted)) return 'gzip';
  return null;
}

function serve(options) {
  const server = http.createServer((request, response) => {
    const headers = { 'Cache-Control': 'no-cache', 'Cross-Origin-Resource-Policy': 'same-origin' };
    if (options.isolation) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { ...headers, Allow: 'GET, HEAD' });
      response.end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      response.writeHead(400, headers);
      response.end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(options.site, path.normalize(name));
    // Nothing outside the site, whatever the path says.
    if (file !== options.site && !file.startsWith(options.site + path.sep)) {
      response.writeHead(403, headers);
      response.end();
      return;
    }
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      stat = null;
    }
    if (!stat || !stat.isFile()) {
      response.writeHead(404, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(`not found: ${name}\n`);
      return;
    }
    const extension = path.extname(file);
    const encoding = chooseEncoding(request, extension);
    const data = body(file, stat, encoding);
    response.writeHead(200, {
      ...headers,
      'Content-Type': TYPES[extension] || 'application/octet-stream',
      'Content-Length': data.length,
      ...(encoding ? { 'Content-Encoding': encoding, Vary: 'Accept-Encoding' } : {}),
    });
    response.end(request.method === 'HEAD' ? undefined : data);
  });
  server.on('error', (error) => {
    console.error(`serve.js: cannot serve on ${options.host}:${options.port}: ${error.message}`);
    process.exit(1);
  });
  server.listen(options.port, options.host, () => {
    const { port } = server.address();
    announce(options, port);
  });
  return server;
}

function address(host, port) {
  return `http://${host.includes(':') ? `[${host}]` : host}:${port}/`;
}

function isLoopback(host) {
  return host === 'localhost' || host === '::1' || /^127\./.test(host);
}

// The addresses another device can open: each of this machine's network
// addresses when listening on all of them, else the one given. (IPv6
// link-local addresses need the visitor's zone, so they are left out.)
function networkAddresses(host, port) {
  if (host !== '0.0.0.0' && host !== '::') return [address(host, port)];
  const found = [];
  for (const infos of Object.values(os.networkInterfaces())) {
    for (const info of infos || []) {
      const v6 = info.family === 'IPv6' || info.family === 6;
      if (info.internal || (v6 && (host === '0.0.0.0' || /^fe80:/i.test(info.address)))) continue;
      found.push(address(info.address, port));
    }
  }
  return found;
}

function announce(options, port) {
  if (isLoopback(options.host)) {
    console.log(`voxelview: serving ${options.site} at ${address(options.host, port)} (Ctrl-C stops)`);
    return;
  }
  const urls = networkAddresses(options.host, port);
  console.log(`voxelview: serving ${options.site} on ${options.host} port ${port} (Ctrl-C stops)`);
  console.log(urls.length > 0 ? `Open on another device: ${urls.join('  ')}`
                              : 'This machine has no network address besides its loopback.');
  const here = options.host === '0.0.0.0' || options.host === '::'
    ? `, or opened on this machine at ${address('127.0.0.1', port)}` : '';
  console.log('Over plain HTTP a browser treats such an address as not secure and lets the page share ' +
              'no memory with workers, so there the viewer runs without worker threads; served over ' +
              `HTTPS (or through a tunnel that gives it an https:// address)${here}, it runs with them.`);
}

if (require.main === module) {
  serve(parse(process.argv.slice(2)));
}

module.exports = { serve, parse };
