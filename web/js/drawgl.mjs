// Draws the draw list with WebGL2: every bitmap in a texture (most in atlases shared by many,
// the largest on their own), each frame as textured quads, one draw call for each run of items
// that share a texture. The GPU pays for the pixels, not the page: a frame costs the page the
// filling of one vertex buffer, however much of the screen changes. Each frame is drawn whole:
// a GPU fills the screen many times over in a frame's time.
//
// NOTE: a browser that draws WebGL in software (SwiftShader, llvmpipe: no GPU) fills pixels far
// slower than its 2D canvas does, so draw.mjs chooses the 2D canvas there (see isSoftware).
//
// Bitmaps are rasterised from the sprites' SVG on a 2D canvas, a band of rows at a time, and
// copied into their texture; a large one is made over several tasks (no task holds the page up
// for long) and drawn once all its bands are there. Tints multiply in the shader, so a tint
// being faded makes no new bitmaps. Bitmaps are let go as the 2D canvas's are (keep.mjs).
import { FLOATS, HEADER, K } from "./layout.mjs";
import { Atlas } from "./atlas.mjs";
import { letGo, makeRoom, fitsAhead, AHEAD_AGE } from "./keep.mjs";
import { spriteCorners, boxCorners, offCanvas } from "./quads.mjs";
import { sprites, dot, textOf, wrapLines, makeCanvas, spriteBitmapBytes } from "./art.mjs";

const PAGE = 1024;                      // an atlas's side (4 MB); bitmaps larger than it get their own texture
const BAND_PIXELS = 512 * 512;          // pixels rasterised at a time
const VERTEX_FLOATS = 8;                // x, y, u, v, r, g, b, a
const MAX_QUADS = 8192;

const VERTEX_SHADER = `#version 300 es
in vec2 a_pos;
in vec2 a_uv;
in vec4 a_tint;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_tint;
void main() {
  v_uv = a_uv;
  v_tint = a_tint;
  gl_Position = vec4(a_pos.x / u_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_size.y * 2.0, 0.0, 1.0);
}`;
// Bitmaps are premultiplied: the tint multiplies the colours, then its alpha all of it, as the 2D
// canvas's tinted copy drawn at the item's alpha.
const FRAGMENT_SHADER = `#version 300 es
precision mediump float;
uniform sampler2D u_bitmap;
in vec2 v_uv;
in vec4 v_tint;
out vec4 colour;
void main() {
  vec4 t = texture(u_bitmap, v_uv);
  colour = vec4(t.rgb * v_tint.rgb, t.a) * v_tint.a;
}`;

// The renderer on `canvas`, or null where WebGL2 is missing, or drawn in software unless
// `software` allows it. sky: the colour behind everything.
export function makeGlRenderer(canvas, sky, software = false) {
  const attributes = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: true, preserveDrawingBuffer: false };
  // Asked of a canvas of its own first: a canvas that gave out a WebGL context has no 2D one.
  const probe = makeCanvas(1, 1).getContext("webgl2", attributes);
  if (!probe || (!software && isSoftware(probe))) return null;
  probe.getExtension("WEBGL_lose_context")?.loseContext();
  const gl = canvas.getContext("webgl2", attributes);
  return gl ? new GlRenderer(canvas, gl, sky) : null;
}

// WebGL drawn by the processor: the browser found no GPU it may use.
export function isSoftware(gl) {
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  return /swiftshader|llvmpipe|softpipe|software/i.test(name);
}

class GlRenderer {
  constructor(canvas, gl, sky) {
    this.kind = "webgl2";
    this.canvas = canvas;
    this.gl = gl;
    this.sky = [1, 3, 5].map((i) => parseInt(sky.slice(i, i + 2), 16) / 255);
    this.frame = 0;
    this.lost = false;
    this.scratch = makeCanvas(1, 1).getContext("2d", { willReadFrequently: false });
    this.quad = new Float32Array(8);
    canvas.addEventListener("webglcontextlost", (e) => {
      e.preventDefault();  // asks for it back
      this.lost = true;
    });
    canvas.addEventListener("webglcontextrestored", () => {
      this.lost = false;
      this.setUp();  // and the next frame is drawn whole
    });
    this.setUp();
  }

