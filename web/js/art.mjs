// The game's art in the page: each sprite's SVG as an image, bitmaps rasterised from it at the
// sizes drawn, their tinted copies, the particles' soft dot and the texts' letters.
import { Module } from "./page.mjs";
import { FLOATS, HEADER, K } from "./layout.mjs";
import { letGo, makeRoom, fitsAhead, AHEAD_AGE } from "./keep.mjs";

export const fontReady = document.fonts
  ? document.fonts.load('bold 32px "Comic Neue"').catch(() => null)
  : Promise.resolve();
const FONT = '"Comic Neue", "DejaVu Sans", sans-serif';

// One record per sprite id: its SVG as an image, and bitmaps made from it at the sizes drawn.
export const sprites = [];

export function sprite(id) {
  let s = sprites[id];
  if (s) return s;
  s = sprites[id] = { state: "new", image: null, rasters: new Map(), tinted: new Map(), making: null };
  return s;
}

export function loadSprite(id, s) {
  s.state = "loading";
  const svg = Module.UTF8ToString(Module._bw_sprite_svg(id));
  const name = () => Module.UTF8ToString(Module._bw_sprite_name(id));
  if (!svg) {
    s.state = "failed";
    console.error("busworkshop: cannot draw the sprite " + name() + ": it has no drawing");
    return;
  }
  // A data address rather than a blob's: a blob is registered with the browser's other
  // process first, which took a millisecond or more per drawing in the frame that needed it.
  const image = new Image();
  image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
  image
    .decode()
    .then(() => {
      s.image = image;
      s.state = "ready";
    })
    .catch(() => {
      s.state = "failed";
      console.error("busworkshop: cannot draw the sprite " + name());
    });
}

// ------------------------------------------------------------------ bitmap memory

// Bitmaps not drawn for a while are let go (keep.mjs says which).
let frame = 0;
let bitmapBytes = 0;
export const spriteBitmapBytes = () => bitmapBytes;

const bytesOf = (c) => c.width * c.height * 4;
function forget(cache, key) {
  bitmapBytes -= bytesOf(cache.get(key));
  cache.delete(key);
}
function held() {
  const items = [];
  for (const s of sprites)
    if (s) for (const cache of [s.rasters, s.tinted]) for (const [key, c] of cache) items.push({ used: c.used, cache, key });
  return items;
}
const forgetItem = (item) => (forget(item.cache, item.key), bitmapBytes);
// A bitmap drawn this frame, or made ahead of its first drawing (see keep.mjs).
function remember(cache, key, c, ahead = false) {
  makeRoom(held(), frame, bitmapBytes, bytesOf(c), forgetItem);
  c.used = ahead ? frame - AHEAD_AGE : frame;
  cache.set(key, c);
  bitmapBytes += bytesOf(c);
}

// Drops every bitmap (the screen scale changed: bitmaps of the old one would only take memory).
export function dropRasters() {
  for (const s of sprites) {
    if (!s) continue;
    for (const cache of [s.rasters, s.tinted]) for (const key of [...cache.keys()]) forget(cache, key);
    s.making = null;
  }
}

// Keeps the bitmaps of a frame's sprites, drawn again this frame or not (most stay on the canvas
// from earlier frames, or in the layer under them).
export function keepShown(list) {
  for (let i = 0, n = list[0]; i < n; ++i) {
    const o = HEADER + i * FLOATS;
    if (list[o + K.kind] !== 0) continue;
    const s = sprites[list[o + K.id]];
    const r = s && s.rasters.get(list[o + K.rw] + "x" + list[o + K.rh]);
    if (r) r.used = frame;
  }
}

// Call once a frame drawn.
export function endFrame() {
  letGo(held(), ++frame, bitmapBytes, forgetItem);
}

export function makeCanvas(w, h) {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
}

// The drawing rasterised once at w x h pixels; drawing a bitmap each frame is cheap, drawing
// the SVG each frame is not.
export const raster = (s, w, h) => (rasterSome(s, w, h, Infinity), s.rasters.get(w + "x" + h));

