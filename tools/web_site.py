#!/usr/bin/python3
"""Puts the browser version's page together around the built game module.

    tools/web_site.py SOURCE_DIR LINK_DIR SITE_DIR

Run by the web build (CMake) once busworkshop.js/.wasm/.data are linked in LINK_DIR: copies the
module into SITE_DIR with its script shrunk, adds the page (its script's modules in web/js/ bundled
into one script with Debian's esbuild, then shrunk), the drawings of its first picture and its
manifest, the game's rounded
font cut down to the letters the game draws, the app icons (the yellow bus on a sky-blue tile)
and the service worker with the list of every file it keeps for offline play. Run with Debian's
own python3, which has fontTools.
"""
import base64
import glob
import hashlib
import pathlib
import re
import shutil
import subprocess
import sys

FONT = pathlib.Path("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf")

# The scripts with neither comments nor long local names (Debian's terser); web/ keeps them readable.
MINIFY = """
const fs = require("fs");
const [from, to] = process.argv.slice(2);
require("terser").minify(fs.readFileSync(from, "utf8"), { compress: true, mangle: true }).then(
  (r) => fs.writeFileSync(to, r.code),
  (e) => { console.error("web build: cannot shrink " + from + ": " + e.message); process.exit(1); });
"""


def minify(source: pathlib.Path, target: pathlib.Path, work: pathlib.Path) -> None:
    """Minifies source into target unless target was made from the same source."""
    made_from = work / "shrunk" / target.name
    if target.exists() and made_from.exists() and made_from.read_bytes() == source.read_bytes():
        return
    text = source.read_bytes()
    subprocess.run(["node", "-", str(source), str(target)], input=MINIFY.encode(), check=True,
                   env={"NODE_PATH": "/usr/share/nodejs", "PATH": "/usr/bin:/bin"})
    made_from.parent.mkdir(parents=True, exist_ok=True)
    made_from.write_bytes(text)


def copy_module(link: pathlib.Path, site: pathlib.Path, work: pathlib.Path) -> None:
    for name in ("busworkshop.wasm", "busworkshop.data"):
        shutil.copy2(link / name, site / name)
    minify(link / "busworkshop.js", site / "busworkshop.js", work)


def bundle(src: pathlib.Path, site: pathlib.Path, work: pathlib.Path) -> None:
    """The page's script: web/js/main.mjs and the modules it imports, as one plain script."""
    plain = work / "game.js"
    subprocess.run(["esbuild", str(src / "web" / "js" / "main.mjs"), "--bundle", "--format=iife", "--target=es2020",
                    "--log-level=warning", "--outfile=" + str(plain)], check=True)
    minify(plain, site / "game.js", work)


def copy_page(src: pathlib.Path, site: pathlib.Path, work: pathlib.Path) -> None:
    for name in ("index.html", "manifest.webmanifest"):
        shutil.copyfile(src / "web" / name, site / name)
    bundle(src, site, work)


# The first picture the page shows by itself (see index.html): the title's background and name.
FIRST_PICTURE = ["banner", "word_school", "word_bus", "word_workshop"]
# The background as a small picture the browser decodes off its main thread, where the drawing
# itself took it tens of milliseconds to read and draw on a slow phone: shown for a moment only,
# under the game's first frame, which draws the same background sharp.
FIRST_BACKGROUND = (640, 360, 50)  # pixels, and WebP quality: the download stays under 500 KB


def copy_first_picture(src: pathlib.Path, site: pathlib.Path, work: pathlib.Path) -> None:
    first = site / "first"
    first.mkdir(exist_ok=True)
    (first / "background.svg").unlink(missing_ok=True)
    for name in FIRST_PICTURE:
        shutil.copyfile(src / "content" / "art" / "title" / (name + ".svg"), first / (name + ".svg"))
    drawing = src / "content" / "art" / "title" / "background.svg"
    made_from, target = work / "first-background.svg", first / "background.webp"
    w, h, quality = FIRST_BACKGROUND
    wanted = drawing.read_text() + f"<!-- {w} {h} {quality} -->"
    if target.exists() and made_from.exists() and made_from.read_text() == wanted:
        return
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), str(drawing), "-o", str(work / "first-background.png")],
                   check=True)
    subprocess.run(["cwebp", "-quiet", "-q", str(quality), "-m", "6", str(work / "first-background.png"), "-o", str(target)],
                   check=True)
    made_from.write_text(wanted)


