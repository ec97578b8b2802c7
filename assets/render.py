#!/usr/bin/env python3
"""Render every SVG under assets/graphics to its PNG under Media/Graphics,
check the results, and write the contact sheet docs/media.png.

Needs rsvg-convert (librsvg2-bin), ImageMagick (convert, montage) and the
Comfortaa font (fonts-comfortaa). Run from anywhere:

    python3 assets/render.py            # render, check, contact sheet
    python3 assets/render.py --check    # only check the committed PNGs
"""

import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "assets", "graphics")
OUT = os.path.join(ROOT, "Media", "Graphics")
SHEET = os.path.join(ROOT, "docs", "media.png")

# Every image the game loads, in load order: (sprite ID, file, size rule, opaque?).
# A size rule is an exact (w, h) or a callable that says whether (w, h) fits.
CATALOGUE = [
    ("FENWOLDLOGO", "GUI/Fenwoldvellix.png", lambda w, h: w <= 800 and h <= 600, True),
    ("PLAYER", "Tibbit.png", (40, 40), False),
    ("CRATE", "Crate.png", (40, 40), False),
    ("CRYSTAL", "Crystal.png", (40, 40), False),
    ("KEY", "Key.png", (40, 40), False),
    ("STONE", "Stone.png", (40, 40), False),
    ("BOULDER", "Boulder.png", (40, 40), False),
    ("LOGO", "Logo.png", lambda w, h: w <= 600 and h <= 100, False),
    ("BACKGROUND", "Background.png", (800, 600), True),
    ("TARGETTILE_RED", "TargetTiles/Red.png", (40, 40), False),
    ("DOOR", "Door.png", (40, 40), False),
    ("WALL", "Wall.png", (40, 40), True),
    ("ICE", "Ice.png", (40, 40), True),
    ("GRASS", "Grass.png", (40, 40), True),
    ("STAR_YELLOW", "Star_yellow.png", lambda w, h: 12 <= w <= 16 and w == h, False),
    ("STAR_WHITE", "Star_white.png", lambda w, h: 12 <= w <= 16 and w == h, False),
    ("STAR_BROWN", "Star_brown.png", lambda w, h: 12 <= w <= 16 and w == h, False),
    ("LEVELCOMPLETED", "GUI/LevelCompleted.png", lambda w, h: 400 <= w <= 560 and 60 <= h <= 110, False),
    ("CURSOR", "GUI/Cursor.png", lambda w, h: w % 2 == 0 and h % 2 == 0 and w <= 64, False),
    ("MOVECURSOR", "GUI/MoveCursor.png", lambda w, h: w % 2 == 0 and h % 2 == 0 and w <= 64, False),
    ("CLOUD1", "Clouds/Shiny_0.png", (256, 256), False),
    ("CLOUD2", "Clouds/Shiny_1.png", (256, 256), True),
    ("BUTTON_IDLE", "GUI/Button_Idle.png", lambda w, h: w <= 320 and h <= 40, False),
    ("BUTTON_HOOVER", "GUI/Button_Hoover.png", lambda w, h: w <= 320 and h <= 40, False),
    ("BACKGROUND_HILLS", "Background_Hills.png", lambda w, h: w >= 1024, False),
]

# Tiles that must join without a seam; the contact sheet shows them 3 x 3.
SEAMLESS = {"Grass.png", "Ice.png", "Wall.png", "Clouds/Shiny_0.png", "Clouds/Shiny_1.png"}


def run(*args, capture=False):
    result = subprocess.run(args, check=True, stdout=subprocess.PIPE if capture else None)
    return result.stdout if capture else None


def size_of(path):
    w, h = run("identify", "-format", "%w %h", path, capture=True).split()
    return int(w), int(h)


def render_all():
    count = 0
    for folder, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith(".svg"):
                continue
            svg = os.path.join(folder, name)
            rel = os.path.relpath(svg, SRC)[: -len(".svg")] + ".png"
            png = os.path.join(OUT, rel)
            os.makedirs(os.path.dirname(png), exist_ok=True)
            with tempfile.NamedTemporaryFile(suffix=".png") as tmp:
                run("rsvg-convert", "-o", tmp.name, svg)
                # 8-bit RGBA, no time stamps, so re-rendering unchanged art changes no file.
                run("convert", tmp.name, "-strip", "-define", "png:exclude-chunks=date,time",
                    "PNG32:" + png)
            count += 1
    print(f"rendered {count} images")


