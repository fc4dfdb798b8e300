"""The shortcut question at the end of a forced silent install, run with the
test installer whose Build Options force the silent install and ask about
shortcuts: the dark panel comes up on its own, other programs see its mutex,
and its box decides whether desktop, Quick Launch and taskbar shortcuts are
made, whichever button ends it."""
import os
import shutil
import tempfile
import time

import pytest
from PIL import Image

from conftest import PROBE, SOURCE_DIR, kill_own_programs
from test_command_line_install import assert_payload
from test_install_records import DESKTOP_LINK, ENTRY, GROUP, PINNED_LINK, QUICK_LINK, pins_taskbar, shortcut
from test_wizard import DEFAULT_FOLDER, SCREEN, START_EVENT, Installer, click_in, page_state, peer, screenshot

MUTEX = "mutext_kvqkv_installer_installed_wnd_09nx!#0iwx"
ICON_ANIMATION = "ZIDuver64.exe -install_kelvor_icon_animation 凯沃"
SKIN = SOURCE_DIR / "resources" / "skin"

# The panel's controls: window name -> (id, rectangle in the panel).
CONTROLS = {
    "closeButton": (7, (370, 1, 399, 30)),
    "startButton": (6, (127, 200, 273, 246)),
    "autorun": (2009, (116, 260, 289, 276)),
}


class OptionsInstaller(Installer):
    """A test installer, the program given, started as another Windows program starts it."""

    def __init__(self, wine, program, *args):
        self.program = program
        super().__init__(wine, *args)


def wait_question(wine):
    """The panel's screen rectangle, whether it is topmost, and its controls: name -> (id, rectangle in the panel)."""
    code, lines = peer(wine, "setup", "120000")
    if code != 0:
        screenshot(wine, "no-question")
    assert code == 0, "the shortcut question did not come up"
    fields = lines[0].split()
    panel = tuple(int(v) for v in fields[1:5])
    controls = {}
    for line in lines[1:]:
        _, name, control_id, left, top, right, bottom = line.split()
        controls[name] = (int(control_id), (int(left) - panel[0], int(top) - panel[1], int(right) - panel[0],
                                            int(bottom) - panel[1]))
    return panel, fields[5] == "topmost=1", controls


def mutex_exists(wine):
    return wine.run(PROBE, "mutex", MUTEX).stdout.decode().strip() == "1"


def wait_mutex_gone(wine, timeout=20):
    end = time.monotonic() + timeout
    while mutex_exists(wine):
        if time.monotonic() > end:
            return False
        time.sleep(0.2)
    return True


def press(wine, panel, controls, name):
    click_in(wine, controls[name][1], panel[:2])


def panel_picture(wine, panel, unlike=None):
    """The panel on the screen; with unlike, once it differs from that (a click
    reaches the panel a moment after xdotool has sent it)."""
    for _ in range(50):
        picture = screenshot(wine, "question").crop(panel)
        if unlike is None or picture.tobytes() != unlike.tobytes():
            break
        time.sleep(0.2)
    return picture


def green_tick(picture):
    """Whether the box's tick, left of its label, is the green one of a ticked box."""
    left, top, _, bottom = CONTROLS["autorun"][1]
    return any(g > r + 40 and g > b + 40 for r, g, b in
               (picture.getpixel((x, y)) for y in range(top, bottom) for x in range(left, left + 15)))


def covered(x, y):
    return any(left <= x < right and top <= y < bottom for _, (left, top, right, bottom) in CONTROLS.values())


def background_difference(picture):
    """Mean colour difference from the dark skin picture at points away from the
    controls. The picture is a JPEG, and the two decoders differ by a few levels
    at the edges of its lettering; the picture moved by one pixel is off by
    about 3, a missing or wrong picture by far more."""
    skin = Image.open(SKIN / "233.jpg").convert("RGB")
    differences = [max(abs(a - b) for a, b in zip(picture.getpixel((x, y)), skin.getpixel((x, y))))
                   for y in range(0, 300, 7) for x in range(0, 400, 7) if not covered(x, y)]
    return sum(differences) / len(differences)


def remove_install(wine, folder):
    for path in (QUICK_LINK, PINNED_LINK, DESKTOP_LINK):
        wine.unix_path(path).unlink(missing_ok=True)
    shutil.rmtree(wine.unix_path(folder), ignore_errors=True)
    shutil.rmtree(wine.unix_path(GROUP), ignore_errors=True)
    wine.run(PROBE, "regdel32", ENTRY)


