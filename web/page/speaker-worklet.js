// The PC speaker: a square wave whose frequency changes at exact sample
// frames. Messages { frame, hertz } come from the page in time order; each
// tone that sounds is reported back once ({ hertz, frame }).
'use strict';

class VerboraSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.changes = [];
    this.hertz = 0;
    this.phase = 0;
    this.reported = true;
    this.port.onmessage = (event) => { this.changes.push(event.data); };
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const left = channels[0];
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
        left[i] = this.phase < 0.5 ? 0.12 : -0.12;
      } else {
        left[i] = 0;
      }
    }
    for (let c = 1; c < channels.length; ++c) channels[c].set(left);
    return true;
  }
}

registerProcessor('verbora-speaker', VerboraSpeaker);
