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


# Pictures copied keyed on pure white, and how each is drawn on its white face:
# "blended" strips of the picture buttons are premultiplied key-safe and blended
# onto white; "copied" pictures have no alpha and are copied as they are (the
# light check box, the progress bar's end cap, the dark start button's BMP).
# Copied ones name a point of the picture they sit on, to judge their edges by.
KEYED = {
    205: (2, "blended", None), 206: (2, "blended", None), 207: (2, "blended", None),
    208: (2, "copied", (201, 26, 375)),  # on the light pages
    209: (2, "blended", None), 211: (2, "blended", None), 212: (2, "blended", None),
    214: (2, "blended", None), 216: (2, "blended", None), 217: (2, "blended", None),
    220: (1, "copied", (213, 496, 7)),  # inside the progress track
    228: (2, "blended", None), 229: (2, "blended", None), 230: (2, "blended", None),
    234: (2, "copied", (233, 200, 223)), 235: (4, "blended", None),
}
WHITE = (255, 255, 255)


def keyed_frames(number):
    """Per frame: the source pixels (RGBA) and the white face the control composes
    from them (the pixel rules of premultiplying and blending), as rows."""
    frames, drawing, _ = KEYED[number]
    picture = skin(number)
    width = picture.width // frames
    result = []
    for frame in range(frames):
        source = picture.crop((frame * width, 0, (frame + 1) * width, picture.height))
        rows, face = [], []
        for y in range(source.height):
            row = [source.getpixel((x, y)) for x in range(width)]
            rows.append(row)
            if drawing == "copied":
                face.append([p[:3] for p in row])
                continue
            face_row = []
            for r, g, b, a in row:
                colour = [c * a // 255 for c in (r, g, b)]
                if colour == [255, 255, 255]:
                    colour[2] = 254  # key-safe
                face_row.append(tuple(c + 255 * (255 - a) // 255 for c in colour))
            face.append(face_row)
        result.append((rows, face))
    return result


def key_around(face):
    """The key pixels of a face reached from its border through key pixels: the
    picture's transparent surroundings. Key pixels it encloses are holes."""
    height, width = len(face), len(face[0])
    todo = [(x, y) for y in range(height) for x in range(width)
            if (x in (0, width - 1) or y in (0, height - 1)) and face[y][x] == WHITE]
    seen = set(todo)
    while todo:
        x, y = todo.pop()
        for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= n[0] < width and 0 <= n[1] < height and n not in seen and face[n[1]][n[0]] == WHITE:
                seen.add(n)
                todo.append(n)
    return seen


def where(flaws):
    return f"{len(flaws)} pixels, first at (frame, x, y) {sorted(flaws)[:6]}"


@pytest.mark.parametrize("number", sorted(KEYED))
def test_keyed_picture_shows_no_background_through_itself(number):
    # The key leaves out every pure white pixel of the face: only the picture's
    # transparent surroundings may be white, never a pixel the picture shows.
    _, drawing, _ = KEYED[number]
    holes = []
    for frame, (rows, face) in enumerate(keyed_frames(number)):
        around = key_around(face)
        for y, row in enumerate(face):
            for x, colour in enumerate(row):
                shown = rows[y][x][3] == 255 if drawing == "blended" else (x, y) not in around
                if shown and colour == WHITE:
                    holes.append((frame, x, y))
    assert not holes, f"{number}: pure white left out by the key inside the picture: {where(holes)}"


@pytest.mark.parametrize("number", sorted(KEYED))
def test_keyed_picture_has_hard_edges_on_its_background(number):
    # A half-transparent pixel blends with the white canvas and shows as a light
    # fringe; soft edges must be laid onto the background beforehand. A copied
    # picture has no alpha: a pixel next to its key must be no lighter than the
    # background it sits on.
    _, drawing, sits_on = KEYED[number]
    fringe = []
    for frame, (rows, face) in enumerate(keyed_frames(number)):
        if drawing == "blended":
            fringe += [(frame, x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if 0 < p[3] < 255]
            continue
        background = sum(skin(sits_on[0]).getpixel(sits_on[1:])[:3])
        around = key_around(face)
        height, width = len(face), len(face[0])
        for y in range(height):
            for x in range(width):
                beside_key = any(n in around for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))
                if (x, y) not in around and beside_key and sum(face[y][x]) > background:
                    fringe.append((frame, x, y))
    assert not fringe, f"{number}: soft edge pixels, or edge pixels lighter than the background: {where(fringe)}"


PROGRESS = (560, 0)  # the progress page's pieces


def blend(colour, alpha, under):
    """A straight-alpha pixel laid over an opaque one."""
    return tuple((c * alpha + u * (255 - alpha) + 127) // 255 for c, u in zip(colour, under))


def progress_page_at(x, y):
    """The progress page's background: the page with the bar's track blended on it."""
    page, track = skin(201).getpixel((x, y))[:3], skin(213)
    inside = (x - 25, y - 340)
    if not (0 <= inside[0] < track.width and 0 <= inside[1] < track.height):
        return page
    *colour, alpha = track.getpixel(inside)
    return tuple(c * alpha // 255 + u * (255 - alpha) // 255 for c, u in zip(colour, page))


# Keyed controls of the gallery in their first state: (picture, frame, left and
# top on the screen, what lies under them, tolerance). The dark panel is a JPEG,
# which the program's decoder need not decode exactly as Pillow does; the
# track under the end cap is blended by the system, which may round up.
KEYED_ON_SCREEN = {
    "welcome minimise": (207, 0, 480, 13, lambda x, y: skin(201).getpixel((x, y))[:3], 0),
    "welcome close": (205, 0, 510, 13, lambda x, y: skin(201).getpixel((x, y))[:3], 0),
    "express install": (206, 0, 174, 193, lambda x, y: skin(201).getpixel((x, y))[:3], 0),
    "custom install link": (209, 0, 239, 270, lambda x, y: skin(201).getpixel((x, y))[:3], 0),
    "agreement box": (208, 1, 20, 369, lambda x, y: skin(201).getpixel((x, y))[:3], 0),
    "bar end cap": (220, 0, PROGRESS[0] + 519, 341, lambda x, y: progress_page_at(x - PROGRESS[0], y), 1),
    "dark close": (235, 0, 370, SETUP[1] + 1, lambda x, y: skin(233).getpixel((x, y - SETUP[1]))[:3], 8),
    "dark start": (234, 0, 127, SETUP[1] + 200, lambda x, y: skin(233).getpixel((x, y - SETUP[1]))[:3], 8),
}


@pytest.mark.parametrize("name", sorted(KEYED_ON_SCREEN))
def test_keyed_control_looks_like_its_picture_laid_on_what_is_under_it(screen, name):
    # Where the picture is transparent the background shows, where it is opaque
    # the picture does (white as the key-safe near-white), and a soft edge is
    # its blend with the background: no light fringe and no see-through pixels.
    number, frame, left, top, under, tolerance = KEYED_ON_SCREEN[name]
    rows, face = keyed_frames(number)[frame]
    copied = KEYED[number][1] == "copied"
    around = key_around(face) if copied else set()
    wrong = []
    for y, row in enumerate(rows):
        for x, (r, g, b, a) in enumerate(row):
            at = (left + x, top + y)
            if copied:
                expected = under(*at) if (x, y) in around else (r, g, b)
            elif (r, g, b, a) == (255, 255, 255, 255):
                expected = (255, 255, 254)
            else:
                expected = blend((r, g, b), a, under(*at))
            if max(abs(s - e) for s, e in zip(screen.getpixel(at), expected)) > tolerance:
                wrong.append((x, y))
    assert not wrong, f"{name} ({number}): {len(wrong)} pixels differ, first at {sorted(wrong)[:6]}"
