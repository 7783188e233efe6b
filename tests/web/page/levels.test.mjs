// The sound's levels: the music's dip under cheers and the parents' switches.
import { test } from "node:test";
import assert from "node:assert/strict";
import { heard, levelAt, dipPoints } from "../../../web/js/levels.mjs";

const STAGE = { duckLevel: 0.5, duckDown: 0.1, duckUp: 0.6 };

test("a scheduled gain is read between its points, and held before and after them", () => {
  const points = [[1, 1], [2, 0.5], [4, 0.5], [5, 1]];
  const cases = [[0, 1], [1, 1], [1.5, 0.75], [3, 0.5], [4.5, 0.75], [9, 1]];
  for (const [t, want] of cases) assert.ok(Math.abs(levelAt(points, t) - want) < 1e-9, `at ${t}`);
  assert.equal(levelAt([], 3), 1, "no dip planned: full level");
});

test("a cheer dips the music for its length; a second one goes on from where the level is", () => {
  const first = dipPoints([], 0, 10, 1, STAGE);
  assert.deepEqual(first, [[10, 1], [10.1, 0.5], [11, 0.5], [11.6, 1]]);
  // Half-way back up, a second cheer starts from 0.75, not from the top: no jump.
  const second = dipPoints(first, 11, 11.3, 0.5, STAGE);
  assert.ok(Math.abs(second[0][1] - 0.75) < 1e-9);
  assert.ok(Math.abs(second[1][0] - 11.35) < 1e-9, "it takes half the way down's time");
  assert.equal(second[2][0], 11.8);
  // One starting inside a longer dip keeps the longer one's end.
  assert.equal(dipPoints(first, 11, 10.2, 0.1, STAGE)[2][0], 11);
  assert.equal(dipPoints([], 0, 1, 1, { ...STAGE, duckLevel: 1 }), null, "no dip at full level");
});

test("a switched-off group is silent, and volumes stay within 0..1", () => {
  assert.deepEqual([heard(0.4, true), heard(0.4, false), heard(3, true), heard(-1, true)], [0.4, 0, 1, 0]);
});
