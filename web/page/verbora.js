// The page around the game: the canvas fitted to the screen, keyboard, mouse
// and touch queued for the program, a text field for on-screen keyboards, the
// speaker's audio worklet and the FM driver's worker, files of the game
// directory kept in IndexedDB, the page's menu, a live region that repeats
// the game's texts, and the service worker that keeps the site offline. The
// program reaches this through Module.verbora (see library_page.js in the
// source tree).
'use strict';

(function () {
  var canvas = document.getElementById('screen');
  var message = document.getElementById('message');
  var typing = document.getElementById('typing');
  var bar = document.getElementById('bar');
  var entries = document.getElementById('entries');
  var menuButton = document.getElementById('menu-button');
  var heard = document.getElementById('heard');
  var context = canvas.getContext('2d', { alpha: false });
  context.imageSmoothingEnabled = false;
  var image = context.createImageData(640, 480);
  var imageWords = new Uint32Array(image.data.buffer);
  var paletteWords = new Uint32Array(16);
  var shown = false;

  // ---- Layout. Device pixels are counted: where a whole number of them
  // (2 or more) per game pixel fits, the largest such; else the largest size
  // that fits, smoothly sampled. The page's bar sits outside the picture:
  // below it, beside it, or in a corner of the letterbox.
  var barSide = 44;  // CSS pixels: a touch target
  var layoutNow = { left: 0, top: 0, width: 640, height: 480, whole: 1, place: 'below' };

  function viewBox() {
    var v = window.visualViewport;
    if (v) return { w: v.width, h: v.height, x: v.offsetLeft, y: v.offsetTop };
    return { w: window.innerWidth, h: window.innerHeight, x: 0, y: 0 };
  }
  function fit(w, h, ratio) {
    if (w <= 0 || h <= 0) return { w: 0, h: 0, whole: 0 };
    var k = Math.floor(Math.min(w * ratio / 640, h * ratio / 480) + 1e-9);
    if (k >= 2) return { w: 640 * k / ratio, h: 480 * k / ratio, whole: k };
    var across = Math.floor(Math.min(w * ratio, h * ratio * 4 / 3));
    return { w: across / ratio, h: across * 3 / 4 / ratio, whole: 0 };
  }
  function snap(value, ratio) { return Math.round(value * ratio) / ratio; }

  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var box = viewBox();
    var candidates = [];
    var below = fit(box.w, box.h - barSide, ratio);
    candidates.push({ pic: below, place: 'below' });
    var beside = fit(box.w - barSide, box.h, ratio);
    candidates.push({ pic: beside, place: 'beside' });
    var whole = fit(box.w, box.h, ratio);
    if ((box.w - whole.w) / 2 >= barSide || (box.h - whole.h) / 2 >= barSide) {
      candidates.push({ pic: whole, place: 'corner' });
    }
    var best = candidates[0];
    candidates.forEach(function (c) { if (c.pic.w > best.pic.w + 0.01) best = c; });
    var pic = best.pic;
    var left, top;
    if (best.place === 'below') {
      left = (box.w - pic.w) / 2;
      top = Math.max(0, (box.h - pic.h - barSide) / 2);
    } else if (best.place === 'beside') {
      left = Math.max(0, (box.w - pic.w - barSide) / 2);
      top = (box.h - pic.h) / 2;
    } else {
      left = (box.w - pic.w) / 2;
      top = (box.h - pic.h) / 2;
    }
    left = snap(left + box.x, ratio);
    top = snap(top + box.y, ratio);
    canvas.style.width = pic.w + 'px';
    canvas.style.height = pic.h + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.classList.toggle('whole', pic.whole >= 2);
    layoutNow = { left: left, top: top, width: pic.w, height: pic.h, whole: pic.whole,
                  place: best.place };
    placeBar(best.place, box, left, top, pic);
  }

  function placeBar(place, box, left, top, pic) {
    bar.style.left = bar.style.right = bar.style.top = bar.style.bottom = bar.style.width = '';
    bar.classList.remove('below');
    if (place === 'below') {
      bar.classList.remove('compact');
      bar.style.left = box.x + 'px';
      bar.style.width = box.w + 'px';
      bar.style.top = top + pic.h + 'px';
      bar.style.height = barSide + 'px';
      // All entries in a row when they fit, else the menu button.
      if (entries.scrollWidth + 12 > box.w) bar.classList.add('compact');
      if (bar.classList.contains('compact')) {
        // The open menu drops into the room below the picture where it fits.
        var roomBelow = box.h - (top - box.y + pic.h + barSide);
        if (roomBelow > menuHeight()) bar.classList.add('below');
        entries.style.maxHeight = Math.max(barSide, bar.classList.contains('below') ? roomBelow - 8
                                                                                    : top - box.y + pic.h - 8) + 'px';
        bar.style.justifyContent = 'flex-end';
        bar.style.width = '';
        bar.style.left = '';
        bar.style.right = Math.max(4, window.innerWidth - box.x - box.w + 4) + 'px';
      } else {
        bar.style.justifyContent = 'center';
      }
    } else {
      bar.classList.add('compact');
      bar.style.height = barSide + 'px';
      bar.style.justifyContent = 'flex-end';
      bar.style.right = Math.max(2, window.innerWidth - box.x - box.w + 2) + 'px';
      bar.style.top = box.y + 2 + 'px';
      bar.classList.add('below');
      entries.style.maxHeight = Math.max(barSide, box.h - barSide - 12) + 'px';
    }
  }
  // The open menu's height: its entries are 36 pixels high, 6 apart.
  function menuHeight() { return entries.children.length * 42 + 16; }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  // ---- The page's menu: entries that other parts of the page add.
  var menu = {
    // Adds a button; returns it. ACTION runs on a click; the menu closes.
    add: function (id, label, action) {
      var button = document.createElement('button');
      button.type = 'button';
      button.id = id;
      button.textContent = label;
      button.setAttribute('role', 'menuitem');
      button.addEventListener('click', function (event) {
        gesture();
        menu.close();
        action(event);
        if (shown && !openDialog) focusGame();  // the keys go to the game again
      });
      entries.appendChild(button);
      layout();
      return button;
    },
    // Adds a checkbox that shows CHECKED; CHANGE runs with the new state.
    addCheck: function (id, label, checked, change) {
      var entry = document.createElement('label');
      entry.className = 'check';
      var box = document.createElement('input');
      box.type = 'checkbox';
      box.id = id;
      box.checked = checked;
      box.setAttribute('role', 'menuitemcheckbox');
      entry.appendChild(box);
      entry.appendChild(document.createTextNode(label));
      box.addEventListener('change', function () {
        gesture();
        menu.close();
        change(box.checked);
      });
      entries.appendChild(entry);
      layout();
      return box;
    },
    remove: function (id) {
      var button = document.getElementById(id);
      if (button) button.remove();
      layout();
    },
    close: function () {
      bar.classList.remove('open');
      menuButton.setAttribute('aria-expanded', 'false');
    },
  };
  // A tap or click elsewhere closes the open menu.
  document.addEventListener('pointerdown', function (event) {
    if (bar.classList.contains('open') && !bar.contains(event.target)) menu.close();
  }, true);
  menuButton.addEventListener('click', function () {
    var open = !bar.classList.contains('open');
    bar.classList.toggle('open', open);
    menuButton.setAttribute('aria-expanded', open ? 'true' : 'false');
    if (open && entries.firstChild) entries.firstChild.focus();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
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
    if (!shown) return;
    verbora.events.push(event);
    verbora.settled = false;
    if (wake) Promise.resolve().then(resumeProgram);
  }
  function queueKey(key) {
    queueEvent([1, 0, 0, 0, key]);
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
    audioModule = audio.audioWorklet.addModule('audio-worklet.js').then(function () {
      speakerNode = new AudioWorkletNode(audio, 'verbora-sound', { outputChannelCount: [2] });
      speakerNode.port.onmessage = function (event) {
        var data = event.data;
        if ('hertz' in data) verbora.speakerPlayed.push(data);
        if (data.sounding) driver.musicSounded = true;
        if (data.short) driver.musicShort = (driver.musicShort || 0) + 1;
        if ('played' in data) driver.musicPlayed = data.played;
      };
      speakerNode.connect(audio.destination);
      if (lastHertz) sendTone(lastHertz);
      else restAudioSoon();
      return speakerNode;
    });
    audioModule.catch(function (error) {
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
    // Hidden, the device stays suspended; the change still goes in, so that
    // a tone that ended meanwhile does not sound on when the tab shows.
    if (hidden) resumeAudio = resumeAudio || hertz !== 0;
    else if (audio.state !== 'running') audio.resume();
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

  // ---- A hidden tab: the audio device and the worker's rendering stop, and
  // go on where they were when the tab shows again.
  var hidden = document.visibilityState === 'hidden';
  var resumeAudio = false;
  document.addEventListener('visibilitychange', function () {
    var nowHidden = document.visibilityState === 'hidden';
    if (nowHidden === hidden) return;
    hidden = nowHidden;
    if (driver.worker) driver.worker.postMessage({ paused: hidden });
    if (!audio || audio.state === 'closed') return;
    if (hidden) {
      resumeAudio = audio.state === 'running';
      audio.suspend();
      audioOffset = null;
    } else if (resumeAudio) {
      resumeAudio = false;
      audio.resume();
    }
  });

  // ---- FM music: the driver as a worker, its audio through a worklet.
  var driver = {
    worker: null,
    ready: false,
    replies: {},
    nextId: 1,
    statusWriter: null,
    statusHistory: [],
    musicSounded: false,
    fmNode: null,  // the sound node while it plays the worker's music
    musicPlayed: -1,  // frames the music worklet played, as it last answered
    askPlayed: function () { if (driver.fmNode) driver.fmNode.port.postMessage({ ask: true }); },
    running: function () { return driver.worker !== null && driver.ready; },
    start: function (done) {
      if (driver.running()) { done(true); return; }
      var worker;
      try {
        startAudio();
        worker = new Worker('driver-worker.js' + (audio ? '?rate=' + audio.sampleRate : ''));
      } catch (error) {
        console.warn('music: the driver worker cannot start: ' + error);
        done(false);
        return;
      }
      driver.worker = worker;
      if (hidden) worker.postMessage({ paused: true });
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
      if (driver.fmNode) driver.fmNode.port.postMessage({ port: null });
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
  // The worker's audio goes straight to the sound worklet over a channel.
  function connectMusic() {
    startAudio();
    if (!audioModule || !driver.worker) return;
    var worker = driver.worker;
    audioModule.then(function (node) {
      if (driver.worker !== worker) return;
      var channel = new MessageChannel();
      node.port.postMessage({ port: channel.port2 }, [channel.port2]);
      worker.postMessage({ audioPort: channel.port1 }, [channel.port1]);
      driver.fmNode = node;
      if (hidden) resumeAudio = true;
      else if (audio.state !== 'running') audio.resume();
    }, function () { /* no worklet: the speaker's fallback said so */ });
  }

  // ---- Keys. Keys with Ctrl, Alt or Meta are the browser's (but Alt+Enter,
  // full screen), and so are Tab, F11 and F12; AltGr types a character.
  function gesture() {
    startAudio();
    if (audio && audio.state === 'suspended' && (lastHertz || driver.fmNode) && !hidden) {
      audio.resume();
    }
  }
  window.addEventListener('keydown', function (event) {
    gesture();
    if (event.key === 'Enter' && event.altKey) {
      toggleFullscreen();
      event.preventDefault();
      return;
    }
    var target = event.target;
    if (target && target !== typing && target !== canvas && target !== document.body &&
        target !== document.documentElement) {
      return;  // a page button has the focus
    }
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (!altGraph && (event.ctrlKey || event.altKey || event.metaKey)) return;
    if (event.key === 'Tab' || event.key === 'F11' || event.key === 'F12') return;
    if (!shown) return;
    // An input method at work, or a key an on-screen keyboard does not name:
    // its text arrives through the text field's input events.
    if (event.isComposing || event.keyCode === 229 || event.key === 'Unidentified' ||
        event.key === 'Process' || event.key === 'Dead') {
      return;
    }
    queueKey(event.key);
    event.preventDefault();
  });

  // ---- Typing without a keyboard: while the game waits for typed text, the
  // text field holds the focus, so that an on-screen keyboard opens; what it
  // types comes as input events and composed text, fed to the game's
  // keyboard one character at a time.
  var textWanted = false;
  function typeText(text) {
    for (var ch of String(text)) {
      if (ch === '\n' || ch === '\r') queueKey('Enter');
      else queueKey(ch);
    }
  }
  typing.addEventListener('beforeinput', function (event) {
    var type = event.inputType || '';
    if (type === 'insertCompositionText' || event.isComposing) return;  // at compositionend
    if (type === 'insertText' || type === 'insertReplacementText' || type === 'insertFromPaste') {
      if (event.data) typeText(event.data);
      else if (event.dataTransfer) typeText(event.dataTransfer.getData('text/plain'));
    } else if (type === 'insertLineBreak' || type === 'insertParagraph') {
      queueKey('Enter');
    } else if (type.indexOf('deleteContentBackward') === 0 || type === 'deleteWordBackward' ||
               type === 'deleteSoftLineBackward') {
      queueKey('Backspace');
    } else {
      return;
    }
    event.preventDefault();
  });
  // Browsers without beforeinput leave the text in the field.
  typing.addEventListener('input', function (event) {
    if (event.isComposing || composing) return;
    if (typing.value) {
      typeText(typing.value);
      typing.value = '';
    }
  });
  var composing = false;
  typing.addEventListener('compositionstart', function () { composing = true; });
  typing.addEventListener('compositionend', function (event) {
    composing = false;
    if (event.data) typeText(event.data);
    typing.value = '';
  });
  typing.addEventListener('blur', function () {
    // The game still waits: a tap on the picture brings the keyboard back.
    if (!textWanted) typing.value = '';
  });
  function focusGame() {
    if (textWanted) typing.focus({ preventScroll: true });
    else canvas.focus({ preventScroll: true });
  }

  // ---- Mouse and touch. The mouse is the mouse; a finger is a mouse too: a
  // tap is a left click at the game pixel under it, a drag moves the pointer
  // with the button held, a long press is the right button.
  function gamePosition(event) {
    var box = canvas.getBoundingClientRect();
    var x = Math.floor((event.clientX - box.left) * 640 / box.width);
    var y = Math.floor((event.clientY - box.top) * 480 / box.height);
    return [Math.min(639, Math.max(0, x)), Math.min(479, Math.max(0, y))];
  }
  var buttonsDown = 0;
  function button(at, which, down) {
    var bit = 1 << which;
    if (down === ((buttonsDown & bit) !== 0)) return;
    buttonsDown ^= bit;
    if (shown) {
      verbora.buttonLog.push([which, down, at[0], at[1]]);
      if (verbora.buttonLog.length > 50) verbora.buttonLog.shift();
    }
    queueEvent([3, at[0], at[1], which | (down ? 2 : 0)]);
  }
  var longPressMs = 500;
  var dragPixels = 10;  // CSS pixels a finger moves before a press is a drag
  var finger = null;    // { id, x, y, at, state: 'pending' | 'left' | 'right', timer }
  canvas.addEventListener('pointerdown', function (event) {
    gesture();
    focusGame();
    event.preventDefault();
    if (event.pointerType === 'mouse') {
      var which = event.button === 0 ? 0 : event.button === 2 ? 1 : -1;
      if (which >= 0) button(gamePosition(event), which, true);
      return;
    }
    if (finger) return;  // one finger is the mouse; others are ignored
    try { canvas.setPointerCapture(event.pointerId); } catch (error) { /* not capturable */ }
    var at = gamePosition(event);
    finger = { id: event.pointerId, x: event.clientX, y: event.clientY, at: at, state: 'pending' };
    queueEvent([2, at[0], at[1], 0]);
    finger.timer = setTimeout(function () {
      if (!finger || finger.state !== 'pending') return;
      finger.state = 'right';
      button(finger.at, 1, true);
    }, longPressMs);
  });
  function fingerMoved(event) {
    if (!finger || event.pointerId !== finger.id) return false;
    var at = gamePosition(event);
    if (finger.state === 'pending' &&
        Math.hypot(event.clientX - finger.x, event.clientY - finger.y) >= dragPixels) {
      clearTimeout(finger.timer);
      finger.state = 'left';
      button(finger.at, 0, true);  // the drag starts where the finger came down
    }
    if (finger.state !== 'pending') {
      finger.at = at;
      queueEvent([2, at[0], at[1], 0]);
    }
    return true;
  }
  function fingerUp(event, cancelled) {
    if (!finger || event.pointerId !== finger.id) return false;
    fingerMoved(event);
    clearTimeout(finger.timer);
    var at = finger.at;
    if (finger.state === 'pending' && !cancelled) {
      button(at, 0, true);
      button(at, 0, false);
    } else if (finger.state === 'left') {
      button(at, 0, false);
    } else if (finger.state === 'right') {
      button(at, 1, false);
    }
    finger = null;
    return true;
  }
  window.addEventListener('pointermove', function (event) {
    if (event.pointerType === 'mouse') {
      var at = gamePosition(event);
      queueEvent([2, at[0], at[1], 0]);
      return;
    }
    if (fingerMoved(event)) event.preventDefault();
  });
  window.addEventListener('pointerup', function (event) {
    if (event.pointerType === 'mouse') {
      var which = event.button === 0 ? 0 : event.button === 2 ? 1 : -1;
      if (which >= 0) button(gamePosition(event), which, false);
      return;
    }
    fingerUp(event, false);
  });
  window.addEventListener('pointercancel', function (event) { fingerUp(event, true); });
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  // No page gestures over the game: no scrolling, bounce or double-tap zoom.
  document.addEventListener('touchmove', function (event) {
    if (event.target === canvas) event.preventDefault();
  }, { passive: false });
  canvas.addEventListener('dblclick', function (event) { event.preventDefault(); });

  // ---- Heard by a screen reader: every text the game draws goes, in
  // drawing order, into the polite live region, in one update once the
  // drawing pauses.
  var heardPending = [];
  var heardTimer = 0;
  var heardMs = 150;
  var heardKept = 80;  // lines kept in the region
  function cp437Text(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += bytes[i] < 128 ? String.fromCharCode(bytes[i]) : ' ';
    return text;
  }
  function flushHeard() {
    heardTimer = 0;
    if (!heardPending.length) return;
    var lines = heardPending;
    heardPending = [];
    var fragment = document.createDocumentFragment();
    lines.forEach(function (line) {
      var p = document.createElement('p');
      p.textContent = line;
      fragment.appendChild(p);
    });
    heard.appendChild(fragment);
    while (heard.childNodes.length > heardKept) heard.removeChild(heard.firstChild);
  }

  // ---- Files that last: the game directory's written files (a list of names;
  // a name ending in "/" is a folder) are kept in IndexedDB, put into the
  // game directory before the program starts, and stored again whenever the
  // program syncs its directory (the settings file's save ends with one).
  var lasting = {
    names: ['xvoc.ini'],
    // Files kept only once the player put them there (own word lists): kept
    // from then on, so that a shipped one is never stored over a newer build.
    chosen: ['f3.001', 'f41.001', 'f42.001', 'f43.001', 'f44.001', 'f45.001', 'f5.001', 'f6.001'],
    database: 'verbora',
    store: 'files',
    loaded: {},  // name -> bytes, as read at start
    open: function () {
      return new Promise(function (resolve, reject) {
        if (!window.indexedDB) { reject(new Error('no IndexedDB')); return; }
        var request = indexedDB.open(lasting.database, 1);
        request.onupgradeneeded = function () { request.result.createObjectStore(lasting.store); };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { reject(request.error); };
      });
    },
    // Every kept file, read into LOADED.
    load: function () {
      return lasting.open().then(function (db) {
        return new Promise(function (resolve, reject) {
          var store = db.transaction(lasting.store, 'readonly').objectStore(lasting.store);
          var all = {};
          var cursor = store.openCursor();
          cursor.onsuccess = function () {
            var c = cursor.result;
            if (!c) {
              db.close();
              lasting.loaded = all;
              Object.keys(all).forEach(function (name) {
                if (lasting.chosen.indexOf(name) >= 0) lasting.keep(name);
              });
              resolve(all);
              return;
            }
            all[c.key] = c.value;
            c.continue();
          };
          cursor.onerror = function () { db.close(); reject(cursor.error); };
        });
      });
    },
    keep: function (name) {
      if (lasting.names.indexOf(name) < 0) lasting.names.push(name);
    },
    // Stores one file (BYTES), or with BYTES null removes it from the store.
    put: function (name, bytes) {
      return lasting.open().then(function (db) {
        return new Promise(function (resolve, reject) {
          var transaction = db.transaction(lasting.store, 'readwrite');
          var store = transaction.objectStore(lasting.store);
          if (bytes) store.put(bytes, name);
          else store.delete(name);
          transaction.oncomplete = function () { db.close(); resolve(); };
          transaction.onerror = function () { db.close(); reject(transaction.error); };
        });
      });
    },
    kept: function (name) {
      return lasting.names.some(function (entry) {
        return entry.endsWith('/') ? name.indexOf(entry) === 0 : name === entry;
      });
    },
    // The kept files as the game directory holds them now.
    collect: function (FS) {
      var found = {};
      function visit(folder, prefix) {
        var names;
        try { names = FS.readdir(folder); } catch (error) { return; }
        names.forEach(function (name) {
          if (name === '.' || name === '..') return;
          var path = folder + name;
          var stat;
          try { stat = FS.stat(path); } catch (error) { return; }
          var relative = prefix + name;
          if (FS.isDir(stat.mode)) {
            if (lasting.names.some(function (e) { return e.endsWith('/') &&
                (e.indexOf(relative + '/') === 0 || (relative + '/').indexOf(e) === 0); })) {
              visit(path + '/', relative + '/');
            }
          } else if (FS.isFile(stat.mode) && lasting.kept(relative)) {
            found[relative] = FS.readFile(path);
          }
        });
      }
      visit('/', '');
      return found;
    },
    // Stores what the game directory holds of the kept files.
    save: function (FS) {
      var files = lasting.collect(FS);
      return lasting.open().then(function (db) {
        return new Promise(function (resolve, reject) {
          var transaction = db.transaction(lasting.store, 'readwrite');
          var store = transaction.objectStore(lasting.store);
          var keys = store.getAllKeys();
          keys.onsuccess = function () {
            keys.result.forEach(function (key) { if (!(key in files)) store.delete(key); });
            Object.keys(files).forEach(function (name) { store.put(files[name], name); });
          };
          transaction.oncomplete = function () { db.close(); verbora.lastingSaves++; resolve(); };
          transaction.onerror = function () { db.close(); reject(transaction.error); };
        });
      });
    },
    forget: function () {
      return lasting.open().then(function (db) {
        return new Promise(function (resolve, reject) {
          var transaction = db.transaction(lasting.store, 'readwrite');
          transaction.objectStore(lasting.store).clear();
          transaction.oncomplete = function () { db.close(); resolve(); };
          transaction.onerror = function () { db.close(); reject(transaction.error); };
        });
      });
    },
  };

  // ---- What the program calls (and what tests look at).
  var verbora = {
    events: [],
    driver: driver,
    menu: menu,
    lasting: lasting,
    audioState: function () { return audio ? audio.state : 'none'; },
    layout: function () { return layoutNow; },
    settled: false,
    frames: 0,
    firstFrameMs: 0,
    speakerPlayed: [],
    notices: [],  // what the page could not do in this browser, and its fallback
    buttonLog: [],  // the last button changes: [button, down, x, y]
    consoleLines: [],
    lastingSaves: 0,
    runs: 0,
    finished: false,
    open: function () {
      shown = true;
      message.style.display = 'none';
      canvas.style.display = 'block';
      layout();
      focusGame();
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
    // A press and its release never reach the program in one look, so a
    // quick tap is seen as held at least once.
    nextEvent: function () {
      var event = verbora.events[0];
      if (!event) { pressedInLook = 0; return null; }
      if (event[0] === 3) {
        var bit = 1 << (event[3] & 1);
        if (!(event[3] & 2) && (pressedInLook & bit)) { pressedInLook = 0; return null; }
        if (event[3] & 2) pressedInLook |= bit;
      }
      return verbora.events.shift();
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
    textWanted: function (wanted) {
      textWanted = wanted;
      verbora.typing = wanted;
      if (wanted) {
        typing.value = '';
        typing.focus({ preventScroll: true });
      } else if (document.activeElement === typing) {
        typing.blur();
        canvas.focus({ preventScroll: true });
      }
    },
    typing: false,
    drewText: function (bytes) {
      var text = cp437Text(bytes).replace(/\s+/g, ' ').trim();
      if (!/[A-Za-z0-9]/.test(text)) return;  // the cursor, lines of dashes
      // A text drawn again at once (its shadow, a button's press) is said once.
      var last = heardPending.length ? heardPending[heardPending.length - 1]
                                     : heard.lastChild && heard.lastChild.textContent;
      if (text === last) return;
      heardPending.push(text);
      if (!heardTimer) heardTimer = setTimeout(flushHeard, heardMs);
    },
    ended: function () {
      verbora.finished = true;
      shown = false;
      textWanted = false;
      typing.blur();
      canvas.style.display = 'none';
      message.textContent = verbora.consoleLines.concat(['The game has ended.']).join('\n');
      message.appendChild(document.createElement('br'));
      var again = document.createElement('button');
      again.type = 'button';
      again.id = 'play-again';
      again.textContent = 'Play again';
      again.addEventListener('click', function () { gesture(); startGame(); });
      message.appendChild(again);
      message.style.display = 'block';
      again.focus();
      driver.stop();
      if (audio) audio.close();
      audio = null;
      speakerNode = null;
      audioModule = null;
      oscillator = null;
    },
    // The picture as the native program's PNG bytes.
    screenshot: function () {
      if (!window.Module || !Module.calledRun) return null;
      var path = '/screenshot.png';
      if (!Module.ccall('verbora_web_screenshot', 'number', ['string'], [path])) return null;
      var bytes = Module.FS.readFile(path);
      Module.FS.unlink(path);
      return bytes;
    },
  };
  var pressedInLook = 0;

  // ---- The menu's entries.
  menu.add('fullscreen', 'Full screen', toggleFullscreen).title = 'Alt+Enter';
  menu.add('screenshot', 'Save screenshot', function () {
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

  // ---- Word lists of the player's own: a list picked in the dialog is
  // checked by the same code as verbora-words (wordcheck.js, loaded on
  // first use), written into the game directory under its category's file
  // name and kept with the lasting files; the game reads the lists at its
  // start. "Restore" puts the build's own list back.
  var openDialog = null;
  var listDialog = document.getElementById('word-lists');
  var listCategory = document.getElementById('word-list-category');
  var listState = document.getElementById('word-list-state');
  var listFile = document.getElementById('word-list-file');
  var listReport = document.getElementById('word-list-report');
  var listRestore = document.getElementById('word-list-restore');
  var listRestart = document.getElementById('word-list-restart');
  var listNames = ['3 letter words', '4 letter words 1', '4 letter words 2', '4 letter words 3',
    '4 letter words 4', '4 letter words 5', '5 letter words', '6 letter words'];
  listNames.forEach(function (name, i) {
    var option = document.createElement('option');
    option.value = String(i + 1);
    option.textContent = name + ' (' + lasting.chosen[i] + ')';
    listCategory.appendChild(option);
  });
  var checker = null;  // the promise of the checker's module
  function loadChecker() {
    if (checker) return checker;
    checker = new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = 'wordcheck.js';
      script.onload = function () { window.VerboraWordcheck().then(resolve, reject); };
      script.onerror = function () { reject(new Error('wordcheck.js did not load')); };
      document.head.appendChild(script);
    });
    checker.catch(function () { checker = null; });
    return checker;
  }
  // A plain text when its first line with something on it (not a # comment)
  // has a tab or a colon: a list file starts with a word, which has neither.
  function isPlainText(bytes) {
    var text = new TextDecoder('latin1').decode(bytes.subarray(0, 4096));
    var lines = text.split(/\r\n?|\n/);
    for (var i = 0; i < lines.length; ++i) {
      var line = lines[i].trim();
      if (line === '' || line[0] === '#') continue;
      return /[\t:]/.test(line);
    }
    return false;
  }
  // { ok, plain, findings: [{ line, severity, message }], bytes }
  function checkList(module, category, bytes) {
    var plain = isPlainText(bytes);
    var at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    var ok = module._verbora_words_run(category, plain ? 1 : 0, at, bytes.length) === 1;
    module._free(at);
    var findings = module.UTF8ToString(module._verbora_words_findings()).split('\n')
      .filter(function (line) { return line !== ''; }).map(function (line) {
        var parts = line.split('\t');
        return { line: Number(parts[0]), severity: parts[1], message: parts.slice(2).join('\t') };
      });
    var made = module._verbora_words_made();
    var size = module._verbora_words_made_size();
    return { ok: ok, plain: plain, findings: findings,
             bytes: ok ? module.HEAPU8.slice(made, made + size) : null };
  }
  function chosenName() { return lasting.chosen[Number(listCategory.value) - 1]; }
  function showListState() {
    var own = lasting.names.indexOf(chosenName()) >= 0;
    listState.textContent = own ? 'This category plays your own list.'
                                : 'This category plays the list that comes with the game.';
    listRestore.disabled = !own;
  }
  function report(lines, findings) {
    listReport.textContent = '';
    lines.forEach(function (line) {
      var p = document.createElement('p');
      p.className = line[0];
      p.textContent = line[1];
      listReport.appendChild(p);
    });
    if (findings && findings.length) {
      var list = document.createElement('ol');
      findings.forEach(function (f) {
        var item = document.createElement('li');
        item.className = f.severity;
        item.textContent = (f.line > 0 ? 'Line ' + f.line : 'The file') + ': ' + f.severity +
          ': ' + f.message;
        list.appendChild(item);
      });
      listReport.appendChild(list);
    }
  }
  // Puts BYTES (null: the build's own list) into the running game's directory.
  function placeList(name, bytes) {
    var module = window.Module;
    if (!module || !module.FS || verbora.finished) return;  // the next start reads the store
    bytes = bytes || shippedFiles[name];
    if (!bytes) return;
    try { module.FS.writeFile('/' + name, bytes); } catch (error) {
      console.warn('word lists: ' + name + ': ' + error);
    }
  }
  function listChanged() {
    showListState();
    listRestart.hidden = false;
  }
  listFile.addEventListener('change', function () {
    var file = listFile.files && listFile.files[0];
    listFile.value = '';
    if (!file) return;
    var category = Number(listCategory.value);
    var name = chosenName();
    var title = listNames[category - 1];
    report([['', 'Checking ' + file.name + ' ...']]);
    Promise.all([loadChecker(), file.arrayBuffer()]).then(function (got) {
      var result = checkList(got[0], category, new Uint8Array(got[1]));
      var how = result.plain ? 'a plain text of "word: clue" lines' : 'a list in the game\'s format';
      if (!result.ok) {
        report([['error', file.name + ', read as ' + how + ', cannot be used for "' + title +
                 '": nothing has changed.']], result.findings);
        return null;
      }
      return lasting.put(name, result.bytes).then(function () {
        lasting.keep(name);
        placeList(name, result.bytes);
        report([['done', file.name + ' (' + how + ') is now the list of "' + title +
                 '", from the game\'s next start on.']], result.findings);
        listChanged();
      });
    }).catch(function (error) {
      report([['error', 'The list could not be checked or kept: ' + error]]);
    });
  });
  document.getElementById('word-list-pick').addEventListener('click', function () {
    listFile.click();
  });
  listRestore.addEventListener('click', function () {
    var name = chosenName();
    var title = listNames[Number(listCategory.value) - 1];
    lasting.put(name, null).then(function () {
      lasting.names = lasting.names.filter(function (n) { return n !== name; });
      placeList(name, null);
      report([['done', '"' + title + '" plays the list that comes with the game again, from ' +
               'the game\'s next start on.']]);
      listChanged();
    }).catch(function (error) {
      report([['error', 'The list could not be restored: ' + error]]);
    });
  });
  listCategory.addEventListener('change', function () {
    showListState();
    listReport.textContent = '';
  });
  listRestart.addEventListener('click', function () { restart(false); });
  // Over the game while it is open: a tap beside it closes it, never a click in the game.
  var listBackdrop = document.getElementById('word-lists-backdrop');
  listBackdrop.addEventListener('pointerdown', function (event) { event.preventDefault(); });
  listBackdrop.addEventListener('click', function () { closeWordLists(); });
  function closeWordLists() {
    listDialog.hidden = true;
    listBackdrop.hidden = true;
    openDialog = null;
    if (shown) focusGame();
  }
  document.getElementById('word-list-close').addEventListener('click', closeWordLists);
  listDialog.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') { closeWordLists(); event.preventDefault(); }
    event.stopPropagation();  // the dialog's keys are not the game's
  });
  menu.add('word-lists-open', 'Word lists', function () {
    openDialog = listDialog;
    listReport.textContent = '';
    listRestart.hidden = true;
    showListState();
    listDialog.hidden = false;
    listBackdrop.hidden = false;
    listCategory.focus();
    loadChecker().catch(function () {});
  });

  // ---- Starting the game (again, after Quit, without a reload).
  // The command-line words from the query string: ?words=2,t,- is "lexigame 2 t -".
  // ?seed=N is VERBORA_SEED (a game that repeats), ?mouse=none is VERBORA_MOUSE.
  var query = new URLSearchParams(location.search);
  var words = query.get('words');
  var environment = {};
  if (query.get('seed') !== null) environment.VERBORA_SEED = query.get('seed');
  if (query.get('mouse') !== null) environment.VERBORA_MOUSE = query.get('mouse');

  // A new start of the game with what the page keeps: a reload, without
  // ?comfort= when the player's own choice is to count from now on.
  function restart(dropComfortQuery) {
    if (dropComfortQuery && query.get('comfort') !== null) {
      var address = new URL(location.href);
      address.searchParams.delete('comfort');
      location.replace(address.href);
    } else {
      location.reload();
    }
  }

  // ---- The comforts (VERBORA_COMFORT at every start): ?comfort=1 or 0 for
  // this visit, else the menu's checkbox, kept in the page's storage.
  var comforts = {
    key: 'verbora.comfort',
    stored: function () {
      try { return window.localStorage.getItem(comforts.key) === 'on'; } catch (error) { return false; }
    },
    store: function (on) {
      try {
        if (on === null) window.localStorage.removeItem(comforts.key);
        else window.localStorage.setItem(comforts.key, on ? 'on' : 'off');
      } catch (error) {
        console.warn('comforts: the choice cannot be kept: ' + error);
      }
    },
    on: function () {
      var asked = query.get('comfort');
      if (asked !== null) return asked === '1' || asked === 'on';
      return comforts.stored();
    },
  };
  environment.VERBORA_COMFORT = comforts.on() ? '1' : '0';
  menu.addCheck('comfort', 'Comforts (a change restarts the game)', comforts.on(), function (on) {
    comforts.store(on);
    restart(true);
  }).parentNode.title = 'Enter closes a box wherever the pointer is, answers are judged ' +
    'without regard to case, clicks count on the drawn buttons, keys typed ahead are dropped';
  menu.add('forget', 'Forget saved settings', function () {
    if (!window.confirm('Forget the saved settings and your own word lists, and start again ' +
                        'from the defaults?')) return;
    comforts.store(null);
    lasting.forget().catch(function () {}).then(function () { restart(false); });
  });

  var shippedFiles = {};  // name -> bytes of the build's own word lists
  function startGame() {
    verbora.finished = false;
    verbora.events = [];
    verbora.consoleLines = [];
    verbora.frames = 0;
    verbora.runs++;
    heard.textContent = '';
    message.textContent = 'Loading Verbora ...';
    var module = {
      arguments: words ? words.split(',').filter(function (w) { return w !== ''; }) : [],
      environment: environment,
      verbora: verbora,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      onAbort: function (what) {
        message.textContent = 'Verbora stopped: ' + what;
        message.style.display = 'block';
      },
      preRun: [function () {
        module.addRunDependency('lasting-files');
        lasting.load().catch(function (error) {
          console.warn('saved files: ' + error + '; nothing is kept across visits');
          lasting.loaded = {};
        }).then(function () { module.removeRunDependency('lasting-files'); });
      }],
      // The game's files are in place: the kept ones go over them, and the
      // directory's sync stores them again.
      onRuntimeInitialized: function () {
        var FS = module.FS;
        lasting.chosen.forEach(function (name) {
          if (shippedFiles[name]) return;
          try { shippedFiles[name] = FS.readFile('/' + name); } catch (error) { /* not shipped */ }
        });
        Object.keys(lasting.loaded).forEach(function (name) {
          if (!lasting.kept(name)) return;
          var folder = name.lastIndexOf('/') > 0 ? '/' + name.slice(0, name.lastIndexOf('/')) : '';
          if (folder) { try { FS.mkdirTree(folder); } catch (error) { /* there */ } }
          try { FS.writeFile('/' + name, lasting.loaded[name]); } catch (error) {
            console.warn('saved files: ' + name + ': ' + error);
          }
        });
        FS.root.mount.type.syncfs = function (mount, populate, done) {
          lasting.save(FS).then(function () { done(null); }, function (error) {
            console.warn('saved files: ' + error);
            done(null);
          });
        };
      },
    };
    window.Module = module;
    // The program's script declares its state as globals; the one a second
    // run finds set (declared without a value) goes back to unset.
    window.calledRun = undefined;
    var script = document.createElement('script');
    script.src = 'lexigame.js';
    script.onerror = function () { message.textContent = 'Verbora could not be loaded.'; };
    document.body.appendChild(script);
  }

  window.verbora = verbora;
  // The program's exit unwinds its stack with an ExitStatus: no error of the page.
  window.addEventListener('error', function (event) {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });
  layout();

  // Opened from a file, the browser runs neither the program nor its worker.
  if (location.protocol === 'file:') {
    message.textContent = 'Verbora runs from a web server, not from a file.\n' +
      'In the folder of this page, run for example\n' +
      'python3 -m http.server 8640 --bind 127.0.0.1\n' +
      'and open http://127.0.0.1:8640/ (or use scripts/serve-web of the source tree).';
    return;
  }
  startGame();

  // ---- Offline and installable: the service worker keeps this build.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      function offerUpdate() {
        if (!registration.waiting || document.getElementById('update')) return;
        menu.add('update', 'Update to the new version', function () {
          registration.waiting.postMessage('take over');
        });
      }
      offerUpdate();
      registration.addEventListener('updatefound', function () {
        var installing = registration.installing;
        if (!installing) return;
        installing.addEventListener('statechange', function () {
          if (installing.state === 'installed' && navigator.serviceWorker.controller) offerUpdate();
        });
      });
    }).catch(function (error) { console.warn('offline copy: ' + error); });
    var hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (hadController) location.reload();  // a new build took over: load it whole
      hadController = true;
    });
  }
  var installPrompt = null;
  window.addEventListener('beforeinstallprompt', function (event) {
    event.preventDefault();
    installPrompt = event;
    if (!document.getElementById('install')) {
      menu.add('install', 'Install as an app', function () {
        installPrompt.prompt();
        installPrompt = null;
        menu.remove('install');
      });
    }
  });
})();
