// The Instrument Index in the browser: an index file chosen (the button, Ctrl+O, or dropped on
// the page) is read and judged in a worker, slice by slice; the panel shows its counts, a
// filter and a tag search, the valves in a table that holds only the rows in view (a million
// valves stay quick), and exports the valves shown. A valve chosen (double-click, Enter) goes
// into the Digital Output page, which searches for it.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const words = JSON.parse($("WindowPages").textContent).index; // the window's own words
  const FilterKeys = ["all", "suitable", "none", "errors"]; // in the filter's order
  // The table's height is held under this many pixels, however many rows it has: browsers
  // draw no taller box. Past it the scroll bar moves through the rows in proportion.
  const TallestBody = 8000000;
  const Overscan = 2; // blocks of the rows in view fetched around them

  const caption = (text) => text.replace(/&(.)/, "$1"); // without the mnemonic's mark
  // The language's number format, made when first needed: made at once it would cost the
  // page's start some 30 ms.
  let numberFormat = null;
  const number = { format: (value) => (numberFormat ??= new Intl.NumberFormat()).format(value) };

  // --- the worker ----------------------------------------------------------------------
  let worker = null;
  let tableTexts = null; // headers and filter captions, from the worker's "ready"
  const waiting = []; // messages for the worker until it is ready
  function send(message) {
    if (tableTexts) worker.postMessage(message);
    else waiting.push(message);
  }
  function startWorker() {
    if (worker) return true;
    try {
      worker = startIndexWorker();
    } catch (error) {
      worker = null;
      say(words.indexCannotBeChecked.trim() + words.cannotBeCheckedBecause + error.message);
      return false;
    }
    worker.addEventListener("message", (event) => answer(event.data));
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
    file: null, usable: false, reading: false, readEnd: "",
    opened: 0, // the id of the last "open": answers about earlier files are let go
    valves: 0, suitable: 0, none: 0, errors: 0, note: "", rowWord: "", headerLine: 0,
  };
  const view = {
    filter: "all", search: "", total: 0, first: 0, rows: [], active: -1,
    nextId: 1, applied: 0, asked: new Map(), scheduled: false,
  };
  let rowHeight = 0;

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
      let reader = state.note || (state.rowWord ? words.headerOn + state.rowWord + " " + state.headerLine : "");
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
      option.textContent = tableTexts.filters[i] + words.countOpen + number.format(counts[i]) + words.countClose;
    });
  }

  function takeCounts(message) {
    for (const key of ["valves", "suitable", "none", "errors"]) state[key] = message[key];
    if (typeof message.reading === "string") state.note = message.reading;
  }

  // Where reading is, for the style and for whoever waits on it: reading, done or failed.
  function setReading(at) {
    $("IndexWindow").dataset.reading = at;
  }

  function endReading(readEnd) {
    state.reading = false;
    state.readEnd = readEnd;
    $("IndexProgressLine").hidden = true;
  }

  function answer(message) {
    switch (message.type) {
      case "ready":
        tableTexts = Object.assign({ headers: [], filters: [] }, message.texts);
        fillTableTexts();
        for (const waited of waiting.splice(0)) worker.postMessage(waited);
        break;
      case "progress":
        if (!state.reading || message.opened !== state.opened) break; // before a cancel or a new file
        state.usable = true;
        takeCounts(message);
        state.rowWord = message.rowWord || state.rowWord;
        state.headerLine = message.headerLine || state.headerLine;
        if (message.size > 0) $("IndexProgress").value = Math.round(1000 * message.bytesRead / message.size);
        else $("IndexProgress").removeAttribute("value");
        showCounts();
        wantRows();
        break;
      case "done":
        if (message.opened !== state.opened) break; // about a file chosen before this one
        state.usable = true;
        takeCounts(message);
        endReading(message.cancelled
          ? words.cancelledAfterLine + message.lastLine + words.restNotRead
          : message.readError ? words.readingStopped + message.readError + words.valvesAboveRead : "");
        showCounts();
        $("IndexStatus").textContent = summaryText(); // heard once the index is read
        setReading("done");
        wantRows();
        break;
      case "failed":
        if (message.opened !== state.opened) break;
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
        takeRows(message);
        break;
      case "valve":
        enterValve(message.values);
        break;
      case "export":
        download(message.blob, exportName(message.format));
        break;
      case "exportFailed":
        say(words.exportFailed + exportName(message.format || "csv") + words.exportFailedBecause + message.message);
        break;
    }
  }

  // --- choosing a file -----------------------------------------------------------------
  function openFile(file) {
    if (!file) return;
    if (!startWorker()) {
      showPanel();
      setReading("failed");
      return;
    }
    Object.assign(state, { file: file.name, usable: false, reading: true, readEnd: "",
                           valves: 0, suitable: 0, none: 0, errors: 0, note: "", rowWord: "", headerLine: 0 });
    Object.assign(view, { total: 0, first: 0, rows: [], active: -1 });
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
    state.opened += 1;
    send({ type: "open", id: state.opened, file, encoding: "detect", sheet: "" });
  }

  function chooseFile() {
    $("IndexFileInput").click();
  }

  function showPanel() {
    const panel = $("IndexWindow");
    if (panel.hidden) {
      panel.hidden = false;
      panel.scrollIntoView({ block: "nearest" });
    }
    if (!rowHeight) rowHeight = $("IndexHeaderRow").getBoundingClientRect().height || 32;
  }

  // --- the table -----------------------------------------------------------------------
  function fillTableTexts() {
    $("IndexHeaderRow").replaceChildren(...tableTexts.headers.map((text) => {
      const cell = document.createElement("div");
      cell.setAttribute("role", "columnheader");
      cell.className = "index-cell";
      cell.textContent = text;
      return cell;
    }));
    $("IndexFilter").replaceChildren(...tableTexts.filters.map((text, i) => {
      const option = document.createElement("option");
      option.value = FilterKeys[i];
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
    const whole = Math.floor(inView / rowHeight); // rows wholly in view
    const full = view.total * rowHeight;
    const body = Math.min(full, TallestBody);
    const top = table.scrollTop;
    if (full <= TallestBody) {
      const first = Math.floor(top / rowHeight);
      return { first, offset: first * rowHeight, count: Math.ceil(inView / rowHeight) + 1, whole, body, inView };
    }
    const last = Math.max(0, view.total - whole); // the first row once scrolled to the end
    const first = Math.min(last, Math.round(top / Math.max(1, body - inView) * last));
    return { first, offset: top, count: Math.ceil(inView / rowHeight) + 1, whole, body, inView, last };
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
    const { first, count } = geometry();
    const from = Math.max(0, first - Overscan * count);
    const id = view.nextId++;
    view.asked.set(id, { filter: view.filter, search: view.search });
    send({ type: "view", filter: view.filter, search: view.search, first: from, count: count * (2 * Overscan + 1), id });
  }

  function takeRows(message) {
    const asked = view.asked.get(message.id);
    view.asked.delete(message.id);
    if (!asked || asked.filter !== view.filter || asked.search !== view.search || message.id < view.applied) return;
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
      cell.textContent = text;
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
      if (element === next) next = next.nextElementSibling;
      else body.insertBefore(element, next);
    }
    const active = view.active >= 0 && $("IndexRow" + view.active);
    if (active) table.setAttribute("aria-activedescendant", active.id);
    else table.removeAttribute("aria-activedescendant");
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
      table.scrollTop = at.last === undefined ? first * rowHeight
        : Math.ceil(first / Math.max(1, at.last) * (at.body - at.inView));
    }
    drawRows();
  }

  function chooseRow(row) {
    if (row < 0 || row >= view.total) return;
    send({ type: "valve", filter: view.filter, search: view.search, row, id: view.nextId++ });
  }

  // The valve into the Digital Output page, shown; that page checks the values and searches.
  function enterValve(values) {
    if (!values || values.every((value) => value === "")) return; // a row that could not be read: nothing to enter
    $("Tab3").click();
    $("TabSheet3").dispatchEvent(new CustomEvent("entervalues", { detail: values }));
  }

  function tableKeyDown(event) {
    if (event.altKey) return;
    const page = Math.max(1, geometry().whole - 1);
    const moves = { ArrowDown: view.active + 1, ArrowUp: view.active - 1, PageDown: view.active + page,
                    PageUp: view.active - page, Home: 0, End: view.total - 1 };
    if (event.key in moves) {
      event.preventDefault();
      activate(moves[event.key]);
    } else if (event.key === "Enter") {
      event.preventDefault();
      chooseRow(view.active);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" && view.active >= 0) {
      event.preventDefault();
      copyActiveRow();
    }
  }

  // The active row under the header row, tab-separated as the window copies rows (a tab or a
  // line break inside a cell becomes a blank), so that it pastes into a spreadsheet.
  function copyActiveRow() {
    const cells = view.rows[view.active - view.first];
    if (!cells || !tableTexts) return;
    writeClipboard(tabSeparated(tableTexts.headers, [cells]));
  }

  function rowAt(event) {
    const element = event.target.closest(".index-row");
    return element ? Number(element.dataset.row) : -1;
  }

  // --- filter, search, exports ---------------------------------------------------------
  function refilter() {
    view.filter = $("IndexFilter").value || "all";
    view.search = $("IndexTagSearch").value;
    Object.assign(view, { total: 0, first: 0, rows: [], active: -1 });
    $("IndexTable").scrollTop = 0;
    drawRows();
    wantRows();
  }

  // After the index's own name, as the window offers it: "plant-drivers.csv".
  function exportName(format) {
    const base = state.file ? state.file.replace(/\.[^.]*$/, "") || state.file : words.exportBase;
    return base + words[format].suffix;
  }

  function exportShown(format) {
    if (!worker || !state.file) return;
    say("");
    send({ type: "export", format, filter: view.filter, search: view.search, id: view.nextId++ });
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
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "o") {
        event.preventDefault();
        chooseFile();
      }
    });
    // A file dropped anywhere on the page is checked, never opened in the tab's place.
    const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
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
    $("IndexCancel").addEventListener("click", () => send({ type: "cancel" }));
    $("IndexClose").addEventListener("click", () => {
      $("IndexWindow").hidden = true;
      $("CheckIndex").focus();
    });
    $("IndexFilter").addEventListener("change", refilter);
    $("IndexTagSearch").addEventListener("input", refilter);
    $("IndexExportCsv").addEventListener("click", () => exportShown("csv"));
    $("IndexExportXlsx").addEventListener("click", () => exportShown("xlsx"));
    const table = $("IndexTable");
    table.addEventListener("scroll", drawRows, { passive: true });
    table.addEventListener("keydown", tableKeyDown);
    table.addEventListener("click", (event) => {
      const row = rowAt(event);
      if (row >= 0) activate(row);
    });
    table.addEventListener("dblclick", (event) => chooseRow(rowAt(event)));
    table.addEventListener("mousedown", (event) => {
      if (event.detail > 1) event.preventDefault(); // a double click chooses, it selects no text
    });
    new ResizeObserver(() => { if (!$("IndexWindow").hidden) drawRows(); }).observe(table);
  }

  // Once the Digital Output page runs: the index needs its module.
  function start() {
    fillTexts();
    bind();
    $("IndexBar").hidden = false;
  }
  if (document.documentElement.dataset.ready === "true") start();
  else {
    new MutationObserver((changes, observer) => {
      if (document.documentElement.dataset.ready !== "true") return;
      observer.disconnect();
      start();
    }).observe(document.documentElement, { attributes: true, attributeFilter: ["data-ready"] });
  }
})();
