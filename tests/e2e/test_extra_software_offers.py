"""Extra-software offers, run with the test installer whose Build Options
offer two programs: the custom page shows a ticked box for each under the
auto-start box, and after the install an accepted offer's command has run
from the install folder while a declined one is reported to the statistics."""
import os
import tempfile
import time

import pytest
from PIL import Image

from conftest import REPORTER_COPY, kill_own_programs
from test_command_line_install import assert_payload
from test_shortcut_question import OptionsInstaller
from test_wizard import (SKIN, START_EVENT, box_picture, click_control, click_in, folder, glyph_match,  # noqa: F401
                         install_location, peer, rect_of, screenshot, wait_page, wizard)

STATS_TAG = "89226557_2014/3.8450.21830"
# Offer i: its box (id, rectangle in the page), its label, the line its command logs.
OFFERS = [
    (4000, (105, 265, 340, 283), "凯沃游戏助手", f"VersionCollect.exe {STATS_TAG}/5 addsoftware"),
    (4001, (105, 290, 340, 308), "凯沃网络测速", f"VersionCollect.exe {STATS_TAG}/6 addsoftware"),
]
INSTALL = (350, 230, 494, 278)


@pytest.fixture
def offers(wizard, offers_installer):
    """The display prefix and the offers installer; none of it left running afterwards."""
    yield wizard, offers_installer
    kill_own_programs(offers_installer.name)
    time.sleep(0.5)  # the single-instance mutex goes with the process


def ticked(screen, page, rect):
    """Whether the box's green tick is drawn in its first 15 columns."""
    left, top, _, bottom = rect
    return any(g > r + 40 and g > b + 40 for r, g, b in
               (screen.getpixel((page[0] + x, page[1] + y)) for y in range(top, bottom) for x in range(left, left + 15)))


def open_custom_page(wine, program):
    installer = OptionsInstaller(wine, program)
    welcome, controls = wait_page(wine)
    click_control(wine, welcome, controls, "customInstall")
    code, lines = peer(wine, "custom", "30000")
    assert code == 0, "the custom page did not come up"
    page = rect_of(lines[0].split()[1:])
    boxes = {}
    for line in lines[1:]:
        fields = line.split(" ", 7)
        left, top, right, bottom = (int(v) for v in fields[2:6])
        boxes[int(fields[1])] = ((left - page[0], top - page[1], right - page[0], bottom - page[1]), fields[6] == "1")
    return installer, page, boxes


def label_ink(screen, page, rect):
    """Pixels of an offer's label (right of its tick) that differ from the page picture."""
    background = Image.open(SKIN / "201.png").convert("RGB")
    left, top, right, bottom = rect
    return {(x, y) for y in range(top, bottom) for x in range(left + 20, right)
            if screen.getpixel((page[0] + x, page[1] + y)) != background.getpixel((x, y))}


def test_two_offers_shown_the_second_declined_runs_the_first_and_reports_the_second(offers, folder,
                                                                                  install_location):
    wine, program = offers
    install_location(folder)
    installer, page, boxes = open_custom_page(wine, program)
    for control_id, rect, _, _ in OFFERS:
        assert boxes[control_id] == (rect, True)
    assert 4002 not in boxes  # the first empty slot ends the offers

    screen = screenshot(wine, "offers")
    screen.crop(page).save(os.path.join(tempfile.gettempdir(), f"kelvor-offers-{os.getpid()}.png"))
    for _, rect, name, _ in OFFERS:
        # The code page 936 name reads as its Chinese text; the box starts ticked.
        assert glyph_match(label_ink(screen, page, rect), name) > 0.75, name
        assert ticked(screen, page, rect), name

    second = OFFERS[1][1]
    before = box_picture(wine, page, second)
    click_in(wine, second, page[:2])
    box_picture(wine, page, second, unlike=before)
    assert not ticked(screenshot(wine, "offer-cleared"), page, second)
    click_in(wine, INSTALL, page[:2])
    assert installer.exit_code(timeout=180) == 0

    assert_payload(wine.unix_path(folder))
    assert OFFERS[0][3] in wine.payload_program_lines()
    assert OFFERS[1][3] not in wine.payload_program_lines()
    reports = [line.split(" ", 1) for line in wine.reporter_lines()]
    assert [event for _, event in reports] == [START_EVENT, f"{STATS_TAG}/6 canceladdsoftware"]
    assert REPORTER_COPY.match(reports[1][0]).group(1) == "Col"
