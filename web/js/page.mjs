// What every part of the page shares: the address's options, the canvas, the measurements that
// tests read, and whether the game runs.
export const params = new URLSearchParams(location.search);
export const scriptUrl = params.get("script");
export const tracing = params.get("trace") === "1";
export const canvas = document.getElementById("game");
export const SKY = "#9fd8f5";  // behind the background art, seen only on screens far from 16:9

// Start-up marks (the module ready, the game started, the first frame) and per-frame figures:
// the page's work, the interval between animation frames, the items drawn, the share redrawn.
export const stats = (window.__stats = {
  ready: null, started: null, firstFrame: null, done: false, exitCode: null, work: [], intervals: [], items: 0, redrawn: [],
  renderer: null,  // "webgl2" or "2d"
  marks: {},       // more start-up marks: the renderer chosen, the font there, the content read
});
export const KEEP_FIGURES = 36000;  // per-frame figures kept, about ten minutes' worth

// The game's state as the page sees it: running until the game finishes.
export const game = { running: false };

// The module, set up by main.mjs before its script loads.
export const Module = (window.Module = {});

const problem = document.getElementById("problem");
export function report(text) {
  console.error(text);
  problem.textContent = text;
  problem.classList.add("shown");
}

// Work to do between frames, when the browser has a moment (at the latest after half a second).
export const later = (fn) => (window.requestIdleCallback ? requestIdleCallback(fn, { timeout: 500 }) : setTimeout(fn, 0));
