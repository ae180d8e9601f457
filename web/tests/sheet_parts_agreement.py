#!/usr/bin/python3
"""Holds the browser's workbook parts to the desktop's: write_sheets built natively and to
WebAssembly (run under node) write the same rows and results as SheetPartsWriter's parts,
which must be the same files, byte for byte (numbers, the width rule and the escapes among
them). Then the WebAssembly build's parts go as in the page, through XlsxZipSink into
web/xlsx-zip.js: python's zipfile must find the package sound and the same parts in it.

usage: sheet_parts_agreement.py NATIVE_WRITE_SHEETS WASM_WRITE_SHEETS_JS
"""
import pathlib
import subprocess
import sys
import tempfile
import zipfile

# What the page's zip code needs of node where Debian's node lacks it.
NODE = ["node", "--no-experimental-fetch",
        "--require", str(pathlib.Path(__file__).resolve().parent / "deflate-raw-for-node.js")]

CASES = ("cells", "results")
PARTS = 7  # content types, two relationships, workbook, styles, the sheet, shared strings


def parts(folder):
    return {p.relative_to(folder).as_posix(): p.read_bytes()
            for p in folder.rglob("*") if p.is_file()}


def differs(data, got):
    at = next(i for i, (a, b) in enumerate(zip(data, got + b"\0")) if a != b)
    return f"differs from byte {at}: native {data[at:at + 60]!r}, WebAssembly {got[at:at + 60]!r}"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    native, wasm = sys.argv[1:]
    with tempfile.TemporaryDirectory() as out:
        out = pathlib.Path(out)
        subprocess.run([native, str(out / "native")], check=True)
        subprocess.run(NODE + [wasm, str(out / "wasm")], check=True)
        for case in CASES:
            expected = parts(out / "native" / case / "parts")
            got = parts(out / "wasm" / case / "parts")
            if len(expected) != PARTS:
                sys.exit(f"{case}: the native build wrote {len(expected)} parts, not {PARTS}")
            if set(got) != set(expected):
                sys.exit(f"{case}: WebAssembly wrote parts {sorted(got)}, "
                         f"the native build {sorted(expected)}")
            for name, data in expected.items():
                if got[name] != data:
                    sys.exit(f"{case}/{name} {differs(data, got[name])}")
            print(f"{case}: {len(expected)} parts, {sum(map(len, expected.values()))} bytes alike")

        subprocess.run(NODE + [wasm, str(out / "zip"), "--zip"], check=True)
        for case in CASES:
            expected = parts(out / "native" / case / "parts")
            with zipfile.ZipFile(out / "zip" / case / "parts.xlsx") as package:
                if package.testzip() is not None:
                    sys.exit(f"{case}: the zipped parts fail their CRC: {package.testzip()}")
                got = {name: package.read(name) for name in package.namelist()}
            if set(got) != set(expected):
                sys.exit(f"{case}: zipped {sorted(got)}, written {sorted(expected)}")
            for name, data in expected.items():
                if got[name] != data:
                    sys.exit(f"{case}/{name} zipped {differs(data, got[name])}")
            print(f"{case}: zipped through XlsxZipSink, {len(got)} parts whole")


if __name__ == "__main__":
    main()
