// Measures the browser version for the README: the build's size (raw and gzipped), the time from
// navigation to the first drawn frame, and frame times in every scene, in Debian's chromium at
// the phone and the tablet size. Writes build-web/artifacts/measure.json and prints a summary. Run by
// `tools/webtest --measure`.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { chromium } = require("playwright-core");
const server = require("./server");

const SITE = path.resolve(process.env.BW_SITE || "build-web/site");
const ARTIFACTS = path.resolve(process.env.BW_ARTIFACTS || "build-web/artifacts");
const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const TABLET = { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * q))];
const kb = (n) => (n / 1024).toFixed(0) + " KB";

function files(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? files(path.join(dir, e.name)) : [path.join(dir, e.name)]));
}

// Sizes by part; the content package's art is counted from the SVG files that went into it.
function sizes() {
  const part = (f) => {
    const rel = path.relative(SITE, f);
    if (rel === "busworkshop.wasm") return "wasm";
    if (rel === "busworkshop.data") return "content (art, scenes, catalogues)";
    if (rel.endsWith(".js") || rel.endsWith(".html") || rel.endsWith(".webmanifest")) return "script and page";
    return "font and icons";
  };
  const out = {};
  for (const f of files(SITE)) {
    const body = fs.readFileSync(f);
    const p = (out[part(f)] ||= { raw: 0, gzip: 0 });
    p.raw += body.length;
    p.gzip += zlib.gzipSync(body, { level: 9 }).length;
  }
  const art = files(path.join(__dirname, "..", "..", "content", "art")).filter((f) => f.endsWith(".svg"));
  out["of which SVG art"] = {
    raw: art.reduce((n, f) => n + fs.statSync(f).size, 0),
    gzip: art.reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(f), { level: 9 }).length, 0),
  };
  return out;
}

