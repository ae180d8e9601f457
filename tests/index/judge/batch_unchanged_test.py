#!/usr/bin/python3
"""orvane-select batch on every index fixture without a gas-group or configuration column, in
every format, with and without --explain: standard output, standard error and the exit
status byte for byte as recorded in batch-before-plan/ beside it by the program before the
cabinet plan and the gas-group column came (the workbook cell for cell).

A deliberate change of what batch writes is recorded anew with --record, from the program
before the change.

Usage: batch_unchanged_test.py ORVANE_SELECT [--record]
"""

import os
import subprocess
import sys
import tempfile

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
    # Run beside the fixture: the messages name it as given, the same in every checkout.
    result = subprocess.run([program, "batch", os.path.basename(fixture), *options],
                            capture_output=True, cwd=os.path.dirname(fixture),
                            env=dict(os.environ, LC_ALL="C.UTF-8"))
    return (result.stdout + b"\n--- standard error\n" + result.stderr +
            b"\n--- exit status " + str(result.returncode).encode() + b"\n")


def workbook(program, fixture):
    """The workbook cell for cell as openpyxl reads it: each sheet's name, frozen panes, filter
    and every cell's value with its type (the bytes are the writer's own affair)."""
    import openpyxl
    with tempfile.TemporaryDirectory() as work:
        target = os.path.join(work, "out.xlsx")
        result = subprocess.run([program, "batch", os.path.basename(fixture), "--format", "xlsx",
                                 "-o", target], capture_output=True, cwd=os.path.dirname(fixture))
        text = "--- exit status " + str(result.returncode) + "\n"
        if os.path.exists(target):
            for sheet in openpyxl.load_workbook(target):
                text += f"--- {sheet.title} {sheet.freeze_panes} {sheet.auto_filter.ref}\n"
                for row in sheet.iter_rows():
                    text += repr([(cell.data_type, cell.value) for cell in row]) + "\n"
        return text.encode()


def main():
    program = os.path.abspath(sys.argv[1])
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
