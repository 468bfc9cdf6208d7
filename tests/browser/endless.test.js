// A block script that never ends, in the page: in both builds (with threads,
// and without, as a page opened by a name that is not secure runs it), each
// kind of endless script ends after the bound with the desktop's message and
// status 255, and the page answers all the while; "Use our data again"
// replaces such a script within the bound.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const support = require('./support');
const engines = require('./engines');

// The bound, its grace, and room for a busy machine.
const BOUND_MS = 5000 + 500 + 10000;

const SCRIPTS = [
  { name: 'a plain endless loop', script: 'while true do end\n' },
  { name: 'a loop that catches every error',
    script: 'while true do pcall(function() while true do end end) end\n' },
  { name: 'a loop that removed the debug hooks', script: 'print("no hooks")\ndebug.sethook()\nwhile true do end\n' },
  { name: 'a pattern that never ends matching, in C',
    script: 'print("matching")\nlocal s = string.rep("a", 40)\n' +
            'while true do s:find(string.rep("a*", 40) .. "b") end\n' },
];

// What the desktop writes for `script`, as voxeltool blocks loads it.
function desktopOutput(script) {
  const dir = support.temporaryDirectory('endless');
  fs.writeFileSync(path.join(dir, 'Blocks.lua'), script);
  const result = support.run(path.join(support.BUILD, 'tools', 'voxeltool'), ['blocks'],
                             { cwd: dir, expectStatus: 255, timeout: 60000 });
  return result.stdout + result.stderr;
}

// Drops `script` on the page as Blocks.lua and waits for the run it starts.
async function drop(page, script) {
  await support.dropBlocksLua(page, script);
  await page.waitFor((text) => run && !run.finished && run.initialized &&
                               new TextDecoder().decode(run.files['Blocks.lua']) === text, 60000, script);
}

// Asks the page something every 100 ms until `done`, and gives the times the
// page took to answer, in ms.
async function answerTimes(page, done) {
  const times = [];
  while (!(await done())) {
    const start = Date.now();
    await page.evaluate(() => document.getElementById('our-data').hidden);
    times.push(Date.now() - start);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return times;
}

for (const caseName of ['chromium', 'chromium_nothreads']) {
  const c = engines.CASES[caseName];
  test(`endless block scripts in ${caseName}`, async (t) => {
    const server = await support.startServer({ isolation: c.isolation });
    const browser = await engines.launch(c.engine, c.options || {});
    t.after(async () => {
      await browser.close();
      await server.close();
    });
    const page = await browser.open(engines.caseUrl(c, server, 'index.html'));
    await page.waitFor(() => run !== null && run.initialized, support.PAGE_DEADLINE_MS);
    assert.equal(await page.evaluate(() => document.getElementById('build').textContent), c.build);

    for (const s of SCRIPTS) {
      await t.test(s.name, async () => {
        const expected = desktopOutput(s.script);
        await drop(page, s.script);
        const started = Date.now();
        const ended = () => page.evaluate(() => run.finished);
        const times = await answerTimes(page, ended);
        const took = Date.now() - started;
        console.log(`${caseName}, ${s.name}: ended after ${took} ms; the page answered in ` +
                    `${support.median(times)} ms (median), ${Math.max(...times)} ms at most, ${times.length} times`);
        assert.equal(await page.title(), 'voxelview: ended (status 255)');
        assert.equal(await page.evaluate(() => document.getElementById('output').textContent), expected);
        assert.ok(took < BOUND_MS, `ended only after ${took} ms`);
        // A page that stopped answering would have kept a question waiting
        // for as long as the script ran.
        assert.ok(Math.max(...times) < 2500, `the page once took ${Math.max(...times)} ms to answer`);
      });
    }

    await t.test('"Use our data again" replaces a script that runs on', async () => {
      await drop(page, SCRIPTS[2].script);
      const asked = Date.now();
      await page.evaluate(() => document.getElementById('our-data').click());
      // Our data's run starts and draws.
      await page.waitFor(() => !run.finished && run.frames > 0 &&
                               document.getElementById('pack-state').textContent === '', BOUND_MS);
      const took = Date.now() - asked;
      console.log(`${caseName}: our data ran again ${took} ms after it was asked for`);
      assert.ok(took < BOUND_MS, `our data ran only after ${took} ms`);
    });
    assert.deepEqual(await page.errors(), [], 'the page had errors');
  });
}
