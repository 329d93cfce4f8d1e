// The service worker: keeps one build of the site in a cache of its own, so
// that after one visit the game starts without the server. The build script
// writes the build's name (a hash of its files) and its file list below; a
// new build is a new worker with a new cache, which waits until no page of
// the old build is open (or the page's "Update" asks it to take over), so a
// page never mixes files of two builds. Older caches go when it takes over.
'use strict';
var build = 'BUILD-NAME';
var files = ['FILE-LIST'];
var cacheName = 'verbora-' + build;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    // From the server, never from the browser's HTTP cache.
    return Promise.all(files.map(function (file) {
      return fetch(new Request(file, { cache: 'reload' })).then(function (response) {
        if (!response.ok) throw new Error(file + ': ' + response.status);
        return cache.put(file, response);
      });
    }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.map(function (name) {
      if (name.indexOf('verbora-') === 0 && name !== cacheName) return caches.delete(name);
      return null;
    }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take over') event.waitUntil(self.skipWaiting());
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    var lookup = request.mode === 'navigate' ? 'index.html' : request;
    return cache.match(lookup, { ignoreSearch: true }).then(function (found) {
      return found || fetch(request);
    });
  }));
});
