// The page around the program: sizes the screen to the window, shows the
// program's frames on the canvas, queues keys for it, beeps, mirrors the line
// being typed in the text field the keys go to, tells screen readers what
// changed, offers the finished design's files, and says when the program has
// ended. What each key means to the program is decided by the program's own
// code (the exported vesk_key_from_* functions), not here.
'use strict';

const vesk_page = (() => {
  const stage = document.getElementById('stage');
  const box = document.getElementById('screen-box');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const typing = document.getElementById('typing');
  const announce = document.getElementById('announce');
  const screenText = document.getElementById('screen-text');
  const endedNote = document.getElementById('ended');
  const loading = document.getElementById('loading');
  const notice = document.getElementById('notice');
  const tools = document.getElementById('tools');

  const kFrameWidthPx = 640;
  const kTallestFramePx = 480;  // the graphics screen; the text screen is 400
  const kRingCssPx = 3;         // room for the focus ring around the screen
  const kBeepHz = 800;
  const kBeepSeconds = 0.1;
  const kBeepGain = 0.05;
  // A burst of keys (a paste, a held key) is taken for this long before the
  // browser gets its event loop back to draw and to take more input.
  const kSliceMs = 8;

  const keys = [];
  let takeKey = null;  // resolves the program's pending wait for a key
  let ended = false;
  let audio = null;
  let beepEndsAt = 0;
  let design = null;
  let frameDirty = false;
  let frameRequested = false;
  let sliceStart = -1;
  let line = {text: '', at: 0};
  let composing = false;
  let justComposed = null;
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  // What the tests and the benchmark read: waits for input so far, keys the
  // program has taken, whether it is waiting for one now, beeps, when the
  // first wait came and the last frame was drawn, frames drawn, the times
  // the program gave the browser its event loop back amid a burst.
  const stats = {waits: 0, keysTaken: 0, idle: false, beeps: 0, firstWaitMs: -1, presents: 0, lastPresentMs: -1,
                 slices: 0, formDesigns: 0};

  // ---- the screen's size ----
  // How large the screen is drawn, in device pixels per frame pixel, for an
  // area of areaW x areaH device pixels. Decided for the graphics screen, the
  // taller one, so every screen is drawn at the same scale. Whole steps,
  // except where no whole step above 1 fits: below 1 (a small window) and at
  // 1 on a dense screen (a phone), whose pixels are too small to see uneven,
  // the screen fills the area. zoom, the browser's zoom (1 when unknown),
  // enlarges the screen as it does the text of any page.
  function screenScale(areaW, areaH, zoom) {
    const fits = Math.min(areaW / kFrameWidthPx, areaH / kTallestFramePx);
    // The screen's own density: zoom raises the device pixel ratio too.
    const dense = window.devicePixelRatio / zoom >= 2;
    const whole = Math.floor(fits);
    const base = whole >= 2 || (whole === 1 && !dense) ? whole : fits;
    if (zoom <= 1.05) return base;
    const zoomed = base * zoom;
    return base >= 1 ? Math.max(base, Math.round(zoomed)) : zoomed;
  }

  // The browser's zoom, where it shows: zooming makes the window's CSS pixels
  // larger while its outer size stays. Phones report their own sizes here.
  function browserZoom() {
    if (!window.matchMedia('(pointer: fine)').matches || !window.outerWidth || !window.innerWidth) return 1;
    return Math.min(Math.max(window.outerWidth / window.innerWidth, 1), 5);
  }

  // Sizes and places the screen: its box holds the tallest frame, centred
  // on whole device pixels, the text screen centred in it.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const viewW = document.documentElement.clientWidth;
    const viewH = window.innerHeight;
    const ring = Math.ceil(kRingCssPx * ratio);
    const areaW = Math.max(1, Math.floor(viewW * ratio) - 2 * ring);
    const areaH = Math.max(1, Math.floor(viewH * ratio) - 2 * ring);
    const scale = screenScale(areaW, areaH, browserZoom());
    const boxW = Math.max(1, Math.floor(kFrameWidthPx * scale));
    const boxH = Math.max(1, Math.floor(kTallestFramePx * scale));
    const frameH = Math.floor(canvas.height * scale);
    const left = Math.max(ring, Math.floor((Math.floor(viewW * ratio) - boxW) / 2));
    box.style.left = (left / ratio) + 'px';
    box.style.top = (ring / ratio) + 'px';
    box.style.width = (boxW / ratio) + 'px';
    box.style.height = (boxH / ratio) + 'px';
    canvas.style.width = (boxW / ratio) + 'px';
    canvas.style.height = (frameH / ratio) + 'px';
    canvas.style.top = (Math.floor((boxH - frameH) / 2) / ratio) + 'px';
    stage.style.width = Math.max(viewW, (left + boxW + ring) / ratio) + 'px';
    stage.style.height = ((boxH + 2 * ring) / ratio) + 'px';
    box.classList.add('fitted');
  }

  // ---- drawing ----
  function draw() {
    frameRequested = false;
    if (!frameDirty || !Module.calledRun) return;
    frameDirty = false;
    const heightPx = Module._vesk_frame_height();
    const at = Module._vesk_frame_pixels();
    if (at === 0) return;
    if (canvas.height !== heightPx) {
      canvas.height = heightPx;
      fit();
    }
    const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, at, kFrameWidthPx * heightPx * 4);
    context.putImageData(new ImageData(pixels, kFrameWidthPx, heightPx), 0, 0);
    loading.hidden = true;
    showLine();
    stats.presents += 1;
    stats.lastPresentMs = performance.now();
  }

  // The program's screen changed: drawn at the next animation frame, or at
  // once when the program then waits for a key that has not come yet.
  function frameChanged() {
    frameDirty = true;
    if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(draw);
    }
  }

  // The line being typed, in the field the keys go to, its caret where the
  // program's cursor is; left alone while an input method composes in it.
  function lineChanged(text, at) {
    line = {text, at};
  }

  function showLine() {
    if (composing) return;
    if (typing.value !== line.text) typing.value = line.text;
    if (document.activeElement === typing) typing.setSelectionRange(line.at, line.at);
  }

  // At each wait for input: what changed, for the live region; the whole
  // screen, for the field's description.
  function waiting(announcement, screen) {
    if (announcement !== '') announce.textContent = announcement;
    screenText.textContent = screen;
    stats.waits += 1;
    if (stats.firstWaitMs < 0) stats.firstWaitMs = performance.now();
    document.documentElement.dataset.waits = String(stats.waits);
  }

  // ---- keys ----
  function deliver(packed) {
    if (takeKey !== null) {
      const take = takeKey;
      takeKey = null;
      take(packed);
    } else {
      keys.push(packed);
    }
  }

  function took() {
    stats.keysTaken += 1;
    stats.idle = false;
  }

  // A queued key for the program to take at once, or -1: none, or the burst
  // has had its slice and the browser's turn comes first.
  function queuedKey() {
    if (keys.length === 0) return -1;
    const now = performance.now();
    if (sliceStart < 0) sliceStart = now;
    if (now - sliceStart > kSliceMs) return -1;
    took();
    return keys.shift();
  }

  // The browser's turn: a task of its own, after which drawing and input
  // events come before the next slice.
  const turn = new MessageChannel();
  let afterTurn = null;
  turn.port1.onmessage = () => {
    const resume = afterTurn;
    afterTurn = null;
    if (resume !== null) resume();
  };

  function cursorBlinks() {
    return document.activeElement === typing && document.hasFocus() && !reducedMotion.matches;
  }

  function nextKey(timeoutMs) {
    if (keys.length > 0) {
      stats.slices += 1;
      return new Promise((resolve) => {
        afterTurn = () => {
          sliceStart = performance.now();
          took();
          resolve(keys.shift());
        };
        turn.port2.postMessage(0);
      });
    }
    sliceStart = -1;
    stats.idle = true;
    draw();
    return new Promise((resolve) => {
      let timer = null;
      const take = (packed) => {
        if (timer !== null) clearTimeout(timer);
        if (packed >= 0) took();
        else stats.idle = false;
        resolve(packed);
      };
      takeKey = take;
      if (timeoutMs >= 0 && cursorBlinks()) {
        timer = setTimeout(() => {
          if (takeKey === take) takeKey = null;
          timer = null;
          take(-1);
        }, timeoutMs);
      }
    });
  }

  // The cursor stops blinking (and shows) when the screen loses the focus or
  // the reader asks for less motion; it blinks again when neither holds.
  const kSteadyCursor = -2;
  function blinkingChanged() {
    if (takeKey !== null) deliver(kSteadyCursor);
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

  // Text from an input method, a paste, dictation or a character panel, a key
  // a character; line breaks are Enter, tabs Tab.
  function deliverText(text) {
    for (const ch of text.replace(/\r\n?/g, '\n')) {
      if (ch === '\n') deliver(keyFromName('Enter', [0, 0, 0, 0]));
      else if (ch === '\t') deliver(keyFromName('Tab', [0, 0, 0, 0]));
      else deliver(Module._vesk_key_from_text(ch.codePointAt(0)));
    }
  }

  // Keys typed while the program is still loading, taken once it runs.
  const early = [];
  function takeEarlyKeys() {
    for (const item of early.splice(0)) {
      if (typeof item === 'string') {
        deliverText(item);
      } else {
        const packed = mapKey(item.key, item.mods);
        if (packed >= 0) deliver(packed);
      }
    }
  }

  const kModifierKeys = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'Tab'];

  function onKeyDown(event) {
    // Keys an input method is composing with are its own (229: the key went to it).
    if (event.isComposing || event.keyCode === 229) return;
    startAudio();
    if (!Module.calledRun) {
      early.push({key: event.key, mods: modifiers(event)});
      // A character would also land in the field and come again as its text.
      if ([...event.key].length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) event.preventDefault();
      return;
    }
    if (ended) {
      // Tab and the modifiers move on to the buttons or wait for the key.
      if (!kModifierKeys.includes(event.key)) {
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

  // Text that came without key events for its characters: an on-screen
  // keyboard, dictation, an emoji or accent panel. Only committed text
  // counts: what an input method composes reaches the program once, at its end.
  function onInput(event) {
    if (event.isComposing || event.inputType === 'insertCompositionText') return;
    // A paste was typed by onPaste; a text dropped on the field is typed here.
    const dropped = event.inputType === 'insertFromDrop' && event.dataTransfer;
    const data = dropped ? event.dataTransfer.getData('text/plain') : event.inputType === 'insertFromPaste' ? null
                                                                                                            : event.data;
    if (!Module.calledRun) {
      if (data) early.push(data);
    } else if (ended) {
      restart();
    } else if (event.inputType === 'deleteContentBackward') {
      deliver(keyFromName('Backspace', [0, 0, 0, 0]));
    } else if (event.inputType === 'deleteContentForward') {
      deliver(keyFromName('Delete', [0, 0, 0, 0]));
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      deliver(keyFromName('Enter', [0, 0, 0, 0]));
    } else if (data && data !== justComposed) {
      deliverText(data);
    }
    justComposed = null;
    // Whatever the field took (cut, undo, a dropped text) gives way to the program's line.
    showLine();
  }

  function onCompositionStart() { composing = true; }
  function onCompositionEnd(event) {
    composing = false;
    // Some browsers follow with an input event carrying the same text.
    justComposed = event.data || null;
    setTimeout(() => { justComposed = null; }, 0);
    if (event.data) {
      if (Module.calledRun && !ended) deliverText(event.data);
      else if (!Module.calledRun) early.push(event.data);
    }
    showLine();
  }

  // The field takes the paste too, as any field does; its input event is
  // then passed over and the program's line shown again.
  function onPaste(event) {
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    if (!Module.calledRun) early.push(text);
    else if (!ended) deliverText(text);
  }

  // A click anywhere on the stage or the black around it gives the keys back
  // to the screen (a tap on the screen itself is one on the field, which opens
  // the on-screen keyboard); the design's tools keep their own clicks.
  function onPageClick(event) {
    if (tools.contains(event.target)) return;
    startAudio();
    if (ended) {
      restart();
    } else if (event.target !== typing && !refused) {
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
  // The note takes the focus, which is how a screen reader hears it: once.
  function programEnded(status) {
    ended = true;
    box.hidden = true;
    endedNote.hidden = false;
    endedNote.focus();
    announce.textContent = '';
    document.documentElement.dataset.exitStatus = String(status);
  }

  function restart() {
    ended = false;
    endedNote.hidden = true;
    box.hidden = false;
    typing.focus({preventScroll: true});
    delete document.documentElement.dataset.exitStatus;
    deliver(0);
  }

  // ---- the finished design ----
  const kDownloads = [
    {button: 'save-png', file: null, suffix: '.png', type: 'image/png'},
    {button: 'save-svg', file: 'svg', suffix: '.svg', type: 'image/svg+xml'},
    {button: 'save-netlist', file: 'netlist', suffix: '.cir', type: 'text/plain'},
    {button: 'save-kicad-sch', file: 'kicadSch', suffix: '.kicad_sch', type: 'text/plain'},
    {button: 'save-kicad-net', file: 'kicadNet', suffix: '.net', type: 'text/plain'},
    {button: 'save-bom', file: 'bom', suffix: '-bom.csv', type: 'text/csv'},
    {button: 'save-json', file: 'json', suffix: '.json', type: 'application/json'},
  ];

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // ---- the form beside the console ----
  const form = document.getElementById('form');
  const formFields = ['input', 'output', 'current', 'tolerance'].map((n) => document.getElementById('form-' + n));
  const formRefusals = ['input', 'output', 'current', 'tolerance'].map(
      (n) => document.getElementById('form-' + n + '-refusal'));
  const kFramePixels = kFrameWidthPx * kTallestFramePx;

  // The form's answers through the console's own design pass: the screen's
  // refusal beside each answer it refuses; when it takes them all, the design
  // finished as the console finishes one.
  function formChanged() {
    if (!Module.calledRun) return;
    const polarity = form.elements.polarity.value === 'n' ? 'n' : 'p';
    const text = [polarity, ...formFields.map((f) => f.value.replace(/[\r\n]/g, ' '))].join('\n');
    Module.stringToUTF8(text, Module._vesk_form_buffer(), Module._vesk_form_bytes());
    const made = JSON.parse(Module.UTF8ToString(Module._vesk_form()));
    // A question not yet answered is not refused yet (the tolerance may stay empty).
    formFields.forEach((field, i) => {
      const refusal = field.value === '' && i < 3 ? '' : made.refusals[i];
      formRefusals[i].textContent = refusal;
      field.setAttribute('aria-invalid', refusal ? 'true' : 'false');
    });
    document.getElementById('form-stop').textContent = made.stop;
    if (made.finished) {
      const at = Module._vesk_form_pixels();
      const palette = Module._vesk_palette();
      designFinished({pixels: Module.HEAPU8.slice(at, at + kFramePixels), widthPx: kFrameWidthPx,
                      palette: Module.HEAPU8.slice(palette, palette + 48), files: made.files}, true);
    }
    stats.formDesigns += 1;
  }

  // A design finished on the console puts its answers in the form.
  function fillForm(link) {
    const parts = link.split(';');
    form.elements.polarity.value = parts[1];
    const answers = Object.fromEntries(parts.slice(2).map((p) => p.split('=')));
    ['in', 'out', 'i', 't'].forEach((key, i) => { formFields[i].value = answers[key] ?? ''; });
    formRefusals.forEach((r) => { r.textContent = ''; });
  }

  form.addEventListener('input', formChanged);
  form.addEventListener('submit', (event) => event.preventDefault());

  let picture = null;
  // The finished design: the schematic's colour numbers and its width, the
  // palette, and the text of every file (empty, with the reason why, when the
  // design cannot be written as one).
  function designFinished(finished, fromForm = false) {
    design = finished;
    if (!fromForm) fillForm(finished.files.link);
    const files = finished.files;
    for (const d of kDownloads) {
      if (d.file === null) continue;
      const button = document.getElementById(d.button);
      button.disabled = files[d.file] === '';
      button.title = files[d.file + 'Error'] || '';
    }
    document.getElementById('parts').textContent = files.parts;
    document.getElementById('review').textContent = files.review;
    if (picture !== null) URL.revokeObjectURL(picture);
    picture = URL.createObjectURL(vesk_png.schematicPng(finished.pixels, finished.widthPx, finished.palette));
    document.getElementById('schematic-picture').src = picture;
    tools.hidden = false;
    // The address holds the design: copied, bookmarked or reloaded, it shows it again.
    shownLink = '#' + files.link;
    history.replaceState(null, '', shownLink);
  }

  // ---- the design's link ----
  let shownLink = null;
  // A link to a design (#v1;p;in=12;out=5;i=1;t=5) types its answers from the
  // title screen on, so the screens' own rules judge them as if typed.
  function openLink() {
    if (location.hash.length <= 1) return;
    let link = location.hash;
    try {
      link = decodeURIComponent(link);
    } catch {
      // left as it is: the reader says what is wrong with it
    }
    // Called before the program runs, so ccall is safe here.
    const answer = Module.ccall('vesk_link_keys', 'string', ['string'], [link]);
    const [kind, ...rest] = answer.split('\n');
    if (kind === 'keys') {
      deliverText(rest.join('\n'));
    } else {
      const problem = document.getElementById('link-problem');
      problem.textContent = 'The link does not hold a design: ' + rest.join(' ') + '.';
      problem.hidden = false;
    }
  }
  // A link typed into the address bar while the page is open: shown afresh.
  window.addEventListener('hashchange', () => { if (location.hash !== shownLink) location.reload(); });

  for (const d of kDownloads) {
    document.getElementById(d.button).addEventListener('click', () => {
      const blob = d.file === null ? vesk_png.schematicPng(design.pixels, design.widthPx, design.palette)
                                   : new Blob([design.files[d.file]], {type: d.type});
      download(blob, design.files.stem + d.suffix);
    });
  }

  const copied = document.getElementById('copied');
  function copy(text, what) {
    const done = () => { copied.textContent = what + ' copied.'; };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(done, () => { copied.textContent = 'The browser refused to copy.'; });
    }
  }
  document.getElementById('copy-parts').addEventListener('click', () => copy(design.files.parts, 'The parts'));
  document.getElementById('copy-review').addEventListener('click', () => copy(design.files.review, 'The review'));
  document.getElementById('copy-link').addEventListener('click', () => copy(location.href, 'The link'));

  // ---- failure states ----
  // The first reason stands: a page refused for its frame or for want of
  // WebAssembly is not then said to have stopped.
  function refuse(message) {
    if (!notice.hidden) return;
    notice.textContent = message;
    notice.hidden = false;
    loading.hidden = true;
    box.hidden = true;
  }

  let refused = false;
  // Another site's page could show this one in a frame and take its keys:
  // it runs only as a page of its own.
  if (window.top !== window.self) {
    refused = true;
    refuse('vesk runs only as a page of its own, not inside another page. Open it in a tab of its own.');
  } else if (typeof WebAssembly !== 'object') {
    refused = true;
    refuse('This browser runs no WebAssembly (it may be turned off), and vesk needs it. '
           + 'The same program runs in a terminal: vesk, or vesk design --help.');
  }

  typing.addEventListener('keydown', onKeyDown);
  endedNote.addEventListener('keydown', onKeyDown);
  typing.addEventListener('input', onInput);
  typing.addEventListener('compositionstart', onCompositionStart);
  typing.addEventListener('compositionend', onCompositionEnd);
  typing.addEventListener('paste', onPaste);
  typing.addEventListener('focus', blinkingChanged);
  typing.addEventListener('blur', blinkingChanged);
  window.addEventListener('focus', blinkingChanged);
  window.addEventListener('blur', blinkingChanged);
  reducedMotion.addEventListener('change', blinkingChanged);
  document.addEventListener('click', onPageClick);
  new ResizeObserver(fit).observe(document.documentElement);
  window.addEventListener('resize', fit);
  fit();
  // Keys go to the screen from the start, even while the program loads.
  if (!refused) typing.focus({preventScroll: true});

  return {frameChanged, lineChanged, waiting, queuedKey, nextKey, discardKeys, beep, programEnded, designFinished,
          fit, takeEarlyKeys, openLink, refuse, refused, stats};
})();

// The program's WebAssembly is in the page gzipped, as base64 text.
async function vesk_program_bytes() {
  const text = atob(document.getElementById('program-wasm').textContent);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(stream).arrayBuffer();
}

var Module = {
  noInitialRun: vesk_page.refused,
  instantiateWasm(imports, receive) {
    vesk_program_bytes()
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((made) => receive(made.instance, made.module))
        .catch((error) => {
          vesk_page.refuse('The program could not start in this browser: ' + error.message);
        });
    return {};
  },
  onRuntimeInitialized() {
    document.documentElement.dataset.ready = 'runtime';
    vesk_page.openLink();
    vesk_page.takeEarlyKeys();
  },
  onAbort() {
    vesk_page.refuse('The program stopped: this browser could not run its WebAssembly.');
  },
};