def rgba_bytes(path):
    return run("convert", path, "-depth", "8", "rgba:-", capture=True)


# A visible pixel of exactly (255, 0, 255): the loader would punch a hole there.
MAGENTA = re.compile(rb"(?=\xff\x00\xff[\x01-\xff])")


def check_all():
    problems = []
    for ident, rel, rule, opaque in CATALOGUE:
        path = os.path.join(OUT, rel)
        if not os.path.isfile(path):
            problems.append(f"{ident}: {rel} missing")
            continue
        w, h = size_of(path)
        ok = rule(w, h) if callable(rule) else (w, h) == rule
        if not ok:
            problems.append(f"{ident}: {rel} has the wrong size {w}x{h}")
        data = rgba_bytes(path)
        hits = [m.start() for m in MAGENTA.finditer(data) if m.start() % 4 == 0]
        if hits:
            p = hits[0] // 4
            problems.append(f"{ident}: {rel} has {len(hits)} mask-colour pixels, first at {p % w},{p // w}")
        if opaque and any(data[i] != 255 for i in range(3, len(data), 4)):
            problems.append(f"{ident}: {rel} should be opaque")
    for p in problems:
        print("PROBLEM:", p)
    if not problems:
        print(f"checked {len(CATALOGUE)} images: sizes, opacity, no mask colour")
    return not problems


def labelled(img, label, out):
    """The image above its name, as wide as the wider of the two."""
    run("convert", img, "(", "-background", "#e8e8e8", "-fill", "#202020", "-font", "DejaVu-Sans",
        "-pointsize", "12", "label:" + label, ")", "-background", "#e8e8e8", "-gravity", "center",
        "-append", "-bordercolor", "#e8e8e8", "-border", "8", out)
    return out


def tiled3(src, out):
    run("convert", src, src, src, "+append", "-write", "mpr:row", "+delete",
        "mpr:row", "mpr:row", "mpr:row", "-append", out)
    return out


def mockup_menu(tmp):
    """The main menu as the game draws it at 800 x 600 (sky, clouds at 0.5,
    hills at y 480, logo at y 55, buttons with white 26 px labels)."""
    out = os.path.join(tmp, "menu.png")
    g = lambda r: os.path.join(OUT, r)
    args = ["convert", "-size", "800x600", "xc:black"]
    for j in range(0, 3 + 1):
        for i in range(0, 4 + 1):
            args += [g("Clouds/Shiny_1.png"), "-geometry", f"+{i * 256 - 128}+{j * 256 - 128}", "-composite"]
    for j in range(0, 3 + 1):
        for i in range(-1, 5 + 1):
            args += ["(", g("Clouds/Shiny_0.png"), "-channel", "A", "-evaluate", "multiply", "0.5",
                     "+channel", ")", "-geometry", f"+{i * 256 - 128 + 40}+{j * 256 - 128}", "-composite"]
    hw, hh = size_of(g("Background_Hills.png"))
    lw, lh = size_of(g("Logo.png"))
    bw, bh = size_of(g("GUI/Button_Idle.png"))
    args += [g("Background_Hills.png"), "-geometry", f"+{400 - hw // 2}+{480 - hh // 2}", "-composite"]
    args += [g("Logo.png"), "-geometry", f"+{400 - lw // 2}+{55 - lh // 2}", "-composite"]
    font = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
    for k, (text, y) in enumerate([("PLAY!", 200), ("SELECT LEVELPACK", 250), ("OPTIONS", 300),
                                   ("LEVEL EDITOR", 350), ("QUIT", 450)]):
        button = "GUI/Button_Hoover.png" if k == 1 else "GUI/Button_Idle.png"
        args += [g(button), "-geometry", f"+{400 - bw // 2}+{y - bh // 2}", "-composite",
                 "-font", font, "-pointsize", "26", "-fill", "white", "-gravity", "north",
                 "-annotate", f"+0+{y - 15}", text, "-gravity", "northwest"]
    run(*args, out)
    return out


# A small level: one character per cell. Ground: . grass, # wall, ~ ice.
# Objects on grass: C crate, S stone, B boulder, * crystal, K key, D door,
# T target, X crate on a target, P player.
MOCK_LEVEL = [
    "##########",
    "#..~~~~.*#",
    "#.C.~~..K#",
    "#.TX.S.B.#",
    "#..P...D.#",
    "##########",
]


