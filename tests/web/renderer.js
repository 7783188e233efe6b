// The resident memory of a browser's renderers, from the kernel: what the measurements and the
// long-run browser test read (0 for a renderer that cannot be read, as on another machine).
"use strict";
const fs = require("node:fs");

async function rendererBytes(browser) {
  const session = await browser.newBrowserCDPSession();
  const { processInfo } = await session.send("SystemInfo.getProcessInfo");
  await session.detach();
  let bytes = 0;
  for (const p of processInfo.filter((p) => p.type === "renderer")) {
    try {
      bytes += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p.id}/status`, "utf8"))[1]) * 1024;
    } catch (_) {
      /* gone */
    }
  }
  return bytes;
}

module.exports = { rendererBytes };
