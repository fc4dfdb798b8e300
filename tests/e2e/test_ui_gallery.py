"""The skin: the committed pictures have the numbers, formats, sizes and frame
layouts the controls expect, and the gallery of every skinned control, run
under Wine on a private display, shows them as the drawing rules say."""
import pathlib

import pytest
from PIL import Image, ImageDraw, ImageFont

from display import private_display, temporary_path, wait_for_file

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
SKIN = SOURCE_DIR / "resources" / "skin"
GALLERY_NAME = "tests/windows/ui_gallery.exe"
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# number: (file, format, mode, width, height, frames)
PICTURES = {
    201: ("201.png", "PNG", "RGB", 550, 400, 1), 202: ("202.png", "PNG", "RGBA", 220, 35, 1),
    205: ("205.png", "PNG", "RGBA", 60, 20, 2), 206: ("206.png", "PNG", "RGBA", 408, 66, 2),
    207: ("207.png", "PNG", "RGBA", 60, 20, 2), 208: ("208.png", "PNG", "RGB", 26, 13, 2),
    209: ("209.png", "PNG", "RGBA", 146, 24, 2), 210: ("210.png", "PNG", "RGBA", 311, 32, 1),
    211: ("211.png", "PNG", "RGBA", 152, 32, 2), 212: ("212.png", "PNG", "RGBA", 288, 48, 2),
    213: ("213.png", "PNG", "RGBA", 500, 15, 1), 214: ("214.png", "PNG", "RGBA", 100, 25, 2),
    215: ("215.png", "PNG", "RGBA", 300, 150, 1), 216: ("216.png", "PNG", "RGBA", 144, 26, 2),
    217: ("217.png", "PNG", "RGBA", 144, 26, 2), 218: ("218.png", "PNG", "RGB", 5, 13, 1),
    219: ("219.png", "PNG", "RGB", 1, 13, 1), 220: ("220.png", "PNG", "RGB", 5, 13, 1),
    221: ("221.png", "PNG", "RGB", 20, 13, 1), 222: ("222.png", "PNG", "RGB", 20, 13, 1),
    223: ("223.png", "PNG", "RGB", 20, 13, 1), 225: ("225.png", "PNG", "RGBA", 306, 93, 1),
    226: ("226.png", "PNG", "RGBA", 470, 170, 1), 227: ("227.png", "PNG", "P", 240, 73, 1),
    228: ("228.png", "PNG", "RGBA", 144, 26, 2), 229: ("229.png", "PNG", "RGBA", 144, 26, 2),
    230: ("230.png", "PNG", "RGBA", 144, 26, 2), 231: ("231.png", "PNG", "RGBA", 69, 90, 1),
    232: ("232.png", "PNG", "RGBA", 20, 20, 1), 233: ("233.jpg", "JPEG", "RGB", 400, 300, 1),
    234: ("234.bmp", "BMP", "RGB", 292, 46, 2), 235: ("235.png", "PNG", "P", 116, 29, 4),
}


def test_every_skin_picture_has_its_format_size_and_frames():
    assert sorted(int(p.stem) for p in SKIN.iterdir()) == sorted(PICTURES)
    rc = (SOURCE_DIR / "resources" / "skin.rc").read_text()
    for number, (name, kind, mode, width, height, frames) in PICTURES.items():
        picture = Image.open(SKIN / name)
        assert (picture.format, picture.mode, picture.size) == (kind, mode, (width, height)), number
        assert width % frames == 0, number
        assert f'{number} PNG "skin/{name}"' in rc
        if mode == "P":  # a palette whose transparency is a tRNS chunk
            assert "transparency" in picture.info, number
            assert picture.convert("RGBA").getextrema()[3][0] == 0, number
        if mode == "RGBA":
            assert picture.getextrema()[3][0] < 255, f"{number} carries transparency"
    # Frame strips hold distinct frames side by side.
    for number, (name, _, _, width, height, frames) in PICTURES.items():
        if frames > 1:
            picture = Image.open(SKIN / name).convert("RGBA")
            w = width // frames
            first, second = picture.crop((0, 0, w, height)), picture.crop((w, 0, 2 * w, height))
            assert first.tobytes() != second.tobytes(), number


