// Loaded into node (node --require) by the tests that run the page's zip code there. Browsers
// and newer node compress "deflate-raw" through CompressionStream; Debian 12's node 18 refuses
// that format. Only then is the format given, from node's own zlib: the rest stays node's.
"use strict";
const zlib = require("node:zlib");
const {Duplex} = require("node:stream");

const Native = globalThis.CompressionStream;
const nativeTakes = (format) => {
  try {
    new Native(format);
    return true;
  } catch { return false; }
};
if (!Native || !nativeTakes("deflate-raw")) {
  globalThis.CompressionStream = class CompressionStream {
    constructor(format) {
      if (format !== "deflate-raw") {
        if (!Native) throw new TypeError(`CompressionStream: no format "${format}" in this node`);
        return new Native(format);
      }
      const {readable, writable} = Duplex.toWeb(zlib.createDeflateRaw());
      this.readable = readable;
      this.writable = writable;
    }
  };
}
