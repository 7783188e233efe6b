// Keeps every file of the game, so that after the first visit it starts with no network at all.
// The build (tools/web_site.py) writes the list of files and names the cache after their
// contents: a new build is a new cache, taken into use once no page runs the old one (the files
// of one build never mix).
"use strict";
const CACHE = "busworkshop-__VERSION__";
const FILES = ["./", /*__ASSETS__*/];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("busworkshop-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

// The cached copy first; the network only for what the site does not hold (a test's script).
// The page's own address is found whatever options its query carries.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      const hit = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
      return hit || fetch(request);
    }),
  );
});
