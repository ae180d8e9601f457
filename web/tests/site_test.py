#!/usr/bin/python3
"""Drives the whole browser site in headless Chromium: the window's eight tabs, the Start page
with its update check, the catalogue trees by keyboard, the grids and the sensor list, each page
held to what the window itself shows (written by the dump_window program); and the web app:
its manifest as Chromium reads it, offline after the first visit, a new version taken up, and
from disk none of it.

usage: site_test.py PATH/TO/index.html --window PATH/TO/web_dump_window [--screenshot PNG] [CASE…]
"""
import http.server
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import browser_test

PAGE = None
DUMP_WINDOW = None
SCREENSHOT = None
WINDOW = None  # what the window shows, from DUMP_WINDOW
SITE_FILES = {"index.html", "manifest.webmanifest", "icon.svg", "service-worker.js"}
DESKTOP_ICON = pathlib.Path(__file__).resolve().parents[2] / "desktop" / "example.orvane.selector.svg"
DIGITAL_OUTPUT = 3


def read_window():
    environment = dict(os.environ)
    environment.setdefault("QT_QPA_PLATFORM", "offscreen")
    done = subprocess.run([DUMP_WINDOW], capture_output=True, env=environment, timeout=120)
    if done.returncode != 0:
        sys.exit(f"site_test.py: {DUMP_WINDOW} failed: {done.stderr.decode(errors='replace')}")
    return json.loads(done.stdout)