  // Everything the GPU holds, made anew (at the start, and when a lost context comes back).
  setUp() {
    const gl = this.gl;
    this.entries = new Map();  // bitmap key -> { texture, spot, own, w, h, u0, v0, u1, v1, rows, used }
    this.pages = [];           // { texture, atlas }
    this.bytes = 0;
    this.program = program(gl, VERTEX_SHADER, FRAGMENT_SHADER);
    gl.useProgram(this.program);
    this.sizeAt = gl.getUniformLocation(this.program, "u_size");
    gl.uniform1i(gl.getUniformLocation(this.program, "u_bitmap"), 0);
    this.maxSide = gl.getParameter(gl.MAX_TEXTURE_SIZE);
    this.vertices = new Float32Array(MAX_QUADS * 4 * VERTEX_FLOATS);
    this.vao = gl.createVertexArray();
    gl.bindVertexArray(this.vao);
    this.buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    gl.bufferData(gl.ARRAY_BUFFER, this.vertices.byteLength, gl.DYNAMIC_DRAW);
    const stride = VERTEX_FLOATS * 4;
    [["a_pos", 2, 0], ["a_uv", 2, 8], ["a_tint", 4, 16]].forEach(([name, n, offset]) => {
      const at = gl.getAttribLocation(this.program, name);
      gl.enableVertexAttribArray(at);
      gl.vertexAttribPointer(at, n, gl.FLOAT, false, stride, offset);
    });
    const indices = new Uint16Array(MAX_QUADS * 6);
    for (let q = 0; q < MAX_QUADS; ++q) indices.set([q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3], q * 6);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.activeTexture(gl.TEXTURE0);
    this.dotEntry = null;
  }

  // ---------------------------------------------------------------- bitmaps

