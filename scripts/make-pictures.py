#!/usr/bin/python3
"""Draws every picture of the SDK bundles (resources/ZelFUNSDK.bundle, resources/RIVID.bundle)
from the table PICTURES at the end of this file: each row names a picture, its size in points
as the screens lay it out, the shape drawn, the words it carries and its colours. A close
button shows an ×, a button that gets no title from its screen carries its word, a tab or a
state tells itself apart from its siblings, a badge carries its words or figure, a title plate
carries its title, and a decoration keeps clear of what it lies over.

Each picture is written as PNG at @2x (or at the scales its row names) under resources/.
The words drawn into the pictures are listed beside them, in each bundle's
picture-words.json: per picture its size in points and each run of words with its height
(the font's size) and box, in the picture's points. The layout check reads it: a picture
shown smaller than drawn shows its words smaller, and words under 9 points are too small to
read.
Run it with the system's Python after a change (it needs Pillow, python3-pil, and the CJK face
of fonts-wqy-microhei, both installed by scripts/setup):
    scripts/make-pictures.py            # every picture
    scripts/make-pictures.py NAME...    # the pictures whose names contain one of the words
"""
import json
import math
import os
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFont
except ImportError:
    sys.exit("make-pictures: Pillow is missing: install python3-pil (scripts/setup does) and run this "
             "script with the system's /usr/bin/python3")

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
MALL = "ZelFUNSDK.bundle/"
CHANNEL = "RIVID.bundle/"


def rgb(h, a=255):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


# ---- colours
# The props mall's warm palette.
CREAM = rgb("FAEED6")
PAPER = rgb("FFF8EC")
SAND = rgb("F0DCB4")
TAN = rgb("E2BE82")
BROWN = rgb("795E18")
DARK_BROWN = rgb("5A3A1C")
RUST = rgb("BF5E1D")
GOLD = rgb("F6C85C")
LIGHT_GOLD = rgb("FFE9A8")
RED = rgb("DC463C")
DARK_RED = rgb("96281E")
WHITE = rgb("FFFFFF")
GREY = rgb("A0968C")
PURPLE = rgb("6137E7")
# The channel's icons.
INK = rgb("666666")
CHANNEL_BLUE = rgb("3366CC")

# Colour sets of a picture: fill (top and bottom of its shading), rim, and the words' ink and
# outline. Buttons whose screens put a white title on them are dark enough for it (4.5:1 and
# more); plates and tabs that carry the screens' dark texts are light enough for them.
SETS = {
    "orange": dict(top=rgb("B4501A"), bottom=rgb("963A0C"), rim=rgb("6A2806"), ink=WHITE, outline=rgb("5C2206"),
                   shine=rgb("D07A40")),
    "red": dict(top=rgb("B83428"), bottom=rgb("96261C"), rim=rgb("6A1812"), ink=WHITE, outline=rgb("4A0E0A"),
                shine=rgb("DC5A48")),
    "green": dict(top=rgb("2E8A46"), bottom=rgb("206A34"), rim=rgb("124A22"), ink=WHITE, outline=rgb("0C3618"),
                  shine=rgb("48A860")),
    "blue": dict(top=rgb("2C62B8"), bottom=rgb("1E4A90"), rim=rgb("143466"), ink=WHITE, outline=rgb("0E2448"),
                 shine=rgb("4C80D0")),
    "purple": dict(top=rgb("7A48D8"), bottom=rgb("5A30B0"), rim=rgb("3C1E7C"), ink=WHITE, outline=rgb("2A1258"),
                   shine=rgb("9468E8")),
    "brown": dict(top=rgb("8A5A2E"), bottom=rgb("6A4220"), rim=rgb("4A2C14"), ink=WHITE, outline=rgb("36200E"),
                  shine=rgb("A8743E")),
    # Light faces for dark texts: the buttons' disabled look and the unselected tabs.
    "grey": dict(top=rgb("F6F3EE"), bottom=rgb("EAE5DD"), rim=rgb("A09888"), ink=rgb("5A5048"),
                 outline=None, shine=rgb("FAF8F4")),
    "gold_button": dict(top=rgb("FFEAB0"), bottom=rgb("FAD47C"), rim=rgb("B87A1C"), ink=rgb("5A3010"),
                        outline=None, shine=WHITE),
    # Item slots: a light rim, so the names under them read right below it.
    "slot": dict(top=rgb("FBF1DC"), bottom=rgb("F3E2C0"), rim=rgb("E2C896"), ink=rgb("5A3A1C"), outline=None,
                 shine=rgb("FFF8EA")),
    # A light ribbon with red ends, under a dark title.
    "ribbon_light": dict(top=rgb("FFF4D4"), bottom=rgb("FBE6B0"), rim=rgb("B83428"), ink=rgb("5A3010"), outline=None,
                         shine=WHITE),
    "pale_gold": dict(top=rgb("FFF6D8"), bottom=rgb("FCE8B0"), rim=rgb("E0B860"), ink=rgb("5A3010"), outline=None,
                      shine=WHITE),
    "sand": dict(top=rgb("FBF1DC"), bottom=rgb("F0DCB4"), rim=rgb("B48A50"), ink=rgb("5A3A1C"), outline=None,
                 shine=rgb("FFF8EA")),
    "gold": dict(top=rgb("FFE6A0"), bottom=rgb("F6C85C"), rim=rgb("B8741C"), ink=rgb("5A3010"), outline=None,
                 shine=rgb("FFF4CC")),
    "sky": dict(top=rgb("F8FBFF"), bottom=rgb("F0F5FF"), rim=rgb("7A9CCC"), ink=rgb("1E3E6E"), outline=None,
                shine=WHITE),
    "sky_selected": dict(top=rgb("CFE4FF"), bottom=rgb("A2C8F6"), rim=rgb("2C62B8"), ink=rgb("12305C"),
                         outline=None, shine=rgb("E6F0FF")),
    "lilac": dict(top=rgb("F3EEFF"), bottom=rgb("E0D4FA"), rim=rgb("7A58C8"), ink=rgb("3A2078"), outline=None,
                  shine=rgb("FAF8FF")),
    "cream": dict(top=PAPER, bottom=CREAM, rim=rgb("C8945A"), ink=rgb("5A3A1C"), outline=None, shine=WHITE),
}


def font(px):
    return ImageFont.truetype(FONT, max(int(round(px)), 6))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


