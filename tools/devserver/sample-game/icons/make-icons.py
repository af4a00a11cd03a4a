#!/usr/bin/env python3
"""Draws the sample game's prop, offer, list and player pictures (the demo data set names
them by URL) and writes them as PNG files beside this script. Plain Python: shapes are filled by
testing each pixel at 4 x 4 samples, so the edges are smooth. Run it again after a change:
    python3 tools/devserver/sample-game/icons/make-icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = list(background) * (width * height)

    def fill(self, inside, colour):
        """Blends `colour` over every pixel by the share of its 16 samples that `inside` takes."""
        r, g, b, a = colour
        for y in range(self.h):
            for x in range(self.w):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                if not hits:
                    continue
                k = hits / 16 * a / 255
                o = (y * self.w + x) * 4
                da = self.px[o + 3] / 255
                out_a = k + da * (1 - k)
                for c, v in enumerate((r, g, b)):
                    dst = self.px[o + c]
                    self.px[o + c] = round((v * k + dst * da * (1 - k)) / out_a) if out_a else 0
                self.px[o + 3] = round(out_a * 255)

    def save(self, name):
        png(os.path.join(HERE, name), self.w, self.h, self.px)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        hit = False
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def ingot():
    c = Canvas(96, 96)
    c.fill(polygon([(10, 46), (86, 46), (72, 80), (24, 80)]), (214, 150, 20, 255))
    c.fill(lambda x, y: ((x - 48) / 26) ** 2 + ((y - 46) / 18) ** 2 <= 1 and y <= 50, (250, 204, 60, 255))
    c.fill(lambda x, y: ((x - 48) / 36) ** 2 + ((y - 50) / 8) ** 2 <= 1, (255, 226, 110, 255))
    c.fill(polygon([(20, 52), (76, 52), (68, 72), (28, 72)]), (240, 178, 40, 255))
    c.save("ingot.png")


def coin():
    c = Canvas(96, 96)
    c.fill(circle(48, 48, 40), (150, 92, 40, 255))
    c.fill(minus(circle(48, 48, 34), rect(38, 38, 58, 58)), (205, 140, 70, 255))
    c.fill(minus(rect(34, 34, 62, 62), rect(40, 40, 56, 56)), (150, 92, 40, 255))
    c.save("coin.png")


def gem():
    c = Canvas(96, 96)
    c.fill(polygon([(48, 88), (8, 38), (24, 14), (72, 14), (88, 38)]), (40, 120, 230, 255))
    c.fill(polygon([(24, 14), (72, 14), (60, 38), (36, 38)]), (130, 200, 255, 255))
    c.fill(polygon([(36, 38), (60, 38), (48, 88)]), (80, 160, 250, 255))
    c.save("gem.png")


def potion():
    c = Canvas(96, 96)
    c.fill(circle(48, 60, 28), (200, 40, 60, 255))
    c.fill(rect(38, 14, 58, 40), (200, 40, 60, 255))
    c.fill(rect(34, 8, 62, 18), (120, 80, 50, 255))
    c.fill(circle(38, 52, 7), (255, 160, 170, 255))
    c.save("potion.png")


def scroll():
    c = Canvas(96, 96)
    c.fill(rect(20, 16, 76, 80), (240, 222, 170, 255))
    for top in (12, 76):
        c.fill(lambda x, y, t=top: ((x - 48) / 34) ** 2 + ((y - t - 4) / 6) ** 2 <= 1, (176, 120, 60, 255))
    for row in (30, 42, 54, 66):
        c.fill(rect(30, row, 66, row + 3), (150, 120, 80, 255))
    c.save("scroll.png")


def giftbox():
    c = Canvas(96, 96)
    c.fill(rect(14, 40, 82, 86), (150, 70, 210, 255))
    c.fill(rect(10, 30, 86, 44), (180, 100, 235, 255))
    c.fill(rect(42, 30, 54, 86), (255, 210, 70, 255))
    c.fill(polygon([(48, 30), (26, 12), (22, 26)]), (255, 210, 70, 255))
    c.fill(polygon([(48, 30), (70, 12), (74, 26)]), (255, 210, 70, 255))
    c.save("giftbox.png")


def offer():
    """The resource offers' picture: a chest on a warm card, 240 x 120."""
    c = Canvas(240, 120, (255, 236, 200, 255))
    c.fill(lambda x, y: ((x - 120) / 150) ** 2 + ((y - 140) / 90) ** 2 <= 1, (255, 200, 120, 255))
    c.fill(rect(80, 50, 160, 100), (170, 100, 40, 255))
    c.fill(lambda x, y: ((x - 120) / 40) ** 2 + ((y - 50) / 22) ** 2 <= 1 and y <= 50, (200, 125, 55, 255))
    c.fill(rect(80, 66, 160, 72), (250, 200, 60, 255))
    c.fill(rect(112, 60, 128, 80), (250, 200, 60, 255))
    c.save("offer.png")


def game(name, colour, shape):
    c = Canvas(96, 96)
    r, g, b = colour
    c.fill(lambda x, y: max(abs(x - 48), abs(y - 48)) <= 44 and
           (max(abs(x - 48), abs(y - 48)) <= 32 or math.hypot(max(abs(x - 48) - 32, 0), max(abs(y - 48) - 32, 0)) <= 12),
           (r, g, b, 255))
    c.fill(shape, (255, 255, 255, 235))
    c.save(name)


def banner(name, sky, sun, hills, ribbon):
    """A picture of the user centre's activity and strategy rows, 345 x 170: a sky with a
    sun over two hills and a ribbon across."""
    c = Canvas(345, 170, sky + (255,))
    c.fill(circle(262, 52, 30), sun + (255,))
    c.fill(lambda x, y: ((x - 90) / 150) ** 2 + ((y - 190) / 80) ** 2 <= 1, hills + (255,))
    dark = tuple(max(0, v - 40) for v in hills)
    c.fill(lambda x, y: ((x - 270) / 130) ** 2 + ((y - 200) / 75) ** 2 <= 1, dark + (255,))
    c.fill(polygon([(24, 24), (170, 24), (158, 44), (170, 64), (24, 64)]), ribbon + (255,))
    c.fill(rect(38, 38, 140, 44), (255, 255, 255, 230))
    c.save(name)


def avatar(name, ground, shirt):
    """A player's picture for the user centre and the comments, 96 x 96."""
    c = Canvas(96, 96)
    c.fill(circle(48, 48, 46), ground + (255,))
    c.fill(lambda x, y: ((x - 48) / 30) ** 2 + ((y - 92) / 26) ** 2 <= 1 and circle(48, 48, 46)(x, y),
           shirt + (255,))
    c.fill(circle(48, 40, 18), (250, 214, 180, 255))
    c.save(name)


ingot()
coin()
gem()
potion()
scroll()
giftbox()
offer()
game("game1.png", (40, 150, 90), polygon([(48, 20), (78, 72), (18, 72)]))
game("game2.png", (210, 90, 40), circle(48, 48, 24))
banner("banner1.png", (120, 190, 250), (255, 220, 90), (90, 180, 90), (230, 70, 60))
banner("banner2.png", (250, 180, 120), (255, 245, 200), (150, 110, 200), (60, 120, 220))
banner("banner3.png", (60, 70, 140), (240, 240, 255), (40, 140, 130), (240, 170, 40))
avatar("avatar1.png", (110, 160, 230), (40, 80, 170))
avatar("avatar2.png", (240, 170, 120), (200, 70, 60))
avatar("avatar3.png", (150, 210, 150), (40, 130, 80))
