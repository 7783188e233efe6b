// Draws the game's draw list on the page's canvas, each frame only where it differs from the one
// before (changes.mjs finds where). The picture of the items below some sorting order is kept in a
// layer of its own and brought up to date the same way, so a redraw copies it instead of drawing
// again all that lies underneath: below foam fading in over the whole bus, say, or below the
// lowest thing that moves.
import { FLOATS, HEADER, K, upright1to1 } from "./layout.mjs";
import { Tiles, frameOf, firstOfOrder, markChanges, clippedArea, chooseLayerOrder } from "./changes.mjs";
import { sprites, sprite, loadSprite, dropRasters, keepShown, endFrame, spriteBitmapBytes, makeCanvas, raster, tinted, dot, dotTints, textOf, wrapLines } from "./art.mjs";
import { Module, canvas, stats, SKY, KEEP_FIGURES } from "./page.mjs";

const ctx = canvas.getContext("2d", { alpha: false });

const WHOLE_SHARE = 0.7;   // past this share of the tiles the frame is drawn whole
const CHOOSE_EVERY = 30;   // frames between choices of the order where the layer ends
const BAND_ROWS = 4;       // tile rows of a new layer drawn a frame: making one makes no slow frame

// ------------------------------------------------------------------ the canvas's size

// The canvas has one pixel per device pixel, so sprites are rasterised as crisp as the screen.
// Its size is read again only after something may have changed it: reading it makes the
// browser bring its layout up to date, which costs a frame with little else to do a good part.
let sizeStale = true;
let shownSize = "";  // the size the canvas's picture was drawn at; "" when it shows nothing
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
    shownSize = "";  // a resized canvas starts blank, even when it comes back to its old size
  }
}
// So does one whose drawing was taken away (a browser short of memory may do that).
canvas.addEventListener("contextrestored", () => (shownSize = ""));

// ------------------------------------------------------------------ the draw list

// Reads the frame's draw list; null when there is none.
export function drawList(nowMs) {
  const ptr = Module._bw_draw(canvas.width, canvas.height, nowMs / 1000);
  if (!ptr) return null;
  const base = ptr >> 2;
  const count = Module.HEAPF32[base];
  // Copied out: asking the module for art may grow its memory and move the block.
  return Module.HEAPF32.slice(base, base + HEADER + count * FLOATS);
}

