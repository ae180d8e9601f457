// The cabinet plan in the browser: "Plan modules…" beside the index panel's exports asks the
// worker to plan the index read (the fewest modules, each valve on its channels, as the
// command line plans it); the plan's panel shows its summary, its bill of materials, and its
// valves in a table that holds only the rows in view, as the index table does, with the same
// keys; a valve chosen (double-click, Enter) goes into the Digital Output page. The plan
// downloads as the command line writes it, CSV or a workbook, named after the index.
"use strict";

(() => {
  const Orvane = (globalThis.Orvane ??= {});
  const $ = (id) => document.getElementById(id);
  const pages = JSON.parse($("WindowPages").textContent);
  const words = pages.plan;
  const indexWords = pages.index;
  const Overscan = 2; // blocks of the rows in view fetched around them
  const caption = (text) => text.replace(/&(.)/, "$1"); // without the mnemonic's mark
  const number = new Intl.NumberFormat();

  // The plan shown: the request that made it, its headers and the valves' rows fetched.
  const plan = {
    asked: 0, // the id of the last "plan": answers to earlier ones are let go
    ready: false,
    valvesHeader: [],
    total: 0,
    first: 0,
    rows: [],
    active: -1,
    applied: 0, // the id of the rows drawn: older ones are let go
    scheduled: false,
  };
  let rowHeight = 0;

  const index = () => Orvane.index; // index.js

  // A request to the worker about the plan asked last; `take` gets its answer while it is,
  // `refused` why the worker refused it.
  function send(type, fields, take, refused = say) {
    const made = plan.asked;
    return index().send(type, fields, {
      take: (message, sameFile) => {
        if (type !== "plan" && made !== plan.asked) return; // about an earlier plan
        if (!sameFile) return;
        if (message.type === "refused")
          refused(message.message);
        else
          take(message);
      },
    });
  }

  function say(text) {
    $("PlanMessage").textContent = text;
    $("PlanMessage").hidden = !text;
  }

  // --- asking for the plan -------------------------------------------------------------
  function askPlan() {
    if (!index().usable()) return;
    say("");
    Object.assign(plan, {ready: false, total: 0, first: 0, rows: [], active: -1});
    $("PlanWindow").hidden = false;
    $("PlanWindow").dataset.plan = "planning";
    $("PlanFile").textContent = $("IndexFile").textContent;
    $("PlanSummary").textContent = "";
    $("PlanBillBody").replaceChildren();
    $("PlanTable").scrollTop = 0;
    $("PlanWindow").scrollIntoView({block: "start"}); // below the index panel, brought into view
    drawRows();
    let id = 0;
    id = plan.asked = send("plan", {}, (message) => {
      if (id !== plan.asked) return;
      showPlan(message);
    });
  }

  function showPlan(message) {
    plan.ready = true;
    plan.valvesHeader = message.valvesHeader;
    plan.total = message.valves;
    // The counts written as the page writes counts.
    const summary = message.summary.replace(/\{(\d+)\}/g, (_, n) => number.format(Number(n)));
    $("PlanSummary").textContent = summary;
    $("PlanStatus").textContent = summary; // heard once the plan is made
    const cell = (tag, text, header) => {
      const made = document.createElement(tag);
      made.textContent = text;
      if (header !== undefined) made.dataset.header = header;
      return made;
    };
    $("PlanBillHead").replaceChildren(...message.billHeader.map((text) => {
      const th = cell("th", text);
      th.scope = "col";
      return th;
    }));
    $("PlanBillBody").replaceChildren(...message.bill.map((cells) => {
      const row = document.createElement("tr");
      cells.forEach((text, c) => row.append(cell("td", text, message.billHeader[c])));
      return row;
    }));
    $("PlanHeaderRow").replaceChildren(...message.valvesHeader.map((text, c) => {
      const head = document.createElement("div");
      head.setAttribute("role", "columnheader");
      head.setAttribute("aria-colindex", String(c + 1));
      head.className = "index-cell";
      head.textContent = text;
      return head;
    }));
    plan.active = plan.total > 0 ? 0 : -1;
    $("PlanWindow").dataset.plan = "shown";
    measureRows();
    drawRows();
    wantRows();
  }

  // --- the valves' table, windowed ------------------------------------------------------
  function measureRows() {
    const given = getComputedStyle($("PlanTable")).getPropertyValue("--row-height").trim();
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
    const height = given.endsWith("rem") ? parseFloat(given) * rem : parseFloat(given);
    if (height > 0) rowHeight = height;
  }

  function geometry() {
    const table = $("PlanTable");
    const inView = Math.max(1, table.clientHeight - $("PlanHeaderRow").offsetHeight);
    return index().rowsInView(table.scrollTop, inView, plan.total, rowHeight);
  }

  function wantRows() {
    if (plan.scheduled) return;
    plan.scheduled = true;
    requestAnimationFrame(() => {
      plan.scheduled = false;
      askRows();
    });
  }

  function askRows() {
    if (!plan.ready || !rowHeight || plan.total === 0) return;
    const {first, count} = geometry();
    const from = Math.max(0, first - Overscan * count);
    const id = send("planview", {first: from, count: count * (2 * Overscan + 1)}, (message) => {
      if (id < plan.applied) return;
      plan.applied = id;
      plan.first = message.first;
      plan.rows = message.rows;
      drawRows();
    });
  }

  function rowElement(row, cells) {
    const element = document.createElement("div");
    element.setAttribute("role", "row");
    element.className = "index-row";
    element.id = "PlanRow" + row;
    element.dataset.row = String(row);
    element.setAttribute("aria-rowindex", String(row + 2)); // the header row is the first
    cells.forEach((text, c) => {
      const cell = document.createElement("div");
      cell.setAttribute("role", "gridcell");
      cell.className = "index-cell";
      cell.dataset.header = plan.valvesHeader[c] ?? "";
      const content = document.createElement("span");
      content.textContent = text;
      cell.append(content);
      if (text.length > 24) cell.title = text; // a long message, whole
      element.append(cell);
    });
    return element;
  }

  function drawRows() {
    const table = $("PlanTable");
    const body = $("PlanBody");
    table.setAttribute("aria-rowcount", String(plan.total + 1));
    if (!rowHeight) measureRows();
    if (!rowHeight) return;
    measureRows(); // the table's width may have made its rows cards, or rows again
    const at = geometry();
    body.style.height = at.body + "px";
    // The rows drawn already stay the same elements (a double click's two clicks land on one).
    const drawn = new Map(Array.from(body.children, (element) => [element.dataset.key, element]));
    const shown = [];
    for (let row = at.first; row < Math.min(plan.total, at.first + at.count); ++row) {
      const cells = plan.rows[row - plan.first];
      if (!cells) continue;
      const key = row + "\t" + cells.join("\t");
      const element = drawn.get(key) || rowElement(row, cells);
      drawn.delete(key);
      element.dataset.key = key;
      element.style.top = at.offset + (row - at.first) * rowHeight + "px";
      element.setAttribute("aria-selected", String(row === plan.active));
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
    const active = plan.active >= 0 && $("PlanRow" + plan.active);
    if (active)
      table.setAttribute("aria-activedescendant", active.id);
    else
      table.removeAttribute("aria-activedescendant");
    const needed = Math.min(plan.total, at.first + at.count);
    if (plan.ready && (plan.first > at.first || plan.first + plan.rows.length < needed)) wantRows();
  }

  // Scrolls so that `row` is in view, and makes it the table's active row.
  function activate(row) {
    if (plan.total === 0) return;
    row = Math.max(0, Math.min(plan.total - 1, row));
    plan.active = row;
    const table = $("PlanTable");
    const at = geometry();
    if (row < at.first || row >= at.first + Math.max(1, at.whole)) {
      const first = row < at.first ? row : row - Math.max(1, at.whole) + 1;
      table.scrollTop = at.last === undefined
                            ? first * rowHeight
                            : Math.ceil(first / Math.max(1, at.last) * (at.body - at.inView));
    }
    drawRows();
  }

  // The valve of the plan's row `row` (the index's own order) into the Digital Output page.
  function chooseRow(row) {
    if (row < 0 || row >= plan.total) return;
    send("planvalve", {row}, (message) => index().enterValve(message.values));
  }

  function tableKeyDown(event) {
    if (event.altKey) return;
    const page = Math.max(1, geometry().whole - 1);
    const moves = {
      ArrowDown: plan.active + 1,
      ArrowUp: plan.active - 1,
      PageDown: plan.active + page,
      PageUp: plan.active - page,
      Home: 0,
      End: plan.total - 1
    };
    if (event.key in moves) {
      event.preventDefault();
      activate(moves[event.key]);
    } else if (event.key === "Enter") {
      event.preventDefault();
      chooseRow(plan.active);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" &&
               plan.active >= 0) {
      event.preventDefault();
      const cells = plan.rows[plan.active - plan.first];
      if (cells) Orvane.page.writeClipboard(Orvane.page.tabSeparated(plan.valvesHeader, [cells]));
    }
  }

  const rowAt = (event) => {
    const element = event.target.closest(".index-row");
    return element && element.dataset.row !== undefined ? Number(element.dataset.row) : -1;
  };

  // --- downloads -----------------------------------------------------------------------
  // Saved under the name of the index planned, whichever is shown by then.
  function exportPlan(format) {
    if (!plan.ready) return;
    say("");
    const name = index().namedAfterIndex(words[format].suffix);
    send("planexport", {format}, (message) => index().download(message.blob, name),
         (why) => say(words.exportFailed + name + ": " + why));
  }

  // --- start ---------------------------------------------------------------------------
  function start() {
    $("IndexPlan").textContent = caption(words.caption);
    $("PlanTitle").textContent = words.title;
    $("BillLabel").textContent = words.billLabel;
    $("PlanValvesLabel").textContent = words.valvesLabel;
    $("PlanTable").setAttribute("aria-label", words.valvesName);
    $("PlanBill").setAttribute("aria-label", words.billName);
    $("PlanExportCsv").textContent = caption(indexWords.exportCsv);
    $("PlanExportXlsx").textContent = caption(indexWords.exportXlsx);
    $("PlanClose").textContent = caption(indexWords.close);

    // The command is there once a file is read; a plan of another file is let go.
    $("IndexWindow").addEventListener("indexreading", (event) => {
      $("IndexPlan").disabled = !(event.detail === "done" && index().usable());
      if (event.detail === "reading") {
        plan.asked = 0;
        plan.ready = false;
        $("PlanWindow").hidden = true;
      }
    });
    $("IndexPlan").addEventListener("click", askPlan);
    $("PlanClose").addEventListener("click", () => {
      $("PlanWindow").hidden = true;
      $("IndexPlan").focus();
    });
    $("PlanExportCsv").addEventListener("click", () => exportPlan("csv"));
    $("PlanExportXlsx").addEventListener("click", () => exportPlan("xlsx"));
    const table = $("PlanTable");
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
      if (!$("PlanWindow").hidden) drawRows();
    }).observe(table);
  }
  if (Orvane.page)
    start();
  else
    document.addEventListener("orvanepage", start, {once: true});
})();
