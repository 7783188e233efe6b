// The pointer: the game follows one pointer, the first finger or the mouse; a second finger, a
// palm or a right click changes nothing. Any touch or key also starts the sound.
import { Module, canvas, game, scriptUrl } from "./page.mjs";
import { unlockAudio } from "./audio.mjs";

let pointerId = null;  // the one pointer the game follows

function canvasPoint(e) {
  const rect = canvas.getBoundingClientRect();
  return [((e.clientX - rect.left) * canvas.width) / rect.width, ((e.clientY - rect.top) * canvas.height) / rect.height];
}

export function releasePointer() {
  if (pointerId === null) return;
  pointerId = null;
  Module._bw_release();
}

canvas.addEventListener("pointerdown", (e) => {
  e.preventDefault();
  unlockAudio();
  if (!game.running || scriptUrl || pointerId !== null || (e.pointerType === "mouse" && e.button !== 0)) return;
  pointerId = e.pointerId;
  try {
    canvas.setPointerCapture(e.pointerId);
  } catch (_) {
    /* a finger already lifted */
  }
  const [x, y] = canvasPoint(e);
  Module._bw_press(x, y);
});
canvas.addEventListener("pointermove", (e) => {
  if (e.pointerId !== pointerId) return;
  const [x, y] = canvasPoint(e);
  Module._bw_move(x, y);
});
for (const type of ["pointerup", "pointercancel"])
  canvas.addEventListener(type, (e) => {
    unlockAudio();
    if (e.pointerId !== pointerId) return;
    if (type === "pointerup") {
      const [x, y] = canvasPoint(e);
      Module._bw_move(x, y);
    }
    releasePointer();
  });
canvas.addEventListener("lostpointercapture", (e) => {
  if (e.pointerId === pointerId) releasePointer();
});
window.addEventListener("blur", releasePointer);
// A screen that changes shape (a phone turned, a window resized) lets go of what the finger held:
// it goes home, instead of following a finger whose points now mean another place.
window.addEventListener("resize", releasePointer);
// No scrolling, pinching, double-tap zoom or long-press menus while playing.
for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick", "contextmenu", "selectstart"])
  document.addEventListener(type, (e) => e.cancelable && e.preventDefault(), { passive: false });
document.addEventListener("touchend", unlockAudio, { passive: true });
document.addEventListener("keydown", unlockAudio);
