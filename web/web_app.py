#!/usr/bin/env python3
"""Writes what makes the browser page an installable web app when it is served over https:
the manifest (name, icon, colours), the icon (the program's own), and the service worker that
keeps the site's files for use offline, its store named after their digest, so that each
build that changes them is a new version to the browsers that have the old one.

usage: web_app.py WEB_SOURCE_DIR WINDOW_PAGES_JSON ICON_SVG SITE_DIR (holding index.html)
"""
import hashlib
import json
import pathlib
import re
import shutil
import sys

# The page's light background and its link colour (page.css).
BACKGROUND = "#ffffff"
THEME = "#0645ad"


def write(path, text):
    temporary = path.with_name(path.name + ".tmp")
    temporary.write_text(text, encoding="utf-8")
    temporary.replace(path)


def main(source_dir, pages_path, icon_path, site_dir):
    site = pathlib.Path(site_dir)
    window = json.loads(pathlib.Path(pages_path).read_text(encoding="utf-8"))
    if not (site / "index.html").is_file():
        sys.exit(f"web_app.py: {site / 'index.html'} is not there")

    shutil.copyfile(icon_path, site / "icon.svg")
    manifest = {
        "name": window["program"],
        "short_name": window["program"],
        "description": window["windowCaption"],
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": BACKGROUND,
        "theme_color": THEME,
        "icons": [{"src": "icon.svg", "sizes": "any", "type": "image/svg+xml", "purpose": "any"}],
    }
    write(site / "manifest.webmanifest", json.dumps(manifest, indent=2, ensure_ascii=False) + "\n")

    # The page's build, as the page itself carries it.
    page = (site / "index.html").read_text(encoding="utf-8")
    carried = re.search(r'<script type="application/json" id="WindowPages">(.*?)</script>', page, re.S)
    if not carried:
        sys.exit("web_app.py: index.html carries no WindowPages")
    build = json.loads(carried.group(1))["build"]

    files = ["index.html", "manifest.webmanifest", "icon.svg"]
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    worker = (pathlib.Path(source_dir) / "service-worker.js").read_text(encoding="utf-8")
    for marker in ("@BUILD@", "@VERSION@", "@FILES@"):
        if worker.count(marker) != 1:
            sys.exit(f"web_app.py: service-worker.js must hold {marker} once")
    worker = (worker.replace("@BUILD@", build).replace("@VERSION@", digest.hexdigest()[:16])
                    .replace('"@FILES@"', json.dumps(json.dumps(files))))
    write(site / "service-worker.js", worker)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
