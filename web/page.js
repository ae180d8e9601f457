// The Digital Output page in the browser: binds the page's controls to the selection rule
// (createSelector, compiled from the desktop program's own code) and shows its answers.
"use strict";

(() => {
  // The page's one global: Orvane.page, once the page runs (the index's table copies its
  // rows as the results do, and starts its worker here).
  const Orvane = (globalThis.Orvane ??= {});
  const $ = (id) => document.getElementById(id);
  const fields = Array.from(document.querySelectorAll("input[data-value]"));

  // The decimal separator of the user's language, with which figures are written.
  function decimalSeparator() {
    const part = new Intl.NumberFormat().formatToParts(1.5).find((p) => p.type === "decimal");
    return part && part.value.length === 1 && part.value.charCodeAt(0) < 128 ? part.value : ".";
  }

  // One box at a time, each with one OK button; the focus goes back where it was.
  const boxes = [];
  let boxOpen = false;
  function showBox(box, afterClose) {
    boxes.push({box, afterClose});
    if (!boxOpen) showNextBox();
  }
  function showNextBox() {
    const next = boxes.shift();
    if (!next) return;
    boxOpen = true;
    const dialog = $("MessageBox");
    const returnTo = document.activeElement;
    dialog.dataset.kind = next.box.kind;
    $("MessageTitle").textContent = next.box.title;
    $("MessageText").textContent = next.box.text;
    dialog.addEventListener("close", () => {
      boxOpen = false;
      if (next.afterClose) next.afterClose();
      if (returnTo && returnTo.isConnected && typeof returnTo.focus === "function")
        returnTo.focus();
      showNextBox();
    }, {once: true});
    dialog.showModal();
    $("MessageOk").focus();
  }

  $("MessageOk").addEventListener("click", () => $("MessageBox").close());

  function say(text) {
    $("Status").textContent = text;
  }

  // Puts the text on the clipboard; where the page may not write it itself (opened from disk,
  // say), through a selected text area, the focus given back where it was.
  async function writeClipboard(text) {
    try {
      await navigator.clipboard.writeText(text);
    } catch (_) {
      const before = document.activeElement;
      const area = document.createElement("textarea");
      area.value = text;
      document.body.append(area);
      area.select();
      document.execCommand("copy");
      area.remove();
      if (before && before.isConnected && typeof before.focus === "function") before.focus();
    }
  }

  async function copyText(text, rows) {
    await writeClipboard(text);
    say(rows === 1 ? "Copied 1 row." : "Copied " + rows + " rows.");
  }

  // Tab-separated, header first, so that rows paste into a spreadsheet as columns.
  function tabSeparated(headerRow, rows) {
    const line = (cells) => cells.map((c) => c.replace(/[\t\r\n]/g, " ")).join("\t") + "\n";
    return line(headerRow) + rows.map(line).join("");
  }

  // The page's words, carried in the page (WindowPages).
  const texts = JSON.parse($("WindowPages").textContent).digitalOutput;
  let separator = null; // the decimal separator figures are written with, once needed

  // --- the rule's module, once it runs ---------------------------------------------------
  // The page shows its fields before the module has compiled: a check or a search asked for
  // meanwhile waits for it, and they run in the order they were asked for.
  let selector = null;
  const waitingForRule = [];
  function withRule(step) {
    if (selector)
      step();
    else
      waitingForRule.push(step);
  }

  function call(name, types, args) {
    return JSON.parse(selector.ccall(name, "string", types, args));
  }

  // A call whose texts go to the module with their lengths: a U+0000 inside one must not end
  // it there. before and after are [types, arguments] of the numbers around the texts.
  function textsCall(name, before, texts, after) {
    const types = [...before[0]];
    const args = [...before[1]];
    for (const text of texts) {
      types.push("string", "number");
      args.push(text, selector.lengthBytesUTF8(text));
    }
    return call(name, [...types, ...after[0]], [...args, ...after[1]]);
  }

  // --- the page's words ----------------------------------------------------------------
  function fillHeaderRow(row, headers) {
    for (const header of headers) {
      const th = document.createElement("th");
      th.scope = "col";
      th.setAttribute("role", "columnheader");
      th.textContent = header;
      row.append(th);
    }
  }

  function fillTexts() {
    $("PageTitle").textContent = texts.title;
    $("CertificateHeading").textContent = texts.certificateHeading;
    $("DataSheetHeading").textContent = texts.dataSheetHeading;
    $("DO_Find").textContent = texts.search;
    $("Button2").textContent = texts.listAll;
    $("StringGrid1").setAttribute("aria-label", texts.resultsName);
    $("Footer").textContent = texts.program + " " + texts.version;
    fields.forEach((field, i) => {
      const words = texts.fields[i];
      const caption = document.querySelector("label[for=\"" + field.id + "\"]");
      const unit = $(caption.id + "_Unit");
      caption.textContent = words.caption;
      unit.textContent = words.unit;
      field.value = words.default;
      field.autocomplete = "off";
      field.inputMode = "decimal";
      field.spellcheck = false;
      if (words.hint) {
        field.title = words.hint;
        if (words.hintOnLabels) caption.title = unit.title = words.hint;
      }
    });
    fillHeaderRow($("ResultHeaders"), texts.resultHeaders);
    fillHeaderRow($("ExplanationHeaders"), texts.explanationHeaders);
  }

  // --- the entry check (DO_UiChange) ---------------------------------------------------
  // When a field is left for another control, a text the check refuses gets the warning,
  // and the field becomes "0" once the box is closed.
  let pendingWarnings = 0;
  function DO_UiChange(field) {
    if (!selector) {
      withRule(() => DO_UiChange(field));
      return;
    }
    const check = textsCall("selector_check_entry", [[], []], [field.value], [[], []]);
    if (field.value !== check.text) field.value = check.text;
    if (!check.warn) return;
    ++pendingWarnings;
    // Shown once the focus has settled where the user moved it.
    setTimeout(() => showBox({kind: "warning", title: texts.warningTitle, text: texts.entryWarning},
                             () => {
                               field.value = "0";
                               --pendingWarnings;
                             }),
               0);
  }

  function fieldBlur(event) {
    if (document.hasFocus() && !boxOpen) DO_UiChange(event.target); // not when the window is left
  }

  // Enter searches, after the check of the field it was pressed in.
  function fieldKeyDown(event) {
    if (event.key !== "Enter") return;
    event.preventDefault();
    DO_UiChange(event.target);
    search(false);
  }

  // --- the results grid and the link line ----------------------------------------------
  let listed = []; // the rows shown: {model, cells, tooltip}
  let selectedRow = -1;
  let selectedModel = "";

  // The line opens the data sheet of the model last selected in every state that shows text:
  // after a search it invites a click, yet still leads to that model, as on the desktop.
  function setLink(state) {
    const link = $("Label_DO_Model_Link");
    $("LinkLine").dataset.state = state;
    link.textContent = {
      empty: "",
      invitation: texts.linkInvitation,
      link: texts.linkTextBeforeModel + selectedModel
    }[state];
    if (state === "empty")
      link.removeAttribute("href"); // nothing to click
    else
      link.href = texts.siteBase + texts.dataSheetQuery + encodeURIComponent(selectedModel);
  }

  function StringGrid1SelectCell(index, focus) {
    const rows = $("ResultRows").rows;
    if (index < 0 || index >= rows.length) return;
    for (const row of rows) {
      row.setAttribute("aria-selected", "false");
      row.tabIndex = -1;
    }
    rows[index].setAttribute("aria-selected", "true");
    rows[index].tabIndex = 0; // the grid's one keyboard stop is now its selected row
    $("StringGrid1").tabIndex = -1;
    if (focus) rows[index].focus();
    selectedRow = index;
    selectedModel = listed[index].model;
    setLink("link");
  }

  // The columns that hold figures, aligned right so that their digits line up.
  const RESULT_FIGURES = [3, 4, 5];               // Max Power, Max Current, Resistance
  const EXPLANATION_FIGURES = [3, 4, 5];          // delivered current, margin, largest cable
  const ALL_MODELS_NAME = "All available models"; // the grid after "list all", to a screen reader

  // Each cell says its role itself: a table drawn as cards keeps its meaning for screen readers.
  function fillCell(cell, text, header, figures, column) {
    cell.setAttribute("role", cell.tagName === "TH"        ? "rowheader"
                              : figures === RESULT_FIGURES ? "gridcell"
                                                           : "cell");
    cell.textContent = text;
    cell.dataset.header = header; // its column's name, where the table is drawn as cards
    if (figures.includes(column)) cell.classList.add("figure");
  }

  function showRows(rows, listAll) {
    listed = rows;
    selectedRow = -1;
    $("StringGrid1").tabIndex = 0;
    $("StringGrid1").setAttribute("aria-label", listAll ? ALL_MODELS_NAME : texts.resultsName);
    $("ResultRows").replaceChildren(...rows.map((row, index) => {
      const tr = document.createElement("tr");
      tr.setAttribute("role", "row");
      tr.setAttribute("aria-selected", "false");
      tr.tabIndex = -1;
      if (row.tooltip) tr.title = row.tooltip; // delivered current and margin, or why not
      row.cells.forEach((cell, c) => {
        const td = document.createElement("td");
        fillCell(td, cell, texts.resultHeaders[c], RESULT_FIGURES, c);
        tr.append(td);
      });
      tr.addEventListener("click", () => StringGrid1SelectCell(index, true));
      return tr;
    }));
    $("CopyAllRows").disabled = rows.length === 0;
    setLink("invitation");
    say(rows.length === 1 ? "1 row listed." : rows.length + " rows listed.");
  }

  // The keyboard moves the selection and copies the selected row, as on the desktop.
  function StringGrid1KeyDown(event) {
    const rows = $("ResultRows").rows.length;
    const moves = {
      ArrowDown: selectedRow + 1,
      ArrowUp: selectedRow - 1,
      Home: 0,
      End: rows - 1,
      PageDown: selectedRow + 10,
      PageUp: selectedRow - 10
    };
    if (event.key in moves && rows > 0) {
      event.preventDefault();
      StringGrid1SelectCell(
          Math.max(0,
                   Math.min(rows - 1,
                            selectedRow < 0 && event.key === "ArrowDown" ? 0 : moves[event.key])),
          true);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" &&
               selectedRow >= 0) {
      event.preventDefault();
      copyText(tabSeparated(texts.resultHeaders, [listed[selectedRow].cells]), 1);
    }
  }

  // --- the explanation -----------------------------------------------------------------
  let lastExplanation = []; // the table's rows, for copying
  function showExplanation(result) {
    $("ExplanationHeadline").textContent = result.headline;
    $("ExplanationRows").replaceChildren(...result.explanation.map((cells) => {
      const tr = document.createElement("tr");
      tr.setAttribute("role", "row");
      cells.forEach((cell, c) => {
        const td = document.createElement(c === 0 ? "th" : "td");
        if (c === 0) td.scope = "row";
        fillCell(td, cell, texts.explanationHeaders[c], EXPLANATION_FIGURES, c);
        tr.append(td);
      });
      return tr;
    }));
    $("Explanation").hidden = false;
    lastExplanation = result.explanation;
  }

  // --- the two commands ----------------------------------------------------------------
  function search(listAll) {
    if (!selector) {
      withRule(() => search(listAll));
      return;
    }
    // A warning about the field just left takes this request, as its box would.
    if (pendingWarnings > 0 || boxOpen) return;
    const values = fields.map((field) => field.value);
    const result = textsCall("selector_search", [["number"], [listAll ? 1 : 0]], values,
                             [["number"], [(separator ??= decimalSeparator()).charCodeAt(0)]]);
    showExplanation(result);
    if (result.rows) showRows(result.rows, listAll);
    if (result.box) showBox(result.box);
  }

  function DO_FindClick() {
    search(false);
  }

  function Button2Click() {
    search(true);
  }

  // A valve chosen in the instrument index: its six values entered, each checked as a field
  // left is checked, then searched, as the window's page takes a valve.
  function enterValues(event) {
    fields.forEach((field, i) => {
      field.value = event.detail[i];
      DO_UiChange(field);
    });
    search(false);
  }

  function CopyAllRowsClick() {
    copyText(tabSeparated(texts.resultHeaders, listed.map((row) => row.cells)), listed.length);
  }

  function ExplanationCopyAllClick() {
    copyText(tabSeparated(texts.explanationHeaders, lastExplanation), lastExplanation.length);
  }

  // --- start ---------------------------------------------------------------------------
  function bindHandlers() {
    for (const field of fields) {
      field.addEventListener("blur", fieldBlur);
      field.addEventListener("keydown", fieldKeyDown);
    }
    $("StringGrid1").addEventListener("keydown", StringGrid1KeyDown);
    $("DO_Find").addEventListener("click", DO_FindClick);
    $("Button2").addEventListener("click", Button2Click);
    $("CopyAllRows").addEventListener("click", CopyAllRowsClick);
    $("ExplanationCopyAll").addEventListener("click", ExplanationCopyAllClick);
    $("TabSheet3").addEventListener("entervalues", enterValues);
  }

  const PageParts =
      ["PageTitle", "Values", "Actions", "Results", "MoreActions", "LinkLine", "Footer"];

  // The fields, usable at once: their words are the page's own. The moments they are shown and
  // drawn are marked for whoever measures them.
  function showPage() {
    fillTexts();
    bindHandlers();
    setLink("empty");
    for (const id of PageParts) $(id).hidden = false;
    $("Loading").hidden = true;
    performance.mark("page ready");
    afterNextFrame(() => performance.mark("page drawn"));
  }

  // Once the next frame is drawn (or, in a tab not shown, which draws none, a little later).
  function afterNextFrame(step) {
    let done = false;
    const once = () => {
      if (!done) step();
      done = true;
    };
    requestAnimationFrame(() => setTimeout(once, 0));
    setTimeout(once, 100);
  }

  // The rule runs: what waited for it runs now, and the scripts that build on this one are
  // told.
  function start(module) {
    selector = module;
    for (const step of waitingForRule.splice(0)) step();
    $("Loading").remove();
    $("TabSheet3").setAttribute("aria-busy", "false");
    performance.mark("rule ready");
    Orvane.page = {startIndexWorker, writeClipboard, tabSeparated, program: texts.program};
    document.dispatchEvent(new Event("orvanepage"));
  }

  // --- the module ----------------------------------------------------------------------
  // The page's one WebAssembly module (the rule and the index library), carried in the page
  // deflated and in base64: inflated by the browser and compiled once, then instantiated here
  // and in each index worker.
  function compileModule() {
    const text = atob($("ModuleWasm").textContent);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
    return new Response(inflated).arrayBuffer().then((wasm) => WebAssembly.compile(wasm));
  }

  // The module's loader over a compiled module: nothing fetched, nothing compiled again. It
  // settles with the module once that runs.
  function instantiate(compiled) {
    return createSelector({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      },
    });
  }

  // Runs first in an index worker, before the worker's own code: takes the compiled module
  // from the page's first message and instantiates it there as indexModule (indexModuleReady
  // settles with it); the worker's code never sees that message.
  function indexWorkerPrologue() {
    self.indexModuleReady = new Promise((resolve, reject) => {
      self.addEventListener("message", function takeModule(event) {
        event.stopImmediatePropagation();
        self.removeEventListener("message", takeModule);
        const compiled = event.data;
        createSelector({
          instantiateWasm(imports, receive) {
            WebAssembly.instantiate(compiled, imports)
                .then((instance) => receive(instance, compiled), reject);
            return {};
          },
        }).then((module) => {
          self.indexModule = module;
          resolve(module);
        }, reject);
      });
    });
  }

  let compiledModule = null;
  // A worker for reading instrument indexes: the module's loader, the prologue above and the
  // index worker's script, as one script made from the page's own; the module goes to it
  // compiled. It posts {type: "ready"} once its module is up.
  function startIndexWorker() {
    const source = [
      $("ModuleLoader").textContent,
      "(" + indexWorkerPrologue.toString() + ")();",
      $("IndexWorkerScript").textContent,
    ].join("\n");
    const address = URL.createObjectURL(new Blob([source], {type: "text/javascript"}));
    const worker = new Worker(address);
    worker.addEventListener("message", () => URL.revokeObjectURL(address), {once: true});
    worker.postMessage(compiledModule);
    return worker;
  }

  // Where the module cannot run, the page goes back to its one line saying what it needs.
  function cannotRun() {
    for (const id of PageParts) $(id).hidden = true;
    $("Loading").hidden = false;
    waitingForRule.length = 0;
    $("TabSheet3").setAttribute("aria-busy", "false");
  }
  if (typeof WebAssembly !== "object" || typeof DecompressionStream !== "function") {
    cannotRun();
    return;
  }
  showPage();
  // The module and its loader come after the pages' scripts: they are read once the parser has
  // come to them and the fields are drawn. A policy that refuses WebAssembly makes the
  // compilation fail.
  const runModule = () => Promise.resolve()
                              .then(compileModule)
                              .then((compiled) => {
                                compiledModule = compiled;
                                return instantiate(compiled);
                              })
                              .then(start, cannotRun);
  const parsed = document.readyState === "loading"
                     ? new Promise((resolve) => document.addEventListener("DOMContentLoaded",
                                                                          resolve, {once: true}))
                     : Promise.resolve();
  parsed.then(() => afterNextFrame(runModule));
})();
