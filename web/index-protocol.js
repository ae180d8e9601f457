// The page's index protocol: what the page (index.js) asks its index worker (index-worker.js)
// and what the worker answers, written down once. Both sides check every message against it
// here, the page what it sends and what it is told, the worker what it is asked.
//
// Every request carries an `id`, counted up by the page. An "open" starts a file: its id is
// the file's, and every request about that file carries it as `opened` (a request about a
// file the worker no longer holds is refused). Every answer carries the `id` of the request
// it answers: "progress", "done" and "failed" the open's. "ready" answers nothing: the worker
// says it once its module runs, with the table's words. A request that fails is answered
// "refused", with why: that request fails, not the file.
"use strict";

((global) => {
  const Orvane = (global.Orvane ??= {});

  const FilterNames = ["all", "suitable", "none", "errors"]; // in the filter's order
  const ColumnCount = 5; // Line, Tag, Outcome, Message, Suitable configurations

  // What a field may hold, by the name the tables below give it.
  const Kinds = {
    id: (v) => Number.isSafeInteger(v) && v > 0,
    count: (v) => Number.isSafeInteger(v) && v >= 0,
    text: (v) => typeof v === "string",
    flag: (v) => typeof v === "boolean",
    file: (v) => typeof Blob === "function" && v instanceof Blob,
    filter: (v) => FilterNames.includes(v),
    // The column the rows are sorted by, and which way.
    sort: (v) => v !== null && typeof v === "object" && Number.isInteger(v.column) &&
                 v.column >= 0 && v.column < ColumnCount && typeof v.descending === "boolean",
    format: (v) => v === "csv" || v === "xlsx",
    rows: (v) => Array.isArray(v) && v.every((row) => Array.isArray(row)),
    headers: (v) => Array.isArray(v) && v.every((text) => typeof text === "string"),
    values: (v) => v === null || (Array.isArray(v) && v.length === 6),
    texts: (v) =>
        v !== null && typeof v === "object" && Array.isArray(v.headers) && Array.isArray(v.filters),
  };

  // Which valves a request is about: those shown under a filter and a tag search, in an order.
  const Shown = {opened: "id", filter: "filter", search: "text", sort: "sort"};
  const Counts = {valves: "count", suitable: "count", none: "count", errors: "count"};

  // The requests, by type: their fields besides `type` and `id`.
  const Requests = {
    open: {file: "file", encoding: "text", sheet: "text"}, // read and judge a file
    cancel: {opened: "id"},                                // stop reading it where it is
    view: {...Shown, first: "count", count: "count"},      // rows first..first+count-1
    valve: {...Shown, row: "count"},                       // one row's six values
    export: {...Shown, format: "format"},                  // the rows as a CSV or a workbook
    cells: {...Shown},                                     // every row's cells, in order
    // The cabinet plan of the file read, and of it: the valves' rows first..first+count-1 (in
    // the index's order), one valve's six values, the plan as a CSV or a workbook.
    plan: {opened: "id"},
    planview: {opened: "id", first: "count", count: "count"},
    planvalve: {opened: "id", row: "count"},
    planexport: {opened: "id", format: "format"},
  };

  // The answers, by type: the requests they answer and their fields besides `type` and `id`.
  const Answers = {
    ready: {to: [], fields: {texts: "texts"}},
    progress: {
      to: ["open"],
      fields: {
        ...Counts,
        bytesRead: "count",
        size: "count",
        reading: "text",
        rowWord: "text",
        headerLine: "count"
      },
    },
    done: {
      to: ["open"],
      fields: {...Counts, reading: "text", readError: "text", lastLine: "count", cancelled: "flag"},
    },
    failed: {to: ["open"], fields: {message: "text"}},
    rows: {to: ["view", "planview"], fields: {total: "count", first: "count", rows: "rows"}},
    valve: {to: ["valve", "planvalve"], fields: {line: "count", values: "values"}},
    export: {to: ["export", "planexport"], fields: {blob: "file"}},
    plan: {
      to: ["plan"],
      fields: {
        summary: "text",
        billHeader: "headers",
        valvesHeader: "headers",
        bill: "rows",
        valves: "count"
      },
    },
    cells: {to: ["cells"], fields: {rows: "rows"}},
    refused: {to: Object.keys(Requests), fields: {message: "text"}},
  };

  // What is wrong with the message under `table`, or "" when nothing is.
  function fault(message, table, what) {
    if (message === null || typeof message !== "object") return what + " that is not an object";
    const entry = table[message.type];
    if (!entry) return what + " of no known type (" + String(message.type) + ")";
    const fields = table === Answers ? entry.fields : entry;
    const named = (field) => what + " " + message.type + "'s " + field;
    if (!(table === Answers && message.type === "ready") && !Kinds.id(message.id))
      return named("id") + " is missing or not a number above 0";
    for (const [field, kind] of Object.entries(fields))
      if (!Kinds[kind](message[field])) return named(field) + " is missing or not a " + kind;
    return "";
  }

  const checked = (message, table, what) => {
    const wrong = fault(message, table, what);
    if (wrong) throw new Error(wrong);
    return message;
  };

  Orvane.indexProtocol = {
    FilterNames,
    Requests,
    Answers,
    // The message, checked: an Error saying what is wrong with it otherwise.
    request: (message) => checked(message, Requests, "a request"),
    answer: (message) => checked(message, Answers, "an answer"),
    // Whether `answer` may answer a request of type `request`.
    answers: (answer, request) => Answers[answer.type].to.includes(request),
  };
})(typeof globalThis !== "undefined" ? globalThis : self);
