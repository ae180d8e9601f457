#!/usr/bin/env python3
"""Holds the WebAssembly build of the index library's reading roads to the command line: the
index runner (web/tests/IndexRunner.cpp) run under node and `orvane-select batch` check the
same indexes (the index fixtures, text and workbooks, the same re-encoded by iconv, indexes longer than the 64 KiB
blocks they are read in with sequences cut by those blocks, and a generated index), and their
CSV and JSON, summary and exit status must be the same, byte for byte. The edge fixtures hold
what the desktop's iconv and the browser's decoder could read apart: Windows-1252's undefined
bytes, ISO-8859-1's C1 controls, lone UTF-16 surrogates and a trailing odd byte, ill-formed
UTF-8.

usage: index_agreement.py ORVANE_SELECT WASM_RUNNER_JS MAKE_INDEX FIXTURE...
"""
import pathlib
import subprocess
import sys
import tempfile

GENERATED_VALVES = 20000
GENERATED_SEED = 26
BLOCK = 64 * 1024  # as the library reads text

# The forced encodings each fixture is read in besides its own detection.
FORCED = {
    "index-windows-1252.csv": ["iso-8859-1", "windows-1252"],
    "edge-windows-1252-undefined.csv": ["iso-8859-1", "windows-1252"],
    "edge-utf8-ill-formed.csv": ["utf-8"],
    "edge-utf16le-surrogates.txt": ["utf-16le"],
    "edge-utf16be-surrogates.txt": ["utf-16be"],
}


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


def iconv(text, encoding, path):
    with open(path, "wb") as out:
        subprocess.run(["iconv", "-f", "UTF-8", "-t", encoding], input=text.encode("utf-8"),
                       stdout=out, check=True)
    return pathlib.Path(path).read_bytes()


def block_cut_indexes(utf8_fixture, work):
    """The UTF-8 fixture's valves repeated past three blocks, in UTF-8, UTF-16 (both orders)
    and Windows-1252 by iconv, padded so that the first block ends inside a character: after
    each of its bytes in turn. The UTF-8 ones end with bytes it cannot take, one of them cut
    off by the end of the input, so that the later blocks' marks are placed too."""
    lines = pathlib.Path(utf8_fixture).read_text(encoding="utf-8").splitlines(keepends=True)
    head, valves = lines[:4], lines[4:]
    body = []
    while sum(len(v.encode("utf-8")) for v in body) < 3 * BLOCK:
        for valve in valves:
            number = len(body)
            body.append(valve.replace("XV-", f"XV-{number:05d}-", 1)
                        .replace("Zulauf", "Zulauf \U0001F6B0 \u201e\u00dc\u201c"))
    indexes = []
    for encoding, forced, cuts_wanted in (("UTF-8", "utf-8", {0, 1, 2, 3}),
                                          ("UTF-16LE", None, {0, 2}), ("UTF-16BE", None, {0, 2}),
                                          ("WINDOWS-1252", "windows-1252", {0})):
        cuts = set()
        for pad in range(400):
            text = head[0].rstrip("\r\n") + " " * pad + "\r\n" + "".join(head[1:] + body)
            if encoding == "WINDOWS-1252":
                text = text.replace("\U0001F6B0", "\u00e4")
            if encoding.startswith("UTF-16"):
                text = "\ufeff" + text
            path = work / f"blocks-{encoding.lower()}-{pad}.csv"
            data = iconv(text, encoding, path)
            # How far into its character the first block ends: 0 between two.
            start = BLOCK
            if encoding == "UTF-8":
                while (data[start] & 0xC0) == 0x80:
                    start -= 1
            elif encoding.startswith("UTF-16"):
                high = data[BLOCK] if encoding.endswith("BE") else data[BLOCK + 1]
                start = BLOCK - 2 if 0xDC <= high <= 0xDF else BLOCK
            if BLOCK - start in cuts:
                path.unlink()
                continue
            cuts.add(BLOCK - start)
            if encoding == "UTF-8":
                path.write_bytes(data + "XV-99999;Zulauf \u00fc".encode("utf-8")
                                 + b"\xED\xA0\x80;30;200;1500;100;20;20\r\n\xE2\x82")
            indexes.append((str(path), None))
            if forced:
                indexes.append((str(path), forced))
            if cuts == cuts_wanted:
                break
        if cuts != cuts_wanted:
            sys.exit(f"no {encoding} index has its first block end {sorted(cuts_wanted - cuts)} "
                     "bytes into a character")
    return indexes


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
            if name == "index-utf8.csv":
                indexes += block_cut_indexes(fixture, work)
            indexes += [(fixture, encoding) for encoding in FORCED.get(name, [])]
        if not all(any(pathlib.Path(f).name == name for f in fixtures) for name in FORCED):
            sys.exit(f"the fixtures given lack some of {sorted(FORCED)}")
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
