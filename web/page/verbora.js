// The page around the game: the canvas at the largest whole scale that fits,
// keyboard and mouse events queued for the program, the speaker's audio
// worklet, full screen and the screenshot button. The program reaches this
// through Module.verbora (see library_page.js in the source tree).
'use strict';

(function () {
  var canvas = document.getElementById('screen');
  var message = document.getElementById('message');
  var context = canvas.getContext('2d', { alpha: false });
  context.imageSmoothingEnabled = false;
  var image = context.createImageData(640, 480);
  var imageWords = new Uint32Array(image.data.buffer);
  var paletteWords = new Uint32Array(16);
  var scale = 1;
  var shown = false;

  // ---- Layout: a whole scale, centred on black.
  function layout() {
    var box = document.fullscreenElement ? { w: screen.width, h: screen.height }
                                          : { w: window.innerWidth, h: window.innerHeight };
    scale = Math.max(1, Math.floor(Math.min(box.w / 640, box.h / 480)));
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
    canvas.style.left = Math.max(0, Math.floor((window.innerWidth - 640 * scale) / 2)) + 'px';
    canvas.style.top = Math.max(0, Math.floor((window.innerHeight - 480 * scale) / 2)) + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(function () {});
  }

  // ---- Waiting: the program sleeps until a deadline or the next event.
  var wake = null;
  var wakeTimer = 0;
  var channel = new MessageChannel();
  var quickWakes = [];
  channel.port1.onmessage = function () {
    var resume = quickWakes.shift();
    if (resume) resume();
  };
  function resumeProgram() {
    if (!wake) return;
    var resume = wake;
    wake = null;
    clearTimeout(wakeTimer);
    resume();
  }
  function queueEvent(event) {
    verbora.events.push(event);
    verbora.settled = false;
    if (wake) Promise.resolve().then(resumeProgram);
  }

  // ---- Speaker: a square wave in an audio worklet, each change placed at
  // the sample that matches the time the program made it.
  var audio = null;
  var speakerNode = null;
  var audioOffset = null;  // audio clock minus page clock, in seconds
  var lastHertz = 0;
  var silenceTimer = 0;
  var audioLead = 0.04;
  var audioModule = null;
  var oscillator = null;  // the speaker where there is no audio worklet
  function startAudio() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (audio || !Context) return;
    audio = new Context({ latencyHint: 'interactive' });
    if (!window.AudioWorkletNode || !audio.audioWorklet) {
      startOscillator('this browser has no AudioWorklet');
      return;
    }
    audioModule = audio.audioWorklet.addModule('audio-worklet.js');
    audioModule.then(function () {
      speakerNode = new AudioWorkletNode(audio, 'verbora-speaker', { outputChannelCount: [2] });
      speakerNode.port.onmessage = function (e) { verbora.speakerPlayed.push(e.data); };
      speakerNode.connect(audio.destination);
      if (lastHertz) sendTone(lastHertz);
      else restAudioSoon();
    }).catch(function (error) {
      speakerNode = null;
      startOscillator('the AudioWorklet did not load (' + error + ')');
    });
  }
  // The fallback: a square-wave oscillator whose pitch and gain change at
  // the scheduled times; the speaker sounds, the FM music stays silent.
  function startOscillator(why) {
    notice('sound: ' + why + '; the speaker plays through an oscillator, without FM music');
    oscillator = { tone: audio.createOscillator(), gain: audio.createGain() };
    oscillator.tone.type = 'square';
    oscillator.gain.gain.value = 0;
    oscillator.tone.connect(oscillator.gain);
    oscillator.gain.connect(audio.destination);
    oscillator.tone.start();
    if (lastHertz) sendTone(lastHertz);
    else restAudioSoon();
  }
  function notice(text) {
    verbora.notices.push(text);
    console.warn('Verbora: ' + text);
  }
  function sendTone(hertz) {
    if (!speakerNode && !oscillator) return;
    if (audio.state !== 'running') audio.resume();
    var now = performance.now() / 1000;
    var earliest = audio.currentTime + audioLead;
    var at = audioOffset === null ? -1 : now + audioOffset;
    if (at < earliest || at > earliest + 0.25) {
      audioOffset = earliest - now;
      at = earliest;
    }
    var frame = Math.round(at * audio.sampleRate);
    if (speakerNode) {
      speakerNode.port.postMessage({ frame: frame, hertz: hertz });
    } else {
      if (hertz > 0) oscillator.tone.frequency.setValueAtTime(hertz, at);
      oscillator.gain.gain.setValueAtTime(hertz > 0 ? 0.12 : 0, at);
      if (hertz > 0) verbora.speakerPlayed.push({ hertz: hertz, frame: frame });
    }
    if (hertz === 0) restAudioSoon();
  }
  // A silent speaker with no music lets the audio device rest after a while
  // (a running audio context costs CPU even when it plays silence).
  function restAudioSoon() {
    clearTimeout(silenceTimer);
    silenceTimer = setTimeout(function () {
      if (audio && lastHertz === 0 && !driver.fmNode && audio.state === 'running') {
        audio.suspend();
        audioOffset = null;
      }
    }, 2000);
  }

  // ---- FM music: the driver as a worker, its audio through a worklet.
  var driver = {
    worker: null,
    ready: false,
    replies: {},
    nextId: 1,
    statusWriter: null,
    statusHistory: [],
    musicSounded: false,
    fmNode: null,
    running: function () { return driver.worker !== null && driver.ready; },
    start: function (done) {
      if (driver.running()) { done(true); return; }
      var worker;
      try {
        startAudio();
        worker = new Worker('driver-worker.js' + (audio ? '?rate=' + audio.sampleRate : ''));
      } catch (error) {
        done(false);
        return;
      }
      driver.worker = worker;
      worker.onmessage = function (event) {
        var message = event.data;
        if (message.ready) {
          driver.ready = true;
          connectMusic();
          done(true);
        } else if ('reply' in message) {
          var resume = driver.replies[message.id];
          delete driver.replies[message.id];
          if (resume) resume(message.reply);
        } else if ('status' in message) {
          driver.statusHistory.push(message.status);
          if (driver.statusWriter) driver.statusWriter(message.status);
          if (wake) Promise.resolve().then(resumeProgram);
        }
      };
      worker.onerror = function () {
        var wasReady = driver.ready;
        driver.stop();
        if (!wasReady) done(false);
      };
    },
    stop: function () {
      if (driver.worker) driver.worker.terminate();
      driver.worker = null;
      driver.ready = false;
      driver.statusWriter = null;
      if (driver.fmNode) driver.fmNode.disconnect();
      driver.fmNode = null;
      var waiting = driver.replies;
      driver.replies = {};
      Object.keys(waiting).forEach(function (id) { waiting[id](-1); });
    },
    call: function (request, resume) {
      if (!driver.running()) { resume(-1); return; }
      request.id = driver.nextId++;
      driver.replies[request.id] = resume;
      driver.worker.postMessage({ call: request });
    },
  };
  // The worker's audio goes straight to the music worklet over a channel.
  function connectMusic() {
    startAudio();
    if (!audioModule || !driver.worker) return;
    var worker = driver.worker;
    audioModule.then(function () {
      if (driver.worker !== worker) return;
      var node = new AudioWorkletNode(audio, 'verbora-music', { outputChannelCount: [2] });
      node.port.onmessage = function (event) {
        if (event.data.sounding) driver.musicSounded = true;
        if (event.data.short) driver.musicShort = (driver.musicShort || 0) + 1;
      };
      var channel = new MessageChannel();
      node.port.postMessage({ port: channel.port2 }, [channel.port2]);
      worker.postMessage({ audioPort: channel.port1 }, [channel.port1]);
      node.connect(audio.destination);
      driver.fmNode = node;
      if (audio.state !== 'running') audio.resume();
    }, function () { /* no worklet: the speaker's fallback said so */ });
  }

  // ---- Input.
  function pagePosition(event) {
    var box = canvas.getBoundingClientRect();
    var x = Math.floor((event.clientX - box.left) / scale);
    var y = Math.floor((event.clientY - box.top) / scale);
    return [Math.min(639, Math.max(0, x)), Math.min(479, Math.max(0, y))];
  }
  function gesture() {
    startAudio();
    if (audio && audio.state === 'suspended' && lastHertz) audio.resume();
  }
  window.addEventListener('keydown', function (event) {
    gesture();
    if (event.key === 'Enter' && event.altKey) {
      toggleFullscreen();
      event.preventDefault();
      return;
    }
    if (event.key === 'F11' || event.key === 'F12') return;  // the browser's own
    if (!shown || event.isComposing) return;
    // AltGr (reported as Ctrl+Alt on some systems) types a character.
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    queueEvent([1, event.ctrlKey && !altGraph ? 1 : 0, event.altKey && !altGraph ? 1 : 0, 0,
                event.key]);
    event.preventDefault();
  });
  var buttonsDown = 0;
  function mouseButton(event, down) {
    var button = event.button === 0 ? 0 : event.button === 2 ? 1 : -1;
    if (button < 0) return;
    var bit = 1 << button;
    if (down === ((buttonsDown & bit) !== 0)) return;
    buttonsDown ^= bit;
    var at = pagePosition(event);
    queueEvent([3, at[0], at[1], button | (down ? 2 : 0)]);
  }
  canvas.addEventListener('mousedown', function (event) {
    gesture();
    canvas.focus();
    mouseButton(event, true);
    event.preventDefault();
  });
  window.addEventListener('mouseup', function (event) { mouseButton(event, false); });
  window.addEventListener('mousemove', function (event) {
    var at = pagePosition(event);
    queueEvent([2, at[0], at[1], 0]);
  });
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // ---- The buttons of the page.
  document.getElementById('fullscreen').addEventListener('click', function () {
    gesture();
    toggleFullscreen();
  });
  document.getElementById('screenshot').addEventListener('click', function () {
    var png = verbora.screenshot();
    if (!png) return;
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
    link.download = 'verbora-' + new Date().toISOString().replace(/[:.]/g, '-') + '.png';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  });

  // ---- What the program calls (and what tests look at).
  var verbora = {
    events: [],
    driver: driver,
    audioState: function () { return audio ? audio.state : 'none'; },
    settled: false,
    frames: 0,
    firstFrameMs: 0,
    speakerPlayed: [],
    notices: [],  // what the page could not do in this browser, and its fallback
    consoleLines: [],
    finished: false,
    open: function () {
      shown = true;
      message.style.display = 'none';
      canvas.focus();
    },
    close: function () {
      shown = false;
      context.fillStyle = '#000';
      context.fillRect(0, 0, 640, 480);
    },
    present: function (pixels, palette) {
      for (var i = 0; i < 16; ++i) {
        paletteWords[i] = 0xFF000000 | (palette[i * 3 + 2] << 16) | (palette[i * 3 + 1] << 8) |
                          palette[i * 3];
      }
      for (var p = 0; p < 640 * 480; ++p) imageWords[p] = paletteWords[pixels[p] & 15];
      context.putImageData(image, 0, 0);
      if (verbora.frames++ === 0) verbora.firstFrameMs = performance.now();
    },
    // The program waits: a quick yield (MS 0), a timed wait, or an idle one
    // that an event ends early. SETTLED: it waits for input, all earlier input
    // taken (what the tests wait for).
    wait: function (ms, settled, resume) {
      verbora.settled = settled && verbora.events.length === 0;
      if (ms <= 0 || verbora.events.length) {
        quickWakes.push(resume);
        channel.port2.postMessage(0);
        return;
      }
      wake = resume;
      wakeTimer = setTimeout(resumeProgram, ms);
    },
    speaker: function (hertz) {
      lastHertz = hertz;
      sendTone(hertz);
    },
    cursor: function (visible) {
      canvas.style.cursor = visible ? 'default' : 'none';
    },
    consoleLine: function (line) {
      verbora.consoleLines.push(line);
    },
    ended: function () {
      verbora.finished = true;
      shown = false;
      canvas.style.display = 'none';
      message.textContent = verbora.consoleLines.concat(['The game has ended.']).join('\n');
      message.style.display = 'block';
      driver.stop();
      if (audio) audio.close();
    },
    // The picture as the native program's PNG bytes.
    screenshot: function () {
      if (!Module.calledRun) return null;
      var path = '/screenshot.png';
      if (!Module.ccall('verbora_web_screenshot', 'number', ['string'], [path])) return null;
      var bytes = Module.FS.readFile(path);
      Module.FS.unlink(path);
      return bytes;
    },
  };

  // The command-line words from the query string: ?words=2,t,- is "lexigame 2 t -".
  // ?seed=N is VERBORA_SEED (a game that repeats), ?mouse=none is VERBORA_MOUSE.
  var query = new URLSearchParams(location.search);
  var words = query.get('words');
  var environment = {};
  if (query.get('seed') !== null) environment.VERBORA_SEED = query.get('seed');
  if (query.get('mouse') !== null) environment.VERBORA_MOUSE = query.get('mouse');
  window.Module = {
    arguments: words ? words.split(',').filter(function (w) { return w !== ''; }) : [],
    environment: environment,
    verbora: verbora,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) {
      message.textContent = 'Verbora stopped: ' + what;
      message.style.display = 'block';
    },
  };
  window.verbora = verbora;
  // The program's exit unwinds its stack with an ExitStatus: no error of the page.
  window.addEventListener('error', function (event) {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });
})();
