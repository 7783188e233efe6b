// The browser layer of School Bus Workshop: draws the game's draw list on the canvas, plays its
// sound events with Web Audio, feeds it the first finger (or the mouse) and keeps its clock.
//
// The address may carry the command line's options: ?scene=4&bus=2&seed=1&ads=off. With
// ?script=URL the script is played as in a headless run (fixed 1/60 s frames, as fast as they
// go); ?trace=1 collects the trace lines in window.__trace.
"use strict";

(function () {
  const SKY = "#9fd8f5";  // behind the background art, seen only on screens far from 16:9
  const FIRST_FRAME = 1 / 60, MAX_FRAME = 1 / 20, STEP = 1 / 60;
  const ART_PATIENCE_MS = 2000;  // the clock waits this long at most for new art to load
  const SCRIPT_SLICE_MS = 12;    // fixed frames run per animation frame in a scripted run
  const FLOATS = 16, HEADER = 2;  // the draw list's layout, as in src/platform/web/frame_pack.h
  const K = { kind: 0, id: 1, x: 2, y: 3, w: 4, h: 5, rot: 6, flip: 7, r: 8, g: 9, b: 10, a: 11, rw: 12, rh: 13, wrap: 14, order: 15 };

  const params = new URLSearchParams(location.search);
  const scriptUrl = params.get("script");
  const tracing = params.get("trace") === "1";
  const canvas = document.getElementById("game");
  const ctx = canvas.getContext("2d", { alpha: false });
  const problem = document.getElementById("problem");

  // What tests and the curious can read: the trace, start-up and frame timings, the share of the
  // canvas drawn each frame, screenshots.
  const trace = (window.__trace = []);
  // Start-up marks: the module ready (wasm and content in), the game started, the first frame.
  const stats = (window.__stats = {
    ready: null, started: null, firstFrame: null, done: false, exitCode: null, work: [], intervals: [], items: 0, redrawn: [],
  });
  const shots = (window.__shots = {});

  function report(text) {
    console.error(text);
    problem.textContent = text;
    problem.classList.add("shown");
  }

  // ------------------------------------------------------------------ the module

  const Module = (window.Module = {
    print(line) {
      if (tracing && line.startsWith("{")) trace.push(line);
      else console.log(line);
    },
    printErr(line) {
      // The game's debug log goes to standard error; its own complaints start with its name.
      if (line.startsWith("busworkshop:")) console.error(line);
      else console.info(line);
    },
    bw: { sound: soundEvent, mix: mixEvent, outputStage, openUrl, screenshot: (file) => pendingShots.push(file) },
    onRuntimeInitialized: () => start().catch((e) => report("The game could not start: " + e)),
  });

  function commandLine() {
    const args = ["--content", "/content"];
    for (const key of ["scene", "bus", "color", "tyre", "seed", "seconds", "ads"])
      if (params.has(key)) args.push("--" + key, params.get(key));
    for (const value of params.getAll("setting")) args.push("--setting", value);
    // The parents' sound switches as they left them, unless the address sets them for this visit.
    const remembered = rememberedSound();
    for (const key of ["music", "sounds"])
      if (remembered && !params.getAll("setting").some((v) => v.startsWith(key + "=")))
        args.push("--setting", key + "=" + (remembered[key] ? "on" : "off"));
    if (scriptUrl) args.push("--headless", "--script", "/script.txt");
    if (tracing) args.push("--trace", "-");
    return args.join("\n");
  }

  async function start() {
    stats.ready = performance.now();
    if (scriptUrl) {
      const response = await fetch(scriptUrl);
      if (!response.ok) throw new Error("cannot read the script " + scriptUrl);
      Module.FS.writeFile("/script.txt", await response.text());
    }
    await fontReady;
    const status = Module.ccall("bw_start", "number", ["string"], [commandLine()]);
    stats.started = performance.now();
    if (status !== 0) {
      stats.done = true;
      stats.exitCode = status;
      report(Module.UTF8ToString(Module._bw_message()));
      return;
    }
    running = true;
    requestAnimationFrame(tick);
  }

  // ------------------------------------------------------------------ the canvas

  // The canvas has one pixel per device pixel, so sprites are rasterised as crisp as the screen.
  // Its size is read again only after something may have changed it: reading it makes the
  // browser bring its layout up to date, which costs a frame with little else to do a good part.
  let sizeStale = true;
  window.addEventListener("resize", () => (sizeStale = true));
  if (window.ResizeObserver) new ResizeObserver(() => (sizeStale = true)).observe(canvas);
  function fitCanvas() {
    if (!sizeStale) return;
    sizeStale = false;
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      shownSize = "";  // a resized canvas starts blank, even when it comes back to its old size
    }
  }
  // So does one whose drawing was taken away (a browser short of memory may do that).
  canvas.addEventListener("contextrestored", () => (shownSize = ""));

  const portrait = window.matchMedia("(orientation: portrait)");
  const upright = () => portrait.matches;

  // ------------------------------------------------------------------ art

  const fontReady = document.fonts
    ? document.fonts.load('bold 32px "Comic Neue"').catch(() => null)
    : Promise.resolve();
  const FONT = '"Comic Neue", "DejaVu Sans", sans-serif';

  // One record per sprite: its SVG as an image, and bitmaps made from it at the sizes drawn.
  const sprites = [];
  let generation = -1;

  function sprite(id) {
    let s = sprites[id];
    if (s) return s;
    s = sprites[id] = { state: "new", image: null, rasters: new Map(), tinted: new Map() };
    return s;
  }

  function loadSprite(id, s) {
    s.state = "loading";
    const svg = Module.UTF8ToString(Module._bw_sprite_svg(id));
    const name = () => Module.UTF8ToString(Module._bw_sprite_name(id));
    if (!svg) {
      s.state = "failed";
      console.error("busworkshop: cannot draw the sprite " + name() + ": it has no drawing");
      return;
    }
    // A data address rather than a blob's: a blob is registered with the browser's other
    // process first, which took a millisecond or more per drawing in the frame that needed it.
    const image = new Image();
    image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
    image
      .decode()
      .then(() => {
        s.image = image;
        s.state = "ready";
      })
      .catch(() => {
        s.state = "failed";
        console.error("busworkshop: cannot draw the sprite " + name());
      });
  }

  function makeCanvas(w, h) {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    return c;
  }

  // The drawing rasterised once at w x h pixels; drawing a bitmap each frame is cheap, drawing
  // the SVG each frame is not.
  function raster(s, w, h) {
    const key = w + "x" + h;
    let r = s.rasters.get(key);
    if (!r) {
      r = makeCanvas(w, h);
      r.getContext("2d").drawImage(s.image, 0, 0, w, h);
      s.rasters.set(key, r);
    }
    return r;
  }

  // Tints multiply the colours, like the desktop's colour modulation; alpha is applied on drawing.
  function tinted(cache, bitmap, key, r, g, b) {
    const q = (v) => Math.round(Math.min(Math.max(v, 0), 1) * 63);
    const k = key + ":" + q(r) + "," + q(g) + "," + q(b);
    let t = cache.get(k);
    if (!t) {
      if (cache.size > 64) cache.clear();  // a tint being faded makes many; keep only recent ones
      t = makeCanvas(bitmap.width, bitmap.height);
      const c = t.getContext("2d");
      c.drawImage(bitmap, 0, 0);
      c.globalCompositeOperation = "multiply";
      c.fillStyle = "rgb(" + (q(r) * 255) / 63 + "," + (q(g) * 255) / 63 + "," + (q(b) * 255) / 63 + ")";
      c.fillRect(0, 0, t.width, t.height);
      c.globalCompositeOperation = "destination-in";
      c.drawImage(bitmap, 0, 0);
      cache.set(k, t);
    }
    return t;
  }

  // The art the scene may show soon (its objects' sprites, shown yet or not: foam that fades in,
  // the next frame of an animation) is loaded and rasterised between frames, one bitmap at a
  // time, so that it is there when first drawn instead of holding up that frame.
  let aheadScene = null, aheadGeneration = null, aheadAsked = 0, ahead = [];
  function prepareAhead() {
    if (!running) return;
    later(prepareAhead);
    layerCanvas(true);
    const scene = Module._bw_scene(), now = performance.now();
    // Asked again on a new scene or screen scale, and now and then for objects made since.
    if (scene !== aheadScene || generation !== aheadGeneration || (!ahead.length && now - aheadAsked > 1000)) {
      aheadScene = scene;
      aheadGeneration = generation;
      aheadAsked = now;
      ahead = [];
      const ptr = Module._bw_upcoming();
      if (ptr) {
        const at = ptr >> 2, n = Module.HEAPF32[at];
        const list = Module.HEAPF32.slice(at + 1, at + 1 + n * 3);
        for (let i = 0; i < n; ++i) ahead.push([list[i * 3], list[i * 3 + 1], list[i * 3 + 2]]);
      }
    }
    while (ahead.length) {
      const [id, w, h] = ahead[0];
      const s = sprite(id);
      if (s.state === "new") loadSprite(id, s);
      if (s.state === "loading") break;  // looked at again next time
      ahead.shift();
      if (s.state === "ready" && !s.rasters.has(w + "x" + h)) {
        raster(s, w, h);
        break;  // one bitmap between two frames
      }
    }
  }

  // A soft round white dot for particles without a sprite: solid core, smooth fall to the rim.
  const dot = (function () {
    const size = 64;
    const c = makeCanvas(size, size);
    const g = c.getContext("2d");
    const img = g.createImageData(size, size);
    for (let y = 0; y < size; ++y)
      for (let x = 0; x < size; ++x) {
        const dx = ((x + 0.5) / size) * 2 - 1, dy = ((y + 0.5) / size) * 2 - 1;
        const t = Math.min(Math.max((1 - Math.sqrt(dx * dx + dy * dy)) / 0.5, 0), 1);
        const i = (y * size + x) * 4;
        img.data[i] = img.data[i + 1] = img.data[i + 2] = 255;
        img.data[i + 3] = Math.round(t * t * (3 - 2 * t) * 255);
      }
    g.putImageData(img, 0, 0);
    return c;
  })();
  const dotTints = new Map();

  const texts = [];
  const textOf = (id) => texts[id] ?? (texts[id] = Module.UTF8ToString(Module._bw_text(id)));

  function wrapLines(c, text, px, wrap) {
    c.font = "bold " + px + "px " + FONT;
    if (!(wrap > 0)) return text.split("\n");
    const lines = [];
    for (const paragraph of text.split("\n")) {
      let line = "";
      for (const word of paragraph.split(" ")) {
        const next = line ? line + " " + word : word;
        if (line && c.measureText(next).width > wrap) {
          lines.push(line);
          line = word;
        } else line = next;
      }
      lines.push(line);
    }
    return lines;
  }

  // ------------------------------------------------------------------ drawing

  // Reads the frame's draw list; null when there is none.
  function drawList(nowMs) {
    const ptr = Module._bw_draw(canvas.width, canvas.height, nowMs / 1000);
    if (!ptr) return null;
    const base = ptr >> 2;
    const count = Module.HEAPF32[base];
    // Copied out: asking the module for art may grow its memory and move the block.
    return Module.HEAPF32.slice(base, base + HEADER + count * FLOATS);
  }

  // True when every sprite of the list can be drawn (or will never be); starts missing loads.
  function artReady(list) {
    let ready = true;
    const count = list[0];
    for (let i = 0; i < count; ++i) {
      const o = HEADER + i * FLOATS;
      if (list[o + K.kind] !== 0) continue;
      const id = list[o + K.id];
      const s = sprite(id);
      if (s.state === "new") loadSprite(id, s);
      if (s.state === "loading") ready = false;
    }
    return ready;
  }

  // Bitmaps are copied pixel for pixel when an item is upright at its own raster size.
  const upright1to1 = (list, o) =>
    list[o + K.rot] === 0 && list[o + K.flip] === 0 &&
    Math.abs(list[o + K.w] - list[o + K.rw]) < 0.5 && Math.abs(list[o + K.h] - list[o + K.rh]) < 0.5;

  // Draws items from..to-1 of the list on c, those for which wanted(i) holds (all without it).
  function drawItems(c, list, from, to, wanted) {
    // Bitmaps are made at the size they are drawn, so plain bilinear filtering is enough; the
    // higher qualities cost a software-drawn canvas most of its frame rate.
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = "low";
    for (let i = from; i < to; ++i) {
      if (wanted && !wanted(i)) continue;
      const o = HEADER + i * FLOATS;
      const kind = list[o + K.kind];
      const rad = (list[o + K.rot] * Math.PI) / 180;
      const cos = Math.cos(rad), sin = Math.sin(rad);
      const flip = list[o + K.flip];
      const sx = flip & 1 ? -1 : 1, sy = flip & 2 ? -1 : 1;
      const x = list[o + K.x], y = list[o + K.y];
      c.setTransform(cos * sx, sin * sx, -sin * sy, cos * sy, x, y);
      c.globalAlpha = Math.min(Math.max(list[o + K.a], 0), 1);
      const r = list[o + K.r], g = list[o + K.g], b = list[o + K.b];
      const plain = r >= 0.999 && g >= 0.999 && b >= 0.999;
      const w = list[o + K.w], h = list[o + K.h];
      if (kind === 0) {
        const s = sprites[list[o + K.id]];
        if (!s || s.state !== "ready") continue;
        const rw = list[o + K.rw], rh = list[o + K.rh];
        let bitmap = raster(s, rw, rh);
        if (!plain) bitmap = tinted(s.tinted, bitmap, rw + "x" + rh, r, g, b);
        if (upright1to1(list, o)) {
          // Upright at its own size: copied pixel for pixel, as sharp (and quick) as it gets.
          c.setTransform(1, 0, 0, 1, 0, 0);
          c.drawImage(bitmap, Math.round(x - rw / 2), Math.round(y - rh / 2));
        } else c.drawImage(bitmap, -w / 2, -h / 2, w, h);
      } else if (kind === 1) {
        c.drawImage(plain ? dot : tinted(dotTints, dot, "dot", r, g, b), -w / 2, -h / 2, w, h);
      } else {
        drawText(c, textOf(list[o + K.id]), h, list[o + K.wrap], r, g, b);
      }
    }
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = 1;
  }

  // The whole frame, from the sky up.
  function drawWhole(c, list) {
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = 1;
    c.fillStyle = SKY;
    c.fillRect(0, 0, c.canvas.width, c.canvas.height);
    drawItems(c, list, 0, list[0], null);
  }

  // (0, 0) is the centre of the first line; h is the letter height in pixels.
  function drawText(c, text, h, wrap, r, g, b) {
    if (!text || h < 1) return;
    const px = Math.max(1, Math.round(h));
    const lines = wrapLines(c, text, px, wrap);
    c.fillStyle = "rgb(" + Math.round(r * 255) + "," + Math.round(g * 255) + "," + Math.round(b * 255) + ")";
    c.textAlign = "center";
    c.textBaseline = "middle";
    lines.forEach((line, i) => c.fillText(line, 0, i * px * 1.2));
  }

  // ------------------------------------------------------------------ drawing only what changed

  // A software-drawn canvas pays for every pixel drawn, so a frame is drawn only where it differs
  // from the one before: items are matched with the last frame's by everything that decides their
  // pixels, and the boxes of those that came, went, changed or changed places mark tiles to draw
  // again. The picture of the items below some sorting order is kept in a layer of its own and
  // brought up to date the same way, so a redraw copies it instead of drawing again all that lies
  // underneath: below foam fading in over the whole bus, say, or below the lowest thing that moves.
  const TILE = 16;           // canvas pixels a side
  const WHOLE_SHARE = 0.7;   // past this share of the tiles the frame is drawn whole
  const CHOOSE_EVERY = 30;   // frames between choices of the order where the layer ends
  const MERGE_SLACK = 1.3;   // two rectangles become their common box if it is at most this much larger
  const COPY_COST = 0.5;     // copying the layer's pixels, against drawing an item's
  const BAND_ROWS = 4;       // tile rows of a new layer drawn a frame: making one makes no slow frame

  const area = (r) => (r[2] - r[0]) * (r[3] - r[1]);

  class Tiles {
    constructor(w, h) {
      this.cols = Math.ceil(w / TILE);
      this.rows = Math.ceil(h / TILE);
      this.mask = new Uint8Array(this.cols * this.rows);
      this.marked = 0;
    }
    clear() {
      this.mask.fill(0);
      this.marked = 0;
    }
    range(boxes, j) {
      const x0 = Math.max(0, Math.floor(boxes[j] / TILE)), y0 = Math.max(0, Math.floor(boxes[j + 1] / TILE));
      const x1 = Math.min(this.cols - 1, Math.floor((boxes[j + 2] - 1) / TILE));
      const y1 = Math.min(this.rows - 1, Math.floor((boxes[j + 3] - 1) / TILE));
      return x0 > x1 || y0 > y1 ? null : [x0, y0, x1, y1];
    }
    markTile(k) {
      if (!this.mask[k]) (this.mask[k] = 1), ++this.marked;
    }
    mark(boxes, j) {
      const t = this.range(boxes, j);
      if (t) for (let ty = t[1]; ty <= t[3]; ++ty) for (let tx = t[0]; tx <= t[2]; ++tx) this.markTile(ty * this.cols + tx);
    }
    markRows(from, to) {
      for (let k = from * this.cols; k < Math.min(to, this.rows) * this.cols; ++k) this.markTile(k);
    }
    add(other) {
      for (let k = 0; k < this.mask.length; ++k) if (other.mask[k]) this.markTile(k);
    }
    // The marked tiles of the first `rows` rows as rectangles in canvas pixels: runs along each
    // row, joined with the same run of the row above.
    rects(rows) {
      rows = Math.min(rows, this.rows);
      const out = [];
      let open = [];  // runs of the row above: [x0, x1, first row]
      for (let ty = 0; ty <= rows; ++ty) {
        const runs = [];
        for (let tx = 0; ty < rows && tx < this.cols; ++tx) {
          if (!this.mask[ty * this.cols + tx]) continue;
          if (runs.length && runs[runs.length - 1][1] === tx) runs[runs.length - 1][1] = tx + 1;
          else runs.push([tx, tx + 1, ty]);
        }
        for (const run of open) {
          const same = runs.find((r) => r[0] === run[0] && r[1] === run[1]);
          if (same) same[2] = run[2];
          else out.push([run[0] * TILE, run[2] * TILE, run[1] * TILE, ty * TILE]);
        }
        open = runs;
      }
      // Rectangles that nearly fill their common box are drawn as that box: each item under
      // two rectangles is drawn twice, and a few more pixels cost less than a second call.
      for (let merged = true; merged; ) {
        merged = false;
        for (let i = 0; i < out.length; ++i)
          for (let j = i + 1; j < out.length; ++j) {
            const a = out[i], b = out[j];
            const u = [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
            if (area(u) > MERGE_SLACK * (area(a) + area(b))) continue;
            out[i] = u;
            out.splice(j, 1);
            j = i;  // the grown rectangle may now take in ones passed over
            merged = true;
          }
      }
      return out;
    }
  }

  let onCanvas = null;  // the frame on the canvas: { list, bits, hashes, drawn, boxes }
  let shownSize = "";
  let tiles = null;     // the canvas's tiles to draw again this frame
  // The layer: the picture of the items of orders below `order`, its first `built` tile rows drawn.
  const under = { canvas: null, ctx: null, order: null, built: 0, tiles: null, warm: false };
  const changedArea = new Map();  // order -> canvas pixels of its items' changes since the last choice
  let framesSinceChoice = 0;

  const textBoxes = new Map();
  // An item's box on the canvas in whole pixels, with a margin for smoothed edges.
  function itemBox(list, o, boxes, j) {
    const kind = list[o + K.kind];
    const x = list[o + K.x], y = list[o + K.y];
    let x0, y0, x1, y1;
    if (kind === 0 && upright1to1(list, o)) {
      const rw = list[o + K.rw], rh = list[o + K.rh];
      x0 = Math.round(x - rw / 2);
      y0 = Math.round(y - rh / 2);
      x1 = x0 + rw;
      y1 = y0 + rh;
    } else {
      let l, t, r, b;  // the item's own box before its turn and flip
      if (kind === 2) {
        const id = list[o + K.id], h = list[o + K.h], wrap = list[o + K.wrap];
        const px = Math.max(1, Math.round(h));
        const key = id + ":" + px + ":" + wrap;
        let tb = textBoxes.get(key);
        if (!tb) {
          const lines = wrapLines(ctx, textOf(id), px, wrap);
          tb = { w: Math.max(...lines.map((line) => ctx.measureText(line).width)), n: lines.length };
          textBoxes.set(key, tb);
        }
        // Letters may reach past their advance and above and below the middle line.
        l = -tb.w / 2 - px;
        r = tb.w / 2 + px;
        t = -px;
        b = (tb.n - 1) * px * 1.2 + px;
      } else {
        const w = list[o + K.w], h = list[o + K.h];
        l = -w / 2;
        r = w / 2;
        t = -h / 2;
        b = h / 2;
      }
      const rad = (list[o + K.rot] * Math.PI) / 180;
      const cos = Math.cos(rad), sin = Math.sin(rad);
      const flip = list[o + K.flip];
      const fx = flip & 1 ? -1 : 1, fy = flip & 2 ? -1 : 1;
      const cx = (l + r) / 2, cy = (t + b) / 2, hw = (r - l) / 2, hh = (b - t) / 2;
      const mx = x + cos * fx * cx - sin * fy * cy, my = y + sin * fx * cx + cos * fy * cy;
      const ex = Math.abs(cos) * hw + Math.abs(sin) * hh, ey = Math.abs(sin) * hw + Math.abs(cos) * hh;
      x0 = Math.floor(mx - ex);
      y0 = Math.floor(my - ey);
      x1 = Math.ceil(mx + ex);
      y1 = Math.ceil(my + ey);
    }
    boxes[j] = x0 - 2;
    boxes[j + 1] = y0 - 2;
    boxes[j + 2] = x1 + 2;
    boxes[j + 3] = y1 + 2;
  }

  // What the matching needs of a frame: per item a hash of its floats, whether it is drawn (its
  // art may still be loading) and its box.
  function frameOf(list) {
    const count = list[0];
    const bits = new Uint32Array(list.buffer, list.byteOffset, list.length);
    const f = { list, bits, hashes: new Int32Array(count), drawn: new Uint8Array(count), boxes: new Int32Array(count * 4) };
    for (let i = 0; i < count; ++i) {
      const o = HEADER + i * FLOATS;
      let drawn = 1;
      if (list[o + K.kind] === 0) {
        const s = sprites[list[o + K.id]];
        drawn = s && s.state === "ready" ? 1 : 0;
      }
      let h = 2166136261 ^ drawn;
      for (let k = 0; k < FLOATS; ++k) h = Math.imul(h ^ bits[o + k], 16777619);
      f.hashes[i] = h;
      f.drawn[i] = drawn;
      itemBox(list, o, f.boxes, i * 4);
    }
    return f;
  }

  function sameItem(a, i, b, j) {
    if (a.hashes[i] !== b.hashes[j] || a.drawn[i] !== b.drawn[j]) return false;
    const oa = HEADER + i * FLOATS, ob = HEADER + j * FLOATS;
    for (let k = 0; k < FLOATS; ++k) if (a.bits[oa + k] !== b.bits[ob + k]) return false;
    return true;
  }

  // The first item of a frame at or above a sorting order.
  function firstOfOrder(f, order) {
    const n = f.list[0];
    let i = 0;
    while (i < n && f.list[HEADER + i * FLOATS + K.order] < order) ++i;
    return i;
  }

  const clippedArea = (b, j) =>
    Math.max(0, Math.min(b[j + 2], canvas.width) - Math.max(b[j], 0)) * Math.max(0, Math.min(b[j + 3], canvas.height) - Math.max(b[j + 1], 0));

  function noteChange(f, i) {
    const order = f.list[HEADER + i * FLOATS + K.order];
    changedArea.set(order, (changedArea.get(order) || 0) + clippedArea(f.boxes, i * 4));
  }

  // Marks on t where items cur[cFrom, cTo) differ from prev[pFrom, pTo): the boxes of items that
  // have no twin there, whose twin is out of order, or that prev had and cur has not.
  function markChanges(prev, pFrom, pTo, cur, cFrom, cTo, t, note) {
    const heads = new Map(), next = new Int32Array(Math.max(0, pTo - pFrom)).fill(-1), used = new Uint8Array(next.length);
    for (let j = pTo - 1; j >= pFrom; --j) {
      const h = prev.hashes[j];
      if (heads.has(h)) next[j - pFrom] = heads.get(h);
      heads.set(h, j);
    }
    let last = -1;  // the twins of items left alone must keep their order
    for (let i = cFrom; i < cTo; ++i) {
      let j = heads.has(cur.hashes[i]) ? heads.get(cur.hashes[i]) : -1;
      while (j >= 0 && (used[j - pFrom] || j <= last || !sameItem(cur, i, prev, j))) j = next[j - pFrom];
      if (j >= 0) {
        used[j - pFrom] = 1;
        last = j;
        continue;
      }
      t.mark(cur.boxes, i * 4);
      if (note) noteChange(cur, i);
    }
    for (let j = pFrom; j < pTo; ++j) {
      if (used[j - pFrom]) continue;
      t.mark(prev.boxes, j * 4);
      if (note) noteChange(prev, j);
    }
  }

  // Under what is drawn again: a layer, or the sky.
  function drawBase(c, base) {
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = 1;
    if (base) c.drawImage(base, 0, 0);
    else {
      c.fillStyle = SKY;
      c.fillRect(0, 0, c.canvas.width, c.canvas.height);
    }
  }

  // Draws items from..to-1 of f again on c where t marks tiles of its first `rows` rows: one
  // rectangle at a time, as a canvas drawn in software clips to a plain rectangle much quicker
  // than to a shape made of many.
  function redraw(c, t, rows, f, from, to, base) {
    const b = f.boxes;
    for (const [x0, y0, x1, y1] of t.rects(rows)) {
      c.save();
      c.beginPath();
      c.rect(x0, y0, x1 - x0, y1 - y0);
      c.clip();
      drawBase(c, base);
      drawItems(c, f.list, from, to, (i) => b[i * 4] < x1 && b[i * 4 + 2] > x0 && b[i * 4 + 1] < y1 && b[i * 4 + 3] > y0);
      c.restore();
    }
  }

  // Every so often the layer's end is chosen anew, by the pixels a frame would draw: with the
  // layer ending below order T, the layer draws again where items under T changed, with all the
  // items under T, and the canvas copies it where anything changed and draws the items from T up;
  // without a layer the canvas draws all the items there. Item areas stand in for the depth of
  // what lies where things change. A new end makes a new layer, drawn a band of rows a frame.
  function chooseLayer(f) {
    if (++framesSinceChoice < CHOOSE_EVERY) return;
    const px = canvas.width * canvas.height, n = f.list[0];
    const orders = [], cover = [];  // the orders present, and the share of the canvas the items below each cover
    let total = 0;
    for (let i = 0; i < n; ++i) {
      const order = f.list[HEADER + i * FLOATS + K.order];
      if (orders[orders.length - 1] !== order) orders.push(order), cover.push(total);
      total += clippedArea(f.boxes, i * 4) / px;
    }
    const below = (order) => {
      let c = 0;
      for (let i = 0; i < orders.length && orders[i] < order; ++i) c = i + 1 < cover.length ? cover[i + 1] : total;
      return c;
    };
    const changes = [...changedArea].map(([order, area]) => [order, area / framesSinceChoice / px]);
    const all = changes.reduce((s, [, a]) => s + a, 0);
    const cost = (order) => {
      if (order === null) return all * total;
      const changedBelow = changes.reduce((s, [o, a]) => s + (o < order ? a : 0), 0);
      const beneath = below(order);
      return changedBelow * beneath + all * (COPY_COST + total - beneath);
    };
    let best = null;
    for (const order of orders) if (cost(order) < cost(best)) best = order;
    if (best !== under.order && cost(best) < 0.8 * cost(under.order)) {
      under.order = best;
      under.built = 0;
    }
    changedArea.clear();
    framesSinceChoice = 0;
  }

  // The layer's canvas at the canvas's size. A canvas gets its pixels when first drawn on, which
  // at this size takes several milliseconds: with `warm` (between frames) a pixel is drawn and
  // read, while no band of a layer is there to spoil (the first band draws that pixel again).
  function layerCanvas(warm) {
    const w = canvas.width, h = canvas.height;
    if (!under.canvas) {
      under.canvas = makeCanvas(w, h);
      under.ctx = under.canvas.getContext("2d", { alpha: false });
    } else if (under.canvas.width !== w || under.canvas.height !== h) {
      under.canvas.width = w;
      under.canvas.height = h;
    } else if (!warm || under.warm) return;
    under.warm = false;
    if (!warm || under.built) return;
    under.ctx.fillStyle = SKY;
    under.ctx.fillRect(0, 0, 1, 1);
    under.ctx.getImageData(0, 0, 1, 1);
    under.warm = true;
  }

  function paint(list) {
    const w = canvas.width, h = canvas.height, size = w + "x" + h;
    if (list[1] !== generation || size !== shownSize) {
      if (list[1] !== generation) {
        // The screen scale changed and has settled: bitmaps of the old scale would only take memory.
        generation = list[1];
        for (const s of sprites) if (s) s.rasters.clear(), s.tinted.clear();
      }
      onCanvas = null;
      shownSize = size;
      tiles = new Tiles(w, h);
      under.tiles = new Tiles(w, h);
      under.built = 0;
      changedArea.clear();
      framesSinceChoice = 0;
    }
    const cur = frameOf(list), prev = onCanvas;
    const n = list[0], pn = prev ? prev.list[0] : 0;
    stats.items = n;
    chooseLayer(cur);
    const layered = under.order !== null;
    const k = layered ? firstOfOrder(cur, under.order) : 0, pk = layered && prev ? firstOfOrder(prev, under.order) : 0;
    const ready = layered && prev && under.built >= tiles.rows;  // the layer shows prev[0, pk) whole
    tiles.clear();
    if (layered) {
      layerCanvas();
      const u = under.tiles;
      u.clear();
      if (!prev) under.built = 0;
      if (under.built) markChanges(prev, 0, pk, cur, 0, k, u, ready);
      if (ready) tiles.add(u);
      else u.markRows(under.built, (under.built = Math.min(tiles.rows, under.built + BAND_ROWS)));
      if (u.marked) redraw(under.ctx, u, under.built, cur, 0, k, null);
      // The canvas records what is drawn on it and rasterises it when it is next read: read a
      // pixel so that a band of a new layer is drawn now, not all bands at once when first used.
      if (!ready && u.marked) under.ctx.getImageData(0, 0, 1, 1);
    }
    if (prev) {
      if (ready) markChanges(prev, pk, pn, cur, k, n, tiles, true);
      else markChanges(prev, 0, pn, cur, 0, n, tiles, true);
    }
    onCanvas = cur;
    const whole = !prev || tiles.marked > WHOLE_SHARE * tiles.mask.length;
    if (stats.redrawn.length < 36000) stats.redrawn.push(whole ? 1 : tiles.marked / tiles.mask.length);
    const base = ready ? under.canvas : null, from = ready ? k : 0;
    if (whole) {
      drawBase(ctx, base);
      drawItems(ctx, list, from, n, null);
    } else if (tiles.marked) redraw(ctx, tiles, tiles.rows, cur, from, n, base);
    // else nothing moved: the canvas already shows this frame
  }

  // For tests: the last frame drawn whole on a canvas of its own, against what the canvas shows.
  function redrawDifference() {
    if (!onCanvas) return null;
    const w = canvas.width, h = canvas.height;
    const c = makeCanvas(w, h).getContext("2d", { alpha: false, willReadFrequently: true });
    drawWhole(c, onCanvas.list);
    const a = ctx.getImageData(0, 0, w, h).data, b = c.getImageData(0, 0, w, h).data;
    let pixels = 0, most = 0, x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (let i = 0; i < a.length; i += 4) {
      const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
      if (!d) continue;
      ++pixels;
      most = Math.max(most, d);
      const x = (i >> 2) % w, y = Math.floor((i >> 2) / w);
      x0 = Math.min(x0, x), y0 = Math.min(y0, y), x1 = Math.max(x1, x), y1 = Math.max(y1, y);
    }
    const layer = under.order !== null && under.built >= tiles.rows ? firstOfOrder(onCanvas, under.order) : 0;
    return { pixels, most, box: pixels ? [x0, y0, x1 + 1, y1 + 1] : null, items: onCanvas.list[0], layer, order: under.order };
  }

  // ------------------------------------------------------------------ the clock

  let running = false;     // the game has not finished
  let lastTime = null;     // the previous animation frame's time, null after a pause
  let waitingSince = null; // when the clock began waiting for art
  const pendingShots = [];

  function takeShots() {
    while (pendingShots.length) shots[pendingShots.shift()] = canvas.toDataURL("image/png");
  }

  // Draws the frame if its art is there; while it is not, the clock waits (as the desktop waits
  // while it rasterises), up to a limit, drawing what it has once the limit is passed.
  function present(now) {
    const list = drawList(now);
    if (!list) return true;
    if (!artReady(list)) {
      if (waitingSince === null) waitingSince = now;
      if (now - waitingSince < ART_PATIENCE_MS) return false;
    }
    waitingSince = null;
    paint(list);
    takeShots();
    if (stats.firstFrame === null) {
      stats.firstFrame = performance.now();
      later(renderClipsAhead);
      later(prepareAhead);
    }
    return true;
  }

  function finish() {
    running = false;
    stats.done = true;
    stats.exitCode = Module._bw_exit_code();
    if (stats.exitCode !== 0) console.error("busworkshop: the run ended with status " + stats.exitCode);
  }

  function step(dt) {
    if (!Module._bw_frame(dt)) finish();
  }

  let shown = false;  // the frame stepped last has been drawn
  let wasPaused = false;
  function tick(now) {
    requestAnimationFrame(tick);
    fitCanvas();
    const cursor = Module._bw_cursor_visible() ? "" : "none";
    if (canvas.style.cursor !== cursor) canvas.style.cursor = cursor;
    const began = performance.now();
    if (scriptUrl) tickScripted(now);
    else tickPlaying(now);
    const work = performance.now() - began;
    if (stats.work.length < 36000) stats.work.push(work);
  }

  // Played by hand: the real frame time, clamped; paused while upright or hidden.
  function tickPlaying(now) {
    const interval = lastTime === null ? null : now - lastTime;
    if (interval !== null && stats.intervals.length < 36000) stats.intervals.push(interval);
    const paused = upright() || document.hidden;
    if (paused !== wasPaused) {
      wasPaused = paused;
      // Sound pauses with the game (the music would otherwise play on behind the turn hint).
      if (audio && unlocked) paused ? audio.suspend() : audio.resume().then(startLoops, () => {});
    }
    if (paused) {
      lastTime = null;
      return;
    }
    if (shown && running) {
      const dt = lastTime === null ? FIRST_FRAME : Math.min((now - lastTime) / 1000, MAX_FRAME);
      step(dt);
      shown = false;
    }
    lastTime = now;
    if (!shown || !running) shown = present(now);  // a finished game is still drawn (resizes)
    if (!shown) lastTime = null;  // time spent waiting for art is not game time
  }

  // Played from a script: fixed frames as fast as they go, drawn once per animation frame; a
  // screenshot the script asks for waits for its art.
  function tickScripted(now) {
    if (!shown) {
      shown = present(now);
      if (!shown) return;
    }
    const until = performance.now() + SCRIPT_SLICE_MS;
    while (running && performance.now() < until) {
      step(STEP);
      if (pendingShots.length) break;
    }
    shown = pendingShots.length ? present(now) : (paintLoose(now), true);
  }

  // Draws whatever art is there without waiting (a scripted run never waits for art).
  function paintLoose(now) {
    const list = drawList(now);
    if (!list) return;
    artReady(list);
    paint(list);
    if (stats.firstFrame === null) stats.firstFrame = performance.now();
  }

  // Animation frames stop in a hidden page, so the sound is paused here; the next frame after the
  // page comes back resumes it.
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden) return;
    releasePointer();
    wasPaused = true;
    if (audio && unlocked) audio.suspend();
  });

  // ------------------------------------------------------------------ pointer

  let pointerId = null;  // the one pointer the game follows: the first finger, or the mouse

  function canvasPoint(e) {
    const rect = canvas.getBoundingClientRect();
    return [((e.clientX - rect.left) * canvas.width) / rect.width, ((e.clientY - rect.top) * canvas.height) / rect.height];
  }

  function releasePointer() {
    if (pointerId === null) return;
    pointerId = null;
    Module._bw_release();
  }

  canvas.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    unlockAudio();
    if (!running || scriptUrl || pointerId !== null || (e.pointerType === "mouse" && e.button !== 0)) return;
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
  // No scrolling, pinching, double-tap zoom or long-press menus while playing.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick", "contextmenu", "selectstart"])
    document.addEventListener(type, (e) => e.cancelable && e.preventDefault(), { passive: false });
  document.addEventListener("touchend", unlockAudio, { passive: true });
  document.addEventListener("keydown", unlockAudio);

  // ------------------------------------------------------------------ sound

  let audio = null, master = null, musicBus = null, unlocked = false;
  const clipNames = new Map();  // name -> index in the module's list
  const samples = new Map();    // name -> Float32Array, rendered ahead of the first touch
  const buffers = new Map();    // name -> AudioBuffer
  const voices = new Map();     // source -> { node, gain, volume, music }
  // The output stage, from the module (the desktop's own): the limiter's curve and the music's dip.
  const stage = { curve: null, range: 1, duckLevel: 1, duckDown: 0.05, duckUp: 0.6 };
  // The music bus's gain as scheduled: [seconds, level] points, straight lines between them.
  let duckPoints = [], duckUntil = 0;
  const loops = new Map();      // source -> { clip, volume, music, duck }: loops that are playing in the game
  const mix = { music: true, effects: true };  // the parents' switches

  function clipIndex(name) {
    if (!clipNames.size)
      for (let i = 0, n = Module._bw_clip_count(); i < n; ++i) clipNames.set(Module.UTF8ToString(Module._bw_clip_name(i)), i);
    return clipNames.get(name);
  }

  function renderClip(name) {
    if (samples.has(name)) return samples.get(name);
    const i = clipIndex(name);
    let pcm = null;
    if (i !== undefined) {
      const n = Module._bw_clip_render(i);
      if (n > 0) {
        const at = Module._bw_clip_samples() >> 2;
        pcm = Module.HEAPF32.slice(at, at + n);
      }
      Module._bw_clip_free();
    }
    samples.set(name, pcm);
    return pcm;
  }

  // Clips are made one at a time between frames after the first frame, so the first touch finds
  // them ready without the start waiting for the music.
  function renderClipsAhead() {
    if (scriptUrl) return;
    clipIndex("");
    const names = [...clipNames.keys()].filter((n) => !samples.has(n));
    if (!names.length) return;
    renderClip(names[0]);
    later(renderClipsAhead);
  }
  const later = (fn) => (window.requestIdleCallback ? requestIdleCallback(fn, { timeout: 500 }) : setTimeout(fn, 0));

  function bufferOf(name) {
    if (buffers.has(name)) return buffers.get(name);
    const pcm = renderClip(name);
    let buffer = null;
    if (pcm) {
      buffer = audio.createBuffer(1, pcm.length, Module._bw_clip_rate());
      buffer.copyToChannel(pcm, 0);
    }
    buffers.set(name, buffer);
    return buffer;
  }

  // Browsers let sound start only from a touch, click or key: the first one starts it, and the
  // loops the game is already playing (the music) begin then.
  function unlockAudio() {
    if (unlocked || scriptUrl) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) {
      audio = new Context();
      // Effects and the music (through its own bus, for the dip under cheers) meet in master.
      master = audio.createGain();
      musicBus = audio.createGain();
      musicBus.connect(master);
      connectOutput();
    }
    audio.resume().then(() => {
      if (unlocked) return;
      unlocked = true;
      startLoops();
      if (wasPaused) audio.suspend();  // touched while the turn hint shows
    }, () => {});
  }

  // The loops the game is playing that have no voice yet (started while sound was off).
  function startLoops() {
    for (const [source, loop] of loops)
      if (!voices.has(source)) startVoice(source, loop.clip, loop.volume, true, loop.music, loop.duck);
  }

  function outputStage(curve, range, duckLevel, duckDown, duckUp) {
    Object.assign(stage, { curve, range, duckLevel, duckDown, duckUp });
    if (audio) connectOutput();  // touched before the game had started
  }

  // The sum of everything goes through the limiter: scaled into its curve's range, then bent.
  function connectOutput() {
    master.disconnect();
    if (!stage.curve) {
      master.connect(audio.destination);
      return;
    }
    const into = audio.createGain();
    into.gain.value = 1 / stage.range;
    const limiter = audio.createWaveShaper();
    limiter.curve = stage.curve;
    limiter.oversample = "none";
    master.connect(into).connect(limiter).connect(audio.destination);
  }

  function duckLevelAt(t) {
    if (!duckPoints.length || t >= duckPoints[duckPoints.length - 1][0]) return duckPoints.length ? duckPoints[duckPoints.length - 1][1] : 1;
    if (t <= duckPoints[0][0]) return duckPoints[0][1];
    let i = 1;
    while (duckPoints[i][0] < t) ++i;
    const [t0, v0] = duckPoints[i - 1], [t1, v1] = duckPoints[i];
    return t1 > t0 ? v0 + ((v1 - v0) * (t - t0)) / (t1 - t0) : v1;
  }

  // A cheer takes the music down for as long as it lasts: from wherever the music's level is now,
  // at the desktop's rates, so a second cheer extends the dip without a jump.
  function duckMusic(seconds) {
    const now = audio.currentTime, low = stage.duckLevel;
    if (!(low < 1)) return;
    const from = duckLevelAt(now);
    const down = now + (Math.max(from - low, 0) / (1 - low)) * stage.duckDown;
    const until = Math.max(duckUntil, now + seconds, down);
    const up = until + stage.duckUp;
    const g = musicBus.gain;
    g.cancelScheduledValues(now);
    g.setValueAtTime(from, now);
    g.linearRampToValueAtTime(low, down);
    g.setValueAtTime(low, until);
    g.linearRampToValueAtTime(1, up);
    duckPoints = [[now, from], [down, low], [until, low], [up, 1]];
    duckUntil = until;
  }

  // A group the parents switched off plays on silently, so switching back on is instant.
  const heard = (volume, music) => ((music ? mix.music : mix.effects) ? Math.min(Math.max(volume, 0), 1) : 0);

  // Scripted runs, like the headless runner, neither read nor write what a parent chose.
  const kSoundKey = "busworkshop.sound";
  function rememberedSound() {
    if (scriptUrl) return null;
    try {
      const text = window.localStorage.getItem(kSoundKey);
      if (text === null) return null;
      const v = JSON.parse(text);
      if (v && typeof v.music === "boolean" && typeof v.sounds === "boolean") return v;
      console.warn("busworkshop: the remembered sound settings are ignored: " + text);
    } catch (e) {
      console.warn("busworkshop: the remembered sound settings are ignored: " + e);
    }
    return null;
  }

  function mixEvent(music, effects) {
    mix.music = !!music;
    mix.effects = !!effects;
    for (const v of voices.values()) v.gain.gain.value = heard(v.volume, v.music);
    // A report while the game starts is the starting mix; only a parent's change is remembered.
    if (running && !scriptUrl) {
      try {
        window.localStorage.setItem(kSoundKey, JSON.stringify({ music: mix.music, sounds: mix.effects }));
      } catch (e) {
        console.warn("busworkshop: cannot remember the sound settings: " + e);
      }
    }
  }

  function stopVoice(source) {
    const v = voices.get(source);
    if (!v) return;
    voices.delete(source);
    v.node.onended = null;
    try {
      v.node.stop();
    } catch (_) {
      /* already ended */
    }
    v.node.disconnect();
    v.gain.disconnect();
  }

  function startVoice(source, clip, volume, loop, music, duck) {
    const buffer = bufferOf(clip);
    if (!buffer) return;
    const node = audio.createBufferSource();
    node.buffer = buffer;
    node.loop = loop;
    const gain = audio.createGain();
    gain.gain.value = heard(volume, music);
    node.connect(gain).connect(music ? musicBus : master);
    if (duck && !music && gain.gain.value > 0) duckMusic(buffer.duration);
    const voice = { node, gain, volume, music };
    node.onended = () => {
      if (voices.get(source) === voice) stopVoice(source);
    };
    voices.set(source, voice);
    node.start();
  }

  // A sound source plays one clip at a time: playing again restarts it.
  function soundEvent(kind, source, clip, volume, loop, music, duck) {
    stopVoice(source);
    if (kind !== 0 || !loop) loops.delete(source);
    if (kind !== 0) return;
    if (loop) loops.set(source, { clip, volume, music: !!music, duck: !!duck });
    // Before the first touch there is no sound; one-shot sounds are not saved up for later.
    if (unlocked && audio.state === "running") startVoice(source, clip, volume, loop, !!music, !!duck);
  }

  // ------------------------------------------------------------------ links

  // Store links open in a new tab; the game stays where it was.
  function openUrl(url) {
    window.open(url, "_blank", "noopener");
  }

  // ------------------------------------------------------------------ for tests

  window.__bw = {
    // A script target's point in CSS pixels of the page, or null.
    targetPoint(target) {
      const out = Module._malloc(8);
      try {
        if (!Module.ccall("bw_target_point", "number", ["string", "number"], [target, out])) return null;
        const rect = canvas.getBoundingClientRect();
        const x = Module.HEAPF32[out >> 2], y = Module.HEAPF32[(out >> 2) + 1];
        return { x: rect.left + (x * rect.width) / canvas.width, y: rect.top + (y * rect.height) / canvas.height };
      } finally {
        Module._free(out);
      }
    },
    snapshot: (target) => JSON.parse(Module.ccall("bw_snapshot", "string", ["string"], [target])),
    time: () => Module._bw_time(),
    scene: () => (running || stats.done ? Module._bw_scene() : -1),
    // The wasm heap: bytes the game has in use, of them the drawing text kept for sprites drawn
    // so far, and the size the heap has grown to.
    heap: () => ({ used: Module._bw_heap_used(), art: Module._bw_art_bytes(), size: Module.HEAP8.length }),
    audioState: () => (audio ? audio.state : "none"),
    voices: () => voices.size,
    // Voices heard now (a switched-off group's voices play on at no volume).
    heardVoices: () => [...voices.values()].filter((v) => v.gain.gain.value > 0).length,
    mix: () => ({ music: mix.music, effects: mix.effects }),
    redrawDifference,
  };

  // ------------------------------------------------------------------ offline

  if ("serviceWorker" in navigator && location.protocol !== "file:")
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch((e) => console.warn("no offline copy: " + e)));
})();
