// Offline use: the first visit stores every file of this build in a cache of
// its own, and from then on the page, its workers and the examples come from
// there, with or without a network. Cache first, whole builds at a time, so a
// page never mixes the script of one build with the WebAssembly of another.
// A new build has a new service worker (its file list and version are built
// in), which takes over once no page of the old one is open.
export {}; // a module: its declarations stay its own
declare const self: ServiceWorkerGlobalScope;
// Filled in by the build.
declare const TAVRIN_BUILD: string;
declare const TAVRIN_FILES: string[];

const PREFIX = "tavrin-";
const CACHE = PREFIX + TAVRIN_BUILD;

self.addEventListener("install", (event) => {
  // "./" as well: the page is usually asked for by its folder's address.
  // Each file is checked with the server ("no-cache"), so that a copy the
  // browser kept from the previous build never enters this build's cache;
  // an unchanged one costs a "304 Not Modified".
  const requests = ["./", ...TAVRIN_FILES].map((file) => new Request(file, { cache: "no-cache" }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
      }
      // The first visit's page is served by the network; from now on this
      // worker answers it too.
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      // The query never selects another file here (a reload may add one).
      const cached = await cache.match(request, { ignoreSearch: true });
      return cached ?? fetch(request);
    })(),
  );
});
