// What changed from one frame to the next, for a canvas drawn in software that pays for every
// pixel drawn: items are matched with the last frame's by everything that decides their pixels,
// and the boxes of those that came, went, changed or changed places mark tiles to draw again.
// Nothing here draws; draw.mjs does, from what this finds.
import { FLOATS, HEADER, K, upright1to1 } from "./layout.mjs";

export const TILE = 16;           // canvas pixels a side
const MERGE_SLACK = 1.3;          // two rectangles become their common box if it is at most this much larger
const COPY_COST = 0.5;            // copying the layer's pixels, against drawing an item's

const area = (r) => (r[2] - r[0]) * (r[3] - r[1]);

// The canvas as tiles, each marked when it must be drawn again.
export class Tiles {
  constructor(w, h) {
    this.cols = Math.ceil(w / TILE);
    this.rows = Math.ceil(h / TILE);
    this.mask = new Uint8Array(this.cols * this.rows);
    this.marked = 0;
  }
  clear() {
    this.mask.fill(0);
    this.marked = 0;
  }
  range(boxes, j) {
    const x0 = Math.max(0, Math.floor(boxes[j] / TILE)), y0 = Math.max(0, Math.floor(boxes[j + 1] / TILE));
    const x1 = Math.min(this.cols - 1, Math.floor((boxes[j + 2] - 1) / TILE));
    const y1 = Math.min(this.rows - 1, Math.floor((boxes[j + 3] - 1) / TILE));
    return x0 > x1 || y0 > y1 ? null : [x0, y0, x1, y1];
  }
  markTile(k) {
    if (!this.mask[k]) (this.mask[k] = 1), ++this.marked;
  }
  // Marks the tiles under box j of boxes ([x0, y0, x1, y1] in canvas pixels).
  mark(boxes, j) {
    const t = this.range(boxes, j);
    if (t) for (let ty = t[1]; ty <= t[3]; ++ty) for (let tx = t[0]; tx <= t[2]; ++tx) this.markTile(ty * this.cols + tx);
  }
  markRows(from, to) {
    for (let k = from * this.cols; k < Math.min(to, this.rows) * this.cols; ++k) this.markTile(k);
  }
  add(other) {
    for (let k = 0; k < this.mask.length; ++k) if (other.mask[k]) this.markTile(k);
  }
  // The marked tiles of the first `rows` rows as rectangles in canvas pixels: runs along each
  // row, joined with the same run of the row above.
  rects(rows) {
    rows = Math.min(rows, this.rows);
    const out = [];
    let open = [];  // runs of the row above: [x0, x1, first row]
    for (let ty = 0; ty <= rows; ++ty) {
      const runs = [];
      for (let tx = 0; ty < rows && tx < this.cols; ++tx) {
        if (!this.mask[ty * this.cols + tx]) continue;
        if (runs.length && runs[runs.length - 1][1] === tx) runs[runs.length - 1][1] = tx + 1;
        else runs.push([tx, tx + 1, ty]);
      }
      for (const run of open) {
        const same = runs.find((r) => r[0] === run[0] && r[1] === run[1]);
        if (same) same[2] = run[2];
        else out.push([run[0] * TILE, run[2] * TILE, run[1] * TILE, ty * TILE]);
      }
      open = runs;
    }
    // Rectangles that nearly fill their common box are drawn as that box: each item under
    // two rectangles is drawn twice, and a few more pixels cost less than a second call.
    for (let merged = true; merged; ) {
      merged = false;
      for (let i = 0; i < out.length; ++i)
        for (let j = i + 1; j < out.length; ++j) {
          const a = out[i], b = out[j];
          const u = [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
          if (area(u) > MERGE_SLACK * (area(a) + area(b))) continue;
          out[i] = u;
          out.splice(j, 1);
          j = i;  // the grown rectangle may now take in ones passed over
          merged = true;
        }
    }
    return out;
  }
}

// Item o's box on the canvas in whole pixels, with a margin for smoothed edges, into boxes[j..j+3].
// textBox(id, px, wrap) gives a text's widest line and its line count.
export function itemBox(list, o, boxes, j, textBox) {
  const kind = list[o + K.kind];
  const x = list[o + K.x], y = list[o + K.y];
  let x0, y0, x1, y1;
  if (kind === 0 && upright1to1(list, o)) {
    const rw = list[o + K.rw], rh = list[o + K.rh];
    x0 = Math.round(x - rw / 2);
    y0 = Math.round(y - rh / 2);
    x1 = x0 + rw;
    y1 = y0 + rh;
  } else {
    let l, t, r, b;  // the item's own box before its turn and flip
    if (kind === 2) {
      const px = Math.max(1, Math.round(list[o + K.h]));
      const tb = textBox(list[o + K.id], px, list[o + K.wrap]);
      // Letters may reach past their advance and above and below the middle line.
      l = -tb.w / 2 - px;
      r = tb.w / 2 + px;
      t = -px;
      b = (tb.n - 1) * px * 1.2 + px;
    } else {
      const w = list[o + K.w], h = list[o + K.h];
      l = -w / 2;
      r = w / 2;
      t = -h / 2;
      b = h / 2;
    }
    const rad = (list[o + K.rot] * Math.PI) / 180;
    const cos = Math.cos(rad), sin = Math.sin(rad);
    const flip = list[o + K.flip];
    const fx = flip & 1 ? -1 : 1, fy = flip & 2 ? -1 : 1;
    const cx = (l + r) / 2, cy = (t + b) / 2, hw = (r - l) / 2, hh = (b - t) / 2;
    const mx = x + cos * fx * cx - sin * fy * cy, my = y + sin * fx * cx + cos * fy * cy;
    const ex = Math.abs(cos) * hw + Math.abs(sin) * hh, ey = Math.abs(sin) * hw + Math.abs(cos) * hh;
    x0 = Math.floor(mx - ex);
    y0 = Math.floor(my - ey);
    x1 = Math.ceil(mx + ex);
    y1 = Math.ceil(my + ey);
  }
  boxes[j] = x0 - 2;
  boxes[j + 1] = y0 - 2;
  boxes[j + 2] = x1 + 2;
  boxes[j + 3] = y1 + 2;
}

// What the matching needs of a frame: per item a hash of its floats, whether it is drawn (its
// art may still be loading: drawn(id) says) and its box.
export function frameOf(list, drawn, textBox) {
  const count = list[0];
  const bits = new Uint32Array(list.buffer, list.byteOffset, list.length);
  const f = { list, bits, hashes: new Int32Array(count), drawn: new Uint8Array(count), boxes: new Int32Array(count * 4) };
  for (let i = 0; i < count; ++i) {
    const o = HEADER + i * FLOATS;
    const d = list[o + K.kind] === 0 ? (drawn(list[o + K.id]) ? 1 : 0) : 1;
    let h = 2166136261 ^ d;
    for (let k = 0; k < FLOATS; ++k) h = Math.imul(h ^ bits[o + k], 16777619);
    f.hashes[i] = h;
    f.drawn[i] = d;
    itemBox(list, o, f.boxes, i * 4, textBox);
  }
  return f;
}

function sameItem(a, i, b, j) {
  if (a.hashes[i] !== b.hashes[j] || a.drawn[i] !== b.drawn[j]) return false;
  const oa = HEADER + i * FLOATS, ob = HEADER + j * FLOATS;
  for (let k = 0; k < FLOATS; ++k) if (a.bits[oa + k] !== b.bits[ob + k]) return false;
  return true;
}

// The first item of a frame at or above a sorting order.
export function firstOfOrder(f, order) {
  const n = f.list[0];
  let i = 0;
  while (i < n && f.list[HEADER + i * FLOATS + K.order] < order) ++i;
  return i;
}

// The part of box j that lies on a w x h canvas, in pixels.
export const clippedArea = (b, j, w, h) =>
  Math.max(0, Math.min(b[j + 2], w) - Math.max(b[j], 0)) * Math.max(0, Math.min(b[j + 3], h) - Math.max(b[j + 1], 0));

// Marks on t where items cur[cFrom, cTo) differ from prev[pFrom, pTo): the boxes of items that
// have no twin there, whose twin is out of order, or that prev had and cur has not. note(f, i)
// hears of every item that changed.
export function markChanges(prev, pFrom, pTo, cur, cFrom, cTo, t, note) {
  const heads = new Map(), next = new Int32Array(Math.max(0, pTo - pFrom)).fill(-1), used = new Uint8Array(next.length);
  for (let j = pTo - 1; j >= pFrom; --j) {
    const h = prev.hashes[j];
    if (heads.has(h)) next[j - pFrom] = heads.get(h);
    heads.set(h, j);
  }
  let last = -1;  // the twins of items left alone must keep their order
  for (let i = cFrom; i < cTo; ++i) {
    let j = heads.has(cur.hashes[i]) ? heads.get(cur.hashes[i]) : -1;
    while (j >= 0 && (used[j - pFrom] || j <= last || !sameItem(cur, i, prev, j))) j = next[j - pFrom];
    if (j >= 0) {
      used[j - pFrom] = 1;
      last = j;
      continue;
    }
    t.mark(cur.boxes, i * 4);
    if (note) note(cur, i);
  }
  for (let j = pFrom; j < pTo; ++j) {
    if (used[j - pFrom]) continue;
    t.mark(prev.boxes, j * 4);
    if (note) note(prev, j);
  }
}

// Where the layer should end, chosen by the pixels a frame would draw: with the layer ending
// below order T, the layer draws again where items under T changed, with all the items under T,
// and the canvas copies it where anything changed and draws the items from T up; without a layer
// (null) the canvas draws all the items there. Item areas stand in for the depth of what lies
// where things change. changed: order -> canvas pixels of its items' changes over `frames`
// frames. Keeps `current` unless another end saves a fifth.
export function chooseLayerOrder(f, changed, frames, w, h, current) {
  const px = w * h, n = f.list[0];
  const orders = [], cover = [];  // the orders present, and the share of the canvas the items below each cover
  let total = 0;
  for (let i = 0; i < n; ++i) {
    const order = f.list[HEADER + i * FLOATS + K.order];
    if (orders[orders.length - 1] !== order) orders.push(order), cover.push(total);
    total += clippedArea(f.boxes, i * 4, w, h) / px;
  }
  const below = (order) => {
    let c = 0;
    for (let i = 0; i < orders.length && orders[i] < order; ++i) c = i + 1 < cover.length ? cover[i + 1] : total;
    return c;
  };
  const changes = [...changed].map(([order, a]) => [order, a / frames / px]);
  const all = changes.reduce((s, [, a]) => s + a, 0);
  const cost = (order) => {
    if (order === null) return all * total;
    const changedBelow = changes.reduce((s, [o, a]) => s + (o < order ? a : 0), 0);
    const beneath = below(order);
    return changedBelow * beneath + all * (COPY_COST + total - beneath);
  };
  let best = null;
  for (const order of orders) if (cost(order) < cost(best)) best = order;
  return best !== current && cost(best) < 0.8 * cost(current) ? best : current;
}