  newTexture(w, h) {
    const gl = this.gl, t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, w, h);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    this.bytes += w * h * 4;
    return t;
  }

  // A place for a w x h bitmap: in an atlas with room, a new atlas, or a texture of its own.
  // Its padded box is cleared: a place let go may still hold another's pixels.
  place(w, h) {
    const own = w > PAGE - 2 || h > PAGE - 2;
    if (own) {
      this.makeRoom(w * h * 4);
      return { texture: this.newTexture(w, h), spot: null, own: true, x: 0, y: 0, pad: 0, texW: w, texH: h };
    }
    let page = null, spot = null;
    const findSpot = () => {
      for (const p of this.pages) if ((spot = p.atlas.place(w, h))) return (page = p);
    };
    // A new atlas only once letting old bitmaps go has made no place in one of those there are.
    if (!findSpot() && (this.makeRoom(PAGE * PAGE * 4), !findSpot())) {
      page = { texture: this.newTexture(PAGE, PAGE), atlas: new Atlas(PAGE, 1) };
      this.pages.push(page);
      spot = page.atlas.place(w, h);
    }
    return { texture: page.texture, page, spot, own: false, x: spot.x, y: spot.y, pad: 1, texW: PAGE, texH: PAGE };
  }

  // The entry of a bitmap of the drawing `image` at w x h (made at most maxSide a side), placed
  // but not yet rasterised.
  entry(key, w, h, draw) {
    let e = this.entries.get(key);
    if (!e) {
      const fw = Math.min(w, this.maxSide), fh = Math.min(h, this.maxSide);
      e = this.place(fw, fh);
      Object.assign(e, { key, w: fw, h: fh, draw, rows: 0, used: this.frame });
      e.u0 = e.x / e.texW, e.v0 = e.y / e.texH, e.u1 = (e.x + fw) / e.texW, e.v1 = (e.y + fh) / e.texH;
      this.entries.set(key, e);
    }
    return e;
  }

  // Rasterises the next band of rows of e's padded box; true once all are there.
  band(e) {
    const pw = e.w + 2 * e.pad, ph = e.h + 2 * e.pad;
    if (e.rows >= ph) return true;
    const rows = Math.min(ph - e.rows, Math.max(16, Math.floor(BAND_PIXELS / pw)));
    const c = this.scratch.canvas;
    if (c.width !== pw || c.height !== rows) {
      c.width = pw;
      c.height = rows;
    } else this.scratch.clearRect(0, 0, pw, rows);
    this.scratch.setTransform(1, 0, 0, 1, 0, 0);
    e.draw(this.scratch, e.pad, e.pad - e.rows, e.w, e.h);
    const gl = this.gl;
    gl.bindTexture(gl.TEXTURE_2D, e.texture);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, e.x - e.pad, e.y - e.pad + e.rows, gl.RGBA, gl.UNSIGNED_BYTE, c);
    e.rows += rows;
    return e.rows >= ph;
  }

  // Rasterises e's bands for up to budgetMs (all of them with Infinity); true once it is whole.
  work(e, budgetMs) {
    const until = performance.now() + budgetMs;
    while (!this.band(e)) if (performance.now() >= until) return false;
    return true;
  }

  spriteEntry(id, w, h) {
    const s = sprites[id];
    if (!s || s.state !== "ready") return null;
    return this.entry(id + ":" + w + "x" + h, w, h, (c, x, y, dw, dh) => c.drawImage(s.image, x, y, dw, dh));
  }

  dot() {
    if (!this.dotEntry) {
      this.dotEntry = this.entry("dot", dot.width, dot.height, (c, x, y, dw, dh) => c.drawImage(dot, x, y, dw, dh));
      this.work(this.dotEntry, Infinity);
      this.dotEntry.keep = true;
    }
    return this.dotEntry;
  }

  // A text in white at px pixels, broken to `wrap`, with room for letters that reach past their
  // advance; its colour is its tint. e.l and e.t place the bitmap about the first line's centre.
  textEntry(id, px, wrap) {
    const key = "text:" + id + ":" + px + ":" + wrap;
    let e = this.entries.get(key);
    if (e) return e;
    const lines = wrapLines(this.scratch, textOf(id), px, wrap);
    const widest = Math.max(...lines.map((line) => this.scratch.measureText(line).width));
    const w = Math.ceil(widest + 2 * px), h = Math.ceil((lines.length - 1) * px * 1.2 + 2 * px);
    e = this.entry(key, w, h, (c, x, y) => {
      wrapLines(c, "", px, 0);  // sets the font
      c.fillStyle = "#fff";
      c.textAlign = "center";
      c.textBaseline = "middle";
      lines.forEach((line, i) => c.fillText(line, x + w / 2, y + px + i * px * 1.2));
    });
    e.l = -w / 2;
    e.t = -px;
    this.work(e, Infinity);
    return e;
  }

  // True when the bitmap of sprite s at w x h is whole.
  has(id, w, h) {
    const e = this.entries.get(id + ":" + w + "x" + h);
    return !!e && e.rows >= e.h + 2 * e.pad;
  }

  // Works on the bitmap of sprite id at w x h for about budgetMs; true once it is whole.
  prepare(id, w, h, budgetMs) {
    return this.make(id, w, h, budgetMs, true);
  }

  // Works on a bitmap drawn this frame, or one made ahead of its first drawing (begun only when
  // it fits the budget as it is; see keep.mjs).
  make(id, w, h, budgetMs, ahead) {
    if (ahead && !this.entries.has(id + ":" + w + "x" + h) && !fitsAhead(this.bytes, w * h * 4)) return true;
    const e = this.spriteEntry(id, w, h);
    if (!e) return true;
    if (!ahead) e.used = this.frame;
    else if (e.rows === 0) e.used = this.frame - AHEAD_AGE;
    return this.work(e, budgetMs);
  }

  // True when every sprite of the list has its bitmap whole; else works on those that have not
  // for about budgetMs and returns false.
  ready(list, budgetMs) {
    const until = performance.now() + budgetMs;
    let whole = true;
    for (let i = 0, n = list[0]; i < n; ++i) {
      const o = HEADER + i * FLOATS;
      if (list[o + K.kind] !== 0 || offCanvas(list, o, this.canvas.width, this.canvas.height)) continue;
      const id = list[o + K.id], w = list[o + K.rw], h = list[o + K.rh];
      if (this.has(id, w, h) || !sprites[id] || sprites[id].state !== "ready") continue;
      const left = until - performance.now();
      if (left <= 0 || !this.make(id, w, h, left, false)) whole = false;
    }
    return whole;
  }

  forget(e) {
    this.entries.delete(e.key);
    if (e.own) {
      this.gl.deleteTexture(e.texture);
      this.bytes -= e.w * e.h * 4;
      return;
    }
    e.page.atlas.free(e.spot);
    // An atlas left empty goes, unless it is the last.
    if (e.page.atlas.empty && this.pages.length > 1) {
      this.pages.splice(this.pages.indexOf(e.page), 1);
      this.gl.deleteTexture(e.page.texture);
      this.bytes -= PAGE * PAGE * 4;
    }
  }

  // Every bitmap goes (the screen scale changed).
  drop() {
    for (const e of [...this.entries.values()]) if (!e.keep) this.forget(e);
  }

  // Once a frame: bitmaps unseen for a while go, and past the budget the longest unused.
  endFrame() {
    letGo(this.held(), ++this.frame, this.bytes, (e) => (this.forget(e), this.bytes));
  }

  // Before a texture of `bytes` is made: past the budget the longest unused go first.
  makeRoom(bytes) {
    makeRoom(this.held(), this.frame, this.bytes, bytes, (e) => (this.forget(e), this.bytes));
  }

  held() {
    return [...this.entries.values()].filter((e) => !e.keep);
  }

  // The pixels the page holds: textures, the canvas, and 2D bitmaps made for a test's comparison.
  bitmapBytes() {
    return { sprites: this.bytes, screen: this.canvas.width * this.canvas.height * 4, copies: spriteBitmapBytes() };
  }

  // ---------------------------------------------------------------- drawing

  // The bitmap item o draws, whole (a sprite's that is not is made at once: the clock waits for
  // art before a frame that needs it, so this is for a frame drawn without waiting).
  itemEntry(list, o) {
    const kind = list[o + K.kind];
    if (kind === 1) return this.dot();
    if (kind === 2) {
      const h = list[o + K.h];
      if (h < 1 || !textOf(list[o + K.id])) return null;
      return this.textEntry(list[o + K.id], Math.max(1, Math.round(h)), list[o + K.wrap]);
    }
    const e = this.spriteEntry(list[o + K.id], list[o + K.rw], list[o + K.rh]);
    if (e) this.work(e, Infinity);
    return e;
  }

  resized() {}
  betweenFrames() {}

  // Draws the whole frame.
  paint(list) {
    if (this.lost) return;
    const gl = this.gl;
    const runs = this.fill(list);
    gl.viewport(0, 0, this.canvas.width, this.canvas.height);
    gl.clearColor(this.sky[0], this.sky[1], this.sky[2], 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    this.draw(runs);
    this.endFrame();
  }

  // The frame's quads into the vertex buffer; returns the runs of quads that share a texture.
  fill(list) {
    const gl = this.gl, v = this.vertices, q = this.quad, runs = [];
    let quads = 0;
    for (let i = 0, n = list[0]; i < n && quads < MAX_QUADS; ++i) {
      const o = HEADER + i * FLOATS;
      if (offCanvas(list, o, this.canvas.width, this.canvas.height)) continue;
      const e = this.itemEntry(list, o);
      if (!e) continue;
      e.used = this.frame;
      if (list[o + K.kind] === 2) boxCorners(list, o, e.l, e.t, e.l + e.w, e.t + e.h, q);
      else spriteCorners(list, o, q);
      const r = clamp(list[o + K.r]), g = clamp(list[o + K.g]), b = clamp(list[o + K.b]), a = clamp(list[o + K.a]);
      const at = quads * 4 * VERTEX_FLOATS;
      const uv = [e.u0, e.v0, e.u1, e.v0, e.u1, e.v1, e.u0, e.v1];
      for (let k = 0; k < 4; ++k) {
        const p = at + k * VERTEX_FLOATS;
        v[p] = q[k * 2];
        v[p + 1] = q[k * 2 + 1];
        v[p + 2] = uv[k * 2];
        v[p + 3] = uv[k * 2 + 1];
        v[p + 4] = r;
        v[p + 5] = g;
        v[p + 6] = b;
        v[p + 7] = a;
      }
      const last = runs[runs.length - 1];
      if (last && last.texture === e.texture) ++last.count;
      else runs.push({ texture: e.texture, from: quads, count: 1 });
      ++quads;
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, v, 0, quads * 4 * VERTEX_FLOATS);
    return runs;
  }

  draw(runs) {
    const gl = this.gl;
    gl.useProgram(this.program);
    gl.bindVertexArray(this.vao);
    gl.uniform2f(this.sizeAt, this.canvas.width, this.canvas.height);
    for (const run of runs) {
      gl.bindTexture(gl.TEXTURE_2D, run.texture);
      gl.drawElements(gl.TRIANGLES, run.count * 6, gl.UNSIGNED_SHORT, run.from * 12);
    }
  }

  // What the canvas shows, as RGBA rows from the top (for tests): the list drawn again first, as
  // a WebGL canvas keeps its picture only until it is shown.
  pixels(list) {
    this.paint(list);
    const gl = this.gl, w = this.canvas.width, h = this.canvas.height;
    const rows = new Uint8Array(w * h * 4), out = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rows);
    for (let y = 0; y < h; ++y) out.set(rows.subarray((h - 1 - y) * w * 4, (h - y) * w * 4), y * w * 4);
    return out;
  }

  // The canvas as a PNG address.
  png() {
    return this.canvas.toDataURL("image/png");
  }
}

const clamp = (v) => Math.min(Math.max(v, 0), 1);

function program(gl, vs, fs) {
  const p = gl.createProgram();
  for (const [type, source] of [[gl.VERTEX_SHADER, vs], [gl.FRAGMENT_SHADER, fs]]) {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    gl.attachShader(p, s);
  }
  gl.linkProgram(p);
  if (!gl.getProgramParameter(p, gl.LINK_STATUS) && !gl.isContextLost()) throw new Error("the WebGL program: " + gl.getProgramInfoLog(p));
  return p;
}
