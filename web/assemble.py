#!/usr/bin/env python3
"""Puts the browser page together as one HTML file: the page, its style, the rule's module
and the page's script, inline, under a Content-Security-Policy that admits exactly these
(by their hashes) and WebAssembly, and nothing from anywhere else.

usage: assemble.py WEB_SOURCE_DIR MODULE_JS OUTPUT_HTML
"""
import base64
import hashlib
import pathlib
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def main(source_dir, module_path, output_path):
    source = pathlib.Path(source_dir)
    page = (source / "page.html").read_text(encoding="utf-8")
    style = (source / "page.css").read_text(encoding="utf-8")
    module = pathlib.Path(module_path).read_text(encoding="utf-8")
    script = (source / "page.js").read_text(encoding="utf-8")
    for name, text in (("the module", module), ("the page's script", script)):
        if "</script" in text.lower():
            sys.exit(f"assemble.py: {name} holds '</script', which would end its element early")

    policy = "; ".join([
        "default-src 'none'",
        # WebAssembly compiles the rule; no other code is evaluated.
        f"script-src {digest(module)} {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    for marker in ("@CONTENT_SECURITY_POLICY@", "@STYLE@", "@SCRIPTS@"):
        if page.count(marker) != 1:
            sys.exit(f"assemble.py: page.html must hold {marker} once")
    page = (page.replace("@CONTENT_SECURITY_POLICY@", policy)
                .replace("@STYLE@", f"<style>{style}</style>")
                .replace("@SCRIPTS@", f"<script>{module}</script>\n<script>{script}</script>"))
    output = pathlib.Path(output_path)
    temporary = output.with_suffix(".tmp")
    temporary.write_text(page, encoding="utf-8")
    temporary.replace(output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
