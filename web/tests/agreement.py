#!/usr/bin/env python3
"""Holds the WebAssembly build of selection/ to the native one: the case tables of the
selection tests (entry check, number reader, rule), then a seeded generated set, answered by
both builds of tests/CaseRunner.cpp; every answer must be the same.

usage: agreement.py NATIVE_RUNNER WASM_RUNNER_JS SELECTION_TEST_DIR
"""
import codecs
import pathlib
import re
import subprocess
import sys
import tempfile

GENERATED = "generate\t3000\t20261218"
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def rows_of(source):
    """The string literals of each QTest::newRow statement, after the row's name."""
    text = source.read_text(encoding="utf-8")
    for start in (m.end() for m in re.finditer(r"QTest::newRow\(", text)):
        statement = re.match(r'(?:[^;"]|"(?:[^"\\]|\\.)*")*', text[start:]).group(0)
        literals = [codecs.decode(l, "unicode_escape") for l in LITERAL.findall(statement)]
        yield literals[1:]  # the first is the row's name


def cases(test_dir):
    lines = []
    for literals in rows_of(test_dir / "tst_entrycheck.cpp"):
        if literals:
            lines.append("entry\t" + literals[0])
    for literals in rows_of(test_dir / "tst_numbertext.cpp"):
        if literals:
            lines.append("read\t" + literals[0])
    for literals in rows_of(test_dir / "tst_matchdrivers.cpp"):
        if len(literals) >= 6:
            valve = "\t".join(literals[:6])
            lines += ["match\t" + valve, "explain\t" + valve + "\t.", "explain\t" + valve + "\t,"]
    return lines


def run(command, case_file):
    done = subprocess.run(command + [case_file], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout.splitlines()


def main(native, wasm, test_dir):
    table_cases = cases(pathlib.Path(test_dir))
    kinds = {kind: sum(1 for l in table_cases if l.startswith(kind + "\t")) for kind in ("entry", "read", "match")}
    if min(kinds.values()) < 20:
        sys.exit(f"too few cases read from the selection tests: {kinds}")
    with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as f:
        f.write("\n".join(table_cases + [GENERATED]) + "\n")
        case_file = f.name
    try:
        expected = run([native], case_file)
        answered = run(["node", "--no-experimental-fetch", wasm], case_file)
    finally:
        pathlib.Path(case_file).unlink()
    differences = [(e, a) for e, a in zip(expected, answered) if e != a]
    if len(expected) != len(answered) or differences:
        for e, a in differences[:5]:
            print(f"native: {e!r}\nwasm:   {a!r}")
        sys.exit(f"the builds disagree: {len(differences)} of {len(expected)} answers differ, "
                 f"{len(expected)} native answers against {len(answered)}")
    print(f"{len(expected)} answers agree ({kinds} from the tables, the rest generated)")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
