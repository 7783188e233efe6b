// Which bitmaps a renderer lets go, the same for the 2D canvas's bitmaps and WebGL's textures:
// those not drawn for a while (a scene left behind), as the desktop lets its textures go, and past
// a budget the longest unused first, so that memory does not grow with every scene visited.
export const KEEP_FRAMES = 300;                // about five seconds
export const BUDGET_BYTES = 48 * 1024 * 1024;  // bitmaps at most; a phone's canvas (and layer) come on top
const LOOK_EVERY = 60;                         // frames between two looks, unless past the budget

// At frame `frame`, with `bytes` held, lets go what should go of `items` (each { used: the frame
// it was last drawn in }): forget(item) lets one go and returns the bytes held after it. Never
// what the last frame drew. Returns the bytes held.
export function letGo(items, frame, bytes, forget) {
  if (frame % LOOK_EVERY !== 0 && bytes <= BUDGET_BYTES) return bytes;
  const kept = [];
  for (const item of items) {
    if (frame - item.used > KEEP_FRAMES) bytes = forget(item);
    else kept.push(item);
  }
  if (bytes <= BUDGET_BYTES) return bytes;
  kept.sort((a, b) => a.used - b.used);
  for (const item of kept) {
    if (bytes <= BUDGET_BYTES || item.used >= frame - 1) break;
    bytes = forget(item);
  }
  return bytes;
}
