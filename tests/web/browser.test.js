// The browser version in Debian's chromium, with touch, at a phone and a tablet size: the title,
// the play button, a finger drag in the exterior wash, store links, the turn hint, every scene
// drawn only where it changes against the same frames drawn whole, a whole scripted playthrough
// and a start with the network cut. Run by tools/webtest.
"use strict";
const { describe, test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { chromium } = require("playwright-core");
const server = require("../../tools/dev_server.js");
const { playthroughScript, loopedPlaythroughScript } = require("./playthrough");
const { rendererBytes } = require("./renderer");

const SITE = path.resolve(process.env.BW_SITE || "build-web/site");
const ARTIFACTS = path.resolve(process.env.BW_ARTIFACTS || "build-web/artifacts");
const NATIVE = process.env.BW_NATIVE || "";  // the desktop build, to compare traces with
const DEVICES = [
  { name: "phone", viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
  { name: "tablet", viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 },
];
const PLAYTHROUGH = "/__test/playthrough.script";
const LOOPS = 3;
const LOOPED = "/__test/looped.script";

function launchChromium() {
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launch({
    executablePath: process.env.BW_CHROMIUM || "chromium",
    headless: true,
    // Chromium's sandbox cannot run as root; playwright then passes --no-sandbox itself.
    chromiumSandbox: !root,
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
}

// A page of the game in a fresh touch-screen context; problems collects console errors.
async function open(browser, device, query, { context } = {}) {
  const ctx = context || (await browser.newContext({ viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor, hasTouch: true, isMobile: true }));
  // The tests wait on the game's own time and events; these bounds are only there for a machine
  // busy with other work, so they are generous.
  ctx.setDefaultTimeout(120000);
  ctx.setDefaultNavigationTimeout(120000);
  const page = await ctx.newPage();
  const problems = [];
  page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.goto(site.url + query);
  await firstFrame(page);
  return { context: ctx, page, problems };
}

const firstFrame = (page) => page.waitForFunction(() => window.__stats && window.__stats.firstFrame !== null, null, { timeout: 120000 });
const gameTime = (page) => page.evaluate(() => window.__bw.time());
const waitGameTime = (page, t, timeout = 180000) => page.waitForFunction((t) => window.__bw.time() >= t, t, { timeout, polling: 50 });
const traceEvents = async (page) => (await page.evaluate(() => window.__trace)).map((l) => JSON.parse(l));
const scenesOf = (events) => events.filter((e) => e.event === "scene").map((e) => e.index);
const callsOf = (events) => events.filter((e) => e.event === "call").map((e) => e.routine);
const waitScene = (page, n, timeout = 60000) =>
  page.waitForFunction((n) => window.__trace.some((l) => l.includes('"event":"scene"') && JSON.parse(l).index === n), n, { timeout, polling: 50 });

// The canvas against its last frame drawn whole on a 2D canvas from the sky up. Drawn on a 2D
// canvas frame by frame only where the picture changed, it must match to the pixel: a layer or a
// tile left stale shows as pixels that differ. Drawn with WebGL, colours round and edges of
// turned or scaled sprites smooth a little differently (text most): a few pixels may differ by
// more than a little, while a sprite missing, misplaced, mistinted or out of order differs over
// far more.
const GL_TOLERANCE = 80;      // levels of 255
const GL_MOST_SHARE = 0.0005; // of the canvas's pixels, past the tolerance
async function sameAsWhole(page, where) {
  const d = await page.evaluate((t) => window.__bw.redrawDifference(t), GL_TOLERANCE);
  assert.ok(d, where + ": a frame has been drawn");
  const what = `${where}: ${d.over} pixels differ by over ${GL_TOLERANCE}, ${d.pixels} at all, by up to ${d.most}, within ${JSON.stringify(d.box)} (${d.renderer}, ${d.items} items, ${d.layer} in the layer)`;
  if (d.renderer === "2d") assert.equal(d.pixels, 0, what);
  else assert.ok(d.share <= GL_MOST_SHARE, what);
}

async function point(page, target) {
  const p = await page.evaluate((t) => window.__bw.targetPoint(t), target);
  assert.ok(p, target + " is on the screen");
  return p;
}

async function tap(page, target) {
  const p = await point(page, target);
  await page.touchscreen.tap(p.x, p.y);
}

// The grown-ups' card that is up: its product typed on the keypad (the tick is the caller's).
async function typeTheAnswer(page, { plusOne = false } = {}) {
  const [a, b] = (await page.evaluate(() => window.__bw.snapshot("GateQuestion").text)).match(/\d+/g).map(Number);
  for (const digit of String(a * b + (plusOne ? 1 : 0))) await tap(page, "GateKey" + digit);
}

async function artifact(page, device, name) {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, `${device.name}-${name}.png`) });
}

// Raw touches, so a finger can press, slide and hold (and a second one join in).
class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }
  send(type, points = this.down) {
    const touchPoints = [...points].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    return this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  }
  press(id, p) {
    this.down.set(id, p);
    return this.send("touchStart");
  }
  async slide(id, to, ms) {
    const from = this.down.get(id);
    const steps = Math.max(1, Math.round(ms / 16));
    for (let i = 1; i <= steps; ++i) {
      this.down.set(id, { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
      await this.send("touchMove");
      await new Promise((r) => setTimeout(r, 16));
    }
  }
  // chromium's touchEnd names the fingers that lift.
  lift(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    return this.send("touchEnd", new Map([[id, p]]));
  }
}

let site, browser;
const traces = {};  // device -> the playthrough's trace, compared across devices

before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "index.html")), "the site is built (tools/web --build)");
  site = await server.start(SITE);
  site.put(PLAYTHROUGH, playthroughScript());
  site.put(LOOPED, loopedPlaythroughScript(LOOPS));
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (site) await site.close();
});