@pytest.fixture(scope="module")
def screen():
    gallery = pathlib.Path(__import__("os").environ.get("KELVOR_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
    gallery = gallery / GALLERY_NAME
    ready = temporary_path(".ready")
    shot = temporary_path(".png")
    with private_display() as display:
        program = display.start(gallery, "Z:" + str(ready).replace("/", "\\"))
        try:
            assert wait_for_file(ready, 90), "the gallery did not come up"
            display.screenshot(shot)
        finally:
            program.kill()
            program.wait(timeout=30)
    picture = Image.open(shot).convert("RGB")
    shot.unlink()
    ready.unlink(missing_ok=True)
    return picture


def skin(number):
    return Image.open(SKIN / PICTURES[number][0]).convert("RGBA")


PAGE = (0, 0)          # the welcome page's pieces
SETUP = (0, 410)       # the dark post-install pieces
INSTALL_BUTTON = (174, 193)


def test_opaque_white_of_a_button_strip_shows_as_almost_white(screen):
    strip = skin(206)
    white = [(x, y) for y in range(66) for x in range(204) if strip.getpixel((x, y)) == (255, 255, 255, 255)]
    assert white, "the caption has opaque white pixels"
    for x, y in white[:: max(1, len(white) // 40)]:
        assert screen.getpixel((INSTALL_BUTTON[0] + x, INSTALL_BUTTON[1] + y)) == (255, 255, 254)


def test_transparent_pixels_of_a_button_show_the_page(screen):
    strip, page = skin(206), skin(201)
    corners = [(x, y) for y in range(66) for x in range(204) if strip.getpixel((x, y))[3] == 0]
    assert corners
    for x, y in corners:
        at = (INSTALL_BUTTON[0] + x, INSTALL_BUTTON[1] + y)
        assert screen.getpixel(at) == page.getpixel(at)[:3]


@pytest.mark.parametrize("number,left,top", [(202, 13, 13), (227, 155, 97)], ids=["logo", "notice"])
def test_alpha_image_cannot_be_told_from_the_page_around_its_picture(screen, number, left, top):
    picture, page = skin(number), skin(201)
    around = [(x, y) for y in range(picture.height) for x in range(picture.width)
              if picture.getpixel((x, y))[3] == 0]
    assert len(around) > 100
    for x, y in around:
        at = (left + x, top + y)
        assert screen.getpixel(at) == page.getpixel(at)[:3], at


def test_dark_check_box_paints_its_whole_rectangle(screen):
    left, top = SETUP[0] + 110, SETUP[1] + 165
    for x, y in [(0, 0), (199, 0), (0, 19), (199, 19), (190, 10), (14, 0), (14, 19)]:
        assert screen.getpixel((left + x, top + y)) == (17, 30, 38), (x, y)


def ink(picture, dark_enough):
    return {(x, y) for y in range(picture.height) for x in range(picture.width) if dark_enough(picture.getpixel((x, y)))}


def aligned(points):
    left = min(x for x, _ in points)
    top = min(y for _, y in points)
    return {(x - left, y - top) for x, y in points}


def near_share(points, other):
    near = sum(1 for x, y in points if any((x + dx, y + dy) in other for dx in (-1, 0, 1) for dy in (-1, 0, 1)))
    return near / len(points)


def test_labels_are_drawn_with_a_cjk_font(screen):
    # The check box label on the welcome page, black on the page, against the
    # same text drawn by the CJK font itself: missing glyphs would be boxes.
    label = "已阅读并同意"
    shot = screen.crop((PAGE[0] + 37, PAGE[1] + 368, PAGE[0] + 120, PAGE[1] + 386))
    drawn = aligned(ink(shot, lambda p: sum(p) < 450))
    reference = Image.new("L", (100, 24), 255)
    ImageDraw.Draw(reference).text((2, 2), label, font=ImageFont.truetype(CJK_FONT, 12), fill=0)
    expected = aligned(ink(reference, lambda p: p < 150))
    boxes = Image.new("L", (100, 24), 255)
    for i in range(len(label)):
        ImageDraw.Draw(boxes).rectangle((2 + i * 12, 3, 11 + i * 12, 14), outline=0)
    box_ink = aligned(ink(boxes, lambda p: p < 100))
    assert len(drawn) > 60
    assert near_share(drawn, expected) > 0.8 and near_share(expected, drawn) > 0.6
    # Boxes would put the drawn ink on their outlines; the glyphs match the font far better.
    assert near_share(drawn, expected) > near_share(drawn, box_ink) + 0.2
