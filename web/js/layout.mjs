// The draw list's layout as the module packs it (src/platform/web/frame_pack.h): a header, then
// a fixed number of floats per item.
export const FLOATS = 16, HEADER = 2;
export const K = { kind: 0, id: 1, x: 2, y: 3, w: 4, h: 5, rot: 6, flip: 7, r: 8, g: 9, b: 10, a: 11, rw: 12, rh: 13, wrap: 14, order: 15 };

// Bitmaps are copied pixel for pixel when an item is upright at its own raster size.
export const upright1to1 = (list, o) =>
  list[o + K.rot] === 0 && list[o + K.flip] === 0 &&
  Math.abs(list[o + K.w] - list[o + K.rw]) < 0.5 && Math.abs(list[o + K.h] - list[o + K.rh]) < 0.5;