async function launch() {
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launch({
    executablePath: process.env.BW_CHROMIUM || "chromium",
    headless: true,
    chromiumSandbox: !root,
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
}

// Navigation to the first frame drawn with all its art, in fresh contexts (nothing cached).
async function firstFrame(browser, site, device, runs = 5) {
  const times = [], marks = [];
  for (let i = 0; i < runs; ++i) {
    const ctx = await browser.newContext({ ...device, serviceWorkers: "block" });
    const page = await ctx.newPage();
    await page.goto(site.url + "?seed=1");
    await page.waitForFunction(() => window.__stats.firstFrame !== null, null, { timeout: 30000 });
    const s = await page.evaluate(() => window.__stats);
    times.push(s.firstFrame);
    marks.push([s.ready, s.started]);
    await ctx.close();
  }
  const at = (i) => Math.round(median(marks.map((m) => m[i])));
  return { median: median(times), all: times.map((t) => Math.round(t)), ready: at(0), started: at(1) };
}

// The page's work per animation frame (game step and drawing commands) with its slowest frame,
// the frame interval, and the main thread's busy time per frame: that also holds what the
// canvas rasterises after the page's frame callback has returned.
async function frameFigures(page, cdp, seconds, { during = async () => {}, every = 100 } = {}) {
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  await page.evaluate(() => ((window.__stats.work.length = 0), (window.__stats.intervals.length = 0), window.__stats.redrawn && (window.__stats.redrawn.length = 0)));
  const before = await busy();
  let items = 0;
  const end = Date.now() + seconds * 1000;
  for (let i = 0; Date.now() < end; ++i) {
    await during(i);
    items = Math.max(items, await page.evaluate(() => window.__stats.items));
    await page.waitForTimeout(every);
  }
  const after = await busy();
  const { work, intervals, redrawn } = await page.evaluate(() => window.__stats);
  return {
    items,
    redrawn: redrawn && redrawn.length ? median(redrawn) : 1,
    workMedian: median(work),
    workP95: quantile(work, 0.95),
    workMax: Math.max(...work),
    mainThread: ((after - before) * 1000) / work.length,
    fps: 1000 / median(intervals),
    slowFrames: intervals.filter((i) => i > 1000 / 50).length / intervals.length,
  };
}

// Per scene, over a few seconds after the scene's art has loaded.
async function sceneFrames(browser, site, device, scene, seconds = 4) {
  const ctx = await browser.newContext({ ...device, serviceWorkers: "block" });
  const page = await ctx.newPage();
  await page.goto(site.url + `?scene=${scene}&bus=1&seed=1`);
  await page.waitForFunction(() => window.__stats.firstFrame !== null, null, { timeout: 30000 });
  await page.waitForTimeout(1000);
  const cdp = await ctx.newCDPSession(page);
  await cdp.send("Performance.enable");
  const figures = await frameFigures(page, cdp, seconds);
  await ctx.close();
  return { scene, ...figures };
}

// The exterior wash while a finger scrubs the soap over the bus: foam, bubbles and the most
// particles the game shows at once.
async function scrubbingWash(browser, site, device, seconds = 4) {
  const ctx = await browser.newContext({ ...device, serviceWorkers: "block" });
  const page = await ctx.newPage();
  await page.goto(site.url + "?scene=4&bus=1&seed=1");
  await page.waitForFunction(() => window.__stats.firstFrame !== null, null, { timeout: 30000 });
  const at = (t) => page.evaluate((t) => window.__bw.targetPoint(t), t);
  await page.waitForFunction(() => window.__bw.time() >= 0.5);
  const button = await at("#SapunchButtn");
  await page.touchscreen.tap(button.x, button.y);
  await page.waitForFunction(() => window.__bw.time() >= 1.8);
  const cdp = await ctx.newCDPSession(page);
  await cdp.send("Performance.enable");
  const touch = (type, p) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
  const soap = await at("Sapunch"), bus = await at("Rect");
  await touch("touchStart", soap);
  await touch("touchMove", bus);
  const figures = await frameFigures(page, cdp, seconds, {
    during: (i) => touch("touchMove", { x: bus.x + 120 * Math.sin(i / 4), y: bus.y + 40 * Math.cos(i / 3) }),
    every: 16,
  });
  await touch("touchEnd");
  await ctx.close();
  return { scene: "4, scrubbing", ...figures };
}

(async () => {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  const site = await server.start(SITE);
  const browser = await launch();
  const result = { sizes: sizes() };
  result.firstFramePhone = await firstFrame(browser, site, PHONE);
  result.firstFrameTablet = await firstFrame(browser, site, TABLET);
  result.scenes = [];
  for (let scene = 0; scene <= 12; ++scene) result.scenes.push(await sceneFrames(browser, site, PHONE, scene));
  result.scenes.push(await scrubbingWash(browser, site, PHONE));
  result.tablet = [];
  for (let scene = 0; scene <= 12; ++scene) result.tablet.push(await sceneFrames(browser, site, TABLET, scene));
  result.tablet.push(await scrubbingWash(browser, site, TABLET));
  await browser.close();
  await site.close();
  fs.writeFileSync(path.join(ARTIFACTS, "measure.json"), JSON.stringify(result, null, 2));

  const total = Object.entries(result.sizes).filter(([k]) => !k.startsWith("of which")).reduce((n, [, v]) => n + v.gzip, 0);
  for (const [k, v] of Object.entries(result.sizes)) console.log(`${k}: ${kb(v.raw)} (${kb(v.gzip)} gzipped)`);
  console.log(`all, gzipped: ${kb(total)}`);
  for (const [name, f] of [["phone", result.firstFramePhone], ["tablet", result.firstFrameTablet]])
    console.log(`first frame, ${name}: ${f.median.toFixed(0)} ms ${JSON.stringify(f.all)} (module ready at ${f.ready} ms, game started at ${f.started} ms)`);
  for (const s of [...result.scenes, ...result.tablet.map((s) => ({ ...s, scene: s.scene + " (tablet)" }))])
    console.log(`scene ${s.scene}: ${s.items} items, work ${s.workMedian.toFixed(2)} ms (p95 ${s.workP95.toFixed(2)}, slowest ${s.workMax.toFixed(1)}), main thread ${s.mainThread.toFixed(2)} ms a frame, ${(s.redrawn * 100).toFixed(0)} % of the canvas drawn, ${s.fps.toFixed(1)} fps, ${(s.slowFrames * 100).toFixed(0)} % of frame intervals over 20 ms`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
