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

  function start(selector) {
    const call = (name, types, args) => JSON.parse(selector.ccall(name, "string", types, args));
    const texts = call("selector_texts", [], []);
    const separator = decimalSeparator();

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
    const headerRow = (row, headers) => {
      for (const header of headers) {
        const th = document.createElement("th");
        th.scope = "col";
        th.textContent = header;
        row.append(th);
      }
    };
    headerRow($("ResultHeaders"), texts.resultHeaders);
    headerRow($("ExplanationHeaders"), texts.explanationHeaders);

    // The entry check when a field is left for another control: a text it refuses gets the
    // warning, and the field becomes "0" once the box is closed.
    let pendingWarnings = 0;
    function checkField(field) {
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
    for (const field of fields) {
      field.addEventListener("blur", () => {
        if (document.hasFocus() && !boxOpen) checkField(field); // not when the window is left
      });
      field.addEventListener("keydown", (event) => {
        if (event.key !== "Enter") return;
        event.preventDefault();
        checkField(field);
        run(false);
      });
    }

    let listed = []; // the rows shown: {model, cells, tooltip}
    let selectedRow = -1;
    let selectedModel = "";
    const link = $("Label_DO_Model_Link");

    function setLink(state) {
      $("LinkLine").classList.toggle("invitation", state === "invitation");
      if (state === "link") {
        link.textContent = texts.linkTextBeforeModel + selectedModel;
        link.href = texts.siteBase + texts.dataSheetQuery + encodeURIComponent(selectedModel);
      } else {
        link.textContent = state === "invitation" ? texts.linkInvitation : "";
        link.removeAttribute("href");
      }
    }

    function selectRow(index, focus) {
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
      const body = $("ResultRows");
      body.replaceChildren(...rows.map((row, index) => {
        const tr = document.createElement("tr");
        tr.setAttribute("aria-selected", "false");
        tr.tabIndex = -1;
        if (row.tooltip) tr.title = row.tooltip; // delivered current and margin, or why not
        for (const cell of row.cells) {
          const td = document.createElement("td");
          td.textContent = cell;
          tr.append(td);
        }
        tr.addEventListener("click", () => selectRow(index, true));
        return tr;
      }));
      $("CopyAllRows").disabled = rows.length === 0;
      setLink("invitation");
    }

    $("StringGrid1").addEventListener("keydown", (event) => {
      const rows = $("ResultRows").rows.length;
      const moves = { ArrowDown: selectedRow + 1, ArrowUp: selectedRow - 1, Home: 0, End: rows - 1,
                      PageDown: selectedRow + 10, PageUp: selectedRow - 10 };
      if (event.key in moves && rows > 0) {
        event.preventDefault();
        selectRow(Math.max(0, Math.min(rows - 1, selectedRow < 0 && event.key === "ArrowDown" ? 0 : moves[event.key])), true);
      } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" && selectedRow >= 0) {
        event.preventDefault();
        copyText(tabSeparated(texts.resultHeaders, [listed[selectedRow].cells]), 1);
      }
    });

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

    function run(listAll) {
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

    $("DO_Find").addEventListener("click", () => run(false));
    $("Button2").addEventListener("click", () => run(true));
    $("CopyAllRows").addEventListener("click", () =>
      copyText(tabSeparated(texts.resultHeaders, listed.map((row) => row.cells)), listed.length));
    $("ExplanationCopyAll").addEventListener("click", () =>
      copyText(tabSeparated(texts.explanationHeaders, lastExplanation), lastExplanation.length));

    setLink("empty");
    for (const id of ["Values", "Actions", "Results", "MoreActions"]) $(id).hidden = false;
    $("Loading").remove();
    $("TabSheet3").setAttribute("aria-busy", "false");
    document.documentElement.dataset.readyMs = String(Math.round(performance.now()));
    document.documentElement.dataset.ready = "true";
  }

  if (typeof WebAssembly !== "object") {
    $("Loading").textContent = "This page needs a browser with WebAssembly.";
    return;
  }
  createSelector().then(start, (error) => {
    $("Loading").textContent = "The selection rule could not be started: " + error;
  });
})();
