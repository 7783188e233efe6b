#!/usr/bin/env python3
"""Puts the browser version's page together around the built game module.

    tools/web_site.py SOURCE_DIR SITE_DIR

Run by the web build (CMake) once busworkshop.js/.wasm/.data are in SITE_DIR: copies the page,
its manifest and the game's rounded font, draws the app icons (the yellow bus on a sky-blue
tile) and writes the service worker with the list of every file it keeps for offline play.
"""
import base64
import hashlib
import pathlib
import shutil
import subprocess
import sys

FONT = pathlib.Path("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf")


def copy_page(src: pathlib.Path, site: pathlib.Path) -> None:
    for name in ("index.html", "game.js", "manifest.webmanifest"):
        shutil.copyfile(src / "web" / name, site / name)
    (site / "fonts").mkdir(exist_ok=True)
    shutil.copyfile(FONT, site / "fonts" / FONT.name)


def data_url(svg: pathlib.Path) -> str:
    return "data:image/svg+xml;base64," + base64.b64encode(svg.read_bytes()).decode()


def draw_icons(src: pathlib.Path, site: pathlib.Path) -> None:
    # The art goes in as data: the rasteriser reads no files beside the drawing it is given.
    icon = (src / "web" / "icon.svg").read_text()
    icon = icon.replace("BUS_ART", data_url(src / "content/art/buses/bus1.svg"))
    icon = icon.replace("TYRE_ART", data_url(src / "content/art/buses/tyre.svg"))
    made = site.parent / "icon.svg"
    icons = site / "icons"
    icons.mkdir(exist_ok=True)
    sizes = (192, 512)
    if made.exists() and made.read_text() == icon and all((icons / f"icon-{n}.png").exists() for n in sizes):
        return
    made.write_text(icon)
    for n in sizes:
        subprocess.run(["rsvg-convert", "-w", str(n), "-h", str(n), str(made), "-o", str(icons / f"icon-{n}.png")],
                       check=True)


def write_service_worker(src: pathlib.Path, site: pathlib.Path) -> None:
    # The cache is named after the files' contents, so a new build replaces the old cache on the
    # next visit.
    assets = sorted(p.relative_to(site).as_posix() for p in site.rglob("*")
                    if p.is_file() and p.name != "sw.js" and p.suffix != ".map")
    digest = hashlib.sha256()
    for name in assets:
        digest.update(hashlib.sha256((site / name).read_bytes()).hexdigest().encode() + b"  " + name.encode() + b"\n")
    listing = "\n".join(f'  "{name}",' for name in assets)
    text = (src / "web" / "sw.js").read_text()
    text = text.replace("__VERSION__", digest.hexdigest()[:16]).replace("/*__ASSETS__*/", "\n" + listing + "\n")
    (site / "sw.js").write_text(text)


def main() -> None:
    src, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    site.mkdir(parents=True, exist_ok=True)
    copy_page(src, site)
    draw_icons(src, site)
    write_service_worker(src, site)


if __name__ == "__main__":
    main()
