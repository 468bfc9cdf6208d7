// The page around the viewer: picks the build this page can run (with worker
// threads where the page may share memory with workers, else without) and
// where to run the program (off the page's thread with the canvas handed
// over, so that nothing the program does holds up the page: on a thread of
// its own in the build with threads, in a worker of the page's without them;
// on the page's thread where the browser lets only that thread draw WebGL),
// gives each run its working directory
// (our data files, or the user's where given), hands it the user's input,
// shows everything the program writes, and tells in the title how it ended.
// Each run is a new instance of the program on a new canvas; a new pack ends
// the running one, as closing its window would, and starts another.
'use strict';

const DATA_FILES = ['Blocks.lua', 'Texture.png', 'AO.png'];
const ENDED_FAILING = 'voxelview: ended (status 255)';
// How long a run that was asked to close may take before a worker is ended
// without it: a program in its frame loop ends at the next frame, so only one
// that is stuck (a block script that runs on) takes longer.
const CLOSE_GRACE_MS = 1000;

const output = document.getElementById('output');
const statusLine = document.getElementById('status');
const buildLine = document.getElementById('build');
const packState = document.getElementById('pack-state');
const ourDataButton = document.getElementById('our-data');
const shot = new URLSearchParams(location.search).has('shot');

const ours = new Map();   // name -> bytes, fetched once
const theirs = new Map(); // name -> bytes, as the user gave them
let build = null;         // { script, threads, description, offPage }
let run = null;           // the running instance (see start)

function say(text) {
  statusLine.textContent = text;
}

// The page cannot run the viewer at all: it says why, and its title ends as a
// failed program's does, so no one is left watching a page that never starts.
function fail(reason) {
  say(reason);
  document.title = ENDED_FAILING;
}

async function fetchOurs() {
  await Promise.all(DATA_FILES.map(async (name) => {
    const response = await fetch('data/' + name);
    if (!response.ok) throw new Error(`cannot load data/${name}: ${response.status}`);
    ours.set(name, new Uint8Array(await response.arrayBuffer()));
  }));
}

function freshCanvas() {
  const old = document.getElementById('canvas');
  const canvas = document.createElement('canvas');
  canvas.id = 'canvas';
  canvas.width = 1024;
  canvas.height = 768;
  old.replaceWith(canvas);
  return canvas;
}

function describePack() {
  const given = DATA_FILES.filter((name) => theirs.has(name));
  ourDataButton.hidden = given.length === 0;
  packState.textContent = given.length === 0
    ? ''
    : 'Running with yours: ' + given.join(', ') +
      (given.length < DATA_FILES.length ? '; ours for the rest.' : '.');
}

// What the program tells the page, from its worker or its thread.
function programSays(current, message) {
  if (current !== run) return;
  if (message.output) {
    // Each stream has its own decoder, so a character split across writes
    // stays whole.
    for (const { stream, bytes } of message.output) {
      const text = current.decoders[stream].decode(new Uint8Array(bytes), { stream: true });
      if (text) output.append(text);
    }
  }
  if (message.frame) {
    current.frames = message.frame;
    current.yaw = message.yaw;
    current.pitch = message.pitch;
    current.pending = message.pending;
  }
  if (message.title) document.title = message.title;
  if (message.watchScript) {
    // Only a worker can be ended; on the page's thread the count hook alone
    // bounds the script.
    clearTimeout(current.scriptTimer);
    const { ms, message: fatal } = message.watchScript;
    if (current.worker) current.scriptTimer = setTimeout(() => scriptOverran(current, fatal), ms);
  }
  if (message.endScriptWatch) clearTimeout(current.scriptTimer);
  if (message.initialized) {
    current.initialized = true;
    if (current.closing) current.send({ close: true });
  }
  if (message.exit !== undefined) {
    // As a shell shows it: the desktop's exit(-1) is 255.
    document.title = `voxelview: ended (status ${message.exit & 255})`;
    say('The viewer has ended.');
    end(current);
  }
  if (message.abort !== undefined) {
    if (message.initialized) {
      output.append(`\n[the program stopped: ${message.abort}]\n`);
      document.title = 'voxelview: aborted';
    } else {
      fail(`The viewer could not start: ${message.abort}`);
    }
    end(current);
  }
}

