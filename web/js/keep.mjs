// Which bitmaps a renderer lets go, the same for the 2D canvas's bitmaps and WebGL's textures:
// those not drawn for a while (a scene left behind), as the desktop lets its textures go, and past
// a budget the longest unused first, so that memory does not grow with every scene visited.
//
// The budget is kept whenever a bitmap is added, not only once a frame: between two frames of a
// slow or scripted page many bitmaps may be made ahead, and what is held must not depend on how
// many frames the machine managed to draw. Bytes held therefore stay within the budget, or
// within what a single frame draws when that alone is more.
export const KEEP_FRAMES = 300;                // about five seconds
export const BUDGET_BYTES = 48 * 1024 * 1024;  // bitmaps at most; a phone's canvas (and layer) come on top
const LOOK_EVERY = 60;                         // frames between two looks, unless past the budget

// A bitmap made ahead of its first drawing counts as drawn this long before the frame it was
// made in: kept as the recent are, but among the first to go for one that a frame draws.
export const AHEAD_AGE = 2;

// Lets the longest unused of `items` go until `incoming` more bytes fit the budget, never one
// drawn in frame `keepFrom` or after; returns the bytes held.
function dropOldest(items, keepFrom, bytes, incoming, forget) {
  if (bytes + incoming <= BUDGET_BYTES) return bytes;
  const old = items.filter((item) => item.used < keepFrom).sort((a, b) => a.used - b.used);
  for (const item of old) {
    if (bytes + incoming <= BUDGET_BYTES) break;
    bytes = forget(item);
  }
  return bytes;
}

// Once a frame has been drawn, `frame` being the next one's number, with `bytes` held: lets go
// what should go of `items` (each { used: the frame it was last drawn in }): forget(item) lets
// one go and returns the bytes held after it. Never what the last frame drew. Returns the bytes
// held.
export function letGo(items, frame, bytes, forget) {
  if (frame % LOOK_EVERY !== 0 && bytes <= BUDGET_BYTES) return bytes;
  const kept = [];
  for (const item of items) {
    if (frame - item.used > KEEP_FRAMES) bytes = forget(item);
    else kept.push(item);
  }
  return dropOldest(kept, frame - 1, bytes, 0, forget);
}

// Before a bitmap of `incoming` bytes is added during frame `frame`: lets the longest unused go
// until it fits, never what this frame has drawn. Returns the bytes held.
export const makeRoom = (items, frame, bytes, incoming, forget) => dropOldest(items, frame, bytes, incoming, forget);

// True when a bitmap made ahead of its first drawing fits without letting anything go: art that
// may come soon is not worth a bitmap that is in use.
export const fitsAhead = (bytes, incoming) => bytes + incoming <= BUDGET_BYTES;
