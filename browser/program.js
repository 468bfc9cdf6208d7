// One run of the viewer: the page's side of it, on the thread that holds the
// program's runtime (the page's own, or a worker the page runs the build
// without threads in). It makes the program's instance (createVoxelview, from
// the build's script, loaded before this runs), gives it its working
// directory, its canvas and its link to the page (Module.link, see
// platform/BrowserPlatform), hands it the page's input through receive(), and
// tells the page through `post` what the program writes, each frame it shows,
// its title and its end.
'use strict';

const WORKING_DIRECTORY = '/voxelview';

// script: the build's script by absolute URL (the build with threads starts
// its threads from it); files: name -> bytes for the working directory; shot:
// index.html?shot; canvas: a canvas or an OffscreenCanvas; programThread: the
// build with threads runs the program on a thread of its own, which the
// canvas is handed to.
function startProgram({ script, files, shot, canvas, programThread, post }) {
  // Input that came before the program could take it.
  let early = [];
  let frames = 0;
  let initialized = false;
  let finished = false;

  // Both streams' bytes in the order written, handed over once the program
  // yields (or ends), so that a line does not cost a message a byte.
  let output = [];
  let flushQueued = false;
  const flush = () => {
    flushQueued = false;
    if (output.length === 0) return;
    post({ output });
    output = [];
  };
  const sink = (stream) => (byte) => {
    if (byte === null || byte === undefined) return;
    const last = output[output.length - 1];
    if (last && last.stream === stream) last.bytes.push(byte);
    else output.push({ stream, bytes: [byte] });
    // A whole line goes at once: a program stuck in its next call (a block
    // script the page ends) has shown what it wrote before.
    if (byte === 10) flush();
    else if (!flushQueued) {
      flushQueued = true;
      setTimeout(flush, 0);
    }
  };

  const give = (message) => {
    if (message.escape) for (let n = 0; n < message.escape; n++) module._voxelview_input_escape();
    if (message.motion) module._voxelview_input_motion(message.motion[0], message.motion[1]);
    if (message.close) module._voxelview_input_close();
  };

  const ended = (status) => {
    if (finished) return;
    finished = true;
    flush();
    post({ exit: status });
  };

  const module = {
    shot,
    canvas,
    programThread,
    mainScriptUrlOrBlob: script,
    link: {
      frameShown() {
        frames++;
        post({
          frame: frames, yaw: module._voxelview_camera_yaw(), pitch: module._voxelview_camera_pitch(),
          pending: module._voxelview_pending_chunks(),
        });
      },
      setTitle(title) {
        flush();
        post({ title });
      },
      // The block script may run on where the program cannot stop it: the page
      // ends the run `ms` from now with `message`, unless the watch ends first.
      watchScript(ms, message) {
        flush();
        post({ watchScript: { ms, message } });
      },
      endScriptWatch() {
        post({ endScriptWatch: true });
      },
    },
    preRun: [(m) => {
      m.FS.mkdir(WORKING_DIRECTORY);
      for (const [name, bytes] of Object.entries(files)) m.FS.writeFile(`${WORKING_DIRECTORY}/${name}`, bytes);
      m.FS.chdir(WORKING_DIRECTORY);
      m.FS.init(null, sink(1), sink(2));
    }],
    onRuntimeInitialized: () => {
      initialized = true;
      for (const message of early) give(message);
      early = null;
      post({ initialized: true });
    },
    onExit: (status) => ended(status),
    // Every exit passes here, and so does main's return to the browser at the
    // program's first wait, with the runtime kept alive for what follows. An
    // exit from the program's own thread reaches this thread as a call it
    // serves for that thread, with the runtime kept alive for the thread, so
    // onExit never comes: the page ends the program's threads, and nothing
    // may unwind this thread's stack, which is not the program's.
    quit: (status, toThrow) => {
      if (programThread && module.keepRuntimeAlive()) {
        ended(status);
        // What a thread does while it is being ended is no error of the page's.
        for (const worker of module.PThread.runningWorkers) worker.onerror = () => {};
        module.PThread.terminateAllThreads();
        return;
      }
      throw toThrow;
    },
    onAbort: (what) => {
      // The runtime may abort again on its way out: the first says why.
      if (finished) return;
      finished = true;
      flush();
      post({ abort: String(what), initialized });
    },
  };
  // An instance that cannot even be made has neither exited nor aborted.
  createVoxelview(module).catch((error) => {
    if (finished) return;
    finished = true;
    flush();
    post({ abort: String(error && error.message ? error.message : error), initialized });
  });

  return {
    receive(message) {
      if (finished) return;
      if (initialized) give(message);
      else early.push(message);
    },
  };
}
