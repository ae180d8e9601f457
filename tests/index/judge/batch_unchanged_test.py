#!/usr/bin/python3
"""orvane-select batch on every index fixture without a gas-group or configuration column, in
every format, with and without --explain: standard output, standard error and the exit
status byte for byte as recorded in batch-before-plan/ beside it by the program before the
cabinet plan and the gas-group column came (the workbook's parts too, but for its dates).

Usage: batch_unchanged_test.py ORVANE_SELECT [--record]
"""

import os
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDED = os.path.join(HERE, "batch-before-plan")
INDEX_FIXTURES = os.path.join(HERE, "..", "fixtures")
CLI_FIXTURES = os.path.join(HERE, "..", "..", "cli")
FIXTURES = [os.path.join(INDEX_FIXTURES, name) for name in sorted(os.listdir(INDEX_FIXTURES))
            if not name.startswith("plan-")]
FIXTURES += [os.path.join(CLI_FIXTURES, name) for name in sorted(os.listdir(CLI_FIXTURES))
             if name.endswith(".csv")]
RUNS = [["--format", "csv"], ["--format", "json"], ["--format", "table"],
        ["--format", "csv", "--explain"], ["--format", "json", "--explain"]]


def run(program, fixture, options):
    result = subprocess.run([program, "batch", fixture, *options], capture_output=True,
                            env=dict(os.environ, LC_ALL="C.UTF-8"))
    return (result.stdout + b"\n--- standard error\n" + result.stderr +
            b"\n--- exit status " + str(result.returncode).encode() + b"\n")


def workbook(program, fixture):
    """The workbook's parts but its document properties (they hold the time written) and the
    writer's fixed theme."""
    with tempfile.TemporaryDirectory() as work:
        target = os.path.join(work, "out.xlsx")
        result = subprocess.run([program, "batch", fixture, "--format", "xlsx", "-o", target],
                                capture_output=True)
        text = b"--- exit status " + str(result.returncode).encode() + b"\n"
        if os.path.exists(target):
            with zipfile.ZipFile(target) as book:
                for name in sorted(book.namelist()):
                    if name not in ("docProps/core.xml", "xl/theme/theme1.xml"):
                        text += b"--- " + name.encode() + b"\n" + book.read(name) + b"\n"
        return text


def main():
    program = sys.argv[1]
    record = "--record" in sys.argv
    os.makedirs(RECORDED, exist_ok=True)
    checked = 0
    different = []
    for fixture in FIXTURES:
        outputs = {f"{'-'.join(o).replace('--', '')}": run(program, fixture, o) for o in RUNS}
        outputs["xlsx"] = workbook(program, fixture)
        for kind, got in outputs.items():
            path = os.path.join(RECORDED, os.path.basename(fixture) + "." + kind)
            if record:
                with open(path, "wb") as f:
                    f.write(got)
                continue
            with open(path, "rb") as f:
                if f.read() != got:
                    different.append(os.path.basename(path))
            checked += 1
    if record:
        print(f"recorded {len(FIXTURES)} fixtures")
        return 0
    if checked == 0:
        print("no fixture checked")
        return 1
    for name in different:
        print("differs:", name)
    print(f"{checked} outputs of {len(FIXTURES)} fixtures: {len(different)} differ")
    return 1 if different else 0


if __name__ == "__main__":
    sys.exit(main())