// Makes more of the drawing's bitmap at w x h for about budgetMs, a band of rows at a time (a
// large one over several tasks, so that none holds the page up for long); true once it is whole.
// Made `ahead` of its first drawing, it is not begun when it would not fit the budget (and then
// counts as done: the frame that draws it makes it).
const BAND_PIXELS = 512 * 512;
export function rasterSome(s, w, h, budgetMs, ahead = false) {
  const key = w + "x" + h;
  let r = s.rasters.get(key);
  if (!r) {
    if (ahead && !s.making?.has(key) && !fitsAhead(bitmapBytes, w * h * 4)) return true;
    const making = (s.making ||= new Map());
    let m = making.get(key);
    if (!m) making.set(key, (m = { canvas: makeCanvas(w, h), rows: 0 }));
    const c = m.canvas.getContext("2d");
    const band = Math.max(16, Math.floor(BAND_PIXELS / w));
    const until = performance.now() + budgetMs;
    while (m.rows < h) {
      // All in one when there is time: each band draws the whole drawing again, clipped.
      if (m.rows === 0 && (m.rows + band >= h || budgetMs === Infinity)) {
        c.drawImage(s.image, 0, 0, w, h);
        m.rows = h;
        break;
      } else {
        // The canvas records what is drawn and rasterises it when read: a band clipped, then a
        // pixel of it read, rasterises that band now.
        c.save();
        c.beginPath();
        c.rect(0, m.rows, w, band);
        c.clip();
        c.drawImage(s.image, 0, 0, w, h);
        c.restore();
        c.getImageData(0, m.rows, 1, 1);
      }
      m.rows += band;
      if (m.rows < h && performance.now() >= until) return false;
    }
    making.delete(key);
    remember(s.rasters, key, (r = m.canvas), ahead);
  } else if (!ahead) r.used = frame;
  return true;
}

// Tints multiply the colours, like the desktop's colour modulation; alpha is applied on drawing.
export function tinted(cache, bitmap, key, r, g, b) {
  const q = (v) => Math.round(Math.min(Math.max(v, 0), 1) * 63);
  const k = key + ":" + q(r) + "," + q(g) + "," + q(b);
  let t = cache.get(k);
  if (!t) {
    if (cache.size > 64) for (const old of [...cache.keys()]) forget(cache, old);  // a tint being faded makes many; keep only recent ones
    t = makeCanvas(bitmap.width, bitmap.height);
    const c = t.getContext("2d");
    c.drawImage(bitmap, 0, 0);
    c.globalCompositeOperation = "multiply";
    c.fillStyle = "rgb(" + (q(r) * 255) / 63 + "," + (q(g) * 255) / 63 + "," + (q(b) * 255) / 63 + ")";
    c.fillRect(0, 0, t.width, t.height);
    c.globalCompositeOperation = "destination-in";
    c.drawImage(bitmap, 0, 0);
    remember(cache, k, t);
  }
  t.used = frame;
  return t;
}

// A soft round white dot for particles without a sprite: solid core, smooth fall to the rim.
export const dot = (function () {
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
export const dotTints = new Map();

const texts = [];
export const textOf = (id) => texts[id] ?? (texts[id] = Module.UTF8ToString(Module._bw_text(id)));

// A text's lines at px pixels on c, broken at spaces to fit `wrap` pixels (none when 0).
export function wrapLines(c, text, px, wrap) {
  c.font = "bold " + px + "px " + FONT;
  if (!(wrap > 0)) return text.split("\n");
  const lines = [];
  for (const paragraph of text.split("\n")) {
    let line = "";
    for (const word of paragraph.split(" ")) {
      const next = line ? line + " " + word : word;
      if (line && c.measureText(next).width > wrap) {
        lines.push(line);
        line = word;
      } else line = next;
    }
    lines.push(line);
  }
  return lines;
}

// The art the scene may show soon (its objects' sprites, shown yet or not: foam that fades in,
// the next frame of an animation), as [id, raster w, raster h], asked of the module again on a
// new scene or screen scale, and now and then for objects made since.
let aheadScene = null, aheadGeneration = null, aheadAsked = 0, ahead = [];
function askAhead(generation) {
  const scene = Module._bw_scene(), now = performance.now();
  if (scene === aheadScene && generation === aheadGeneration && (ahead.length || now - aheadAsked <= 1000)) return;
  aheadScene = scene;
  aheadGeneration = generation;
  aheadAsked = now;
  ahead = [];
  const ptr = Module._bw_upcoming();
  if (ptr) {
    const at = ptr >> 2, n = Module.HEAPF32[at];
    const list = Module.HEAPF32.slice(at + 1, at + 1 + n * 3);
    for (let i = 0; i < n; ++i) ahead.push([list[i * 3], list[i * 3 + 1], list[i * 3 + 2]]);
  }
}

// Loads and rasterises the next of that art with the renderer, one bitmap at a time (a large one
// over several calls), so that it is there when first drawn instead of holding up that frame.
const AHEAD_SLICE_MS = 12;
export function prepareNext(generation, renderer) {
  askAhead(generation);
  while (ahead.length) {
    const [id, w, h] = ahead[0];
    const s = sprite(id);
    if (s.state === "new") loadSprite(id, s);
    if (s.state === "loading") break;  // looked at again next time
    if (s.state !== "ready") {
      ahead.shift();
      continue;
    }
    const made = renderer.has(id, w, h);
    if (!renderer.prepare(id, w, h, AHEAD_SLICE_MS)) break;  // the rest of it next time
    ahead.shift();
    if (!made) break;  // one bitmap between two frames
  }
}
