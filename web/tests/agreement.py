#!/usr/bin/env python3
"""Holds the WebAssembly build of selection/ to the native one: both builds of
tests/CaseRunner.cpp answer the selection tests' tables of cases (the .tsv files of
CASES_DIR: entry check, number reader, rule, explanation) and a seeded generated set; every
answer must be the same.

usage: agreement.py NATIVE_RUNNER WASM_RUNNER_JS CASES_DIR
"""
import pathlib
import subprocess
import sys
import tempfile

GENERATED = "generate\t3000\t20261218"
KINDS = ("entry", "read", "match", "explain")


def run(command, case_files):
    done = subprocess.run(command + case_files, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout.splitlines()


def main(native, wasm, cases_dir):
    tables = sorted(str(p) for p in pathlib.Path(cases_dir).glob("*.tsv"))
    if not tables:
        sys.exit(f"no tables of cases in {cases_dir}")
    table_answers = run([native], tables)
    kinds = {kind: sum(1 for a in table_answers if a.startswith(kind + "\t")) for kind in KINDS}
    if min(kinds.values()) < 20:
        sys.exit(f"too few cases in the tables of {cases_dir}: {kinds}")
    with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as f:
        f.write(GENERATED + "\n")
        generated = f.name
    try:
        expected = run([native], tables + [generated])
        answered = run(["node", "--no-experimental-fetch", wasm], tables + [generated])
    finally:
        pathlib.Path(generated).unlink()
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
