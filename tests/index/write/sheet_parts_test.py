#!/usr/bin/python3
"""Holds the desktop's workbook and the browser's parts to each other and to what spreadsheets
read: write_sheets writes the same rows as the desktop's streamed zip (native.xlsx) and as
SheetPartsWriter's parts; the zip's parts must be those parts byte for byte and pass their
CRCs, and the workbook must read in openpyxl and in LibreOffice (headless, to CSV) to the
cells written, with the frozen header, autofilter and column widths.

usage: sheet_parts_test.py PATH/TO/write_sheets
"""
import csv
import io
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import openpyxl

WRITE_SHEETS = None
PARTS = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
         "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}
CASES = ("cells", "results")


def zip_parts(folder, target):
    """The parts under `folder` as a package, each deflated; fails unless all are there."""
    found = {p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file()}
    if found != PARTS:
        raise AssertionError(f"{folder}: parts {sorted(found)}, expected {sorted(PARTS)}")
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as package:
        for name in sorted(PARTS, key=lambda n: n != "[Content_Types].xml"):
            package.write(folder / name, name)
    return target


def sheet_facts(path):
    """What a reader sees of the workbook's one sheet: name, cells with their types, layout."""
    book = openpyxl.load_workbook(path)
    if len(book.worksheets) != 1:
        raise AssertionError(f"{path}: {len(book.worksheets)} sheets")
    sheet = book.worksheets[0]
    cells = [[(cell.value, cell.data_type) for cell in row] for row in sheet.iter_rows()]
    widths = {key: round(dim.width, 4) for key, dim in sheet.column_dimensions.items()}
    return {"name": sheet.title, "cells": cells, "frozen": sheet.freeze_panes,
            "filter": sheet.auto_filter.ref, "widths": widths}


def libreoffice_csv(path, profile):
    """The sheet as LibreOffice reads it, converted to UTF-8 CSV."""
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        raise AssertionError("no soffice on PATH: LibreOffice (libreoffice-calc-nogui) is needed")
    out = pathlib.Path(profile) / "csv" / path.stem
    subprocess.run([soffice, f"-env:UserInstallation=file://{profile}/user", "--headless",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir",
                    str(out), str(path)], check=True, capture_output=True, timeout=180)
    csv = out / (path.stem + ".csv")
    if not csv.is_file():
        raise AssertionError(f"LibreOffice wrote no CSV for {path}")
    return csv.read_text(encoding="utf-8")


class SheetPartsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.out = pathlib.Path(cls.folder.name)
        subprocess.run([WRITE_SHEETS, str(cls.out)], check=True)
        cls.books = {case: (cls.out / case / "native.xlsx",
                            zip_parts(cls.out / case / "parts", cls.out / case / "parts.xlsx"))
                     for case in CASES}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_zip_holds_the_parts(self):
        for case, (native, _) in self.books.items():
            with self.subTest(case=case):
                folder = self.out / case / "parts"
                with zipfile.ZipFile(native) as package:
                    self.assertIsNone(package.testzip())
                    self.assertEqual(set(package.namelist()), PARTS)
                    for name in PARTS:
                        self.assertEqual(package.read(name), (folder / name).read_bytes(), name)

    def test_openpyxl_reads_the_same_sheet(self):
        for case, (native, parts) in self.books.items():
            with self.subTest(case=case):
                expected, got = sheet_facts(native), sheet_facts(parts)
                self.assertGreater(len(expected["cells"]), 3)
                self.assertEqual(got, expected)
                self.assertEqual(got["frozen"], "A2")

    def test_cells_keep_what_they_hold(self):
        facts = sheet_facts(self.books["cells"][0])
        cells = facts["cells"]
        self.assertEqual(cells[0][:4], [("number", "s"), ("tag", "s"), ("message", "s"),
                                        ("note", "s")])
        self.assertEqual(cells[1][:3], [(5, "n"), ("=1+1", "s"), ("<&>\"'", "s")])
        self.assertEqual(cells[2][0:2], [(1e300, "n"), ("Kühl – „Nord“ 日", "s")])
        self.assertEqual(cells[2][3], ("  spaced  ", "s"))
        self.assertEqual(cells[3][1:3], [("K\ufffdhl_x0001_", "s"), ("tab\tline\nend", "s")])
        self.assertEqual(cells[3][3], (-2.5, "n"))
        self.assertEqual(cells[4][0:2], [(123456789012345, "n"), ("@SUM(A1)", "s")])
        # Texts a reader would take for escapes read back as they were written. (Debian's
        # openpyxl 3.0 leaves a control character's escape as it stands and drops every
        # "x005F_" of a shared string, so that "XV_x005F_" reads as "XV_" there; LibreOffice
        # reads both as written, below.)
        self.assertEqual(cells[6][1], ("_x0041_", "s"))
        self.assertEqual(cells[7][3], ("_xd83d__xDE00_", "s"))
        # The shortest text that reads back as the same double, all 17 digits where needed.
        self.assertEqual(cells[-1][0], (0.1 + 0.2, "n"))
        self.assertEqual(facts["widths"]["D"], 80.7109)  # the widest a column gets
        self.assertEqual(facts["filter"], f"A1:D{len(cells)}")
        results = sheet_facts(self.books["results"][0])
        self.assertEqual(results["name"], "Results")
        self.assertEqual(results["cells"][2][1], ("=XV-102", "s"))
        self.assertEqual(results["filter"], f"A1:F{len(results['cells'])}")

    def test_libreoffice_reads_the_cells_written(self):
        with tempfile.TemporaryDirectory() as profile:
            rows = list(csv.reader(io.StringIO(
                libreoffice_csv(self.books["cells"][0], profile), newline="")))
            self.assertEqual(rows[0], ["number", "tag", "message", "note"])
            self.assertEqual(rows[1], ["5", "=1+1", "<&>\"'", "plain"])
            self.assertEqual(rows[3][1], "K\ufffdhl\x01")
            self.assertEqual(rows[6][:2], ["", "_x0041_"])
            self.assertEqual(rows[7], ["", "XV_x005F_", "a\x01b\x1f", "_xd83d__xDE00_"])
            results = list(csv.reader(io.StringIO(
                libreoffice_csv(self.books["results"][0], profile), newline="")))
            self.assertEqual(results[0], ["line", "tag", "outcome", "message", "configurations",
                                          "explanation"])
            self.assertEqual(results[1][:3], ["7", "XV-101", "suitable"])
            self.assertEqual(results[2][:2], ["8", "=XV-102"])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    WRITE_SHEETS = sys.argv.pop(1)
    unittest.main()
