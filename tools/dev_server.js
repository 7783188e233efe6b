// The development server of the browser version, the one `tools/web` serves the site with and
// the browser tests load it from, so that what a developer sees is what is measured: the built
// site from disk, cross-origin isolated, plus files a test hands it in memory (a script made for
// one run). Listens on 127.0.0.1 only.
//   node tools/dev_server.js SITE_DIR [PORT]     PORT 0 (the default) picks a free one; the
//                                                address is printed on the first line
"use strict";
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".webp": "image/webp",
  ".svg": "image/svg+xml",
  ".otf": "font/otf",
  ".woff2": "font/woff2",
  ".script": "text/plain; charset=utf-8",
};

// Cross-origin isolated, so that the page's clock reads to a few microseconds instead of a
// tenth of a millisecond: a frame's work is often less than that.
const ISOLATED = { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" };

function start(root, port = 0) {
  const extra = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let name = decodeURIComponent(url.pathname);
    if (extra.has(name)) {
      res.writeHead(200, { "Content-Type": TYPES[path.extname(name)] || "text/plain", "Cache-Control": "no-cache", ...ISOLATED });
      res.end(extra.get(name));
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache", ...ISOLATED });
      res.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(port, "127.0.0.1", () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        put: (name, body) => extra.set(name, body),
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();
        }),
      });
    });
  });
}

module.exports = { start };

if (require.main === module) {
  const [root, port = "0"] = process.argv.slice(2);
  if (!root || !/^\d+$/.test(port) || Number(port) > 65535) {
    console.error("usage: node tools/dev_server.js SITE_DIR [PORT]");
    process.exit(2);
  }
  start(path.resolve(root), Number(port)).then((site) => {
    console.log(`School Bus Workshop: ${site.url}  (Ctrl+C stops)`);
  });
}
