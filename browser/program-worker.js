// The worker the page runs the viewer in, so that the page's own thread stays
// free for the user whatever the program does: its first message names the
// build's script and brings the data files and the canvas (an OffscreenCanvas);
// the rest are the user's input. What the program tells the page goes back as
// messages (see program.js).
'use strict';

let program = null;

self.onmessage = (event) => {
  const message = event.data;
  if (message.start) {
    importScripts(message.start.script, 'program.js');
    program = startProgram({ ...message.start, post: (reply) => self.postMessage(reply) });
  } else if (program) {
    program.receive(message);
  }
};
