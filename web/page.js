// The Digital Output page in the browser: binds the page's controls to the selection rule
// (createSelector, compiled from the desktop program's own code) and shows its answers.
"use strict";

(function () {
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
    boxes.push({ box, afterClose });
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
      if (returnTo && returnTo.isConnected && typeof returnTo.focus === "function") returnTo.focus();
      showNextBox();
    }, { once: true });
    dialog.showModal();
    $("MessageOk").focus();
  }

  $("MessageOk").addEventListener("click", () => $("MessageBox").close());

  function say(text) {
    $("Status").textContent = text;
  }

  async function copyText(text, rows) {
    try {
      await navigator.clipboard.writeText(text);
    } catch (_) {
      const area = document.createElement("textarea");
      area.value = text;
      document.body.append(area);
      area.select();
      document.execCommand("copy");
      area.remove();
    }
    say(rows === 1 ? "Copied 1 row." : "Copied " + rows + " rows.");
  }

  // Tab-separated, header first, so that rows paste into a spreadsheet as columns.
  function tabSeparated(headerRow, rows) {
    const line = (cells) => cells.map((c) => c.replace(/[\t\r\n]/g, " ")).join("\t") + "\n";
    return line(headerRow) + rows.map(line).join("");
  }

  // --- set by start() once the module runs ---------------------------------------------
  let selector = null; // the rule's module
  let texts = null; // the page's words, from the module
  let separator = "."; // the decimal separator figures are written with

  function call(name, types, args) {
    return JSON.parse(selector.ccall(name, "string", types, args));
  }

  // --- the page's words ----------------------------------------------------------------
  function fillHeaderRow(row, headers) {
    for (const header of headers) {
      const th = document.createElement("th");
      th.scope = "col";
      th.textContent = header;
      row.append(th);
    }
  }

  function fillTexts() {
    document.title = texts.title + " \u2013 " + texts.program;
    $("PageTitle").textContent = texts.title;
    $("CertificateHeading").textContent = texts.certificateHeading;
    $("DataSheetHeading").textContent = texts.dataSheetHeading;
    $("DO_Find").textContent = texts.search;
    $("Button2").textContent = texts.listAll;
    $("StringGrid1").setAttribute("aria-label", texts.resultsName);
    $("Footer").textContent = texts.program + " " + texts.version;
    fields.forEach((field, i) => {
      const words = texts.fields[i];
      const caption = document.querySelector('label[for="' + field.id + '"]');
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
    const check = call("selector_check_entry", ["string"], [field.value]);
    if (field.value !== check.text) field.value = check.text;
    if (!check.warn) return;
    ++pendingWarnings;
    // Shown once the focus has settled where the user moved it.
    setTimeout(() => showBox({ kind: "warning", title: texts.warningTitle, text: texts.entryWarning }, () => {
      field.value = "0";
      --pendingWarnings;
    }), 0);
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

  function setLink(state) {
    const link = $("Label_DO_Model_Link");
    $("LinkLine").classList.toggle("invitation", state === "invitation");
    if (state === "link") {
      link.textContent = texts.linkTextBeforeModel + selectedModel;
      link.href = texts.siteBase + texts.dataSheetQuery + encodeURIComponent(selectedModel);
    } else {
      link.textContent = state === "invitation" ? texts.linkInvitation : "";
      link.removeAttribute("href");
    }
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

  function showRows(rows) {
    listed = rows;
    selectedRow = -1;
    $("StringGrid1").tabIndex = 0;
    $("ResultRows").replaceChildren(...rows.map((row, index) => {
      const tr = document.createElement("tr");
      tr.setAttribute("aria-selected", "false");
      tr.tabIndex = -1;
      if (row.tooltip) tr.title = row.tooltip; // delivered current and margin, or why not
      for (const cell of row.cells) {
        const td = document.createElement("td");
        td.textContent = cell;
        tr.append(td);
      }
      tr.addEventListener("click", () => StringGrid1SelectCell(index, true));
      return tr;
    }));
    $("CopyAllRows").disabled = rows.length === 0;
    setLink("invitation");
  }

  // The keyboard moves the selection and copies the selected row, as on the desktop.
  function StringGrid1KeyDown(event) {
    const rows = $("ResultRows").rows.length;
    const moves = { ArrowDown: selectedRow + 1, ArrowUp: selectedRow - 1, Home: 0, End: rows - 1,
                    PageDown: selectedRow + 10, PageUp: selectedRow - 10 };
    if (event.key in moves && rows > 0) {
      event.preventDefault();
      StringGrid1SelectCell(Math.max(0, Math.min(rows - 1, selectedRow < 0 && event.key === "ArrowDown" ? 0 : moves[event.key])), true);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" && selectedRow >= 0) {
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
      cells.forEach((cell, c) => {
        const td = document.createElement(c === 0 ? "th" : "td");
        if (c === 0) td.scope = "row";
        td.textContent = cell;
        tr.append(td);
      });
      return tr;
    }));
    $("Explanation").hidden = false;
    lastExplanation = result.explanation;
  }

  // --- the two commands ----------------------------------------------------------------
  function search(listAll) {
    // A warning about the field just left takes this request, as its box would.
    if (pendingWarnings > 0 || boxOpen) return;
    const values = fields.map((field) => field.value);
    const result = call("selector_search",
                        ["number", "string", "string", "string", "string", "string", "string", "number"],
                        [listAll ? 1 : 0, ...values, separator.charCodeAt(0)]);
    showExplanation(result);
    if (result.rows) showRows(result.rows);
    if (result.box) showBox(result.box);
  }

  function DO_FindClick() {
    search(false);
  }

  function Button2Click() {
    search(true);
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
  }

  function showPage() {
    for (const id of ["Values", "Actions", "Results", "MoreActions"]) $(id).hidden = false;
    $("Loading").remove();
    $("page").setAttribute("aria-busy", "false");
    document.documentElement.dataset.readyMs = String(Math.round(performance.now()));
    document.documentElement.dataset.ready = "true";
  }

  function start(module) {
    selector = module;
    texts = call("selector_texts", [], []);
    separator = decimalSeparator();
    fillTexts();
    bindHandlers();
    setLink("empty");
    showPage();
  }

  if (typeof WebAssembly !== "object") {
    $("Loading").textContent = "This page needs a browser with WebAssembly.";
    return;
  }
  createSelector().then(start, (error) => {
    $("Loading").textContent = "The selection rule could not be started: " + error;
  });
})();