def letters(src: pathlib.Path) -> str:
    """Printable ASCII and whatever else the content, the code and the page hold, written out or
    as \\u escapes (the gate's times sign), as a unicode range list."""
    chars = {chr(c) for c in range(0x20, 0x7f)}
    names = glob.glob(str(src / "content/**/*.json"), recursive=True)
    names += glob.glob(str(src / "src/**/*.[ch]*"), recursive=True) + [str(src / "web/index.html")]
    for name in names:
        text = open(name, encoding="utf-8").read()
        chars |= {c for c in text if ord(c) > 0x7e}
        chars |= {chr(int(h, 16)) for pair in re.findall(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})", text)
                  for h in pair if h}
    return ",".join("U+%04X" % ord(c) for c in sorted(chars) if ord(c) > 0x1f)


def cut_font(src: pathlib.Path, site: pathlib.Path, work: pathlib.Path) -> None:
    fonts = site / "fonts"
    fonts.mkdir(exist_ok=True)
    target = fonts / "ComicNeue-Bold.woff2"
    wanted = letters(src)
    made_for = work / "font-letters"
    if target.exists() and made_for.exists() and made_for.read_text() == wanted:
        return
    subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", str(FONT), "--unicodes=" + wanted,
                    "--flavor=woff2", "--output-file=" + str(target)], check=True)
    made_for.write_text(wanted)


def data_url(svg: pathlib.Path) -> str:
    return "data:image/svg+xml;base64," + base64.b64encode(svg.read_bytes()).decode()


def draw_icons(src: pathlib.Path, site: pathlib.Path, work: pathlib.Path) -> None:
    # The art goes in as data: the rasteriser reads no files beside the drawing it is given.
    icon = (src / "web" / "icon.svg").read_text()
    icon = icon.replace("BUS_ART", data_url(src / "content/art/buses/bus1.svg"))
    icon = icon.replace("TYRE_ART", data_url(src / "content/art/buses/tyre.svg"))
    made = work / "icon.svg"
    icons = site / "icons"
    icons.mkdir(exist_ok=True)
    small, large = icons / "icon-192.png", icons / "icon-512.webp"
    if made.exists() and made.read_text() == icon and small.exists() and large.exists():
        return
    made.write_text(icon)
    for n in (192, 512):
        subprocess.run(["rsvg-convert", "-w", str(n), "-h", str(n), str(made), "-o", str(work / f"icon-{n}.png")],
                       check=True)
    # The same pixels packed tighter: the small one (also the page's icon) as PNG, which every
    # browser and home screen takes; the large one, which only the app manifest names, as lossless WebP.
    subprocess.run(["zopflipng", "-y", "-m", str(work / "icon-192.png"), str(small)], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", "-z", "9", str(work / "icon-512.png"), "-o", str(large)],
                   check=True)


def write_service_worker(src: pathlib.Path, site: pathlib.Path, work: pathlib.Path) -> None:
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
    plain = work / "sw.js"
    plain.write_text(text)
    minify(plain, site / "sw.js", work)


def main() -> None:
    src, link, site = (pathlib.Path(a) for a in sys.argv[1:4])
    work = site.parent / "page"
    site.mkdir(parents=True, exist_ok=True)
    work.mkdir(parents=True, exist_ok=True)
    for stale in (site / "fonts" / "ComicNeue-Bold.otf", site / "icons" / "icon-512.png"):
        stale.unlink(missing_ok=True)
    copy_module(link, site, work)
    copy_page(src, site, work)
    copy_first_picture(src, site, work)
    cut_font(src, site, work)
    draw_icons(src, site, work)
    write_service_worker(src, site, work)


if __name__ == "__main__":
    main()
