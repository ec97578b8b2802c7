#!/usr/bin/env python3
"""Render every SVG under assets/graphics to its PNG under Media/Graphics,
check the results, and write the contact sheet docs/media.png.

Needs rsvg-convert (librsvg2-bin), ImageMagick (convert, montage) and the
Comfortaa font (fonts-comfortaa). Run from anywhere:

    python3 assets/render.py            # render, check, contact sheet
    python3 assets/render.py --check    # only check the committed PNGs
"""

import math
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
    ("PIT", "Pit.png", (40, 40), True),
    ("PIT_FILLED", "PitFilled.png", (40, 40), True),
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


def seam_contrast(data, w, h):
    """Mean pixel difference across the wrap-around edges, and between
    neighbouring rows and columns inside the tile, for comparison."""
    px = lambda x, y: data[4 * (y * w + x): 4 * (y * w + x) + 4]
    diff = lambda a, b: sum(abs(i - j) for i, j in zip(a, b))
    cols = lambda a, b: sum(diff(px(a, y), px(b, y)) for y in range(h)) / h
    rows = lambda a, b: sum(diff(px(x, a), px(x, b)) for x in range(w)) / w
    seam = max(cols(w - 1, 0), rows(h - 1, 0))
    inner = max(sum(cols(x, x + 1) for x in range(w - 1)) / (w - 1),
                sum(rows(y, y + 1) for y in range(h - 1)) / (h - 1))
    return seam, inner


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
        if rel in SEAMLESS and (w, h) == size_of(path):
            seam, inner = seam_contrast(data, w, h)
            if seam > 2 * inner + 2:
                problems.append(f"{ident}: {rel} shows a seam ({seam:.1f} across the edge, "
                                f"{inner:.1f} between neighbouring pixels inside)")
    for p in problems:
        print("PROBLEM:", p)
    if not problems:
        print(f"checked {len(CATALOGUE)} images: sizes, opacity, seams, no mask colour")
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


FONT = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"


def g(rel):
    return os.path.join(OUT, rel)


def put(rel, x, y, alpha=1.0, scale=1.0):
    """ImageMagick arguments drawing an image centred at (x, y)."""
    w, h = size_of(g(rel))
    w, h = max(1, round(w * scale)), max(1, round(h * scale))
    img = ["(", g(rel)]
    if scale != 1.0:
        img += ["-resize", f"{w}x{h}!"]
    if alpha != 1.0:
        img += ["-channel", "A", "-evaluate", "multiply", str(alpha), "+channel"]
    return img + [")", "-gravity", "northwest", "-geometry", f"{int(x - w // 2):+d}{int(y - h // 2):+d}", "-composite"]


def text(s, x, y, size=26, colour="white"):
    """Text with its top-left corner at (x, y)."""
    return ["-font", FONT, "-pointsize", str(size), "-fill", colour, "-gravity", "northwest",
            "-annotate", f"+{x}+{y}", s]