class Site:
    """A folder of the site's files served on a port of its own (an origin of its own)."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        handler = lambda *a, **k: browser_test.QuietHandler(*a, directory=str(self.folder), **k)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.root = f"http://127.0.0.1:{self.server.server_port}/"

    def stop(self):
        """The network cut: nothing answers on the port any more."""
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


class SiteInChromium(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(pathlib.Path(PAGE).resolve().parent)
        cls.profile = tempfile.mkdtemp(prefix="orvane-site-test-")
        cls.driver = browser_test.start_browser(cls.profile)
        browser_test.record_policy_violations(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.site.stop()
        shutil.rmtree(cls.profile, ignore_errors=True)

    # The page's own test's checks, which need only the browser: the network log, the console
    # and the policy's refusals, axe-core.
    requests = browser_test.BrowserPage.requests
    assertNoConsoleErrors = browser_test.BrowserPage.assertNoConsoleErrors
    accessibility_findings = browser_test.BrowserPage.accessibility_findings

    def tearDown(self):
        self.assertNoConsoleErrors()  # whatever a case did last

    # --- helpers -------------------------------------------------------------------------
    def open(self, url=None):
        self.driver.get(url or self.site.root + "index.html")
        self.assertTrue(browser_test.started(self.driver, 30))

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def focused(self):
        return self.js("return document.activeElement.id")

    def press(self, *keys):
        for key in keys:
            self.driver.switch_to.active_element.send_keys(key)

    def show_tab(self, index):
        self.driver.find_element(By.ID, f"Tab{index}").click()

    def shown_panels(self):
        return self.js("return Array.from(document.querySelectorAll('[role=tabpanel]'))"
                       ".filter((p) => !p.hidden).map((p) => p.id)")

    def panel_of(self, index):
        return self.js(f"return document.getElementById('Tab{index}').getAttribute('aria-controls')")

    def page_as_shown(self, panel):
        """The panel's texts, trees, grids and lists, in the shape the window's dump has."""
        return self.js("""
            const panel = document.getElementById(arguments[0]);
            const depth = (item) => { let d = 0;
                for (let p = item.parentElement.closest('[role=treeitem]'); p; p = p.parentElement.closest('[role=treeitem]')) ++d;
                return d; };
            return {
              texts: Array.from(panel.querySelectorAll('[data-window-text]'), (e) => e.textContent),
              trees: Array.from(panel.querySelectorAll('[role=tree]'), (tree) =>
                Array.from(tree.querySelectorAll('[role=treeitem]'),
                  (item) => [depth(item), item.querySelector('.node-text').textContent])),
              grids: Array.from(panel.querySelectorAll('table'), (table) =>
                Array.from(table.rows, (row) => Array.from(row.cells, (cell) => cell.textContent))),
              lists: Array.from(panel.querySelectorAll('select'), (list) =>
                Array.from(list.options, (option) => option.textContent)),
            };""", panel)

    def shown_nodes(self, tree):
        """The texts of the nodes a user sees in the tree, in order."""
        return self.js("""
            return Array.from(document.getElementById(arguments[0]).querySelectorAll('[role=treeitem]'))
              .filter((item) => item.getClientRects().length > 0)
              .map((item) => item.querySelector('.node-text').textContent);""", tree)

    def focused_node(self):
        return self.js("const e = document.activeElement;"
                       "return e.getAttribute('role') === 'treeitem' ? e.querySelector('.node-text').textContent : null")

    def wait_for_worker(self):
        """Until the service worker has stored the site and controls the page."""
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_async_script("""
            const done = arguments[0];
            navigator.serviceWorker.ready.then(() => done(Boolean(navigator.serviceWorker.controller)));"""))

    # --- the tabs ------------------------------------------------------------------------
    def test_eight_tabs_in_the_windows_order_as_a_tab_list(self):
        self.open()
        tabs = self.js("return Array.from(document.querySelectorAll('[role=tablist] > [role=tab]'),"
                       " (t) => t.textContent)")
        self.assertEqual(tabs, WINDOW["tabs"])
        self.assertEqual(self.shown_panels(), [self.panel_of(0)])  # Start, as the window opens
        self.assertEqual(self.js("return document.getElementById('Tab0').getAttribute('aria-selected')"), "true")
        # One keyboard stop for the list: the selected tab.
        self.assertEqual(self.js("return Array.from(document.querySelectorAll('[role=tab]'), (t) => t.tabIndex)"),
                         [0] + [-1] * 7)

        self.js("document.getElementById('Tab0').focus()")
        self.press(Keys.ARROW_RIGHT)
        self.assertEqual(self.focused(), "Tab1")
        self.assertEqual(self.shown_panels(), [self.panel_of(1)])
        self.press(Keys.END)
        self.assertEqual(self.focused(), "Tab7")
        self.assertEqual(self.shown_panels(), [self.panel_of(7)])
        self.press(Keys.ARROW_RIGHT)  # round to the first
        self.assertEqual(self.focused(), "Tab0")
        self.press(Keys.ARROW_LEFT)
        self.assertEqual(self.focused(), "Tab7")
        self.press(Keys.HOME, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assertEqual(self.shown_panels(), ["TabSheet3"])
        self.assertEqual(self.js("return document.title"), "Digital Output \u2013 Orvane Isolator Selector")
        # Tab leaves the list for the page shown.
        self.press(Keys.TAB)
        self.assertEqual(self.focused(), "TabSheet3")
        if SCREENSHOT:  # a tree page, a branch open down to its models
            self.show_tab(1)
            for expander in self.driver.find_elements(By.CSS_SELECTOR, "#TreeView1 .expander")[:4]:
                expander.click()
            self.driver.find_elements(By.CSS_SELECTOR, "#TreeView1 .node-text")[5].click()
            self.driver.save_screenshot(SCREENSHOT)
        self.assertNoConsoleErrors()

    def test_every_page_shows_what_the_window_shows(self):
        self.open()
        self.assertEqual(len(WINDOW["pages"]), 8)
        for index, window_page in enumerate(WINDOW["pages"]):
            if index == DIGITAL_OUTPUT:
                continue  # its own test holds it to the window
            with self.subTest(page=window_page["name"]):
                self.show_tab(index)
                panel = self.panel_of(index)
                self.assertEqual(panel, window_page["name"])
                shown = self.page_as_shown(panel)
                for part in ("texts", "trees", "grids", "lists"):
                    self.assertEqual(shown[part], window_page[part], part)
        self.show_tab(5)
        self.assertEqual(self.js("return document.getElementById('Sensors').selectedIndex"), 0)  # "TC B"

    # --- Start and the update check -------------------------------------------------------
    def test_update_check_in_a_sandboxed_frame_beside_a_plain_link(self):
        self.open()
        # A blank box until the first check.
        self.assertEqual(self.driver.find_element(By.ID, "WebBrowser1").tag_name, "div")
        self.assertEqual(self.driver.find_elements(By.TAG_NAME, "iframe"), [])
        self.requests()
        self.js("window.frameLoads = 0; document.addEventListener('load',"
                " (e) => { if (e.target.tagName === 'IFRAME') ++window.frameLoads; }, true)")
        self.driver.find_element(By.ID, "Button3").click()
        frame = self.driver.find_element(By.ID, "WebBrowser1")
        self.assertEqual(frame.tag_name, "iframe")
        # Scripts of the maker's page run in an origin of their own: no reach into this page, no
        # navigating it, no pop-ups, no downloads, no forms.
        self.assertEqual(frame.get_attribute("sandbox").split(), ["allow-scripts"])
        self.assertEqual(frame.get_attribute("referrerpolicy"), "no-referrer")
        address = WINDOW["updateAddress"]
        self.assertTrue(address.endswith("myversion=16"), address)

        for presses in (1, 2):  # each press loads the address again
            if presses > 1:
                self.driver.find_element(By.ID, "Button3").click()
            self.assertEqual(frame.get_attribute("src"), address)
            WebDriverWait(self.driver, 15).until(lambda d: d.execute_script("return window.frameLoads") == presses)
        self.assertIn(address, self.requests())

        link = self.driver.find_element(By.ID, "UpdateLink")
        self.assertEqual(link.get_attribute("href"), address)
        self.assertEqual(link.get_attribute("target"), "_blank")
        self.assertEqual(set(link.get_attribute("rel").split()), {"noopener", "noreferrer"})

        # The policy admits the update page's one origin as a frame, and nothing else.
        policy = self.js("return document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        directives = dict(d.strip().split(" ", 1) for d in policy.split(";") if " " in d.strip())
        origin = urllib.parse.urlsplit(address)
        self.assertEqual(directives["frame-src"], f"{origin.scheme}://{origin.netloc}")
        self.assertNotIn("child-src", directives)
        self.assertNoConsoleErrors()
        self.js("const f = document.createElement('iframe'); f.src = 'https://elsewhere.example/';"
                "document.body.append(f)")
        WebDriverWait(self.driver, 5).until(lambda d: d.execute_script("return window.policyViolations.length") > 0)
        self.assertEqual(self.js("return window.policyViolations.splice(0)"),
                         ["frame-src refused https://elsewhere.example"])
        self.driver.get_log("browser")  # the refusal this case asked for

    # --- the trees -----------------------------------------------------------------------
    def test_trees_by_keyboard_collapsed_at_start(self):
        self.open()
        for index, tree in ((1, "TreeView1"), (2, "TreeView2"), (4, "TreeView3"), (7, "TreeView4")):
            with self.subTest(tree=tree):
                self.show_tab(index)
                window_tree = WINDOW["pages"][index]["trees"][0]
                self.assertEqual(self.shown_nodes(tree), [text for depth, text in window_tree if depth == 0])

        self.show_tab(1)
        self.press(Keys.TAB)  # from the tab to the panel, then into the tree
        self.press(Keys.TAB)
        self.assertEqual(self.focused_node(), "Analog Input")
        expanded = lambda: self.js("return document.activeElement.getAttribute('aria-expanded')")
        self.assertEqual(expanded(), "false")
        self.press(Keys.ARROW_DOWN)
        self.assertEqual(self.focused_node(), "Analog Output")
        self.press(Keys.ARROW_RIGHT)  # opens
        self.assertEqual(expanded(), "true")
        self.assertEqual(self.shown_nodes("TreeView1"), [
            "Analog Input", "Analog Output", "Driver Only", "Driver + 4.5 Digit Indication",
            "Driver and Remote Indication for wire fault detection"])
        # As a screen reader has it: each node by its own text, its level, open or closed.
        said = [(n["name"]["value"], {p["name"]: p["value"].get("value") for p in n.get("properties", [])})
                for n in self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
                if n.get("role", {}).get("value") == "treeitem" and not n.get("ignored")]
        self.assertEqual([(name, about.get("level"), about.get("expanded")) for name, about in said], [
            ("Analog Input", 1, False), ("Analog Output", 1, True), ("Driver Only", 2, False),
            ("Driver + 4.5 Digit Indication", 2, False),
            ("Driver and Remote Indication for wire fault detection", 2, False)])
        self.press(Keys.ARROW_RIGHT)  # to the first child
        self.assertEqual(self.focused_node(), "Driver Only")
        self.press(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assertEqual(self.focused_node(), "KV305A (SIL2)")  # a leaf: Right stays
        self.assertIsNone(self.js("return document.activeElement.getAttribute('aria-expanded')"))
        self.assertEqual(self.js("return document.activeElement.getAttribute('aria-selected')"), "true")
        self.press(Keys.END)
        self.assertEqual(self.focused_node(), "Driver and Remote Indication for wire fault detection")
        self.press(Keys.ARROW_LEFT, Keys.ARROW_LEFT)  # a closed node: Left goes to the parent, then closes it
        self.assertEqual(self.focused_node(), "Analog Output")
        self.assertEqual(self.shown_nodes("TreeView1"), ["Analog Input", "Analog Output"])
        self.press(Keys.HOME)
        self.assertEqual(self.focused_node(), "Analog Input")
        self.press(Keys.ARROW_UP)
        self.assertEqual(self.focused_node(), "Analog Input")
        # One keyboard stop for the tree: the node last chosen.
        self.assertEqual(self.js("return document.querySelectorAll('#TreeView1 [tabindex=\"0\"]').length"), 1)

        # The expand buttons open and close as the window's do.
        self.show_tab(7)
        button = self.driver.find_element(By.CSS_SELECTOR, "#TreeView4 > li:first-child .expander")
        button.click()
        self.assertEqual(self.shown_nodes("TreeView4")[:4],
                         ["Hazardous Area Input", "5V, 160mA IIB", "15V, 20mA - 40mA - 60mA - 80mA IIC",
                          "- 10V, 150mA IIB"])
        # A double click on a leaf changes nothing.
        self.driver.find_element(By.CSS_SELECTOR, "#TreeView4 > li:first-child .expander").click()
        self.driver.find_element(By.CSS_SELECTOR, "#TreeView4 > li:nth-child(2) .expander").click()
        before = self.shown_nodes("TreeView4")
        leaf = self.driver.find_element(By.XPATH, "//*[@id='TreeView4']//span[@class='node-text' and text()='- LX610']")
        ActionChains(self.driver).double_click(leaf).perform()
        self.assertEqual(self.shown_nodes("TreeView4"), before)
        self.assertEqual(self.js("return getSelection().toString()"), "")
        self.assertNoConsoleErrors()

    # --- for everyone ----------------------------------------------------------------------
    def test_no_serious_accessibility_finding_on_any_page(self):
        def opened(index):
            # Each page as a user leaves it: a tree with a branch open and a node chosen, the
            # update frame loaded once.
            tree = self.driver.find_elements(By.CSS_SELECTOR, f"#{self.panel_of(index)} [role=tree]")
            if tree:
                tree[0].find_element(By.CSS_SELECTOR, ".expander").click()
                tree[0].find_elements(By.CSS_SELECTOR, ".node-text")[1].click()
            if index == 0:
                self.driver.find_element(By.ID, "Button3").click()

        for scheme, size in (("light", (1100, 900)), ("dark", (1100, 900)), ("light", (360, 780))):
            self.driver.set_window_size(*size)
            features = [{"name": "prefers-color-scheme", "value": scheme}]
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": features})
            try:
                self.open()
                for index in range(len(WINDOW["tabs"])):
                    with self.subTest(scheme=scheme, width=size[0], page=WINDOW["tabs"][index]):
                        self.show_tab(index)
                        self.assertEqual(self.accessibility_findings(), [])
                        opened(index)
                        self.assertEqual(self.accessibility_findings(), [])
                        width = self.js("return document.documentElement.scrollWidth")
                        self.assertLessEqual(width, self.js("return window.innerWidth"))
            finally:
                self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
                self.driver.set_window_size(1100, 900)

    # --- the web app ---------------------------------------------------------------------
    def test_manifest_as_chromium_reads_it(self):
        self.open()
        read = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(read["errors"], [])
        manifest = read["manifest"]
        self.assertEqual(manifest["name"], "Orvane Isolator Selector")
        self.assertEqual(manifest["display"], "kStandalone")
        self.assertEqual(manifest["startUrl"], self.site.root)
        self.assertIn("themeColor", manifest)
        self.assertIn("backgroundColor", manifest)
        self.assertEqual([icon["url"] for icon in manifest["icons"]], [self.site.root + "icon.svg"])
        self.assertEqual((pathlib.Path(PAGE).parent / "icon.svg").read_bytes(), DESKTOP_ICON.read_bytes())
        self.wait_for_worker()
        self.assertEqual(self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])

    def test_offline_after_the_first_visit(self):
        site = Site(pathlib.Path(PAGE).resolve().parent)
        try:
            self.open(site.root)
            self.wait_for_worker()
            site.stop()
            self.driver.execute_cdp_cmd("Network.enable", {})
            self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            for url in (site.root, site.root + "index.html"):
                with self.subTest(url=url):
                    self.open(url)
                    self.assertNoConsoleErrors()
                    self.show_tab(DIGITAL_OUTPUT)
                    for id, value in zip(browser_test.FIELDS, browser_test.TYPICAL_VALVE):
                        field = self.driver.find_element(By.ID, id)
                        field.clear()
                        field.send_keys(value)
                    self.driver.find_element(By.ID, "DO_Find").click()
                    self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#ResultRows tr")), 7)
                    self.show_tab(1)
                    self.assertEqual(self.shown_nodes("TreeView1"), ["Analog Input", "Analog Output"])
        finally:
            self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            site.stop()

    def test_a_new_version_served_is_taken_up(self):
        # The next build in full, or its page alone (a site given index.html without the rest).
        for published in (("index.html", "service-worker.js"), ("index.html",)):
            with self.subTest(published=published):
                self.take_up_a_new_version(published)

    def take_up_a_new_version(self, published):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="orvane-site-copy-"))
        site = None
        try:
            for name in SITE_FILES:
                shutil.copyfile(pathlib.Path(PAGE).parent / name, folder / name)
            site = Site(folder)
            self.open(site.root)
            self.wait_for_worker()
            self.assertEqual(self.js("return document.getElementById('AppStatus').textContent"), "")

            # The next build: another page, and so another worker with another store.
            page = (folder / "index.html").read_text(encoding="utf-8")
            build = re.search(r'"build":"([0-9a-f]+)"', page).group(1)
            (folder / "index.html").write_text(
                page.replace(f'"build":"{build}"', '"build":"next"')
                    .replace("</body>", '<p id="NextVersion">next</p>\n</body>'), encoding="utf-8")
            if "service-worker.js" in published:
                worker = (folder / "service-worker.js").read_text(encoding="utf-8")
                worker, changes = re.subn(f'"{build}"|orvane-selector-[0-9a-f]+"', lambda m: (
                    '"next"' if m.group(0) == f'"{build}"' else 'orvane-selector-next"'), worker)
                self.assertEqual(changes, 2)
                (folder / "service-worker.js").write_text(worker, encoding="utf-8")
            later = time.time() + 60  # newer than what the browser saw, to the second of the server's dates
            for name in published:
                os.utime(folder / name, (later, later))

            self.open(site.root)  # still the stored version, which learns of the next one
            self.assertEqual(self.driver.find_elements(By.ID, "NextVersion"), [])
            WebDriverWait(self.driver, 30).until(lambda d: d.execute_script(
                "return document.getElementById('AppStatus').textContent") != "")
            self.assertEqual(self.js("return document.getElementById('AppStatus').textContent"),
                             "A new version of this page has been installed: reload the page to use it.")
            self.open(site.root)
            self.assertEqual(len(self.driver.find_elements(By.ID, "NextVersion")), 1)
            self.assertEqual(self.js("return document.getElementById('AppStatus').textContent"), "")
            if "service-worker.js" in published:  # the next worker takes over, with its own store
                WebDriverWait(self.driver, 30).until(
                    lambda d: d.execute_script("return caches.keys()") == ["orvane-selector-next"])
        finally:
            if site:
                site.stop()
            shutil.rmtree(folder, ignore_errors=True)

    def test_no_request_but_the_sites_own_files_and_a_clean_console(self):
        disk = pathlib.Path(PAGE).resolve().as_uri()
        for url in (self.site.root + "index.html", disk):
            with self.subTest(url=url):
                self.requests()
                self.driver.get_log("browser")
                self.open(url)
                for index in range(8):
                    self.show_tab(index)
                self.show_tab(2)
                for expander in self.driver.find_elements(By.CSS_SELECTOR, "#TreeView2 > li > .node .expander"):
                    expander.click()
                # The pictures, and the index worker's script (a blob: of the page's own).
                origin = "null" if url == disk else self.site.root.rstrip("/")
                asked = {u for u in self.requests()
                         if not u.startswith(("data:image/svg+xml,", f"blob:{origin}/"))}
                if url == disk:
                    self.assertEqual(asked, {disk})
                    # Opened from disk: no manifest, no worker.
                    self.assertEqual(self.js("return document.querySelectorAll('link[rel=manifest]').length"), 0)
                else:
                    self.assertLessEqual(asked, {self.site.root + name for name in SITE_FILES})
                self.assertNoConsoleErrors()


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if "--window" in arguments:
        at = arguments.index("--window")
        DUMP_WINDOW = arguments[at + 1]
        del arguments[at:at + 2]
    if "--screenshot" in arguments:
        at = arguments.index("--screenshot")
        SCREENSHOT = arguments[at + 1]
        del arguments[at:at + 2]
    if not arguments or not DUMP_WINDOW:
        sys.exit(__doc__)
    PAGE = arguments.pop(0)
    if not pathlib.Path(PAGE).is_file():
        sys.exit(f"site_test.py: {PAGE} is not there; `make web` builds it")
    if not browser_test.AXE_PATH.is_file():
        sys.exit(f"site_test.py: {browser_test.AXE_PATH} is not there; scripts/install-deps installs it")
    browser_test.AXE = browser_test.AXE_PATH.read_text(encoding="utf-8")
    WINDOW = read_window()
    unittest.main(argv=[sys.argv[0], "-v"] + arguments)  # the rest: which cases to run
