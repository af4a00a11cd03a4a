#!/usr/bin/env python3
"""Draws the SDK pictures of the bundle that carry a shape, a word or a figure of their own
(panels, tabs, badges, the countdown digits, the community's icons) and writes each as PNG at
@2x (and @3x where the bundle keeps one) under resources/. Sizes are in points, as the screens
lay the pictures out. Needs Pillow and the WenQuanYi Micro Hei font (scripts/setup installs
both). Run it again after a change:
    python3 scripts/make-pictures.py
"""
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
MALL = "ZelFUNSDK.bundle/"
CHANNEL = "RIVID.bundle/"

# The mall's warm palette, as its other pictures use it.
CREAM = (250, 238, 214, 255)
PAPER = (255, 248, 236, 255)
BROWN = (121, 94, 24, 255)
RUST = (191, 94, 29, 255)
GOLD = (246, 200, 92, 255)
RED = (220, 70, 60, 255)
DARK_RED = (150, 40, 30, 255)
GREY = (160, 150, 140, 255)
WHITE = (255, 255, 255, 255)
PURPLE = (97, 55, 231, 255)


def font(px):
    return ImageFont.truetype(FONT, max(int(px), 6))


class Picture:
    """One picture drawn at a scale: every length given to it is in points."""

    def __init__(self, w, h, scale):
        self.s = scale
        self.img = Image.new("RGBA", (round(w * scale), round(h * scale)), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        self.w, self.h = w, h

    def box(self, x0, y0, x1, y1):
        return [round(x0 * self.s), round(y0 * self.s), round(x1 * self.s) - 1, round(y1 * self.s) - 1]

    def panel(self, fill, border, radius=8, width=2, inset=0):
        self.d.rounded_rectangle(self.box(inset, inset, self.w - inset, self.h - inset), radius=radius * self.s,
                                 fill=fill, outline=border, width=max(1, round(width * self.s)))

    def rect(self, x0, y0, x1, y1, fill, radius=0, outline=None, width=1):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * self.s, fill=fill, outline=outline,
                                 width=max(1, round(width * self.s)))

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline, width=max(1, round(width * self.s)))

    def polygon(self, points, fill, outline=None):
        self.d.polygon([(x * self.s, y * self.s) for x, y in points], fill=fill, outline=outline)

    def line(self, points, fill, width=1):
        self.d.line([(x * self.s, y * self.s) for x, y in points], fill=fill, width=max(1, round(width * self.s)))

    def text(self, cx, cy, words, size, fill, stroke=None, vertical=False):
        """Centres the words on (cx, cy); vertical stacks one character a line."""
        f = font(size * self.s)
        lines = list(words) if vertical else [words]
        heights = [f.getbbox(l)[3] - f.getbbox(l)[1] for l in lines]
        step = size * self.s * (1.05 if vertical else 1)
        top = cy * self.s - step * len(lines) / 2
        for i, l in enumerate(lines):
            self.d.text((cx * self.s, top + step * (i + 0.5)), l, font=f, fill=fill, anchor="mm",
                        stroke_width=round(self.s) if stroke else 0, stroke_fill=stroke)


PICTURES = {}


def picture(name, w, h, scales=(2,)):
    def register(draw):
        PICTURES[name] = (w, h, scales, draw)
        return draw
    return register


# ---- gift centre and super discount panels
@picture(MALL + "gifts/bg_gifts_common", 474, 227)
def _(p):
    p.panel(CREAM, BROWN, radius=10)
    p.rect(8, 8, p.w - 8, p.h - 8, None, radius=7, outline=(226, 190, 130, 255))


@picture(MALL + "portrait/bg_privilegift", 320, 378)
def _(p):
    p.panel(CREAM, BROWN, radius=10)
    p.rect(8, 8, p.w - 8, p.h - 8, None, radius=7, outline=(226, 190, 130, 255))


@picture(MALL + "portrait/frame_propsbg", 320, 240)
def _(p):
    p.panel(PAPER, RUST, radius=12, width=3)


@picture(MALL + "gifts/frame_props_common", 112, 140)
def _(p):
    p.panel(PAPER, (214, 150, 84, 255), radius=8)
    p.rect(10, 10, p.w - 10, 92, (246, 226, 190, 255), radius=6)


def tab(p, fill, border):
    p.panel(fill, border, radius=p.h / 2 - 1)


@picture(MALL + "gifts/btn_tc_selected", 75, 26)
def _(p):
    tab(p, GOLD, RUST)


