#!/usr/bin/env python3
"""Puts the browser page together as one HTML file: the page, its style, the module's loader
and the page's scripts, inline, the module's WebAssembly deflated (raw deflate, base64) for the
page to inflate and compile, the index worker's script as text for the worker the page makes, with the window's other pages and their pictures as data,
under a Content-Security-Policy that admits exactly these (by their hashes) and WebAssembly,
the update check's one origin as a frame, the web app's manifest and service worker from the
site itself, and nothing from anywhere else.

usage: assemble.py WEB_SOURCE_DIR MODULE_JS MODULE_WASM WINDOW_PAGES_JSON OUTPUT_HTML
"""
import base64
import hashlib
import json
import pathlib
import subprocess
import sys
import tempfile
import urllib.parse
import zlib


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def data_block(id, value):
    """A JSON data block: never run, so the policy need not admit it."""
    # No "<" at all, so that nothing in it can end or escape the element.
    text = json.dumps(value, ensure_ascii=False, separators=(",", ":")).replace("<", "\\u003c")
    return f'<script type="application/json" id="{id}">{text}</script>'


def deflated_base64(data):
    """Raw deflate (no zlib header), as the browser's DecompressionStream("deflate-raw") reads,
    by zopfli (5 % smaller than zlib's best), checked by inflating it again."""
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "module.wasm"
        path.write_bytes(data)
        try:
            deflated = subprocess.run(["zopfli", "--deflate", "-c", str(path)],
                                      capture_output=True, check=True).stdout
        except FileNotFoundError:
            sys.exit("assemble.py: zopfli is not installed (scripts/install-deps --tests)")
        except subprocess.CalledProcessError as failure:
            sys.exit(f"assemble.py: zopfli failed: {failure.stderr.decode(errors='replace')}")
    if zlib.decompress(deflated, -15) != data:
        sys.exit("assemble.py: zopfli's deflate of the module does not inflate to it")
    return base64.b64encode(deflated).decode("ascii")


def main(source_dir, module_path, wasm_path, pages_path, output_path):
    source = pathlib.Path(source_dir)
    page = (source / "page.html").read_text(encoding="utf-8")
    style = (source / "page.css").read_text(encoding="utf-8") + (source / "pages.css").read_text(encoding="utf-8")
    module = pathlib.Path(module_path).read_text(encoding="utf-8")
    script = (source / "page.js").read_text(encoding="utf-8")
    wasm = deflated_base64(pathlib.Path(wasm_path).read_bytes())
    # The index's protocol, which the page and its worker both check their messages against.
    protocol = (source / "index-protocol.js").read_text(encoding="utf-8")
    # The index worker's script: the protocol, the zip its workbook export fills, then the
    # worker itself.
    worker = "\n".join([protocol] + [(source / name).read_text(encoding="utf-8")
                                      for name in ("xlsx-zip.js", "index-worker.js")])
    shell = (source / "pages.js").read_text(encoding="utf-8")
    index = (source / "index.js").read_text(encoding="utf-8")
    plan = (source / "plan.js").read_text(encoding="utf-8")
    window = json.loads(pathlib.Path(pages_path).read_text(encoding="utf-8"))
    pictures = {svg.name: "data:image/svg+xml," + urllib.parse.quote(svg.read_text(encoding="utf-8"), safe=" =:/\"'<>")
                for svg in sorted((source.parent / "resources").glob("*.svg"))}
    update_origin = urllib.parse.urlsplit(window["start"]["updateAddress"])
    # This build, by what it is made of: the page and its service worker compare it.
    made_of = hashlib.sha256()
    for part in (page, style, module, wasm, worker, shell, script, protocol, index, plan, json.dumps(window),
                 json.dumps(pictures)):
        made_of.update(part.encode("utf-8") + b"\0")
    window["build"] = made_of.hexdigest()[:16]
    for name, text in (("the module", module), ("the page's script", script), ("the pages' script", shell),
                       ("the index's protocol", protocol), ("the index's script", index),
                       ("the plan's script", plan), ("the index worker's script", worker)):
        if "</script" in text.lower():
            sys.exit(f"assemble.py: {name} holds '</script', which would end its element early")

    policy = "; ".join([
        "default-src 'none'",
        # WebAssembly compiles the module; no other code is evaluated.
        f"script-src {digest(shell)} {digest(module)} {digest(script)} {digest(protocol)} {digest(index)}"
        f" {digest(plan)}"
        " 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src data: 'self'",  # the pictures, carried in the page; the app icon
        f"frame-src {update_origin.scheme}://{update_origin.netloc}",  # the update check, sandboxed
        "manifest-src 'self'",
        # The service worker, when served; the index worker, made from the page's own scripts.
        "worker-src 'self' blob:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    for marker in ("@CONTENT_SECURITY_POLICY@", "@STYLE@", "@SCRIPTS@"):
        if page.count(marker) != 1:
            sys.exit(f"assemble.py: page.html must hold {marker} once")
    page = (page.replace("@CONTENT_SECURITY_POLICY@", policy)
                .replace("@STYLE@", f"<style>{style}</style>")
                .replace("@SCRIPTS@", data_block("WindowPages", window) + "\n" + data_block("Pictures", pictures)
                          + f"\n<script>{shell}</script>\n<script>{script}</script>\n<script>{protocol}</script>"
                          + f"\n<script>{index}</script>\n<script>{plan}</script>"
                          # After the pages' scripts, so that the pages show before the parser
                          # has come through the module: data, never run, the module's
                          # WebAssembly and the index worker's script; then the module's loader.
                          + f'\n<script type="text/plain" id="ModuleWasm">{wasm}</script>'
                          + f'\n<script type="text/plain" id="IndexWorkerScript">{worker}</script>'
                          + f'\n<script id="ModuleLoader">{module}</script>'))
    output = pathlib.Path(output_path)
    temporary = output.with_suffix(".tmp")
    temporary.write_text(page, encoding="utf-8")
    temporary.replace(output)


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