def mockup_play(tmp):
    """Level play as drawn: sky, ground at alpha 0.8, objects, targets over them."""
    out = os.path.join(tmp, "play.png")
    g = lambda r: os.path.join(OUT, r)
    w, h = 40 * len(MOCK_LEVEL[0]), 40 * len(MOCK_LEVEL)
    args = ["convert", "-size", f"{w}x{h}", "tile:" + g("Clouds/Shiny_1.png")]
    faded = lambda r, a: ["(", g(r), "-channel", "A", "-evaluate", "multiply", str(a), "+channel", ")"]
    objects = {"C": "Crate.png", "S": "Stone.png", "B": "Boulder.png", "*": "Crystal.png",
               "K": "Key.png", "D": "Door.png", "X": "Crate.png", "P": "Tibbit.png"}
    for layer in range(3):
        for y, row in enumerate(MOCK_LEVEL):
            for x, c in enumerate(row):
                at = ["-geometry", f"+{40 * x}+{40 * y}", "-composite"]
                if layer == 0:
                    if c == "#":
                        args += [g("Wall.png")] + at
                    else:
                        args += faded("Ice.png" if c == "~" else "Grass.png", 0.8) + at
                elif layer == 1 and c in objects and c != "P":
                    args += [g(objects[c])] + at
                elif layer == 2:
                    if c == "T":
                        args += faded("TargetTiles/Red.png", 0.65) + at
                    elif c == "X":
                        args += [g("TargetTiles/Red.png")] + at
                    elif c == "P":
                        args += [g("Tibbit.png")] + at
    run(*args, out)
    return out


def contact_sheet():
    """Every image on a checkerboard with its name; seamless tiles also 3 x 3,
    the 40 px tiles also at the editor's 0.5 and the status bar's 0.7, and two
    mock-ups of screens as the game composes them."""
    with tempfile.TemporaryDirectory() as tmp:
        cells = []
        for i, (ident, rel, _, _) in enumerate(CATALOGUE):
            src = os.path.join(OUT, rel)
            w0, h0 = size_of(src)
            w, h = w0, h0
            img = src
            label = f"{ident}\n{rel} {w0}x{h0}"
            if rel in SEAMLESS:
                img = tiled3(src, os.path.join(tmp, f"tiled{i}.png"))
                w, h = 3 * w, 3 * h
                label += " (3x3)"
            scale = min(1.0, 420 / w, 240 / h)
            if scale < 1.0:
                label += f" at {scale:.2f}"
            cw, ch = int(w * scale) + 16, int(h * scale) + 16
            cell = os.path.join(tmp, f"cell{i:02d}.png")
            run("convert", "-size", f"{cw}x{ch}", "pattern:checkerboard",
                "(", img, "-resize", f"{int(w * scale)}x{int(h * scale)}", ")",
                "-gravity", "center", "-composite", cell)
            cells.append(labelled(cell, label, cell))
        tiles = [os.path.join(OUT, r) for _, r, s, _ in CATALOGUE if s == (40, 40)]
        for factor in (0.5, 0.7, 1.0):
            strip = os.path.join(tmp, f"strip{factor}.png")
            size = int(40 * factor)
            args = ["convert", "-size", f"{len(tiles) * (size + 6) + 6}x{size + 12}", "xc:#74c2f2"]
            for k, t in enumerate(tiles):
                args += ["(", t, "-resize", f"{size}x{size}", ")", "-geometry",
                         f"+{6 + k * (size + 6)}+6", "-composite"]
            run(*args, strip)
            cells.append(labelled(strip, f"40 px images at {factor} on sky", strip))
        cells.append(labelled(mockup_play(tmp), "mock-up: level play", os.path.join(tmp, "p.png")))
        menu = mockup_menu(tmp)
        run("convert", menu, "-resize", "50%", menu)
        cells.append(labelled(menu, "mock-up: main menu at 0.5", os.path.join(tmp, "m.png")))
        os.makedirs(os.path.dirname(SHEET), exist_ok=True)
        run("montage", *cells, "-tile", "5x", "-geometry", "+0+0", "-gravity", "center",
            "-background", "#e8e8e8", os.path.join(tmp, "sheet.png"))
        run("convert", os.path.join(tmp, "sheet.png"), "-strip",
            "-define", "png:exclude-chunks=date,time", SHEET)
    print("contact sheet:", os.path.relpath(SHEET, ROOT))


def main():
    if "--check" not in sys.argv:
        render_all()
    ok = check_all()
    if "--check" not in sys.argv:
        contact_sheet()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