class Picture:
    """One picture drawn at a scale: every length given to it is in points."""

    def __init__(self, w, h, scale):
        self.s = scale
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (max(1, round(w * scale)), max(1, round(h * scale))), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        # The words drawn: their text, their size (points) and their box (points).
        self.words = []

    def take_words(self, other, x, y):
        """Counts the words of a picture laid into this one with its top left at (x, y)."""
        for w in other.words:
            bx, by, bw, bh = w["box"]
            self.words.append(dict(w, box=[round(bx + x, 1), round(by + y, 1), bw, bh]))

    def px(self, v):
        return v * self.s

    def box(self, x0, y0, x1, y1):
        return [round(x0 * self.s), round(y0 * self.s), max(round(x0 * self.s), round(x1 * self.s) - 1),
                max(round(y0 * self.s), round(y1 * self.s) - 1)]

    def width(self, w):
        return max(1, round(w * self.s))

    def rect(self, x0, y0, x1, y1, fill=None, radius=0, outline=None, width=1):
        r = max(0, min(radius, (x1 - x0) / 2, (y1 - y0) / 2))
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=r * self.s, fill=fill, outline=outline,
                                 width=self.width(width) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline, width=self.width(width))

    def polygon(self, points, fill, outline=None):
        self.d.polygon([(x * self.s, y * self.s) for x, y in points], fill=fill, outline=outline)

    def line(self, points, fill, width=1):
        self.d.line([(x * self.s, y * self.s) for x, y in points], fill=fill, width=self.width(width), joint="curve")

    def arc(self, x0, y0, x1, y1, start, end, fill, width=1):
        self.d.arc(self.box(x0, y0, x1, y1), start, end, fill=fill, width=self.width(width))

    def shade(self, x0, y0, x1, y1, top, bottom, radius=0):
        """A rounded rectangle shaded from its top colour to its bottom colour."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        mask = Image.new("L", self.img.size, 0)
        r = max(0, min(radius, (x1 - x0) / 2, (y1 - y0) / 2))
        ImageDraw.Draw(mask).rounded_rectangle(self.box(x0, y0, x1, y1), radius=r * self.s, fill=255)
        ld = ImageDraw.Draw(layer)
        py0, py1 = round(y0 * self.s), max(round(y0 * self.s) + 1, round(y1 * self.s))
        for y in range(py0, py1):
            ld.line([(0, y), (self.img.size[0], y)], fill=mix(top, bottom, (y - py0) / max(1, py1 - py0 - 1)))
        self.img.paste(layer, (0, 0), mask)

    def text(self, cx, cy, words, size, fill, outline=None, vertical=False, spacing=1.0, angle=0, width=None):
        """Centres the words on (cx, cy); vertical stacks one character a line; `width` shrinks
        a line that is wider than that; `angle` turns the words (degrees, counterclockwise)."""
        if not words:
            return
        lines = list(words) if vertical else words.split("\n")
        size_px = size * self.s
        f = font(size_px)
        if width and not vertical:
            widest = max(f.getlength(l) for l in lines)
            if widest > width * self.s:
                size_px *= width * self.s / widest
                f = font(size_px)
        stroke = max(1, round(size_px / 9)) if outline else 0
        step = size_px * (1.05 if vertical else 1.2) * spacing
        w = max(f.getlength(l) for l in lines) + 4 * stroke + 4
        h = step * len(lines) + 4 * stroke + 4
        layer = Image.new("RGBA", (int(math.ceil(w)), int(math.ceil(h))), (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        for i, l in enumerate(lines):
            ld.text((w / 2, h / 2 - step * len(lines) / 2 + step * (i + 0.5)), l, font=f, fill=fill, anchor="mm",
                    stroke_width=stroke, stroke_fill=outline)
        if angle:
            layer = layer.rotate(angle, resample=Image.BICUBIC, expand=True)
        x = int(round(cx * self.s - layer.size[0] / 2))
        y = int(round(cy * self.s - layer.size[1] / 2))
        self.img.alpha_composite(layer, (max(0, x), max(0, y)), (max(0, -x), max(0, -y)))
        self.words.append({"text": words.replace("\n", " "), "points": round(size_px / self.s, 2),
                           "box": [round(x / self.s, 1), round(y / self.s, 1), round(layer.size[0] / self.s, 1),
                                   round(layer.size[1] / self.s, 1)]})


# ---- shapes: each draws a picture from its words, its colour set and its options

def panel(p, words, c, radius=10, rim=2, inner=True, title=None, band=None, left=0):
    """A window or panel: a shaded face with a rim and a thin inner line; `band` lays a
    darker strip across its foot (for light texts there), `title` a plate at its top;
    `left` keeps a clear margin at its left edge (a rule box laid over a wheel's rim)."""
    p.shade(left, 0, p.w, p.h, c["top"], c["bottom"], radius)
    p.rect(left, 0, p.w, p.h, None, radius, c["rim"], rim)
    if inner:
        p.rect(left + rim + 3, rim + 3, p.w - rim - 3, p.h - rim - 3, None, max(0, radius - 4),
               mix(c["rim"], c["top"], 0.55), 1)
    if band:
        top, colour = band
        p.rect(rim + 1, top, p.w - rim - 1, p.h - rim - 1, colour, max(0, radius - 3))
    if title:
        tw = min(p.w * 0.6, len(title) * 18 + 40)
        p.shade(p.w / 2 - tw / 2, 4, p.w / 2 + tw / 2, 30, LIGHT_GOLD, GOLD, 12)
        p.rect(p.w / 2 - tw / 2, 4, p.w / 2 + tw / 2, 30, None, 12, RUST, 1.5)
        p.text(p.w / 2, 17, title, 15, DARK_BROWN)
    if words:
        p.text(p.w / 2, p.h / 2, words, min(p.h * 0.45, 16), c["ink"], c["outline"], width=p.w - 8)


def window(p, words, c, radius=14, header=None, title=None):
    """A mall window's background: a framed face with corner studs; the screens lay their
    own titles and contents over it. `header` (height, colour) is a band across the top
    that a white title lies on."""
    p.shade(0, 0, p.w, p.h, c["top"], c["bottom"], radius)
    if header:
        hh, colour = header
        p.rect(0, 0, p.w, hh, colour, radius)
        p.rect(0, hh - radius, p.w, hh, colour)
        p.line([(6, hh), (p.w - 6, hh)], GOLD, 1.5)
    p.rect(0, 0, p.w, p.h, None, radius, c["rim"], 4)
    p.rect(8, 8, p.w - 8, p.h - 8, None, max(2, radius - 6), mix(c["rim"], c["top"], 0.5), 1.5)
    for x, y in ((14, 14), (p.w - 14, 14), (14, p.h - 14), (p.w - 14, p.h - 14)):
        p.polygon([(x - 4, y), (x, y - 4), (x + 4, y), (x, y + 4)], c["rim"])
    if words:
        p.text(p.w / 2, 22, words, 16, c["ink"], c["outline"])
    if title:
        # A red plate across the top that carries the window's title.
        tw = min(p.w * 0.6, len(title) * 20 + 44)
        ribbon_box = Picture(tw, 30, p.s)
        ribbon(ribbon_box, title, SETS["red"], notch=10, size=16)
        p.img.alpha_composite(ribbon_box.img, (round((p.w - tw) / 2 * p.s), round(10 * p.s)))
        p.take_words(ribbon_box, (p.w - tw) / 2, 10)


def button(p, words, c, radius=None, size=None):
    """A raised button: a shaded face, a rim, a shine along its top; its word (if any) in the
    middle."""
    r = p.h / 2.4 if radius is None else radius
    p.shade(0, 0, p.w, p.h, c["top"], c["bottom"], r)
    p.rect(0, 0, p.w, p.h, None, r, c["rim"], max(1, p.h / 18))
    # A thin light line just inside the rim's top: the face stays even behind a title.
    p.line([(r * 0.8, max(1.2, p.h / 16) + 0.6), (p.w - r * 0.8, max(1.2, p.h / 16) + 0.6)], c["shine"], 0.8)
    if words:
        p.text(p.w / 2, p.h / 2 + p.h * 0.03, words, size or min(p.h * 0.5, 18), c["ink"], c["outline"],
               width=p.w - p.h * 0.6)


def tab(p, words, c, selected=False, radius=6, word_y=None, size=None):
    """A tab: the selected one is raised with a heavy rim and a mark under it, the others lie
    flat and pale; its word (if any) in the middle."""
    p.shade(0, 0, p.w, p.h, c["top"], c["bottom"], radius)
    p.rect(0, 0, p.w, p.h, None, radius, c["rim"], 1.5 if selected else 1)
    # The foot stays open (the tab stands on its page): the rim there is painted over.
    foot = 2.5 if selected else 2
    p.shade(radius, p.h - foot, p.w - radius, p.h, mix(c["top"], c["bottom"], (p.h - foot) / p.h), c["bottom"])
    if selected:
        # A bright band along the top edge marks the chosen tab, clear of its title.
        p.rect(4, 1.5, p.w - 4, 3.5, c["shine"], 1)
    if words:
        p.text(p.w / 2, p.h / 2 if word_y is None else word_y, words, size or min(p.h * 0.55, 15), c["ink"],
               c["outline"], width=p.w - 6)


def close(p, words, c, square=False):
    """A close button: a disc (or a rounded square) with a white × and a light rim."""
    side = min(p.w, p.h) * 0.86
    x0, y0 = (p.w - side) / 2, (p.h - side) / 2
    if square:
        p.shade(x0, y0, x0 + side, y0 + side, c["top"], c["bottom"], side / 5)
        p.rect(x0, y0, x0 + side, y0 + side, None, side / 5, rgb("FFE6B0"), max(1.2, side / 22))
    else:
        p.ellipse(x0, y0, x0 + side, y0 + side, c["bottom"], rgb("FFE6B0"), max(1.2, side / 22))
        p.ellipse(x0 + side * 0.1, y0 + side * 0.08, x0 + side * 0.9, y0 + side * 0.6, c["top"])
        p.ellipse(x0 + side * 0.08, y0 + side * 0.08, x0 + side * 0.92, y0 + side * 0.92, None, c["rim"],
                  max(0.8, side / 40))
    k = side * 0.24
    cx, cy = p.w / 2, p.h / 2
    for a, b in (((cx - k, cy - k), (cx + k, cy + k)), ((cx + k, cy - k), (cx - k, cy + k))):
        p.line([a, b], c["outline"] or DARK_BROWN, side / 7)
        p.line([a, b], WHITE, side / 11)


def badge(p, words, c, shape="pill", size=None):
    """A badge: a pill, a disc or a shield that carries its words or figure."""
    if shape == "disc":
        p.ellipse(0.5, 0.5, p.w - 0.5, p.h - 0.5, c["bottom"], c["rim"], max(1, min(p.w, p.h) / 16))
        p.ellipse(p.w * 0.15, p.h * 0.1, p.w * 0.85, p.h * 0.5, c["shine"])
        p.ellipse(p.w * 0.12, p.h * 0.12, p.w * 0.88, p.h * 0.88, c["top"])
    elif shape == "shield":
        p.polygon([(0, 0), (p.w, 0), (p.w, p.h * 0.72), (p.w / 2, p.h), (0, p.h * 0.72)], c["rim"])
        p.polygon([(2, 2), (p.w - 2, 2), (p.w - 2, p.h * 0.7), (p.w / 2, p.h - 3), (2, p.h * 0.7)], c["bottom"])
    else:
        p.shade(0, 0, p.w, p.h, c["top"], c["bottom"], p.h / 2)
        p.rect(0, 0, p.w, p.h, None, p.h / 2, c["rim"], max(1, p.h / 14))
    if words:
        p.text(p.w / 2, p.h / 2 + (p.h * 0.02), words, size or min(p.h * 0.58, p.w * 0.42), c["ink"], c["outline"],
               width=p.w * 0.86)


def ribbon(p, words, c, notch=10, size=None):
    """A title ribbon with notched ends and its words."""
    n = min(notch, p.w / 6)
    p.polygon([(0, 0), (p.w, 0), (p.w - n, p.h / 2), (p.w, p.h), (0, p.h), (n, p.h / 2)], c["rim"])
    p.shade(n + 2, 3, p.w - n - 2, p.h - 3, c["top"], c["bottom"], 3)
    if words:
        p.text(p.w / 2, p.h / 2, words, size or min(p.h * 0.55, 18), c["ink"], c["outline"], width=p.w - 2 * n - 8)


def plate(p, words, c, size=None, radius=None):
    """A title plate: a framed strip with gold ends that carries its title."""
    r = p.h / 2 if radius is None else radius
    p.shade(0, 0, p.w, p.h, c["top"], c["bottom"], r)
    p.rect(0, 0, p.w, p.h, None, r, c["rim"], max(1, p.h / 16))
    p.rect(p.h * 0.4, p.h * 0.14, p.w - p.h * 0.4, p.h * 0.86, None, max(0, r - p.h * 0.14),
           mix(c["rim"], c["top"], 0.4), max(0.6, p.h / 40))
    for x in (p.h * 0.3, p.w - p.h * 0.3):
        p.polygon([(x - p.h * 0.12, p.h / 2), (x, p.h * 0.36), (x + p.h * 0.12, p.h / 2), (x, p.h * 0.64)], GOLD)
    if words:
        p.text(p.w / 2, p.h / 2, words, size or min(p.h * 0.56, 20), c["ink"], c["outline"], width=p.w - p.h * 1.1)


def strip(p, words, c, radius=None, rim=True, size=None):
    """A strip that the screens lay a text on: a plain shaded band."""
    r = p.h / 2 if radius is None else radius
    p.shade(0, 0, p.w, p.h, c["top"], c["bottom"], r)
    if rim:
        p.rect(0, 0, p.w, p.h, None, r, c["rim"], max(0.8, p.h / 20))
    if words:
        p.text(p.w / 2, p.h / 2, words, size or min(p.h * 0.6, 14), c["ink"], c["outline"], width=p.w - 8)


def bar(p, words, c, striped=False, radius=None):
    """A progress bar's track, or its fill (striped, so it reads as the part done). A long
    track shows its steps as ticks, so an empty one still reads as a bar to fill."""
    r = p.h / 2 if radius is None else radius
    p.shade(0, 0, p.w, p.h, c["top"], c["bottom"], r)
    long_side, short_side = max(p.w, p.h), min(p.w, p.h)
    if not striped and long_side >= short_side * 8 and short_side >= 10:
        for k in range(1, 5):
            if p.w >= p.h:
                x = p.w * k / 5
                p.line([(x, p.h * 0.3), (x, p.h * 0.7)], c["shine"], max(1, short_side / 10))
            else:
                y = p.h * k / 5
                p.line([(p.w * 0.3, y), (p.w * 0.7, y)], c["shine"], max(1, short_side / 10))
    if striped:
        # Stripes darker than the fill: a count laid on the bar in a light colour reads over
        # both.
        stripe = mix(c["bottom"], c["rim"], 0.5)
        layer = Image.new("RGBA", p.img.size, (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        hp, wp = p.img.size[1], p.img.size[0]
        step = max(4, hp * 1.6)
        x = -hp
        while x < wp:
            ld.polygon([(x, hp), (x + step / 2, hp), (x + step / 2 + hp, 0), (x + hp, 0)], fill=stripe)
            x += step
        mask = Image.new("L", p.img.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle(p.box(0, 0, p.w, p.h), radius=r * p.s, fill=255)
        layer.putalpha(ImageChops.multiply(layer.split()[3], mask))
        p.img.alpha_composite(layer)
    p.rect(0, 0, p.w, p.h, None, r, c["rim"], max(0.6, p.h / 10))
    if words:
        p.text(p.w / 2, p.h / 2, words, p.h * 0.7, c["ink"], c["outline"])


def line(p, words, c, vertical=False):
    if vertical:
        p.rect(0, 0, p.w, p.h, c["rim"], p.w / 2)
    else:
        p.rect(0, 0, p.w, p.h, c["rim"], p.h / 2)


def slot(p, words, c, radius=6, mark=None, size=14):
    """An item slot: a framed square with a lighter well; `mark` draws a + in it (a slot to
    fill); its words at most `size` points, within the well."""
    p.rect(0, 0, p.w, p.h, c["bottom"], radius, c["rim"], max(1, p.w / 30))
    inset = max(2, p.w / 12)
    p.shade(inset, inset, p.w - inset, p.h - inset, c["shine"], c["top"], max(1, radius - 2))
    if mark == "+":
        k = min(p.w, p.h) * 0.22
        ink = mix(c["rim"], c["ink"], 0.6)
        p.line([(p.w / 2 - k, p.h / 2), (p.w / 2 + k, p.h / 2)], ink, max(1.5, p.w / 14))
        p.line([(p.w / 2, p.h / 2 - k), (p.w / 2, p.h / 2 + k)], ink, max(1.5, p.w / 14))
    if words:
        p.text(p.w / 2, p.h / 2, words, min(p.h * 0.35, size), c["ink"], c["outline"])


def frame(p, words, c, width=3, radius=8, glow=False):
    """A hollow frame (a selection ring): only its rim is drawn, what it frames shows through."""
    if glow:
        p.rect(0, 0, p.w, p.h, None, radius, mix(c["shine"], (255, 255, 255, 0), 0.4), width + 3)
    p.rect(1, 1, p.w - 1, p.h - 1, None, radius, c["rim"], width)
    p.rect(1 + width, 1 + width, p.w - 1 - width, p.h - 1 - width, None, max(0, radius - width), c["top"], 1)


def plus(p, words, c, ring=True):
    """A + in a disc: add or buy more."""
    if ring:
        p.ellipse(0.5, 0.5, p.w - 0.5, p.h - 0.5, c["bottom"], c["rim"], max(1, p.w / 14))
    k = min(p.w, p.h) * 0.26
    colour = c["ink"] if ring else c["rim"]
    p.line([(p.w / 2 - k, p.h / 2), (p.w / 2 + k, p.h / 2)], colour, max(1.5, p.w / 8))
    p.line([(p.w / 2, p.h / 2 - k), (p.w / 2, p.h / 2 + k)], colour, max(1.5, p.w / 8))


def arrow(p, words, c, direction="down", filled=True):
    """A pointer or a chevron."""
    w, h = p.w, p.h
    pts = {"down": [(0.1 * w, 0.2 * h), (0.9 * w, 0.2 * h), (0.5 * w, 0.9 * h)],
           "up": [(0.1 * w, 0.8 * h), (0.9 * w, 0.8 * h), (0.5 * w, 0.1 * h)],
           "right": [(0.3 * w, 0.15 * h), (0.75 * w, 0.5 * h), (0.3 * w, 0.85 * h)],
           "left": [(0.7 * w, 0.15 * h), (0.25 * w, 0.5 * h), (0.7 * w, 0.85 * h)]}[direction]
    if filled:
        p.polygon(pts, c["bottom"], c["rim"])
    else:
        p.line(pts, c["rim"], max(1.5, min(w, h) / 8))


def pointer(p, words, c):
    """A wheel's pointer: a long arrowhead pointing down with a round head and a gem."""
    w, h = p.w, p.h
    p.polygon([(w * 0.08, h * 0.3), (w * 0.92, h * 0.3), (w * 0.5, h * 0.98)], c["rim"])
    p.polygon([(w * 0.2, h * 0.32), (w * 0.8, h * 0.32), (w * 0.5, h * 0.9)], c["bottom"])
    p.ellipse(w * 0.04, 0, w * 0.96, w * 0.92, c["rim"])
    p.ellipse(w * 0.14, w * 0.1, w * 0.86, w * 0.82, c["top"])
    p.ellipse(w * 0.34, w * 0.3, w * 0.66, w * 0.62, LIGHT_GOLD)


def hand(p, words, c, angle=0):
    """A pointing hand (a finger pointing up and to the left), drawn as an outline shape
    that covers little."""
    layer = Picture(p.w, p.h, p.s)
    u = min(p.w, p.h) / 52
    ox, oy = (p.w - 52 * u) / 2, (p.h - 52 * u) / 2

    def q(x, y):
        return (ox + x * u, oy + y * u)
    skin, edge = rgb("FFE8C8"), rgb("8A5A2E")
    # The finger and the fist.
    layer.line([q(14, 6), q(26, 26)], edge, 9.5 * u)
    layer.line([q(14, 6), q(26, 26)], skin, 6.5 * u)
    layer.rect(ox + 20 * u, oy + 22 * u, ox + 44 * u, oy + 46 * u, skin, 8 * u, edge, 1.6 * u)
    for y in (28, 34, 40):
        layer.line([q(30, y), q(42, y)], edge, 1.2 * u)
    layer.ellipse(ox + 11 * u, oy + 2 * u, ox + 18 * u, oy + 9 * u, skin, edge, 1.4 * u)
    img = layer.img.rotate(angle, resample=Image.BICUBIC) if angle else layer.img
    p.img.alpha_composite(img)


def coin(p, words, c, size=None):
    """A coin in its set's colours (gold, or grey when greyed out) with its figure or word."""
    p.ellipse(0.5, 0.5, p.w - 0.5, p.h - 0.5, c["bottom"], c["rim"], max(1, p.w / 16))
    p.ellipse(p.w * 0.14, p.h * 0.14, p.w * 0.86, p.h * 0.86, c["top"], mix(c["rim"], c["top"], 0.4), max(0.8, p.w / 24))
    if words:
        p.text(p.w / 2, p.h / 2, words, size or p.h * 0.46, c["ink"])


def ticket(p, words, c, stub=None, side="left", dashes=True, size=None, pale=False):
    """A voucher ticket: a white face and a coloured stub (on the left or the right, `stub`
    points wide from that side) parted by a dashed fold with notches; the screens lay the
    voucher's texts on the face and its amount on the stub, so the fold lies between them.
    A `pale` stub is a light tint with a coloured edge (for a dark amount on it)."""
    r = min(8, p.h / 6)
    p.rect(0, 0, p.w, p.h, c["top"], r, c["rim"], 1)
    if stub:
        x0, x1 = (0, stub) if side == "left" else (p.w - stub, p.w)
        fold = x1 if side == "left" else x0
        fill = mix(c["bottom"], WHITE, 0.88) if pale else c["bottom"]
        p.rect(x0, 0, x1, p.h, fill, r)
        inner = (x1 - r, x1) if side == "left" else (x0, x0 + r)
        p.rect(inner[0], 0, inner[1], p.h, fill)
        if pale:
            edge = (0, 4) if side == "left" else (p.w - 4, p.w)
            p.rect(edge[0], 0, edge[1], p.h, c["bottom"], 2)
        if dashes:
            y = 6
            while y < p.h - 6:
                p.line([(fold, y), (fold, min(p.h - 6, y + 3))], c["rim"], 1)
                y += 6
        notch = min(6, p.h / 8)
        for y in (0, p.h):
            p.ellipse(fold - notch, y - notch, fold + notch, y + notch, (0, 0, 0, 0))
    if words:
        cx = stub / 2 if stub and side == "left" else p.w - stub / 2 if stub else p.w / 2
        p.text(cx, p.h / 2, words, size or min(p.h * 0.3, 16), c["ink"], c["outline"], width=(stub or p.w) - 8)


def gift(p, words, c, checked=False, lid=None, grey=False):
    """A gift box with a bow; `checked` greys it out with a check mark (claimed), `grey`
    greys it out alone (not to be had yet)."""
    w, h = p.w, p.h
    body = rgb("B0A8A0") if checked or grey else c["bottom"]
    lid_colour = rgb("C8C0B8") if checked or grey else c["top"]
    band = rgb("E8E4E0") if checked or grey else GOLD
    top = h * 0.32 if lid is None else lid
    p.rect(w * 0.12, top + h * 0.14, w * 0.88, h * 0.94, body, 3, mix(body, (0, 0, 0, 255), 0.3), 1)
    p.rect(w * 0.06, top, w * 0.94, top + h * 0.18, lid_colour, 3, mix(lid_colour, (0, 0, 0, 255), 0.3), 1)
    p.rect(w * 0.44, top, w * 0.56, h * 0.94, band)
    p.ellipse(w * 0.28, top - h * 0.2, w * 0.5, top + h * 0.02, None, band, max(1.5, w / 22))
    p.ellipse(w * 0.5, top - h * 0.2, w * 0.72, top + h * 0.02, None, band, max(1.5, w / 22))
    if checked:
        p.ellipse(w * 0.56, h * 0.5, w * 0.98, h * 0.98, rgb("2E8A46"), WHITE, 1.5)
        p.line([(w * 0.65, h * 0.74), (w * 0.74, h * 0.84), (w * 0.89, h * 0.62)], WHITE, max(2, w / 18))
    if words:
        p.text(w / 2, top + h * 0.42, words, min(h * 0.24, w * 0.28), WHITE, DARK_RED)


def lock(p, words, c):
    """A padlock."""
    w, h = p.w, p.h
    p.arc(w * 0.25, h * 0.05, w * 0.75, h * 0.6, 180, 360, c["rim"], max(1, w / 8))
    p.line([(w * 0.25, h * 0.32), (w * 0.25, h * 0.5)], c["rim"], max(1, w / 8))
    p.line([(w * 0.75, h * 0.32), (w * 0.75, h * 0.5)], c["rim"], max(1, w / 8))
    p.rect(w * 0.12, h * 0.45, w * 0.88, h * 0.96, c["bottom"], 1.5)
    p.ellipse(w * 0.42, h * 0.6, w * 0.58, h * 0.76, c["shine"])


def dot(p, words, c):
    """A red dot: something new here."""
    p.ellipse(0.5, 0.5, p.w - 0.5, p.h - 0.5, rgb("E53A2E"), WHITE, max(1, p.w / 8))


def star(p, words, c):
    cx, cy, r = p.w / 2, p.h / 2, min(p.w, p.h) * 0.46
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    p.polygon(pts, rgb("F6B820"), rgb("B87A00"))


def chest(p, words, c):
    """A treasure chest with a gold lock."""
    w, h = p.w, p.h
    p.rect(w * 0.1, h * 0.42, w * 0.9, h * 0.92, rgb("B0702C"), 3, rgb("6A3E14"), 1.2)
    p.rect(w * 0.1, h * 0.18, w * 0.9, h * 0.46, rgb("C88438"), 6, rgb("6A3E14"), 1.2)
    p.rect(w * 0.1, h * 0.42, w * 0.9, h * 0.5, rgb("E8B040"))
    p.rect(w * 0.42, h * 0.36, w * 0.58, h * 0.6, rgb("FFD45C"), 2, rgb("8A5A10"), 1)


def wheel(p, words, c, segments=8, colours=None, hub=True):
    """A prize wheel: segments in two light colours (the prizes' dark names read on both),
    a rim with studs and a hub."""
    w, h = p.w, p.h
    side = min(w, h)
    cx, cy = w / 2, h / 2 + (h - side) / 2 * 0
    r = side / 2 - 2
    p.ellipse(cx - r, cy - r, cx + r, cy + r, c["rim"])
    inner = r * 0.9
    a, b = colours or (LIGHT_GOLD, PAPER)
    for i in range(segments):
        start = -90 - 180 / segments + i * 360 / segments
        p.d.pieslice(p.box(cx - inner, cy - inner, cx + inner, cy + inner), start, start + 360 / segments,
                     fill=a if i % 2 == 0 else b, outline=mix(c["rim"], WHITE, 0.4), width=p.width(1))
    for i in range(segments * 2):
        ang = math.radians(i * 180 / segments - 90)
        sx, sy = cx + r * 0.95 * math.cos(ang), cy + r * 0.95 * math.sin(ang)
        p.ellipse(sx - 2, sy - 2, sx + 2, sy + 2, LIGHT_GOLD)
    if hub:
        p.ellipse(cx - r * 0.2, cy - r * 0.2, cx + r * 0.2, cy + r * 0.2, GOLD, c["rim"], 2)


def card(p, words, c, face="front"):
    """A lucky card: its front shows its kind's emblem and name, its back a pattern, an empty
    one only its frame."""
    w, h = p.w, p.h
    p.rect(0, 0, w, h, c["rim"], 10)
    if face == "empty":
        p.rect(4, 4, w - 4, h - 4, mix(c["top"], WHITE, 0.6), 8)
        p.rect(10, 10, w - 10, h - 10, None, 6, mix(c["rim"], WHITE, 0.5), 1.5)
        p.text(w / 2, h / 2, "?", w * 0.4, mix(c["rim"], WHITE, 0.4))
        return
    p.shade(4, 4, w - 4, h - 4, c["top"], c["bottom"], 8)
    if face == "back":
        for i in range(6):
            y = h * (0.18 + i * 0.13)
            p.polygon([(w / 2 - 7, y), (w / 2, y - 7), (w / 2 + 7, y), (w / 2, y + 7)], c["shine"])
        p.rect(10, 10, w - 10, h - 10, None, 6, c["shine"], 1.5)
        return
    p.polygon([(w / 2 - 26, h * 0.4), (w / 2, h * 0.4 - 26), (w / 2 + 26, h * 0.4), (w / 2, h * 0.4 + 26)], LIGHT_GOLD)
    p.ellipse(w / 2 - 11, h * 0.4 - 11, w / 2 + 11, h * 0.4 + 11, c["rim"])
    p.text(w / 2, h * 0.72, words, 17, WHITE, c["outline"])


def tip(p, words, c):
    """A speech bubble that a prop's tip lies in: light, so the tip's dark text reads. Its
    point is a picture of its own (tip_point), which the tip turns and places toward the
    prop it tells of."""
    p.rect(0, 0, p.w, p.h, c["top"], 8, c["rim"], 1.5)


def tip_point(p, words, c):
    """The point of a prop's tip, pointing down. The tip lays its top 2 points over the
    bubble's edge: the fill there covers the bubble's rim where the two join."""
    p.polygon([(0, 1.5), (p.w, 1.5), (p.w / 2, p.h)], c["rim"])
    p.polygon([(2, 0), (p.w - 2, 0), (p.w / 2, p.h - 2.5)], c["top"])


def lantern(p, words, c):
    """A red lantern with gold caps and a tassel: the holiday's mark beside its theme, in the
    lower left of its box (the theme's words begin over its upper right part)."""
    cx = min(p.w / 2, 34)
    w = min(p.w, 68)
    top = p.h * 0.22
    h = p.h - top

    def y(f):
        return top + h * f
    p.line([(cx, top), (cx, y(0.12))], GOLD, 1.5)
    p.rect(cx - w * 0.16, y(0.1), cx + w * 0.16, y(0.18), GOLD, 2)
    p.ellipse(cx - w * 0.34, y(0.14), cx + w * 0.34, y(0.74), c["top"], c["rim"], 1.5)
    p.ellipse(cx - w * 0.18, y(0.14), cx + w * 0.18, y(0.74), None, mix(c["rim"], c["top"], 0.4), 1)
    p.rect(cx - w * 0.16, y(0.7), cx + w * 0.16, y(0.78), GOLD, 2)
    for dx in (-4, 0, 4):
        p.line([(cx + dx, y(0.78)), (cx + dx * 1.4, y(0.97))], GOLD, 1.2)
    p.text(cx, y(0.44), "福", h * 0.26, GOLD)


def flourish(p, words, c):
    """Three gold diamonds in the lower left corner; the rest is clear."""
    for x, y, k in ((10, p.h - 10, 5), (22, p.h - 10, 3.5), (10, p.h - 22, 3.5)):
        p.polygon([(x, y - k), (x + k, y), (x, y + k), (x - k, y)], c["bottom"], c["rim"])


def banner_top(p, words, c):
    """A banner plate whose words stand in its top band (something lies over the rest)."""
    p.shade(0, 0, p.w, p.h, c["top"], c["bottom"], 8)
    p.rect(0, 0, p.w, p.h, None, 8, c["rim"], 1.2)
    p.text(p.w / 2, 8.5, words, 10, rgb("8A3A14"))


def corner_sash(p, words, c, size=9):
    """A sash across the top left corner with its words; the rest is clear, so what it lies
    over shows."""
    s = min(p.w, p.h)
    a, b = s * 0.28, s * 0.62
    p.polygon([(0, a), (a, 0), (b, 0), (0, b)], c["bottom"])
    p.line([(0, a), (a, 0)], c["rim"], 1)
    p.line([(0, b), (b, 0)], c["rim"], 1)
    p.text((a + b) / 4, (a + b) / 4, words, size, c["ink"], c["outline"], angle=45)


def rays(p, words, c):
    """A ring of light rays: it spins round a chosen tier and leaves the tier's middle clear."""
    cx, cy = p.w / 2, p.h / 2
    r0, r1 = min(p.w, p.h) * 0.36, min(p.w, p.h) * 0.5
    for i in range(16):
        a = math.radians(i * 360 / 16)
        da = math.radians(5)
        p.polygon([(cx + r0 * math.cos(a - da), cy + r0 * math.sin(a - da)), (cx + r1 * math.cos(a), cy + r1 * math.sin(a)),
                   (cx + r0 * math.cos(a + da), cy + r0 * math.sin(a + da))], c["top"])
    p.ellipse(cx - r0, cy - r0, cx + r0, cy + r0, None, c["rim"], 2)


def loading_ring(p, words, c, gap=True):
    """The loading ring: an open arc (it spins), clear in the middle."""
    p.arc(10, 10, p.w - 10, p.h - 10, -90, 200 if gap else 270, c["rim"], 7)
    p.arc(10, 10, p.w - 10, p.h - 10, 200, 260, mix(c["rim"], (0, 0, 0, 0), 0.6), 7)


def emblem(p, words, c):
    """A small emblem in the middle of a clear picture: the loading ring's centre."""
    r = min(p.w, p.h) * 0.14
    p.ellipse(p.w / 2 - r, p.h / 2 - r, p.w / 2 + r, p.h / 2 + r, c["top"], c["rim"], 2)


def notice_title(p, words, c):
    plate(p, words, c)


def age_badge(p, words, c):
    age = words
    p.rect(1, 1, p.w - 1, p.h - 1, rgb("28A05A") if age == "8" else rgb("F0A028") if age == "12" else rgb("DC3C32"),
           5, WHITE, 1.5)
    p.text(p.w / 2, 20, age + "+", 17, WHITE)
    p.text(p.w / 2, 42, "适龄", 10, WHITE)


def countdown(p, words, c):
    n = int(words)
    p.rect(0, 0, p.w, p.h, (255, 225 - (6 - n) * 30 if n <= 6 else 225, 80, 255), 12, rgb("C83C28"), 2)
    p.text(p.w / 2, p.h / 2, words, 38, rgb("C83C28"))


def lucky_bag(p, x0, y0, size):
    """A red drawstring bag with a gold knot and the character for fortune."""
    u = size / 82
    p.polygon([(x0 + 28 * u, y0 + 24 * u), (x0 + 54 * u, y0 + 24 * u), (x0 + 50 * u, y0 + 14 * u),
               (x0 + 32 * u, y0 + 14 * u)], DARK_RED)
    p.ellipse(x0 + 8 * u, y0 + 22 * u, x0 + 74 * u, y0 + 80 * u, RED, DARK_RED, 1.5 * u)
    p.rect(x0 + 24 * u, y0 + 20 * u, x0 + 58 * u, y0 + 27 * u, GOLD, 3 * u)
    p.ellipse(x0 + 36 * u, y0 + 4 * u, x0 + 46 * u, y0 + 16 * u, GOLD)
    p.text(x0 + 41 * u, y0 + 52 * u, "福", 28 * u, GOLD)


def bag(p, words, c):
    lucky_bag(p, 0, 0, min(p.w, p.h))


def lucky_banner(p, words, c):
    # The gift button lies over the bottom middle (232, 260, 110 x 45).
    p.rect(0, 0, p.w, p.h, rgb("E63C32"), 24, rgb("961E14"), 4)
    lucky_bag(p, 40, 40, 190)
    p.text(390, 100, "幸运福袋", 56, GOLD)
    p.text(390, 175, "好运相伴，领取你的惊喜", 24, WHITE)


def no_activity(p, words, c):
    p.rect(0, 0, p.w, p.h, PAPER, 14, RUST, 3)
    p.text(p.w / 2, 70, "暂无活动", 26, RUST)
    p.text(p.w / 2, 115, "当前没有可参与的活动，敬请期待", 14, BROWN)


def pay_wechat(p, words, c):
    p.rect(0, 0, 50, 50, rgb("07C160"), 10)
    p.ellipse(8, 10, 32, 30, WHITE)
    p.polygon([(12, 27), (16, 28), (11, 34)], WHITE)
    p.ellipse(20, 19, 42, 38, rgb("E6FAEE"), rgb("07C160"), 1.5)


def square_icon(p, words, c, radius=None):
    """A rounded square in its colour with a white character."""
    r = p.w / 5 if radius is None else radius
    p.rect(0, 0, p.w, p.h, c["bottom"], r)
    p.text(p.w / 2, p.h / 2 + 0.5, words, p.h * 0.6, WHITE)


def disc_icon(p, words, c):
    """A disc in its colour with a white character."""
    p.ellipse(0.5, 0.5, p.w - 0.5, p.h - 0.5, c["bottom"])
    p.text(p.w / 2, p.h / 2 + 0.5, words, p.h * 0.56, WHITE)


def radio(p, words, c, on=False):
    p.ellipse(1, 1, p.w - 1, p.h - 1, WHITE, c["rim"] if on else rgb("999999"), 1.5)
    if on:
        p.ellipse(p.w * 0.28, p.h * 0.28, p.w * 0.72, p.h * 0.72, c["rim"])


def avatar(p, words, c):
    p.rect(0, 0, p.w, p.h, rgb("E4E4E8"))
    p.ellipse(p.w * 0.33, p.h * 0.2, p.w * 0.67, p.h * 0.54, rgb("A8A8B0"))
    p.ellipse(p.w * 0.15, p.h * 0.62, p.w * 0.85, p.h * 1.25, rgb("A8A8B0"))


def person_disc(p, words, c, side=None):
    """The floating button: a disc with a person; docked at a side it shows half of itself
    rounded towards the screen."""
    p.ellipse(1, 1, p.w - 1, p.h - 1, c["bottom"], WHITE, 1.5)
    p.ellipse(p.w * 0.36, p.h * 0.22, p.w * 0.64, p.h * 0.5, WHITE)
    p.rect(p.w * 0.26, p.h * 0.54, p.w * 0.74, p.h * 0.8, WHITE, p.w * 0.12)


def chevron(p, words, c, direction="left"):
    arrow(p, words, c, direction, filled=False)


def dots(p, words, c):
    for x in (0.25, 0.5, 0.75):
        p.ellipse(p.w * x - 2, p.h / 2 - 2, p.w * x + 2, p.h / 2 + 2, c["rim"])


def picture_placeholder(p, words, c):
    grey = rgb("BEBEC4")
    p.polygon([(20, 40), (60, 25), (100, 40), (60, 55)], rgb("E8E8EC"), grey)
    p.polygon([(20, 40), (60, 55), (60, 90), (20, 75)], rgb("DCDCE2"), grey)
    p.polygon([(100, 40), (60, 55), (60, 90), (100, 75)], rgb("D0D0D6"), grey)


def game_placeholder(p, words, c):
    p.rect(0, 0, p.w, p.h, rgb("ECECF0"), 12, rgb("C8C8D0"), 1)
    p.rect(p.w * 0.2, p.h * 0.36, p.w * 0.8, p.h * 0.68, rgb("B4B4BC"), p.h * 0.14)
    p.line([(p.w * 0.32, p.h * 0.52), (p.w * 0.44, p.h * 0.52)], WHITE, 2)
    p.line([(p.w * 0.38, p.h * 0.46), (p.w * 0.38, p.h * 0.58)], WHITE, 2)
    p.ellipse(p.w * 0.6, p.h * 0.44, p.w * 0.66, p.h * 0.5, WHITE)
    p.ellipse(p.w * 0.66, p.h * 0.52, p.w * 0.72, p.h * 0.58, WHITE)


def emoji_face(p, words, c):
    p.ellipse(2, 2, 22, 22, None, INK, 1.5)
    p.ellipse(8, 8, 10, 10, INK)
    p.ellipse(14, 8, 16, 10, INK)
    p.arc(7, 9, 17, 18, 20, 160, INK, 1.5)


def keyboard(p, words, c):
    # The keyboard: tapping it again goes back to typing.
    p.rect(1, 5, 23, 19, None, 2, INK, 1.5)
    for y in (8, 11.5):
        for i in range(5):
            x = 4 + i * 3.6
            p.rect(x, y, x + 2, y + 2, INK)
    p.rect(7, 15, 17, 16.5, INK)


def heart(p, words, c, filled=False):
    colour = rgb("FF5F46") if filled else rgb("999999")
    outline = [(8, 14), (1.5, 7.5), (1.5, 4), (4, 1.8), (6.5, 2), (8, 4), (9.5, 2), (12, 1.8), (14.5, 4), (14.5, 7.5)]
    if filled:
        p.polygon(outline, colour)
    else:
        p.line(outline + [outline[0]], colour, 1.3)


def comment_ribbon(p, words, c):
    """A comment's reward ribbon, drawn straight across the middle: the comment turns it into
    the diagonal of its corner, and lays the reward's text on it."""
    h0, h1 = p.h * 0.37, p.h * 0.65
    p.polygon([(0, h0), (p.w, h0), (p.w, h1), (0, h1)], c["rim"])
    p.rect(0, h0 + 1.5, p.w, h1 - 1.5, c["top"])
    for x in (p.w * 0.12, p.w * 0.88):
        p.polygon([(x - 2.5, (h0 + h1) / 2), (x, (h0 + h1) / 2 - 2.5), (x + 2.5, (h0 + h1) / 2), (x, (h0 + h1) / 2 + 2.5)],
                  c["rim"])


def comment_banner(p, words, c):
    """The comment page's banner, as wide as the page and 44 points high: its title over
    its invitation, both read at the size drawn."""
    p.rect(0, 0, p.w, p.h, PURPLE)
    p.rect(10, 3, p.w - 10, p.h - 3, rgb("7856F0"), 8)
    p.text(p.w / 2, 15, "评论有奖", 14, WHITE)
    p.text(p.w / 2, 31.5, "优质评论可获金币奖励，点此选择角色", 11, rgb("F4F0FF"))


def shortcut(kind):
    def draw(p, words, c):
        col = PURPLE
        if kind == "box":
            p.rect(3, 9, 25, 25, col, 3)
            p.polygon([(3, 9), (8, 3), (20, 3), (25, 9)], rgb("8C6EF0"))
            p.rect(11, 13, 17, 16, WHITE, 1)
        elif kind == "message":
            p.rect(3, 5, 25, 21, col, 5)
            p.polygon([(8, 20), (14, 20), (8, 26)], col)
            for x in (9, 14, 19):
                p.ellipse(x - 1.5, 11.5, x + 1.5, 14.5, WHITE)
        elif kind == "service":
            p.arc(5, 4, 23, 22, 180, 360, col, 2.5)
            p.rect(3, 13, 8, 21, col, 2)
            p.rect(20, 13, 25, 21, col, 2)
            p.line([(22, 21), (22, 24), (16, 25)], col, 2)
        else:
            p.rect(3, 6, 25, 25, col, 3)
            p.rect(5, 11, 23, 23, WHITE, 1)
            p.rect(8, 3, 10.5, 9, col)
            p.rect(17.5, 3, 20, 9, col)
            p.line([(9, 17), (12.5, 20.5), (19, 14)], col, 2)
    return draw


def tab_icon(kind, selected):
    """The user centre's tab icons: grey outlines, the selected one in the bar's blue."""
    def draw(p, words, c):
        col = CHANNEL_BLUE if selected else rgb("767676")
        w = 1.8
        if kind == "one":  # the player
            p.ellipse(8.5, 3, 16.5, 11, None, col, w)
            p.arc(4, 13, 21, 30, 180, 360, col, w)
        elif kind == "two":  # welfare: a gift
            p.rect(4, 9, 21, 21, None, 1, col, w)
            p.line([(12.5, 9), (12.5, 21)], col, w)
            p.line([(4, 13), (21, 13)], col, w)
            p.arc(7, 4, 13, 10, 180, 360, col, w)
            p.arc(12, 4, 18, 10, 180, 360, col, w)
        elif kind == "three":  # tasks: a list
            p.rect(5, 3, 20, 22, None, 1.5, col, w)
            for y in (8, 12.5, 17):
                p.line([(8.5, y), (16.5, y)], col, 1.4)
        elif kind == "four":  # strategy: an open book
            p.rect(3, 5, 22, 20, None, 1, col, w)
            p.line([(12.5, 5), (12.5, 20)], col, w)
        else:  # service: a headset
            p.arc(4, 4, 21, 21, 180, 360, col, w)
            p.rect(3, 12, 7, 19, col, 1.5)
            p.rect(18, 12, 22, 19, col, 1.5)
    return draw


def titled(shape, **fixed):
    """A shape with some of its options fixed."""
    def draw(p, words, c, **more):
        opts = dict(fixed)
        opts.update(more)
        return shape(p, words, c, **opts)
    return draw


SHAPES = {
    "panel": panel, "window": window, "button": button, "tab": tab, "tab_selected": titled(tab, selected=True),
    "close": close, "close_square": titled(close, square=True), "badge": badge, "ribbon": ribbon, "plate": plate,
    "strip": strip, "bar": bar, "bar_fill": titled(bar, striped=True), "line": line,
    "line_vertical": titled(line, vertical=True), "slot": slot, "slot_add": titled(slot, mark="+"), "frame": frame,
    "plus": plus, "plus_mark": titled(plus, ring=False), "arrow_down": titled(arrow, direction="down"),
    "arrow_up": titled(arrow, direction="up"), "pointer": pointer, "hand": hand, "coin": coin, "ticket": ticket,
    "gift": gift, "gift_claimed": titled(gift, checked=True), "lock": lock, "dot": dot, "star": star,
    "chest": chest, "wheel": wheel, "card": card, "card_back": titled(card, face="back"),
    "card_empty": titled(card, face="empty"), "tip": tip, "tip_point": tip_point, "corner_sash": corner_sash, "lantern": lantern, "banner_top": banner_top, "flourish": flourish, "rays": rays,
    "loading_ring": loading_ring, "emblem": emblem, "age_badge": age_badge, "countdown": countdown, "bag": bag,
    "lucky_banner": lucky_banner, "no_activity": no_activity, "pay_wechat": pay_wechat,
    "square_icon": square_icon, "disc_icon": disc_icon, "radio": radio, "radio_on": titled(radio, on=True),
    "avatar": avatar, "person_disc": person_disc, "chevron_left": titled(chevron, direction="left"),
    "chevron_right": titled(chevron, direction="right"), "chevron_down": titled(arrow, direction="down"),
    "dots": dots, "picture_placeholder": picture_placeholder, "game_placeholder": game_placeholder,
    "emoji_face": emoji_face, "keyboard": keyboard, "heart": heart, "heart_filled": titled(heart, filled=True),
    "comment_ribbon": comment_ribbon, "comment_banner": comment_banner,
}
for _k in ("box", "message", "service", "booking"):
    SHAPES["shortcut_" + _k] = shortcut(_k)
for _k in ("one", "two", "three", "four", "five"):
    SHAPES["tab_icon_%s0" % _k] = tab_icon(_k, False)
    SHAPES["tab_icon_%s1" % _k] = tab_icon(_k, True)

# Colour sets for the channel's and the mall's own motifs.
SETS.update({
    "mall_window": dict(top=rgb("FFF6E4"), bottom=rgb("F6E4C0"), rim=rgb("A0642C"), ink=DARK_BROWN, outline=None,
                        shine=WHITE),
    "mall_dark": dict(top=rgb("5C3A22"), bottom=rgb("3E2614"), rim=rgb("8A5E34"), ink=rgb("FFE9C0"), outline=None,
                      shine=rgb("7A5030")),
    # A picked tile: a pale face (its dark name reads) in a heavy orange rim.
    "picked": dict(top=rgb("FFF8E4"), bottom=rgb("FFEDC0"), rim=rgb("D0701C"), ink=rgb("5A3010"), outline=None,
                   shine=WHITE),
    "discount": dict(top=rgb("F6F3FF"), bottom=rgb("ECE6FD"), rim=rgb("6A48C0"), ink=rgb("3A2078"), outline=None,
                     shine=WHITE),
    "lucky": dict(top=rgb("FFF3D8"), bottom=rgb("FBE2B0"), rim=rgb("B07020"), ink=DARK_BROWN, outline=None,
                  shine=WHITE),
    "platinum": dict(top=rgb("C8D0DE"), bottom=rgb("8E9AB0"), rim=rgb("5A6478"), ink=WHITE, outline=rgb("3A4252"),
                     shine=rgb("E8ECF4")),
    "supreme": dict(top=rgb("9A5CD8"), bottom=rgb("6A34A8"), rim=rgb("44206E"), ink=WHITE, outline=rgb("2E1248"),
                    shine=rgb("C8A0F0")),
    "alipay": dict(top=rgb("1677FF"), bottom=rgb("1677FF"), rim=rgb("1677FF"), ink=WHITE, outline=None, shine=WHITE),
    "wechat": dict(top=rgb("07A050"), bottom=rgb("07A050"), rim=rgb("07A050"), ink=WHITE, outline=None, shine=WHITE),
    "voucher": dict(top=WHITE, bottom=rgb("C83428"), rim=rgb("D0C8C0"), ink=WHITE, outline=None, shine=WHITE),
    "voucher_used": dict(top=WHITE, bottom=rgb("6E6E6E"), rim=rgb("D0D0D0"), ink=WHITE, outline=None,
                         shine=WHITE),
    "channel": dict(top=PURPLE, bottom=PURPLE, rim=PURPLE, ink=WHITE, outline=None, shine=WHITE),
    "channel_ink": dict(top=INK, bottom=INK, rim=rgb("333333"), ink=WHITE, outline=None, shine=WHITE),
    "level_one": dict(top=rgb("F1ECFF"), bottom=rgb("F1ECFF"), rim=PURPLE, ink=PURPLE, outline=None, shine=WHITE),
    "level_high": dict(top=rgb("FFF2D6"), bottom=rgb("FFF2D6"), rim=rgb("C8801C"), ink=rgb("8A4A00"), outline=None,
                       shine=WHITE),
    "light": dict(top=rgb("FFF4B0"), bottom=rgb("FFE070"), rim=rgb("F6B820"), ink=DARK_BROWN, outline=None,
                  shine=WHITE),
    "coin_gift": dict(top=rgb("FFE6A0"), bottom=rgb("E8A830"), rim=rgb("A86A10"), ink=rgb("8A4A00"), outline=None,
                      shine=WHITE),
    "disabled": dict(top=rgb("DCD8D2"), bottom=rgb("B8B2AA"), rim=rgb("8A847C"), ink=rgb("4A4640"), outline=None,
                     shine=rgb("ECEAE6")),
})


def card_picture(kind, face):
    def draw(p, words, c):
        card(p, words, SETS[kind], face)
    return draw


# ---- the table: every picture of the two bundles
#   name, width and height in points, shape, words, colour set[, options[, scales]]
PICTURES = [
    # The channel SDK: login, pay centre, user centre and community pages.
    (CHANNEL + "VT_nav_back", 30, 25, "chevron_left", "", "channel_ink", {}, (2, 3)),
    (CHANNEL + "vor_pay_alipayIcon", 24, 24, "square_icon", "支", "alipay"),
    (CHANNEL + "vor_pay_btnNormalBg", 20, 20, "radio", "", "channel"),
    (CHANNEL + "vor_pay_btnSelectedBg", 20, 20, "radio_on", "", "channel"),
    (CHANNEL + "vor_pay_djqIcon", 24, 24, "square_icon", "券", "orange"),
    (CHANNEL + "vor_pay_ptbIcon", 24, 24, "disc_icon", "币", "orange"),
    (CHANNEL + "vor_pay_titleIcon", 24, 24, "disc_icon", "¥", "channel"),
    (CHANNEL + "vor_pay_wxIcon", 24, 24, "square_icon", "微", "wechat"),
    (CHANNEL + "vt_login_subArrow", 16, 16, "chevron_right", "", "channel"),
    (CHANNEL + "vt_noPic", 50, 50, "avatar", "", "channel"),
    (CHANNEL + "vt_suIcon_center", 30, 30, "person_disc", "", "channel"),
    (CHANNEL + "vt_suIcon_left", 30, 30, "person_disc", "", "channel"),
    (CHANNEL + "vt_suIcon_right", 30, 30, "person_disc", "", "channel"),
    (CHANNEL + "vt_su_booking", 28, 28, "shortcut_booking", "", "channel"),
    (CHANNEL + "vt_su_box", 28, 28, "shortcut_box", "", "channel"),
    (CHANNEL + "vt_su_message", 28, 28, "shortcut_message", "", "channel"),
    (CHANNEL + "vt_su_service", 28, 28, "shortcut_service", "", "channel"),
    # A voucher to claim: its amount (in the screen's orange) and terms lie on the pale stub
    # at the left, its game and date on the face; the row stretches the face between x 110
    # and 215.
    (CHANNEL + "vt_su_couponCellBg", 235, 90, "ticket", "", "voucher", {"stub": 104, "pale": True}),
    (CHANNEL + "vt_tab_autoArrow", 15, 15, "chevron_down", "", "channel_ink"),
    (CHANNEL + "vt_tab_emoji0", 24, 24, "emoji_face", "", "channel_ink"),
    (CHANNEL + "vt_tab_emoji1", 24, 24, "keyboard", "", "channel_ink"),
    (CHANNEL + "vt_tab_gamePlace", 60, 60, "game_placeholder", "", "channel"),
    # My vouchers: the texts on the face at the left, the white amount on the stub at the
    # right (the row stretches the stub between x 226 and 246): red for a usable one, grey
    # for one that cannot be used.
    (CHANNEL + "vt_tab_myCouponBg0", 264, 84, "ticket", "", "voucher_used", {"stub": 42, "side": "right"}),
    (CHANNEL + "vt_tab_myCouponBg1", 264, 84, "ticket", "", "voucher", {"stub": 42, "side": "right"}),
    (CHANNEL + "vt_tab_noPic", 120, 95, "picture_placeholder", "", "channel"),
    (CHANNEL + "vt_tab_ping_gold1", 70, 70, "comment_ribbon", "", "level_one"),
    (CHANNEL + "vt_tab_ping_gold2", 70, 70, "comment_ribbon", "", "level_high"),
    (CHANNEL + "vt_tab_ping_gold3", 70, 70, "comment_ribbon", "", "level_high"),
    (CHANNEL + "vt_tab_ping_good0", 16, 16, "heart", "", "channel"),
    (CHANNEL + "vt_tab_ping_good1", 16, 16, "heart_filled", "", "channel"),
    (CHANNEL + "vt_tab_ping_topPic", 375, 44, "comment_banner", "", "channel"),
    (CHANNEL + "vt_tab_webMore", 25, 25, "dots", "", "channel_ink"),
    (CHANNEL + "vt_tabbar_one0", 25, 25, "tab_icon_one0", "", "channel"),
    (CHANNEL + "vt_tabbar_one1", 25, 25, "tab_icon_one1", "", "channel"),
    (CHANNEL + "vt_tabbar_two0", 25, 25, "tab_icon_two0", "", "channel"),
    (CHANNEL + "vt_tabbar_two1", 25, 25, "tab_icon_two1", "", "channel"),
    (CHANNEL + "vt_tabbar_three0", 25, 25, "tab_icon_three0", "", "channel"),
    (CHANNEL + "vt_tabbar_three1", 25, 25, "tab_icon_three1", "", "channel"),
    (CHANNEL + "vt_tabbar_four0", 25, 25, "tab_icon_four0", "", "channel"),
    (CHANNEL + "vt_tabbar_four1", 25, 25, "tab_icon_four1", "", "channel"),
    (CHANNEL + "vt_tabbar_five0", 25, 25, "tab_icon_five0", "", "channel"),
    (CHANNEL + "vt_tabbar_five1", 25, 25, "tab_icon_five1", "", "channel"),
    (CHANNEL + "vt_tabbar_xin", 24, 24, "star", "", "channel"),

    # The publisher SDK: age badge, start-up notice, pay sheet.
    (MALL + "age8", 35, 55, "age_badge", "8", "red"),
    (MALL + "age12", 35, 55, "age_badge", "12", "red"),
    (MALL + "age16", 35, 55, "age_badge", "16", "red"),
    (MALL + "pay_alipay", 50, 50, "square_icon", "支", "alipay", {"radius": 10}),
    (MALL + "pay_wechat", 50, 50, "pay_wechat", "", "wechat"),
    # The start-up notice: its white title lies on the band across the top.
    (MALL + "portrait/bg_init", 360, 360, "window", "", "mall_window", {"header": (36, rgb("8A3A14"))}),
    # The start-up notice's only button, which the notice gives no title.
    (MALL + "portrait/bg_sure", 150, 35, "button", "确定", "orange"),
    (MALL + "gifts/bg_notice", 435, 360, "window", "", "mall_window"),
    (MALL + "portrait/bg_notice", 360, 520, "window", "", "mall_window"),
    # The notice's own light title lies on it.
    (MALL + "gifts/bg_notice_title", 230, 30, "plate", "", "mall_dark"),
    (MALL + "gifts/notice_close", 65, 65, "close", "", "brown"),

    # The mall's shared pieces.
    (MALL + "loading", 100, 100, "loading_ring", "", "light", {}, (1,)),
    (MALL + "loadingicon", 100, 100, "emblem", "", "light", {}, (1,)),
    (MALL + "portrait/bg_noset", 355, 180, "no_activity", "", "cream", {}, (1,)),
    (MALL + "gifts/time_gift_selectclose", 36, 36, "close", "", "brown", {}, (1,)),
    (MALL + "gifts/pop_limitbuy_closebtn", 36, 36, "close", "", "orange"),
    (MALL + "gifts/props_tool_tips", 157, 80, "tip", "", "cream"),
    (MALL + "gifts/props_tool_tips_point", 16, 10, "tip_point", "", "cream"),
    (MALL + "gifts/time_ptopsbg", 48, 48, "slot", "", "slot"),
    (MALL + "gifts/time_gift_add", 48, 48, "slot_add", "", "slot"),
    # The claimed mark over a prop's picture (shown as small as 36 points: its words stay 9
    # points and more).
    (MALL + "gifts/time_gift_masking", 48, 48, "slot", "已领取", "disabled", {"size": 13}),
    (MALL + "gifts/time_addimg", 14, 14, "plus_mark", "", "brown"),
    (MALL + "gifts/menu_hint", 10, 10, "dot", "", "red"),
    (MALL + "portrait/frame_propsbg", 320, 240, "window", "", "mall_window", {"radius": 12}),
    (MALL + "portrait/frame_bgprops", 360, 286, "window", "", "mall_window"),
    (MALL + "portrait/frame_bgprops_ruletitle", 58, 15, "strip", "规则说明", "gold", {"size": 11}),
    (MALL + "luck/img_luck", 575, 310, "lucky_banner", "", "red", {}, (1,)),
    (MALL + "luck/btn_luck", 110, 45, "button", "领 取", "red", {}, (1,)),

    # Buttons that carry their screens' white titles.
    (MALL + "gifts/time_btn_normal", 78, 30, "button", "", "orange"),
    (MALL + "portrait/online_btn_normal", 78, 30, "button", "", "orange"),
    # It carries dark brown titles with a yellow glow: a light gold face.
    (MALL + "gifts/pop_litime_btn", 75, 26, "button", "", "gold_button"),
    # The turntables' draw buttons and the buy-gift claims carry dark brown titles.
    (MALL + "mall/btn_lottery_normal", 68, 26, "button", "", "gold_button"),
    (MALL + "portrait/btn_lottery_normal", 88, 34, "button", "", "gold_button"),
    (MALL + "mall/btn_buggift_normal", 45, 18, "button", "", "gold_button"),
    # The buy-gift turntable's draw button gets no title: it carries its word.
    (MALL + "mall/btn_lottery_click", 74, 40, "button", "抽 奖", "red", {"size": 17}),
    # Their disabled looks carry the screens' dark titles.
    (MALL + "gifts/time_btn_disabled", 78, 30, "button", "", "grey"),
    (MALL + "portrait/online_btn_disabled", 78, 30, "button", "", "grey"),
    (MALL + "mall/btn_re_disable", 68, 26, "button", "", "grey"),
    (MALL + "portrait/btn_re_disable", 88, 34, "button", "", "grey"),
    (MALL + "mall/btn_buggift_disable", 45, 18, "button", "", "grey"),

    # Close buttons of the windows.
    (MALL + "gifts/main_close", 60, 60, "close", "", "red"),
    (MALL + "mall/main_close", 60, 60, "close", "", "red"),
    (MALL + "portrait/main_close_gift", 55, 42, "close", "", "red"),
    (MALL + "portrait/main_hallclose", 66, 66, "close", "", "red"),
    (MALL + "gifts/Infinite_successclose", 26, 26, "close", "", "brown"),

    # The gift centre and the super discount.
    (MALL + "gifts/bg_supergifts", 570, 367, "window", "", "mall_window"),
    (MALL + "gifts/bg_superdiscount", 570, 367, "window", "", "discount"),
    (MALL + "portrait/bg_supergifts", 365, 520, "window", "", "mall_window"),
    (MALL + "portrait/bg_supergifts_dis", 365, 520, "window", "", "discount"),
    (MALL + "gifts/bg_gifts_common", 474, 227, "panel", "", "cream"),
    (MALL + "portrait/bg_privilegift", 320, 378, "panel", "", "cream"),
    (MALL + "gifts/frame_props_common", 112, 140, "slot", "", "slot", {"radius": 8}),
    (MALL + "gifts/page_menu_selected", 96, 38, "tab_selected", "", "gold"),
    (MALL + "gifts/page_menu_unselected", 96, 38, "tab", "", "sand"),
    (MALL + "gifts/page_discount_selected", 96, 38, "tab_selected", "", "sky_selected"),
    (MALL + "gifts/page_discount_unselected", 96, 38, "tab", "", "sky"),
    (MALL + "gifts/page_submenu_selected", 78, 30, "tab_selected", "", "gold"),
    (MALL + "gifts/page_submenu_unselected", 78, 30, "tab", "", "sand"),
    (MALL + "gifts/page_subdis_selected", 78, 30, "tab_selected", "", "sky_selected"),
    (MALL + "gifts/page_subdis_unselected", 78, 30, "tab", "", "sky"),
    (MALL + "gifts/page_menu_down", 10, 6, "arrow_down", "", "brown"),
    (MALL + "gifts/page_dis_down", 10, 6, "arrow_down", "", "blue"),
    (MALL + "gifts/bg_expand", 78, 120, "panel", "", "sand", {"radius": 6, "rim": 1.5}),
    (MALL + "gifts/bg_dis_expand", 78, 120, "panel", "", "sky", {"radius": 6, "rim": 1.5}),
    (MALL + "portrait/page_menu_selected", 55, 36, "tab_selected", "", "gold"),
    (MALL + "portrait/page_menu_unselected", 55, 36, "tab", "", "sand"),
    (MALL + "portrait/pagedis_menu_selected", 55, 36, "tab_selected", "", "sky_selected"),
    (MALL + "portrait/pagedis_menu_unselected", 55, 36, "tab", "", "sky"),
    (MALL + "portrait/page_submenu_selected", 96, 41, "tab_selected", "", "gold"),
    (MALL + "portrait/page_submenu_unselected", 96, 41, "tab", "", "sand"),
    (MALL + "gifts/image_lock", 10, 10, "lock", "", "brown"),
    (MALL + "gifts/image_blue_lock", 10, 10, "lock", "", "blue"),
    (MALL + "gifts/title_left_line", 2, 16, "line_vertical", "", "orange"),
    (MALL + "gifts/title_bottom_line", 125, 1, "line", "", "sand"),
    # The daily gift: a gift box to claim, and the claimed one greyed with a check.
    (MALL + "gifts/img_float_gift", 62, 60, "gift", "每日礼", "red"),
    (MALL + "mall/img_float_gift", 52, 55, "gift", "每日礼", "red"),
    (MALL + "mall/img_float_giftgeted", 68, 55, "gift_claimed", "", "grey"),
    # Cumulative recharge: the week tabs carry their screens' titles.
    (MALL + "gifts/btn_tc_selected", 75, 26, "tab_selected", "", "gold", {"radius": 13}),
    (MALL + "gifts/btn_tc_unselected", 75, 26, "tab", "", "sand", {"radius": 13}),
    (MALL + "gifts/bg_totalcharge", 425, 94, "panel", "", "cream", {"radius": 8, "rim": 1.5}),
    # Large bills and limited purchases.
    # The large bills' titles are dark: a light ribbon.
    (MALL + "gifts/largebill_titlebg", 440, 35, "ribbon", "", "ribbon_light", {"notch": 12}),
    (MALL + "portrait/largebill_titlebg", 306, 35, "ribbon", "", "ribbon_light", {"notch": 12}),
    (MALL + "gifts/limitbuy_cellbg", 465, 105, "panel", "", "cream", {"radius": 8, "rim": 1.5, "inner": False}),
    (MALL + "gifts/limitbuy_bottombg", 125, 1, "line", "", "sand"),
    (MALL + "portrait/limitbuy_bottombg", 217, 8, "line", "", "sand"),
    (MALL + "portrait/bg_timebuy", 330, 98, "panel", "", "cream", {"radius": 8}),
    # Infinite recharge.
    (MALL + "gifts/bg_infiniterecharge", 570, 367, "window", "", "discount"),
    (MALL + "portrait/bg_infiniterecharge", 365, 520, "window", "", "discount"),
    (MALL + "gifts/Infinite_countbg", 80, 26, "strip", "", "brown"),
    (MALL + "gifts/Infinite_counticon", 34, 26, "badge", "次数", "gold", {"size": 11.5}),
    (MALL + "gifts/Infinite_buy", 26, 26, "plus", "", "green"),
    (MALL + "gifts/Infinite_processimg", 326, 20, "bar", "", "mall_dark"),
    (MALL + "gifts/Infinite_process", 326, 20, "bar_fill", "", "orange"),
    (MALL + "gifts/Infinite_propsimg", 104, 115, "panel", "", "mall_dark", {"radius": 10, "inner": True}),
    (MALL + "gifts/Infinite_chooselight", 82, 82, "rays", "", "light"),
    (MALL + "gifts/Infinite_chooseimage", 140, 50, "badge", "快速点击!", "red", {"size": 18}),
    (MALL + "gifts/Infinite_timeget_select", 60, 15, "tab_selected", "在线奖励", "gold", {"radius": 4, "size": 11}),
    (MALL + "gifts/Infinite_timeget_unselect", 60, 15, "tab", "在线奖励", "grey", {"radius": 4, "size": 11}),
    (MALL + "gifts/Infinite_payget_select", 60, 15, "tab_selected", "充值奖励", "gold", {"radius": 4, "size": 11}),
    (MALL + "gifts/Infinite_payget_unselect", 60, 15, "tab", "充值奖励", "grey", {"radius": 4, "size": 11}),
    (MALL + "gifts/Infinite_line_select", 40, 2, "line", "", "orange"),
    (MALL + "gifts/Infinite_status0", 65, 20, "badge", "未达成", "grey", {"size": 13}),
    (MALL + "gifts/Infinite_status1", 65, 20, "badge", "可领取", "orange", {"size": 13}),
    (MALL + "gifts/Infinite_status2", 65, 20, "badge", "已领取", "green", {"size": 13}),
    # The round's prize: its plate names it.
    (MALL + "gifts/Infinite_successbg", 300, 280, "window", "", "mall_window", {"title": "恭喜获得"}),
    (MALL + "gifts/Infinite_sure", 60, 25, "button", "确定", "orange"),
    # The countdown of a round, six down to one.
    *[(MALL + "gifts/Infinite_start%d" % n, 94, 50, "countdown", str(n), "orange") for n in range(1, 7)],

    # Day welfare: coin balance, sign-in milestones, the two tabs and the coin shop.
    (MALL + "gifts/bg_voucher", 465, 177, "panel", "", "cream"),
    (MALL + "portrait/bg_voucher", 315, 290, "panel", "", "cream"),
    (MALL + "gifts/bg_coin_frame", 110, 25, "strip", "", "sand"),
    (MALL + "gifts/bg_coinlogo", 25, 25, "coin", "币", "coin_gift"),
    (MALL + "gifts/bg_shoptop", 445, 20, "strip", "", "sand", {"radius": 4}),
    (MALL + "gifts/voucher_gift_progressbg", 265, 12, "bar", "", "sand"),
    (MALL + "gifts/voucher_gift_progress", 265, 12, "bar_fill", "", "orange"),
    (MALL + "gifts/coin_gift_normal", 35, 39, "coin", "签", "coin_gift"),
    # Greyed: a day signed already or not reached yet (the status under it says which).
    (MALL + "gifts/coin_gift_disable", 35, 39, "coin", "签", "disabled"),
    (MALL + "gifts/voucher_gift_normal", 35, 39, "gift", "", "red", {"lid": 12}),
    (MALL + "gifts/voucher_gift_disable", 35, 39, "gift", "", "disabled", {"lid": 12, "grey": True}),
    (MALL + "gifts/voucher_status_normal", 58, 14, "strip", "", "pale_gold", {"rim": False}),
    (MALL + "gifts/voucher_status_disable", 58, 14, "strip", "", "grey", {"rim": False}),
    (MALL + "gifts/voucher_reco_bg", 260, 58, "panel", "", "cream", {"radius": 8, "inner": False}),
    (MALL + "gifts/voucher_reco_icon", 46, 46, "ticket", "券", "voucher", {"stub": 46, "dashes": False, "size": 18}),
    # Landscape tabs: the tab faces, and the titles laid on them.
    (MALL + "gifts/btn_shop_select", 130, 30, "tab_selected", "", "gold", {"radius": 8}),
    (MALL + "gifts/btn_shop_normal", 105, 25, "tab", "", "sand", {"radius": 8}),
    # The selected tab shows its title at 72 x 18, the other at 55 x 15: words of 10.5
    # points or more either way.
    (MALL + "gifts/btn_reco_title", 72, 18, "strip", "推荐游戏", "gold", {"rim": False, "size": 13}),
    (MALL + "gifts/btn_shop_title", 55, 15, "strip", "泽鹿商城", "gold", {"rim": False, "size": 11}),
    # Portrait tabs carry their own words, in their top part (the list lies over the rest):
    # the recommended games and the coin shop.
    (MALL + "portrait/btn_reco_select", 100, 58, "tab_selected", "推荐游戏", "gold", {"radius": 10, "word_y": 14}),
    (MALL + "portrait/btn_reco_normal", 100, 58, "tab", "推荐游戏", "sand", {"radius": 10, "word_y": 14}),
    (MALL + "portrait/btn_shop_select", 100, 58, "tab_selected", "泽鹿商城", "gold", {"radius": 10, "word_y": 14}),
    (MALL + "portrait/btn_shop_normal", 100, 58, "tab", "泽鹿商城", "sand", {"radius": 10, "word_y": 14}),
    (MALL + "portrait/frame_gifttitle", 100, 15, "strip", "兑换礼品", "gold", {"size": 11}),
    (MALL + "gifts/fontchange", 169, 20, "bar", "", "gold", {"radius": 0}),

    # Time-limited gifts and the boot popups.
    # Strips under the screens' dark and red texts: pale.
    (MALL + "gifts/time_titlebg", 169, 20, "strip", "", "pale_gold", {"radius": 4}),
    (MALL + "gifts/time_titlebg_right", 169, 20, "strip", "", "pale_gold", {"radius": 4}),
    (MALL + "portrait/bg_portime", 325, 78, "panel", "", "cream", {"radius": 8}),
    (MALL + "gifts/time_gift_selectbg", 320, 230, "window", "", "mall_window"),
    (MALL + "gifts/pop_litime_bg", 280, 115, "panel", "", "mall_window", {"radius": 10}),
    (MALL + "gifts/pop_litime_title", 110, 41, "ribbon", "限时礼包", "red", {"notch": 10}),
    # The popup's own words, on its two strips.
    (MALL + "gifts/pop_litime_con1", 142, 25, "strip", "限时礼包上新啦", "pale_gold"),
    (MALL + "gifts/pop_litime_con2", 134, 22, "strip", "超值好礼 限时抢购", "pale_gold"),
    (MALL + "gifts/pop_litime_right", 48, 36, "gift", "", "red"),
    (MALL + "gifts/pop_limitbuy_bg", 550, 221, "window", "", "mall_window"),
    (MALL + "portrait/pop_limitbuy_bg", 375, 274, "window", "", "mall_window"),
    (MALL + "gifts/pop_limitbuytitle_bg", 175, 48, "ribbon", "等级特惠", "red", {"notch": 14, "size": 20}),
    (MALL + "portrait/pop_limitbuytitle_bg", 175, 48, "ribbon", "等级特惠", "red", {"notch": 14, "size": 20}),
    # The popup's own message, over the gift's items.
    (MALL + "gifts/pop_limitconten_bg", 354, 54, "strip", "恭喜升级！等级限购礼包已开启", "pale_gold", {"radius": 10}),
    (MALL + "portrait/pop_limitconten_bg", 280, 54, "strip", "恭喜升级！等级限购礼包已开启", "pale_gold", {"radius": 10}),

    # Holiday welfare.
    (MALL + "gifts/holiday_bg", 570, 367, "window", "", "mall_window"),
    # The banner's ribbon (its gold title lies on it), a lantern at the left of the theme and
    # a gift at the right.
    (MALL + "gifts/holiday_topbg", 479, 35, "ribbon", "", "ribbon_light", {"notch": 14}),
    (MALL + "gifts/holiday_leftbg", 102, 88, "lantern", "", "red"),
    (MALL + "gifts/holiday_rightbg", 128, 80, "gift", "", "red"),
    (MALL + "gifts/holiday_rule_bg", 105, 20, "strip", "", "pale_gold"),
    (MALL + "gifts/holiday_childbg", 155, 230, "panel", "", "cream", {"radius": 10}),
    (MALL + "gifts/holiday_child_title", 15, 55, "strip", "", "pale_gold", {"radius": 3, "rim": False}),
    (MALL + "gifts/bg_luckybag", 82, 82, "bag", "", "red"),

    # The lucky-card flop.
    (MALL + "gifts/bg_luckycard", 570, 367, "window", "", "lucky"),
    (MALL + "portrait/bg_luckycard", 365, 520, "window", "", "lucky"),
    (MALL + "gifts/bg_luckycardtitle", 230, 30, "plate", "幸运翻牌", "gold"),
    # The landscape start button is round (85 x 85 on the page).
    (MALL + "gifts/card_start", 85, 85, "button", "开始\n翻牌", "orange", {"radius": 42.5, "size": 20}),
    (MALL + "portrait/card_start", 92, 30, "button", "开始翻牌", "orange"),
    (MALL + "gifts/card_rulebg", 72, 18, "button", "规则", "brown", {"size": 11}),
    (MALL + "portrait/card_rulebg", 72, 18, "button", "规则", "brown", {"size": 11}),
    (MALL + "gifts/card_guesscorrect", 210, 48, "ribbon", "恭喜猜中!", "red", {"size": 24}),
    (MALL + "gifts/card_guesserror", 210, 48, "ribbon", "很遗憾,没猜中", "disabled", {"size": 22}),
    (MALL + "gifts/card_choosebg", 138, 216, "frame", "", "light", {"width": 4, "radius": 12, "glow": True}),
    (MALL + "gifts/card_choosepointbg", 60, 55, "hand", "", "light"),
    (MALL + "gifts/card_countbg", 120, 20, "strip", "", "mall_dark"),
    (MALL + "gifts/card_count_baijin", 16, 16, "badge", "白", "platinum", {"shape": "disc", "size": 10.5}),
    (MALL + "gifts/card_count_zhizun", 16, 16, "badge", "尊", "supreme", {"shape": "disc", "size": 10.5}),
    (MALL + "gifts/card_buybg", 20, 20, "plus", "", "gold"),
    (MALL + "gifts/card_frame_baiijin", 48, 48, "slot", "", "platinum"),
    (MALL + "gifts/card_frame_zhizun", 48, 48, "slot", "", "supreme"),
    (MALL + "gifts/card_itembg", 260, 58, "strip", "", "mall_dark", {"radius": 10}),
    (MALL + "gifts/card_processbg", 265, 10, "bar", "", "mall_dark"),
    (MALL + "gifts/card_process", 265, 10, "bar_fill", "", "orange"),
    (MALL + "gifts/card_process_circle", 12, 12, "badge", "", "gold", {"shape": "disc"}),
    (MALL + "gifts/card_baijin", 107, 188, "card", "白金", "platinum"),
    (MALL + "gifts/card_zhizun", 107, 188, "card", "至尊", "supreme"),
    (MALL + "gifts/card_baijin_backbg", 107, 188, "card_back", "", "platinum"),
    (MALL + "gifts/card_zhizun_backbg", 107, 188, "card_back", "", "supreme"),
    (MALL + "gifts/card_baijin_emptybg", 107, 188, "card_empty", "", "platinum"),
    (MALL + "gifts/card_zhizun_emptybg", 107, 188, "card_empty", "", "supreme"),
    # The token board: which pair of buttons buys which token, and the claims list under its
    # heading.
    (MALL + "portrait/frame_luckflop", 360, 286, "token_board", "", "mall_window"),
    (MALL + "portrait/frame_tablegift", 360, 286, "window", "", "mall_window"),
    (MALL + "portrait/frame_tablebuggift", 360, 286, "window", "", "mall_window"),

    # The resource hall: windows, menus, the cabinet, the turntables, the sponsors.
    (MALL + "mall/bgcon_supermall", 667, 375, "window", "", "mall_dark", {"radius": 18}),
    (MALL + "mall/bgcon_sponsovipr", 667, 375, "window", "", "mall_dark", {"radius": 18}),
    (MALL + "mall/bgcon_bugturnable", 667, 375, "window", "", "mall_dark", {"radius": 18}),
    (MALL + "portrait/bgcon_supermall", 375, 545, "window", "", "mall_dark", {"radius": 18}),
    (MALL + "portrait/por_shoptitlebg", 215, 86, "plate", "资源大厅", "gold", {"size": 26}),
    (MALL + "portrait/por_tqtitlebg", 215, 86, "plate", "赞助特权", "gold", {"size": 26}),
    (MALL + "portrait/por_bugtitlebg", 215, 86, "plate", "买赠转盘", "gold", {"size": 26}),
    (MALL + "portrait/bg_mallbottom", 365, 84, "panel", "", "cream", {"radius": 10}),
    # A flourish in the window's lower left corner, under the menu, clear of everything.
    (MALL + "mall/image_sash", 190, 160, "flourish", "", "gold"),
    (MALL + "mall/page_menu_selected", 75, 52, "tab_selected", "", "gold", {"radius": 8}),
    (MALL + "mall/page_menu_unselected", 75, 52, "tab", "", "sand", {"radius": 8}),
    (MALL + "portrait/pagemall_menu_selected", 96, 41, "tab_selected", "", "gold", {"radius": 8}),
    (MALL + "portrait/pagemall_menu_unselected", 96, 41, "tab", "", "sand", {"radius": 8}),
    (MALL + "mall/bg_content", 445, 245, "panel", "", "cream"),
    (MALL + "mall/bg_con_turnable", 445, 245, "panel", "", "cream"),
    (MALL + "mall/bg_conbug_turnable", 445, 245, "panel", "", "cream"),
    (MALL + "mall/bg_shopprop", 192, 235, "panel", "", "cream", {"radius": 8}),
    (MALL + "portrait/bg_shopprop", 205, 280, "panel", "", "cream", {"radius": 8}),
    (MALL + "portrait/bg_resource", 95, 374, "panel", "", "sand", {"radius": 8}),
    # A cabinet's tile: its name on the light face, its price in white on the band at its foot.
    (MALL + "mall/bg_reitem_normal", 98, 105, "panel", "", "sand", {"radius": 8, "band": (78, rgb("8A4A1C"))}),
    (MALL + "mall/bg_reitem_select", 98, 105, "panel", "", "picked",
     {"radius": 8, "rim": 3, "band": (78, rgb("A03C14"))}),
    # In portrait both the cabinet's name and price are white: the band holds them both.
    (MALL + "portrait/bg_reitem_normal", 98, 95, "panel", "", "sand", {"radius": 8, "band": (52, rgb("8A4A1C"))}),
    (MALL + "portrait/bg_reitem_select", 98, 95, "panel", "", "picked",
     {"radius": 8, "rim": 3, "band": (52, rgb("A03C14"))}),
    (MALL + "mall/getforfreetips", 47.5, 47.5, "corner_sash", "免费", "red", {"size": 10.5}),
    (MALL + "portrait/getforfreetips", 45, 12, "badge", "免费", "red", {"size": 10.5}),
    (MALL + "portrait/bg_propsicon", 46, 46, "slot", "", "slot"),
    (MALL + "mall/frame_item", 40, 40, "slot", "", "slot"),
    (MALL + "mall/frame_specialitem", 40, 40, "slot", "", "gold"),
    (MALL + "mall/bg_item_bug", 32, 32, "slot", "", "slot"),
    (MALL + "mall/frame_turnable_choose", 95, 118, "frame", "", "light", {"width": 4, "radius": 10, "glow": True}),
    # The wheels: deep segments, on which the prizes' light names read.
    (MALL + "mall/turnable_welfare", 265, 285, "wheel", "", "brown",
     {"segments": 8, "colours": (rgb("9A3A1E"), rgb("7A2A14"))}),
    (MALL + "mall/turnable_super", 265, 285, "wheel", "", "purple",
     {"segments": 8, "colours": (rgb("5E3A9E"), rgb("48287E"))}),
    (MALL + "mall/turnable_bug", 260, 269, "wheel", "", "brown",
     {"segments": 8, "colours": (rgb("A8461C"), rgb("843412"))}),
    (MALL + "mall/arrow_welfare", 21, 45, "pointer", "", "red"),
    (MALL + "mall/arrow_lottery_bug", 21, 45, "pointer", "", "red"),
    (MALL + "mall/bg_welfareitem", 77, 77, "badge", "", "gold", {"shape": "disc"}),
    (MALL + "mall/bg_superwelfareitem", 77, 77, "badge", "", "lilac", {"shape": "disc"}),
    (MALL + "mall/bg_bugwelfareitem", 77, 77, "badge", "", "gold", {"shape": "disc"}),
    (MALL + "mall/bg_turmable_cmasking", 77, 77, "badge", "", "disabled", {"shape": "disc"}),
    # The welfare turntable's banner; the rule box lies over its lower part.
    (MALL + "mall/bg_welfareadvi", 146, 43, "banner_top", "每日免费抽奖", "pale_gold"),
    (MALL + "mall/frame_welfare_key", 70, 27, "strip", "", "sand"),
    (MALL + "mall/frame_welfare_nums", 145, 27, "strip", "", "sand"),
    # The turntables' rule box lies over the wheel's right rim: its face starts clear of
    # the prizes there.
    (MALL + "mall/frame_welfaregift", 186, 198, "panel", "", "cream", {"radius": 10, "left": 14}),
    (MALL + "portrait/frame_welfaregift", 208, 115, "panel", "", "cream", {"radius": 10}),
    (MALL + "mall/frame_buggift", 180, 152, "panel", "", "cream", {"radius": 10}),
    (MALL + "mall/img_handshank", 58, 52, "hand", "", "light", {"angle": 0}),
    (MALL + "mall/progress_super_bg", 146, 14, "bar", "", "mall_dark"),
    (MALL + "mall/progress_super", 146, 14, "bar_fill", "", "orange"),
    (MALL + "portrait/progress_super_bg", 14, 146, "bar", "", "mall_dark"),
    (MALL + "portrait/progress_super", 14, 146, "bar_fill", "", "orange"),
    (MALL + "mall/progress_bug", 157, 11, "bar", "", "mall_dark"),
    (MALL + "mall/progress_bug_send", 157, 11, "bar_fill", "", "orange"),
    (MALL + "mall/img_sponsorBg", 108, 226, "panel", "", "cream", {"radius": 10}),
    (MALL + "portrait/img_sponsorBg", 296, 120, "panel", "", "cream", {"radius": 10}),
    (MALL + "portrait/bg_propsImg", 77, 74, "slot", "", "slot"),
    (MALL + "portrait/bg_propsname", 100, 19, "strip", "", "sand"),
]


def token_board(p, words, c):
    """The lucky-card token popup: a window whose face names the two tokens over their pairs
    of buy buttons (one and ten of each) and heads the list of online-time claims."""
    window(p, "", c)
    p.text(p.w / 2, 26, "在线领取令牌", 15, DARK_BROWN)
    p.rect(60, 212, p.w - 6, 214, mix(c["rim"], WHITE, 0.5), 1)
    for cx, name, kind in ((120, "白金令牌", "platinum"), (275, "至尊令牌", "supreme")):
        p.rect(cx - 54, 219, cx + 54, 248, SETS[kind]["top"], 8, SETS[kind]["rim"], 1.5)
        p.text(cx, 234, "购买" + name, 13, SETS[kind]["ink"], SETS[kind]["outline"])


SHAPES["token_board"] = token_board


WORDS = "picture-words.json"


def read_words(bundle):
    path = os.path.join(ROOT, bundle, WORDS)
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def write_words(bundle, table):
    """One picture a line, in name order, written to a temporary and renamed."""
    path = os.path.join(ROOT, bundle, WORDS)
    lines = ["  %s: %s" % (json.dumps(name, ensure_ascii=False), json.dumps(table[name], ensure_ascii=False))
             for name in sorted(table)]
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write("{\n" + ",\n".join(lines) + "\n}\n")
    os.replace(path + ".tmp", path)


def main():
    wanted = sys.argv[1:]
    if not os.path.exists(FONT):
        sys.exit("make-pictures: the CJK face %s is missing: install fonts-wqy-microhei (scripts/setup does)" % FONT)
    names = set()
    count = 0
    drawn_words = {bundle: read_words(bundle) for bundle in (MALL, CHANNEL)}
    for row in PICTURES:
        name, w, h, shape, words, colours = row[:6]
        options = row[6] if len(row) > 6 else {}
        scales = row[7] if len(row) > 7 else (2,)
        if name in names:
            sys.exit("make-pictures: %s is in the table twice" % name)
        names.add(name)
        if wanted and not any(word in name for word in wanted):
            continue
        for scale in scales:
            p = Picture(w, h, scale)
            SHAPES[shape](p, words, SETS[colours], **options)
            suffix = "" if scale == 1 else "@%dx" % scale
            path = os.path.join(ROOT, name + suffix + ".png")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            # Written to a temporary and renamed, so a failed run leaves the old picture.
            p.img.save(path + ".tmp", "PNG", optimize=True)
            os.replace(path + ".tmp", path)
        bundle = MALL if name.startswith(MALL) else CHANNEL
        key = name[len(bundle):]
        if p.words:
            drawn_words[bundle][key] = {"size": [w, h], "words": p.words}
        else:
            drawn_words[bundle].pop(key, None)
        count += 1
    for bundle, table in drawn_words.items():
        write_words(bundle, table)
    print("make-pictures: %d pictures" % count)


if __name__ == "__main__":
    main()
