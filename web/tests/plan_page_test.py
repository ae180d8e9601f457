#!/usr/bin/python3
"""Drives the browser page's cabinet plan in headless Chromium as a user does: chooses an index,
asks "Plan modules…", reads the summary, the bill of materials and the valves' table, takes a
valve into Digital Output, downloads the plan as CSV and as a workbook; everything held to what
`orvane-select plan` says of the same file (the CSV byte for byte, the workbook cell for cell).

usage: plan_page_test.py PATH/TO/index.html --cli PATH/TO/orvane-select --make-index PATH/TO/make-index
"""
import csv
import io
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.support.ui import WebDriverWait

import browser_test
import index_page_test
from index_page_test import FIXTURES, IndexPage, sheet_cells

# The plan's fixtures (gas groups and pinned configurations among them, from LibreOffice,
# openpyxl and a Windows-1252 CSV), and an index without gas groups.
PLANNED = sorted(FIXTURES.glob("plan-*")) + [FIXTURES / "index-utf8.csv"]


class Plan:
    """What the command line plans for an index: its CSV's bytes and rows, its JSON."""

    def __init__(self, path):
        run = lambda *options: subprocess.run([index_page_test.CLI, "plan", *options, str(path)],
                                              capture_output=True, timeout=300)
        self.csv = run("--format", "csv").stdout
        self.json = json.loads(run("--format", "json").stdout)
        rows = list(csv.reader(io.StringIO(self.csv.decode("utf-8"), newline="")))
        gap = rows.index([])
        self.bill, self.valves = rows[1:gap], rows[gap + 2:]
        self.path = path

    def summary(self):
        """The summary the plan's panel gives, from the command line's counts."""
        plan = self.json
        planned = sum(1 for v in plan["valves"] if v["configuration"] is not None)
        valves = len(plan["valves"])
        if planned == 0:
            text = "No valve can be planned: none of them is suitable."
        else:
            plural = lambda n, one, many: one if n == 1 else many
            text = (f"{plan['modules']:,}{plural(plan['modules'], ' module of ', ' modules of ')}"
                    f"{plan['models']:,}{plural(plan['models'], ' model for ', ' models for ')}"
                    f"{planned:,} of {valves:,}{plural(valves, ' valve; ', ' valves; ')}"
                    f"{plan['spare_channels']:,}"
                    f"{plural(plan['spare_channels'], ' spare channel.', ' spare channels.')}")
        if not plan["gas_groups_checked"]:
            text += " Gas groups were not checked: the index has no gas-group column."
        return text

    def workbook_cells(self, folder):
        out = pathlib.Path(folder) / "cli-plan.xlsx"
        subprocess.run([index_page_test.CLI, "plan", "-q", "--format", "xlsx", "-o", str(out),
                        str(self.path)], capture_output=True, timeout=300)
        return workbook_sheets(out)


