// Keeps the page working offline once it has been loaded: every file it is
// made of is kept in a cache and given from there when the network cannot
// give it. Online the network comes first, so a page served anew is the one
// that runs, and the cache follows it.
"use strict";

const cacheName = "molvane";
const files = [
  "./",
  "index.html",
  "page.js",
  "molvane.js",
  "molvane.wasm",
  "manifest.json",
  "icons/16x16/molvane.png",
  "icons/32x32/molvane.png",
  "icons/48x48/molvane.png",
  "icons/64x64/molvane.png",
  "icons/128x128/molvane.png",
  "icons/256x256/molvane.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          // The page's address with its query ("?size=...") is the same page.
          const key = request.mode === "navigate" ? new URL(request.url).pathname : request;
          caches.open(cacheName).then((cache) => cache.put(key, copy));
        }
        return response;
      })
      .catch(() =>
        caches.match(request, { ignoreSearch: true }).then((found) => {
          if (found) return found;
          if (request.mode === "navigate") return caches.match("index.html");
          return Response.error();
        }),
      ),
  );
});
