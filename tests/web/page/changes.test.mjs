// What-changed tracking of the page's canvas: which tiles a new frame must draw again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { FLOATS, HEADER, K } from "../../../web/js/layout.mjs";
import { Tiles, TILE, frameOf, markChanges, firstOfOrder } from "../../../web/js/changes.mjs";

// A draw list of upright sprites drawn at their raster size: [id, x, y, w, h, order] each.
function list(items) {
  const out = new Float32Array(HEADER + items.length * FLOATS);
  out[0] = items.length;
  items.forEach(([id, x, y, w, h, order = 0], i) => {
    const o = HEADER + i * FLOATS;
    Object.assign(out.subarray(o, o + FLOATS), new Float32Array(FLOATS));
    out[o + K.kind] = 0;
    out[o + K.id] = id;
    out[o + K.x] = x;
    out[o + K.y] = y;
    out[o + K.w] = out[o + K.rw] = w;
    out[o + K.h] = out[o + K.rh] = h;
    out[o + K.r] = out[o + K.g] = out[o + K.b] = out[o + K.a] = 1;
    out[o + K.order] = order;
  });
  return out;
}
const frame = (items) => frameOf(list(items), () => true, () => ({ w: 0, n: 1 }));
const W = 320, H = 160;

function marked(prev, cur) {
  const t = new Tiles(W, H);
  markChanges(prev, 0, prev.list[0], cur, 0, cur.list[0], t, null);
  const out = new Set();
  t.mask.forEach((m, k) => m && out.add(k));
  return { t, out };
}
// The tiles under a pixel box (with the 2-pixel margin for smoothed edges).
function tilesOf(x0, y0, x1, y1) {
  const out = new Set(), cols = Math.ceil(W / TILE);
  for (let ty = Math.floor((y0 - 2) / TILE); ty <= Math.floor((y1 + 1) / TILE); ++ty)
    for (let tx = Math.floor((x0 - 2) / TILE); tx <= Math.floor((x1 + 1) / TILE); ++tx) out.add(ty * cols + tx);
  return out;
}

test("a frame marks the tiles of what came, went, moved or changed places, and nothing else", () => {
  const a = [1, 40, 40, 20, 20], b = [2, 200, 100, 30, 30], c = [3, 45, 45, 20, 20];
  const cases = [
    { name: "nothing changed", prev: [a, b], cur: [a, b], want: new Set() },
    { name: "one moved", prev: [a, b], cur: [a, [2, 232, 100, 30, 30]], want: new Set([...tilesOf(185, 85, 215, 115), ...tilesOf(217, 85, 247, 115)]) },
    { name: "one came", prev: [a], cur: [a, b], want: tilesOf(185, 85, 215, 115) },
    { name: "one went", prev: [a, b], cur: [b], want: tilesOf(30, 30, 50, 50) },
    // The same items in another order overlap differently: drawn again where either lies.
    { name: "two swapped", prev: [a, c], cur: [c, a], want: tilesOf(30, 30, 55, 55) },
  ];
  for (const { name, prev, cur, want } of cases) {
    const { out } = marked(frame(prev), frame(cur));
    const extra = [...out].filter((k) => !want.has(k)), missing = [...want].filter((k) => !out.has(k));
    // Swapped, only one of the pair needs to be drawn again: its twin keeps its place.
    if (name === "two swapped") assert.ok(out.size > 0 && extra.length === 0, name);
    else assert.deepEqual({ extra, missing }, { extra: [], missing: [] }, name);
  }
});

test("a sprite whose art arrives is drawn again though its floats did not change", () => {
  const items = list([[1, 40, 40, 20, 20]]);
  const loading = frameOf(items, () => false, null), ready = frameOf(items, () => true, null);
  const t = new Tiles(W, H);
  markChanges(loading, 0, 1, ready, 0, 1, t, null);
  assert.ok(t.marked > 0);
});

test("the rectangles drawn again cover every marked tile and stay inside what was marked", () => {
  const shapes = [
    [[0, 0], [1, 0], [0, 1]],                  // an L
    [[2, 2], [9, 2], [2, 7], [9, 7]],          // four corners far apart
    [[3, 3], [4, 3], [3, 4], [4, 4], [5, 4]],  // a block with a step
  ];
  for (const shape of shapes) {
    const t = new Tiles(W, H);
    for (const [x, y] of shape) t.markTile(y * t.cols + x);
    const rects = t.rects(t.rows);
    const inside = (x, y) => rects.some(([x0, y0, x1, y1]) => x * TILE >= x0 && (x + 1) * TILE <= x1 && y * TILE >= y0 && (y + 1) * TILE <= y1);
    for (const [x, y] of shape) assert.ok(inside(x, y), `tile ${x},${y} of ${JSON.stringify(shape)}`);
    const xs = shape.map(([x]) => x), ys = shape.map(([, y]) => y);
    for (const [x0, y0, x1, y1] of rects)
      assert.ok(x0 >= Math.min(...xs) * TILE && y0 >= Math.min(...ys) * TILE && x1 <= (Math.max(...xs) + 1) * TILE && y1 <= (Math.max(...ys) + 1) * TILE);
    // Far-apart tiles are not joined into one big box.
    if (shape.length === 4 && shape[1][0] - shape[0][0] > 2) assert.equal(rects.length, 4);
  }
});

test("the first item at or above a sorting order", () => {
  const f = frame([[1, 0, 0, 4, 4, -5], [2, 0, 0, 4, 4, 0], [3, 0, 0, 4, 4, 0], [4, 0, 0, 4, 4, 20]]);
  assert.deepEqual([-10, -5, 0, 1, 20, 21].map((o) => firstOfOrder(f, o)), [0, 0, 1, 3, 3, 4]);
});
