// The page's canvas and what draws on it: the game's draw list read from the module each frame
// and handed to a renderer, WebGL2 (drawgl.mjs) where the browser has it, else the 2D canvas
// (draw2d.mjs). Both draw the same picture. Where WebGL2 is drawn in software (no GPU) the 2D
// canvas, drawing only what changed, keeps a far higher frame rate, so it is chosen there too.
// The address's ?renderer=2d or ?renderer=webgl2 chooses one (webgl2 even in software; still
// the 2D canvas where WebGL2 is missing).
//
// A renderer has: kind; ready(list, budgetMs) (every bitmap of the list made, else work on them
// and false); has(id, w, h) and prepare(id, w, h, budgetMs) (the art coming soon, made between
// frames); paint(list, generation); resized(); drop() (every bitmap goes); betweenFrames();
// bitmapBytes(); pixels(list) (what the canvas shows, for tests); png().
import { FLOATS, HEADER, K } from "./layout.mjs";
import { offCanvas } from "./quads.mjs";
import { sprite, loadSprite } from "./art.mjs";
import { Module, canvas, params, stats, SKY } from "./page.mjs";
import { makeGlRenderer } from "./drawgl.mjs";
import { make2dRenderer, drawnWhole } from "./draw2d.mjs";

const READY_SLICE_MS = 20;  // bitmap work for a frame that waits for its art, a task at a time

export let renderer = null;

// Chooses the renderer (once, before the first frame).
export function chooseRenderer() {
  const wanted = params.get("renderer");
  if (wanted !== "2d") {
    try {
      renderer = makeGlRenderer(canvas, SKY, wanted === "webgl2");
    } catch (e) {
      console.warn("busworkshop: drawing without WebGL2: " + e.message);
      renderer = null;
    }
  }
  if (!renderer) renderer = make2dRenderer();
  stats.renderer = renderer.kind;
  return renderer;
}

// ------------------------------------------------------------------ the canvas's size

// The canvas has one pixel per device pixel, so sprites are rasterised as crisp as the screen.
// Its size is read again only after something may have changed it: reading it makes the
// browser bring its layout up to date, which costs a frame with little else to do a good part.
let sizeStale = true;
window.addEventListener("resize", () => (sizeStale = true));
if (window.ResizeObserver) new ResizeObserver(() => (sizeStale = true)).observe(canvas);
export function fitCanvas() {
  if (!sizeStale) return;
  sizeStale = false;
  const dpr = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
  const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
    renderer.resized?.();
  }
}

// ------------------------------------------------------------------ the draw list

let generation = -1;  // the raster scale the bitmaps are made for
export const rasterGeneration = () => generation;

// Reads the frame's draw list; null when there is none. Bitmaps are made for the list's screen
// scale: when it has changed and settled, those of the old one go (they would only take memory).
export function drawList(nowMs) {
  const ptr = Module._bw_draw(canvas.width, canvas.height, nowMs / 1000);
  if (!ptr) return null;
  const base = ptr >> 2;
  const count = Module.HEAPF32[base];
  // Copied out: asking the module for art may grow its memory and move the block.
  const list = Module.HEAPF32.slice(base, base + HEADER + count * FLOATS);
  if (list[1] !== generation) {
    generation = list[1];
    renderer.drop();
  }
  return list;
}

// True when every sprite of the list on the canvas can be drawn (or will never be); starts their
// missing loads, and those of sprites off the canvas once the ones on it are all there.
export function artReady(list) {
  let ready = true;
  for (const off of [false, true]) {
    for (let i = 0, n = list[0]; i < n; ++i) {
      const o = HEADER + i * FLOATS;
      if (list[o + K.kind] !== 0 || offCanvas(list, o, canvas.width, canvas.height) !== off) continue;
      const id = list[o + K.id];
      const s = sprite(id);
      if (s.state === "new") loadSprite(id, s);
      if (s.state === "loading") ready = off ? ready : false;
    }
    if (!ready) break;
  }
  return ready;
}

// True when every sprite of the list on the canvas has its bitmap at the size drawn; else works on
// them a slice at a time, so that a frame that needs many (a scene's first) holds no task up for
// long. The game's first frame has them made whole at once, under the page's own first picture.
export const rastersReady = (list) => renderer.ready(list, stats.firstFrame === null ? Infinity : READY_SLICE_MS);

let lastList = null;
export function paint(list) {
  stats.items = list[0];
  lastList = list;
  renderer.paint(list, generation);
}

export const bitmapBytes = () => renderer.bitmapBytes();
export const canvasPng = () => renderer.png();

// For tests: the last frame as the canvas shows it against the same list drawn whole on a 2D
// canvas of its own: a tile or layer left stale shows as pixels that differ. The 2D renderer
// must match it to the pixel; WebGL rounds colours and smooths the edges of sprites drawn turned
// or scaled a little differently, so besides the pixels that differ at all come those that
// differ by more than `tolerance`.
export function redrawDifference(tolerance = 0) {
  if (!lastList) return null;
  const w = canvas.width, h = canvas.height;
  const a = renderer.pixels(lastList), b = drawnWhole(lastList);
  let pixels = 0, over = 0, most = 0, x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (let i = 0; i < a.length; i += 4) {
    const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
    if (!d) continue;
    ++pixels;
    most = Math.max(most, d);
    if (d <= tolerance) continue;
    ++over;
    const x = (i >> 2) % w, y = Math.floor((i >> 2) / w);
    x0 = Math.min(x0, x), y0 = Math.min(y0, y), x1 = Math.max(x1, x), y1 = Math.max(y1, y);
  }
  return {
    renderer: renderer.kind, pixels, over, most, share: over / (w * h), box: over ? [x0, y0, x1 + 1, y1 + 1] : null,
    items: lastList[0], layer: renderer.layerStart?.() ?? 0, order: renderer.layerOrder?.() ?? null,
  };
}
