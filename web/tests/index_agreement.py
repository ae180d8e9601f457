#!/usr/bin/env python3
"""Holds the WebAssembly build of the index library's text road to the command line: the
index runner (web/tests/IndexRunner.cpp) run under node and `orvane-select batch` check the
same indexes (the index fixtures, the same re-encoded by iconv and a generated index), and
their CSV and JSON, summary and exit status must be the same, byte for byte.

usage: index_agreement.py ORVANE_SELECT WASM_RUNNER_JS MAKE_INDEX FIXTURE...
"""
import pathlib
import subprocess
import sys
import tempfile

GENERATED_VALVES = 20000
GENERATED_SEED = 26


def run(command):
    return subprocess.run(command, capture_output=True)


def compare(native_select, wasm, index, encoding, format_):
    forced = [encoding] if encoding else []
    native = run([native_select, "batch", index, "--format", format_]
                 + (["--encoding", encoding] if encoding else []))
    answered = run(["node", "--no-experimental-fetch", wasm, format_, index] + forced)
    where = f"{index} as {format_}" + (f", read as {encoding}" if encoding else "")
    if native.returncode not in (0, 2):
        sys.exit(f"orvane-select failed on {where} ({native.returncode}): "
                 f"{native.stderr.decode(errors='replace').strip()}")
    problems = []
    if answered.returncode != native.returncode:
        problems.append(f"exit status {answered.returncode}, not {native.returncode}")
    if answered.stdout != native.stdout:
        expected, got = native.stdout.splitlines(), answered.stdout.splitlines()
        first = next((i for i, (e, a) in enumerate(zip(expected, got)) if e != a),
                     min(len(expected), len(got)))
        problems.append(f"output differs from line {first + 1} ({len(got)} lines against "
                        f"{len(expected)}): "
                        f"{got[first:first + 1]!r} against {expected[first:first + 1]!r}")
    if answered.stderr != native.stderr:
        problems.append(f"summary {answered.stderr!r}, not {native.stderr!r}")
    if problems:
        sys.exit(f"the builds disagree on {where}: " + "; ".join(problems))
    return len(native.stdout.splitlines())


def main(native_select, wasm, make_index, fixtures):
    if not pathlib.Path(wasm).is_file():
        sys.exit(f"no WebAssembly index runner at {wasm}: build it with `make web`")
    indexes = [(f, None) for f in fixtures]
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        # The UTF-8 fixtures as iconv writes them in UTF-16BE (no mark: the encoding named),
        # and the Windows-1252 one read as ISO-8859-1, as a user may force them.
        for fixture in fixtures:
            name = pathlib.Path(fixture).name
            if name == "index-utf8.csv":
                utf16be = work / "index-utf16be.csv"
                with open(utf16be, "wb") as out:
                    subprocess.run(["iconv", "-f", "UTF-8", "-t", "UTF-16BE", fixture],
                                   stdout=out, check=True)
                indexes.append((str(utf16be), "utf-16be"))
            if name == "index-windows-1252.csv":
                indexes.append((fixture, "iso-8859-1"))
                indexes.append((fixture, "windows-1252"))
        generated = work / "generated.csv"
        with open(generated, "wb") as out:
            subprocess.run([make_index, str(GENERATED_VALVES), str(GENERATED_SEED)], stdout=out,
                           check=True)
        indexes.append((str(generated), None))
        lines = 0
        for index, encoding in indexes:
            for format_ in ("csv", "json"):
                lines += compare(native_select, wasm, index, encoding, format_)
    if len(indexes) < len(fixtures) + 2 or lines < 2 * GENERATED_VALVES:
        sys.exit(f"too little compared: {len(indexes)} indexes, {lines} lines of results")
    print(f"{len(indexes)} indexes, {lines} lines of results: the builds agree")


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:])
