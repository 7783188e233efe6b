// Where an item of the draw list lands on the canvas, as the four corners of a quad: the same
// placement the 2D canvas gives it (its transform, then the bitmap drawn centred on the item),
// for the WebGL renderer to draw textured quads with.
import { K, upright1to1 } from "./layout.mjs";

// The corners of item o's local box [l, t, r, b] (pixels, the item's centre at 0, 0, before its
// turn and flip) on the canvas, into out[j..j+7]: top left, top right, bottom right, bottom left
// as the bitmap's own corners.
export function boxCorners(list, o, l, t, r, b, out, j = 0) {
  const rad = (list[o + K.rot] * Math.PI) / 180;
  const cos = Math.cos(rad), sin = Math.sin(rad);
  const flip = list[o + K.flip];
  const sx = flip & 1 ? -1 : 1, sy = flip & 2 ? -1 : 1;
  // The 2D canvas's setTransform(cos sx, sin sx, -sin sy, cos sy, x, y).
  const a = cos * sx, bb = sin * sx, c = -sin * sy, d = cos * sy, e = list[o + K.x], f = list[o + K.y];
  const put = (k, lx, ly) => {
    out[j + k] = a * lx + c * ly + e;
    out[j + k + 1] = bb * lx + d * ly + f;
  };
  put(0, l, t);
  put(2, r, t);
  put(4, r, b);
  put(6, l, b);
}

// A sprite's or a dot's quad: upright at its own raster size it lands on whole pixels, as the 2D
// canvas copies it pixel for pixel; else its drawn size about its centre.
export function spriteCorners(list, o, out, j = 0) {
  if (list[o + K.kind] === 0 && upright1to1(list, o)) {
    const rw = list[o + K.rw], rh = list[o + K.rh];
    const x0 = Math.round(list[o + K.x] - rw / 2), y0 = Math.round(list[o + K.y] - rh / 2);
    out[j] = x0, out[j + 1] = y0;
    out[j + 2] = x0 + rw, out[j + 3] = y0;
    out[j + 4] = x0 + rw, out[j + 5] = y0 + rh;
    out[j + 6] = x0, out[j + 7] = y0 + rh;
    return;
  }
  const w = list[o + K.w], h = list[o + K.h];
  boxCorners(list, o, -w / 2, -h / 2, w / 2, h / 2, out, j);
}

// True when sprite or dot o lies wholly off a w x h canvas (a circle round it, whatever its turn):
// its bitmap is neither waited for nor made before it comes on. Texts count as on it.
export function offCanvas(list, o, w, h) {
  if (list[o + K.kind] === 2) return false;
  const x = list[o + K.x], y = list[o + K.y];
  const r = Math.hypot(list[o + K.w], list[o + K.h]) / 2 + 2;
  return x + r < 0 || x - r > w || y + r < 0 || y - r > h;
}
