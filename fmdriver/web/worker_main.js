// The worker's script around the driver: calls from the page are answered one
// by one, the music is paced by a timer while it plays (the worker sleeps
// otherwise), each status value goes to the page, and the audio, as float
// stereo at the page's audio rate, goes to the page's audio worklet through
// the port the page hands over. Under Node the same program renders a song:
//   node driver-worker.js --render IN.cmf OUT.wav
(function () {
  // The wasm compiles synchronously, so the runtime may be up already.
  function whenReady(start) {
    if (runtimeInitialized) start();
    else Module.onRuntimeInitialized = start;
  }
  var isNode = typeof process === 'object' && process.versions && process.versions.node;

  if (isNode) {
    Module.driverStatus = function () {};
    whenReady(function () {
      var args = process.argv.slice(2);
      if (args.length !== 3 || args[0] !== '--render') {
        process.stderr.write('usage: node driver-worker.js --render IN.cmf OUT.wav\n');
        process.exit(2);
      }
      var fs = require('fs');
      var song;
      try {
        song = fs.readFileSync(args[1]);
      } catch (error) {
        process.stderr.write('sbfmdrv.com: ' + args[1] + ': cannot be read\n');
        process.exit(1);
      }
      FS.writeFile('/in.cmf', song);
      var code = _verbora_driver_render_file(allocateUTF8('/in.cmf'), allocateUTF8('/out.wav'));
      if (code === 0) fs.writeFileSync(args[2], FS.readFile('/out.wav'));
      process.exit(code);
    });
    return;
  }

  var ready = false;
  var waiting = [];
  var audioPort = null;
  var timer = 0;
  var last = 0;
  var rate = 49716;
  var block = 0;
  var blockFrames = 0;
  var paused = false;  // the page's tab is hidden: the song holds its place

  Module.driverStatus = function (value) {
    postMessage({ status: value });
  };

  function call(message) {
    var payload = message.payload || new Uint8Array(0);
    var address = payload.length ? _malloc(payload.length) : 0;
    if (address) HEAPU8.set(payload, address);
    var ax = _verbora_driver_call(message.bx, message.ax, message.cx, address, payload.length);
    if (address) _free(address);
    postMessage({ reply: ax, id: message.id });
    pace();
  }

  function pace() {
    if (paused || timer || !_verbora_driver_active()) return;
    last = performance.now();
    timer = setInterval(tick, 20);
  }

  function tick() {
    if (!_verbora_driver_active()) {
      clearInterval(timer);
      timer = 0;
      return;
    }
    var now = performance.now();
    var frames = Math.round((now - last) * rate / 1000);
    if (frames <= 0) return;
    if (frames > rate / 4) {  // the worker was held up: skip ahead, not catch up
      frames = Math.round(rate / 4);
      last = now;
    } else {
      last += frames * 1000 / rate;
    }
    if (frames > blockFrames) {
      if (block) _free(block);
      block = _malloc(frames * 4);
      blockFrames = frames;
    }
    HEAP16.fill(0, block >> 1, (block >> 1) + frames * 2);
    _verbora_driver_render(block, frames);
    if (!audioPort) return;
    var samples = new Float32Array(frames * 2);
    for (var i = 0; i < frames * 2; ++i) samples[i] = HEAP16[(block >> 1) + i] / 32768;
    audioPort.postMessage(samples, [samples.buffer]);
  }

  function handle(message) {
    if (message.audioPort) {
      audioPort = message.audioPort;
      audioPort.postMessage({ rate: rate });
    } else if (message.call) {
      call(message.call);
    } else if ('paused' in message) {
      paused = message.paused;
      if (paused && timer) {
        clearInterval(timer);
        timer = 0;
      }
      pace();
    }
  }

  self.onmessage = function (event) {
    if (ready) handle(event.data);
    else waiting.push(event.data);
  };

  whenReady(function () {
    ready = true;
    // The page names its audio device's rate: driver-worker.js?rate=48000.
    var asked = Number(new URLSearchParams(self.location.search).get('rate')) || 0;
    rate = _verbora_driver_set_rate(asked);
    waiting.forEach(handle);
    waiting = [];
    postMessage({ ready: true });
  });
})();