// The block script ran past its bound where the program could not stop it:
// the run ends as the program would have ended it, with the same message on
// its standard error and status 255.
function scriptOverran(current, fatal) {
  if (current !== run || current.finished) return;
  output.append(fatal);
  document.title = ENDED_FAILING;
  say('The viewer has ended.');
  end(current);
}

// A run is over: its worker goes, and so does a captured pointer.
function end(current) {
  if (current.finished) return;
  current.finished = true;
  clearTimeout(current.scriptTimer);
  if (current.worker) current.worker.terminate();
  if (document.pointerLockElement) document.exitPointerLock();
  current.resolveEnded();
}

function start() {
  output.textContent = '';
  document.title = 'voxelview';
  const canvas = freshCanvas();
  const files = {};
  for (const name of DATA_FILES) files[name] = theirs.get(name) || ours.get(name);
  const current = {
    files, worker: null, send: null, initialized: false, closing: false, finished: false, scriptTimer: null,
    frames: 0, yaw: null, pitch: null, pending: null,
    decoders: { 1: new TextDecoder('utf-8'), 2: new TextDecoder('utf-8') },
  };
  current.ended = new Promise((resolve) => { current.resolveEnded = resolve; });
  run = current;
  say(shot ? 'Taking the first full view…' : 'Drag or click the view to look around.');
  const script = new URL(build.script, location.href).href;
  // The build with threads moves the program to a thread of its own itself;
  // the runtime stays here. The build without runs in a worker of the page's.
  if (build.offPage && !build.threads) {
    const offscreen = canvas.transferControlToOffscreen();
    current.worker = new Worker('program-worker.js');
    current.worker.onmessage = (event) => programSays(current, event.data);
    current.worker.onerror = (event) => {
      event.preventDefault();
      programSays(current, { abort: event.message || 'its worker failed', initialized: current.initialized });
    };
    current.send = (message) => current.worker.postMessage(message);
    current.worker.postMessage({ start: { script, files, shot, canvas: offscreen } }, [offscreen]);
  } else {
    const program = startProgram({ script, files, shot, canvas, programThread: build.offPage,
                                   post: (m) => programSays(current, m) });
    current.send = (message) => program.receive(message);
  }
}

// Ends the running instance as a close of its window would, then starts anew.
// An instance still loading takes the request when its runtime is up; one in
// a worker that does not end soon (a block script that runs on) is ended.
async function restart() {
  const current = run;
  if (current && !current.finished) {
    if (!current.closing) {
      current.closing = true;
      if (current.initialized) current.send({ close: true });
    }
    if (current.worker) {
      const timer = setTimeout(() => end(current), CLOSE_GRACE_MS);
      await current.ended;
      clearTimeout(timer);
    } else {
      await current.ended;
    }
  }
  start();
}

async function takePack(files) {
  const ignored = [];
  let taken = 0;
  for (const file of files) {
    const name = DATA_FILES.find((n) => n.toLowerCase() === file.name.toLowerCase());
    if (!name) {
      ignored.push(file.name);
      continue;
    }
    theirs.set(name, new Uint8Array(await file.arrayBuffer()));
    taken++;
  }
  if (ignored.length) {
    say(`Not a file of a block pack (${DATA_FILES.join(', ')}): ${ignored.join(', ')}`);
  }
  if (taken === 0) return;
  describePack();
  await restart();
}

function sendToProgram(message) {
  if (run && !run.finished && run.send) run.send(message);
}

// Escape ends the viewer (a key held down repeats; a hit is a press).
window.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && !event.repeat) sendToProgram({ escape: 1 });
});

// A finger (or a mouse with its button held) dragged on the view turns it,
// without capturing anything: the landscape follows the finger, a drag across
// the view's shown width turning it by about the width of the view in
// degrees (its field of view, 60 degrees high at 4:3, is 75 degrees wide).
// What it sends is the motion of the desktop's mouse, a degree a pixel, the
// other way round: the mouse turns the camera, a finger moves the landscape.
const DRAG_DEGREES_ACROSS = 75;
// A mouse press that moves less than this is a click, which captures the mouse.
const CLICK_SLOP_PIXELS = 4;
let press = null;      // { pointer, type, x, y, moved } of the press under way on the view
let lastPress = null;  // the press just ended, for the click that follows it

