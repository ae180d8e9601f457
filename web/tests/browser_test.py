#!/usr/bin/python3
"""Drives the browser page in headless Chromium as a user does: types, leaves fields by Tab,
clicks, reads the table and the boxes, follows the keyboard order. The page is served from a
local server, and opened from disk; it must make no request of its own either way.

usage: browser_test.py PATH/TO/index.html [--screenshot PNG]
"""
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

from selenium import webdriver
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGE = None
SCREENSHOT = None

TYPICAL_VALVE = ["30", "200", "1500", "100", "20", "20"]  # a typical valve: Ui, Ii, Pi, coil, cable, minimum
FIELDS = ["DO_Ui", "DO_Ii", "DO_Pi", "DO_Solenoid_Res", "DO_Cable_Res", "DO_Minimum_Current"]
SITE = "https://www.orvane.example"
# The index table's Outcome column says in words what the command line's outputs say in codes.
OUTCOME_WORDS = {"suitable": "Suitable", "none": "None suitable", "ui-too-low": "Ui too low",
                 "value-missing": "Value missing", "bad-value": "Bad value",
                 "not-a-number": "Not a number", "division-by-zero": "Division by zero",
                 "bad-row": "Bad row"}


def shown_row(row):
    """A row of the command line's CSV (line, tag, outcome, message, configurations) as the
    index table shows it."""
    return row[:2] + [OUTCOME_WORDS[row[2]]] + row[3:]

WEB_APP_FILES = ("manifest.webmanifest", "icon.svg", "service-worker.js")  # asked for when served
# axe-core, as scripts/install-deps installs it from web/tests/package-lock.json.
AXE_PATH = pathlib.Path(__file__).resolve().parent / "node_modules" / "axe-core" / "axe.min.js"
AXE = None
# The Digital Output page's search cases, which the desktop's page is held to as well.
SEARCH_OUTCOMES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "pages" / "cases" / "search-outcomes.tsv"
BOX_TITLES = {"warning": "Warning", "information": "Information", "error": "Orvane Isolator Selector"}


def search_outcomes():
    """The cases of SEARCH_OUTCOMES as (name, six value texts, outcome): tab-separated, "#"
    comments, the first other line naming the columns; \\t, \\n, \\r and \\\\ escaped."""
    escapes = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}

    def unescaped(field):
        text, i = "", 0
        while i < len(field):
            if field[i] == "\\":
                i += 1
                if i == len(field) or field[i] not in escapes:
                    raise ValueError(f"{SEARCH_OUTCOMES}: a backslash that escapes nothing in {field!r}")
                text += escapes[field[i]]
            else:
                text += field[i]
            i += 1
        return text

    lines = [line for line in SEARCH_OUTCOMES.read_text(encoding="utf-8").split("\n")
             if line and not line.startswith("#")]
    columns = lines[0].split("\t")
    if columns != ["name", "ui", "ii", "pi", "coil", "cable", "minimum", "outcome"]:
        raise ValueError(f"{SEARCH_OUTCOMES}: unexpected columns {columns}")
    cases = []
    for line in lines[1:]:
        fields = [unescaped(f) for f in line.split("\t")]
        if len(fields) != len(columns):
            raise ValueError(f"{SEARCH_OUTCOMES}: {len(fields)} fields in {line!r}")
        cases.append((fields[0], fields[1:7], fields[7]))
    if not cases:
        raise ValueError(f"{SEARCH_OUTCOMES} holds no cases")
    return cases


def chromium():
    for name in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    sys.exit("browser_test.py: no chromium on PATH (set CHROMIUM to its path)")


def record_policy_violations(driver):
    """Keeps every refusal by the page's policy in window.policyViolations, from before the
    page's first script runs, on every page the browser loads."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.policyViolations = [];
        document.addEventListener('securitypolicyviolation',
            (e) => window.policyViolations.push(e.violatedDirective + ' refused ' + e.blockedURI));"""})


