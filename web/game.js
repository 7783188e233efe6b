// The browser layer of School Bus Workshop: draws the game's draw list on the canvas, plays its
// sound events with Web Audio, feeds it the first finger (or the mouse) and keeps its clock.
//
// The address may carry the command line's options: ?scene=4&bus=2&seed=1&ads=off. With
// ?script=URL the script is played as in a headless run (fixed 1/60 s frames, as fast as they
// go); ?trace=1 collects the trace lines in window.__trace.
"use strict";

(function () {
  const SKY = "#9fd8f5";  // behind the background art, seen only on screens far from 16:9
  const FIRST_FRAME = 1 / 60, MAX_FRAME = 1 / 20, STEP = 1 / 60;
  const ART_PATIENCE_MS = 2000;  // the clock waits this long at most for new art to load
  const SCRIPT_SLICE_MS = 12;    // fixed frames run per animation frame in a scripted run
  const FLOATS = 15, HEADER = 2;  // the draw list's layout, as in src/platform/web/frame_pack.h
  const K = { kind: 0, id: 1, x: 2, y: 3, w: 4, h: 5, rot: 6, flip: 7, r: 8, g: 9, b: 10, a: 11, rw: 12, rh: 13, wrap: 14 };

  const params = new URLSearchParams(location.search);
  const scriptUrl = params.get("script");
  const tracing = params.get("trace") === "1";
  const canvas = document.getElementById("game");
  const ctx = canvas.getContext("2d", { alpha: false });
  const problem = document.getElementById("problem");

  // What tests and the curious can read: the trace, start-up and frame timings, screenshots.
  const trace = (window.__trace = []);
  const stats = (window.__stats = { firstFrame: null, done: false, exitCode: null, work: [], intervals: [], items: 0 });
  const shots = (window.__shots = {});

  function report(text) {
    console.error(text);
    problem.textContent = text;
    problem.classList.add("shown");
  }

  // ------------------------------------------------------------------ the module

  const Module = (window.Module = {
    print(line) {
      if (tracing && line.startsWith("{")) trace.push(line);
      else console.log(line);
    },
    printErr(line) {
      // The game's debug log goes to standard error; its own complaints start with its name.
      if (line.startsWith("busworkshop:")) console.error(line);
      else console.info(line);
    },
    bw: { sound: soundEvent, mix: mixEvent, outputStage, openUrl, screenshot: (file) => pendingShots.push(file) },
    onRuntimeInitialized: () => start().catch((e) => report("The game could not start: " + e)),
  });

  function commandLine() {
    const args = ["--content", "/content"];
    for (const key of ["scene", "bus", "color", "tyre", "seed", "seconds", "ads"])
      if (params.has(key)) args.push("--" + key, params.get(key));
    for (const value of params.getAll("setting")) args.push("--setting", value);
    // The parents' sound switches as they left them, unless the address sets them for this visit.
    const remembered = rememberedSound();
    for (const key of ["music", "sounds"])
      if (remembered && !params.getAll("setting").some((v) => v.startsWith(key + "=")))
        args.push("--setting", key + "=" + (remembered[key] ? "on" : "off"));
    if (scriptUrl) args.push("--headless", "--script", "/script.txt");
    if (tracing) args.push("--trace", "-");
    return args.join("\n");
  }

  async function start() {
    if (scriptUrl) {
      const response = await fetch(scriptUrl);
      if (!response.ok) throw new Error("cannot read the script " + scriptUrl);
      Module.FS.writeFile("/script.txt", await response.text());
    }
    await fontReady;
    const status = Module.ccall("bw_start", "number", ["string"], [commandLine()]);
    if (status !== 0) {
      stats.done = true;
      stats.exitCode = status;
      report(Module.UTF8ToString(Module._bw_message()));
      return;
    }
    running = true;
    requestAnimationFrame(tick);
  }

  // ------------------------------------------------------------------ the canvas

  // The canvas has one pixel per device pixel, so sprites are rasterised as crisp as the screen.
  function fitCanvas() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  }

  const portrait = window.matchMedia("(orientation: portrait)");
  const upright = () => portrait.matches;

  // ------------------------------------------------------------------ art

  const fontReady = document.fonts
    ? document.fonts.load('bold 32px "Comic Neue"').catch(() => null)
    : Promise.resolve();
  const FONT = '"Comic Neue", "DejaVu Sans", sans-serif';

  // One record per sprite: its SVG as an image, and bitmaps made from it at the sizes drawn.
  const sprites = [];
  let generation = -1;

  function sprite(id) {
    let s = sprites[id];
    if (s) return s;
    s = sprites[id] = { state: "new", image: null, rasters: new Map(), tinted: new Map() };
    return s;
  }

  function loadSprite(id, s) {
    s.state = "loading";
    const svg = Module.UTF8ToString(Module._bw_sprite_svg(id));
    const name = () => Module.UTF8ToString(Module._bw_sprite_name(id));
    if (!svg) {
      s.state = "failed";
      console.error("busworkshop: cannot draw the sprite " + name() + ": it has no drawing");
      return;
    }
    const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    const image = new Image();
    image.src = url;
    image
      .decode()
      .then(() => {
        s.image = image;
        s.state = "ready";
      })
      .catch(() => {
        s.state = "failed";
        console.error("busworkshop: cannot draw the sprite " + name());
      })
      .finally(() => URL.revokeObjectURL(url));
  }

  function makeCanvas(w, h) {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    return c;
  }

  // The drawing rasterised once at w x h pixels; drawing a bitmap each frame is cheap, drawing
  // the SVG each frame is not.
  function raster(s, w, h) {
    const key = w + "x" + h;
    let r = s.rasters.get(key);
    if (!r) {
      r = makeCanvas(w, h);
      r.getContext("2d").drawImage(s.image, 0, 0, w, h);
      s.rasters.set(key, r);
    }
    return r;
  }

  // Tints multiply the colours, like the desktop's colour modulation; alpha is applied on drawing.
  function tinted(cache, bitmap, key, r, g, b) {
    const q = (v) => Math.round(Math.min(Math.max(v, 0), 1) * 63);
    const k = key + ":" + q(r) + "," + q(g) + "," + q(b);
    let t = cache.get(k);
    if (!t) {
      if (cache.size > 64) cache.clear();  // a tint being faded makes many; keep only recent ones
      t = makeCanvas(bitmap.width, bitmap.height);
      const c = t.getContext("2d");
      c.drawImage(bitmap, 0, 0);
      c.globalCompositeOperation = "multiply";
      c.fillStyle = "rgb(" + (q(r) * 255) / 63 + "," + (q(g) * 255) / 63 + "," + (q(b) * 255) / 63 + ")";
      c.fillRect(0, 0, t.width, t.height);
      c.globalCompositeOperation = "destination-in";
      c.drawImage(bitmap, 0, 0);
      cache.set(k, t);
    }
    return t;
  }

  // A soft round white dot for particles without a sprite: solid core, smooth fall to the rim.
  const dot = (function () {
    const size = 64;
    const c = makeCanvas(size, size);
    const g = c.getContext("2d");
    const img = g.createImageData(size, size);
    for (let y = 0; y < size; ++y)
      for (let x = 0; x < size; ++x) {
        const dx = ((x + 0.5) / size) * 2 - 1, dy = ((y + 0.5) / size) * 2 - 1;
        const t = Math.min(Math.max((1 - Math.sqrt(dx * dx + dy * dy)) / 0.5, 0), 1);
        const i = (y * size + x) * 4;
        img.data[i] = img.data[i + 1] = img.data[i + 2] = 255;
        img.data[i + 3] = Math.round(t * t * (3 - 2 * t) * 255);
      }
    g.putImageData(img, 0, 0);
    return c;
  })();
  const dotTints = new Map();

  const texts = [];
  const textOf = (id) => texts[id] ?? (texts[id] = Module.UTF8ToString(Module._bw_text(id)));

  function wrapLines(text, px, wrap) {
    ctx.font = "bold " + px + "px " + FONT;
    if (!(wrap > 0)) return text.split("\n");
    const lines = [];
    for (const paragraph of text.split("\n")) {
      let line = "";
      for (const word of paragraph.split(" ")) {
        const next = line ? line + " " + word : word;
        if (line && ctx.measureText(next).width > wrap) {
          lines.push(line);
          line = word;
        } else line = next;
      }
      lines.push(line);
    }
    return lines;
  }

  // ------------------------------------------------------------------ drawing

  // Reads the frame's draw list; null when there is none.
  function drawList(nowMs) {
    const ptr = Module._bw_draw(canvas.width, canvas.height, nowMs / 1000);
    if (!ptr) return null;
    const base = ptr >> 2;
    const count = Module.HEAPF32[base];
    // Copied out: asking the module for art may grow its memory and move the block.
    return Module.HEAPF32.slice(base, base + HEADER + count * FLOATS);
  }

  // True when every sprite of the list can be drawn (or will never be); starts missing loads.
  function artReady(list) {
    let ready = true;
    const count = list[0];
    for (let i = 0; i < count; ++i) {
      const o = HEADER + i * FLOATS;
      if (list[o + K.kind] !== 0) continue;
      const id = list[o + K.id];
      const s = sprite(id);
      if (s.state === "new") loadSprite(id, s);
      if (s.state === "loading") ready = false;
    }
    return ready;
  }

  function paint(list) {
    if (list[1] !== generation) {
      // The screen scale changed and has settled: bitmaps of the old scale would only take memory.
      generation = list[1];
      for (const s of sprites) if (s) s.rasters.clear(), s.tinted.clear();
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = SKY;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    // Bitmaps are made at the size they are drawn, so plain bilinear filtering is enough; the
    // higher qualities cost a software-drawn canvas most of its frame rate.
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "low";
    const count = list[0];
    stats.items = count;
    for (let i = 0; i < count; ++i) {
      const o = HEADER + i * FLOATS;
      const kind = list[o + K.kind];
      const rad = (list[o + K.rot] * Math.PI) / 180;
      const cos = Math.cos(rad), sin = Math.sin(rad);
      const flip = list[o + K.flip];
      const sx = flip & 1 ? -1 : 1, sy = flip & 2 ? -1 : 1;
      const x = list[o + K.x], y = list[o + K.y];
      ctx.setTransform(cos * sx, sin * sx, -sin * sy, cos * sy, x, y);
      ctx.globalAlpha = Math.min(Math.max(list[o + K.a], 0), 1);
      const r = list[o + K.r], g = list[o + K.g], b = list[o + K.b];
      const plain = r >= 0.999 && g >= 0.999 && b >= 0.999;
      const w = list[o + K.w], h = list[o + K.h];
      if (kind === 0) {
        const s = sprites[list[o + K.id]];
        if (!s || s.state !== "ready") continue;
        const rw = list[o + K.rw], rh = list[o + K.rh];
        let bitmap = raster(s, rw, rh);
        if (!plain) bitmap = tinted(s.tinted, bitmap, rw + "x" + rh, r, g, b);
        if (rad === 0 && flip === 0 && Math.abs(w - rw) < 0.5 && Math.abs(h - rh) < 0.5) {
          // Upright at its own size: copied pixel for pixel, as sharp (and quick) as it gets.
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.drawImage(bitmap, Math.round(x - rw / 2), Math.round(y - rh / 2));
        } else ctx.drawImage(bitmap, -w / 2, -h / 2, w, h);
      } else if (kind === 1) {
        ctx.drawImage(plain ? dot : tinted(dotTints, dot, "dot", r, g, b), -w / 2, -h / 2, w, h);
      } else {
        drawText(textOf(list[o + K.id]), h, list[o + K.wrap], r, g, b);
      }
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
  }

  // (0, 0) is the centre of the first line; h is the letter height in pixels.
  function drawText(text, h, wrap, r, g, b) {
    if (!text || h < 1) return;
    const px = Math.max(1, Math.round(h));
    const lines = wrapLines(text, px, wrap);
    ctx.fillStyle = "rgb(" + Math.round(r * 255) + "," + Math.round(g * 255) + "," + Math.round(b * 255) + ")";
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    lines.forEach((line, i) => ctx.fillText(line, 0, i * px * 1.2));
  }

  // ------------------------------------------------------------------ the clock

  let running = false;     // the game has not finished
  let lastTime = null;     // the previous animation frame's time, null after a pause
  let waitingSince = null; // when the clock began waiting for art
  const pendingShots = [];

  function takeShots() {
    while (pendingShots.length) shots[pendingShots.shift()] = canvas.toDataURL("image/png");
  }

  // Draws the frame if its art is there; while it is not, the clock waits (as the desktop waits
  // while it rasterises), up to a limit, drawing what it has once the limit is passed.
  function present(now) {
    const list = drawList(now);
    if (!list) return true;
    if (!artReady(list)) {
      if (waitingSince === null) waitingSince = now;
      if (now - waitingSince < ART_PATIENCE_MS) return false;
    }
    waitingSince = null;
    paint(list);
    takeShots();
    if (stats.firstFrame === null) {
      stats.firstFrame = performance.now();
      later(renderClipsAhead);
    }
    return true;
  }

  function finish() {
    running = false;
    stats.done = true;
    stats.exitCode = Module._bw_exit_code();
    if (stats.exitCode !== 0) console.error("busworkshop: the run ended with status " + stats.exitCode);
  }

  function step(dt) {
    if (!Module._bw_frame(dt)) finish();
  }

  let shown = false;  // the frame stepped last has been drawn
  let wasPaused = false;
  function tick(now) {
    requestAnimationFrame(tick);
    fitCanvas();
    const cursor = Module._bw_cursor_visible() ? "" : "none";
    if (canvas.style.cursor !== cursor) canvas.style.cursor = cursor;
    const began = performance.now();
    if (scriptUrl) tickScripted(now);
    else tickPlaying(now);
    const work = performance.now() - began;
    if (stats.work.length < 36000) stats.work.push(work);
  }

  // Played by hand: the real frame time, clamped; paused while upright or hidden.
  function tickPlaying(now) {
    const interval = lastTime === null ? null : now - lastTime;
    if (interval !== null && stats.intervals.length < 36000) stats.intervals.push(interval);
    const paused = upright() || document.hidden;
    if (paused !== wasPaused) {
      wasPaused = paused;
      // Sound pauses with the game (the music would otherwise play on behind the turn hint).
      if (audio && unlocked) paused ? audio.suspend() : audio.resume().then(startLoops, () => {});
    }
    if (paused) {
      lastTime = null;
      return;
    }
    if (shown && running) {
      const dt = lastTime === null ? FIRST_FRAME : Math.min((now - lastTime) / 1000, MAX_FRAME);
      step(dt);
      shown = false;
    }
    lastTime = now;
    if (!shown || !running) shown = present(now);  // a finished game is still drawn (resizes)
    if (!shown) lastTime = null;  // time spent waiting for art is not game time
  }

  // Played from a script: fixed frames as fast as they go, drawn once per animation frame; a
  // screenshot the script asks for waits for its art.
  function tickScripted(now) {
    if (!shown) {
      shown = present(now);
      if (!shown) return;
    }
    const until = performance.now() + SCRIPT_SLICE_MS;
    while (running && performance.now() < until) {
      step(STEP);
      if (pendingShots.length) break;
    }
    shown = pendingShots.length ? present(now) : (paintLoose(now), true);
  }

  // Draws whatever art is there without waiting (a scripted run never waits for art).
  function paintLoose(now) {
    const list = drawList(now);
    if (!list) return;
    artReady(list);
    paint(list);
    if (stats.firstFrame === null) stats.firstFrame = performance.now();
  }

  // Animation frames stop in a hidden page, so the sound is paused here; the next frame after the
  // page comes back resumes it.
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden) return;
    releasePointer();
    wasPaused = true;
    if (audio && unlocked) audio.suspend();
  });

  // ------------------------------------------------------------------ pointer

  let pointerId = null;  // the one pointer the game follows: the first finger, or the mouse

  function canvasPoint(e) {
    const rect = canvas.getBoundingClientRect();
    return [((e.clientX - rect.left) * canvas.width) / rect.width, ((e.clientY - rect.top) * canvas.height) / rect.height];
  }

  function releasePointer() {
    if (pointerId === null) return;
    pointerId = null;
    Module._bw_release();
  }

  canvas.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    unlockAudio();
    if (!running || scriptUrl || pointerId !== null || (e.pointerType === "mouse" && e.button !== 0)) return;
    pointerId = e.pointerId;
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch (_) {
      /* a finger already lifted */
    }
    const [x, y] = canvasPoint(e);
    Module._bw_press(x, y);
  });
  canvas.addEventListener("pointermove", (e) => {
    if (e.pointerId !== pointerId) return;
    const [x, y] = canvasPoint(e);
    Module._bw_move(x, y);
  });
  for (const type of ["pointerup", "pointercancel"])
    canvas.addEventListener(type, (e) => {
      unlockAudio();
      if (e.pointerId !== pointerId) return;
      if (type === "pointerup") {
        const [x, y] = canvasPoint(e);
        Module._bw_move(x, y);
      }
      releasePointer();
    });
  canvas.addEventListener("lostpointercapture", (e) => {
    if (e.pointerId === pointerId) releasePointer();
  });
  window.addEventListener("blur", releasePointer);
  // No scrolling, pinching, double-tap zoom or long-press menus while playing.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick", "contextmenu", "selectstart"])
    document.addEventListener(type, (e) => e.cancelable && e.preventDefault(), { passive: false });
  document.addEventListener("touchend", unlockAudio, { passive: true });
  document.addEventListener("keydown", unlockAudio);

  // ------------------------------------------------------------------ sound

  let audio = null, master = null, musicBus = null, unlocked = false;
  const clipNames = new Map();  // name -> index in the module's list
  const samples = new Map();    // name -> Float32Array, rendered ahead of the first touch
  const buffers = new Map();    // name -> AudioBuffer
  const voices = new Map();     // source -> { node, gain, volume, music }
  // The output stage, from the module (the desktop's own): the limiter's curve and the music's dip.
  const stage = { curve: null, range: 1, duckLevel: 1, duckDown: 0.05, duckUp: 0.6 };
  // The music bus's gain as scheduled: [seconds, level] points, straight lines between them.
  let duckPoints = [], duckUntil = 0;
  const loops = new Map();      // source -> { clip, volume, music, duck }: loops that are playing in the game
  const mix = { music: true, effects: true };  // the parents' switches

  function clipIndex(name) {
    if (!clipNames.size)
      for (let i = 0, n = Module._bw_clip_count(); i < n; ++i) clipNames.set(Module.UTF8ToString(Module._bw_clip_name(i)), i);
    return clipNames.get(name);
  }

  function renderClip(name) {
    if (samples.has(name)) return samples.get(name);
    const i = clipIndex(name);
    let pcm = null;
    if (i !== undefined) {
      const n = Module._bw_clip_render(i);
      if (n > 0) {
        const at = Module._bw_clip_samples() >> 2;
        pcm = Module.HEAPF32.slice(at, at + n);
      }
      Module._bw_clip_free();
    }
    samples.set(name, pcm);
    return pcm;
  }

  // Clips are made one at a time between frames after the first frame, so the first touch finds
  // them ready without the start waiting for the music.
  function renderClipsAhead() {
    if (scriptUrl) return;
    clipIndex("");
    const names = [...clipNames.keys()].filter((n) => !samples.has(n));
    if (!names.length) return;
    renderClip(names[0]);
    later(renderClipsAhead);
  }
  const later = (fn) => (window.requestIdleCallback ? requestIdleCallback(fn, { timeout: 500 }) : setTimeout(fn, 0));

  function bufferOf(name) {
    if (buffers.has(name)) return buffers.get(name);
    const pcm = renderClip(name);
    let buffer = null;
    if (pcm) {
      buffer = audio.createBuffer(1, pcm.length, Module._bw_clip_rate());
      buffer.copyToChannel(pcm, 0);
    }
    buffers.set(name, buffer);
    return buffer;
  }

  // Browsers let sound start only from a touch, click or key: the first one starts it, and the
  // loops the game is already playing (the music) begin then.
  function unlockAudio() {
    if (unlocked || scriptUrl) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) {
      audio = new Context();
      // Effects and the music (through its own bus, for the dip under cheers) meet in master.
      master = audio.createGain();
      musicBus = audio.createGain();
      musicBus.connect(master);
      connectOutput();
    }
    audio.resume().then(() => {
      if (unlocked) return;
      unlocked = true;
      startLoops();
      if (wasPaused) audio.suspend();  // touched while the turn hint shows
    }, () => {});
  }

  // The loops the game is playing that have no voice yet (started while sound was off).
  function startLoops() {
    for (const [source, loop] of loops)
      if (!voices.has(source)) startVoice(source, loop.clip, loop.volume, true, loop.music, loop.duck);
  }

  function outputStage(curve, range, duckLevel, duckDown, duckUp) {
    Object.assign(stage, { curve, range, duckLevel, duckDown, duckUp });
    if (audio) connectOutput();  // touched before the game had started
  }

  // The sum of everything goes through the limiter: scaled into its curve's range, then bent.
  function connectOutput() {
    master.disconnect();
    if (!stage.curve) {
      master.connect(audio.destination);
      return;
    }
    const into = audio.createGain();
    into.gain.value = 1 / stage.range;
    const limiter = audio.createWaveShaper();
    limiter.curve = stage.curve;
    limiter.oversample = "none";
    master.connect(into).connect(limiter).connect(audio.destination);
  }

  function duckLevelAt(t) {
    if (!duckPoints.length || t >= duckPoints[duckPoints.length - 1][0]) return duckPoints.length ? duckPoints[duckPoints.length - 1][1] : 1;
    if (t <= duckPoints[0][0]) return duckPoints[0][1];
    let i = 1;
    while (duckPoints[i][0] < t) ++i;
    const [t0, v0] = duckPoints[i - 1], [t1, v1] = duckPoints[i];
    return t1 > t0 ? v0 + ((v1 - v0) * (t - t0)) / (t1 - t0) : v1;
  }

  // A cheer takes the music down for as long as it lasts: from wherever the music's level is now,
  // at the desktop's rates, so a second cheer extends the dip without a jump.
  function duckMusic(seconds) {
    const now = audio.currentTime, low = stage.duckLevel;
    if (!(low < 1)) return;
    const from = duckLevelAt(now);
    const down = now + (Math.max(from - low, 0) / (1 - low)) * stage.duckDown;
    const until = Math.max(duckUntil, now + seconds, down);
    const up = until + stage.duckUp;
    const g = musicBus.gain;
    g.cancelScheduledValues(now);
    g.setValueAtTime(from, now);
    g.linearRampToValueAtTime(low, down);
    g.setValueAtTime(low, until);
    g.linearRampToValueAtTime(1, up);
    duckPoints = [[now, from], [down, low], [until, low], [up, 1]];
    duckUntil = until;
  }

  // A group the parents switched off plays on silently, so switching back on is instant.
  const heard = (volume, music) => ((music ? mix.music : mix.effects) ? Math.min(Math.max(volume, 0), 1) : 0);

  // Scripted runs, like the headless runner, neither read nor write what a parent chose.
  const kSoundKey = "busworkshop.sound";
  function rememberedSound() {
    if (scriptUrl) return null;
    try {
      const text = window.localStorage.getItem(kSoundKey);
      if (text === null) return null;
      const v = JSON.parse(text);
      if (v && typeof v.music === "boolean" && typeof v.sounds === "boolean") return v;
      console.warn("busworkshop: the remembered sound settings are ignored: " + text);
    } catch (e) {
      console.warn("busworkshop: the remembered sound settings are ignored: " + e);
    }
    return null;
  }

  function mixEvent(music, effects) {
    mix.music = !!music;
    mix.effects = !!effects;
    for (const v of voices.values()) v.gain.gain.value = heard(v.volume, v.music);
    // A report while the game starts is the starting mix; only a parent's change is remembered.
    if (running && !scriptUrl) {
      try {
        window.localStorage.setItem(kSoundKey, JSON.stringify({ music: mix.music, sounds: mix.effects }));
      } catch (e) {
        console.warn("busworkshop: cannot remember the sound settings: " + e);
      }
    }
  }

  function stopVoice(source) {
    const v = voices.get(source);
    if (!v) return;
    voices.delete(source);
    v.node.onended = null;
    try {
      v.node.stop();
    } catch (_) {
      /* already ended */
    }
    v.node.disconnect();
    v.gain.disconnect();
  }

  function startVoice(source, clip, volume, loop, music, duck) {
    const buffer = bufferOf(clip);
    if (!buffer) return;
    const node = audio.createBufferSource();
    node.buffer = buffer;
    node.loop = loop;
    const gain = audio.createGain();
    gain.gain.value = heard(volume, music);
    node.connect(gain).connect(music ? musicBus : master);
    if (duck && !music && gain.gain.value > 0) duckMusic(buffer.duration);
    const voice = { node, gain, volume, music };
    node.onended = () => {
      if (voices.get(source) === voice) stopVoice(source);
    };
    voices.set(source, voice);
    node.start();
  }

  // A sound source plays one clip at a time: playing again restarts it.
  function soundEvent(kind, source, clip, volume, loop, music, duck) {
    stopVoice(source);
    if (kind !== 0 || !loop) loops.delete(source);
    if (kind !== 0) return;
    if (loop) loops.set(source, { clip, volume, music: !!music, duck: !!duck });
    // Before the first touch there is no sound; one-shot sounds are not saved up for later.
    if (unlocked && audio.state === "running") startVoice(source, clip, volume, loop, !!music, !!duck);
  }

  // ------------------------------------------------------------------ links

  // Store links open in a new tab; the game stays where it was.
  function openUrl(url) {
    window.open(url, "_blank", "noopener");
  }

  // ------------------------------------------------------------------ for tests

  window.__bw = {
    // A script target's point in CSS pixels of the page, or null.
    targetPoint(target) {
      const out = Module._malloc(8);
      try {
        if (!Module.ccall("bw_target_point", "number", ["string", "number"], [target, out])) return null;
        const rect = canvas.getBoundingClientRect();
        const x = Module.HEAPF32[out >> 2], y = Module.HEAPF32[(out >> 2) + 1];
        return { x: rect.left + (x * rect.width) / canvas.width, y: rect.top + (y * rect.height) / canvas.height };
      } finally {
        Module._free(out);
      }
    },
    snapshot: (target) => JSON.parse(Module.ccall("bw_snapshot", "string", ["string"], [target])),
    time: () => Module._bw_time(),
    scene: () => (running || stats.done ? Module._bw_scene() : -1),
    // The wasm heap: bytes the game has in use, of them the drawing text kept for sprites drawn
    // so far, and the size the heap has grown to.
    heap: () => ({ used: Module._bw_heap_used(), art: Module._bw_art_bytes(), size: Module.HEAP8.length }),
    audioState: () => (audio ? audio.state : "none"),
    voices: () => voices.size,
    // Voices heard now (a switched-off group's voices play on at no volume).
    heardVoices: () => [...voices.values()].filter((v) => v.gain.gain.value > 0).length,
    mix: () => ({ music: mix.music, effects: mix.effects }),
  };

  // ------------------------------------------------------------------ offline

  if ("serviceWorker" in navigator && location.protocol !== "file:")
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch((e) => console.warn("no offline copy: " + e)));
})();
