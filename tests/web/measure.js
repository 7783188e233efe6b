// Measures the browser version for the README, in Debian's chromium with its CPU slowed through
// the DevTools protocol (Emulation.setCPUThrottlingRate: 4 is the mid-range phone web audits
// model, 6 a low-end one), at a phone held sideways (844x390 CSS pixels at 3x, touch) and a
// tablet (1180x820 at 2x), nothing cached. For each rate, fresh loads of every site given, taken
// in turn so that a build before a change and after it meet the same machine:
//   - the first picture (the browser's first contentful paint) and the first game frame;
//   - the longest main-thread task from the first frame on, a first touch included;
//   - the first touch to the next paint (Event Timing, as INP measures it);
//   - the exterior wash while a finger scrubs: the page's work a frame (median, p95), frame
//     rate and game seconds per wall second;
//   - bitmap memory: the pixels of every canvas the page holds, and the renderer's memory.
// Writes build-web/artifacts/measure.json and prints a summary. Run by `tools/webtest --measure`
// (BW_CPU: the rates, default "1,4,6"; BW_RUNS: loads per figure, default 3; BW_BEFORE: a second
// site to measure beside this one; BW_RENDERER: the renderers to ask this build for, each measured
// as a site of its own; BW_GPU: draw through chromium's GPU process; BW_LIGHTHOUSE: the
// lighthouse module, to audit the phone too).
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { chromium } = require("playwright-core");
const server = require("../../tools/dev_server.js");
const { rendererBytes } = require("./renderer");

const ARTIFACTS = path.resolve(process.env.BW_ARTIFACTS || "build-web/artifacts");
// This build once for each renderer asked for (?renderer=; the page's own choice where none is),
// beside the build before when there is one (asked for nothing: it has one renderer).
const RENDERERS = (process.env.BW_RENDERER || "").split(",").filter(Boolean);
const THIS = process.env.BW_BEFORE ? "after" : "this build";
const SITES = [
  ...(process.env.BW_BEFORE ? [{ name: "before", dir: path.resolve(process.env.BW_BEFORE), query: "" }] : []),
  ...(RENDERERS.length ? RENDERERS : [""]).map((r) => ({
    name: r && RENDERERS.length > 1 ? `${THIS}, ${r}` : THIS,
    dir: path.resolve(process.env.BW_SITE || "build-web/site"),
    query: r ? "&renderer=" + r : "",
  })),
];
const RATES = (process.env.BW_CPU ?? "1,4,6").split(",").filter(Boolean).map(Number);  // none: sizes (and the audit) only
const RUNS = Number(process.env.BW_RUNS || 3);
const DEVICES = {
  phone: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  tablet: { viewport: { width: 1180, height: 820 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
};
const AFTER_FIRST_FRAME_MS = 8000;  // how long the start's tasks are watched after the first frame
const TOUCH_AFTER_MS = 1000;        // when the first touch lands after the first frame

const median = (xs) => (xs.length ? [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] : null);
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * q))];
const kb = (n) => (n / 1024).toFixed(0) + " KB";
const mb = (n) => (n / 1048576).toFixed(0) + " MB";
const ms = (n) => (n === null || n === undefined ? "-" : n.toFixed(0) + " ms");

function files(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? files(path.join(dir, e.name)) : [path.join(dir, e.name)]));
}

// Sizes by part.
function sizes(site) {
  const part = (f) => {
    const rel = path.relative(site, f);
    if (rel === "busworkshop.wasm") return "wasm";
    if (rel === "busworkshop.data") return "content (art, scenes, catalogues)";
    if (rel.endsWith(".js") || rel.endsWith(".html") || rel.endsWith(".webmanifest")) return "script and page";
    return "font and icons";
  };
  const out = {};
  for (const f of files(site)) {
    const body = fs.readFileSync(f);
    const p = (out[part(f)] ||= { raw: 0, gzip: 0 });
    p.raw += body.length;
    p.gzip += zlib.gzipSync(body, { level: 9 }).length;
  }
  out.all = { raw: 0, gzip: 0 };
  for (const [k, v] of Object.entries(out)) if (k !== "all") (out.all.raw += v.raw), (out.all.gzip += v.gzip);
  return out;
}