// True when every sprite of the list can be drawn (or will never be); starts missing loads.
export function artReady(list) {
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

// True when every sprite of the list has its bitmap at the size drawn; else makes the first one
// missing and returns false. A frame that needs many (a scene's first) gets them one an animation
// frame, so that no task holds the page up for all of them and the drawing together.
export function rastersReady(list) {
  adoptGeneration(list);
  const count = list[0];
  for (let i = 0; i < count; ++i) {
    const o = HEADER + i * FLOATS;
    if (list[o + K.kind] !== 0) continue;
    const s = sprites[list[o + K.id]];
    if (!s || s.state !== "ready" || s.rasters.has(list[o + K.rw] + "x" + list[o + K.rh])) continue;
    raster(s, list[o + K.rw], list[o + K.rh]);
    return false;
  }
  return true;
}

// ------------------------------------------------------------------ drawing items

// Draws items from..to-1 of the list on c, those for which wanted(i) holds (all without it).
function drawItems(c, list, from, to, wanted) {
  // Bitmaps are made at the size they are drawn, so plain bilinear filtering is enough; the
  // higher qualities cost a software-drawn canvas most of its frame rate.
  c.imageSmoothingEnabled = true;
  c.imageSmoothingQuality = "low";
  for (let i = from; i < to; ++i) {
    if (wanted && !wanted(i)) continue;
    const o = HEADER + i * FLOATS;
    const kind = list[o + K.kind];
    const rad = (list[o + K.rot] * Math.PI) / 180;
    const cos = Math.cos(rad), sin = Math.sin(rad);
    const flip = list[o + K.flip];
    const sx = flip & 1 ? -1 : 1, sy = flip & 2 ? -1 : 1;
    const x = list[o + K.x], y = list[o + K.y];
    c.setTransform(cos * sx, sin * sx, -sin * sy, cos * sy, x, y);
    c.globalAlpha = Math.min(Math.max(list[o + K.a], 0), 1);
    const r = list[o + K.r], g = list[o + K.g], b = list[o + K.b];
    const plain = r >= 0.999 && g >= 0.999 && b >= 0.999;
    const w = list[o + K.w], h = list[o + K.h];
    if (kind === 0) {
      const s = sprites[list[o + K.id]];
      if (!s || s.state !== "ready") continue;
      const rw = list[o + K.rw], rh = list[o + K.rh];
      let bitmap = raster(s, rw, rh);
      if (!plain) bitmap = tinted(s.tinted, bitmap, rw + "x" + rh, r, g, b);
      if (upright1to1(list, o)) {
        // Upright at its own size: copied pixel for pixel, as sharp (and quick) as it gets.
        c.setTransform(1, 0, 0, 1, 0, 0);
        c.drawImage(bitmap, Math.round(x - rw / 2), Math.round(y - rh / 2));
      } else c.drawImage(bitmap, -w / 2, -h / 2, w, h);
    } else if (kind === 1) {
      c.drawImage(plain ? dot : tinted(dotTints, dot, "dot", r, g, b), -w / 2, -h / 2, w, h);
    } else {
      drawText(c, textOf(list[o + K.id]), h, list[o + K.wrap], r, g, b);
    }
  }
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.globalAlpha = 1;
}

// The whole frame, from the sky up.
function drawWhole(c, list) {
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.globalAlpha = 1;
  c.fillStyle = SKY;
  c.fillRect(0, 0, c.canvas.width, c.canvas.height);
  drawItems(c, list, 0, list[0], null);
}

// (0, 0) is the centre of the first line; h is the letter height in pixels.
function drawText(c, text, h, wrap, r, g, b) {
  if (!text || h < 1) return;
  const px = Math.max(1, Math.round(h));
  const lines = wrapLines(c, text, px, wrap);
  c.fillStyle = "rgb(" + Math.round(r * 255) + "," + Math.round(g * 255) + "," + Math.round(b * 255) + ")";
  c.textAlign = "center";
  c.textBaseline = "middle";
  lines.forEach((line, i) => c.fillText(line, 0, i * px * 1.2));
}

// A text's widest line and its line count at px pixels, for its box.
const textBoxes = new Map();
function textBox(id, px, wrap) {
  const key = id + ":" + px + ":" + wrap;
  let tb = textBoxes.get(key);
  if (!tb) {
    const lines = wrapLines(ctx, textOf(id), px, wrap);
    tb = { w: Math.max(...lines.map((line) => ctx.measureText(line).width)), n: lines.length };
    textBoxes.set(key, tb);
  }
  return tb;
}
const spriteDrawn = (id) => {
  const s = sprites[id];
  return s && s.state === "ready";
};

// ------------------------------------------------------------------ drawing only what changed

let onCanvas = null;  // the frame on the canvas: { list, bits, hashes, drawn, boxes }
let tiles = null;     // the canvas's tiles to draw again this frame
let generation = -1;  // the raster generation the bitmaps were made for
// The layer: the picture of the items of orders below `order`, its first `built` tile rows drawn.
const under = { canvas: null, ctx: null, order: null, built: 0, tiles: null, warm: false };
const changedArea = new Map();  // order -> canvas pixels of its items' changes since the last choice
let framesSinceChoice = 0;

export const rasterGeneration = () => generation;

function noteChange(f, i) {
  const order = f.list[HEADER + i * FLOATS + K.order];
  changedArea.set(order, (changedArea.get(order) || 0) + clippedArea(f.boxes, i * 4, canvas.width, canvas.height));
}

// Under what is drawn again: a layer, or the sky.
function drawBase(c, base) {
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.globalAlpha = 1;
  if (base) c.drawImage(base, 0, 0);
  else {
    c.fillStyle = SKY;
    c.fillRect(0, 0, c.canvas.width, c.canvas.height);
  }
}

// Draws items from..to-1 of f again on c where t marks tiles of its first `rows` rows: one
// rectangle at a time, as a canvas drawn in software clips to a plain rectangle much quicker
// than to a shape made of many.
function redraw(c, t, rows, f, from, to, base) {
  const b = f.boxes;
  for (const [x0, y0, x1, y1] of t.rects(rows)) {
    c.save();
    c.beginPath();
    c.rect(x0, y0, x1 - x0, y1 - y0);
    c.clip();
    drawBase(c, base);
    drawItems(c, f.list, from, to, (i) => b[i * 4] < x1 && b[i * 4 + 2] > x0 && b[i * 4 + 1] < y1 && b[i * 4 + 3] > y0);
    c.restore();
  }
}

// Every so often the layer's end is chosen anew; a new end makes a new layer, drawn a band of
// rows a frame.
function chooseLayer(f) {
  if (++framesSinceChoice < CHOOSE_EVERY) return;
  const best = chooseLayerOrder(f, changedArea, framesSinceChoice, canvas.width, canvas.height, under.order);
  if (best !== under.order) {
    under.order = best;
    under.built = 0;
  }
  changedArea.clear();
  framesSinceChoice = 0;
}

// The layer's canvas at the canvas's size. A canvas gets its pixels when first drawn on, which
// at this size takes several milliseconds: with `warm` (between frames) a pixel is drawn and
// read, while no band of a layer is there to spoil (the first band draws that pixel again).
export function layerCanvas(warm) {
  const w = canvas.width, h = canvas.height;
  if (!under.canvas) {
    under.canvas = makeCanvas(w, h);
    under.ctx = under.canvas.getContext("2d", { alpha: false });
  } else if (under.canvas.width !== w || under.canvas.height !== h) {
    under.canvas.width = w;
    under.canvas.height = h;
  } else if (!warm || under.warm) return;
  under.warm = false;
  if (!warm || under.built) return;
  under.ctx.fillStyle = SKY;
  under.ctx.fillRect(0, 0, 1, 1);
  under.ctx.getImageData(0, 0, 1, 1);
  under.warm = true;
}

// Bitmaps are made for the list's screen scale: when it has changed and settled, those of the old
// one go (they would only take memory).
let paintedGeneration = -1;  // the scale the canvas's picture was drawn at
function adoptGeneration(list) {
  if (list[1] === generation) return;
  generation = list[1];
  dropRasters();
}

// Draws a frame's list on the canvas where it differs from the frame there.
export function paint(list) {
  const w = canvas.width, h = canvas.height, size = w + "x" + h;
  adoptGeneration(list);
  if (generation !== paintedGeneration || size !== shownSize) {
    paintedGeneration = generation;
    onCanvas = null;
    shownSize = size;
    tiles = new Tiles(w, h);
    under.tiles = new Tiles(w, h);
    under.built = 0;
    changedArea.clear();
    framesSinceChoice = 0;
  }
  const cur = frameOf(list, spriteDrawn, textBox), prev = onCanvas;
  const n = list[0], pn = prev ? prev.list[0] : 0;
  stats.items = n;
  chooseLayer(cur);
  const layered = under.order !== null;
  const k = layered ? firstOfOrder(cur, under.order) : 0, pk = layered && prev ? firstOfOrder(prev, under.order) : 0;
  const ready = layered && prev && under.built >= tiles.rows;  // the layer shows prev[0, pk) whole
  tiles.clear();
  if (layered) {
    layerCanvas();
    const u = under.tiles;
    u.clear();
    if (!prev) under.built = 0;
    if (under.built) markChanges(prev, 0, pk, cur, 0, k, u, ready ? noteChange : null);
    if (ready) tiles.add(u);
    else u.markRows(under.built, (under.built = Math.min(tiles.rows, under.built + BAND_ROWS)));
    if (u.marked) redraw(under.ctx, u, under.built, cur, 0, k, null);
    // The canvas records what is drawn on it and rasterises it when it is next read: read a
    // pixel so that a band of a new layer is drawn now, not all bands at once when first used.
    if (!ready && u.marked) under.ctx.getImageData(0, 0, 1, 1);
  }
  if (prev) {
    if (ready) markChanges(prev, pk, pn, cur, k, n, tiles, noteChange);
    else markChanges(prev, 0, pn, cur, 0, n, tiles, noteChange);
  }
  onCanvas = cur;
  const whole = !prev || tiles.marked > WHOLE_SHARE * tiles.mask.length;
  if (stats.redrawn.length < KEEP_FIGURES) stats.redrawn.push(whole ? 1 : tiles.marked / tiles.mask.length);
  const base = ready ? under.canvas : null, from = ready ? k : 0;
  if (whole) {
    drawBase(ctx, base);
    drawItems(ctx, list, from, n, null);
  } else if (tiles.marked) redraw(ctx, tiles, tiles.rows, cur, from, n, base);
  // else nothing moved: the canvas already shows this frame
  keepShown(list);
  endFrame();
}

// The pixels the page holds in canvases: sprite bitmaps, and the canvas with its layer.
export const bitmapBytes = () => ({
  sprites: spriteBitmapBytes(),
  screen: canvas.width * canvas.height * 4 + (under.canvas ? under.canvas.width * under.canvas.height * 4 : 0),
});

// For tests: the last frame drawn whole on a canvas of its own, against what the canvas shows.
export function redrawDifference() {
  if (!onCanvas) return null;
  const w = canvas.width, h = canvas.height;
  const c = makeCanvas(w, h).getContext("2d", { alpha: false, willReadFrequently: true });
  drawWhole(c, onCanvas.list);
  const a = ctx.getImageData(0, 0, w, h).data, b = c.getImageData(0, 0, w, h).data;
  let pixels = 0, most = 0, x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (let i = 0; i < a.length; i += 4) {
    const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
    if (!d) continue;
    ++pixels;
    most = Math.max(most, d);
    const x = (i >> 2) % w, y = Math.floor((i >> 2) / w);
    x0 = Math.min(x0, x), y0 = Math.min(y0, y), x1 = Math.max(x1, x), y1 = Math.max(y1, y);
  }
  const layer = under.order !== null && under.built >= tiles.rows ? firstOfOrder(onCanvas, under.order) : 0;
  return { pixels, most, box: pixels ? [x0, y0, x1 + 1, y1 + 1] : null, items: onCanvas.list[0], layer, order: under.order };
}

// The canvas as a PNG address, for a script's screenshots.
export const canvasPng = () => canvas.toDataURL("image/png");