@picture(MALL + "gifts/btn_tc_unselected", 75, 26)
def _(p):
    tab(p, (236, 222, 196, 255), GREY)


@picture(MALL + "portrait/page_submenu_selected", 96, 41)
def _(p):
    p.panel((250, 214, 140, 255), (155, 66, 17, 255), radius=6)


@picture(MALL + "portrait/page_submenu_unselected", 96, 41)
def _(p):
    p.panel((236, 222, 196, 255), (157, 132, 78, 255), radius=6)


def title_ribbon(p):
    p.polygon([(0, 0), (p.w, 0), (p.w - 12, p.h / 2), (p.w, p.h), (0, p.h), (12, p.h / 2)], (200, 80, 40, 255))
    p.rect(14, 4, p.w - 14, p.h - 4, (226, 110, 60, 255), radius=4)


@picture(MALL + "gifts/largebill_titlebg", 440, 35)
def _(p):
    title_ribbon(p)


@picture(MALL + "portrait/largebill_titlebg", 306, 35)
def _(p):
    title_ribbon(p)


@picture(MALL + "gifts/props_tool_tips", 157, 80)
def _(p):
    # A speech bubble: the tip's text sits inside, the point shows where the prop is.
    p.rect(0, 0, p.w, p.h - 8, (60, 40, 30, 235), radius=8)
    p.polygon([(p.w / 2 - 8, p.h - 8), (p.w / 2 + 8, p.h - 8), (p.w / 2, p.h)], (60, 40, 30, 235))


@picture(MALL + "portrait/frame_bgprops_ruletitle", 58, 15)
def _(p):
    p.text(p.w / 2, p.h / 2, "规则说明", 12, RUST)


@picture(MALL + "portrait/bg_timebuy", 330, 98)
def _(p):
    p.panel(PAPER, (214, 150, 84, 255), radius=8)


@picture(MALL + "portrait/limitbuy_bottombg", 217, 8)
def _(p):
    p.rect(0, 3, p.w, 5, (214, 178, 130, 255))
    p.ellipse(p.w / 2 - 4, 0, p.w / 2 + 4, 8, RUST)


# ---- holiday welfare columns
@picture(MALL + "gifts/holiday_childbg", 155, 230)
def _(p):
    p.panel(PAPER, (214, 150, 84, 255), radius=10)
    p.rect(6, 92, p.w - 6, 190, (250, 236, 205, 255), radius=6)


def lucky_bag(p, x0, y0, size):
    """A red drawstring bag with a gold knot and the character for fortune."""
    u = size / 82
    p.polygon([(x0 + 28 * u, y0 + 24 * u), (x0 + 54 * u, y0 + 24 * u), (x0 + 50 * u, y0 + 14 * u),
               (x0 + 32 * u, y0 + 14 * u)], DARK_RED)
    p.ellipse(x0 + 8 * u, y0 + 22 * u, x0 + 74 * u, y0 + 80 * u, RED, outline=DARK_RED, width=1.5 * u)
    p.rect(x0 + 24 * u, y0 + 20 * u, x0 + 58 * u, y0 + 27 * u, GOLD, radius=3 * u)
    p.ellipse(x0 + 36 * u, y0 + 4 * u, x0 + 46 * u, y0 + 16 * u, GOLD)
    p.text(x0 + 41 * u, y0 + 52 * u, "福", 28 * u, GOLD)


@picture(MALL + "gifts/bg_luckybag", 82, 82)
def _(p):
    lucky_bag(p, 0, 0, 82)


@picture(MALL + "gifts/holiday_child_title", 15, 55)
def _(p):
    p.rect(0, 0, p.w, p.h, RED, radius=3)
    p.polygon([(0, p.h - 6), (p.w / 2, p.h), (p.w, p.h - 6)], RED)


@picture(MALL + "gifts/holiday_rule_bg", 105, 20)
def _(p):
    p.rect(0, 0, p.w, p.h, (246, 226, 190, 255), radius=p.h / 2)


@picture(MALL + "luck/img_luck", 575, 310, scales=(1,))
def _(p):
    # The gift button lies over the bottom middle (232, 260, 110 x 45).
    p.panel((230, 60, 50, 255), (150, 30, 20, 255), radius=24, width=4)
    lucky_bag(p, 40, 40, 190)
    p.text(390, 100, "幸运福袋", 56, GOLD)
    p.text(390, 175, "好运相伴，领取你的惊喜", 24, WHITE)


