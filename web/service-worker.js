// Keeps the site's few files so that the page works offline after its first visit. Each
// build names its own store (the digest of the files), so a new version served is a new
// worker: it stores the new files, takes over, and drops the old store.
"use strict";

const BUILD = "@BUILD@";
const STORE = "orvane-selector-@VERSION@";
const FILES = JSON.parse("@FILES@"); // the site's files, written in by web_app.py

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const store = await caches.open(STORE);
    // From the server, not from the browser's own cache, which may hold the old version.
    await store.addAll(FILES.map((file) => new Request(file, {cache: "reload"})));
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
  if (request.method !== "GET" || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname))
    return;
  const file =
      url.pathname === scope.pathname ? "index.html" : url.pathname.slice(scope.pathname.length);
  if (!FILES.includes(file)) return;
  event.respondWith((async () => {
    const stored = await caches.match(new URL(file, scope).href, {cacheName: STORE});
    return stored || fetch(request);
  })());
  if (file === "index.html") event.waitUntil(lookForNewerPage());
});

// The build a page carries, as assemble.py writes it into the page's data.
const buildOf = (page) => (/"build":"([0-9A-Za-z]+)"/.exec(page) || [])[1] || null;
const pageAddress = () => new URL("index.html", self.registration.scope).href;

async function storedBuild() {
  const stored = await caches.match(pageAddress(), {cacheName: STORE});
  return (stored && buildOf(await stored.text())) || BUILD;
}

// A site may have been given a new index.html without its worker: the page behind the stored
// one is asked for (from the server, unless it has not changed) at each visit, and a newer one
// is stored and announced.
async function lookForNewerPage() {
  let response;
  try {
    response = await fetch(pageAddress(), {cache: "no-cache"});
  } catch (_) {
    return; // offline: the stored page goes on
  }
  if (!response.ok) return;
  const build = buildOf(await response.clone().text());
  if (!build || build === await storedBuild()) return;
  await (await caches.open(STORE)).put(pageAddress(), response);
  for (const client of await self.clients.matchAll({type: "window"})) client.postMessage({build});
}

// A page asks which build the store holds, to say when that is newer than the page itself.
self.addEventListener("message", (event) => {
  if (event.data === "build?" && event.source)
    event.waitUntil(storedBuild().then((build) => event.source.postMessage({build})));
});
