// The browser layer of School Bus Workshop: starts the game's module, keeps its clock and hands
// its draw list to draw.mjs, its sound events to audio.mjs and the first finger (input.mjs) to it.
//
// The address may carry the command line's options: ?scene=4&bus=2&seed=1&ads=off. With
// ?script=PATH a script from this site is played as in a headless run (fixed 1/60 s frames, as
// fast as they go, links recorded in the trace and never opened); ?trace=1 collects the trace
// lines in window.__trace.
import { Module, canvas, game, params, scriptUrl, tracing, stats, report, later, KEEP_FIGURES } from "./page.mjs";
import { fontReady, prepareNext } from "./art.mjs";
import { chooseRenderer, fitCanvas, drawList, artReady, rastersReady, paint, rasterGeneration, redrawDifference, canvasPng, bitmapBytes } from "./draw.mjs";
import * as sound from "./audio.mjs";
import { releasePointer } from "./input.mjs";
import { rememberChoice, rememberedChoice, rememberedSettings } from "./storage.mjs";
import { ownScript } from "./address.mjs";
import { readLayout } from "./layout.mjs";

const STEP = 1 / 60;  // a scripted run's fixed frame, as the headless runner's
const ART_PATIENCE_MS = 2000;  // the clock waits this long at most for new art to load
const SCRIPT_SLICE_MS = 12;    // fixed frames run per animation frame in a scripted run

let renderer = null;  // what draws the frames (draw.mjs chooses it)

// What tests and the curious can read: the trace and the screenshots a script took.
const trace = (window.__trace = []);
const shots = (window.__shots = {});
const pendingShots = [];

// ------------------------------------------------------------------ the module

Object.assign(Module, {
  print(line) {
    if (tracing && line.startsWith("{")) trace.push(line);
    else console.log(line);
  },
  printErr(line) {
    // The game's debug log goes to standard error; its own complaints start with its name.
    if (line.startsWith("busworkshop:")) console.error(line);
    else console.info(line);
  },
  bw: { sound: sound.soundEvent, mix: sound.mixEvent, outputStage: sound.outputStage, openUrl, remember: rememberChoice, screenshot: (file) => pendingShots.push(file) },
  onRuntimeInitialized: () => start().catch((e) => report("The game could not start: " + e)),
});

function commandLine() {
  const args = ["--content", "/content"];
  for (const key of ["scene", "bus", "color", "tyre", "seed", "seconds", "ads"])
    if (params.has(key)) args.push("--" + key, params.get(key));
  for (const value of params.getAll("setting")) args.push("--setting", value);
  // What the parents' corner last set on this device, unless the address sets it for this visit.
  for (const value of rememberedSettings(rememberedChoice(), params.getAll("setting"))) args.push("--setting", value);
  if (scriptUrl) args.push("--headless", "--script", "/script.txt");
  if (tracing) args.push("--trace", "-");
  return args.join("\n");
}

