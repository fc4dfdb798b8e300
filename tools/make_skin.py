#!/usr/bin/python3
"""Draws the installer's skin pictures into resources/skin/ (run with the system
python3, which has Pillow). Every picture has the number, size, format and frame
layout the controls expect: frame strips hold their frames side by side, frame 0
at the left. The look: light grey pages, a fresh green accent, grey secondary
buttons and a dark toast for the finish notice.

    /usr/bin/python3 tools/make_skin.py
"""
import pathlib

from PIL import Image, ImageDraw, ImageFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "resources" / "skin"
FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SCALE = 4  # shapes are drawn four times larger and scaled down, for smooth edges

PAGE = (243, 245, 246)
GREEN = (30, 170, 82)
GREEN_DARK = (22, 146, 68)
GREEN_LIGHT = (52, 192, 104)
GREEN_PALE = (214, 238, 221)
GREY_BUTTON = (222, 225, 228)
GREY_BUTTON_LIGHT = (234, 236, 238)
GREY_TEXT = (120, 126, 132)
GREY_LINE = (196, 201, 206)
DARK_TEXT = (52, 60, 68)
TOAST = (46, 50, 56)
TEAL_DARK = (17, 30, 38)
GOLD = (226, 182, 84)


def font(size):
    return ImageFont.truetype(FONT_FILE, size)


def smooth_shape(size, draw_big):
    """An RGBA picture whose shapes are drawn by draw_big(draw, scale) at SCALE and reduced."""
    w, h = size
    big = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
    draw_big(ImageDraw.Draw(big), SCALE)
    return big.resize(size, Image.LANCZOS)


def text_centre(picture, box, text, size, fill):
    draw = ImageDraw.Draw(picture)
    f = font(size)
    left, top, right, bottom = draw.textbbox((0, 0), text, font=f)
    x = box[0] + (box[2] - box[0] - (right - left)) / 2 - left
    y = box[1] + (box[3] - box[1] - (bottom - top)) / 2 - top
    draw.text((round(x), round(y)), text, font=f, fill=fill)


def strip(frames):
    """Frames side by side, frame 0 at the left."""
    w, h = frames[0].size
    out = Image.new(frames[0].mode, (w * len(frames), h), (0, 0, 0, 0) if frames[0].mode == "RGBA" else 0)
    for i, frame in enumerate(frames):
        out.paste(frame, (i * w, 0))
    return out


# Keyed pictures are composed on a white canvas and copied keyed on pure white
# (RGB 255,255,255): a half-transparent edge pixel would come out as a blend
# with white, a light fringe on the darker background around it, and an opaque
# pure white pixel of a picture without alpha would be left out, letting the
# background show through. So every keyed picture gets hard edges, its soft
# edge pixels laid beforehand onto the colour of the background it sits on.
FAINT = 16  # edge pixels below this alpha are left fully transparent
KEY_SAFE_WHITE = (255, 255, 254)


def settle_edges(picture, background):
    """An RGBA picture whose every pixel is fully transparent or opaque: faint
    pixels become transparent, the other soft ones are blended onto background
    (a colour, or an RGB picture of the same size) and made opaque."""
    if isinstance(background, tuple):
        background = Image.new("RGB", picture.size, background)
    laid = background.convert("RGBA")
    laid.alpha_composite(picture)
    out = picture.copy()
    source, target, ground = picture.load(), out.load(), laid.load()
    for y in range(picture.height):
        for x in range(picture.width):
            alpha = source[x, y][3]
            if alpha < FAINT:
                target[x, y] = (0, 0, 0, 0)
            elif alpha < 255:
                target[x, y] = ground[x, y][:3] + (255,)
    return out


def without_key_white(picture):
    """An opaque picture in which no pixel is the colour key."""
    out = picture.copy()
    pixels = out.load()
    for y in range(out.height):
        for x in range(out.width):
            if pixels[x, y] == (255, 255, 255):
                pixels[x, y] = KEY_SAFE_WHITE
    return out