@pytest.fixture
def question(gui_wine, options_installer):
    """The display prefix with no shortcuts and nothing in the default folder; no
    installer, peer or client of this session left running afterwards."""
    remove_install(gui_wine, DEFAULT_FOLDER)
    yield gui_wine, options_installer
    for name in (options_installer.name, "wizard_peer.exe", "kelvor.exe"):
        kill_own_programs(name)
    time.sleep(0.5)  # the mutex goes with the process
    remove_install(gui_wine, DEFAULT_FOLDER)


@pytest.fixture
def question_folder(question, request):
    """A folder C:\\e2e\\<test name> of the display prefix that does not exist yet; removed afterwards."""
    wine, _ = question
    folder = "C:\\e2e\\question-" + request.node.name.replace("[", "-").replace("]", "")
    remove_install(wine, folder)
    yield folder
    remove_install(wine, folder)


def test_plain_start_installs_silently_and_ticked_box_makes_the_shortcuts(question):
    wine, program = question
    assert not mutex_exists(wine)
    installer = OptionsInstaller(wine, program)  # no switch: still no wizard
    panel, topmost, controls = wait_question(wine)
    assert page_state(wine) == "none"
    assert mutex_exists(wine)  # seen by another process while the panel is up
    assert panel[2] - panel[0] == 400 and panel[3] - panel[1] == 300 and topmost
    # Ownerless: centred in the work area, here the whole screen.
    assert abs(panel[0] - (SCREEN[0] - 400) // 2) <= 1 and abs(panel[1] - (SCREEN[1] - 300) // 2) <= 1
    assert controls == CONTROLS
    # The install is done up to the shortcut step and waits for the answer.
    assert_payload(wine.unix_path(DEFAULT_FOLDER))
    assert shortcut(wine, GROUP + "\\凯沃.lnk")["arguments"] == "-e=4"
    assert not wine.unix_path(DESKTOP_LINK).exists()

    picture = panel_picture(wine, panel)
    picture.save(os.path.join(tempfile.gettempdir(), f"kelvor-question-{os.getpid()}.png"))
    assert background_difference(picture) < 1.5
    # The start button shows the first frame of its picture, pixel for pixel.
    start = CONTROLS["startButton"][1]
    assert picture.crop(start).tobytes() == Image.open(SKIN / "234.bmp").convert("RGB").crop((0, 0, 146, 46)).tobytes()
    # The box starts ticked: its tick is the green one.
    assert green_tick(picture)

    assert installer.running()
    press(wine, panel, controls, "startButton")
    assert wait_mutex_gone(wine)
    assert installer.exit_code() == 2
    client = DEFAULT_FOLDER + "\\kelvor.exe"
    made = [(DESKTOP_LINK, "-e=1"), (QUICK_LINK, "-e=5")] + ([(PINNED_LINK, "-e=5")] if pins_taskbar(wine) else [])
    for path, arguments in made:
        assert shortcut(wine, path)["target"] == client and shortcut(wine, path)["arguments"] == arguments, path
    assert ICON_ANIMATION in wine.payload_program_lines()
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]


@pytest.mark.parametrize("clear_box, button, shortcuts_made", [
    (True, "startButton", False),
    (True, "closeButton", False),
    (False, "closeButton", True),
], ids=["cleared-start", "cleared-close", "ticked-close"])
def test_the_box_decides_the_shortcuts_whichever_button_ends_the_question(question, question_folder, clear_box,
                                                                         button, shortcuts_made):
    wine, program = question
    installer = OptionsInstaller(wine, program, "/s", "x", question_folder)  # a folder argument wins
    panel, _, controls = wait_question(wine)
    if clear_box:
        ticked = panel_picture(wine, panel)
        press(wine, panel, controls, "autorun")
        cleared = panel_picture(wine, panel, unlike=ticked)
        assert green_tick(ticked) and not green_tick(cleared)
        assert mutex_exists(wine) and installer.running()  # the box alone ends nothing
    press(wine, panel, controls, button)
    assert wait_mutex_gone(wine)
    assert installer.exit_code() == 2
    assert_payload(wine.unix_path(question_folder))
    assert shortcut(wine, GROUP + "\\凯沃.lnk")["target"] == question_folder + "\\kelvor.exe"
    for path in (DESKTOP_LINK, QUICK_LINK, PINNED_LINK):
        # A pinned copy only where Windows has the pin verbs (7 and 8.x).
        assert wine.unix_path(path).exists() == (shortcuts_made and (path != PINNED_LINK or pins_taskbar(wine))), path
    assert (ICON_ANIMATION in wine.payload_program_lines()) == shortcuts_made
