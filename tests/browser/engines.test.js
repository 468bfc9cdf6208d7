// The page in every browser engine Debian ships, and in both builds: with
// worker threads where the page may share memory with workers, and without
// where it may not. VX_ENGINE_CASE names the case (tests/browser/CMakeLists.txt
// makes one test of each); Chromium with threads is the other suites' own.
//
// In each: the page runs the build it should and says why; index.html?shot
// shows the desktop shot's picture; Escape ends the program with status 0; a
// dropped pack whose Blocks.lua is broken shows the desktop's message and ends
// with status 255; no page error.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const support = require('./support');
const engines = require('./engines');

const BROKEN_SCRIPT = 'Blocks = {\n  { ID = 1,\n';

const name = process.env.VX_ENGINE_CASE;
const c = engines.CASES[name];
if (!c) throw new Error(`VX_ENGINE_CASE must name one of ${Object.keys(engines.CASES).join(', ')}, not ${name}`);

// The sky (the top quarter, the clear colour in the desktop's picture) within
// one level, and 97 % of all pixels within 8 levels in every channel.
function assertDesktopPicture(desktop, web) {
  const overall = support.comparePictures(desktop, web, 8);
  const skyRows = desktop.height / 4;
  let skyWorst = 0;
  for (let i = 0; i < desktop.width * skyRows; i++) {
    for (let k = 0; k < 3; k++) {
      skyWorst = Math.max(skyWorst, Math.abs(web.data[4 * i + k] - desktop.data[4 * i + k]));
    }
  }
  console.log(`${name}: pixels within 8 levels: ${(100 * overall.within).toFixed(2)} % ` +
              `(largest difference ${overall.maxDifference}); sky: largest difference ${skyWorst}`);
  assert.ok(overall.within >= 0.97, `only ${(100 * overall.within).toFixed(2)} % within 8 levels`);
  assert.ok(skyWorst <= 1, `the sky differs by ${skyWorst} levels`);
}

test(`the page in ${name}`, async () => {
  const dir = support.temporaryDirectory(`engine-${name}`);
  const desktop = await support.desktopShot(path.join(dir, 'desktop.png'));
  const scriptDir = support.temporaryDirectory('script');
  fs.writeFileSync(path.join(scriptDir, 'Blocks.lua'), BROKEN_SCRIPT);
  const brokenOutput = support.run(path.join(support.BUILD, 'tools', 'voxeltool'), ['blocks'],
                                   { cwd: scriptDir, expectStatus: 255 });

  const server = await support.startServer({ isolation: c.isolation });
  const browser = await engines.launch(c.engine, c.options || {});
  try {
    const page = await browser.open(engines.caseUrl(c, server, 'index.html?shot'));
    const started = Date.now();
    await page.waitForTitle(/^voxelview: shot ready$/);
    console.log(`${name}: shot ready ${Date.now() - started} ms after the page's load`);
    assert.equal(await page.evaluate(() => document.getElementById('build').textContent), c.build);
    const web = await page.canvasPixels();
    support.keepPicture(`engine-${name}.png`, web);
    assertDesktopPicture(desktop, web);

    await page.pressEscape();
    await page.waitForTitle(/^voxelview: ended \(status 0\)$/, 60000);

    await support.dropBlocksLua(page, BROKEN_SCRIPT);
    await page.waitForTitle(/^voxelview: ended \(status 255\)$/);
    assert.equal(await page.evaluate(() => document.getElementById('output').textContent),
                 brokenOutput.stdout + brokenOutput.stderr);
    assert.equal(await page.evaluate(() => document.getElementById('pack-state').textContent),
                 'Running with yours: Blocks.lua; ours for the rest.');
    assert.deepEqual(await page.errors(), [], 'the page had errors');
  } finally {
    await browser.close();
    await server.close();
  }
});
