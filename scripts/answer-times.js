// node scripts/answer-times.js [--rounds N] [--targets LIST] [--site DIR]...:
// how soon the page answers a script call (what its controls and the drop
// zone need) while the program starts, flies, and runs a block script that
// never ends, in Chromium (headless, software WebGL) with and without
// threads.
//
// Each round opens index.html?shot and asks the page something every 100 ms
// until its first full view ("start"); then index.html, asking until 300
// frames of flight have passed after as many frames as the first full view
// took ("flight"); then drops a Blocks.lua that loops for ever on that page
// and asks until the program has ended ("endless script", with how long that
// took and the title it ended with). An answer's time is the round trip of
// one call from here, as a test or a user's click would wait for it.
//
// --rounds: how many (1); --targets: comma-separated cases of
// tests/browser/engines.js on Chromium (chromium,chromium_nothreads);
// --site: build-web/site/ unless told, each in turn to compare builds. Needs
// ./test and ./web --build-only built first.
'use strict';

const path = require('node:path');

const ROOT = path.join(__dirname, '..');
process.env.VX_SOURCE ||= ROOT;
process.env.VX_BUILD ||= path.join(ROOT, 'build');
process.env.VX_WEB_BUILD ||= path.join(ROOT, 'build-web');
process.env.VX_NODE_MODULES ||= path.join(process.env.VX_BUILD, 'tests', 'browser', 'npm', 'node_modules');
const support = require('../tests/browser/support.js');
const engines = require('../tests/browser/engines.js');

const FLIGHT_FRAMES = 300;
const DEADLINE_MS = 900000;
const ENDLESS = 'while true do end\n';

function parseArguments(argv) {
  const options = { rounds: 1, sites: [], targets: ['chromium', 'chromium_nothreads'] };
  const usage = () => {
    console.error('usage: node scripts/answer-times.js [--rounds N] [--targets LIST] [--site DIR]...');
    process.exit(2);
  };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    if (argv[i] === '--rounds' && /^[1-9][0-9]*$/.test(value || '')) {
      options.rounds = Number(value);
    } else if (argv[i] === '--site' && value) {
      options.sites.push(path.resolve(value));
    } else if (argv[i] === '--targets' && value) {
      options.targets = value.split(',');
      for (const t of options.targets) {
        if ((engines.CASES[t] || {}).engine !== 'chromium') {
          console.error(`answer-times: not a Chromium case: ${t}`);
          usage();
        }
      }
    } else {
      usage();
    }
    i++;
  }
  if (options.sites.length === 0) options.sites.push(support.SITE);
  return options;
}

const { rounds, sites, targets } = parseArguments(process.argv.slice(2));

const { median } = support;

// What the page is at: its title, whether its program has ended, and the
// frames it has drawn. A site built while the program ran on the page's own
// thread counts its frames in the module instead.
function pageState() {
  const current = typeof run !== 'undefined' ? run : null;
  let frames = null;
  if (current && current.initialized) {
    frames = current.frames !== undefined ? current.frames : current.module._voxelview_frames_drawn();
  }
  return { title: document.title, finished: !!(current && current.finished), frames };
}

// Asks the page for its state every 100 ms until `done(state)`; the round
// trip of each call, in ms, goes to `times(state)`'s list.
async function ask(page, done, times) {
  const deadline = Date.now() + DEADLINE_MS;
  for (;;) {
    const start = Date.now();
    const state = await page.evaluate(pageState);
    times(state).push(Date.now() - start);
    if (done(state)) return state;
    if (Date.now() > deadline) throw new Error(`the page came to ${JSON.stringify(state)} only`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function round(browser, url) {
  const start = [];
  const shotPage = await support.openPage(browser);
  await shotPage.goto(url('index.html?shot'), { waitUntil: 'domcontentloaded' });
  const shot = await ask(shotPage, (s) => s.title === 'voxelview: shot ready', () => start);
  await shotPage.close();

  const loading = [];
  const flight = [];
  const page = await support.openPage(browser);
  await page.goto(url('index.html'), { waitUntil: 'domcontentloaded' });
  const last = shot.frames + FLIGHT_FRAMES;
  await ask(page, (s) => s.frames !== null && s.frames >= last,
            (s) => (s.frames !== null && s.frames > shot.frames ? flight : loading));

  const endless = [];
  await support.dropBlocksLua(page, ENDLESS);
  const dropped = Date.now();
  // The dropped pack's run has begun once the title no longer tells of our
  // data's; it has ended when its title says so.
  const ended = await ask(page, (s) => s.finished && /ended/.test(s.title), () => endless);
  const endedMs = Date.now() - dropped;
  await page.close();
  return { start, loading, flight, endless, endedMs, title: ended.title };
}

function figures(times) {
  return `${String(median(times)).padStart(6)} ${String(Math.max(...times)).padStart(6)} ` +
         `${String(times.length).padStart(5)}`;
}

async function main() {
  const servers = { true: [], false: [] };
  for (const site of sites) {
    for (const isolation of [true, false]) servers[isolation].push(await support.startServer({ site, isolation }));
  }
  const options = Object.values(engines.CASES).filter((k) => k.engine === 'chromium')
    .reduce((all, k) => [...all, ...((k.options || {}).args || [])], []);
  const browser = await engines.launch('chromium', { args: options });
  try {
    console.log('ms a call to the page waited for its answer: median, worst, and how many calls');
    sites.forEach((site, n) => { if (sites.length > 1) console.log(`site ${n + 1}: ${site}`); });
    console.log(`${''.padEnd(30)} ${'start'.padStart(18)} ${'loading'.padStart(18)} ` +
                `${'flight'.padStart(18)} ${'endless script'.padStart(18)}   ended after`);
    for (let r = 0; r < rounds; r++) {
      for (const t of targets) {
        const c = engines.CASES[t];
        for (let n = 0; n < sites.length; n++) {
          const server = servers[c.isolation][n];
          const result = await round(browser.puppeteer, (page) => engines.caseUrl(c, server, page));
          const name = sites.length === 1 ? t : `${t} site ${n + 1}`;
          console.log(`${name.padEnd(30)} ${figures(result.start)} ${figures(result.loading)} ` +
                      `${figures(result.flight)} ${figures(result.endless)}   ${result.endedMs} ms, ` +
                      `"${result.title}"`);
        }
      }
    }
  } finally {
    await browser.close();
    for (const server of [...servers.true, ...servers.false]) await server.close();
  }
}

main().catch((error) => {
  console.error(`answer-times: ${error.stack || error}`);
  process.exit(1);
});
