#!/usr/bin/python3
"""web/xlsx-zip.js in headless Chromium, inside a Worker as the page runs it: SheetPartsWriter's
parts (from write_sheets), fed chunk by chunk, come back as a Blob that python's zipfile finds
sound, holding the same parts byte for byte, and that openpyxl reads to the same sheet as
the desktop's workbook of the same rows. A file too large for a plain zip is refused.

usage: xlsx_zip_test.py PATH/TO/write_sheets PATH/TO/xlsx-zip.js
"""
import base64
import http.server
import io
import json
import pathlib
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent.parent / "tests" / "index" / "write"))
from browser_test import start_browser  # noqa: E402
from sheet_parts_test import CASES, PARTS, sheet_facts  # noqa: E402

WRITE_SHEETS = None
ZIP_SCRIPT = None

# The worker: zips the parts it is sent, each as the chunks given, and posts the Blob back.
WORKER = """
self.onmessage = async (event) => {
    const { parts, limit } = event.data;
    try {
        const zip = new XlsxZip(limit ? { limit } : {});
        for (const [name, chunks] of parts) {
            zip.begin(name);
            for (const chunk of chunks) {
                zip.write(typeof chunk === "string" ? chunk : new Uint8Array(chunk));
                await zip.ready();
            }
            zip.end();
        }
        self.postMessage({ blob: await zip.finish() });
    } catch (error) {
        self.postMessage({ error: String(error.message || error) });
    }
};
"""

# In the page: the worker made from the script's text, as the page makes its own.
RUN = """
const [prelude, script, worker, parts, limit, done] = arguments;
const source = new Blob([prelude, script, worker], { type: "text/javascript" });
const w = new Worker(URL.createObjectURL(source));
w.onerror = (event) => done({ error: "worker: " + event.message });
w.onmessage = async (event) => {
    if (event.data.error !== undefined) return done({ error: event.data.error });
    const blob = event.data.blob;
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    done({ type: blob.type, data: btoa(text) });
};
w.postMessage({ parts: JSON.parse(parts), limit });
"""


def chunks_of(data):
    """A part as the writer hands it over: the sheet in uneven chunks, one cut inside a
    character, the last given as a string; small parts whole."""
    if len(data) < 512:
        return [list(data)]
    inside = data.index("ü".encode()) + 1 if "ü".encode() in data else 100
    boundary = data.index(b"<", inside + 300)
    return [list(data[:inside]), list(data[inside:boundary]), data[boundary:].decode()]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class XlsxZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.out = pathlib.Path(cls.folder.name)
        subprocess.run([WRITE_SHEETS, str(cls.out / "sheets")], check=True)
        (cls.out / "site").mkdir()
        (cls.out / "site" / "index.html").write_text("<!doctype html><title>zip</title>")
        handler = lambda *a, **k: QuietHandler(*a, directory=str(cls.out / "site"), **k)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.driver = start_browser(cls.out / "profile")
        cls.driver.set_script_timeout(120)
        cls.driver.get(f"http://127.0.0.1:{cls.server.server_port}/index.html")
        cls.script = pathlib.Path(ZIP_SCRIPT).read_text()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        cls.folder.cleanup()

    def zipped(self, parts, limit=0, prelude=""):
        answer = self.driver.execute_async_script(RUN, prelude, self.script, WORKER,
                                                  json.dumps(parts), limit)
        if "error" in answer:
            raise AssertionError(f"xlsx-zip.js: {answer['error']}")
        return answer

    def parts_of(self, case):
        folder = self.out / "sheets" / case / "parts"
        found = {p.relative_to(folder).as_posix(): p.read_bytes()
                 for p in folder.rglob("*") if p.is_file()}
        self.assertEqual(set(found), PARTS)
        return found

    def test_blob_is_a_sound_zip_of_the_parts(self):
        for case in CASES:
            with self.subTest(case=case):
                parts = self.parts_of(case)
                answer = self.zipped([[name, chunks_of(data)] for name, data in parts.items()])
                self.assertEqual(answer["type"],
                                 "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")
                package = self.out / f"{case}-browser.xlsx"
                package.write_bytes(base64.b64decode(answer["data"]))
                with zipfile.ZipFile(package) as z:
                    self.assertIsNone(z.testzip())
                    self.assertEqual({i.filename: i.compress_type for i in z.infolist()},
                                     {name: zipfile.ZIP_DEFLATED for name in parts})
                    for name, data in parts.items():
                        self.assertEqual(z.read(name), data, name)
                expected = sheet_facts(self.out / "sheets" / case / "native.xlsx")
                got = sheet_facts(package)
                self.assertGreater(len(got["cells"]), 3)
                self.assertEqual(got, expected)

    def test_too_large_a_file_is_refused(self):
        parts = self.parts_of("cells")
        given = [[name, chunks_of(data)] for name, data in parts.items()]
        size = len(base64.b64decode(self.zipped(given)["data"]))
        sheet = len(parts["xl/worksheets/sheet1.xml"])
        self.assertLess(sheet, size)
        # A part beyond the limit, refused as it comes; the whole file beyond it, at the end.
        for limit in (sheet - 1, size - 1):
            with self.subTest(limit=limit):
                with self.assertRaises(AssertionError) as refused:
                    self.zipped(given, limit)
                self.assertIn(f"larger than {limit} bytes, more than a plain zip holds",
                              str(refused.exception))
        written = self.zipped(given, size)
        with zipfile.ZipFile(io.BytesIO(base64.b64decode(written["data"]))) as z:
            self.assertIsNone(z.testzip())

    def test_a_browser_without_compression_is_told(self):
        given = [[name, chunks_of(data)] for name, data in self.parts_of("cells").items()]
        with self.assertRaises(AssertionError) as refused:
            self.zipped(given, prelude="delete self.CompressionStream;\n")
        self.assertIn("this browser cannot compress a workbook", str(refused.exception))

if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ZIP_SCRIPT = sys.argv.pop(2)
    WRITE_SHEETS = sys.argv.pop(1)
    unittest.main()