def workbook_sheets(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    return {sheet.title: [list(row) for row in sheet.iter_rows(values_only=True)] for sheet in book.worksheets}


class PlanPage(unittest.TestCase):
    setUpClass = classmethod(IndexPage.setUpClass.__func__)
    tearDownClass = classmethod(IndexPage.tearDownClass.__func__)
    requests = IndexPage.requests
    assertNoConsoleErrors = IndexPage.assertNoConsoleErrors
    accessibility_findings = IndexPage.accessibility_findings
    tearDown = IndexPage.tearDown
    batch = IndexPage.batch
    generated = IndexPage.generated
    js = IndexPage.js
    by_id = IndexPage.by_id
    open = IndexPage.open
    reading = IndexPage.reading
    choose = IndexPage.choose
    wait_read = IndexPage.wait_read
    downloads = IndexPage.downloads
    digital_output = IndexPage.digital_output

    def plan_of(self, path):
        """Chooses the index, asks for its plan and waits until it and its first rows are shown."""
        self.choose(path)
        button = self.by_id("IndexPlan")
        WebDriverWait(self.driver, 10).until(lambda d: button.is_enabled())
        self.assertEqual(button.text, "Plan modules\u2026")
        button.click()
        self.wait_plan()

    def wait_plan(self):
        WebDriverWait(self.driver, 60).until(lambda d: self.js(
            "return document.getElementById('PlanWindow').dataset.plan === 'shown' &&"
            " document.querySelector('#PlanBody [role=row]') !== null"))

    def shown_valves(self):
        return self.js("""
            return Array.from(document.querySelectorAll('#PlanBody [role=row]'))
              .sort((a, b) => a.getAttribute('aria-rowindex') - b.getAttribute('aria-rowindex'))
              .map((row) => Array.from(row.querySelectorAll('[role=gridcell]'), (c) => c.textContent));""")

    def shown_bill(self):
        return self.js("return Array.from(document.querySelectorAll('#PlanBillBody tr'),"
                       " (row) => Array.from(row.cells, (c) => c.textContent))")

    def downloaded(self, folder, name):
        path = pathlib.Path(folder) / name
        said = lambda: self.js("return document.getElementById('PlanMessage').textContent")
        WebDriverWait(self.driver, 60).until(lambda d: said() or (
            path.is_file() and not list(pathlib.Path(folder).glob("*.crdownload"))))
        self.assertEqual(said(), "")
        return path

    # --- cases ---------------------------------------------------------------------------
    def test_the_plan_shown_and_downloaded_is_the_command_lines(self):
        self.open()
        for path in PLANNED:
            with self.subTest(fixture=path.name), tempfile.TemporaryDirectory() as folder:
                plan = Plan(path)
                self.plan_of(path)
                self.assertEqual(self.by_id("PlanSummary").text, plan.summary())
                self.assertEqual(self.shown_bill(), plan.bill)
                self.assertEqual(self.js("return Array.from(document.querySelectorAll('#PlanHeaderRow [role=columnheader]'),"
                                         " (c) => c.textContent)"),
                                 ["line", "tag", "outcome", "message", "configuration", "modules", "channels"])
                self.assertEqual(int(self.by_id("PlanTable").get_attribute("aria-rowcount")) - 1, len(plan.valves))
                WebDriverWait(self.driver, 10).until(lambda d: self.shown_valves() == plan.valves)
                self.downloads(folder)
                stem = path.stem
                self.by_id("PlanExportCsv").click()
                self.assertEqual(self.downloaded(folder, stem + "-plan.csv").read_bytes(), plan.csv)
                self.by_id("PlanExportXlsx").click()
                page = workbook_sheets(self.downloaded(folder, stem + "-plan.xlsx"))
                self.assertEqual(list(page), ["Bill of materials", "Valves"])
                self.assertEqual(page, plan.workbook_cells(folder))

    def test_the_command_waits_for_the_file_read(self):
        self.open()
        self.assertEqual(self.by_id("IndexPlan").get_attribute("disabled"), "true")
        path = self.generated(200000)
        self.choose(path, wait=False)
        WebDriverWait(self.driver, 30).until(lambda d: self.reading() == "reading")
        self.assertEqual(self.by_id("IndexPlan").get_attribute("disabled"), "true")
        self.wait_read()
        self.assertIsNone(self.by_id("IndexPlan").get_attribute("disabled"))
        # Another file chosen lets the plan shown go.
        self.by_id("IndexPlan").click()
        self.wait_plan()
        self.choose(FIXTURES / "index-utf8.csv", wait=False)
        WebDriverWait(self.driver, 30).until(lambda d: self.by_id("PlanWindow").get_attribute("hidden"))

    def test_a_valve_of_the_plan_goes_into_digital_output(self):
        self.open()
        path = FIXTURES / "index-utf8.csv"
        self.plan_of(path)
        index_rows = list(csv.reader(io.StringIO(path.read_text(encoding="utf-8")), delimiter=";"))[4:]
        batch = self.batch(path)
        for how, row in (("double-click", 0), ("Enter", 2)):
            with self.subTest(how=how):
                self.by_id("Tab0").click()
                if how == "double-click":
                    element = self.driver.find_elements(By.CSS_SELECTOR, "#PlanBody [role=row]")[row]
                    ActionChains(self.driver).double_click(element).perform()
                else:
                    self.js("document.getElementById('PlanTable').focus()")
                    self.driver.switch_to.active_element.send_keys(Keys.HOME)
                    for _ in range(row):
                        self.driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN)
                    self.assertEqual(self.js(
                        "const t = document.getElementById('PlanTable');"
                        "return document.getElementById(t.getAttribute('aria-activedescendant')).getAttribute('aria-rowindex')"),
                        str(row + 2))
                    self.driver.switch_to.active_element.send_keys(Keys.ENTER)
                wanted = (index_rows[row][2:8], [c.split("/")[0] for c in batch.rows[row][4].split(" ")])
                shown = lambda: (self.digital_output()[0], [r[0] for r in self.digital_output()[1]])
                try:
                    WebDriverWait(self.driver, 10).until(lambda d: shown() == wanted)
                except Exception:
                    self.assertEqual(shown(), wanted)
                self.assertEqual(self.js("return document.getElementById('Tab3').getAttribute('aria-selected')"), "true")

    def test_a_long_plan_is_drawn_a_screenful_at_a_time(self):
        self.open()
        path = self.generated(100000)
        self.plan_of(path)
        self.assertEqual(int(self.by_id("PlanTable").get_attribute("aria-rowcount")), 100001)
        self.assertLess(len(self.shown_valves()), 60)
        first = self.shown_valves()[0]
        self.js("document.getElementById('PlanTable').focus()")
        self.driver.switch_to.active_element.send_keys(Keys.END)
        WebDriverWait(self.driver, 10).until(lambda d: self.js(
            "return document.getElementById('PlanRow99999') !== null"))
        last = self.js("return Array.from(document.getElementById('PlanRow99999').children, (c) => c.textContent)")
        rows = list(csv.reader(io.StringIO(Plan(path).csv.decode("utf-8"), newline="")))
        self.assertEqual(last, rows[-1])
        self.assertNotEqual(first, last)

    def test_no_serious_accessibility_finding_and_it_fits(self):
        path = FIXTURES / "plan-openpyxl.xlsx"
        for scheme, size in (("light", (1280, 900)), ("dark", (1280, 900)), ("light", (360, 780))):
            self.driver.set_window_size(*size)
            IndexPage.set_scheme(self, scheme)
            try:
                with self.subTest(scheme=scheme, width=size[0]):
                    self.open()
                    self.plan_of(path)
                    self.js("document.getElementById('PlanTable').focus()")
                    self.assertEqual(self.accessibility_findings(), [])
                    self.assertLessEqual(self.js("return document.documentElement.scrollWidth"),
                                         self.js("return window.innerWidth"))
                    if size[0] == 360:  # each valve a card, every cell under its column's name
                        table = self.by_id("PlanTable")
                        self.assertLessEqual(self.js("return arguments[0].scrollWidth - arguments[0].clientWidth", table), 0)
                        card = self.driver.find_elements(By.CSS_SELECTOR, "#PlanBody [role=row]")[0]
                        self.assertEqual(self.js("return Array.from(arguments[0].children, (c) => getComputedStyle(c, '::before')"
                                                 ".content)", card),
                                         [f'"{h}" / ""' for h in ["line", "tag", "outcome", "message", "configuration",
                                                                  "modules", "channels"]])
                        for cell in card.find_elements(By.CSS_SELECTOR, "[role=gridcell] > span"):
                            self.assertLessEqual(cell.rect["x"] + cell.rect["width"], table.rect["x"] + table.rect["width"])
                            self.assertLessEqual(cell.rect["y"] + cell.rect["height"], card.rect["y"] + card.rect["height"] + 1)
                        if index_page_test.SHOTS:
                            self.driver.save_screenshot(str(pathlib.Path(index_page_test.SHOTS) / "plan-360.png"))
            finally:
                IndexPage.set_scheme(self, None)
                self.driver.set_window_size(1100, 900)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    for option in ("--cli", "--make-index"):
        if option not in arguments:
            sys.exit(__doc__)
        at = arguments.index(option)
        setattr(index_page_test, "CLI" if option == "--cli" else "MAKE_INDEX", arguments[at + 1])
        del arguments[at:at + 2]
    if len(arguments) < 1:
        sys.exit(__doc__)
    index_page_test.PAGE = arguments[0]
    index_page_test.SHOTS = __import__("os").environ.get("ORVANE_SCREENSHOTS")
    if not browser_test.AXE_PATH.is_file():
        sys.exit(f"plan_page_test.py: {browser_test.AXE_PATH} is not there; scripts/install-deps installs it")
    browser_test.AXE = browser_test.AXE_PATH.read_text(encoding="utf-8")
    if len(PLANNED) < 4:
        sys.exit("plan_page_test.py: the plan's fixtures are not there")
    unittest.main(argv=[sys.argv[0], "-v"] + arguments[1:])