for (const device of DEVICES) {
  describe(`on a ${device.name} (${device.viewport.width}x${device.viewport.height} at ${device.deviceScaleFactor}x)`, () => {
    let title;  // the title page, kept for the tests that follow it

    test("the title appears, filling the screen at its pixel ratio, with nothing to scroll or select", async () => {
      title = await open(browser, device, "?trace=1&seed=1");
      const { page } = title;
      await waitGameTime(page, 2);
      assert.deepEqual(scenesOf(await traceEvents(page)), [0]);
      const look = await page.evaluate(() => {
        const c = document.getElementById("game");
        const r = c.getBoundingClientRect();
        const style = getComputedStyle(document.body);
        return {
          canvas: [c.width, c.height],
          box: [r.left, r.top, r.width, r.height],
          scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
          touchAction: style.touchAction,
          userSelect: style.userSelect || style.webkitUserSelect,
          viewport: document.querySelector('meta[name="viewport"]').content,
          turnHint: getComputedStyle(document.getElementById("turn")).display,
          cover: document.getElementById("cover"),
        };
      });
      const { width, height } = device.viewport;
      const dpr = device.deviceScaleFactor;
      assert.deepEqual(look.canvas, [width * dpr, height * dpr], "one canvas pixel per device pixel");
      assert.deepEqual(look.box, [0, 0, width, height], "the canvas fills the screen");
      assert.deepEqual(look.scroll, [width, height], "nothing to scroll");
      assert.equal(look.touchAction, "none");
      assert.equal(look.userSelect, "none");
      // Zoom is kept off by touch-action on the game, not by a viewport that no one could zoom.
      assert.doesNotMatch(look.viewport, /user-scalable=no|maximum-scale/);
      assert.equal(look.cover, null, "the page's own first picture has made way for the game");
      assert.equal(look.turnHint, "none");
      // The whole design area (12 x 6.75 units, centred) is on the screen: its corners map inside.
      const ppu = Math.min(width / 12, height / 6.75);
      assert.ok(6 * ppu <= width / 2 + 0.5 && 3.375 * ppu <= height / 2 + 0.5);
      await artifact(page, device, "title");
      // The sound is made ready before any touch, so that the first touch only starts it.
      await page.waitForFunction(() => window.__bw.audioState() === "suspended", null, { timeout: 60000 });
      assert.deepEqual(title.problems, []);
    });

    test("held upright, the game asks to be turned and waits", async () => {
      const { page } = title;
      await page.setViewportSize({ width: device.viewport.height, height: device.viewport.width });
      await page.waitForFunction(() => getComputedStyle(document.getElementById("turn")).display === "flex");
      await artifact(page, device, "upright");
      const t = await gameTime(page);
      await page.waitForTimeout(400);
      assert.equal(await gameTime(page), t, "no game time passes while upright");
      await page.setViewportSize(device.viewport);
      await page.waitForFunction(() => getComputedStyle(document.getElementById("turn")).display === "none");
      await waitGameTime(page, t + 0.2);
      await sameAsWhole(page, "the title turned back");
      assert.deepEqual(title.problems, []);
    });

    test("a store link waits for a grown-up: close and a wrong answer lead nowhere, the right one opens it", async () => {
      const { page, context } = title;
      await context.route(/^https:\/\/play\.google\.com\//, (route) => route.fulfill({ status: 200, contentType: "text/html", body: "<title>store</title>" }));
      let tabs = 0;
      context.on("page", () => ++tabs);
      await waitGameTime(page, 24);  // the title's buttons have grown in
      const gate = () => page.evaluate(() => window.__bw.snapshot("ParentalGate"));
      const shown = async () => {
        await page.waitForFunction(() => window.__bw.snapshot("ParentalGate") !== null, null, { timeout: 60000 });
        await waitGameTime(page, (await gameTime(page)) + 0.3);  // a page opened now would have had its time
        assert.equal(tabs, 0, "no page opens while the gate is up");
      };
      const gone = () => page.waitForFunction(() => window.__bw.snapshot("ParentalGate") === null, null, { timeout: 60000 });

      await tap(page, "#moreGameAction");
      await shown();
      await artifact(page, device, "gate");
      await tap(page, "GateClose");
      await gone();

      // The sum is written in digits; a grown-up works it out and types it on the card's keypad.
      await tap(page, "#moreGameAction");
      await shown();
      await typeTheAnswer(page, { plusOne: true });
      await tap(page, "GateEnter");
      await gone();
      await waitGameTime(page, (await gameTime(page)) + 0.3);
      assert.equal(tabs, 0, "a wrong answer opens nothing");
      // The gate stays shut for 10 s after a wrong answer.
      await waitGameTime(page, (await gameTime(page)) + 10);

      await tap(page, "#moreGameAction");
      await shown();
      await typeTheAnswer(page);
      const [tab] = await Promise.all([context.waitForEvent("page"), tap(page, "GateEnter")]);
      await tab.waitForLoadState();
      assert.match(tab.url(), /^https:\/\/play\.google\.com\//);
      await tab.close();
      assert.equal(await gate(), null);
      assert.equal(await page.evaluate(() => window.__bw.scene()), 0);
      const events = await traceEvents(page);
      const url = events.findIndex((e) => e.event === "url");
      assert.equal(events[url].url, tab.url());
      assert.deepEqual(events[url - 1], { ...events[url - 1], event: "gate", state: "passed" }, "the page opened right after the gate was passed");
      assert.deepEqual(events.filter((e) => e.event === "gate").map((e) => e.state), ["opened", "closed", "opened", "failed", "opened", "passed"]);
      assert.deepEqual(title.problems, []);
    });

    test("the title's music switch lasts the visit; what the parents' corner sets is remembered on this device", async () => {
      const { page, context } = title;
      const remembered = async () => JSON.parse(await page.evaluate(() => localStorage.getItem("busworkshop.parents")));
      const nextVisit = async () => {
        const again = await context.newPage();
        await again.goto(site.url + "?seed=1");
        await firstFrame(again);
        const mix = await again.evaluate(() => window.__bw.mix());
        await again.close();
        return mix;
      };
      await tap(page, "#MusicOnOff");
      await page.waitForFunction(() => !window.__bw.mix().music, null, { timeout: 60000 });
      assert.equal((await page.evaluate(() => window.__bw.snapshot("StopBttn"))).sprite, "btn_music_off");
      assert.equal(await remembered(), null, "the title's switch is for this visit only");
      assert.equal((await nextVisit()).music, true);
      await tap(page, "#MusicOnOff");
      await page.waitForFunction(() => window.__bw.mix().music, null, { timeout: 60000 });

      // The padlock, the grown-ups' card, then the corner's switches.
      await tap(page, "#parentsCornerAction");
      await page.waitForFunction(() => window.__bw.snapshot("ParentalGate") !== null, null, { timeout: 60000 });
      await typeTheAnswer(page);
      await tap(page, "GateEnter");
      await page.waitForFunction(() => window.__bw.snapshot("ParentsCorner") !== null, null, { timeout: 60000 });
      await artifact(page, device, "corner");
      await tap(page, "CornerMusic");
      await page.waitForFunction(() => !window.__bw.mix().music, null, { timeout: 60000 });
      await tap(page, "CornerTime2");
      await page.waitForFunction(() => localStorage.getItem("busworkshop.parents")?.includes('"playtime":20'), null, { timeout: 60000 });
      assert.deepEqual(await remembered(), { music: false, sounds: true, links: true, playtime: 20 });
      assert.equal((await nextVisit()).music, false, "the next visit starts as the corner left it");
      await tap(page, "CornerMusic");
      await tap(page, "CornerTime0");
      await tap(page, "CornerClose");
      await page.waitForFunction(() => window.__bw.snapshot("ParentsCorner") === null, null, { timeout: 60000 });
      assert.deepEqual(await remembered(), { music: true, sounds: true, links: true, playtime: 0 });
      await page.evaluate(() => localStorage.removeItem("busworkshop.parents"));
      assert.deepEqual(title.problems, []);
    });

    test("a tap on the play button reaches the selection; the first touch starts the sound", async () => {
      const { page, context } = title;
      await tap(page, "#StartGame");
      await waitScene(page, 1);
      assert.ok(callsOf(await traceEvents(page)).includes("StartGame"));
      await page.waitForFunction(() => window.__bw.audioState() === "running", null, { timeout: 60000 });
      assert.ok(await page.evaluate(() => window.__bw.voices()) >= 1, "the music plays");
      await waitGameTime(page, (await gameTime(page)) + 1);
      await artifact(page, device, "selection");
      // Turned upright the sound pauses with the game, and comes back with it.
      await page.setViewportSize({ width: device.viewport.height, height: device.viewport.width });
      await page.waitForFunction(() => window.__bw.audioState() === "suspended", null, { timeout: 60000 });
      await page.setViewportSize(device.viewport);
      await page.waitForFunction(() => window.__bw.audioState() === "running", null, { timeout: 60000 });
      assert.deepEqual(title.problems, []);
      await context.close();
    });

    test("a finger drag in the exterior wash foams the bus; a second finger changes nothing", async () => {
      const { page, context, problems } = await open(browser, device, "?scene=4&bus=1&trace=1&seed=1");
      await waitGameTime(page, 0.5);
      await tap(page, "#SapunchButtn");
      await waitGameTime(page, 1.8);  // the soap has slid in
      assert.equal((await page.evaluate(() => window.__bw.snapshot("Bubble"))).tint[3], 0, "no foam before");
      const fingers = new Fingers(await context.newCDPSession(page));
      const rect = await point(page, "Rect");
      await fingers.press(1, await point(page, "Sapunch"));
      await fingers.slide(1, rect, 300);
      // Soon after (the foam takes over 3 s of game time to fill, however fast the machine), a
      // second finger lands and wanders off; the soap stays with the first.
      await waitGameTime(page, (await gameTime(page)) + 0.3);
      await fingers.press(2, { x: 40, y: device.viewport.height - 40 });
      await fingers.slide(2, { x: 80, y: 60 }, 80);
      await fingers.lift(2);
      const soap = await page.evaluate(() => window.__bw.snapshot("Sapunch"));
      const area = await page.evaluate(() => window.__bw.snapshot("Rect"));
      assert.ok(Math.hypot(soap.position[0] - area.position[0], soap.position[1] - area.position[1]) < 1, "the soap is still on the bus ");
      const foam = (await page.evaluate(() => window.__bw.snapshot("Bubble"))).tint[3];
      assert.ok(foam > 0, "foam grows while the soap is held on the bus");
      for (let i = 0; i < 3; ++i) {
        await waitGameTime(page, (await gameTime(page)) + 0.4);
        await sameAsWhole(page, "the wash while the foam grows");
      }
      await artifact(page, device, "wash-foam");
      // Held until the work is done, as a child would.
      await page.waitForFunction(() => window.__bw.snapshot("Bubble").tint[3] >= 1, null, { timeout: 120000, polling: 100 });
      await fingers.lift(1);
      await page.waitForFunction(() => window.__trace.some((l) => l.includes('"routine":"SapunchSet"')), null, { timeout: 60000 });
      assert.equal((await page.evaluate(() => window.__bw.snapshot("Bubble"))).tint[3], 1, "the bus is all foam");
      assert.deepEqual(problems, []);
      await context.close();
    });

    test("a tool held while the phone turns upright and back goes home, never off the screen", async () => {
      const { page, context, problems } = await open(browser, device, "?scene=4&bus=1&trace=1&seed=1");
      await waitGameTime(page, 0.5);
      await tap(page, "#SapunchButtn");
      await waitGameTime(page, 1.8);  // the soap has slid in
      const home = (await page.evaluate(() => window.__bw.snapshot("Sapunch"))).position;
      const fingers = new Fingers(await context.newCDPSession(page));
      await fingers.press(1, await point(page, "Sapunch"));
      await fingers.slide(1, await point(page, "Rect"), 200);
      await waitGameTime(page, (await gameTime(page)) + 0.3);
      const { width, height } = device.viewport;
      await page.setViewportSize({ width: height, height: width });
      await fingers.slide(1, { x: height / 2, y: width - 20 }, 100);  // near the bottom of the upright screen
      await page.setViewportSize(device.viewport);
      await waitGameTime(page, (await gameTime(page)) + 1.5);
      const soap = (await page.evaluate(() => window.__bw.snapshot("Sapunch"))).position;
      const at = await point(page, "Sapunch");
      assert.ok(at.x > 0 && at.x < width && at.y > 0 && at.y < height, `the soap is on the screen: ${JSON.stringify(at)}`);
      assert.ok(Math.hypot(soap[0] - home[0], soap[1] - home[1]) < 0.05, `the soap went home: ${soap} against ${home}`);
      await fingers.lift(1);
      assert.deepEqual(problems, []);
      await context.close();
    });

    test("every scene drawn only where it changes looks as when drawn whole", { timeout: 600000 }, async () => {
      for (let scene = 0; scene <= 12; ++scene) {
        const { page, context, problems } = await open(browser, device, `?scene=${scene}&bus=1&seed=1&renderer=2d`);
        for (let t = 0.25; t <= 3; t += 0.25) {
          await waitGameTime(page, t);
          await sameAsWhole(page, `scene ${scene} at ${t} s`);
        }
        assert.deepEqual(problems, []);
        await context.close();
      }
    });

    test("a whole scripted playthrough reaches the school run", { timeout: 600000 }, async () => {
      const { page, context, problems } = await open(browser, device, `?script=${PLAYTHROUGH}&trace=1&seed=7&ads=off`);
      await page.waitForFunction(() => window.__stats.done, null, { timeout: 590000, polling: 250 });
      assert.equal(await page.evaluate(() => window.__stats.exitCode), 0);
      const lines = await page.evaluate(() => window.__trace);
      const events = lines.map((l) => JSON.parse(l));
      assert.deepEqual(scenesOf(events), [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
      assert.equal(events[events.length - 1].event, "end");
      assert.ok(!events.some((e) => e.event === "error"));
      await page.waitForFunction(() => window.__stats.firstFrame !== null);
      await page.waitForTimeout(300);  // the school run's art has loaded
      await artifact(page, device, "school-run");
      traces[device.name] = lines;
      assert.deepEqual(problems, []);
      await context.close();
    });

    test("after one visit the game starts with the network cut", async () => {
      const first = await open(browser, device, "?seed=1");
      const { page, context } = first;
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await context.setOffline(true);
      await page.reload();
      await firstFrame(page);
      assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the offline copy serves the page");
      await waitGameTime(page, 1);
      assert.equal(await page.evaluate(() => window.__bw.scene()), 0);
      await artifact(page, device, "offline");
      assert.deepEqual(first.problems, []);
      await context.close();
    });
  });
}

// WebGL2 even where it is drawn in software, as here (the page would choose the 2D canvas), in
// the scenes that show every kind of item: texts, turned and scaled sprites, tints fading, dots.
test("scenes drawn with WebGL look as on the 2D canvas, their textures within their budget", { timeout: 300000 }, async () => {
  for (const scene of [0, 1, 4, 7, 10, 12]) {
    const { page, context, problems } = await open(browser, DEVICES[0], `?scene=${scene}&bus=1&seed=1&renderer=webgl2`);
    assert.equal(await page.evaluate(() => window.__stats.renderer), "webgl2");
    for (const t of [1, 3]) {
      await waitGameTime(page, t);
      await sameAsWhole(page, `scene ${scene} at ${t} s`);
    }
    const bytes = await page.evaluate(() => window.__bw.bitmaps().sprites);
    assert.ok(bytes <= 64 * 1048576, `scene ${scene}: textures of ${bytes} bytes`);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

// A script comes only from the page's own site, and a scripted run opens no link: a link someone
// sends could otherwise play a grown-up's answers and open the store.
test("the page plays only its own scripts, and a scripted run records links without opening them", async () => {
  const device = DEVICES[0];
  const context = await browser.newContext({ viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor, hasTouch: true, isMobile: true });
  await context.addInitScript(() => {
    window.__opened = [];
    window.open = (...args) => void window.__opened.push(args);
  });
  let tabs = 0;
  context.on("page", () => ++tabs);
  const storeLink = "wait 24\ntap #moreGameAction\nwait 1\nparent right\nwait 1\n";
  site.put("/__test/store.script", storeLink);
  for (const query of [`?script=data:text/plain,${encodeURIComponent(storeLink)}&trace=1`, `?script=http://localhost:1/store.script&trace=1`]) {
    const page = await context.newPage();
    await page.goto(site.url + query);
    await page.waitForFunction(() => window.__stats && window.__stats.done, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => window.__stats.exitCode), 2, query);
    assert.match(await page.evaluate(() => document.getElementById("problem").textContent), /script must be a file of this site/);
    assert.deepEqual(await page.evaluate(() => [window.__trace.length, window.__opened.length]), [0, 0], query);
    await page.close();
  }
  const page = await context.newPage();
  await page.goto(site.url + "?script=/__test/store.script&trace=1&seed=1");
  await page.waitForFunction(() => window.__stats && window.__stats.done, null, { timeout: 120000 });
  assert.equal(await page.evaluate(() => window.__stats.exitCode), 0);
  const events = await traceEvents(page);
  assert.deepEqual(events.filter((e) => e.event === "gate").map((e) => e.state), ["opened", "passed"]);
  assert.match(events.find((e) => e.event === "url").url, /^https:\/\/play\.google\.com\//);
  assert.deepEqual([await page.evaluate(() => window.__opened.length), tabs], [0, 3], "no link opened, no tab but the three pages");
  await context.close();
});

// The game in one page for a long while: the heap it uses must not grow from one pass to the next.
test(`the whole playthrough ${LOOPS} times in one page leaves the wasm heap as the first pass did`, { timeout: 1800000 }, async (t) => {
  const device = DEVICES[0];
  const context = await browser.newContext({ viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor, hasTouch: true, isMobile: true });
  // The heap is read as each pass's game state line (the script's "state") reaches the trace, back at the title: the page
  // runs hundreds of scripted frames between two animation frames, too many to look in between.
  await context.addInitScript(() => {
    window.__heaps = [];
    let lines;
    Object.defineProperty(window, "__trace", {
      configurable: true,
      get: () => lines,
      set(array) {
        lines = array;
        const push = array.push.bind(array);
        array.push = (line) => {
          if (line.includes('"event":"game"') && window.__bw.scene() === 0) window.__heaps.push({ ...window.__bw.heap(), bitmaps: window.__bw.bitmaps() });
          return push(line);
        };
      },
    });
  });
  const { page, problems } = await open(browser, device, `?script=${LOOPED}&trace=1&seed=7&ads=off`, { context });
  // The renderer's memory as each pass comes home, from the kernel, after a garbage collection.
  const cdp = await context.newCDPSession(page);
  const renderer = [];
  while (!(await page.evaluate(() => window.__stats.done))) {
    await page.waitForTimeout(250);
    if ((await page.evaluate(() => window.__heaps.length)) <= renderer.length) continue;
    await cdp.send("HeapProfiler.collectGarbage");
    renderer.push(await rendererBytes(browser));
  }
  assert.equal(await page.evaluate(() => window.__stats.exitCode), 0);
  const heaps = await page.evaluate(() => window.__heaps);
  t.diagnostic("heap in use after each pass (bytes): " + heaps.map((h) => h.used).join(", ") +
    "; of it drawing text kept: " + heaps.map((h) => h.art).join(", ") + "; heap size " + heaps.map((h) => h.size).join(", ") +
    "; sprite bitmaps " + heaps.map((h) => h.bitmaps.sprites).join(", ") + "; renderer " + renderer.join(", "));
  assert.equal(heaps.length, LOOPS, "every pass went home to the title");
  // A scripted pass draws only some frames, so each pass first draws a few sprites the last did
  // not and keeps their drawing text (bounded by the art): the rest of the heap must stay put.
  const rest = (h) => h.used - h.art;
  const first = heaps[0];
  for (const h of heaps.slice(1)) {
    assert.ok(rest(h) <= rest(first) + 64 * 1024, `the heap beside the drawings grew from ${rest(first)} to ${rest(h)} bytes`);
    assert.equal(h.size, first.size, "the heap did not grow");
  }
  // Bitmaps of scenes left behind are let go: what is held is bounded however long the game
  // runs. (How much of it is there at a given line depends on how many frames the machine drew
  // of the scenes just left: a scripted run plays far faster than it draws.)
  for (const h of heaps) assert.ok(h.bitmaps.sprites <= 64 * 1048576, `sprite bitmaps ${h.bitmaps.sprites} bytes`);
  // The renderer as a whole (its caches warm in the first pass; the canvases' pixels live there).
  if (renderer.length === LOOPS && renderer[0] > 0)
    for (const r of renderer.slice(1)) assert.ok(r <= renderer[0] * 1.2, `the renderer grew from ${renderer[0]} to ${r} bytes`);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the playthrough's trace is the same on every screen and in the headless runner", (t) => {
  const phone = traces.phone, tablet = traces.tablet;
  assert.ok(phone && tablet, "both playthroughs ran");
  assert.deepEqual(tablet, phone);
  if (!NATIVE) return t.diagnostic("no desktop build given: compared the two screens only");
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "bw-web-")), "playthrough.script");
  fs.writeFileSync(file, playthroughScript());
  const native = execFileSync(NATIVE, ["--headless", "--seed", "7", "--ads", "off", "--script", file, "--trace", "-"], { encoding: "utf8" });
  fs.rmSync(path.dirname(file), { recursive: true });
  const theirs = native.trim().split("\n");
  assert.equal(phone.length, theirs.length, "as many trace lines");
  phone.forEach((line, i) => sameEvent(JSON.parse(line), JSON.parse(theirs[i]), `line ${i + 1}`));
});

// The same event, numbers allowed the last digits that two maths libraries may round apart.
function sameEvent(a, b, where) {
  if (typeof a === "number" && typeof b === "number") {
    assert.ok(Math.abs(a - b) <= 1e-4 * Math.max(1, Math.abs(a)), `${where}: ${a} against ${b}`);
  } else if (a && b && typeof a === "object" && typeof b === "object") {
    assert.deepEqual(Object.keys(a), Object.keys(b), where);
    for (const k of Object.keys(a)) sameEvent(a[k], b[k], `${where}.${k}`);
  } else {
    assert.equal(a, b, where);
  }
}
