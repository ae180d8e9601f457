// The page's instrument index, read and judged in a worker so that the page stays responsive
// over a long file: the index library (IndexBindings.cpp) reads the chosen File a slice at a
// time through FileReaderSync; a workbook's parts are inflated here first with the browser's
// DecompressionStream. The messages it takes and gives are the page's index protocol.
"use strict";

(() => {
  const SLICE_VALVES = 4000; // judged between two turns of the event loop
  const EXPORT_VALVES = 20000; // written into one part of an exported Blob

  let module = null;
  let reading = 0; // counts the files chosen: a reading goes on while it is the latest
  let cancelled = false;

  const call = (name, returns, types, args) => module.ccall(name, returns, types, args);
  const json = (name, types = [], args = []) => JSON.parse(call(name, "string", types, args));
  const utf8Length = (text) => module.lengthBytesUTF8(text);
  // A turn of the event loop, for the page's requests to get in between two slices: through a
  // channel of our own, as setTimeout waits 4 ms at each turn once its calls nest.
  const turns = new MessageChannel();
  const turnsWaiting = [];
  turns.port1.onmessage = () => turnsWaiting.shift()();
  const turn = () => new Promise((resolve) => {
    turnsWaiting.push(resolve);
    turns.port2.postMessage(null);
  });

  // The bytes of a part, checked as they inflate: never more than its stated size (a zip
  // bomb stops there), and the stated size and CRC-32 exactly at its end.
  async function inflatePart(file, need) {
    let bytes = file.slice(need.data, need.data + need.stored).stream();
    if (need.method === 8) bytes = bytes.pipeThrough(new DecompressionStream("deflate-raw"));
    const reader = bytes.getReader();
    const chunks = [];
    let size = 0;
    let crc = 0; // XlsxZip.crc32 (xlsx-zip.js, ahead of this script in the worker)
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > need.size) {
          reader.cancel().catch(() => {});
          throw new Error(need.overgrown);
        }
        crc = XlsxZip.crc32(crc, value);
        chunks.push(value);
      }
    } catch (error) {
      if (error.message === need.overgrown) throw error;
      throw new Error(need.broken);
    }
    if (size !== need.size) throw new Error(need.short);
    if (crc !== need.crc) throw new Error(need.badCrc);
    return new Blob(chunks);
  }

  // Opens the File in the index library: a workbook (its parts inflated as the reader asks
  // for them) or a text. The library's message when it cannot.
  async function openFile(file, encoding, sheet) {
    module.indexInput = { file, parts: new Map() };
    const workbook = call("index_is_workbook", "number", ["number"], [file.size]);
    if (workbook < 0) return "the file cannot be read";
    if (workbook === 0) {
      const opened = json("index_open_text", ["number", "string"], [file.size, encoding]);
      return opened.failed ?? null;
    }
    for (;;) {
      const opened = json("index_open_workbook", ["number", "string"], [file.size, sheet]);
      if (!opened.need) return opened.failed ?? null;
      if (module.indexInput.parts.has(opened.need.name)) return `${opened.need.name}: cannot be read`;
      module.indexInput.parts.set(opened.need.name, await inflatePart(file, opened.need));
    }
  }

  function counts(state) {
    return { valves: state.valves, suitable: state.suitable, none: state.none, errors: state.errors };
  }

  // Every answer about a file carries the id its "open" came with, so that the page can tell
  // a late answer about an earlier file from one about the file it shows.
  let openedId;

  async function open(message) {
    const mine = reading;
    const opened = message.id;
    cancelled = false;
    let failure;
    try {
      failure = await openFile(message.file, message.encoding || "detect", message.sheet || "");
    } catch (error) {
      failure = error.message;
    }
    if (mine !== reading) return; // a later file was chosen meanwhile
    if (failure) {
      postMessage({ type: "failed", opened, message: failure });
      return;
    }
    for (;;) {
      const state = json("index_read", ["number"], [cancelled ? 0 : SLICE_VALVES]);
      if (state.failed) {
        postMessage({ type: "failed", opened, message: state.failed });
        return;
      }
      if (state.finished || cancelled) {
        postMessage({
          type: "done", opened, ...counts(state), reading: state.reading, readError: state.readError,
          lastLine: state.lastLine, cancelled: !state.finished,
        });
        return;
      }
      postMessage({
        type: "progress", opened, ...counts(state), bytesRead: state.bytesRead, size: state.size,
        reading: state.reading, rowWord: state.rowWord, headerLine: state.headerLine,
      });
      await turn(); // "cancel", "view" and the rest get in here
      if (mine !== reading) return;
    }
  }

  const shown = (message) => [message.filter || "all", message.search || "", utf8Length(message.search || "")];

  function view(message) {
    const answer = json("index_view", ["string", "string", "number", "number", "number"],
                        [...shown(message), message.first || 0, message.count || 0]);
    postMessage({ type: "rows", id: message.id, total: answer.total, first: answer.first, rows: answer.rows });
  }

  function valve(message) {
    const answer = json("index_valve", ["string", "string", "number", "number"], [...shown(message), message.row]);
    if (answer) postMessage({ type: "valve", id: message.id, line: answer.line, values: answer.values });
    else postMessage({ type: "valve", id: message.id, line: 0, values: null });
  }

  async function exportShown(message) {
    if (message.format === "xlsx") return exportWorkbook(message);
    if (call("index_export_begin", "number", ["string", "string", "number"], shown(message)) < 0) {
      postMessage({ type: "exportFailed", id: message.id, message: "The CSV could not be written." });
      return;
    }
    const parts = [];
    do {
      const at = call("index_export_next", "number", ["number"], [EXPORT_VALVES]);
      const size = call("index_export_size", "number", [], []);
      if (size > 0) parts.push(module.HEAPU8.slice(at, at + size));
    } while (call("index_export_pending", "number", [], []));
    postMessage({ type: "export", id: message.id, format: "csv", blob: new Blob(parts, { type: "text/csv" }),
                  name: "index-results.csv" });
  }

  // The shown valves as a workbook: the library writes its parts a slice at a time into an
  // XlsxZip (xlsx-zip.js), which deflates each part as it comes; between slices the zip
  // catches up, so the sheet is never held whole.
  async function exportWorkbook(message) {
    const failed = (why) =>
      postMessage({ type: "exportFailed", id: message.id, message: "The workbook could not be written: " + why });
    module.xlsxZip = new XlsxZip();
    try {
      let state = call("index_workbook_begin", "number", ["string", "string", "number"], shown(message));
      while (state > 0) {
        await module.xlsxZip.ready();
        state = call("index_workbook_next", "number", ["number"], [EXPORT_VALVES]);
      }
      if (state < 0) {
        failed(call("index_workbook_problem", "string", [], []));
        return;
      }
      const blob = await module.xlsxZip.finish();
      postMessage({ type: "export", id: message.id, format: "xlsx", blob, name: "index-results.xlsx" });
    } catch (error) {
      failed(error.message);
    } finally {
      module.xlsxZip = null;
    }
  }

  function handle(message) {
    switch (message.type) {
      case "open": return open(message);
      case "cancel": cancelled = true; return undefined;
      case "view": return view(message);
      case "valve": return valve(message);
      case "export": return exportShown(message);
      default: return undefined;
    }
  }

  // The module: the page's prologue instantiates it here (indexModuleReady settles with it).
  let queue = self.indexModuleReady.then((instance) => {
    module = instance;
    const texts = json("index_texts");
    postMessage({ type: "ready", texts: { headers: texts.headers, filters: texts.filters } });
  });
  self.onmessage = (event) => {
    const message = event.data || {};
    // "cancel" and a new "open" act at once; the rest wait for the module.
    if (message.type === "cancel") { cancelled = true; return; }
    if (message.type === "open") {
      reading++; // the reading under way stops at its next turn
      openedId = message.id;
    }
    queue = queue.then(() => {
      const result = handle(message);
      // A reading runs on by itself: the next message need not wait for it.
      return message.type === "open" ? undefined : result;
    }).catch((error) =>
      postMessage({ type: "failed", opened: openedId, message: String(error && error.message || error) }));
  };
})();