# ---- pictures whose figure or word is the message
def age_badge(age):
    def draw(p):
        p.rect(1, 1, p.w - 1, p.h - 1, (40, 160, 90, 255) if age == "8" else (240, 160, 40, 255) if age == "12"
               else (220, 60, 50, 255), radius=5, outline=WHITE, width=1.5)
        p.text(p.w / 2, 20, age + "+", 17, WHITE)
        p.text(p.w / 2, 42, "适龄", 10, WHITE)
    return draw


for _age in ("8", "12", "16"):
    picture(MALL + "age" + _age, 35, 55)(age_badge(_age))


@picture(MALL + "portrait/bg_noset", 355, 180, scales=(1,))
def _(p):
    p.panel(PAPER, RUST, radius=14, width=3)
    p.text(p.w / 2, 70, "暂无活动", 26, RUST)
    p.text(p.w / 2, 115, "当前没有可参与的活动，敬请期待", 14, BROWN)


def countdown(n):
    def draw(p):
        p.rect(0, 0, p.w, p.h, (255, 225 - (6 - n) * 30 if n <= 6 else 225, 80, 255), radius=12,
               outline=(200, 60, 40, 255), width=2)
        p.text(p.w / 2, p.h / 2, str(n), 38, (200, 60, 40, 255))
    return draw


for _n in range(1, 7):
    picture(MALL + "gifts/Infinite_start%d" % _n, 94, 50)(countdown(_n))


@picture(MALL + "gifts/notice_close", 65, 65)
def _(p):
    p.ellipse(12, 12, 53, 53, (160, 90, 50, 255), outline=WHITE, width=2)
    p.line([(24, 24), (41, 41)], WHITE, 3)
    p.line([(41, 24), (24, 41)], WHITE, 3)


# ---- claim and buy buttons: a deep orange, so their white outlined titles read
def claim_button(p):
    p.rect(0, 0, p.w, p.h, (170, 80, 20, 255), radius=p.h / 2.5)
    p.rect(1, 1, p.w - 1, p.h - 1, (236, 128, 36, 255), radius=p.h / 2.5 - 1)
    p.rect(3, 2, p.w - 3, p.h / 2, (248, 160, 64, 255), radius=p.h / 4)


for _name, _w, _h in (("gifts/time_btn_normal", 78, 30), ("portrait/online_btn_normal", 78, 30),
                      ("gifts/pop_litime_btn", 75, 26), ("mall/btn_lottery_normal", 68, 26),
                      ("portrait/btn_lottery_normal", 88, 34), ("mall/btn_buggift_normal", 45, 18)):
    picture(MALL + _name, _w, _h)(claim_button)


# ---- the publisher's pay sheet: its pay ways when the image host fails
@picture(MALL + "pay_wechat", 50, 50)
def _(p):
    p.rect(0, 0, 50, 50, (7, 193, 96, 255), radius=10)
    p.ellipse(8, 10, 32, 30, WHITE)
    p.polygon([(12, 27), (16, 28), (11, 34)], WHITE)
    p.ellipse(20, 19, 42, 38, (230, 250, 238, 255), outline=(7, 193, 96, 255), width=1.5)


@picture(MALL + "pay_alipay", 50, 50)
def _(p):
    p.rect(0, 0, 50, 50, (22, 119, 255, 255), radius=10)
    p.text(25, 26, "支", 30, WHITE)


# ---- the channel's community pages
@picture(CHANNEL + "vt_tab_emoji0", 24, 24)
def _(p):
    p.ellipse(2, 2, 22, 22, None, outline=(102, 102, 102, 255), width=1.5)
    p.ellipse(8, 8, 10, 10, (102, 102, 102, 255))
    p.ellipse(14, 8, 16, 10, (102, 102, 102, 255))
    p.d.arc(p.box(7, 9, 17, 18), 20, 160, fill=(102, 102, 102, 255), width=round(1.5 * p.s))


@picture(CHANNEL + "vt_tab_emoji1", 24, 24)
def _(p):
    # The keyboard: tapping it again goes back to typing.
    p.rect(1, 5, 23, 19, None, radius=2, outline=(102, 102, 102, 255), width=1.5)
    for row, y in enumerate((8, 11.5)):
        for i in range(5):
            x = 4 + i * 3.6
            p.rect(x, y, x + 2, y + 2, (102, 102, 102, 255))
    p.rect(7, 15, 17, 16.5, (102, 102, 102, 255))


