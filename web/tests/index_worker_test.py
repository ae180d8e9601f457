#!/usr/bin/python3
"""Drives the page's index worker (web/index-worker.js over the page's WebAssembly module) in
headless Chromium with the files a user brings: every index fixture is opened as a File the
user chose, read to its end, and its CSV export must be what `orvane-select batch --format csv`
writes for it, byte for byte, with the same counts, reading notes and exit status (or the same
message when the file cannot be checked). A filter and tag search view must show the rows the
window's rule shows; a truncated workbook fails clearly; cancel keeps the rows read.

usage: index_worker_test.py ORVANE_SELECT MAKE_INDEX PATH/TO/index.html FIXTURE_DIR
"""
import base64
import csv
import http.server
import io
import pathlib
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from browser_test import shown_row, start_browser, started  # noqa: E402  (the suite's one way to start Chromium)
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

SELECT = MAKE_INDEX = PAGE = FIXTURES = None
CANCEL_VALVES = 300000  # a generated index long enough to be cancelled half-way

# Put into the served page: a file box the user chooses with, the page's own index worker, and
# helpers to ask it and wait for its answer.
HARNESS = """
const box = document.createElement("input");
box.type = "file"; box.id = "IndexTestFile"; document.body.append(box);
window.worker = Orvane.page.startIndexWorker();
window.ready = new Promise((resolve) => {
  worker.addEventListener("message", (event) => { if (event.data.type === "ready") resolve(event.data); });
});
window.nextId = 0;
window.ask = (message, until) => new Promise((resolve) => {
  const seen = [];
  const listener = (event) => { seen.push(event.data); if (until(event.data)) { worker.removeEventListener("message", listener); resolve(seen); } };
  worker.addEventListener("message", listener);
  worker.postMessage(message);
});
window.blobBase64 = async (blob) => {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = ""; for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
};
"""

ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")
VERDICTS = {"suitable": "suitable", "none": "none", "ui-too-low": "none"}  # the rest: errors