def started(driver, timeout=30):
    """Waits until the Digital Output page is no longer busy loading, as a screen reader hears
    it: True when the page runs, False when it cannot and keeps its one line."""
    WebDriverWait(driver, timeout).until(lambda d: d.execute_script(
        "const page = document.getElementById('TabSheet3');"
        "return page !== null && page.getAttribute('aria-busy') === 'false'"))
    return driver.execute_script("return document.getElementById('Loading') === null")


# When the page was ready, in milliseconds after navigation: the mark it sets then.
READY_MS = "return Math.round(performance.getEntriesByName('page ready')[0].startTime)"


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = chromium()
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-default-apps", "--window-size=1100,900", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root with it
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    try:
        return webdriver.Chrome(service=Service(driver_path), options=options)
    except WebDriverException as error:
        # The driver's answer is a stack of bare addresses: say the cause in one line instead.
        sys.exit(f"browser_test.py: Chromium did not start: {why_chromium_did_not_start(error)}")


def why_chromium_did_not_start(error):
    namespace = subprocess.run(["unshare", "--user", "true"], capture_output=True)
    if os.geteuid() != 0 and namespace.returncode != 0:
        return ("its sandbox needs a user namespace, and this system refuses unprivileged ones "
                "(a container?): allow them, install chromium-sandbox, or run the test as root")
    return (error.msg or str(error)).strip().splitlines()[0]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the site; under /no-wasm/ the page comes with a policy that refuses WebAssembly."""
    NO_WASM = "/no-wasm/"

    def translate_path(self, path):
        return super().translate_path(path[len(self.NO_WASM) - 1:] if path.startswith(self.NO_WASM) else path)

    def end_headers(self):
        if self.path.startswith(self.NO_WASM):
            self.send_header("Content-Security-Policy", "script-src 'unsafe-inline'")
        super().end_headers()

    def log_message(self, *args):
        pass


class BrowserPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        site = pathlib.Path(PAGE).resolve().parent
        handler = lambda *a, **k: QuietHandler(*a, directory=str(site), **k)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_port}/index.html"
        cls.profile = tempfile.mkdtemp(prefix="orvane-web-test-")
        cls.driver = start_browser(cls.profile)
        record_policy_violations(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def tearDown(self):
        self.assertNoConsoleErrors()  # whatever a case did last

    # --- helpers -------------------------------------------------------------------------
    def open(self, url=None):
        """Loads the page and waits until it is ready; its console must be clean from the start."""
        self.driver.get_log("browser")  # what earlier cases left
        self.driver.get(url or self.url)
        self.assertTrue(started(self.driver))
        self.assertNoConsoleErrors()
        self.by_id("Tab3").click()  # the Digital Output page

    def by_id(self, id):
        return self.driver.find_element(By.ID, id)

    def focused(self):
        return self.driver.execute_script("return document.activeElement.id")

    def type_values(self, values):
        for id, value in zip(FIELDS, values):
            field = self.by_id(id)
            self.driver.execute_script("arguments[0].value = ''", field)
            field.send_keys(value)

    def set_values(self, values):
        """The fields' texts as they stand, as a program sets them: no field is entered or
        left, so the entry check does not run."""
        for id, value in zip(FIELDS, values):
            self.driver.execute_script("arguments[0].value = arguments[1]", self.by_id(id), value)

    def box(self):
        """The open box as (title, text), or None."""
        return self.driver.execute_script(
            "const d = document.getElementById('MessageBox');"
            "return d.open ? [d.querySelector('h2').textContent, d.querySelector('p').textContent] : null")

    def close_box(self):
        self.by_id("MessageOk").click()
        WebDriverWait(self.driver, 5).until(lambda d: self.box() is None)

    def assertValueBecomes(self, field, text):
        """The field's text becomes `text`: the box's close event, which puts it there, comes
        a task after the box has gone."""
        try:
            WebDriverWait(self.driver, 5).until(lambda d: field.get_attribute("value") == text)
        except TimeoutException:
            self.assertEqual(field.get_attribute("value"), text)

    def column(self, c):
        return [r.find_elements(By.TAG_NAME, "td")[c].text
                for r in self.driver.find_elements(By.CSS_SELECTOR, "#ResultRows tr")]

    def requests(self):
        """Addresses the page asked for since the last call, from Chromium's network log."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def assertNoConsoleErrors(self):
        """No console error and no refusal by the page's policy since the last call."""
        errors = [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        errors += self.driver.execute_script("return (window.policyViolations || []).splice(0)")
        self.assertEqual(errors, [])

    def visible_texts(self, within="body"):
        """The texts a user sees, and the controls drawn (inputs, buttons), by their ids."""
        return self.driver.execute_script("""
            const root = document.querySelector(arguments[0]);
            const drawn = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
            const controls = Array.from(root.querySelectorAll('input, button, table')).filter(drawn)
                .map((e) => e.id);
            return [root.innerText.trim(), controls];""", within)

    def accessibility_findings(self):
        """axe-core's serious and critical findings on the page as it stands."""
        self.driver.execute_script(AXE)
        found = self.driver.execute_async_script(
            "const done = arguments[0];"
            "axe.run(document, {resultTypes: ['violations']}).then((r) => done(r.violations), (e) => done(String(e)))")
        self.assertIsInstance(found, list, found)
        return [f"{v['id']} ({v['impact']}): " + ", ".join(str(n["target"]) for n in v["nodes"])
                for v in found if v["impact"] in ("serious", "critical")]

    def set_scheme(self, scheme):
        features = [{"name": "prefers-color-scheme", "value": scheme}] if scheme else []
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": features})

    def explanation_open(self):
        self.driver.execute_script("document.getElementById('Explanation').open = true")

    # --- cases ---------------------------------------------------------------------------
    def test_captions_hints_and_keyboard_order(self):
        self.open()
        labels = [self.driver.find_element(By.CSS_SELECTOR, f'label[for="{id}"]').text for id in FIELDS]
        self.assertEqual(labels, ["Ui:", "Ii:", "Pi:", "Coil Resistance:", "Cable Resistance:",
                                  "Min. Exciting Current:"])
        self.assertEqual(self.by_id("Label_Pi_Unit").text, "[mW]")
        self.assertEqual(self.by_id("DO_Ii").get_attribute("title"), "Max Short Circuit Current")
        self.assertEqual(self.by_id("DO_Cable_Res").get_attribute("title"), "40 Ohm is default")
        self.assertEqual(self.by_id("DO_Cable_Res").get_attribute("value"), "20")
        self.assertEqual(self.by_id("DO_Find").text, "Display models that suite this application")
        self.assertEqual(self.by_id("Button2").text, "Display all available models")

        self.by_id("DO_Ui").click()
        order = [self.focused()]
        for _ in range(8):
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
            order.append(self.focused())
        self.assertEqual(order, FIELDS + ["DO_Find", "StringGrid1", "Button2"])

    def test_leaving_a_field_checks_it(self):
        self.open()
        ui = self.by_id("DO_Ui")
        ui.click()
        ui.send_keys("24.5", Keys.TAB)
        self.assertEqual(ui.get_attribute("value"), "24,5")
        self.assertIsNone(self.box())

        pi = self.by_id("DO_Pi")
        pi.click()
        pi.send_keys("abc", Keys.TAB)
        WebDriverWait(self.driver, 5).until(lambda d: self.box() is not None)
        self.assertEqual(self.box(), ["Warning", "Please insert only numeric values."])
        self.assertEqual(pi.get_attribute("value"), "abc")  # until the box is closed
        self.close_box()
        self.assertValueBecomes(pi, "0")
        self.assertEqual(self.focused(), "DO_Solenoid_Res")  # where the user went
        self.assertNoConsoleErrors()

    def test_search_lists_and_links_the_data_sheet(self):
        self.open()
        self.type_values(TYPICAL_VALVE)
        self.by_id("DO_Find").click()
        self.assertIsNone(self.box())
        self.assertEqual(self.column(0), ["KV506C", "KV506C", "KV528C", "KV528C", "KV537C", "KV537C", "KV537C"])
        first = [td.text for td in self.driver.find_elements(By.CSS_SELECTOR, "#ResultRows tr:first-child td")]
        self.assertEqual(first, ["KV506C", "IIC IIB IIA", "4 separate channels", "499 mW", "74.1 mA", "334 Ohm"])
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#ResultRows tr")
        self.assertEqual(rows[0].get_attribute("title"),
                         "Delivers 43.2 mA, margin 23.2 mA (116.2 %), cable up to 571 Ohm")
        link = self.by_id("Label_DO_Model_Link")
        self.assertEqual(link.text, "Click on rows to display link to online datasheet")
        # Before any selection the line leads to the data sheets with no model, as on the desktop.
        self.assertEqual(link.get_attribute("href"), SITE + "/?p=products.php&productname=")

        rows[2].click()
        self.assertEqual(link.text, "Click here to view online data sheet for model KV528C")
        self.assertEqual(link.get_attribute("href"), SITE + "/?p=products.php&productname=KV528C")
        self.assertEqual(link.get_attribute("target"), "_blank")
        self.assertIn("noopener", link.get_attribute("rel").split())
        # The keyboard moves the selection as on the desktop.
        self.driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(link.text, "Click here to view online data sheet for model KV528C")
        self.driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(link.text, "Click here to view online data sheet for model KV537C")
        # The grid is one keyboard stop, its selected row, between the search and "list all".
        self.driver.execute_script("document.getElementById('DO_Find').focus()")
        self.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.assertEqual(self.driver.execute_script(
            "return document.activeElement.getAttribute('aria-selected')"), "true")
        self.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.assertEqual(self.focused(), "Button2")

        self.by_id("Button2").click()
        self.assertEqual(len(self.column(0)), 17)
        self.assertEqual(link.text, "Click on rows to display link to online datasheet")

        self.by_id("Explanation").find_element(By.TAG_NAME, "summary").click()
        self.assertTrue(self.by_id("ExplanationHeadline").text.startswith(
            "All 17 configurations are listed, whatever the values."))
        cells = [td.text for td in self.driver.find_elements(By.CSS_SELECTOR, "#ExplanationRows tr:nth-child(3) > *")]
        self.assertEqual(cells, ["KV506C/3", "Not suitable", "Max current 222.3 mA is above Ii 200 mA", "", "", ""])
        self.assertNoConsoleErrors()

    def test_each_outcome_says_what_the_desktop_says(self):
        self.open()
        # Fields never visited stay empty (leaving one makes it "0").
        self.by_id("DO_Find").click()
        self.assertEqual(self.box(), ["Warning", "Please fill in all fields"])
        self.close_box()
        # The search's cases, the desktop's too.
        for name, values, outcome in search_outcomes():
            with self.subTest(name):
                self.set_values(values)
                before = self.column(0)
                self.by_id("DO_Find").click()
                if outcome.startswith("rows "):
                    self.assertIsNone(self.box())
                    self.assertEqual(self.column(0), outcome[len("rows "):].split(" "))
                    continue
                kind, text = outcome.split(": ", 1)
                self.assertEqual(self.box(), [BOX_TITLES[kind], text])
                self.close_box()
                self.assertEqual(self.focused(), "DO_Find")  # the focus comes back
                self.assertEqual(self.column(0), before)  # the list stays as it was

    def test_enter_searches_after_the_check(self):
        self.open()
        self.type_values(TYPICAL_VALVE[:5] + ["22.5"])
        self.by_id("DO_Minimum_Current").send_keys(Keys.ENTER)
        self.assertEqual(self.by_id("DO_Minimum_Current").get_attribute("value"), "22,5")
        self.assertEqual(len(self.column(0)), 4)
        self.type_values(TYPICAL_VALVE[:5] + ["abc"])
        self.by_id("DO_Minimum_Current").send_keys(Keys.ENTER)
        WebDriverWait(self.driver, 5).until(lambda d: self.box() is not None)
        self.assertEqual(self.box(), ["Warning", "Please insert only numeric values."])
        self.close_box()
        self.assertValueBecomes(self.by_id("DO_Minimum_Current"), "0")
        self.assertEqual(len(self.column(0)), 4)  # no search ran

    def test_copy_all_rows_as_tab_separated_text(self):
        self.open()
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.url.rsplit("/", 1)[0], "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.type_values(TYPICAL_VALVE)
        self.by_id("DO_Find").click()
        self.by_id("CopyAllRows").click()
        text = self.driver.execute_async_script(
            "const done = arguments[0]; navigator.clipboard.readText().then(done, e => done('failed: ' + e))")
        lines = text.split("\n")
        self.assertEqual(lines[0], "Model\tGas Group\tDescription\tMax Power\tMax Current\tResistance")
        self.assertEqual(lines[1], "KV506C\tIIC IIB IIA\t4 separate channels\t499 mW\t74.1 mA\t334 Ohm")
        self.assertEqual(len(lines), 1 + 7 + 1)

    def test_fits_a_phone_and_follows_the_colour_scheme(self):
        self.open()
        self.driver.set_window_size(360, 740)
        try:
            self.open()
            width = self.driver.execute_script("return document.documentElement.scrollWidth")
            viewport = self.driver.execute_script("return window.innerWidth")
            self.assertLessEqual(width, viewport)
        finally:
            self.driver.set_window_size(1100, 900)
        background = lambda: self.driver.execute_script(
            "return getComputedStyle(document.body).backgroundColor")
        light = background()
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        try:
            self.assertNotEqual(background(), light)
            self.assertEqual(self.driver.execute_script(
                "return matchMedia('(prefers-color-scheme: dark)').matches"), True)
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    def test_a_nul_character_is_part_of_the_text(self):
        self.open()
        ui = self.by_id("DO_Pi")
        self.driver.execute_script("arguments[0].value = '5\\u0000abc'", ui)
        ui.click()
        ui.send_keys(Keys.TAB)
        WebDriverWait(self.driver, 5).until(lambda d: self.box() is not None)
        self.assertEqual(self.box(), ["Warning", "Please insert only numeric values."])
        self.close_box()
        self.assertValueBecomes(ui, "0")
        # A search reads the whole text too.
        self.type_values(TYPICAL_VALVE)
        self.driver.execute_script("arguments[0].value = '30\\u0000'", self.by_id("DO_Ui"))
        self.by_id("DO_Find").click()
        self.assertEqual(self.box(), ["Orvane Isolator Selector", "'30\x00' is not a valid floating point value."])
        self.close_box()

    def test_no_serious_accessibility_finding(self):
        def box_open():
            self.by_id("DO_Find").click()  # the fields are empty: a warning
            self.assertIsNotNone(self.box())

        def searched():
            self.type_values(TYPICAL_VALVE)
            self.by_id("DO_Find").click()
            self.explanation_open()

        def listed_all():
            searched()
            self.by_id("Button2").click()

        states = [("at rest", lambda: None), ("with a box open", box_open),
                  ("after a search", searched), ("after list all", listed_all)]
        for scheme, size in (("light", (1100, 900)), ("dark", (1100, 900)), ("light", (360, 780))):
            self.driver.set_window_size(*size)
            self.set_scheme(scheme)
            try:
                for state, reach in states:
                    with self.subTest(scheme=scheme, width=size[0], state=state):
                        self.open()
                        reach()
                        self.assertEqual(self.accessibility_findings(), [])
            finally:
                self.set_scheme(None)
                self.driver.set_window_size(1100, 900)

    def test_rows_are_announced_and_the_table_named_for_them(self):
        self.open()
        grid = self.by_id("StringGrid1")
        self.by_id("Button2").click()
        self.assertEqual(self.driver.execute_script(
            "return document.getElementById('Status').textContent"), "17 rows listed.")
        self.assertEqual(grid.get_attribute("aria-label"), "All available models")
        self.type_values(TYPICAL_VALVE)
        self.by_id("DO_Find").click()
        self.assertEqual(self.driver.execute_script(
            "return document.getElementById('Status').textContent"), "7 rows listed.")
        self.assertEqual(grid.get_attribute("aria-label"), "Suitable models")

    def test_tables_fit_the_window_and_numbers_align_right(self):
        cut = """
            const drawn = Array.from(document.querySelectorAll(arguments[0]))
                .filter((c) => c.getBoundingClientRect().width > 1);  // not the headers read aloud only
            return drawn.filter((c) => c.scrollWidth > c.clientWidth + 1
                                    || c.getBoundingClientRect().right > innerWidth + 0.5
                                    || c.getBoundingClientRect().left < -0.5)
                        .map((c) => c.textContent);"""
        for size in ((1280, 900), (360, 780)):
            self.driver.set_window_size(*size)
            try:
                for request in ("DO_Find", "Button2"):
                    with self.subTest(size=size, request=request):
                        self.open()
                        self.type_values(TYPICAL_VALVE)
                        self.by_id(request).click()
                        self.explanation_open()
                        for table in ("#StringGrid1", "#ExplanationTable"):
                            self.assertEqual(self.driver.execute_script(cut, table + " th, " + table + " td"), [])
                            self.assertEqual(self.driver.execute_script(
                                "const s = document.querySelector(arguments[0]).parentElement;"
                                "return s.scrollWidth - s.clientWidth", table), 0)
            finally:
                self.driver.set_window_size(1100, 900)
        self.open()
        self.by_id("Button2").click()
        self.explanation_open()
        align = lambda selector: self.driver.execute_script(
            "return Array.from(document.querySelectorAll(arguments[0]), (c) => getComputedStyle(c).textAlign)", selector)
        for table in ("#ResultRows", "#ExplanationRows"):
            with self.subTest(table=table):
                for column in (4, 5, 6):
                    self.assertEqual(set(align(f"{table} tr > :nth-child({column})")), {"right"})
                self.assertEqual(set(align(f"{table} tr > :nth-child(1)")), {"left"})

    def test_without_script_or_webassembly_only_a_line_shows(self):
        wanted = ["This page needs a browser with script and WebAssembly turned on.", []]
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            self.driver.get(self.url)
            self.assertEqual(self.visible_texts(), wanted)
        finally:
            self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
        self.driver.get(self.url.replace("/index.html", QuietHandler.NO_WASM + "index.html"))
        self.assertFalse(started(self.driver, 10))
        self.by_id("Tab3").click()  # the other pages need no WebAssembly
        self.assertEqual(self.visible_texts("#TabSheet3"), wanted)
        self.driver.get_log("browser")  # the refusal this case asked for
        self.driver.execute_script("window.policyViolations.splice(0)")

    def test_the_fields_are_usable_before_the_module_runs(self):
        # The module's compilation held until the case lets it go: the page shows its fields
        # meanwhile, and what was typed, left and asked for runs once the rule can.
        held = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            const compile = WebAssembly.compile;
            const released = new Promise((resolve) => { window.releaseModule = resolve; });
            WebAssembly.compile = (...args) => released.then(() => compile.apply(WebAssembly, args));"""})
        try:
            self.driver.get(self.url)
            self.by_id("Tab3").click()
            ui = self.by_id("DO_Ui")
            self.assertTrue(ui.is_displayed())
            self.assertEqual(self.by_id("DO_Find").text, "Display models that suite this application")
            self.type_values(TYPICAL_VALVE[:5] + ["22.5"])
            self.by_id("DO_Minimum_Current").send_keys(Keys.TAB)
            self.by_id("DO_Find").click()
            self.assertEqual(self.by_id("TabSheet3").get_attribute("aria-busy"), "true")  # the rule is not there
            self.assertEqual(self.by_id("DO_Minimum_Current").get_attribute("value"), "22.5")  # not checked yet
            self.assertEqual(self.column(0), [])
            self.driver.execute_script("window.releaseModule()")
            self.assertTrue(started(self.driver, 10))
            self.assertEqual(self.by_id("DO_Minimum_Current").get_attribute("value"), "22,5")
            self.assertEqual(len(self.column(0)), 4)
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", held)

    def test_the_link_line_as_the_window_draws_it(self):
        self.open()
        link = self.by_id("Label_DO_Model_Link")
        text_colour = self.driver.execute_script("return getComputedStyle(document.body).color")
        look = lambda: self.driver.execute_script(
            "const s = getComputedStyle(arguments[0]);"
            "return [s.color, s.fontStyle, s.textDecorationLine]", link)
        self.by_id("Button2").click()
        self.assertEqual(look(), [text_colour, "italic", "none"])
        row = self.column(0).index("KV528C")
        self.driver.find_elements(By.CSS_SELECTOR, "#ResultRows tr")[row].click()
        self.assertNotEqual(look()[0], text_colour)
        self.assertEqual(look()[1:], ["normal", "underline"])
        self.type_values(TYPICAL_VALVE)
        self.by_id("DO_Find").click()
        self.assertEqual(link.text, "Click on rows to display link to online datasheet")
        self.assertEqual(look(), [text_colour, "italic", "none"])
        # The selected model stays: the invitation still opens its data sheet.
        self.assertEqual(link.get_attribute("href"), SITE + "/?p=products.php&productname=KV528C")

    def test_boxes_carry_their_icon(self):
        self.open()
        cases = [(["", "", "", "", "", ""], "warning"),
                 (["30", "200", "1500", "100", "20", "500"], "information"),
                 (["30", "$1F", "1500", "100", "20", "20"], "error")]
        for values, kind in cases:
            with self.subTest(kind=kind):
                self.type_values(values)
                self.by_id("DO_Find").click()
                shown = self.driver.execute_script(
                    "return Array.from(document.querySelectorAll('#MessageBox .icon'))"
                    ".filter((i) => i.getBoundingClientRect().width >= 24).map((i) => i.dataset.icon)")
                self.assertEqual(shown, [kind])
                self.close_box()

    def test_no_request_but_the_page_itself(self):
        disk = pathlib.Path(PAGE).resolve().as_uri()
        for url in (self.url, disk):
            with self.subTest(url=url):
                self.requests()
                self.open(url)
                self.type_values(TYPICAL_VALVE)
                self.by_id("DO_Find").click()
                self.assertEqual(len(self.column(0)), 7)
                # No data: address either, but for the pictures the page carries; and no blob:
                # address but the index worker's script, made from the page's own.
                origin = "null" if url == disk else url.rsplit("/", 1)[0]
                asked = [u for u in self.requests()
                         if not u.startswith(("data:image/svg+xml,", f"blob:{origin}/"))]
                self.assertEqual(asked[:1], [url])
                if url != disk:  # served, the web app's files too
                    site = url.rsplit("/", 1)[0] + "/"
                    self.assertLessEqual(set(asked), {url} | {site + name for name in WEB_APP_FILES})
                else:
                    self.assertEqual(asked, [url])
                self.assertNoConsoleErrors()  # a refused script or style would be one
                ready = self.driver.execute_script(READY_MS)
                print(f"\nready {ready} ms after navigation ({url.split(':')[0]})", file=sys.stderr)
        if SCREENSHOT:
            self.open()
            self.type_values(TYPICAL_VALVE)
            self.by_id("DO_Find").click()
            self.driver.find_elements(By.CSS_SELECTOR, "#ResultRows tr")[0].click()
            self.driver.save_screenshot(SCREENSHOT)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if "--screenshot" in arguments:
        at = arguments.index("--screenshot")
        SCREENSHOT = arguments[at + 1]
        del arguments[at:at + 2]
    if len(arguments) != 1:
        sys.exit(__doc__)
    PAGE = arguments[0]
    if not AXE_PATH.is_file():
        sys.exit(f"browser_test.py: {AXE_PATH} is not there; scripts/install-deps installs it")
    AXE = AXE_PATH.read_text(encoding="utf-8")
    if not pathlib.Path(PAGE).is_file():
        sys.exit(f"browser_test.py: {PAGE} is not there; `make web` builds it")
    unittest.main(argv=[sys.argv[0], "-v"])