def pill_button(size, colour, caption, text_colour, text_size, radius=None):
    w, h = size
    r = radius if radius is not None else h // 2

    def shape(d, s):
        d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), radius=r * s, fill=colour + (255,))

    frame = smooth_shape(size, shape)
    text_centre(frame, (0, 0, w, h - 1), caption, text_size, text_colour + (255,))
    return frame


def button_strip(size, caption, normal, hover, text_colour, text_size, radius=None):
    return strip([pill_button(size, normal, caption, text_colour, text_size, radius),
                  pill_button(size, hover, caption, text_colour, text_size, radius)])


def green_button_strip(size, caption, text_size, radius=None):
    return button_strip(size, caption, GREEN_DARK, GREEN_LIGHT, (255, 255, 255), text_size, radius)


def grey_button_strip(size, caption, text_size, radius=None):
    return button_strip(size, caption, GREY_BUTTON, GREY_BUTTON_LIGHT, DARK_TEXT, text_size, radius)


def logo_tile(size, colour=GREEN, letter=(255, 255, 255)):
    """The product mark: a rounded tile with a stylised K and a speed stroke."""

    def shape(d, s):
        big = size * s
        d.rounded_rectangle((0, 0, big - 1, big - 1), radius=big // 4, fill=colour + (255,))
        w = big // 7
        left, top, bottom = big * 3 // 10, big // 5, big * 4 // 5
        d.rectangle((left, top, left + w, bottom), fill=letter + (255,))
        mid = (top + bottom) // 2
        d.polygon([(left + w, mid - w // 2), (big * 7 // 10, top), (big * 7 // 10 + w * 1.3, top),
                   (left + w * 1.7, mid)], fill=letter + (255,))
        d.polygon([(left + w * 1.2, mid - w // 3), (big * 7 // 10 + w * 1.3, bottom), (big * 7 // 10, bottom),
                   (left + w, mid + w // 2)], fill=letter + (255,))

    return smooth_shape((size, size), shape)


def leaf(d, s, base, length, width, angle, colour):
    """A pointed leaf from its base along the given angle (degrees), with a pale vein."""
    import math
    bx, by = base
    c, n = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    points = []
    for side in (1, -1):
        steps = range(0, 41) if side == 1 else range(40, -1, -1)
        for i in steps:
            t = i / 40
            along, across = t * length, side * width * math.sin(math.pi * t) * (1 - 0.35 * t)
            points.append(((bx + along * c - across * n) * s, (by + along * n + across * c) * s))
    d.polygon(points, fill=colour)
    d.line(((bx * s, by * s), ((bx + length * 0.85 * c) * s, (by + length * 0.85 * n) * s)),
           fill=(255, 255, 255, 90), width=s)


def page_background():
    """201: the light grey page of the three main pages, pale green leaves at the top left."""
    w, h = 550, 400
    page = Image.new("RGB", (w, h), PAGE)
    leaves = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
    d = ImageDraw.Draw(leaves)
    for base, length, width, angle, alpha in [((-6, -4), 150, 30, 14, 150), ((-6, -4), 110, 24, 48, 120),
                                              ((-6, -4), 80, 18, 80, 90), ((40, -8), 90, 16, -8, 70)]:
        leaf(d, SCALE, base, length, width, angle, GREEN_PALE + (alpha,))
    leaves = leaves.resize((w, h), Image.LANCZOS)
    page.paste(leaves, (0, 0), leaves)
    ImageDraw.Draw(page).rectangle((0, 0, w - 1, h - 1), outline=GREEN)
    return page


def logo_with_slogan():
    """202: mark, product name and slogan, transparent around them."""
    picture = Image.new("RGBA", (220, 35), (0, 0, 0, 0))
    picture.alpha_composite(logo_tile(30), (2, 2))
    d = ImageDraw.Draw(picture)
    d.text((40, 1), "凯沃加速器", font=font(17), fill=DARK_TEXT + (255,))
    d.text((40, 21), "畅快游戏 · 一键加速", font=font(11), fill=GREY_TEXT + (255,))
    return picture


def glyph_strip(size, colours, draw_glyph):
    frames = []
    for colour in colours:
        frame = smooth_shape(size, lambda d, s, c=colour: draw_glyph(d, s, c))
        frames.append(frame)
    return strip(frames)


def close_glyph(d, s, colour, size=(30, 20), arm=5):
    cx, cy = size[0] * s / 2, size[1] * s / 2
    a = arm * s
    width = int(1.6 * s)
    d.line((cx - a, cy - a, cx + a, cy + a), fill=colour + (255,), width=width)
    d.line((cx - a, cy + a, cx + a, cy - a), fill=colour + (255,), width=width)


def minimise_glyph(d, s, colour):
    cx, cy = 15 * s, 10 * s
    d.rectangle((cx - 6 * s, cy - 0.8 * s, cx + 6 * s, cy + 0.8 * s), fill=colour + (255,))


def check_box_strip():
    """208: a 13x13 box, frame 0 with a pale grey tick, frame 1 with a green tick (opaque).
    The pages copy it keyed on white: its rounded corners are laid on the page
    colour, and its white inside is kept off the key."""
    frames = []
    for tick, border in [((205, 209, 213), (186, 191, 196)), (GREEN, GREEN)]:
        big = Image.new("RGB", (13 * SCALE, 13 * SCALE), PAGE)
        d = ImageDraw.Draw(big)
        d.rounded_rectangle((0, 0, 13 * SCALE - 1, 13 * SCALE - 1), radius=2 * SCALE, fill=(255, 255, 254),
                            outline=border, width=SCALE)
        d.line([(3 * SCALE, 6.5 * SCALE), (5.5 * SCALE, 9 * SCALE), (10 * SCALE, 3.8 * SCALE)], fill=tick,
               width=int(1.7 * SCALE), joint="curve")
        frames.append(big.resize((13, 13), Image.LANCZOS))
    out = Image.new("RGB", (26, 13))
    out.paste(frames[0], (0, 0))
    out.paste(frames[1], (13, 0))
    return without_key_white(out)


def link_strip():
    """209: the green link "更改路径" with a right-pointing triangle."""
    frames = []
    for colour in (GREEN_DARK, GREEN_LIGHT):
        frame = Image.new("RGBA", (73, 24), (0, 0, 0, 0))
        d = ImageDraw.Draw(frame)
        d.text((2, 3), "更改路径", font=font(13), fill=colour + (255,))
        tri = smooth_shape((73, 24), lambda dd, s, c=colour: dd.polygon(
            [(60 * s, 8 * s), (66 * s, 12 * s), (60 * s, 16 * s)], fill=c + (255,)))
        frame.alpha_composite(tri)
        frames.append(frame)
    return strip(frames)


def input_frame():
    """210: the white frame behind the path edit box."""
    def shape(d, s):
        d.rounded_rectangle((0, 0, 311 * s - 1, 32 * s - 1), radius=4 * s, fill=(255, 255, 255, 255),
                            outline=GREY_LINE + (255,), width=s)
    return smooth_shape((311, 32), shape)


def progress_track():
    """213: pale green frame, white inside."""
    def shape(d, s):
        d.rounded_rectangle((0, 0, 500 * s - 1, 15 * s - 1), radius=7 * s, fill=(255, 255, 255, 255),
                            outline=GREEN_PALE + (255,), width=s)
    return smooth_shape((500, 15), shape)


def back_strip():
    """214: left triangle and "返回", grey / green."""
    frames = []
    for colour in (GREY_TEXT, GREEN):
        frame = Image.new("RGBA", (50, 25), (0, 0, 0, 0))
        tri = smooth_shape((50, 25), lambda d, s, c=colour: d.polygon(
            [(9 * s, 7.5 * s), (3 * s, 12 * s), (9 * s, 16.5 * s)], fill=c + (255,)))
        frame.alpha_composite(tri)
        ImageDraw.Draw(frame).text((14, 3), "返回", font=font(14), fill=colour + (255,))
        frames.append(frame)
    return strip(frames)


def dialog_panel():
    """215: light grey panel with a 1-pixel green border; the cut corners are transparent."""
    panel = Image.new("RGBA", (300, 150), PAGE + (255,))
    d = ImageDraw.Draw(panel)
    d.rectangle((0, 0, 299, 149), outline=GREEN + (255,))
    d.rectangle((1, 1, 298, 30), fill=(233, 246, 237, 255))
    for x, y in [(0, 0), (1, 0), (0, 1), (299, 0), (298, 0), (299, 1)]:
        panel.putpixel((x, y), (0, 0, 0, 0))
    for x, y in [(0, 149), (1, 149), (2, 149), (0, 148), (1, 148), (0, 147),
                 (299, 149), (298, 149), (297, 149), (299, 148), (298, 148), (299, 147)]:
        panel.putpixel((x, y), (0, 0, 0, 0))
    logo = logo_tile(16)
    panel.alpha_composite(logo, (10, 8))
    d.text((32, 7), "凯沃加速器", font=font(12), fill=DARK_TEXT + (255,))
    return panel


def progress_piece(size, shape_fn):
    big = Image.new("RGB", (size[0] * SCALE, size[1] * SCALE), (255, 255, 255))
    shape_fn(ImageDraw.Draw(big), SCALE)
    return big.resize(size, Image.LANCZOS)


def progress_pieces():
    """218 left cap, 219 fill column, 220 right cap, 221-223 the moving head (on white)."""
    left = progress_piece((5, 13), lambda d, s: d.rounded_rectangle(
        (0, 0, 12 * s, 13 * s - 1), radius=6 * s, fill=GREEN))
    column = Image.new("RGB", (1, 13), GREEN)
    right = progress_piece((5, 13), lambda d, s: d.rounded_rectangle(
        (-8 * s, 0, 5 * s - 1, 13 * s - 1), radius=6 * s, fill=GREEN))
    heads = []
    for phase in range(3):
        def head(d, s, phase=phase):
            d.polygon([(0, 0), (12 * s, 0), (19 * s, 6.5 * s), (12 * s, 13 * s), (0, 13 * s)], fill=GREEN)
            x = (3 + phase * 4) * s
            d.polygon([(x, 2 * s), (x + 3 * s, 6.5 * s), (x, 11 * s), (x + 1.6 * s, 6.5 * s)],
                      fill=(170, 230, 190))
        heads.append(progress_piece((20, 13), head))
    return left, column, right, heads


def finish_toast():
    """225: dark grey toast with white text; corners cut to the notice's outline are transparent."""
    toast = smooth_shape((306, 93), lambda d, s: d.rounded_rectangle(
        (0, 0, 306 * s - 1, 93 * s - 1), radius=3 * s, fill=TOAST + (255,)))
    tick = smooth_shape((306, 93), lambda d, s: (
        d.ellipse((22 * s, 27 * s, 60 * s, 65 * s), fill=GREEN + (255,)),
        d.line([(31 * s, 46 * s), (38 * s, 53 * s), (51 * s, 38 * s)], fill=(255, 255, 255, 255),
               width=3 * s, joint="curve")))
    toast.alpha_composite(tick)
    d = ImageDraw.Draw(toast)
    d.text((74, 25), "凯沃已成功安装", font=font(18), fill=(255, 255, 255, 255))
    d.text((74, 52), "祝您游戏畅快，一路无阻", font=font(12), fill=(190, 196, 202, 255))
    return toast


def mascot(d, s, ox, oy, body, line, face=True):
    """A round rocket-like mascot with a speed trail, drawn at offset (ox, oy) in big pixels."""
    def p(x, y):
        return (ox + x * s, oy + y * s)
    width = max(1, int(2 * s))
    d.ellipse((*p(10, 10), *p(60, 60)), fill=body, outline=line, width=width)
    d.polygon([p(24, 56), p(35, 78), p(46, 56)], fill=body, outline=line)
    if face:
        d.ellipse((*p(22, 26), *p(30, 36)), fill=line)
        d.ellipse((*p(40, 26), *p(48, 36)), fill=line)
        d.arc((*p(26, 34), *p(44, 48)), 20, 160, fill=line, width=width)


def mascot_banner():
    """226: mascot, a two-line slogan and a grey tag line on transparency."""
    picture = Image.new("RGBA", (470, 170), (0, 0, 0, 0))

    def draw(d, s):
        for i, length in enumerate((70, 50, 34)):
            y = (58 + i * 18) * s
            d.rounded_rectangle((8 * s, y, (8 + length) * s, y + 6 * s), radius=3 * s, fill=GREEN_PALE + (255,))
        d.ellipse((60 * s, 20 * s, 190 * s, 150 * s), fill=(255, 255, 255, 255), outline=GREEN + (255,),
                  width=3 * s)
        mascot(d, s, 90 * s, 40 * s, GREEN + (255,), (255, 255, 255, 255))

    picture.alpha_composite(smooth_shape((470, 170), draw))
    d = ImageDraw.Draw(picture)
    d.text((215, 32), "游戏加速", font=font(34), fill=GREEN_DARK + (255,))
    d.text((215, 78), "就用凯沃", font=font(34), fill=DARK_TEXT + (255,))
    d.text((217, 130), "稳定 · 低延迟 · 不掉线", font=font(14), fill=GREY_TEXT + (255,))
    return picture


def welcome_notice():
    """227: the welcome headline and sub-line, stored as a palette picture with transparency."""
    picture = Image.new("RGBA", (240, 73), (0, 0, 0, 0))
    text_centre(picture, (0, 2, 240, 40), "欢迎使用凯沃加速器", 24, GREEN_DARK + (255,))
    text_centre(picture, (0, 44, 240, 68), "一键安装，畅享极速游戏网络", 13, GREY_TEXT + (255,))
    return picture


def mascot_outline():
    """231: grey line drawing of the mascot."""
    return smooth_shape((69, 90), lambda d, s: mascot(d, s, -1 * s, 2 * s, (0, 0, 0, 0), (160, 164, 168, 255)))


def setup_panel():
    """The dark blue-green panel of 233 with its title line, before its texts."""
    panel = Image.new("RGB", (400, 300), TEAL_DARK)
    d = ImageDraw.Draw(panel)
    # Lighter at the top, and from y 240 down exactly the flat colour of the
    # dark check box, so that the box's rectangle cannot be seen on the panel.
    for y in range(300):
        t = min(y / 240, 1.0)
        d.line((0, y, 399, y), fill=(int(27 - 10 * t), int(60 - 30 * t), int(62 - 24 * t)))
    d.line((0, 31, 399, 31), fill=(40, 62, 72))
    return panel


def setup_background():
    """233 (JPEG): dark blue-green panel, gold "安装成功", a title line at the top left."""
    panel = setup_panel()
    d = ImageDraw.Draw(panel)
    panel.paste(logo_tile(18).convert("RGB"), (10, 7), logo_tile(18))
    d.text((34, 7), "凯沃加速器", font=font(13), fill=(220, 226, 230))
    text_centre(panel, (0, 70, 400, 130), "安装成功", 40, GOLD)
    text_centre(panel, (0, 132, 400, 160), "开启加速，告别卡顿", 14, (170, 186, 194))
    return panel


def start_button_strip():
    """234 (24-bit BMP): framed dark button "开始加速", normal / hover."""
    frames = []
    for fill, frame_colour in [((26, 52, 60), GOLD), ((36, 70, 80), (246, 206, 110))]:
        frame = Image.new("RGB", (146, 46), (24, 48, 56))
        d = ImageDraw.Draw(frame)
        d.rectangle((0, 0, 145, 45), fill=fill, outline=frame_colour, width=2)
        text_centre(frame, (0, 0, 146, 44), "开始加速", 18, frame_colour)
        frames.append(frame)
    return strip(frames)


def setup_close_strip():
    """235: gold X on dark blue, frames normal, hover, pressed, disabled (palette with transparency)."""
    frames = []
    for back, cross in [((22, 40, 52), GOLD), ((36, 64, 80), (250, 212, 120)), ((14, 28, 38), (190, 150, 70)),
                        ((22, 40, 52), (110, 116, 120))]:
        def draw(d, s, back=back, cross=cross):
            d.rounded_rectangle((2 * s, 2 * s, 27 * s - 1, 27 * s - 1), radius=4 * s, fill=back + (255,))
            close_glyph(d, s, cross, size=(29, 29), arm=6)
        frames.append(smooth_shape((29, 29), draw))
    # The button sits at (370, 1) on the dark panel: its soft edges are laid on that piece of it.
    under = setup_panel().crop((370, 1, 399, 30))
    return strip([settle_edges(frame, under) for frame in frames])


def small_logo():
    """232: small green logo."""
    return logo_tile(20)


def to_palette(picture):
    """A palette picture whose transparency is a tRNS chunk."""
    return picture.quantize(colors=255, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)


def to_keyed_palette(picture):
    """A palette picture of an RGBA picture with hard edges: its opaque colours,
    and one more palette entry, fully transparent, for the rest."""
    opaque = Image.new("RGB", picture.size, (0, 0, 0))
    opaque.paste(picture.convert("RGB"), (0, 0), picture.getchannel("A").point(lambda a: 255 if a else 0))
    out = opaque.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = out.getpalette()[:255 * 3]
    out.putpalette(palette + [0] * (256 * 3 - len(palette)))
    transparent = 255
    alpha = picture.getchannel("A").load()
    pixels = out.load()
    for y in range(picture.height):
        for x in range(picture.width):
            if alpha[x, y] == 0:
                pixels[x, y] = transparent
    out.info["transparency"] = transparent
    return out


def pictures():
    left, column, right, heads = progress_pieces()

    def on_page(picture):  # a keyed picture on the light grey page or message panel
        return settle_edges(picture, PAGE)

    return {
        201: (page_background(), "png"),
        202: (logo_with_slogan(), "png"),
        205: (on_page(glyph_strip((30, 20), [(150, 156, 162), GREEN], close_glyph)), "png"),
        206: (on_page(green_button_strip((204, 66), "极速安装", 24, radius=8)), "png"),
        207: (on_page(glyph_strip((30, 20), [(150, 156, 162), GREEN], minimise_glyph)), "png"),
        208: (check_box_strip(), "png"),
        209: (on_page(link_strip()), "png"),
        210: (input_frame(), "png"),
        211: (on_page(grey_button_strip((76, 32), "更改路径", 13, radius=4)), "png"),
        212: (on_page(green_button_strip((144, 48), "下一步", 18, radius=6)), "png"),
        213: (progress_track(), "png"),
        214: (on_page(back_strip()), "png"),
        215: (dialog_panel(), "png"),
        216: (on_page(grey_button_strip((72, 26), "取消安装", 12, radius=4)), "png"),
        217: (on_page(green_button_strip((72, 26), "继续安装", 12, radius=4)), "png"),
        218: (left, "png"),
        219: (column, "png"),
        220: (right, "png"),
        221: (heads[0], "png"),
        222: (heads[1], "png"),
        223: (heads[2], "png"),
        225: (finish_toast(), "png"),
        226: (mascot_banner(), "png"),
        227: (to_palette(welcome_notice()), "png"),
        228: (on_page(green_button_strip((72, 26), "是", 13, radius=4)), "png"),
        229: (on_page(grey_button_strip((72, 26), "否", 13, radius=4)), "png"),
        230: (on_page(green_button_strip((72, 26), "确定", 13, radius=4)), "png"),
        231: (mascot_outline(), "png"),
        232: (small_logo(), "png"),
        233: (setup_background(), "jpg"),
        234: (start_button_strip(), "bmp"),
        235: (to_keyed_palette(setup_close_strip()), "png"),
    }


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for number, (picture, kind) in pictures().items():
        path = OUT / f"{number}.{kind}"
        if kind == "jpg":
            picture.save(path, "JPEG", quality=92)
        elif kind == "bmp":
            picture.save(path, "BMP")
        else:
            picture.save(path, "PNG", optimize=True)


if __name__ == "__main__":
    main()
