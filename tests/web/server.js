// A tiny static server for the browser tests: the built site from disk, plus files a test
// hands it in memory (a script made for one run) under /__test/. Listens on 127.0.0.1 only.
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

function start(root) {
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
    server.listen(0, "127.0.0.1", () => {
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
