// The WebGL renderer's atlas and quads: bitmaps placed apart and their places reused; quads where
// the 2D canvas's transform puts the bitmap; what lies off the canvas.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Atlas } from "../../../web/js/atlas.mjs";
import { FLOATS, HEADER, K } from "../../../web/js/layout.mjs";
import { spriteCorners, boxCorners, offCanvas } from "../../../web/js/quads.mjs";

// The padded boxes of spots overlap, or leave the atlas.
function clash(atlas, spots) {
  const p = atlas.pad;
  const box = (s) => [s.x - p, s.y - p, s.x + s.w + p, s.y + s.h + p];
  for (const s of spots) {
    const [x0, y0, x1, y1] = box(s);
    if (x0 < 0 || y0 < 0 || x1 > atlas.size || y1 > atlas.size) return `${JSON.stringify(box(s))} leaves the atlas`;
  }
  for (let i = 0; i < spots.length; ++i)
    for (let j = i + 1; j < spots.length; ++j) {
      const a = box(spots[i]), b = box(spots[j]);
      if (a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]) return `${JSON.stringify(a)} and ${JSON.stringify(b)} overlap`;
    }
  return null;
}

test("bitmaps of many sizes go where no two padded boxes meet, until the atlas is full", () => {
  const atlas = new Atlas(512, 1);
  const spots = [];
  let seed = 7;
  const random = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648), 1 + (seed % n));
  for (let i = 0; i < 400; ++i) {
    const s = atlas.place(random(90), random(60));
    if (s) spots.push(s);
  }
  assert.equal(clash(atlas, spots), null);
  assert.ok(spots.length > 40, `only ${spots.length} placed`);
  assert.equal(atlas.place(513, 4), null, "wider than the atlas");
  assert.equal(atlas.place(510, 510), null, "no room left for a large one");
});

test("places let go are taken again, and an atlas emptied starts afresh", () => {
  const atlas = new Atlas(256, 1);
  const row = [];
  for (let i = 0; i < 8; ++i) row.push(atlas.place(30, 30));  // one shelf of 8 x 32 pixels
  assert.ok(row.every(Boolean));
  assert.equal(new Set(row.map((s) => s.y)).size, 1, "one shelf");
  // Two neighbours let go make one gap that a bitmap twice as wide takes, on the same shelf.
  atlas.free(row[2]);
  atlas.free(row[3]);
  const wide = atlas.place(62, 30);
  assert.deepEqual([wide.x, wide.y], [row[2].x, row[2].y]);
  assert.equal(clash(atlas, [...row.filter((_, i) => i !== 2 && i !== 3), wide]), null);
  // A shelf much taller than a bitmap does not take it: a new one does.
  const low = atlas.place(30, 6);
  assert.notEqual(low.y, row[0].y);
  for (const s of [...row.filter((_, i) => i !== 2 && i !== 3), wide, low]) atlas.free(s);
  assert.ok(atlas.empty);
  assert.deepEqual([atlas.shelves.length, atlas.top], [0, 0]);
  assert.ok(atlas.place(254, 254), "the whole atlas is free again");
});

// One item of a draw list.
function item(fields) {
  const list = new Float32Array(HEADER + FLOATS);
  list[0] = 1;
  for (const [k, v] of Object.entries(fields)) list[HEADER + K[k]] = v;
  return list;
}

test("a quad's corners lie where the 2D canvas's transform puts the bitmap's corners", () => {
  const cases = [
    // Upright at its raster size: on whole pixels, as the 2D canvas copies it.
    { name: "upright 1:1", f: { x: 100.4, y: 50.6, w: 20, h: 10, rw: 20, rh: 10 }, want: [90, 46, 110, 46, 110, 56, 90, 56] },
    { name: "scaled", f: { x: 100, y: 50, w: 40, h: 20, rw: 20, rh: 10 }, want: [80, 40, 120, 40, 120, 60, 80, 60] },
    // Clockwise on the screen (y down): the top left corner swings to the top right.
    { name: "turned 90", f: { x: 100, y: 50, w: 40, h: 20, rw: 40, rh: 20, rot: 90 }, want: [110, 30, 110, 70, 90, 70, 90, 30] },
    { name: "mirrored in x", f: { x: 100, y: 50, w: 40, h: 20, rw: 40, rh: 20, flip: 1 }, want: [120, 40, 80, 40, 80, 60, 120, 60] },
    { name: "mirrored in y", f: { x: 100, y: 50, w: 40, h: 20, rw: 40, rh: 20, flip: 2 }, want: [80, 60, 120, 60, 120, 40, 80, 40] },
  ];
  for (const { name, f, want } of cases) {
    const out = new Float32Array(8);
    spriteCorners(item({ kind: 0, ...f }), HEADER, out);
    want.forEach((v, i) => assert.ok(Math.abs(out[i] - v) < 1e-4, `${name}: corner ${i >> 1} at ${[...out]}, not ${want}`));
  }
  // A text's box is its own, about the first line's centre.
  const out = new Float32Array(8);
  boxCorners(item({ kind: 2, x: 10, y: 20 }), HEADER, -5, -2, 7, 9, out);
  assert.deepEqual([...out], [5, 18, 17, 18, 17, 29, 5, 29]);
});

test("a sprite counts as off the canvas only when no turn of it could reach it; a text never", () => {
  const W = 300, H = 200;
  const cases = [
    { name: "in the middle", f: { kind: 0, x: 150, y: 100, w: 40, h: 40 }, off: false },
    { name: "its edge over the left side", f: { kind: 0, x: -15, y: 100, w: 40, h: 40 }, off: false },
    { name: "a long one turned, its corner over the top", f: { kind: 0, x: 150, y: -40, w: 100, h: 10, rot: 90 }, off: false },
    { name: "waiting to the right", f: { kind: 0, x: 400, y: 100, w: 40, h: 40 }, off: true },
    { name: "below", f: { kind: 1, x: 150, y: 260, w: 20, h: 20 }, off: true },
    { name: "a text far away", f: { kind: 2, x: 900, y: 900, w: 0, h: 20 }, off: false },
  ];
  for (const { name, f, off } of cases) assert.equal(offCanvas(item(f), HEADER, W, H), off, name);
});
