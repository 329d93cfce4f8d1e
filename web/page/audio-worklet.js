// The page's sound: one processor, "verbora-sound", for both of the game's
// sounds (one node costs the audio thread half of what two do).
// The PC speaker: a square wave whose frequency changes at exact sample
// frames; messages { frame, hertz } come from the page in time order, and
// each tone that sounds is reported back once ({ hertz, frame }).
// The FM music: float stereo blocks from the driver's worker over the port
// the page hands over ({ port }; { port: null } ends it), at the device's
// rate (else resampled to it); { sounding } once the first music plays,
// { short } for each quantum it runs short, { played } when asked ({ ask }).
'use strict';

class VerboraSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.changes = [];
    this.hertz = 0;
    this.phase = 0;
    this.reported = true;
    this.blocks = [];    // Float32Array, interleaved stereo
    this.queued = 0;     // frames waiting
    this.position = 0;   // read position in the first block, in frames (fractional)
    this.rate = 49716;
    this.started = false;
    this.told = false;
    this.played = 0;     // frames of music taken from the blocks so far
    this.music = null;
    this.port.onmessage = (event) => {
      const data = event.data;
      if ('hertz' in data) this.changes.push(data);
      else if (data.ask) this.port.postMessage({ played: this.played });
      else if ('port' in data) this.listen(data.port);
    };
  }

  listen(port) {
    if (this.music) this.music.onmessage = null;
    this.music = port;
    this.blocks = [];
    this.queued = 0;
    this.position = 0;
    this.started = false;
    if (!port) return;
    port.onmessage = (message) => {
      if (message.data.rate) {
        this.rate = message.data.rate;
        return;
      }
      this.blocks.push(message.data);
      this.queued += message.data.length / 2;
      // Keep the delay short: beyond half a second, drop the oldest.
      while (this.queued > this.rate / 2 && this.blocks.length > 1) {
        this.queued -= this.blocks.shift().length / 2;
        this.position = 0;
      }
    };
  }

  // Frame I frames after the read position, channel C.
  sample(offset, c) {
    let i = offset;
    for (const block of this.blocks) {
      const frames = block.length / 2;
      if (i < frames) return block[i * 2 + c];
      i -= frames;
    }
    return 0;
  }

  // The worker renders at the device's rate (as the page asks it to): the
  // blocks are copied as they are, without resampling.
  copy(left, right) {
    let i = 0;
    while (i < left.length && this.blocks.length) {
      const block = this.blocks[0];
      const frames = block.length / 2;
      const take = Math.min(left.length - i, frames - this.position);
      for (let k = 0, at = this.position * 2; k < take; ++k, at += 2) {
        left[i + k] = block[at];
        right[i + k] = block[at + 1];
      }
      i += take;
      this.position += take;
      if (this.position >= frames) {
        this.blocks.shift();
        this.position = 0;
        this.queued -= frames;
        this.played += frames;
      }
    }
    left.fill(0, i);
    right.fill(0, i);
  }

  resample(left, right, step) {
    for (let i = 0; i < left.length; ++i) {
      if (!this.blocks.length) {
        left[i] = right[i] = 0;
        continue;
      }
      const whole = Math.floor(this.position);
      const part = this.position - whole;
      left[i] = this.sample(whole, 0) * (1 - part) + this.sample(whole + 1, 0) * part;
      right[i] = this.sample(whole, 1) * (1 - part) + this.sample(whole + 1, 1) * part;
      this.position += step;
      while (this.blocks.length && this.position >= this.blocks[0].length / 2) {
        const frames = this.blocks.shift().length / 2;
        this.position -= frames;
        this.queued -= frames;
        this.played += frames;
      }
    }
  }

  playMusic(left, right) {
    // Wait for 60 ms of music before the first sound, so blocks arrive in time.
    if (!this.music || (!this.started && this.queued < this.rate * 0.06)) {
      left.fill(0);
      right.fill(0);
      return;
    }
    if (!this.told) {
      this.port.postMessage({ sounding: true });  // the first music reached the device
      this.told = true;
    }
    this.started = this.queued > 0;
    const step = this.rate / sampleRate;
    if (this.started && this.queued < left.length * step + 2) this.port.postMessage({ short: true });
    if (step === 1 && Number.isInteger(this.position)) this.copy(left, right);
    else this.resample(left, right, step);
  }

  // The speaker's square wave, added to both channels.
  playSpeaker(left, right) {
    if (this.hertz === 0 && (!this.changes.length ||
                             this.changes[0].frame >= currentFrame + left.length)) {
      return;  // silent, nothing due in this quantum
    }
    const step = 1 / sampleRate;
    for (let i = 0; i < left.length; ++i) {
      const frame = currentFrame + i;
      while (this.changes.length && this.changes[0].frame <= frame) {
        this.hertz = this.changes.shift().hertz;
        this.reported = false;
      }
      if (this.hertz > 0) {
        if (!this.reported) {
          this.port.postMessage({ hertz: this.hertz, frame: frame });
          this.reported = true;
        }
        this.phase += this.hertz * step;
        this.phase -= Math.floor(this.phase);
        const level = this.phase < 0.5 ? 0.12 : -0.12;
        left[i] += level;
        right[i] += level;
      }
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    this.playMusic(left, right);
    this.playSpeaker(left, right);
    return true;
  }
}

registerProcessor('verbora-sound', VerboraSound);
