// Keeps the site's few files so that the page works offline after its first visit. Each
// build names its own store (the digest of the files), so a new version served is a new
// worker: it stores the new files, takes over, and drops the old store. A page asks it which
// build it holds, to say when that is newer than the page itself.
"use strict";

const BUILD = "@BUILD@";
const STORE = "orvane-selector-@VERSION@";
const FILES = @FILES@;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const store = await caches.open(STORE);
    // From the server, not from the browser's own cache, which may hold the old version.
    await store.addAll(FILES.map((file) => new Request(file, { cache: "reload" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("orvane-selector-") && name !== STORE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The site's own files from the store; anything else (the update page in its frame) is the
// network's. The site's folder itself is its index.html.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
    return;
  const file = url.pathname === scope.pathname ? "index.html" : url.pathname.slice(scope.pathname.length);
  if (!FILES.includes(file)) return;
  event.respondWith((async () => {
    const stored = await caches.match(new URL(file, scope).href, { cacheName: STORE });
    return stored || fetch(request);
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "build?" && event.source) event.source.postMessage({ build: BUILD });
});
