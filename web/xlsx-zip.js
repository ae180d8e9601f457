// The workbook's parts (SheetPartsWriter's XML, chunk by chunk) zipped into a Blob in the
// browser: each part deflated through CompressionStream as its chunks come, its CRC-32 counted
// on the way, the compressed chunks kept as they are for the Blob, never joined into one
// string. Plain zip without ZIP64: a part or the whole file beyond 4 GiB is refused.
//
//   const zip = new XlsxZip();
//   zip.begin("xl/worksheets/sheet1.xml");   // a part, by its path in the package
//   zip.write(bytes);                        // Uint8Array (copied: a view of WebAssembly's
//   zip.write(text);                         // memory may be reused at once) or a string
//   zip.end();
//   await zip.ready();                       // optional, between slices: lets the deflater
//                                            // catch up, so raw chunks do not pile up
//   const blob = await zip.finish();         // rejects with an Error saying what went wrong
//
// begin, write and end are synchronous, so a C++ PartSink can call them from WebAssembly;
// they throw only when called out of order. Any later failure (deflate, size) is kept and
// given by finish().
"use strict";

((global) => {
  const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  // Zip's sizes and offsets are 32 bits; 0xFFFFFFFF itself would announce ZIP64.
  const ZIP32_LIMIT = 0xfffffffe;
  const UTF8_NAMES = 0x0800; // general purpose flag: the names are UTF-8
  const DEFLATE = 8;
  const VERSION = 20; // zip 2.0: deflate

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(crc, bytes) {
    let c = ~crc;
    for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return ~c >>> 0;
  }

  // MS-DOS time and date, as zip keeps them (local time, two-second steps, from 1980).
  function dosTime(date) {
    const year = Math.min(Math.max(date.getFullYear(), 1980), 2107);
    return {
      time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
      date: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
    };
  }

  function tooLarge(limit) {
    return new Error(`the workbook would be larger than ${
        limit >= ZIP32_LIMIT
            ? "4 GiB"
            : limit + " bytes"}, more than a plain zip holds: export fewer valves`);
  }

  class XlsxZip {
    // `date`: the parts' time stamp. `limit`: the largest size of a part and of the file,
    // zip's 32-bit fields unless a smaller one is given.
    constructor({date = new Date(), limit = ZIP32_LIMIT} = {}) {
      this.stamp = dosTime(date);
      this.limit = Math.min(limit, ZIP32_LIMIT);
      this.parts = [];
      this.current = null;
      this.failure = null;
      this.finished = false;
      this.encoder = new TextEncoder();
    }

    begin(name) {
      if (this.finished) throw new Error("XlsxZip: begin after finish");
      if (this.current)
        throw new Error(`XlsxZip: begin "${name}" before the end of "${this.current.name}"`);
      const part =
          {name: this.encoder.encode(name), crc: 0, size: 0, compressedSize: 0, chunks: []};
      this.current = part;
      let stream;
      try {
        stream = new CompressionStream("deflate-raw");
      } catch (error) {
        // An older browser: said by finish(), the sink's calls go on harmlessly.
        part.writer = {
          write: async () => {},
          close: async () => {},
          abort: async () => {},
          ready: Promise.resolve()
        };
        this.fail(new Error(`this browser cannot compress a workbook (${error.message || error})`));
        return;
      }
      part.writer = stream.writable.getWriter();
      part.done = this.collect(part, stream.readable.getReader());
      this.parts.push(part);
    }

    write(data) {
      const part = this.current;
      if (!part) throw new Error("XlsxZip: write outside a part");
      if (this.failure) return;
      const bytes = typeof data === "string" ? this.encoder.encode(data) : data.slice();
      part.size += bytes.length;
      if (part.size > this.limit) {
        this.fail(tooLarge(this.limit));
        return;
      }
      part.crc = crc32(part.crc, bytes);
      part.writer.write(bytes).catch((error) => this.fail(error));
    }

    end() {
      const part = this.current;
      if (!part) throw new Error("XlsxZip: end outside a part");
      this.current = null;
      part.writer.close().catch((error) => this.fail(error));
    }

    // Resolves once the part being written has room for more, its chunks deflated.
    async ready() {
      if (this.current && !this.failure) await this.current.writer.ready.catch(() => {});
    }

    async collect(part, reader) {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) return;
        part.chunks.push(value);
        part.compressedSize += value.length;
      }
    }

    fail(error) {
      if (this.failure) return;
      this.failure = error instanceof Error ? error : new Error(String(error));
      for (const part of this.parts) part.writer.abort(this.failure).catch(() => {});
    }

    async finish() {
      if (this.current) throw new Error(`XlsxZip: finish before the end of "${this.current.name}"`);
      this.finished = true;
      const settled = await Promise.allSettled(this.parts.map((part) => part.done));
      if (this.failure) throw this.failure;
      const refused = settled.find((result) => result.status === "rejected");
      if (refused) throw new Error(`the workbook could not be compressed: ${refused.reason}`);

      const pieces = [];
      const central = [];
      let offset = 0;
      for (const part of this.parts) {
        if (part.compressedSize > this.limit) throw tooLarge(this.limit);
        const header = this.header(part, false, 0);
        pieces.push(header, ...part.chunks);
        central.push(this.header(part, true, offset));
        offset += header.length + part.compressedSize;
        if (offset > this.limit) throw tooLarge(this.limit);
      }
      const centralSize = central.reduce((sum, h) => sum + h.length, 0);
      const end = new DataView(new ArrayBuffer(22));
      if (offset + centralSize + end.byteLength > this.limit || this.parts.length > 0xffff)
        throw tooLarge(this.limit);
      end.setUint32(0, 0x06054b50, true);
      end.setUint16(8, this.parts.length, true);
      end.setUint16(10, this.parts.length, true);
      end.setUint32(12, centralSize, true);
      end.setUint32(16, offset, true);
      return new Blob([...pieces, ...central, end.buffer], {type: XLSX_TYPE});
    }

    // A part's local header, or its central directory entry (at `offset`), with its name.
    header(part, inCentral, offset) {
      const fixed = inCentral ? 46 : 30;
      const bytes = new Uint8Array(fixed + part.name.length);
      const view = new DataView(bytes.buffer);
      let at = 0;
      const u16 = (v) => {
        view.setUint16(at, v, true);
        at += 2;
      };
      const u32 = (v) => {
        view.setUint32(at, v, true);
        at += 4;
      };
      u32(inCentral ? 0x02014b50 : 0x04034b50);
      if (inCentral) u16(VERSION); // made by: MS-DOS attributes
      u16(VERSION);
      u16(UTF8_NAMES);
      u16(DEFLATE);
      u16(this.stamp.time);
      u16(this.stamp.date);
      u32(part.crc);
      u32(part.compressedSize);
      u32(part.size);
      u16(part.name.length);
      u16(0); // extra field
      if (inCentral) {
        u16(0); // comment
        u16(0); // disk
        u16(0); // internal attributes
        u32(0); // external attributes
        u32(offset);
      }
      bytes.set(part.name, fixed);
      return bytes;
    }
  }

  // The zip's CRC-32, running over chunks from 0: the index worker checks the parts it
  // inflates by it too.
  XlsxZip.crc32 = crc32;
  global.XlsxZip = XlsxZip;
})(typeof globalThis !== "undefined" ? globalThis : self);
