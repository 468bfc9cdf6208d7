// The page on a phone and on any screen: the view fits a phone-sized page
// held either way, 4:3 kept; a finger dragged on it turns the camera (the
// landscape follows the finger, about 75 degrees across the view's width),
// through the same motion as the mouse, pitch within +-90; End ends the
// program as closing its window would; full screen shows the view alone, and
// leaving it is announced, the next Escape ending the program.
'use strict';

const assert = require('node:assert/strict');
const test = require('node:test');
const support = require('./support');

const DEGREES_ACROSS = 75;

// Looked up and measured in one step: a page starting its program replaces
// the canvas, and the one found a moment before would measure 0 x 0.
async function viewBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
}

// Waits until the camera's yaw and pitch are about these: the camera turns
// by whole degrees, keeping the rest of a drag (less than one) for the next.
async function waitForAngles(page, yaw, pitch) {
  try {
    await page.waitForFunction((y, p) => Math.abs(run.yaw - y) < 2 && Math.abs(run.pitch - p) < 2,
                               { timeout: 60000, polling: 50 }, yaw, pitch);
  } catch (error) {
    throw new Error(`the camera turned to ${await page.evaluate(() => [run.yaw, run.pitch])}, ` +
                    `not to about [${yaw}, ${pitch}]`);
  }
}

// A finger dragged from `from` by (dx, dy), in steps, as a touch screen sends it.
async function drag(page, from, dx, dy, steps = 8) {
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= steps; i++) await page.touchscreen.touchMove(from.x + dx * i / steps, from.y + dy * i / steps);
  await page.touchscreen.touchEnd();
}

test('the page on phones and other screens', async (t) => {
  const server = await support.startServer();
  const browser = await support.launchBrowser();
  t.after(async () => {
    await browser.close();
    await server.close();
  });

  await t.test('the view fits a phone held either way, 4:3 kept', async () => {
    for (const [width, height] of [[390, 844], [844, 390], [1280, 1000]]) {
      const page = await support.openPage(browser);
      await page.setViewport({ width, height, isMobile: width < 1000, hasTouch: width < 1000 });
      await page.goto(server.url('index.html'));
      const box = await viewBox(page);
      const what = `on ${width} x ${height}: ${JSON.stringify(box)}`;
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height, what);
      assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, what);
      // As large as the page lets it be, and never larger than its buffer.
      assert.ok(box.width === 1024 || box.width >= Math.min(width, (height - 16) * 4 / 3) - 20, what);
      assert.deepEqual(await page.$eval('#canvas', (c) => [c.width, c.height]), [1024, 768]);
      support.assertNoErrors(page);
      await page.close();
    }
  });

  await t.test('a finger turns the view, End ends the program', async () => {
    const page = await support.openPage(browser);
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.goto(server.url('index.html'));
    await support.waitForProgram(page);
    await page.waitForFunction(() => run.frames > 0, { timeout: support.PAGE_DEADLINE_MS, polling: 100 });
    const box = await viewBox(page);
    const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    assert.deepEqual(await page.evaluate(() => [run.yaw, run.pitch]), [90, 0]);

    // A third of the width to the right: the landscape follows, so the camera
    // turns left by a third of 75 degrees.
    await drag(page, centre, box.width / 3, 0);
    const yaw = 90 - DEGREES_ACROSS / 3;
    await waitForAngles(page, yaw, 0);
    // Down by a fifth of the height: the camera looks up, by the same degrees
    // a pixel as across.
    const pitch = DEGREES_ACROSS * (box.height / 5) / box.width;
    await drag(page, centre, 0, box.height / 5);
    await waitForAngles(page, yaw, pitch);
    // Far down: the pitch stops at +90, and back up it follows at once.
    await drag(page, { x: centre.x, y: box.y + 2 }, 0, box.height - 4);
    await drag(page, { x: centre.x, y: box.y + 2 }, 0, box.height - 4);
    await waitForAngles(page, yaw, 90);
    // The pitch may have stopped before the program read the whole drag;
    // two more frames have read the rest, which would otherwise cancel part
    // of the way back.
    await support.waitForFrames(page, 2);
    assert.equal(await page.evaluate(() => run.pitch), 90);
    await drag(page, centre, 0, -box.height / 5);
    await waitForAngles(page, yaw, 90 - pitch);
    // No capture came of the touches.
    assert.equal(await page.evaluate(() => document.pointerLockElement), null);

    await page.evaluate(() => {
      window.endClicks = 0;
      document.getElementById('end').addEventListener('click', () => window.endClicks++);
    });
    const framesAtTap = await page.evaluate(() => run.frames);
    await page.tap('#end');
    try {
      await support.waitForTitle(page, /^voxelview: ended \(status 0\)$/, 60000);
    } catch (error) {
      // Whether the tap was lost or the program stopped taking its input.
      const [clicks, frames] = await page.evaluate(() => [window.endClicks, run.frames]);
      throw new Error(`${error.message}; End clicked ${clicks} times; frames ${framesAtTap} at the tap, ` +
                      `${frames} at the end of the wait`);
    }
    support.assertNoErrors(page);
    await page.close();
  });

  await t.test('full screen and back: leaving it is said, and the next Escape ends the program', async () => {
    const page = await support.openPage(browser, server.url('index.html'));
    await support.waitForProgram(page);
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('canvas'),
                               { timeout: 30000 });
    // As the browser does with the Escape it keeps for itself.
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(
        () => /leave full screen: press Escape again to end/.test(document.getElementById('status').textContent),
        { timeout: 30000 });
    assert.equal(await page.title(), 'voxelview');
    await page.keyboard.press('Escape');
    await support.waitForTitle(page, /^voxelview: ended \(status 0\)$/, 60000);
    support.assertNoErrors(page);
    await page.close();
  });
});
