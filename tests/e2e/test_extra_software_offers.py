"""Extra-software offers, run with the test installer whose Build Options
offer two programs: the custom page shows a ticked box for each under the
auto-start box, and after the install an accepted offer's command has run
from the install folder while a declined one is reported to the statistics."""
import hashlib
import os
import shutil
import tempfile
import time

import pytest
from PIL import Image

from conftest import REPORTER_COPY, kill_own_programs
from test_command_line_install import assert_payload
from test_custom_page import no_install_records  # noqa: F401 (fixture)
from test_shortcut_question import OptionsInstaller
from test_wizard import (SKIN, START_EVENT, box_picture, click_control, click_in, glyph_match, peer, rect_of, screenshot,
                         wait_page)

STATS_TAG = "89226557_2014/3.8450.21830"
# Offer i: its box (id, rectangle in the page), its label, the line its command logs.
OFFERS = [
    (4000, (105, 265, 340, 283), "凯沃游戏助手", f"VersionCollect.exe {STATS_TAG}/5 addsoftware"),
    (4001, (105, 290, 340, 308), "凯沃网络测速", f"VersionCollect.exe {STATS_TAG}/6 addsoftware"),
]
INSTALL = (350, 230, 494, 278)
BACK = (20, 360, 70, 384)


@pytest.fixture
def offers_folder(wizard, request):
    """A short folder C:\\e2e\\offers-<n> that does not exist yet (the welcome page's
    folder line must leave its change-folder link on the page); removed afterwards."""
    path = "C:\\e2e\\offers-" + hashlib.sha1(request.node.name.encode()).hexdigest()[:8]
    shutil.rmtree(wizard.unix_path(path), ignore_errors=True)
    yield path
    shutil.rmtree(wizard.unix_path(path), ignore_errors=True)


@pytest.fixture
def offers(wizard, offers_installer, no_install_records):
    """The display prefix and the offers installer; none of it left running, and
    no shortcuts or Run value of its installs left for later tests."""
    yield wizard, offers_installer
    kill_own_programs(offers_installer.name)
    time.sleep(0.5)  # the single-instance mutex goes with the process


def ticked(screen, page, rect):
    """Whether the box's green tick is drawn in its first 15 columns."""
    left, top, _, bottom = rect
    return any(g > r + 40 and g > b + 40 for r, g, b in
               (screen.getpixel((page[0] + x, page[1] + y)) for y in range(top, bottom) for x in range(left, left + 15)))


def custom_page(wine):
    """The shown custom page's screen rectangle and its children: id -> (rectangle in the page, visible)."""
    code, lines = peer(wine, "custom", "30000")
    if code != 0:
        screenshot(wine, "no-custom-page")
    assert code == 0, "the custom page did not come up"
    page = rect_of(lines[0].split()[1:])
    boxes = {}
    for line in lines[1:]:
        fields = line.split(" ", 7)
        left, top, right, bottom = (int(v) for v in fields[2:6])
        boxes[int(fields[1])] = ((left - page[0], top - page[1], right - page[0], bottom - page[1]), fields[6] == "1")
    return page, boxes


def open_custom_page(wine, program, visits):
    """Starts the installer and opens its custom page; every visit but the last goes back to the welcome page."""
    installer = OptionsInstaller(wine, program)
    for visit in range(visits):
        welcome, controls = wait_page(wine)
        click_control(wine, welcome, controls, "customInstall")
        page, boxes = custom_page(wine)
        if visit < visits - 1:
            click_in(wine, BACK, page[:2])
    return installer, page, boxes


def label_ink(screen, page, rect):
    """Pixels of an offer's label (right of its tick) that differ from the page picture."""
    background = Image.open(SKIN / "201.png").convert("RGB")
    left, top, right, bottom = rect
    return {(x, y) for y in range(top, bottom) for x in range(left + 20, right)
            if screen.getpixel((page[0] + x, page[1] + y)) != background.getpixel((x, y))}


# Which boxes are cleared, how often the page is opened (a second visit must not
# count its offers again), and what the install then runs and reports.
@pytest.mark.parametrize("cleared, visits, run, declined", [
    ((1,), 1, (0,), (1,)),
    ((0,), 2, (1,), (0,)),
    ((0, 1), 1, (), (0, 1)),
], ids=["second-declined", "first-declined-page-opened-twice", "both-declined"])
def test_accepted_offers_run_and_declined_ones_are_reported_after_the_install(offers, offers_folder,
                                                                              install_location, cleared, visits, run,
                                                                              declined):
    wine, program = offers
    folder = offers_folder
    install_location(folder)
    installer, page, boxes = open_custom_page(wine, program, visits)
    for control_id, rect, _, _ in OFFERS:
        assert boxes[control_id] == (rect, True)
    assert 4002 not in boxes  # the first empty slot ends the offers

    screen = screenshot(wine, "offers")
    screen.crop(page).save(os.path.join(tempfile.gettempdir(), f"kelvor-offers-{os.getpid()}.png"))
    for _, rect, name, _ in OFFERS:
        # The code page 936 name reads as its Chinese text; the box starts ticked.
        assert glyph_match(label_ink(screen, page, rect), name) > 0.75, name
        assert ticked(screen, page, rect), name

    for index in cleared:
        box = OFFERS[index][1]
        before = box_picture(wine, page, box)
        click_in(wine, box, page[:2])
        box_picture(wine, page, box, unlike=before)
        assert not ticked(screenshot(wine, "offer-cleared"), page, box)
    click_in(wine, INSTALL, page[:2])
    assert installer.exit_code(timeout=180) == 0

    assert_payload(wine.unix_path(folder))
    offer_lines = [line for line in wine.payload_program_lines() if line.endswith(" addsoftware")]
    assert offer_lines == [OFFERS[i][3] for i in run]
    reports = [line.split(" ", 1) for line in wine.reporter_lines()]
    assert [event for _, event in reports] == [START_EVENT] + [f"{STATS_TAG}/{5 + i} canceladdsoftware"
                                                               for i in declined]
    assert all(REPORTER_COPY.match(copy).group(1) == "Col" for copy, _ in reports[1:])
