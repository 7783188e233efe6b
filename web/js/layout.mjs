// The draw list's layout: a header, then a fixed number of floats per item, each field at its
// place. The module says what the layout is (bw_layout, from src/platform/web/frame_pack.h) and
// the page reads it at the start; the values here are that layout as it stands, for the page's
// tests, which run without the module.
export let FLOATS = 16, HEADER = 2;
export const K = { kind: 0, id: 1, x: 2, y: 3, w: 4, h: 5, rot: 6, flip: 7, r: 8, g: 9, b: 10, a: 11, rw: 12, rh: 13, wrap: 14, order: 15 };
const NAMES = Object.keys(K);  // in the order the module lists the fields' places

// Takes the layout from the module: [header floats, floats per item, field count, each field's place].
export function readLayout(Module) {
  const at = Module._bw_layout() >> 2, heap = Module.HEAP32;
  if (heap[at + 2] !== NAMES.length) throw new Error(`the module's draw list has ${heap[at + 2]} fields, the page reads ${NAMES.length}`);
  HEADER = heap[at];
  FLOATS = heap[at + 1];
  NAMES.forEach((name, i) => (K[name] = heap[at + 3 + i]));
}

// Bitmaps are copied pixel for pixel when an item is upright at its own raster size.
export const upright1to1 = (list, o) =>
  list[o + K.rot] === 0 && list[o + K.flip] === 0 &&
  Math.abs(list[o + K.w] - list[o + K.rw]) < 0.5 && Math.abs(list[o + K.h] - list[o + K.rh]) < 0.5;
