// The program's calls to the page (src/platform/page/page_backend.cpp). The
// page's own side lives in page/verbora.js as Module.verbora.
mergeInto(LibraryManager.library, {
  verbora_page_open: function () {
    Module.verbora.open();
  },
  verbora_page_close: function () {
    Module.verbora.close();
  },
  verbora_page_present: function (pixels, palette) {
    Module.verbora.present(HEAPU8.subarray(pixels, pixels + 640 * 480),
                           HEAPU8.subarray(palette, palette + 48));
  },
  // One queued event: [type, a, b, c, key]; 0 when there is none.
  verbora_page_next_event: function (numbers, key, keySize) {
    var event = Module.verbora.nextEvent();
    if (!event) return 0;
    HEAP32[numbers >> 2] = event[1] | 0;
    HEAP32[(numbers >> 2) + 1] = event[2] | 0;
    HEAP32[(numbers >> 2) + 2] = event[3] | 0;
    stringToUTF8(event[0] === 1 ? event[4] : '', key, keySize);
    return event[0];
  },
  // Suspends the program until MS milliseconds passed or an event came.
  verbora_page_wait: function (ms, settled) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.verbora.wait(ms, settled !== 0, wakeUp);
    });
  },
  verbora_page_speaker: function (hertz) {
    Module.verbora.speaker(hertz >>> 0);
  },
  verbora_page_cursor: function (shown) {
    Module.verbora.cursor(shown !== 0);
  },
  verbora_page_console: function (line) {
    Module.verbora.consoleLine(UTF8ToString(line));
  },
  verbora_page_ended: function () {
    Module.verbora.ended();
  },
  verbora_page_text_wanted: function (wanted) {
    Module.verbora.textWanted(wanted !== 0);
  },
  verbora_page_drew_text: function (text, size) {
    Module.verbora.drewText(HEAPU8.subarray(text, text + size));
  },

  // The FM driver's worker (src/platform/page/worker_transport.cpp).
  verbora_worker_start: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.verbora.driver.start(function (ok) { wakeUp(ok ? 1 : 0); });
    });
  },
  verbora_worker_stop: function () {
    Module.verbora.driver.stop();
  },
  verbora_worker_running: function () {
    return Module.verbora.driver.running() ? 1 : 0;
  },
  verbora_worker_call: function (bx, ax, cx, dx, payload, size) {
    var bytes = size > 0 ? HEAPU8.slice(payload, payload + size) : null;
    return Asyncify.handleSleep(function (wakeUp) {
      Module.verbora.driver.call({ bx: bx, ax: ax, cx: cx, dx: dx, payload: bytes }, wakeUp);
    });
  },
  // Status values from the worker go into the program's byte at BYTE.
  verbora_worker_status_at: function (byte) {
    Module.verbora.driver.statusWriter = byte ? function (value) { HEAPU8[byte] = value; } : null;
  },
});
