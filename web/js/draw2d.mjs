// Draws the game's draw list on a 2D canvas, where WebGL2 is missing, each frame only where it
// differs from the one before (changes.mjs finds where). The picture of the items below some sorting order is kept in a
// layer of its own and brought up to date the same way, so a redraw copies it instead of drawing
// again all that lies underneath: below foam fading in over the whole bus, say, or below the
// lowest thing that moves.
import { FLOATS, HEADER, K, upright1to1 } from "./layout.mjs";
import { offCanvas } from "./quads.mjs";
import { Tiles, frameOf, firstOfOrder, markChanges, clippedArea, chooseLayerOrder } from "./changes.mjs";
import { sprites, dropRasters, keepShown, endFrame, spriteBitmapBytes, makeCanvas, raster, rasterSome, tinted, dot, dotTints, textOf, wrapLines } from "./art.mjs";
import { canvas, stats, SKY, KEEP_FIGURES } from "./page.mjs";

let ctx = null;  // the page's canvas's 2D context, once this renderer is chosen

const WHOLE_SHARE = 0.7;   // past this share of the tiles the frame is drawn whole
const CHOOSE_EVERY = 30;   // frames between choices of the order where the layer ends
const BAND_ROWS = 4;       // tile rows of a new layer drawn a frame: making one makes no slow frame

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
    if (offCanvas(list, o, c.canvas.width, c.canvas.height)) continue;  // no bitmap made for nothing seen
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
// The layer: the picture of the items of orders below `order`, its first `built` tile rows drawn.
const under = { canvas: null, ctx: null, order: null, built: 0, tiles: null, warm: false };
const changedArea = new Map();  // order -> canvas pixels of its items' changes since the last choice
let framesSinceChoice = 0;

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
function layerCanvas(warm) {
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

let shownSize = "";  // the size the canvas's picture was drawn at; "" when it shows nothing
let paintedGeneration = -1;  // the raster scale the canvas's picture was drawn at

// Draws a frame's list on the canvas where it differs from the frame there. generation: the
// raster scale its bitmaps are made for.
function paint(list, generation) {
  const w = canvas.width, h = canvas.height, size = w + "x" + h;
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

// True when every sprite of the list on the canvas has its bitmap at the size drawn; else works on
// those missing for about budgetMs and returns false.
function ready(list, budgetMs) {
  const until = performance.now() + budgetMs;
  let whole = true;
  for (let i = 0, n = list[0]; i < n; ++i) {
    const o = HEADER + i * FLOATS;
    if (list[o + K.kind] !== 0 || offCanvas(list, o, canvas.width, canvas.height)) continue;
    const s = sprites[list[o + K.id]];
    if (!s || s.state !== "ready" || s.rasters.has(list[o + K.rw] + "x" + list[o + K.rh])) continue;
    const left = until - performance.now();
    if (left <= 0 || !rasterSome(s, list[o + K.rw], list[o + K.rh], left)) whole = false;
  }
  return whole;
}

// The renderer on the page's canvas (see draw.mjs for what each part does).
export function make2dRenderer() {
  ctx = canvas.getContext("2d", { alpha: false });
  if (!ctx) return null;
  // A canvas whose drawing was taken away (a browser short of memory may do that) is drawn whole.
  canvas.addEventListener("contextrestored", () => (shownSize = ""));
  return {
    kind: "2d",
    ready,
    has: (id, w, h) => !!sprites[id] && sprites[id].rasters.has(w + "x" + h),
    prepare: (id, w, h, budgetMs) => rasterSome(sprites[id], w, h, budgetMs, true),  // the scene may show it soon
    paint,
    resized: () => (shownSize = ""),  // a resized canvas starts blank, even at its old size
    drop: dropRasters,
    betweenFrames: () => layerCanvas(true),
    // The pixels the page holds in canvases: sprite bitmaps, and the canvas with its layer.
    bitmapBytes: () => ({
      sprites: spriteBitmapBytes(),
      screen: canvas.width * canvas.height * 4 + (under.canvas ? under.canvas.width * under.canvas.height * 4 : 0),
    }),
    // What the canvas shows, drawn frame by frame where it changed.
    pixels: () => ctx.getImageData(0, 0, canvas.width, canvas.height).data,
    layerStart: () => (onCanvas && under.order !== null && under.built >= tiles.rows ? firstOfOrder(onCanvas, under.order) : 0),
    layerOrder: () => under.order,
    png: () => canvas.toDataURL("image/png"),
  };
}

// The list drawn whole on a canvas of its own, from the sky up: what any renderer's frame should
// look like (for tests).
export function drawnWhole(list) {
  const c = makeCanvas(canvas.width, canvas.height).getContext("2d", { alpha: false, willReadFrequently: true });
  drawWhole(c, list);
  return c.getImageData(0, 0, canvas.width, canvas.height).data;
}
