// The index worker's own code (a stand-in until the index is read here): its global has the
// page's module as indexModule once indexModuleReady settles.
"use strict";
indexModuleReady.then(
  () => postMessage({ type: "ready", texts: {} }),
  (error) => postMessage({ type: "failed", message: String(error) }));
