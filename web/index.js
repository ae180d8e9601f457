// The Instrument Index in the browser: an index file chosen (the button, Ctrl+O, or dropped on
// the page) is read and judged in a worker, slice by slice; the panel shows its counts, a
// filter and a tag search, the valves in a table that holds only the rows in view (a million
// valves stay quick), and exports the valves shown. A valve chosen (double-click, Enter) goes
// into the Digital Output page, which searches for it.
"use strict";

(() => {
  const Orvane = (globalThis.Orvane ??= {});
  let Protocol = null; // index-protocol.js's, once the page runs (whichever script came first)
  const $ = (id) => document.getElementById(id);
  const words = JSON.parse($("WindowPages").textContent).index; // the window's own words
  // The table's height is held under this many pixels, however many rows it has: browsers
  // draw no taller box. Past it the scroll bar moves through the rows in proportion.
  const TallestBody = 8000000;
  const Overscan = 2; // blocks of the rows in view fetched around them
  // The most rows the browser's print takes in one report: 10,000 take some 25 s to print to
  // a PDF, 30,000 made the tab run out of memory.
  const ReportRows = 10000;

  const caption = (text) => text.replace(/&(.)/, "$1"); // without the mnemonic's mark
  // The language's number format, made when first needed: made at once it would cost the
  // page's start some 30 ms.
  let numberFormat = null;
  const number = {format: (value) => (numberFormat ??= new Intl.NumberFormat()).format(value)};

  // --- the worker ----------------------------------------------------------------------
  // Each request is kept by its id until its answer comes, and the answer is taken for what
  // the request was about: the file it was asked of, the rows shown at the time.
  let worker = null;
  let tableTexts = null;   // headers and filter captions, from the worker's "ready"
  const waiting = [];      // requests for the worker until it is ready
  const asked = new Map(); // id -> the request, until its last answer
  let lastId = 0;
  const FinalAnswers = ["done", "failed", "rows", "valve", "export", "cells", "plan", "refused"];

  // Sends a request of `type` with `fields` (about the file shown, unless an open); returns
  // its id. `keep` is kept with it for its answer.
  function send(type, fields, keep = {}) {
    const request = {type, id: ++lastId, ...fields};
    if (type !== "open") request.opened = state.opened;
    Protocol.request(request);
    asked.set(request.id, {...keep, type, opened: type === "open" ? request.id : state.opened});
    if (tableTexts)
      worker.postMessage(request);
    else
      waiting.push(request);
    return request.id;
  }

  // Which valves are shown, as a request names them.
  const shown = () => ({filter: view.filter, search: view.search, sort: {...view.sort}});

  function startWorker() {
    if (worker) return true;
    try {
      worker = Orvane.page.startIndexWorker();
    } catch (error) {
      worker = null;
      say(words.indexCannotBeChecked.trim() + words.cannotBeCheckedBecause + error.message);
      return false;
    }
    worker.addEventListener("message", (event) => answer(Protocol.answer(event.data)));
    worker.addEventListener("error", (event) => {
      event.preventDefault();
      endReading("");
      state.usable = false;
      state.readEnd = words.cannotBeChecked + (event.message || "");
      showCounts();
      setReading("failed");
    });
    return true;
  }

  // --- what is shown -------------------------------------------------------------------
  const state = {
    file: null,
    usable: false,
    reading: false,
    readEnd: "",
    opened: 0, // the id of the last "open": answers about earlier files are let go
    valves: 0,
    suitable: 0,
    none: 0,
    errors: 0,
    note: "",
    rowWord: "",
    headerLine: 0,
  };
  const view = {
    filter: "all",
    search: "",
    total: 0,
    first: 0,
    rows: [],
    active: -1,
    sort: {column: 0, descending: false}, // by line: the index's own order
    applied: 0,
    scheduled: false,
  };
  let rowHeight = 0;
  // Every row's height, as the style gives it for the table's width (a card's on a narrow one).
  function measureRows() {
    const given = getComputedStyle($("IndexTable")).getPropertyValue("--row-height").trim();
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
    const height = given.endsWith("rem") ? parseFloat(given) * rem : parseFloat(given);
    if (height > 0) rowHeight = height;
  }

  function say(text) {
    $("IndexMessage").textContent = text;
    $("IndexMessage").hidden = !text;
  }

  function summaryText() {
    const parts = [];
    if (state.usable) {
      let counts = number.format(state.valves) + (state.valves === 1 ? words.valve : words.valves) +
                   words.afterValves + number.format(state.suitable) + words.afterSuitable +
                   number.format(state.none) + words.afterNoneFound + number.format(state.errors) +
                   words.afterErrors;
      if (state.reading) counts += words.soFar;
      parts.push(counts + ".");
      // What the reader said, as the window says it.
      let reader = state.note ||
                   (state.rowWord ? words.headerOn + state.rowWord + " " + state.headerLine : "");
      if (reader) parts.push(reader[0].toUpperCase() + reader.slice(1) + ".");
    }
    if (state.readEnd) parts.push(state.readEnd);
    if (!state.file) parts.push(words.noIndexYet);
    return parts.join(" ");
  }

  function showCounts() {
    $("IndexSummary").textContent = summaryText();
    if (!tableTexts) return;
    const counts = [state.valves, state.suitable, state.none, state.errors];
    Array.from($("IndexFilter").options).forEach((option, i) => {
      option.textContent =
          tableTexts.filters[i] + words.countOpen + number.format(counts[i]) + words.countClose;
    });
  }

  function takeCounts(message) {
    for (const key of ["valves", "suitable", "none", "errors"]) state[key] = message[key];
    if (typeof message.reading === "string") state.note = message.reading;
  }

  // Where reading is, for the style and for whoever waits on it: reading, done or failed.
  function setReading(at) {
    $("IndexWindow").dataset.reading = at;
    $("IndexWindow").dispatchEvent(new CustomEvent("indexreading", {detail: at}));
  }

  function endReading(readEnd) {
    state.reading = false;
    state.readEnd = readEnd;
    $("IndexProgressLine").hidden = true;
  }

  function answer(message) {
    if (message.type === "ready") {
      tableTexts = Object.assign({headers: [], filters: []}, message.texts);
      fillTableTexts();
      for (const waited of waiting.splice(0)) worker.postMessage(waited);
      return;
    }
    const request = asked.get(message.id);
    if (!request || !Protocol.answers(message, request.type))
      throw new Error("index worker: a " + message.type + " answer to no request of it");
    if (FinalAnswers.includes(message.type)) asked.delete(message.id);
    // A request made for another panel (the plan's) takes its own answers.
    if (request.take) {
      request.take(message, request.opened === state.opened);
      return;
    }
    // An export is saved under the name of the file it was asked of, whichever is shown now.
    if (request.type === "export") {
      if (message.type === "export")
        download(message.blob, request.name);
      else
        say(words.exportFailed + request.name + words.exportFailedBecause + message.message);
      return;
    }
    if (request.opened !== state.opened) return; // about a file chosen before this one
    switch (message.type) {
    case "progress":
      if (!state.reading) break; // after a cancel
      state.usable = true;
      takeCounts(message);
      state.rowWord = message.rowWord || state.rowWord;
      state.headerLine = message.headerLine || state.headerLine;
      if (message.size > 0)
        $("IndexProgress").value = Math.round(1000 * message.bytesRead / message.size);
      else
        $("IndexProgress").removeAttribute("value");
      showCounts();
      wantRows();
      break;
    case "done":
      state.usable = true;
      takeCounts(message);
      endReading(message.cancelled ? words.cancelledAfterLine + message.lastLine + words.restNotRead
                 : message.readError
                     ? words.readingStopped + message.readError + words.valvesAboveRead
                     : "");
      showCounts();
      $("IndexStatus").textContent = summaryText(); // heard once the index is read
      setReading("done");
      wantRows();
      break;
    case "failed":
      state.usable = false;
      endReading(words.cannotBeChecked + message.message);
      showCounts();
      say(words.indexCannotBeChecked + state.file + words.cannotBeCheckedBecause + message.message);
      setReading("failed");
      view.total = 0;
      view.rows = [];
      drawRows();
      break;
    case "rows":
      takeRows(message, request);
      break;
    case "valve":
      if (sameShown(request)) enterValve(message.values);
      break;
    case "cells":
      request.then(message.rows);
      break;
    case "refused":
      if (state.usable) say(message.message); // a request about a file that failed: nothing more
      break;
    }
  }

  const sameShown = (request) => request.filter === view.filter && request.search === view.search &&
                                 request.sort.column === view.sort.column &&
                                 request.sort.descending === view.sort.descending;

  // --- choosing a file -----------------------------------------------------------------
  function openFile(file) {
    if (!file) return;
    if (!startWorker()) {
      showPanel();
      setReading("failed");
      return;
    }
    Object.assign(state, {
      file: file.name,
      usable: false,
      reading: true,
      readEnd: "",
      valves: 0,
      suitable: 0,
      none: 0,
      errors: 0,
      note: "",
      rowWord: "",
      headerLine: 0
    });
    Object.assign(view, {total: 0, first: 0, rows: [], active: -1});
    say("");
    $("IndexStatus").textContent = "";
    $("IndexFile").textContent = words.filePrefix + file.name;
    $("IndexProgress").value = 0;
    $("IndexProgressLine").hidden = false;
    setReading("reading");
    showPanel();
    $("IndexTable").scrollTop = 0;
    showCounts();
    drawRows();
    state.opened = send("open", {file, encoding: "detect", sheet: ""});
  }

  function chooseFile() {
    $("IndexFileInput").click();
  }

  function showPanel() {
    const panel = $("IndexWindow");
    if (panel.hidden) {
      panel.hidden = false;
      panel.scrollIntoView({block: "nearest"});
    }
    measureRows();
  }

  // --- the table -----------------------------------------------------------------------
  // Each header is a button that sorts by its column, up, then down when pressed again, as the
  // window's header does.
  function fillTableTexts() {
    $("IndexHeaderRow").replaceChildren(...tableTexts.headers.map((text, column) => {
      const cell = document.createElement("div");
      cell.setAttribute("role", "columnheader");
      cell.className = "index-cell";
      const button = document.createElement("button");
      button.type = "button";
      button.className = "index-sort";
      button.textContent = text;
      button.addEventListener("click", () => sortBy(column));
      cell.append(button);
      return cell;
    }));
    showSort();
    $("IndexFilter").replaceChildren(...tableTexts.filters.map((text, i) => {
      const option = document.createElement("option");
      option.value = Protocol.FilterNames[i];
      option.textContent = text;
      return option;
    }));
    $("IndexFilter").value = view.filter;
    showCounts();
  }

  // Where the rows in view are: the first of them and the body's top for it.
  function geometry() {
    const table = $("IndexTable");
    const inView = Math.max(1, table.clientHeight - $("IndexHeaderRow").offsetHeight);
    return rowsInView(table.scrollTop, inView, view.total, rowHeight);
  }

  // Which of `total` rows of `rowHeight` pixels a table scrolled to `top`, `inView` pixels
  // high, shows: the first, where it is drawn (offset), how many to draw (count), how many
  // are wholly in view, the body's height, and past TallestBody the first row once scrolled
  // to the end (last).
  function rowsInView(top, inView, total, rowHeight) {
    const whole = Math.floor(inView / rowHeight); // rows wholly in view
    const full = total * rowHeight;
    const body = Math.min(full, TallestBody);
    const count = Math.ceil(inView / rowHeight) + 1;
    if (full <= TallestBody) {
      const first = Math.floor(top / rowHeight);
      return {first, offset: first * rowHeight, count, whole, body, inView};
    }
    const last = Math.max(0, total - whole); // the first row once scrolled to the end
    const first = Math.min(last, Math.round(top / Math.max(1, body - inView) * last));
    return {first, offset: top, count, whole, body, inView, last};
  }

  function wantRows() {
    if (view.scheduled) return;
    view.scheduled = true;
    requestAnimationFrame(() => {
      view.scheduled = false;
      askRows();
    });
  }

  function askRows() {
    if (!worker || !state.file || !rowHeight) return;
    const {first, count} = geometry();
    const from = Math.max(0, first - Overscan * count);
    const asking = shown();
    send("view", {...asking, first: from, count: count * (2 * Overscan + 1)}, asking);
  }

  // Rows asked for what is shown still, and no older than those drawn.
  function takeRows(message, request) {
    if (!sameShown(request) || message.id < view.applied) return;
    view.applied = message.id;
    view.total = message.total;
    view.first = message.first;
    view.rows = message.rows;
    if (view.active >= view.total) view.active = view.total - 1;
    if (view.active < 0 && view.total > 0) view.active = 0;
    drawRows();
  }

  function rowElement(row, cells) {
    const element = document.createElement("div");
    element.setAttribute("role", "row");
    element.className = "index-row";
    element.id = "IndexRow" + row;
    element.dataset.row = String(row);
    element.setAttribute("aria-rowindex", String(row + 2)); // the header row is the first
    element.setAttribute("aria-selected", String(row === view.active));
    for (const text of cells) {
      const cell = document.createElement("div");
      cell.setAttribute("role", "gridcell");
      cell.className = "index-cell";
      cell.dataset.header = tableTexts.headers[element.childElementCount] ?? "";
      const content = document.createElement("span");
      content.textContent = text;
      cell.append(content);
      if (text.length > 24) cell.title = text; // a long message, whole
      element.append(cell);
    }
    return element;
  }

  function drawRows() {
    const table = $("IndexTable");
    const body = $("IndexBody");
    table.setAttribute("aria-rowcount", String(view.total + 1));
    if (!rowHeight) return;
    measureRows(); // the table's width may have made its rows cards, or rows again
    const at = geometry();
    body.style.height = at.body + "px";
    // The rows drawn already stay the same elements (a double click's two clicks land on one);
    // the others come and go.
    const drawn = new Map(Array.from(body.children, (element) => [element.dataset.key, element]));
    const shown = [];
    for (let row = at.first; row < Math.min(view.total, at.first + at.count); ++row) {
      const cells = view.rows[row - view.first];
      if (!cells) continue;
      const key = row + "\t" + cells.join("\t");
      const element = drawn.get(key) || rowElement(row, cells);
      drawn.delete(key);
      element.dataset.key = key;
      element.style.top = at.offset + (row - at.first) * rowHeight + "px";
      element.setAttribute("aria-selected", String(row === view.active));
      shown.push(element);
    }
    for (const gone of drawn.values()) gone.remove();
    let next = body.firstElementChild;
    for (const element of shown) {
      if (element === next)
        next = next.nextElementSibling;
      else
        body.insertBefore(element, next);
    }
    const active = view.active >= 0 && $("IndexRow" + view.active);
    if (active)
      table.setAttribute("aria-activedescendant", active.id);
    else
      table.removeAttribute("aria-activedescendant");
    const needed = Math.min(view.total, at.first + at.count);
    if (view.first > at.first || view.first + view.rows.length < needed) wantRows();
  }

  // Scrolls so that `row` is in view, and makes it the table's active row.
  function activate(row) {
    if (view.total === 0) return;
    row = Math.max(0, Math.min(view.total - 1, row));
    view.active = row;
    const table = $("IndexTable");
    const at = geometry();
    if (row < at.first || row >= at.first + Math.max(1, at.whole)) {
      const first = row < at.first ? row : row - Math.max(1, at.whole) + 1;
      table.scrollTop = at.last === undefined
                            ? first * rowHeight
                            : Math.ceil(first / Math.max(1, at.last) * (at.body - at.inView));
    }
    drawRows();
  }

  function chooseRow(row) {
    if (row < 0 || row >= view.total) return;
    const asking = shown();
    send("valve", {...asking, row}, asking);
  }

  // The valve into the Digital Output page, shown; that page checks the values and searches.
  function enterValve(values) {
    if (!values || values.every((value) => value === ""))
      return; // a row that could not be read: nothing to enter
    $("Tab3").click();
    $("TabSheet3").dispatchEvent(new CustomEvent("entervalues", {detail: values}));
  }

  function tableKeyDown(event) {
    if (event.altKey || event.target.closest(".index-head")) return; // a header's own keys
    const page = Math.max(1, geometry().whole - 1);
    const moves = {
      ArrowDown: view.active + 1,
      ArrowUp: view.active - 1,
      PageDown: view.active + page,
      PageUp: view.active - page,
      Home: 0,
      End: view.total - 1
    };
    if (event.key in moves) {
      event.preventDefault();
      activate(moves[event.key]);
    } else if (event.key === "Enter") {
      event.preventDefault();
      chooseRow(view.active);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" &&
               view.active >= 0) {
      event.preventDefault();
      copyActiveRow();
    }
  }

  // The active row under the header row, tab-separated as the window copies rows (a tab or a
  // line break inside a cell becomes a blank), so that it pastes into a spreadsheet.
  function copyActiveRow() {
    const cells = view.rows[view.active - view.first];
    if (!cells || !tableTexts) return;
    Orvane.page.writeClipboard(Orvane.page.tabSeparated(tableTexts.headers, [cells]));
  }

  function rowAt(event) {
    const element = event.target.closest(".index-row");
    return element ? Number(element.dataset.row) : -1;
  }

  // --- filter, search, exports ---------------------------------------------------------
  function refilter() {
    view.filter = $("IndexFilter").value || "all";
    view.search = $("IndexTagSearch").value;
    reshow();
  }

  function sortBy(column) {
    const again = view.sort.column === column;
    view.sort = {column, descending: again && !view.sort.descending};
    showSort();
    reshow();
  }

  function showSort() {
    Array.from($("IndexHeaderRow").children).forEach((cell, column) => {
      if (column === view.sort.column)
        cell.setAttribute("aria-sort", view.sort.descending ? "descending" : "ascending");
      else
        cell.removeAttribute("aria-sort");
    });
  }

  // The rows shown anew, from the first.
  function reshow() {
    Object.assign(view, {total: 0, first: 0, rows: [], active: -1});
    $("IndexTable").scrollTop = 0;
    drawRows();
    wantRows();
  }

  // After the index's own name, as the window offers it: "plant-drivers.csv".
  function exportName(format) {
    return namedAfterIndex(words[format].suffix);
  }
  function namedAfterIndex(suffix) {
    const base = state.file ? state.file.replace(/\.[^.]*$/, "") || state.file : words.exportBase;
    return base + suffix;
  }

  // Every row shown, in its order: to the clipboard under the header row, as the window's Copy
  // all rows puts them.
  function copyAllRows() {
    if (!worker || !state.file || !tableTexts) return;
    send("cells", shown(), {
      then: (rows) => {
        Orvane.page.writeClipboard(Orvane.page.tabSeparated(tableTexts.headers, rows));
        $("IndexStatus").textContent =
            rows.length === 1 ? "Copied 1 row." : "Copied " + number.format(rows.length) + " rows.";
      },
    });
  }

  // The report as the window writes it (program and version, the date, the file, its counts,
  // then every row shown under the header row), as a page made for the browser's print, which
  // saves it as a PDF. Named as the window names the report ("plant-drivers"), the browser
  // offering that name for the file.
  function printReport() {
    if (!worker || !state.file || !tableTexts) return;
    if (view.total > ReportRows) {
      say("The report in the browser holds at most " + number.format(ReportRows) + " rows; " +
          number.format(view.total) +
          " are shown: filter or search to fewer, or export them as CSV or .xlsx.");
      return;
    }
    say("");
    const name = exportName("pdf").replace(/\.pdf$/, "");
    const summary = summaryText();
    const file = state.file;
    send("cells", shown(), {then: (rows) => showReport(name, file, summary, rows)});
  }

  function showReport(name, file, summary, rows) {
    const element = (tag, text) => {
      const made = document.createElement(tag);
      if (text !== undefined) made.textContent = text;
      return made;
    };
    const made = new Date();
    const local = new Date(made.getTime() - made.getTimezoneOffset() * 60000);
    const paragraphs = [
      Orvane.page.program + words.reportVersion + words.version + ", " +
          local.toISOString().slice(0, 19),
      words.reportFile + file, summary
    ];
    const head = element("tr");
    for (const text of tableTexts.headers) head.append(element("th", text));
    const body = element("tbody");
    for (const cells of rows) {
      const row = element("tr");
      for (const text of cells) row.append(element("td", text));
      body.append(row);
    }
    const table = element("table");
    table.append(element("thead"), body);
    table.tHead.append(head);
    $("IndexReport")
        .replaceChildren(element("h1", words.reportTitle + file),
                         ...paragraphs.map((text) => element("p", text)), table);
    const title = document.title;
    document.title = name; // what the browser offers as the PDF's name
    window.addEventListener("afterprint", () => {
      document.title = title;
      $("IndexReport").replaceChildren();
    }, {once: true});
    window.print();
  }

  function exportShown(format) {
    if (!worker || !state.file) return;
    say("");
    send("export", {...shown(), format}, {name: exportName(format)});
  }

  function download(blob, name) {
    const address = URL.createObjectURL(blob);
    const link = document.createElement("a");
    link.href = address;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60000); // once the download has it
  }

  // --- start ---------------------------------------------------------------------------
  function fillTexts() {
    $("CheckIndex").textContent = words.checkIndex;
    $("IndexTitle").textContent = words.title;
    $("IndexFilterLabel").textContent = caption(words.filterLabel);
    $("IndexFilter").setAttribute("aria-label", words.filterName);
    $("IndexSearchLabel").textContent = caption(words.searchLabel);
    $("IndexTagSearch").setAttribute("aria-label", words.searchName);
    $("IndexTagSearch").placeholder = words.searchPlaceholder;
    $("IndexTable").setAttribute("aria-label", words.tableName);
    $("IndexProgress").setAttribute("aria-label", words.progressName);
    $("IndexCancel").textContent = caption(words.cancel);
    $("IndexCancel").setAttribute("aria-label", words.cancelName);
    $("IndexOpen").textContent = caption(words.open);
    $("IndexExportCsv").textContent = caption(words.exportCsv);
    $("IndexExportXlsx").textContent = caption(words.exportXlsx);
    $("IndexPdf").textContent = caption(words.pdfReport);
    $("IndexCopyAll").textContent = caption(words.copyAll);
    $("IndexClose").textContent = caption(words.close);
  }

  function bind() {
    const input = $("IndexFileInput");
    input.addEventListener("change", () => {
      const file = input.files[0];
      input.value = ""; // the same file chosen again is read again
      openFile(file);
    });
    $("CheckIndex").addEventListener("click", chooseFile);
    $("IndexOpen").addEventListener("click", chooseFile);
    document.addEventListener("keydown", (event) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey &&
          event.key.toLowerCase() === "o") {
        event.preventDefault();
        chooseFile();
      }
    });
    // A file dropped anywhere on the page is checked, never opened in the tab's place.
    const carriesFiles = (event) =>
        event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
    document.addEventListener("dragover", (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = "copy";
    });
    document.addEventListener("drop", (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      openFile(event.dataTransfer.files[0]);
    });
    $("IndexCancel").addEventListener("click", () => send("cancel", {}));
    $("IndexClose").addEventListener("click", () => {
      $("IndexWindow").hidden = true;
      $("CheckIndex").focus();
    });
    $("IndexFilter").addEventListener("change", refilter);
    $("IndexTagSearch").addEventListener("input", refilter);
    $("IndexExportCsv").addEventListener("click", () => exportShown("csv"));
    $("IndexExportXlsx").addEventListener("click", () => exportShown("xlsx"));
    $("IndexPdf").addEventListener("click", printReport);
    $("IndexCopyAll").addEventListener("click", copyAllRows);
    const table = $("IndexTable");
    table.addEventListener("scroll", drawRows, {passive: true});
    table.addEventListener("keydown", tableKeyDown);
    table.addEventListener("click", (event) => {
      const row = rowAt(event);
      if (row >= 0) activate(row);
    });
    table.addEventListener("dblclick", (event) => chooseRow(rowAt(event)));
    table.addEventListener("mousedown", (event) => {
      if (event.detail > 1) event.preventDefault(); // a double click chooses, it selects no text
    });
    new ResizeObserver(() => {
      if (!$("IndexWindow").hidden) drawRows();
    }).observe(table);
  }

  // What the plan's panel (plan.js) takes from the index panel: its worker's requests (each
  // answer given to the `take` kept with it), the file read, the names after it, a download,
  // a valve into the Digital Output page, and how the table's rows are windowed.
  Orvane.index = {
    send,
    usable: () => state.usable && !state.reading && Boolean(state.file),
    namedAfterIndex,
    download,
    enterValve,
    rowsInView,
    say,
  };

  // Once the Digital Output page runs: the index needs its module.
  function start() {
    Protocol = Orvane.indexProtocol;
    fillTexts();
    bind();
    $("IndexBar").hidden = false;
    // The worker started while the browser has nothing else to do: a file chosen then is read
    // at once, not after the worker and its module have started (some 50 ms).
    (window.requestIdleCallback || setTimeout)(() => startWorker());
  }
  if (Orvane.page)
    start();
  else
    document.addEventListener("orvanepage", start, {once: true});
})();