@picture(CHANNEL + "vt_tab_noPic", 120, 95)
def _(p):
    grey = (190, 190, 196, 255)
    p.polygon([(20, 40), (60, 25), (100, 40), (60, 55)], (232, 232, 236, 255), outline=grey)
    p.polygon([(20, 40), (60, 55), (60, 90), (20, 75)], (220, 220, 226, 255), outline=grey)
    p.polygon([(100, 40), (60, 55), (60, 90), (100, 75)], (208, 208, 214, 255), outline=grey)


def like(filled):
    def draw(p):
        colour = (255, 95, 70, 255) if filled else (153, 153, 153, 255)
        heart = [(8, 14), (1.5, 7.5), (1.5, 4), (4, 1.8), (6.5, 2), (8, 4), (9.5, 2), (12, 1.8), (14.5, 4),
                 (14.5, 7.5)]
        if filled:
            p.polygon(heart, colour)
        else:
            p.line(heart + [heart[0]], colour, 1.3)
    return draw


picture(CHANNEL + "vt_tab_ping_good0", 16, 16)(like(False))
picture(CHANNEL + "vt_tab_ping_good1", 16, 16)(like(True))


def ribbon(level):
    def draw(p):
        colour = PURPLE if level == 1 else (230, 160, 77, 255)
        p.polygon([(20, 0), (44, 0), (70, 26), (70, 50)], colour)
        p.text(50, 20, "优评" if level == 1 else "精评" + "★" * min(level - 1, 2), 9 if level > 1 else 10, WHITE)
    return draw


for _level in (1, 2, 3):
    picture(CHANNEL + "vt_tab_ping_gold%d" % _level, 70, 70)(ribbon(_level))


@picture(CHANNEL + "vt_tab_ping_topPic", 375, 80)
def _(p):
    p.rect(0, 0, p.w, p.h, (97, 55, 231, 255))
    p.rect(12, 12, p.w - 12, p.h - 12, (120, 86, 240, 255), radius=10)
    p.text(p.w / 2, 32, "评论有奖", 20, WHITE)
    p.text(p.w / 2, 56, "优质评论可获金币奖励，点此选择角色", 12, (230, 222, 255, 255))


# ---- the user centre's home shortcuts: the box, the messages, the service, the bookings
SHORTCUT = (97, 55, 231, 255)


@picture(CHANNEL + "vt_su_box", 28, 28)
def _(p):
    p.rect(3, 9, 25, 25, SHORTCUT, radius=3)
    p.polygon([(3, 9), (8, 3), (20, 3), (25, 9)], (140, 110, 240, 255))
    p.rect(11, 13, 17, 16, WHITE, radius=1)


@picture(CHANNEL + "vt_su_message", 28, 28)
def _(p):
    p.rect(3, 5, 25, 21, SHORTCUT, radius=5)
    p.polygon([(8, 20), (14, 20), (8, 26)], SHORTCUT)
    for x in (9, 14, 19):
        p.ellipse(x - 1.5, 11.5, x + 1.5, 14.5, WHITE)


@picture(CHANNEL + "vt_su_service", 28, 28)
def _(p):
    p.d.arc(p.box(5, 4, 23, 22), 180, 360, fill=SHORTCUT, width=round(2.5 * p.s))
    p.rect(3, 13, 8, 21, SHORTCUT, radius=2)
    p.rect(20, 13, 25, 21, SHORTCUT, radius=2)
    p.line([(22, 21), (22, 24), (16, 25)], SHORTCUT, 2)


@picture(CHANNEL + "vt_su_booking", 28, 28)
def _(p):
    p.rect(3, 6, 25, 25, SHORTCUT, radius=3)
    p.rect(5, 11, 23, 23, WHITE, radius=1)
    p.rect(8, 3, 10.5, 9, SHORTCUT)
    p.rect(17.5, 3, 20, 9, SHORTCUT)
    p.line([(9, 17), (12.5, 20.5), (19, 14)], SHORTCUT, 2)


def main():
    for name, (w, h, scales, draw) in sorted(PICTURES.items()):
        for scale in scales:
            p = Picture(w, h, scale)
            draw(p)
            suffix = "" if scale == 1 else "@%dx" % scale
            path = os.path.join(ROOT, name + suffix + ".png")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            p.img.save(path, optimize=True)
    print("make-pictures: %d pictures" % len(PICTURES))


if __name__ == "__main__":
    main()