function isView(target) {
  return Boolean(target) && target.id === 'canvas';
}

document.addEventListener('pointerdown', (event) => {
  if (!isView(event.target) || press || document.pointerLockElement === event.target) return;
  if (event.pointerType === 'mouse' && event.button !== 0) return;
  press = { pointer: event.pointerId, type: event.pointerType, x: event.clientX, y: event.clientY, moved: 0 };
  event.target.setPointerCapture(event.pointerId);
});
document.addEventListener('pointermove', (event) => {
  if (!press || event.pointerId !== press.pointer) return;
  const dx = event.clientX - press.x;
  const dy = event.clientY - press.y;
  if (dx === 0 && dy === 0) return;
  press.x = event.clientX;
  press.y = event.clientY;
  press.moved += Math.abs(dx) + Math.abs(dy);
  const perPixel = DRAG_DEGREES_ACROSS / document.getElementById('canvas').getBoundingClientRect().width;
  sendToProgram({ motion: [-dx * perPixel, -dy * perPixel] });
});
for (const type of ['pointerup', 'pointercancel']) {
  document.addEventListener(type, (event) => {
    if (!press || event.pointerId !== press.pointer) return;
    lastPress = type === 'pointerup' ? press : null;
    press = null;
  });
}

// A mouse click on the view (a press that did not drag) captures the mouse,
// whose motion then turns the view as the desktop's mouse does, a degree a
// pixel.
document.addEventListener('click', (event) => {
  const pressed = lastPress;
  lastPress = null;
  const canvas = event.target;
  if (!isView(canvas) || document.pointerLockElement === canvas || !run || run.finished) return;
  if (!pressed || pressed.type !== 'mouse' || pressed.moved >= CLICK_SLOP_PIXELS) return;
  if (canvas.requestPointerLock) canvas.requestPointerLock();
});
document.addEventListener('mousemove', (event) => {
  if (document.pointerLockElement === document.getElementById('canvas')) {
    sendToProgram({ motion: [event.movementX, event.movementY] });
  }
});

// The browser takes an Escape for itself to release a captured pointer or to
// leave full screen; the page says so, and the next Escape ends the viewer.
function escapeTaken(what) {
  if (run && !run.finished) {
    say(`The browser took that Escape to ${what}: press Escape again to end the viewer, ` +
        'or click the view to look around again.');
  }
}
document.addEventListener('pointerlockchange', () => {
  if (document.pointerLockElement === document.getElementById('canvas')) {
    say('The mouse turns the view. Escape releases the pointer.');
  } else {
    escapeTaken('release the pointer');
  }
});
document.addEventListener('fullscreenchange', () => {
  if (document.fullscreenElement) {
    say('Full screen. Escape leaves it.');
  } else {
    escapeTaken('leave full screen');
  }
});

// End asks the program to close, as closing the desktop window does.
document.getElementById('end').addEventListener('click', () => sendToProgram({ close: true }));
// The view alone, scaled to the screen.
document.getElementById('full-screen').addEventListener('click', () => {
  const canvas = document.getElementById('canvas');
  const request = canvas.requestFullscreen || canvas.webkitRequestFullscreen;
  if (!request) {
    say('This browser cannot show the view on the full screen.');
    return;
  }
  Promise.resolve(request.call(canvas)).catch((error) => say(`No full screen: ${error.message || error}`));
});

// An error that escapes the program's threads (the runtime rethrows them
// here) ends the run as an abort would, rather than leaving it silent.
window.addEventListener('error', (event) => {
  if (run && !run.finished && run.initialized && !run.worker) {
    programSays(run, { abort: event.message || String(event.error), initialized: true });
  }
});

// Leaving the page is the window's close request.
window.addEventListener('beforeunload', () => sendToProgram({ close: true }));

