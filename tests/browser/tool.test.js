// voxeltool under Node ends as the desktop's does: the same status and the
// same standard error for the same command line, the same pictures, and no
// progress bar where standard error is no terminal. A file never goes to
// Node's standard output, which carries text only.
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const support = require('./support');

const NATIVE = [path.join(support.BUILD, 'tools', 'voxeltool')];
const NODE = [process.execPath, path.join(support.WEB_BUILD, 'node', 'voxeltool.js')];

// Status and standard error, whatever the status; standard output is a pipe.
function runIn(dir, tool, args) {
  const [command, ...prefix] = tool;
  const result = spawnSync(command, [...prefix, ...args], { cwd: dir, encoding: 'utf8', timeout: 300000 });
  if (result.error) throw result.error;
  return { status: result.status, stderr: result.stderr };
}

// A working folder with our data.
function dataFolder(name) {
  const dir = support.temporaryDirectory(name);
  for (const file of ['Blocks.lua', 'Texture.png', 'AO.png']) {
    fs.copyFileSync(path.join(support.SOURCE, 'data', file), path.join(dir, file));
  }
  return dir;
}

test('voxeltool under Node', async (t) => {
  const cases = [
    { name: 'a reversed region', args: ['map', '--from', '1', '1', '--to', '0', '0', '--out', 'x.png'] },
    { name: 'an unknown command', args: ['paint'] },
    { name: 'a folder that does not exist',
      args: ['map', '--from', '0', '0', '--to', '0', '0', '--out', 'missing/x.png'] },
    { name: 'a map into a file, standard error into a pipe',
      args: ['map', '--from', '-1', '-1', '--to', '0', '0', '--out', 'map.png'] },
  ];
  for (const c of cases) {
    await t.test(`${c.name}: the desktop's status and message`, () => {
      const desktop = dataFolder('tool-desktop');
      const node = dataFolder('tool-node');
      const expected = runIn(desktop, NATIVE, c.args);
      const seen = runIn(node, NODE, c.args);
      assert.deepEqual(seen, expected);
      for (const file of ['x.png', 'map.png']) {
        assert.equal(fs.existsSync(path.join(node, file)), fs.existsSync(path.join(desktop, file)), file);
      }
      if (fs.existsSync(path.join(desktop, 'map.png'))) {
        const a = support.readPng(path.join(desktop, 'map.png'));
        const b = support.readPng(path.join(node, 'map.png'));
        assert.equal(b.width, a.width);
        assert.equal(b.height, a.height);
        assert.ok(Buffer.compare(a.data, b.data) === 0, 'the maps\' pixels differ');
      }
    });
  }

  await t.test('a file for standard output is refused, with status 1', () => {
    const dir = dataFolder('tool-stdout');
    const [command, ...prefix] = NODE;
    const result = support.run(command, [...prefix, 'map', '--from', '0', '0', '--to', '0', '0', '--out', '-'],
                               { cwd: dir, expectStatus: 1, encoding: 'buffer', timeout: 300000 });
    assert.equal(result.stdout.length, 0);
    assert.equal(result.stderr.toString(),
                 'voxeltool map: cannot write to standard output: under Node it carries text only, ' +
                 'which would corrupt the file; name a file instead\n');
  });
});