def native(path):
    run = subprocess.run([SELECT, "batch", "--format", "csv", str(path)], capture_output=True)
    return run.returncode, run.stdout, run.stderr.decode()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class IndexWorker(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        site = pathlib.Path(PAGE).parent
        handler = lambda *a, **k: Quiet(*a, directory=str(site), **k)  # noqa: E731
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.profile = tempfile.TemporaryDirectory()
        cls.driver = start_browser(cls.profile.name)
        cls.driver.set_script_timeout(60)
        cls.driver.get(f"http://127.0.0.1:{cls.server.server_port}/{pathlib.Path(PAGE).name}")
        if not started(cls.driver, 60):
            raise RuntimeError("the page does not run in this browser")
        cls.driver.execute_script(HARNESS)
        cls.texts = cls.driver.execute_async_script("ready.then(arguments[0])")["texts"]

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        cls.profile.cleanup()

    def choose(self, path):
        """The user picks `path`; the worker reads it to its end (or fails)."""
        box = self.driver.find_element("id", "IndexTestFile")
        self.driver.execute_script("arguments[0].value = ''", box)
        box.send_keys(str(path))
        seen = self.driver.execute_async_script(
            "const id = ++nextId;"
            "ask({type: 'open', id, file: document.getElementById('IndexTestFile').files[0], "
            "encoding: 'detect', sheet: ''}, (m) => m.id === id && m.type !== 'progress')"
            ".then((seen) => arguments[0]([id, seen]))")
        self.opened = seen[0]
        return seen[1]

    def ask(self, message):
        """The request's answer: about the file chosen last, unless it says otherwise; shown in
        the index's order unless it says otherwise. A blob comes back as base64."""
        request = {"opened": self.opened, "sort": {"column": 0, "descending": False}, **message}
        return self.driver.execute_async_script(
            "const [message, done] = arguments; message.id = ++nextId;"
            "ask(message, (m) => m.id === message.id && m.type !== 'progress')"
            ".then(async (seen) => { const m = seen[seen.length - 1];"
            " done(m.blob ? {...m, blob: await blobBase64(m.blob)} : m); })", request)

    def export_csv(self, filter_="all", search="", format_="csv"):
        answer = self.ask({"type": "export", "format": format_, "filter": filter_, "search": search})
        self.assertEqual(answer["type"], "export", answer)
        return base64.b64decode(answer["blob"])

    def view(self, filter_, search, first=0, count=1000, sort=(0, False)):
        return self.ask({"type": "view", "filter": filter_, "search": search, "first": first,
                         "count": count, "sort": {"column": sort[0], "descending": sort[1]}})

    def test_texts_are_the_windows(self):
        self.assertEqual(self.texts["headers"],
                         ["Line", "Tag", "Outcome", "Message", "Suitable configurations"])
        self.assertEqual(self.texts["filters"], ["All", "Suitable", "None found", "Errors"])

    def test_every_fixture_as_the_command_line_checks_it(self):
        fixtures = sorted(p for p in pathlib.Path(FIXTURES).iterdir() if p.is_file())
        if not fixtures:
            self.fail(f"no fixtures in {FIXTURES}: nothing would be checked")
        checked = 0
        for fixture in fixtures:
            with self.subTest(fixture=fixture.name):
                status, expected, summary = native(fixture)
                seen = self.choose(fixture)
                end = seen[-1]
                if not expected:  # the command line refuses the file: the worker says why
                    self.assertEqual(end["type"], "failed", end)
                    self.assertEqual(f"orvane-select: {fixture}: {end['message']}\n", summary)
                    continue
                self.assertEqual(end["type"], "done", end)
                counts = (f"valves: {end['valves']}, suitable: {end['suitable']}, "
                          f"none: {end['none']}, errors: {end['errors']}\n")
                notes = f"{fixture}: {end['reading']}\n" if end["reading"] else ""
                self.assertEqual(notes + counts, summary)
                self.assertEqual(2 if end["errors"] else 0, status)
                self.assertEqual(self.export_csv(), expected)
                self.check_views(expected)
                checked += 1
        self.assertGreater(checked, 3, "too few fixtures could be read")

    def check_views(self, expected):
        """Filter and tag search as the window's rule has them, from the command line's rows."""
        rows = list(csv.reader(io.StringIO(expected.decode())))[1:]
        for filter_, search in (("all", ""), ("suitable", "xv-300"), ("errors", ""),
                                ("none", "XV-3002"), ("all", "3003")):
            shown = [r for r in rows
                     if (filter_ == "all" or VERDICTS.get(r[2], "errors") == filter_)
                     and search.translate(ASCII_LOWER) in r[1].translate(ASCII_LOWER)]
            answer = self.view(filter_, search)
            self.assertEqual(answer["total"], len(shown), (filter_, search))
            # The outcome in words, as the table shows it.
            self.assertEqual(answer["rows"], [shown_row(r) for r in shown], (filter_, search))
            if filter_ == "suitable" and shown:
                csv_shown = self.export_csv(filter_, search)
                self.assertEqual(len(csv_shown.splitlines()), len(shown) + 1)

    def test_views_sorted_by_each_column(self):
        """Sorted by any column, up or down, as the window's table sorts: texts by their bytes,
        lines by number, equal keys in the index's order whichever way; the export follows."""
        with tempfile.TemporaryDirectory() as folder:
            fixture = pathlib.Path(folder) / "sorted.csv"
            with open(fixture, "wb") as out:
                subprocess.run([MAKE_INDEX, "3000", "5"], stdout=out, check=True)
            self.assertEqual(self.choose(fixture)[-1]["type"], "done")
            rows = list(csv.reader(io.StringIO(native(fixture)[1].decode())))[1:]
        shown_rows = [shown_row(r) for r in rows]  # the outcome in words, sorted as shown
        for column in range(1, 5):  # values that differ, and outcomes and sets alike
            self.assertGreater(len({r[column] for r in rows}), 2, column)
            if column in (2, 4):
                self.assertLess(len({r[column] for r in rows}), len(rows) / 10, column)
        for column in range(5):
            for descending in (False, True):
                with self.subTest(column=column, descending=descending):
                    key = (lambda r: int(r[0])) if column == 0 else (lambda r: r[column].encode())
                    wanted = sorted(shown_rows, key=key, reverse=descending)
                    self.assertEqual(self.view("all", "", count=len(rows), sort=(column, descending))["rows"],
                                     wanted)
        exported = self.ask({"type": "export", "format": "csv", "filter": "suitable", "search": "",
                             "sort": {"column": 1, "descending": True}})
        shown = list(csv.reader(io.StringIO(base64.b64decode(exported["blob"]).decode())))[1:]
        self.assertEqual(shown, sorted((r for r in rows if r[2] == "suitable"),
                                       key=lambda r: r[1].encode(), reverse=True))
        cells = self.ask({"type": "cells", "filter": "all", "search": "",
                          "sort": {"column": 2, "descending": False}})
        self.assertEqual(cells["rows"], sorted(shown_rows, key=lambda r: r[2].encode()))

    def test_a_request_that_fails_fails_alone(self):
        """A request the protocol does not allow, or about a file no longer open, is refused by
        its id; the file stays open and answers the next request."""
        fixture = pathlib.Path(FIXTURES) / "index-utf8.csv"
        self.assertEqual(self.choose(fixture)[-1]["type"], "done")
        earlier = self.opened
        for request, said in (({"type": "view", "filter": "nonsense", "search": "", "first": 0,
                                "count": 5}, "a request view's filter is missing or not a filter"),
                              ({"type": "valve", "filter": "all", "search": ""},
                               "a request valve's row is missing or not a count")):
            with self.subTest(said=said):
                answer = self.ask(request)
                self.assertEqual((answer["type"], answer["message"]), ("refused", said))
        self.assertEqual(self.view("all", "")["total"], 4)
        self.assertEqual(self.choose(pathlib.Path(FIXTURES) / "index-windows-1252.csv")[-1]["type"], "done")
        stale = self.ask({"type": "view", "opened": earlier, "filter": "all", "search": "",
                          "first": 0, "count": 5})
        self.assertEqual((stale["type"], stale["message"]), ("refused", "that file is no longer open"))
        self.assertEqual(self.view("all", "")["type"], "rows")

    def test_workbook_export_holds_the_command_lines_cells(self):
        """The .xlsx download, read back with openpyxl, has the cells, frozen header and filter
        of the workbook `orvane-select batch --format xlsx` writes for the same file."""
        import openpyxl
        fixtures = [pathlib.Path(FIXTURES) / name
                    for name in ("index-libreoffice.xlsx", "index-windows-1252.csv")]
        with tempfile.TemporaryDirectory() as folder:
            for fixture in fixtures:
                with self.subTest(fixture=fixture.name):
                    self.assertTrue(fixture.is_file(), f"missing fixture {fixture}")
                    native_book = pathlib.Path(folder) / (fixture.stem + "-native.xlsx")
                    subprocess.run([SELECT, "batch", "--format", "xlsx", "-o", str(native_book),
                                    str(fixture)], capture_output=True)
                    self.assertEqual(self.choose(fixture)[-1]["type"], "done")
                    page_book = pathlib.Path(folder) / (fixture.stem + "-page.xlsx")
                    page_book.write_bytes(self.export_csv(format_="xlsx"))
                    sheets = [openpyxl.load_workbook(book).worksheets[0]
                              for book in (native_book, page_book)]
                    cells = [[[c.value for c in row] for row in sheet.iter_rows()]
                             for sheet in sheets]
                    self.assertGreater(len(cells[0]), 2)
                    self.assertEqual(cells[1], cells[0])
                    self.assertEqual([s.freeze_panes for s in sheets], ["A2", "A2"])
                    self.assertEqual(sheets[1].auto_filter.ref, sheets[0].auto_filter.ref)
                    self.assertEqual(sheets[1].title, sheets[0].title)

    def test_a_broken_workbook_fails_clearly(self):
        whole = (pathlib.Path(FIXTURES) / "index-openpyxl.xlsx").read_bytes()
        with tempfile.TemporaryDirectory() as folder:
            truncated = pathlib.Path(folder) / "truncated.xlsx"
            truncated.write_bytes(whole[: len(whole) // 2])
            end = self.choose(truncated)[-1]
            self.assertEqual(end["type"], "failed")
            self.assertEqual(f"orvane-select: {truncated}: {end['message']}\n",
                             native(truncated)[2])

    def test_a_part_unlike_its_directory_entry_fails_clearly(self):
        """The sheet's directory entry altered: its CRC-32 one bit off, its size one byte
        more than the part inflates to, or 2 KiB, less."""
        name = b"xl/worksheets/sheet1.xml"
        for field, change, said in ((16, lambda v: v ^ 1, "CRC error"),
                                    (24, lambda v: v + 1, "inflates to less than its stated size"),
                                    (24, lambda v: 2048,
                                     "inflates beyond its stated size of 2 KiB (a zip bomb")):
            with self.subTest(said=said):
                whole = bytearray((pathlib.Path(FIXTURES) / "index-openpyxl.xlsx").read_bytes())
                entry = whole.rindex(b"PK\x01\x02", 0, whole.rindex(name))
                while whole[entry + 46: entry + 46 + len(name)] != name:
                    entry = whole.rindex(b"PK\x01\x02", 0, entry)
                value = int.from_bytes(whole[entry + field: entry + field + 4], "little")
                whole[entry + field: entry + field + 4] = change(value).to_bytes(4, "little")
                with tempfile.TemporaryDirectory() as folder:
                    damaged = pathlib.Path(folder) / "damaged.xlsx"
                    damaged.write_bytes(bytes(whole))
                    end = self.choose(damaged)[-1]
                    self.assertEqual(end["type"], "failed", end)
                    self.assertIn(f"xl/worksheets/sheet1.xml: {said}", end["message"])

    def test_cancel_keeps_the_rows_read(self):
        with tempfile.TemporaryDirectory() as folder:
            generated = pathlib.Path(folder) / "long.csv"
            with open(generated, "wb") as out:
                subprocess.run([MAKE_INDEX, str(CANCEL_VALVES), "3"], stdout=out, check=True)
            box = self.driver.find_element("id", "IndexTestFile")
            box.send_keys(str(generated))
            seen = self.driver.execute_async_script(
                "const file = document.getElementById('IndexTestFile').files[0];"
                "let progress = 0; const id = ++nextId;"
                "ask({type: 'open', id, file, encoding: 'detect', sheet: ''}, (m) => {"
                "  if (m.type === 'progress' && ++progress === 3)"
                "    worker.postMessage({type: 'cancel', id: ++nextId, opened: id});"
                "  return m.id === id && (m.type === 'done' || m.type === 'failed'); })"
                ".then((seen) => arguments[0]([id, seen]))")
            self.opened, seen = seen
            end = seen[-1]
            self.assertEqual(end["type"], "done", end)
            self.assertTrue(end["cancelled"])
            self.assertGreater(end["valves"], 0)
            self.assertLess(end["valves"], CANCEL_VALVES)
            answer = self.view("all", "", end["valves"] - 1, 10)
            self.assertEqual(answer["total"], end["valves"])
            self.assertEqual(len(answer["rows"]), 1)
            self.assertEqual(int(answer["rows"][0][0]), end["lastLine"])
            valve = self.ask({"type": "valve", "filter": "all", "search": "", "row": 0})
            self.assertEqual(len(valve["values"]), 6)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    SELECT, MAKE_INDEX, PAGE, FIXTURES = sys.argv[1:5]
    if not pathlib.Path(PAGE).is_file():
        sys.exit(f"no page at {PAGE}: build it with `make web`")
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)  # then unittest's own  # then unittest's own