async function start() {
  stats.ready = performance.now();
  readLayout(Module);
  renderer = chooseRenderer();
  stats.marks.renderer = performance.now();
  if (scriptUrl) {
    const url = ownScript(scriptUrl, location.href);
    if (!url) return refuse("The script must be a file of this site: " + scriptUrl.slice(0, 200));
    const response = await fetch(url);
    if (!response.ok) throw new Error("cannot read the script " + url);
    Module.FS.writeFile("/script.txt", await response.text());
  }
  await fontReady;
  stats.marks.font = performance.now();
  // The content, then the first scene, each in a task of its own: a touch or a paint can come
  // between them.
  let status = Module.ccall("bw_start", "number", ["string"], [commandLine()]);
  stats.marks.content = performance.now();
  if (status === 0) {
    await nextTask();
    status = Module._bw_begin();
  }
  stats.started = performance.now();
  if (status !== 0) return refuse(Module.UTF8ToString(Module._bw_message()), status);
  game.running = true;
  requestAnimationFrame(tick);
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// The game does not start: bad options (exit status 2, as on the command line) or content.
function refuse(text, status = 2) {
  stats.done = true;
  stats.exitCode = status;
  report(text);
}

// Store links open in a new tab; the game stays where it was.
function openUrl(url) {
  window.open(url, "_blank", "noopener");
}

// ------------------------------------------------------------------ between frames

// The art the scene may show soon is made ready between frames, one bitmap at a time.
function prepareAhead() {
  if (!game.running) return;
  later(prepareAhead);
  renderer.betweenFrames();
  prepareNext(rasterGeneration(), renderer);
}

// The content the start left for later (the drawings, the scene files) is checked a slice at a
// time between frames; a fault found ends the game as a bad start does.
const CHECK_SLICE_MS = 3;
let checksLeft = false;
function checkLater(budgetMs) {
  const status = Module._bw_check_later(budgetMs);
  checksLeft = status === 1;
  if (status >= 0) return;
  game.running = false;
  refuse(Module.UTF8ToString(Module._bw_message()), -status);
}
function checkWhenIdle(deadline) {
  if (!checksLeft) return;
  checkLater(deadline && deadline.timeRemaining ? Math.min(deadline.timeRemaining(), 8) : CHECK_SLICE_MS);
  if (checksLeft) later(checkWhenIdle);
}

// Work for between frames begins once the first frame is on the screen.
function afterFirstFrame() {
  stats.firstFrame = performance.now();
  uncover();
  checksLeft = true;
  // A scripted run checks the rest at once, as the headless runner does: what it does and holds
  // at a given line of its script never depends on how fast the machine got through the checks.
  if (scriptUrl) checkLater(Infinity);
  if (checksLeft) later(checkWhenIdle);
  clipsLeft = !scriptUrl;
  later(sound.prepareAudio);
  later(makeClipsWhenIdle);
  later(prepareAhead);
}

// Sound clips are made in the time the browser leaves between frames, and a slice after every
// frame besides: a busy phone leaves little.
const CLIP_SLICE_MS = 3;
let clipsLeft = false;
function makeClipsWhenIdle(deadline) {
  if (!clipsLeft) return;
  clipsLeft = sound.makeClips(deadline && deadline.timeRemaining ? Math.min(deadline.timeRemaining(), 8) : CLIP_SLICE_MS);
  if (clipsLeft) later(makeClipsWhenIdle);
}

// ------------------------------------------------------------------ the clock

let lastTime = null;     // the previous animation frame's time, null after a pause
let waitingSince = null; // when the clock began waiting for art
let shown = false;       // the frame stepped last has been drawn
let wasPaused = false;
const portrait = window.matchMedia("(orientation: portrait)");

function takeShots() {
  while (pendingShots.length) shots[pendingShots.shift()] = canvasPng();
}

// Draws the frame if its art is there, its drawings loaded and rasterised; while it is not, the
// clock waits (as the desktop waits while it rasterises), up to a limit, drawing what it has
// once the limit is passed.
function present(now) {
  const list = drawList(now);
  if (!list) return true;
  if (!artReady(list) || !rastersReady(list)) {
    if (waitingSince === null) waitingSince = now;
    if (now - waitingSince < ART_PATIENCE_MS) return false;
  }
  waitingSince = null;
  paint(list);
  takeShots();
  if (stats.firstFrame === null) afterFirstFrame();
  return true;
}

// The page's own first picture (index.html) fades once the game's first frame is under it: the
// title draws the same background, so only the game's name fades, as the intro begins.
function uncover() {
  const cover = document.getElementById("cover");
  if (!cover) return;
  cover.classList.add("gone");
  setTimeout(() => cover.remove(), 1000);
}

function finish() {
  game.running = false;
  stats.done = true;
  stats.exitCode = Module._bw_exit_code();
  if (stats.exitCode !== 0) console.error("busworkshop: the run ended with status " + stats.exitCode);
}

function step(dt) {
  if (!Module._bw_frame(dt)) finish();
}

// The game's own fixed steps for `elapsed` wall seconds (a pause restarts the clock); true when
// the picture changed.
function advance(elapsed) {
  if (elapsed === null) Module._bw_clock_reset();
  const steps = Module._bw_advance(elapsed ?? STEP);
  if (steps < 0) finish();
  return steps !== 0;
}

function tick(now) {
  requestAnimationFrame(tick);
  fitCanvas();
  const cursor = Module._bw_cursor_visible() ? "" : "none";
  if (canvas.style.cursor !== cursor) canvas.style.cursor = cursor;
  const began = performance.now();
  if (scriptUrl) tickScripted(now);
  else tickPlaying(now);
  const work = performance.now() - began;
  if (stats.work.length < KEEP_FIGURES) stats.work.push(work);
  if (checksLeft) checkLater(CHECK_SLICE_MS);
  if (clipsLeft) clipsLeft = sound.makeClips(CLIP_SLICE_MS);
}

// Played by hand: fixed steps at the wall clock's pace; paused while upright or hidden.
function tickPlaying(now) {
  const interval = lastTime === null ? null : now - lastTime;
  if (interval !== null && stats.intervals.length < KEEP_FIGURES) stats.intervals.push(interval);
  const paused = portrait.matches || document.hidden;
  if (paused !== wasPaused) {
    wasPaused = paused;
    sound.pauseAudio(paused);
  }
  if (paused) {
    lastTime = null;
    return;
  }
  if (shown && game.running && advance(lastTime === null ? null : (now - lastTime) / 1000)) shown = false;
  lastTime = now;
  if (!shown || !game.running) shown = present(now);  // a finished game is still drawn (resizes)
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
  while (game.running && performance.now() < until) {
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
  if (stats.firstFrame === null) afterFirstFrame();
}

// Animation frames stop in a hidden page, so the sound is paused here; the next frame after the
// page comes back resumes it.
document.addEventListener("visibilitychange", () => {
  if (!document.hidden) return;
  releasePointer();
  wasPaused = true;
  sound.pauseAudio(true);
});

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
  scene: () => (game.running || stats.done ? Module._bw_scene() : -1),
  // The wasm heap: bytes the game has in use, of them the drawing text kept for sprites drawn
  // so far, and the size the heap has grown to.
  heap: () => ({ used: Module._bw_heap_used(), art: Module._bw_art_bytes(), size: Module.HEAP8.length }),
  // Bytes of pixels in the page's canvases: { sprites, screen }.
  bitmaps: bitmapBytes,
  audioState: sound.audioState,
  voices: sound.voiceCount,
  heardVoices: sound.heardVoiceCount,
  mix: sound.mixState,
  redrawDifference,
};

// ------------------------------------------------------------------ offline

if ("serviceWorker" in navigator && location.protocol !== "file:")
  window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch((e) => console.warn("no offline copy: " + e)));