async function launch() {
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launch({
    executablePath: process.env.BW_CHROMIUM || "chromium",
    headless: true,
    chromiumSandbox: !root,
    args: [...(process.env.BW_GPU ? [] : ["--disable-gpu"]), "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
}

// Watches from the page's first instant: paints, long tasks, input events, and every canvas made
// (for their pixels: held through weak references, so a canvas let go no longer counts).
function watchPage() {
  const seen = (window.__measure = { paints: {}, tasks: [], events: [], canvases: [] });
  const observe = (type, fn, extra = {}) => {
    try {
      new PerformanceObserver((l) => l.getEntries().forEach(fn)).observe({ type, buffered: true, ...extra });
    } catch (_) {
      /* not in this browser */
    }
  };
  observe("paint", (e) => (seen.paints[e.name] = e.startTime));
  observe("longtask", (e) => seen.tasks.push([e.startTime, e.duration]));
  observe("event", (e) => seen.events.push([e.name, e.startTime, e.duration, e.interactionId || 0]), { durationThreshold: 16 });
  observe("first-input", (e) => seen.events.push([e.name, e.startTime, e.duration, -1]));
  const make = Document.prototype.createElement;
  Document.prototype.createElement = function (name, ...rest) {
    const made = make.call(this, name, ...rest);
    if (String(name).toLowerCase() === "canvas") seen.canvases.push(new WeakRef(made));
    return made;
  };
  window.__bitmapBytes = () => {
    let bytes = 0;
    const main = document.getElementById("game");
    for (const c of [main, ...seen.canvases.map((r) => r.deref())]) if (c) bytes += c.width * c.height * 4;
    return bytes;
  };
}

async function throttledPage(browser, device, rate) {
  const context = await browser.newContext({ ...DEVICES[device], serviceWorkers: "block" });
  await context.addInitScript(watchPage);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  await cdp.send("Performance.enable");
  return { context, page, cdp };
}

const touch = (cdp, type, p) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });

// One fresh load of the title: first picture, first frame, a first touch and the tasks around it.
async function start(browser, site, device, rate) {
  const { context, page, cdp } = await throttledPage(browser, device, rate);
  await page.goto(site.url + "?seed=1" + site.query);
  await page.waitForFunction(() => window.__stats && window.__stats.firstFrame !== null, null, { timeout: 120000, polling: 20 });
  const firstFrame = await page.evaluate(() => window.__stats.firstFrame);
  await page.waitForFunction((t) => performance.now() >= t, firstFrame + TOUCH_AFTER_MS, { timeout: 60000, polling: 20 });
  // A tap on the sky above the title's name: nothing there but the game's answer to a touch.
  const vp = DEVICES[device].viewport;
  const at = { x: vp.width * 0.5, y: vp.height * 0.06 };
  const touchedAt = await page.evaluate(() => performance.now());
  await touch(cdp, "touchStart", at);
  await touch(cdp, "touchEnd");
  await page.waitForFunction((t) => performance.now() >= t, firstFrame + AFTER_FIRST_FRAME_MS, { timeout: 120000, polling: 100 });
  const seen = await page.evaluate(() => window.__measure);
  const stats = await page.evaluate(() => ({ ready: window.__stats.ready, started: window.__stats.started }));
  await context.close();
  // The task that draws the first frame ends after it, but is the start's: counted apart.
  const after = seen.tasks.filter(([s]) => s >= firstFrame);
  const drawing = seen.tasks.filter(([s, d]) => s < firstFrame && s + d > firstFrame);
  const touchEvents = seen.events.filter(([, s]) => s >= touchedAt - 5);
  return {
    firstPicture: seen.paints["first-contentful-paint"] ?? seen.paints["first-paint"] ?? null,
    firstFrame,
    ready: stats.ready,
    started: stats.started,
    longestTask: after.length ? Math.max(...after.map(([, d]) => d)) : 0,  // 0: none over 50 ms
    longTasks: after.length,
    firstFrameTask: drawing.length ? drawing[0][1] : 0,
    touchToPaint: touchEvents.length ? Math.max(...touchEvents.map(([, , d]) => d)) : 0,  // 0: under 16 ms
  };
}

// The exterior wash while a finger scrubs the soap over the bus: foam, bubbles and the most
// particles the game shows at once.
async function scrubbingWash(browser, site, device, rate, seconds = 6) {
  const { context, page, cdp } = await throttledPage(browser, device, rate);
  await page.goto(site.url + "?scene=4&bus=1&seed=1" + site.query);
  await page.waitForFunction(() => window.__stats && window.__stats.firstFrame !== null, null, { timeout: 120000 });
  const at = (t) => page.evaluate((t) => window.__bw.targetPoint(t), t);
  await page.waitForFunction(() => window.__bw.time() >= 0.5, null, { timeout: 120000 });
  const button = await at("#SapunchButtn");
  await touch(cdp, "touchStart", button);
  await touch(cdp, "touchEnd");
  await page.waitForFunction(() => window.__bw.time() >= 1.8, null, { timeout: 120000 });
  const soap = await at("Sapunch"), bus = await at("Rect");
  await touch(cdp, "touchStart", soap);
  await touch(cdp, "touchMove", bus);
  await page.evaluate(() => ((window.__stats.work.length = 0), (window.__stats.intervals.length = 0)));
  const from = await page.evaluate(() => [performance.now(), window.__bw.time()]);
  const end = Date.now() + seconds * 1000;
  for (let i = 0; Date.now() < end; ++i) {
    await touch(cdp, "touchMove", { x: bus.x + 120 * Math.sin(i / 4), y: bus.y + 40 * Math.cos(i / 3) });
    await page.waitForTimeout(16);
  }
  const to = await page.evaluate(() => [performance.now(), window.__bw.time()]);
  const { work, intervals } = await page.evaluate(() => window.__stats);
  await cdp.send("HeapProfiler.collectGarbage");
  const bitmaps = await page.evaluate(() => window.__bitmapBytes());
  await touch(cdp, "touchEnd");
  await context.close();
  return {
    workMedian: median(work),
    workP95: quantile(work, 0.95),
    fps: 1000 / median(intervals),
    pace: (to[1] - from[1]) / ((to[0] - from[0]) / 1000),
    bitmaps,
  };
}

// One scripted playthrough at the phone size, unthrottled: bitmap and renderer memory as it goes.
async function playthroughMemory(browser, site) {
  const context = await browser.newContext({ ...DEVICES.phone, serviceWorkers: "block" });
  await context.addInitScript(watchPage);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(site.url + `?script=${site.playthrough}&seed=7&ads=off${site.query}`);
  await page.waitForFunction(() => window.__stats && window.__stats.firstFrame !== null, null, { timeout: 120000 });
  const samples = [];
  while (!(await page.evaluate(() => window.__stats.done))) {
    await page.waitForTimeout(1000);
    await cdp.send("HeapProfiler.collectGarbage");
    samples.push({ bitmaps: await page.evaluate(() => window.__bitmapBytes()), renderer: await rendererBytes(browser) });
  }
  await context.close();
  const pick = (k) => ({ first: samples[0][k], most: Math.max(...samples.map((s) => s[k])), last: samples[samples.length - 1][k] });
  return { bitmaps: pick("bitmaps"), renderer: pick("renderer") };
}

// A web audit of the phone held sideways (Lighthouse's mobile settings, its own 4x slowing).
async function lighthouse(site) {
  const { default: run } = await import(process.env.BW_LIGHTHOUSE);
  const launcher = await import(path.join(path.dirname(process.env.BW_LIGHTHOUSE), "..", "..", "chrome-launcher", "dist", "index.js"));
  const chrome = await launcher.launch({ chromePath: process.env.BW_CHROMIUM, chromeFlags: ["--headless=new", "--no-sandbox", ...(process.env.BW_GPU ? [] : ["--disable-gpu"])] });
  try {
    const result = await run(site.url + "?seed=1" + site.query, { port: chrome.port, output: "json", logLevel: "error" }, {
      extends: "lighthouse:default",
      settings: {
        formFactor: "mobile",
        screenEmulation: { mobile: true, width: 844, height: 390, deviceScaleFactor: 3, disabled: false },
        onlyCategories: ["performance", "accessibility", "best-practices", "seo"],
      },
    });
    const c = result.lhr.categories, a = result.lhr.audits;
    return {
      performance: Math.round(c.performance.score * 100),
      accessibility: Math.round(c.accessibility.score * 100),
      bestPractices: Math.round(c["best-practices"].score * 100),
      seo: Math.round(c.seo.score * 100),
      fcp: a["first-contentful-paint"].numericValue,
      lcp: a["largest-contentful-paint"].numericValue,
      tbt: a["total-blocking-time"].numericValue,
      cls: a["cumulative-layout-shift"].numericValue,
      // What lost points: audits of the four categories that did not pass.
      failed: Object.values(c).flatMap((cat) => cat.auditRefs.filter((r) => r.weight > 0 && a[r.id].score !== null && a[r.id].score < 0.9).map((r) => `${r.id} (${a[r.id].score})`)),
    };
  } finally {
    await chrome.kill();
  }
}

function summarise(list) {
  const pick = (k) => median(list.map((r) => r[k]).filter((v) => v !== null));
  return {
    firstPicture: pick("firstPicture"), firstFrame: pick("firstFrame"), ready: pick("ready"), started: pick("started"),
    longestTask: pick("longestTask"), firstFrameTask: pick("firstFrameTask"), touchToPaint: pick("touchToPaint"),
    all: list.map((r) => [r.firstPicture, r.firstFrame, r.longestTask, r.touchToPaint].map((v) => (v === null ? null : Math.round(v)))),
  };
}

(async () => {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  const { playthroughScript } = require("./playthrough");
  for (const site of SITES) {
    Object.assign(site, await server.start(site.dir));
    site.playthrough = "/__test/playthrough.script";
    site.put(site.playthrough, playthroughScript());
  }
  const browser = await launch();
  const load = fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
  const result = { load, rates: RATES, runs: RUNS, sites: {} };
  for (const site of SITES) result.sites[site.name] = { sizes: sizes(site.dir), start: {}, wash: {} };
  for (const rate of RATES)
    for (const device of Object.keys(DEVICES)) {
      const runs = Object.fromEntries(SITES.map((s) => [s.name, []]));
      for (let i = 0; i < RUNS; ++i) for (const site of SITES) runs[site.name].push(await start(browser, site, device, rate));
      for (const site of SITES) result.sites[site.name].start[`${device} ${rate}x`] = summarise(runs[site.name]);
      for (const site of SITES) result.sites[site.name].wash[`${device} ${rate}x`] = await scrubbingWash(browser, site, device, rate);
      console.error(`measured ${device} at ${rate}x`);
    }
  if (!process.env.BW_QUICK) for (const site of SITES) result.sites[site.name].playthrough = await playthroughMemory(browser, site);
  await browser.close();
  if (process.env.BW_LIGHTHOUSE) for (const site of SITES) result.sites[site.name].lighthouse = await lighthouse(site);
  for (const site of SITES) await site.close();
  result.loadAfter = fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
  fs.writeFileSync(path.join(ARTIFACTS, "measure.json"), JSON.stringify(result, null, 2));

  console.log(`load average ${result.load} before, ${result.loadAfter} after; medians of ${RUNS} fresh loads`);
  for (const [name, r] of Object.entries(result.sites)) {
    console.log(`== ${name}`);
    for (const [k, v] of Object.entries(r.sizes)) console.log(`${k}: ${kb(v.raw)} (${kb(v.gzip)} gzipped)`);
    for (const [k, s] of Object.entries(r.start))
      console.log(`${k}: first picture ${ms(s.firstPicture)}, first frame ${ms(s.firstFrame)} (module ready ${ms(s.ready)}, started ${ms(s.started)}), longest task after it ${ms(s.longestTask)} (the one drawing it ${ms(s.firstFrameTask)}), first touch to paint ${ms(s.touchToPaint)}; runs ${JSON.stringify(s.all)}`);
    for (const [k, w] of Object.entries(r.wash))
      console.log(`${k} wash: work ${w.workMedian.toFixed(1)} ms (p95 ${w.workP95.toFixed(1)}), ${w.fps.toFixed(0)} fps, pace ${w.pace.toFixed(2)}, bitmaps ${mb(w.bitmaps)}`);
    if (r.playthrough)
      console.log(`playthrough: bitmaps ${mb(r.playthrough.bitmaps.first)} -> most ${mb(r.playthrough.bitmaps.most)}, last ${mb(r.playthrough.bitmaps.last)}; renderer ${mb(r.playthrough.renderer.first)} -> most ${mb(r.playthrough.renderer.most)}`);
    if (r.lighthouse) console.log(`lighthouse: ${JSON.stringify(r.lighthouse)}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
