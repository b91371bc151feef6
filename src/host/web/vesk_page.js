// The page around the program: shows its frames on the canvas, queues keys
// for it, beeps, keeps the screen's text in the live region for screen
// readers, offers the finished design for saving, and says when the program
// has ended. What each key means to the program is decided by the program's
// own code (the exported vesk_key_from_* functions), not here.
'use strict';

const vesk_page = (() => {
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const typing = document.getElementById('typing');
  const screenText = document.getElementById('screen-text');
  const endedNote = document.getElementById('ended');
  const saves = document.getElementById('saves');
  const saveNetlist = document.getElementById('save-netlist');

  const kBeepHz = 800;
  const kBeepSeconds = 0.1;
  const kBeepGain = 0.05;
  // libpng's compressed-data buffer: IDAT chunks are at most this long.
  const kPngChunkBytes = 8192;

  const keys = [];
  let takeKey = null;  // resolves the program's pending wait for a key
  let ended = false;
  let audio = null;
  let beepEndsAt = 0;
  let design = null;
  // What the tests and the benchmark read: waits for input so far, keys the
  // program has taken, whether it is waiting for one now, beeps, when the
  // first wait came and the last frame was shown.
  const stats = {waits: 0, keysTaken: 0, idle: false, beeps: 0, firstWaitMs: -1, presents: 0, lastPresentMs: -1};

  // ---- the screen ----
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    const scale = Module._vesk_fit_scale(Math.floor(box.width * ratio), Math.floor(box.height * ratio),
                                         canvas.height);
    canvas.style.width = (canvas.width * scale / ratio) + 'px';
    canvas.style.height = (canvas.height * scale / ratio) + 'px';
  }

  function present(rgba, widthPx, heightPx) {
    if (canvas.width !== widthPx || canvas.height !== heightPx) {
      canvas.width = widthPx;
      canvas.height = heightPx;
      fit();
    }
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    context.putImageData(new ImageData(pixels, widthPx, heightPx), 0, 0);
    stats.presents += 1;
    stats.lastPresentMs = performance.now();
  }

  function waiting(text) {
    screenText.textContent = text;
    stats.waits += 1;
    if (stats.firstWaitMs < 0) stats.firstWaitMs = performance.now();
    document.documentElement.dataset.waits = String(stats.waits);
  }

  // ---- keys ----
  function deliver(packed) {
    if (takeKey !== null) {
      stats.keysTaken += 1;
      stats.idle = false;
      const take = takeKey;
      takeKey = null;
      take(packed);
    } else {
      keys.push(packed);
    }
  }

  function nextKey(timeoutMs) {
    if (keys.length > 0) {
      stats.keysTaken += 1;
      return Promise.resolve(keys.shift());
    }
    stats.idle = true;
    return new Promise((resolve) => {
      let timer = null;
      const take = (packed) => {
        if (timer !== null) clearTimeout(timer);
        resolve(packed);
      };
      takeKey = take;
      if (timeoutMs >= 0) {
        timer = setTimeout(() => {
          if (takeKey === take) takeKey = null;
          stats.idle = false;
          resolve(-1);
        }, timeoutMs);
      }
    });
  }

  function discardKeys() { keys.length = 0; }

  function modifiers(event) {
    return [event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0, event.shiftKey ? 1 : 0, event.metaKey ? 1 : 0];
  }

  // Not through ccall: while the program is suspended in its wait, ccall would
  // take the call for part of that wait.
  function keyFromName(name, mods) {
    const buffer = Module._vesk_key_name_buffer();
    Module.stringToUTF8(name, buffer, Module._vesk_key_name_bytes());
    return Module._vesk_key_from_name(buffer, ...mods);
  }

  // The program's key for event.key and its modifiers, or -1 when the key is the browser's.
  function mapKey(key, mods) {
    return [...key].length === 1 ? Module._vesk_key_from_char(key.codePointAt(0), ...mods) : keyFromName(key, mods);
  }

  // Keys typed while the program is still loading, taken once it runs.
  const early = [];
  function takeEarlyKeys() {
    for (const {key, mods} of early.splice(0)) {
      const packed = mapKey(key, mods);
      if (packed >= 0) deliver(packed);
    }
  }

  function onKeyDown(event) {
    if (event.isComposing) return;
    startAudio();
    if (!Module.calledRun) {
      early.push({key: event.key, mods: modifiers(event)});
      return;
    }
    if (ended) {
      if (!['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock'].includes(event.key)) {
        event.preventDefault();
        restart();
      }
      return;
    }
    const packed = mapKey(event.key, modifiers(event));
    if (packed < 0) return;  // the browser's key
    event.preventDefault();
    deliver(packed);
  }

  // The on-screen keyboard types into the hidden field; what it types is
  // taken from the field and the field emptied again.
  function onInput(event) {
    if (!Module.calledRun) return;
    if (ended) {
      restart();
    } else if (event.inputType === 'deleteContentBackward') {
      deliver(keyFromName('Backspace', [0, 0, 0, 0]));
    } else if (event.inputType === 'insertLineBreak') {
      deliver(keyFromName('Enter', [0, 0, 0, 0]));
    } else if (event.data) {
      for (const ch of event.data) deliver(Module._vesk_key_from_text(ch.codePointAt(0)));
    }
    typing.value = '';
  }

  // A tap opens the on-screen keyboard; a mouse click just gives the screen the
  // keys. On click, not pointerup: the mouse events a tap brings after its
  // pointerup would give the focus back to the canvas.
  function onClick(event) {
    startAudio();
    if (ended) {
      restart();
    } else if (event.pointerType === 'mouse') {
      canvas.focus();
    } else {
      typing.focus({preventScroll: true});
    }
  }

  // ---- sound ----
  // Browsers allow sound only after the user has done something: the first key or tap.
  function startAudio() {
    if (audio !== null || typeof AudioContext === 'undefined') return;
    audio = new AudioContext();
  }

  function beep() {
    stats.beeps += 1;
    if (audio === null) return;
    const now = audio.currentTime;
    // A burst of beeps (a held key) should not leave a long tail of tones queued.
    if (beepEndsAt > now + kBeepSeconds) return;
    const start = Math.max(now, beepEndsAt);
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = kBeepHz;
    gain.gain.value = kBeepGain;
    tone.connect(gain).connect(audio.destination);
    tone.start(start);
    tone.stop(start + kBeepSeconds);
    beepEndsAt = start + kBeepSeconds;
  }

  // ---- the end of the program ----
  function programEnded(status) {
    ended = true;
    canvas.hidden = true;
    endedNote.hidden = false;
    endedNote.focus();
    screenText.textContent = endedNote.textContent;
    document.documentElement.dataset.exitStatus = String(status);
  }

  function restart() {
    ended = false;
    endedNote.hidden = true;
    canvas.hidden = false;
    canvas.focus();
    delete document.documentElement.dataset.exitStatus;
    deliver(0);
  }

  // ---- saving the finished design ----
  const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  // The schematic as the command line's PNG encoder (libpng) writes it, byte
  // for byte: 4 bits a pixel with the 16-colour palette, rows unfiltered,
  // zlib at level 9 with memory level 9 (pako is zlib's deflate in JavaScript
  // and gives the same bytes for the same settings).
  function schematicPng(d) {
    const heightPx = d.pixels.length / d.widthPx;
    const rowBytes = 1 + d.widthPx / 2;
    const rows = new Uint8Array(rowBytes * heightPx);
    for (let y = 0; y < heightPx; ++y) {
      for (let x = 0; x < d.widthPx; x += 2) {
        const at = y * d.widthPx + x;
        rows[y * rowBytes + 1 + x / 2] = (d.pixels[at] << 4) | d.pixels[at + 1];
      }
    }
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, d.widthPx);
    view.setUint32(4, heightPx);
    header.set([4, 3, 0, 0, 0], 8);  // bit depth, palette colour, deflate, adaptive filters, no interlace
    const compressed = pako.deflate(rows, {level: 9, memLevel: 9});
    const parts = [new Uint8Array([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header),
                   chunk('PLTE', d.palette)];
    for (let at = 0; at < compressed.length; at += kPngChunkBytes) {
      parts.push(chunk('IDAT', compressed.subarray(at, at + kPngChunkBytes)));
    }
    parts.push(chunk('IEND', new Uint8Array(0)));
    return new Blob(parts, {type: 'image/png'});
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // The finished design: the schematic's colour numbers and its width, the
  // palette, the design record as JSON, the netlist (empty with the reason
  // why when the design cannot be written as one).
  function designFinished(finished) {
    design = finished;
    saveNetlist.disabled = finished.netlist === '';
    saveNetlist.title = finished.netlistError;
    saves.hidden = false;
  }

  document.getElementById('save-png').addEventListener('click', () => {
    download(schematicPng(design), 'vesk-schematic.png');
  });
  saveNetlist.addEventListener('click', () => {
    download(new Blob([design.netlist], {type: 'text/plain'}), 'vesk.cir');
  });
  document.getElementById('save-json').addEventListener('click', () => {
    download(new Blob([design.json], {type: 'application/json'}), 'vesk-design.json');
  });

  canvas.addEventListener('keydown', onKeyDown);
  typing.addEventListener('keydown', onKeyDown);
  endedNote.addEventListener('keydown', onKeyDown);
  typing.addEventListener('input', onInput);
  canvas.addEventListener('click', onClick);
  endedNote.addEventListener('click', onClick);
  new ResizeObserver(() => { if (Module.calledRun) fit(); }).observe(stage);
  // Keys go to the screen from the start, even while the program loads.
  canvas.focus();

  return {present, waiting, nextKey, discardKeys, beep, programEnded, designFinished, fit, takeEarlyKeys, stats};
})();

var Module = {
  onRuntimeInitialized() {
    vesk_page.fit();
    vesk_page.takeEarlyKeys();
  },
};
