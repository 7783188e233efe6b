// Which bitmaps the renderers let go: the long unseen, and past the budget the longest unused,
// never what the last frame drew.
import { test } from "node:test";
import assert from "node:assert/strict";
import { letGo, makeRoom, fitsAhead, BUDGET_BYTES, AHEAD_AGE } from "../../../web/js/keep.mjs";

const MB = 1024 * 1024;

test("bitmaps long unseen go; past the budget the longest unused go until it is met", () => {
  const cases = [
    // frame 600: a look; the scene left 400 frames ago goes, the rest fits.
    { name: "a scene left behind", frame: 600, items: [[10, 190], [8, 599], [8, 560]], gone: [0] },
    // Between looks nothing goes while within the budget.
    { name: "between looks", frame: 601, items: [[10, 100], [8, 600]], gone: [] },
    // Past the budget: the longest unused first, only as many as it takes.
    { name: "past the budget", frame: 601, items: [[20, 500], [20, 450], [20, 520], [10, 600]], gone: [1, 0] },
    // What the last frame drew stays, even past the budget.
    { name: "all drawn last frame", frame: 601, items: [[40, 600], [40, 600]], gone: [] },
  ];
  for (const { name, frame, items, gone } of cases) {
    const list = items.map(([mb, used], i) => ({ i, bytes: mb * MB, used }));
    let held = list.reduce((s, it) => s + it.bytes, 0);
    const forgotten = [];
    held = letGo(list, frame, held, (it) => (forgotten.push(it.i), (held -= it.bytes)));
    assert.deepEqual(forgotten, gone, name);
  }
});

test("a bitmap added makes room first: the longest unused go, never what this frame drew", () => {
  const cases = [
    { name: "fits", frame: 700, items: [[20, 650], [20, 699]], incoming: 8, gone: [] },
    { name: "the oldest go first, as many as it takes", frame: 700, items: [[20, 699], [20, 650], [8, 690]], incoming: 28, gone: [1, 2] },
    { name: "this frame's stay, past the budget", frame: 700, items: [[30, 700], [10, 699]], incoming: 30, gone: [1] },
  ];
  for (const { name, frame, items, incoming, gone } of cases) {
    const list = items.map(([mb, used], i) => ({ i, bytes: mb * MB, used }));
    let held = list.reduce((s, it) => s + it.bytes, 0);
    const forgotten = [];
    makeRoom(list, frame, held, incoming * MB, (it) => (forgotten.push(it.i), (held -= it.bytes)));
    assert.deepEqual(forgotten, gone, name);
  }
  assert.ok(fitsAhead(40 * MB, 8 * MB) && !fitsAhead(40 * MB, 9 * MB));
});

// However many bitmaps a slow or scripted page makes between two frames, what is held stays
// within the budget, or within one frame's own when that is more.
test("what is held never passes the budget or one frame's bitmaps, however the frames fall", () => {
  let state = 1;
  const random = (n) => ((state = (state * 1103515245 + 12345) % 2147483648), state % n);
  const held = new Map();  // key -> { bytes, used }
  let bytes = 0, frame = 0;
  const forget = (it) => (held.delete(it.key), (bytes -= it.bytes));
  const items = () => [...held.entries()].map(([key, v]) => ({ key, ...v }));
  const add = (key, mb, used) => {
    bytes = makeRoom(items(), frame, bytes, mb * MB, forget);
    held.set(key, { bytes: mb * MB, used });
    bytes += mb * MB;
  };
  for (let f = 0; f < 3000; ++f) {
    // A frame draws some of 40 bitmaps of up to 12 MB (a phone's background is 11.3 MB).
    const drawn = new Set(Array.from({ length: 1 + random(6) }, () => random(40)));
    let frameBytes = 0;
    for (const k of drawn) {
      const mb = 1 + (k % 12);
      frameBytes += mb * MB;
      if (held.has(k)) held.get(k).used = frame;
      else add(k, mb, frame);
      assert.ok(bytes <= Math.max(BUDGET_BYTES, frameBytes), `frame ${f}: ${bytes} bytes held while drawing`);
    }
    bytes = letGo(items(), ++frame, bytes, forget);
    // Between frames, any number made ahead, each only if it fits as things are.
    for (let n = random(20); n > 0; --n) {
      const k = 40 + random(40), mb = 1 + (k % 12);
      if (!held.has(k) && fitsAhead(bytes, mb * MB)) add(k, mb, frame - AHEAD_AGE);
    }
    assert.ok(bytes <= Math.max(BUDGET_BYTES, frameBytes), `after frame ${f}: ${bytes} bytes held`);
  }
});
