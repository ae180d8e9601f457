// The page's instrument index, read and judged in a worker so that the page stays responsive
// over a long file: the index library (IndexBindings.cpp) reads the chosen File a slice at a
// time through FileReaderSync; a workbook's parts are inflated here first with the browser's
// DecompressionStream. The messages it takes and gives are the page's index protocol
// (index-protocol.js).
"use strict";

(() => {
  const SLICE_VALVES = 4000;   // judged between two turns of the event loop
  const EXPORT_VALVES = 20000; // written into one part of an exported Blob

  const Protocol = Orvane.indexProtocol; // index-protocol.js, ahead of this script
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
        const {done, value} = await reader.read();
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
    module.indexInput = {file, parts : new Map()};
    const workbook = call("index_is_workbook", "number", ["number"], [file.size]);
    if (workbook < 0) return "the file cannot be read";
    if (workbook === 0) {
      const opened = json("index_open_text", ["number", "string"], [file.size, encoding]);
      return opened.failed ?? null;
    }
    for (;;) {
      const opened = json("index_open_workbook", ["number", "string"], [file.size, sheet]);
      if (!opened.need) return opened.failed ?? null;
      if (module.indexInput.parts.has(opened.need.name))
        return `${opened.need.name}: cannot be read`;
      module.indexInput.parts.set(opened.need.name, await inflatePart(file, opened.need));
    }
  }

  function counts(state) {
    return {valves: state.valves, suitable: state.suitable, none: state.none, errors: state.errors};
  }

  // Answers, each checked against the protocol before it goes.
  const post = (answer) => postMessage(Protocol.answer(answer));

  // The open whose file the library holds (0: none), and the open being read.
  let held = 0;
  let readingId = 0;

  // Opens the file; the reading then runs on by itself, a slice at a time, and the requests
  // that came after the open are taken once the file is open.
  async function open(message) {
    const mine = reading;
    const id = message.id;
    held = 0;
    let failure;
    try {
      failure = await openFile(message.file, message.encoding || "detect", message.sheet || "");
    } catch (error) { failure = error.message; }
    if (mine !== reading) return; // a later file was chosen meanwhile
    if (failure) {
      post({type: "failed", id, message: failure});
      return;
    }
    held = id;
    readOn(id, mine).catch((error) => {
      if (mine === reading) post({type: "failed", id, message: String(error?.message ?? error)});
    });
  }

  async function readOn(id, mine) {
    for (;;) {
      const state = json("index_read", ["number"], [cancelled ? 0 : SLICE_VALVES]);
      if (state.failed) {
        post({type: "failed", id, message: state.failed});
        return;
      }
      if (state.finished || cancelled) {
        post({
          type: "done",
          id,
          ...counts(state),
          reading: state.reading,
          readError: state.readError,
          lastLine: state.lastLine,
          cancelled: !state.finished,
        });
        return;
      }
      post({
        type: "progress",
        id,
        ...counts(state),
        bytesRead: state.bytesRead,
        size: state.size,
        reading: state.reading,
        rowWord: state.rowWord,
        headerLine: state.headerLine,
      });
      await turn(); // "cancel", "view" and the rest get in here
      if (mine !== reading) return;
    }
  }

  // The valves a request is about, as the library's calls take them; refused when the file
  // it is about is not the one the library holds.
  function shown(message) {
    if (message.opened !== held) throw new Error("that file is no longer open");
    const search = message.search;
    return [
      message.filter, search, utf8Length(search), message.sort.column,
      message.sort.descending ? 1 : 0
    ];
  }
  const ShownTypes = ["string", "string", "number", "number", "number"];

  function view(message) {
    const answer = json("index_view", [...ShownTypes, "number", "number"],
                        [...shown(message), message.first, message.count]);
    post({
      type: "rows",
      id: message.id,
      total: answer.total,
      first: answer.first,
      rows: answer.rows
    });
  }

  function valve(message) {
    const answer = json("index_valve", [...ShownTypes, "number"], [...shown(message), message.row]);
    post({type: "valve", id: message.id, line: answer?.line ?? 0, values: answer?.values ?? null});
  }

  // Every shown row's cells, in their order: for Copy all rows and the report.
  function cells(message) {
    const asked = shown(message);
    const rows = [];
    for (;;) {
      const answer = json("index_view", [...ShownTypes, "number", "number"],
                          [...asked, rows.length, EXPORT_VALVES]);
      for (const row of answer.rows) rows.push(row);
      if (answer.rows.length === 0 || rows.length >= answer.total) break;
    }
    post({type: "cells", id: message.id, rows});
  }

  async function exportShown(message) {
    if (message.format === "xlsx") return exportWorkbook(message);
    if (call("index_export_begin", "number", ShownTypes, shown(message)) < 0)
      throw new Error("The CSV could not be written.");
    const parts = [];
    do {
      const at = call("index_export_next", "number", ["number"], [EXPORT_VALVES]);
      const size = call("index_export_size", "number", [], []);
      if (size > 0) parts.push(module.HEAPU8.slice(at, at + size));
    } while (call("index_export_pending", "number", [], []));
    post({type: "export", id: message.id, blob: new Blob(parts, {type: "text/csv"})});
  }

  // The shown valves as a workbook: the library writes its parts a slice at a time into an
  // XlsxZip (xlsx-zip.js), which deflates each part as it comes; between slices the zip
  // catches up, so the sheet is never held whole.
  async function exportWorkbook(message) {
    const asked = shown(message);
    module.xlsxZip = new XlsxZip();
    try {
      let state = call("index_workbook_begin", "number", ShownTypes, asked);
      while (state > 0) {
        await module.xlsxZip.ready();
        state = call("index_workbook_next", "number", ["number"], [EXPORT_VALVES]);
      }
      if (state < 0) throw new Error(call("index_workbook_problem", "string", [], []));
      const blob = await module.xlsxZip.finish();
      post({type: "export", id: message.id, blob});
    } finally { module.xlsxZip = null; }
  }

  // --- the cabinet plan of the file read ------------------------------------------------
  // Refused when the file it is about is not the one the library holds.
  function heldFile(message) {
    if (message.opened !== held) throw new Error("that file is no longer open");
  }

  function plan(message) {
    heldFile(message);
    const answer = json("index_plan");
    if (answer.failed) throw new Error(answer.failed);
    post({
      type: "plan",
      id: message.id,
      summary: answer.summary,
      billHeader: answer.billHeader,
      valvesHeader: answer.valvesHeader,
      bill: answer.bill,
      valves: answer.valves
    });
  }

  function planView(message) {
    heldFile(message);
    const answer = json("index_plan_view", ["number", "number"], [message.first, message.count]);
    if (answer.failed) throw new Error(answer.failed);
    post({
      type: "rows",
      id: message.id,
      total: answer.total,
      first: answer.first,
      rows: answer.rows
    });
  }

  function planValve(message) {
    heldFile(message);
    const answer = json("index_plan_valve", ["number"], [message.row]);
    post({type: "valve", id: message.id, line: answer?.line ?? 0, values: answer?.values ?? null});
  }

  // The plan as the command line writes it: a CSV a part at a time, or a workbook's parts
  // into an XlsxZip as the results workbook goes.
  async function planExport(message) {
    heldFile(message);
    if (message.format === "xlsx") {
      module.xlsxZip = new XlsxZip();
      try {
        let state = call("index_plan_workbook_begin", "number", [], []);
        while (state > 0) {
          await module.xlsxZip.ready();
          state = call("index_plan_workbook_next", "number", ["number"], [EXPORT_VALVES]);
        }
        if (state < 0) throw new Error(call("index_workbook_problem", "string", [], []));
        post({type: "export", id: message.id, blob: await module.xlsxZip.finish()});
      } finally { module.xlsxZip = null; }
      return;
    }
    if (call("index_plan_export_begin", "number", [], []) < 0)
      throw new Error("The CSV could not be written.");
    const parts = [];
    do {
      const at = call("index_plan_export_next", "number", ["number"], [EXPORT_VALVES]);
      const size = call("index_export_size", "number", [], []);
      if (size > 0) parts.push(module.HEAPU8.slice(at, at + size));
    } while (call("index_export_pending", "number", [], []));
    post({type: "export", id: message.id, blob: new Blob(parts, {type: "text/csv"})});
  }

  const Handlers = {
    open,
    view,
    valve,
    cells,
    export: exportShown,
    plan,
    planview: planView,
    planvalve: planValve,
    planexport: planExport,
  };

  // The module: the page's prologue instantiates it here (indexModuleReady settles with it).
  let queue = self.indexModuleReady.then((instance) => {
    module = instance;
    const texts = json("index_texts");
    post({type: "ready", texts: {headers: texts.headers, filters: texts.filters}});
  });

  // Requests are taken one at a time, in the order they came; an open holds the rest back
  // only until its file is open. A request that fails is refused, by its id: it alone.
  self.onmessage = (event) => {
    const message = event.data;
    try {
      Protocol.request(message);
    } catch (error) {
      if (Number.isSafeInteger(message?.id) && message.id > 0)
        postMessage({type: "refused", id: message.id, message: error.message});
      else
        console.error("index worker: " + error.message);
      return;
    }
    // "cancel" and a new "open" act at once.
    if (message.type === "cancel") {
      if (message.opened === readingId) cancelled = true;
      return;
    }
    if (message.type === "open") {
      reading++; // the reading under way stops at its next turn
      readingId = message.id;
      cancelled = false;
    }
    queue =
        queue.then(() => Handlers[message.type](message))
            .catch(
                (error) => post(
                    {type: "refused", id: message.id, message: String(error?.message ?? error)}));
  };
})();
