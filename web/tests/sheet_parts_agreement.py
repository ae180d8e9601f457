#!/usr/bin/python3
"""Holds the browser's workbook parts to the desktop's: write_sheets built natively and to
WebAssembly (run under node) write the same rows and results as SheetPartsWriter's parts,
which must be the same files, byte for byte (numbers, the width rule and the escapes among
them).

usage: sheet_parts_agreement.py NATIVE_WRITE_SHEETS WASM_WRITE_SHEETS_JS
"""
import pathlib
import subprocess
import sys
import tempfile

CASES = ("cells", "results")
PARTS = 6  # content types, two relationships, workbook, styles, the sheet


def parts(folder):
    return {p.relative_to(folder).as_posix(): p.read_bytes()
            for p in folder.rglob("*") if p.is_file()}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    native, wasm = sys.argv[1:]
    with tempfile.TemporaryDirectory() as out:
        out = pathlib.Path(out)
        subprocess.run([native, str(out / "native")], check=True)
        subprocess.run(["node", "--no-experimental-fetch", wasm, str(out / "wasm")], check=True)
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
                    at = next(i for i, (a, b) in enumerate(zip(data, got[name] + b"\0")) if a != b)
                    sys.exit(f"{case}/{name} differs from byte {at}: native "
                             f"{data[at:at + 60]!r}, WebAssembly {got[name][at:at + 60]!r}")
            print(f"{case}: {len(expected)} parts, {sum(map(len, expected.values()))} bytes alike")


if __name__ == "__main__":
    main()