document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  takePack(Array.from(event.dataTransfer.files)).catch(showError);
});
document.getElementById('pack-files').addEventListener('change', (event) => {
  takePack(Array.from(event.target.files)).catch(showError);
  event.target.value = '';
});
ourDataButton.addEventListener('click', () => {
  theirs.clear();
  describePack();
  restart().catch(showError);
});

function showError(error) {
  const text = String(error && error.message ? error.message : error);
  // Before the program runs, an error means it never will.
  if (run === null) fail(text); else say(text);
}

// Whether this browser lets the page share WebAssembly memory with a worker,
// as the build with threads does when it starts them. An isolated page may
// still be refused (WebKit's GTK and WPE ports leave shared memory off), so
// the page tries it rather than trusting crossOriginIsolated.
function canShareMemory() {
  if (typeof SharedArrayBuffer !== 'function') return false;
  let worker = null;
  try {
    const memory = new WebAssembly.Memory({ initial: 1, maximum: 1, shared: true });
    worker = new Worker(URL.createObjectURL(new Blob([''], { type: 'text/javascript' })));
    worker.postMessage(memory);
    return true;
  } catch {
    return false;
  } finally {
    if (worker) worker.terminate();
  }
}

// Whether a worker can draw WebGL 2 on a canvas handed to it: where it cannot
// (WebKitGTK), the program runs on the page's thread.
async function workersDrawWebGL2() {
  if (typeof OffscreenCanvas !== 'function' ||
      typeof HTMLCanvasElement.prototype.transferControlToOffscreen !== 'function') {
    return false;
  }
  const probe = 'postMessage(!!new OffscreenCanvas(1, 1).getContext("webgl2"));';
  const url = URL.createObjectURL(new Blob([probe], { type: 'text/javascript' }));
  let worker = null;
  try {
    worker = new Worker(url);
    return await new Promise((resolve) => {
      worker.onmessage = (event) => resolve(event.data === true);
      worker.onerror = () => resolve(false);
      // A worker that never answers cannot be trusted to draw either.
      setTimeout(() => resolve(false), 10000);
    });
  } catch {
    return false;
  } finally {
    if (worker) worker.terminate();
    URL.revokeObjectURL(url);
  }
}

// Without isolation from a server that can be reached securely, the isolation
// worker gives it from the page's second load on; it is asked for once per
// tab, so a browser that will not let it isolate the page runs the build
// without threads instead of reloading for ever.
function mayIsolate() {
  return 'serviceWorker' in navigator && self.isSecureContext &&
         !sessionStorage.getItem('voxelview: isolation worker asked');
}

async function isolate() {
  sessionStorage.setItem('voxelview: isolation worker asked', '1');
  say('Setting up the page (its server does not isolate it)…');
  await navigator.serviceWorker.register('isolation-worker.js');
  await navigator.serviceWorker.ready;
  location.reload();
}

// The build this page runs, and why not the one with threads.
function chooseBuild() {
  let why = null;
  if (!self.isSecureContext) why = 'this page is not served securely';
  else if (!self.crossOriginIsolated) why = 'its server sends no isolation headers';
  else if (!canShareMemory()) why = 'this browser shares no memory with workers';
  return why === null
    ? { script: 'voxelview.js', threads: true, description: 'with eight worker threads' }
    : { script: 'voxelview-nothreads.js', threads: false, description: `without worker threads: ${why}` };
}

function loadScript(source) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = source;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load ${source}`));
    document.body.append(script);
  });
}

async function main() {
  if (typeof WebAssembly !== 'object') {
    fail('This browser runs no WebAssembly, so it cannot run the viewer.');
    return;
  }
  if (!self.crossOriginIsolated && mayIsolate()) {
    await isolate();
    return;
  }
  build = chooseBuild();
  build.offPage = await workersDrawWebGL2();
  buildLine.textContent = `(${build.description})`;
  // A worker of the page's loads the program as it starts; else the page does.
  const scripts = build.offPage && !build.threads ? [] : [loadScript(build.script), loadScript('program.js')];
  await Promise.all([...scripts, fetchOurs()]);
  start();
}

main().catch(showError);
