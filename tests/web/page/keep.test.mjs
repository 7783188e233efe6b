// Which bitmaps the renderers let go: the long unseen, and past the budget the longest unused,
// never what the last frame drew.
import { test } from "node:test";
import assert from "node:assert/strict";
import { letGo } from "../../../web/js/keep.mjs";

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