def sky(w=800, h=600, offset=40):
    args = ["-size", f"{w}x{h}", "xc:black"]
    for j in range(h // 256 + 1):
        for i in range(w // 256 + 1):
            args += put("Clouds/Shiny_1.png", i * 256, j * 256)
    for j in range(h // 256 + 1):
        for i in range(-1, w // 256 + 2):
            args += put("Clouds/Shiny_0.png", i * 256 + offset, j * 256, alpha=0.5)
    return args


def button(label, x, y, lit=False, scale=1.0):
    args = put("GUI/Button_Hoover.png" if lit else "GUI/Button_Idle.png", x, y, scale=scale)
    return args + ["-font", FONT, "-pointsize", str(round(26 * scale)), "-fill", "white",
                   "-gravity", "north", "-annotate", f"{x - 400:+d}+{int(y - 15 * scale)}", label]


# A small level: one character per cell. Ground: . grass, # wall, ~ ice.
# Objects on grass: C crate, S stone, B boulder, * crystal, K key, D door,
# T target, X crate on a target, P player; a blank is no ground at all.
MOCK_LEVEL = [
    "  ##########",
    "  #..~~~~.*#",
    "###.C.~~..K#",
    "#*..TX.S.B.#",
    "#....P...D.#",
    "######~~####",
    "     #~~#   ",
]
MOCK_OBJECTS = {"C": "Crate.png", "S": "Stone.png", "B": "Boulder.png", "*": "Crystal.png",
                "K": "Key.png", "D": "Door.png", "X": "Crate.png"}


def level_args(x0, y0, cell=40, scale=1.0):
    args = []
    for layer in range(3):
        for y, row in enumerate(MOCK_LEVEL):
            for x, c in enumerate(row):
                cx, cy = x0 + cell * x + cell // 2, y0 + cell * y + cell // 2
                if layer == 0 and c != " ":
                    if c == "#":
                        args += put("Wall.png", cx, cy, scale=scale)
                    else:
                        args += put("Ice.png" if c == "~" else "Grass.png", cx, cy, 0.8, scale)
                elif layer == 1 and c in MOCK_OBJECTS:
                    args += put(MOCK_OBJECTS[c], cx, cy, scale=scale)
                elif layer == 2 and c in "TXP":
                    rel = "Tibbit.png" if c == "P" else "TargetTiles/Red.png"
                    args += put(rel, cx, cy, 0.65 if c == "T" else 1.0, scale)
    return args


def mockup_play(tmp, completed=False):
    """Level play at 800 x 600 as the game composes it: sky, ground at alpha
    0.8, objects, targets over them, the status bar; optionally the
    completion screen over it all."""
    out = os.path.join(tmp, "complete.png" if completed else "play.png")
    args = ["convert"] + sky() + level_args(160, 140)
    args += ["-fill", "rgba(0,0,0,0.5)", "-draw", "rectangle 0,568 800,600",
             "-fill", "white", "-draw", "line 0,567 800,567"]
    args += text("Moves: 12", 10, 570) + text("1 of 2", 198, 570) + text("0 of 1", 398, 570)
    args += put("Crystal.png", 198 + 70 + 215 - 198, 584, scale=0.7)
    args += put("Key.png", 398 + 70 + 15, 584, scale=0.7)
    args += button("MENU", 650, 585, scale=0.8)
    if completed:
        args += ["-fill", "rgba(0,0,0,0.5)", "-draw", "rectangle 40,40 759,559"]
        args += put("GUI/LevelCompleted.png", 400, 95)
        args += text("Crystals Collected. . . . . . . . . . . .2 of 2", 50, 150)
        args += text("Moves Made. . . . . . . . . . . . . . . .31", 50, 200)
        args += text("NEW HISCORE!", 50, 250)
        for k, (x, y) in enumerate([(300, 300), (520, 380), (150, 420)]):
            for d in range(6):
                star = ("Star_yellow.png", "Star_white.png", "Star_brown.png")[(k + d) % 3]
                args += put(star, x + 18 * math.cos(d), y + 18 * math.sin(d * 1.7), alpha=1 - 0.12 * d)
        args += button("CONTINUE", 400, 525, lit=True)
    run(*args, out)
    return out


def mockup_editor(tmp):
    """The level editor at 800 x 600: backdrop, the 20 px grid with faint
    empty cells and tiles at 0.5, the dimmed palette column, the texts."""
    out = os.path.join(tmp, "editor.png")
    args = ["convert", "-size", "800x600", "xc:black"] + put("Background.png", 400, 300)
    args += ["-fill", "rgba(255,255,255,0.1)"]
    rects = []
    for x in range(30):
        for y in range(25):
            inside = 2 <= x < 2 + len(MOCK_LEVEL[0]) and 3 <= y < 3 + len(MOCK_LEVEL)
            empty = 1 if inside else 3
            if inside:
                c = MOCK_LEVEL[y - 3][x - 2]
                empty = 3 if c == " " else (1 if c in "TXP" else 2)
            rects += [f"rectangle {101 + 20 * x},{21 + 20 * y} {118 + 20 * x},{38 + 20 * y}"] * empty
    for r in rects:
        args += ["-draw", r]
    args += level_args(140, 80, cell=20, scale=0.5)
    palette = ["Grass.png", "Wall.png", "Ice.png", "Crate.png", "Stone.png", "Boulder.png",
               "Crystal.png", "Key.png", "Door.png", "TargetTiles/Red.png", "Tibbit.png"]
    for k, rel in enumerate(palette):
        if k == 3:
            args += put(rel, 750, 40 + 40 * k)
        args += put(rel, 750, 40 + 40 * k, alpha=0.6)
    args += text("X: 14 Y: 9", 8, 15, 21) + text("(S) Save map", 450, 530, 21)
    args += text("(L) Load map", 450, 570, 21) + text("(N) New map", 570, 530, 21)
    args += button("EXIT", 260, 560)
    run(*args, out)
    return out


def mockup_menu(tmp):
    """The main menu at 800 x 600 as the game draws it: sky, clouds at 0.5,
    hills centred at y 480, logo at y 55, buttons with white 26 px labels."""
    out = os.path.join(tmp, "menu.png")
    args = ["convert"] + sky() + put("Background_Hills.png", 400, 480) + put("Logo.png", 400, 55)
    for k, (label, y) in enumerate([("PLAY!", 200), ("SELECT LEVELPACK", 250), ("OPTIONS", 300),
                                    ("LEVEL EDITOR", 350), ("QUIT", 450)]):
        args += button(label, 400, y, lit=(k == 1))
    args += text("www.fenwoldvellix.example", 5, 580, 18) + text("(c) Fenwoldvellix", 630, 580, 18)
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
        for name, make in (("main menu", mockup_menu), ("level play", mockup_play),
                           ("level completed", lambda t: mockup_play(t, True)),
                           ("level editor", mockup_editor)):
            shot = make(tmp)
            run("convert", shot, "-resize", "50%", shot)
            cells.append(labelled(shot, f"mock-up: {name} at 0.5", shot))
        os.makedirs(os.path.dirname(SHEET), exist_ok=True)
        run("montage", *cells, "-tile", "5x", "-geometry", "+0+0", "-gravity", "center",
            "-background", "#e8e8e8", os.path.join(tmp, "sheet.png"))
        run("convert", os.path.join(tmp, "sheet.png"), "-strip", "-depth", "8",
            "-define", "png:exclude-chunks=date,time", "PNG24:" + SHEET)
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
