#!/usr/bin/python3
"""Drives the browser page's instrument index in headless Chromium as a user does: chooses each
index fixture through the file input (and drops one on the page), reads the table, the counts
and the summary, filters and searches, takes a valve into Digital Output, downloads the exports;
everything held to what `orvane-select batch` says of the same file. The network is watched
the while: the page asks for nothing but the site's own files.

usage: index_page_test.py PATH/TO/index.html --cli PATH/TO/orvane-select --make-index PATH/TO/make-index
"""
import base64
import csv
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import http.server
import threading

import openpyxl
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.support.ui import WebDriverWait

import browser_test

PAGE = None
SHOTS = None  # a folder for the screenshots it takes, from ORVANE_SCREENSHOTS
CLI = None
MAKE_INDEX = None
FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "index" / "fixtures"
FIELDS = browser_test.FIELDS
FILTERS = ["all", "suitable", "none", "errors"]


class Batch:
    """What the command line finds in an index: its rows (the CSV's cells), its counts, what
    its reader said, or why it cannot check the file; and the CSV's bytes."""

    def __init__(self, path):
        done = subprocess.run([CLI, "batch", "--format", "csv", str(path)], capture_output=True, timeout=300)
        self.csv = done.stdout
        said = done.stderr.decode("utf-8")
        counts = re.search(r"^valves: (\d+), suitable: (\d+), none: (\d+), errors: (\d+)$", said, re.M)
        if counts:
            self.counts = [int(c) for c in counts.groups()]
            # What the reader said ("header on line 4; …"), when it said more than the counts.
            reader = re.search("^" + re.escape(str(path)) + r": (.*)$", said, re.M)
            self.reader = reader.group(1) if reader else None
            self.failure = None
        else:
            self.counts = None
            self.failure = said.strip().split(str(path) + ": ", 1)[1]
        rows = list(csv.reader(io.StringIO(self.csv.decode("utf-8"), newline="")))
        # The rows as the table shows them: the outcome in words.
        self.header, self.codes = (rows[0], rows[1:]) if rows else ([], [])
        self.rows = [browser_test.shown_row(r) for r in self.codes]

    def workbook_cells(self, folder):
        """The cells of the command line's workbook of the same file."""
        out = pathlib.Path(folder) / "cli.xlsx"
        subprocess.run([CLI, "batch", "-q", "--format", "xlsx", "-o", str(out), str(self.path)],
                       capture_output=True, timeout=300)
        return sheet_cells(out)


def sheet_cells(path):
    book = openpyxl.load_workbook(path, read_only=True)
    return [[cell for cell in row] for sheet in book.worksheets for row in sheet.iter_rows(values_only=True)]


def summary(batch):
    """The summary the window gives for a file read whole (its counts alone where the command
    line said nothing of how it read the file)."""
    valves, suitable, none, errors = batch.counts
    counts = (f"{valves:,} {'valve' if valves == 1 else 'valves'}: {suitable:,} suitable, {none:,} none found, "
              f"{errors:,} errors.")
    return counts + (f" {batch.reader[0].upper()}{batch.reader[1:]}." if batch.reader else "")


class IndexPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = pathlib.Path(PAGE).resolve().parent
        handler = lambda *a, **k: browser_test.QuietHandler(*a, directory=str(cls.site), **k)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.root = f"http://127.0.0.1:{cls.server.server_port}/"
        cls.url = cls.root + "index.html"
        cls.profile = tempfile.mkdtemp(prefix="orvane-index-test-")
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="orvane-index-files-"))
        cls.driver = browser_test.start_browser(cls.profile)
        cls.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.policyViolations = [];
            document.addEventListener('securitypolicyviolation',
                (e) => window.policyViolations.push(e.violatedDirective + ' refused ' + e.blockedURI));"""})
        cls.batches = {}

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.scratch, ignore_errors=True)

    requests = browser_test.BrowserPage.requests
    assertNoConsoleErrors = browser_test.BrowserPage.assertNoConsoleErrors
    accessibility_findings = browser_test.BrowserPage.accessibility_findings
    set_scheme = browser_test.BrowserPage.set_scheme

    def tearDown(self):
        self.assertNoConsoleErrors()

    # --- helpers -------------------------------------------------------------------------
    def batch(self, path):
        if path not in self.batches:
            self.batches[path] = Batch(path)
            self.batches[path].path = path
        return self.batches[path]

    def generated(self, valves):
        """An index of that many valves, as bench/make-index writes it."""
        path = self.scratch / f"index-{valves}.csv"
        if not path.exists():
            with open(path, "wb") as out:
                subprocess.run([MAKE_INDEX, str(valves)], stdout=out, check=True, timeout=300)
        return path

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def by_id(self, id):
        return self.driver.find_element(By.ID, id)

    def open(self, url=None):
        self.driver.get_log("browser")
        self.driver.get(url or self.url)
        self.assertTrue(browser_test.started(self.driver, 30))
        self.assertNoConsoleErrors()

    def reading(self):
        return self.js("return document.getElementById('IndexWindow').dataset.reading || ''")

    def choose(self, path, wait=True):
        """Chooses the file as a user does, through the page's file input; waits until it is read
        and its first rows are shown."""
        self.by_id("IndexFileInput").send_keys(str(path))
        if wait:
            self.wait_read()

    def wait_read(self, timeout=120):
        WebDriverWait(self.driver, timeout).until(lambda d: self.reading() in ("done", "failed"))
        # The first rows once the worker has sent them.
        WebDriverWait(self.driver, 30).until(lambda d: self.reading() == "failed" or self.js(
            "const t = document.getElementById('IndexTable');"
            "return Number(t.getAttribute('aria-rowcount')) === 1 || t.querySelector('#IndexBody [role=row]') !== null"))

    def shown_rows(self):
        """The rows in the page, in order, as [cells]."""
        return self.js("""
            return Array.from(document.querySelectorAll('#IndexBody [role=row]'))
              .sort((a, b) => a.getAttribute('aria-rowindex') - b.getAttribute('aria-rowindex'))
              .map((row) => Array.from(row.querySelectorAll('[role=gridcell]'), (c) => c.textContent));""")

    def wait_rows(self, rows):
        try:
            WebDriverWait(self.driver, 30).until(lambda d: self.shown_rows() == rows)
        except Exception:
            self.assertEqual(self.shown_rows(), rows)

    def row_count(self):
        return int(self.by_id("IndexTable").get_attribute("aria-rowcount")) - 1

    def filter_captions(self):
        return self.js("return Array.from(document.getElementById('IndexFilter').options, (o) => o.textContent)")

    def set_filter(self, key):
        self.js("const f = document.getElementById('IndexFilter'); f.value = arguments[0];"
                "f.dispatchEvent(new Event('change'))", key)

    def type_search(self, text):
        field = self.by_id("IndexTagSearch")
        field.clear()
        if text:
            field.send_keys(text)
        else:
            self.js("arguments[0].dispatchEvent(new Event('input'))", field)

    def downloads(self, folder):
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": str(folder), "eventsEnabled": False})

    def downloaded(self, folder, name):
        """The file downloaded, once whole; a failure the page said, said here."""
        path = pathlib.Path(folder) / name
        said = lambda: self.js("return document.getElementById('IndexMessage').textContent")
        WebDriverWait(self.driver, 30).until(lambda d: said() or (
            path.is_file() and not list(pathlib.Path(folder).glob("*.crdownload"))))
        self.assertEqual(said(), "")
        return path

    def digital_output(self):
        return ([self.by_id(id).get_attribute("value") for id in FIELDS],
                [[td.text for td in row.find_elements(By.TAG_NAME, "td")]
                 for row in self.driver.find_elements(By.CSS_SELECTOR, "#ResultRows tr")])

    # --- cases ---------------------------------------------------------------------------
    def test_each_fixture_shows_what_the_command_line_finds(self):
        self.open()
        self.assertEqual(self.js("return document.getElementById('CheckIndex').textContent"),
                         "Check an instrument index\u2026")
        self.assertTrue(self.by_id("IndexWindow").get_attribute("hidden"))  # until a file is chosen
        fixtures = sorted(FIXTURES.iterdir())
        self.assertGreaterEqual(len(fixtures), 9)
        for path in fixtures:
            with self.subTest(fixture=path.name):
                batch = self.batch(path)
                self.choose(path)
                self.assertEqual(self.by_id("IndexFile").text, "File: " + path.name)
                said = self.by_id("IndexSummary").text
                if batch.failure:
                    self.assertEqual(self.reading(), "failed")
                    self.assertEqual(said, "This file cannot be checked: " + batch.failure)
                    self.assertEqual(self.by_id("IndexMessage").text,
                                     f"The instrument index {path.name} cannot be checked: {batch.failure}")
                    self.assertEqual(self.shown_rows(), [])
                    continue
                self.assertEqual(self.reading(), "done")
                self.assertEqual(said, summary(batch))
                self.assertEqual(self.filter_captions(), [
                    f"{name} ({count:,})" for name, count in zip(["All", "Suitable", "None found", "Errors"], batch.counts)])
                self.assertEqual(self.js("return Array.from(document.querySelectorAll('#IndexHeaderRow [role=columnheader]'),"
                                         " (c) => c.textContent)"),
                                 ["Line", "Tag", "Outcome", "Message", "Suitable configurations"])
                self.assertEqual(self.row_count(), len(batch.rows))
                self.wait_rows(batch.rows)
                self.assertFalse(self.by_id("IndexMessage").is_displayed())
                # Heard once, when the reading ended.
                self.assertEqual(self.js("return document.getElementById('IndexStatus').textContent"), said)

    def test_a_file_dropped_on_the_page_is_checked(self):
        self.open()
        path = FIXTURES / "index-windows-1252.csv"
        self.js("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const carried = new DataTransfer();
            carried.items.add(new File([bytes], arguments[1]));
            for (const type of ['dragenter', 'dragover', 'drop'])
              document.getElementById('DO_Ui').dispatchEvent(
                new DragEvent(type, {dataTransfer: carried, bubbles: true, cancelable: true}));""",
                base64.b64encode(path.read_bytes()).decode(), path.name)
        self.wait_read()
        self.assertEqual(self.by_id("DO_Ui").get_attribute("value"), "")  # no field took the name
        self.assertEqual(self.by_id("IndexSummary").text, summary(self.batch(path)))
        self.wait_rows(self.batch(path).rows)

    def test_the_action_by_keyboard(self):
        self.open()
        # The chooser is held by the browser, so that a test sees it asked for.
        self.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
        try:
            self.js("window.chooserAsked = 0; document.getElementById('IndexFileInput')"
                    ".addEventListener('click', () => ++window.chooserAsked)")
            self.by_id("Tab5").click()  # from any page
            ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("o").key_up(Keys.CONTROL).perform()
            self.assertEqual(self.js("return window.chooserAsked"), 1)
            self.js("document.getElementById('CheckIndex').focus()")
            self.driver.switch_to.active_element.send_keys(Keys.ENTER)
            self.assertEqual(self.js("return window.chooserAsked"), 2)
            self.assertEqual(self.by_id("CheckIndex").get_attribute("aria-keyshortcuts"), "Control+O")
        finally:
            self.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": False})

    def test_ctrl_c_copies_the_active_row(self):
        self.open()
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.root.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        path = FIXTURES / "index-utf8.csv"
        batch = self.batch(path)
        self.choose(path)
        self.wait_rows(batch.rows)
        self.js("document.getElementById('IndexTable').focus()")
        self.driver.switch_to.active_element.send_keys(Keys.END)
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
        text = self.driver.execute_async_script(
            "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('failed: ' + e))")
        self.assertEqual(text, "\t".join(["Line", "Tag", "Outcome", "Message", "Suitable configurations"])
                         + "\n" + "\t".join(batch.rows[-1]) + "\n")

    def test_filter_and_tag_search(self):
        self.open()
        path = FIXTURES / "index-openpyxl.xlsx"
        batch = self.batch(path)
        self.choose(path)
        suitable = [r for r in batch.rows if r[2] == "Suitable"]
        self.set_filter("suitable")
        self.wait_rows(suitable)
        self.set_filter("none")
        WebDriverWait(self.driver, 10).until(lambda d: self.row_count() == batch.counts[2])
        none = self.shown_rows()
        self.set_filter("errors")
        WebDriverWait(self.driver, 10).until(lambda d: self.row_count() == batch.counts[3])
        errors = self.shown_rows()
        # The two sort the rest between them, each row in one, in the file's order.
        rest = [r for r in batch.rows if r[2] != "Suitable"]
        self.assertEqual(sorted(none + errors, key=rest.index), rest)
        self.assertEqual(len(none) + len(errors), len(rest))
        self.assertTrue(none and errors)
        # The search holds the tag's text, whatever the case of its letters.
        tag = batch.rows[1][1]
        for key, typed in (("all", tag.lower()), ("all", tag[-2:]), ("suitable", tag.upper()), ("all", "no such tag")):
            with self.subTest(filter=key, search=typed):
                self.set_filter(key)
                self.type_search(typed)
                wanted = [r for r in batch.rows if typed.lower() in r[1].lower()
                          and (key == "all" or r[2] == "Suitable")]
                self.wait_rows(wanted)
                self.assertEqual(self.row_count(), len(wanted))
        self.type_search("")
        self.set_filter("all")
        self.wait_rows(batch.rows)
        # The counts in the captions are the file's, whatever is shown.
        self.assertEqual(self.filter_captions()[1], f"Suitable ({batch.counts[1]})")

    def test_a_valve_chosen_goes_into_digital_output(self):
        self.open()
        path = FIXTURES / "index-utf8.csv"
        batch = self.batch(path)
        self.choose(path)
        self.wait_rows(batch.rows)
        index_rows = list(csv.reader(io.StringIO(path.read_text(encoding="utf-8")), delimiter=";"))[4:]
        cases = [("double-click", 0), ("Enter", 2)]
        for how, row in cases:
            with self.subTest(how=how):
                self.by_id("Tab0").click()
                element = self.driver.find_elements(By.CSS_SELECTOR, "#IndexBody [role=row]")[row]
                if how == "double-click":
                    ActionChains(self.driver).double_click(element).perform()
                else:
                    self.js("document.getElementById('IndexTable').focus()")
                    for _ in range(row):
                        self.driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN)
                    self.assertEqual(self.js(
                        "const t = document.getElementById('IndexTable');"
                        "return document.getElementById(t.getAttribute('aria-activedescendant')).getAttribute('aria-rowindex')"),
                        str(row + 2))
                    self.driver.switch_to.active_element.send_keys(Keys.ENTER)
                # The six values as the index holds them; the page's search lists the models of
                # the configurations the command line found.
                wanted = (index_rows[row][2:8], [c.split("/")[0] for c in batch.rows[row][4].split(" ")])
                shown = lambda: (self.digital_output()[0], [r[0] for r in self.digital_output()[1]])
                try:
                    WebDriverWait(self.driver, 10).until(lambda d: shown() == wanted)
                except Exception:
                    self.assertEqual(shown(), wanted)
                self.assertEqual(self.js("return document.getElementById('Tab3').getAttribute('aria-selected')"), "true")
                self.assertFalse(self.js("return document.getElementById('MessageBox').open"))

    def test_exports_download_what_the_command_line_writes(self):
        self.open()
        folder = self.scratch / "downloads"
        folder.mkdir(exist_ok=True)
        self.downloads(folder)
        for name in ("index-openpyxl.xlsx", "index-windows-1252.csv"):
            path = FIXTURES / name
            batch = self.batch(path)
            stem = path.name.rsplit(".", 1)[0]
            with self.subTest(fixture=name, format="csv"):
                self.choose(path)
                self.by_id("IndexExportCsv").click()
                self.assertEqual(self.downloaded(folder, stem + "-drivers.csv").read_bytes(), batch.csv)
            with self.subTest(fixture=name, format="xlsx"):
                self.by_id("IndexExportXlsx").click()
                self.assertEqual(sheet_cells(self.downloaded(folder, stem + "-drivers.xlsx")),
                                 batch.workbook_cells(self.scratch))
            for stale in folder.iterdir():
                stale.unlink()
        # The valves shown, no others.
        self.set_filter("suitable")
        self.wait_rows([r for r in batch.rows if r[2] == "Suitable"])
        self.by_id("IndexExportCsv").click()
        shown = list(csv.reader(io.StringIO(self.downloaded(folder, stem + "-drivers.csv").read_text(encoding="utf-8"), newline="")))
        # The export keeps the codes programs read.
        self.assertEqual(shown, [batch.header] + [r for r in batch.codes if r[2] == "suitable"])

    def test_an_export_keeps_the_name_of_the_file_exported(self):
        """Another file chosen while a long export is written: the download is the first
        file's rows under the first file's name."""
        self.open()
        folder = self.scratch / "exported-before-another"
        folder.mkdir(exist_ok=True)
        self.downloads(folder)
        long = self.generated(300000)
        self.choose(long, wait=False)
        self.wait_read(timeout=240)
        self.by_id("IndexExportCsv").click()
        self.choose(FIXTURES / "index-utf8.csv", wait=False)
        self.assertEqual(self.downloaded(folder, long.stem + "-drivers.csv").read_bytes(), self.batch(long).csv)
        self.wait_read()
        self.assertEqual(sorted(p.name for p in folder.iterdir()), [long.stem + "-drivers.csv"])

    def test_a_valve_chosen_before_another_file_is_let_go(self):
        """A valve chosen, then another file at once: the valve's answer comes about a file no
        longer shown, and Digital Output takes nothing from it."""
        self.open()
        self.choose(FIXTURES / "index-utf8.csv")
        self.wait_rows(self.batch(FIXTURES / "index-utf8.csv").rows)
        other = FIXTURES / "index-windows-1252.csv"
        self.js("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const carried = new DataTransfer();
            carried.items.add(new File([bytes], arguments[1]));
            document.querySelector('#IndexBody [role=row]').dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));
            const input = document.getElementById('IndexFileInput');
            input.files = carried.files;
            input.dispatchEvent(new Event('change'));""",
                base64.b64encode(other.read_bytes()).decode(), other.name)
        self.wait_read()
        self.wait_rows(self.batch(other).rows)
        self.assertEqual(self.digital_output(), (["", "", "", "", "20", ""], []))

    def header_buttons(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#IndexHeaderRow .index-sort")

    def test_sorting_copy_all_rows_and_the_report(self):
        """The headers sort as the window's do (up, then down; ties in the file's order), Copy
        all rows copies every row shown in that order, and the report prints them."""
        self.open()
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.root.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        path = FIXTURES / "index-openpyxl.xlsx"
        batch = self.batch(path)
        self.choose(path)
        self.wait_rows(batch.rows)
        sort_state = lambda: self.js("return Array.from(document.querySelectorAll('#IndexHeaderRow [role=columnheader]'),"
                                     " (c) => c.getAttribute('aria-sort'))")
        self.assertEqual(sort_state(), ["ascending", None, None, None, None])
        for column, descending in ((2, False), (2, True), (1, False), (4, False), (4, True)):
            with self.subTest(column=column, descending=descending):
                if not descending:
                    self.header_buttons()[column].click()
                else:
                    self.header_buttons()[column].send_keys(Keys.ENTER)  # by keyboard too
                wanted = sorted(batch.rows, key=lambda r: r[column].encode(), reverse=descending)
                self.wait_rows(wanted)
                self.assertEqual(sort_state()[column], "descending" if descending else "ascending")
        self.set_filter("suitable")
        shown = [r for r in wanted if r[2] == "Suitable"]
        self.wait_rows(shown)
        self.by_id("IndexCopyAll").click()
        header = "\t".join(["Line", "Tag", "Outcome", "Message", "Suitable configurations"]) + "\n"
        text = lambda: self.driver.execute_async_script(
            "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('failed: ' + e))")
        copied = header + "".join("\t".join(r) + "\n" for r in shown)
        WebDriverWait(self.driver, 10).until(lambda d: text() == copied)
        self.assertEqual(self.js("return document.getElementById('IndexStatus').textContent"),
                         f"Copied {len(shown)} rows.")
        # The report: the browser's print of a page made for it, named after the index.
        self.js("window.printed = []; window.print = () => printed.push(document.title)")
        self.by_id("IndexPdf").click()
        WebDriverWait(self.driver, 10).until(lambda d: self.js("return printed.length") == 1)
        self.assertEqual(self.js("return printed"), [path.stem + "-drivers"])
        pdf = base64.b64decode(self.driver.execute_cdp_cmd("Page.printToPDF", {})["data"])
        printed = subprocess.run(["pdftotext", "-layout", "-", "-"], input=pdf, capture_output=True,
                                 check=True).stdout.decode()
        lines = [re.sub(r"\s+", " ", line).strip() for line in printed.splitlines() if line.strip()]
        self.assertEqual(lines[0], "Instrument index check: " + path.name)
        self.assertRegex(lines[1], r"^Orvane Isolator Selector version [\d.]+, \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
        self.assertEqual(lines[2], "Instrument index: " + path.name)
        self.assertEqual(lines[3], summary(batch))
        tags = [re.match(r"^(\d+) (\S+)", line) for line in lines[5:]]
        self.assertEqual([(m.group(1), m.group(2)) for m in tags if m], [(r[0], r[1]) for r in shown])
        self.assertNotIn("Digital Output", printed)  # the report alone

    def test_a_report_too_long_to_print_is_refused_with_the_reason(self):
        self.open()
        self.choose(self.generated(10001))
        self.js("window.printed = 0; window.print = () => ++printed")
        self.by_id("IndexPdf").click()
        self.assertEqual(self.by_id("IndexMessage").text,
                         "The report in the browser holds at most 10,000 rows; 10,001 are shown: filter or "
                         "search to fewer, or export them as CSV or .xlsx.")
        self.set_filter("suitable")
        WebDriverWait(self.driver, 10).until(lambda d: self.row_count() < 10000)
        self.by_id("IndexPdf").click()
        WebDriverWait(self.driver, 30).until(lambda d: self.js("return printed") == 1)
        self.assertFalse(self.by_id("IndexMessage").is_displayed())

    def test_a_long_index_is_drawn_a_screenful_at_a_time(self):
        self.open()
        valves = 300000  # taller than a browser draws a box: the scroll bar goes by proportion
        path = self.generated(valves)
        batch = self.batch(path)
        self.choose(path, wait=False)
        # The first rows show while the rest is read.
        WebDriverWait(self.driver, 60).until(lambda d: len(self.shown_rows()) > 0)
        self.wait_read(timeout=240)
        self.assertEqual(self.row_count(), valves)
        self.assertEqual(self.by_id("IndexSummary").text, summary(batch) + " Header on line 1.")
        in_dom = self.js("return document.querySelectorAll('#IndexBody [role=row]').length")
        self.assertLess(in_dom, 60)
        self.wait_rows(batch.rows[:in_dom])
        self.js("document.getElementById('IndexTable').focus()")
        self.driver.switch_to.active_element.send_keys(Keys.END)
        WebDriverWait(self.driver, 10).until(lambda d: self.shown_rows() and self.shown_rows()[-1] == batch.rows[-1])
        active = lambda: self.js("const t = document.getElementById('IndexTable');"
                                 "const row = document.getElementById(t.getAttribute('aria-activedescendant'));"
                                 "return row && row.getAttribute('aria-rowindex')")
        self.assertEqual(active(), str(valves + 1))
        self.driver.switch_to.active_element.send_keys(Keys.PAGE_UP)
        WebDriverWait(self.driver, 10).until(lambda d: active() is not None and int(active()) < valves + 1)
        # Halfway down by the scroll bar: the rows there, in order, none missing.
        near_the_end = self.shown_rows()[0]
        self.js("const t = document.getElementById('IndexTable'); t.scrollTop = (t.scrollHeight - t.clientHeight) / 2")
        WebDriverWait(self.driver, 10).until(lambda d: len(self.shown_rows()) > 5 and self.shown_rows()[0] != near_the_end)
        middle = self.shown_rows()
        at = int(middle[0][0]) - int(batch.rows[0][0])
        self.assertLess(abs(at - valves / 2), valves / 50)
        self.assertEqual(middle[:5], batch.rows[at:at + 5])
        self.assertLess(self.js("return document.querySelectorAll('#IndexBody [role=row]').length"), 60)

    def test_cancel_keeps_what_was_read(self):
        self.open()
        valves = 1000000  # long enough to be read for a few seconds
        path = self.generated(valves)
        self.choose(path, wait=False)
        WebDriverWait(self.driver, 60).until(lambda d: len(self.shown_rows()) > 0)
        self.assertEqual(self.reading(), "reading")
        self.by_id("IndexCancel").click()
        self.wait_read()
        said = self.by_id("IndexSummary").text
        match = re.search(r"Cancelled after line (\d+): the rest of the file was not read\.$", said)
        self.assertIsNotNone(match, said)
        read = int(re.match(r"([\d,]+) valves", said).group(1).replace(",", ""))
        self.assertLess(read, valves)
        WebDriverWait(self.driver, 10).until(lambda d: self.row_count() == read)
        self.assertFalse(self.by_id("IndexProgressLine").is_displayed())

    def test_a_new_file_shows_none_of_the_last_ones_counts(self):
        """Slices of a long file still on their way when another file is chosen are let go:
        from the moment of the choice the summary counts only the new file's valves."""
        self.open()
        self.choose(self.generated(1000000), wait=False)
        WebDriverWait(self.driver, 60).until(lambda d: len(self.shown_rows()) > 0)
        self.assertEqual(self.reading(), "reading")
        # Listening after the page's own handler: what the summary says once the choice is made.
        self.js("""window.saidAfterChoice = [];
            document.getElementById('IndexFileInput').addEventListener('change', () => {
              const summary = document.getElementById('IndexSummary');
              saidAfterChoice.push(summary.textContent);
              new MutationObserver(() => saidAfterChoice.push(summary.textContent))
                .observe(summary, {childList: true, characterData: true, subtree: true});
            }, {once: true});""")
        small = pathlib.Path(FIXTURES) / "index-utf8.csv"
        self.choose(small)
        said = self.js("return saidAfterChoice")
        counted = [int(m.group(1).replace(",", "")) for m in
                   (re.match(r"([\d,]+) valves?:", text) for text in said) if m]
        self.assertTrue(counted, said)
        expected = self.batch(small).counts[0]
        self.assertEqual(max(counted), expected, said)

    def test_no_request_but_the_sites_own_files(self):
        folder = self.scratch / "watched"
        folder.mkdir(exist_ok=True)
        disk = pathlib.Path(PAGE).resolve().as_uri()
        for url, own in ((self.url, self.root), (disk, self.site.as_uri() + "/")):
            with self.subTest(url=url):
                self.open(url)
                self.downloads(folder)
                self.requests()  # the page's own load, held by the page's own test
                self.choose(FIXTURES / "index-libreoffice.xlsx")
                self.by_id("IndexExportCsv").click()
                self.downloaded(folder, "index-libreoffice-drivers.csv").unlink()
                asked = [u for u in self.requests() if not u.startswith("data:")]
                origin = "null" if url == disk else self.root.rstrip("/")
                foreign = [u for u in asked if not (u.startswith(own) or u.startswith(f"blob:{origin}/"))]
                self.assertEqual(foreign, [])
                self.assertNoConsoleErrors()

    def test_no_serious_accessibility_finding_and_it_fits(self):
        path = FIXTURES / "index-openpyxl.xlsx"
        for scheme, size in (("light", (1280, 900)), ("dark", (1280, 900)), ("light", (768, 900)),
                             ("light", (360, 780))):
            self.driver.set_window_size(*size)
            self.set_scheme(scheme)
            try:
                with self.subTest(scheme=scheme, width=size[0]):
                    self.open()
                    self.by_id("Tab3").click()
                    self.choose(path)
                    rows = self.batch(path).rows
                    if size[0] == 360:  # cards: the first few in view
                        WebDriverWait(self.driver, 30).until(lambda d: len(self.shown_rows()) >= 2)
                        self.assertEqual(self.shown_rows(), rows[:len(self.shown_rows())])
                    else:
                        self.wait_rows(rows)
                    self.js("document.getElementById('IndexTable').focus()")
                    self.assertEqual(self.accessibility_findings(), [])
                    # Nothing wider than the screen but the table, which scrolls within itself.
                    self.assertLessEqual(self.js("return document.documentElement.scrollWidth"),
                                         self.js("return window.innerWidth"))
                    self.assertTrue(self.by_id("IndexTable").is_displayed())
                    # No header cut short, however narrow.
                    self.assertEqual(len(self.header_buttons()), 5)
                    for button in self.header_buttons():  # the button, and the cell around it
                        self.assertEqual(self.js("return [arguments[0], arguments[0].parentElement].map((b) =>"
                                                 " [Math.max(0, b.scrollWidth - b.clientWidth),"
                                                 "  Math.max(0, b.scrollHeight - b.clientHeight)])", button),
                                         [[0, 0], [0, 0]], button.text)
                    if size[0] == 360:  # each valve a card, every cell under its column's name
                        table = self.by_id("IndexTable")
                        self.assertLessEqual(self.js("return arguments[0].scrollWidth - arguments[0].clientWidth", table), 0)
                        card = self.driver.find_elements(By.CSS_SELECTOR, "#IndexBody [role=row]")[0]
                        self.assertEqual(self.js("return Array.from(arguments[0].children, (c) => getComputedStyle(c, '::before')"
                                                 ".content)", card),
                                         ['"Line" / ""', '"Tag" / ""', '"Outcome" / ""', '"Message" / ""',
                                          '"Suitable configurations" / ""'])
                        cells = card.find_elements(By.CSS_SELECTOR, "[role=gridcell] > span")
                        for cell in cells:
                            self.assertLessEqual(cell.rect["x"] + cell.rect["width"], table.rect["x"] + table.rect["width"])
                        if SHOTS:
                            self.driver.save_screenshot(str(pathlib.Path(SHOTS) / f"index-{size[0]}.png"))
                    self.assertNotEqual(self.js("return getComputedStyle(document.getElementById('IndexWindow')).backgroundColor"),
                                        self.js("return getComputedStyle(document.getElementById('IndexWindow')).color"))
            finally:
                self.set_scheme(None)
                self.driver.set_window_size(1100, 900)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    for option in ("--cli", "--make-index"):
        if option not in arguments:
            sys.exit(__doc__)
        at = arguments.index(option)
        if option == "--cli":
            CLI = arguments[at + 1]
        else:
            MAKE_INDEX = arguments[at + 1]
        del arguments[at:at + 2]
    if len(arguments) < 1:
        sys.exit(__doc__)
    PAGE = arguments[0]
    SHOTS = os.environ.get("ORVANE_SCREENSHOTS")
    if not browser_test.AXE_PATH.is_file():
        sys.exit(f"index_page_test.py: {browser_test.AXE_PATH} is not there; scripts/install-deps installs it")
    browser_test.AXE = browser_test.AXE_PATH.read_text(encoding="utf-8")
    for needed in (PAGE, CLI, MAKE_INDEX):
        if not pathlib.Path(needed).is_file():
            sys.exit(f"index_page_test.py: {needed} is not there")
    unittest.main(argv=[sys.argv[0], "-v"] + arguments[1:])
