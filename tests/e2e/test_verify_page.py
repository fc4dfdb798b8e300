"""The web page dialog in front of the welcome page. The product installer
creates it hidden; the verification-mode test installer (built as
tests/e2e/verify-page/installer.exe with both verification texts naming
C:\\kelvor-verify\\page.html) shows it over the small page.

Wine here has no HTML engine (no Wine Gecko, and the tests turn its mshtml
off): the browser control is created and accepts the navigation, then reports
it as failed (NavigateError), as Windows does for a page it cannot reach. So
no page is ever shown and the element look-up finds nothing; what these tests
see is the error state with its refresh link, the quit question and the drag.
The browser engine the installer chooses for itself is seen in the registry."""
import os
import pathlib
import subprocess
import tempfile
import time

import pytest

from conftest import BUILD_DIR
from test_wizard import (CANCEL_EVENT, START_EVENT, WM_CLOSE, WM_LBUTTONUP, Installer, Run, answer,
                         assert_express_install_finishes_unasked, click_control, click_in, peer, screenshot,
                         start_wizard, wait_dialog, wait_page, wait_until_dialog_left_the_screen)

VERIFY_INSTALLER = BUILD_DIR / "tests" / "e2e" / "verify-page" / "installer.exe"
VERIFY_PEER = BUILD_DIR / "tests" / "e2e" / "verify_peer.exe"
PAGE_FILE = "C:\\kelvor-verify\\page.html"

# The dialog's window name is the window title; its grey and its controls' rectangles.
DIALOG = "kelvor_dlgj"
GREY = (237, 237, 237)
CLOSE_BUTTON = (420, 8, 450, 27)
CLOSE_BUTTON_ID = 2002
TITLE = (33, 10, 140, 25)
ICON = (8, 8, 28, 28)
ERROR_PICTURE = (180, 92, 249, 182)
ERROR_TEXT = (100, 190, 250, 208)
NOTE_GREY = (113, 113, 113)
TITLE_GREEN = (17, 156, 58)
ERROR_HINT = (280, 190, 340, 208)
REFRESH_LINK = (254, 192, 278, 210)
# The control's document mode, read by it for the program of that file name.
EMULATION_KEY = "HKCU\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION"


class VerifyInstaller(Installer):
    """The verification-mode installer, started as another program starts it."""
    program = VERIFY_INSTALLER


@pytest.fixture
def verify_page(wizard):
    """The verification page file in the display prefix, with the given HTML; removed afterwards."""
    path = wizard.unix_path(PAGE_FILE)

    def write(html):
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(html, encoding="utf-8")
    yield write
    path.unlink(missing_ok=True)


@pytest.fixture
def emulation_value(wizard):
    """The installer's browser emulation value as "REG_DWORD 0x..." (None when absent); removed before and after."""
    def remove():
        wizard.reg("delete", EMULATION_KEY, "/v", "installer.exe", "/f")

    def read():
        out = wizard.reg("query", EMULATION_KEY, "/v", "installer.exe").stdout.decode(errors="replace")
        lines = [line.split() for line in out.splitlines() if "installer.exe" in line]
        return " ".join(lines[0][1:]) if lines else None
    remove()
    yield read
    remove()


def screen_path(name):
    return pathlib.Path(tempfile.gettempdir()) / f"kelvor-{name}-{os.getpid()}.png"


def start_verification(wine):
    installer = VerifyInstaller(wine)
    page, controls = wait_page(wine)
    return installer, page, controls


def visible_names(controls):
    return [name for name, (_, _, visible) in controls.items() if visible]


def ink(screen, page, rect):
    """Colours of the pixels in the rectangle (page coordinates) that are not the flat grey."""
    left, top, right, bottom = rect
    return [screen.getpixel((page[0] + x, page[1] + y)) for y in range(top, bottom) for x in range(left, right)
            if screen.getpixel((page[0] + x, page[1] + y)) != GREY]


def test_the_product_installer_creates_the_dialog_hidden_behind_the_full_page(wizard, emulation_value):
    wine = wizard
    installer, page, controls = start_wizard(wine)
    assert emulation_value() is None  # no page to show, nothing chosen for it
    assert (page[2] - page[0], page[3] - page[1]) == (550, 400)
    # A child of the page, created last, centred in it, never shown.
    assert list(controls)[-1] == DIALOG
    assert controls[DIALOG] == (0, (50, 50, 500, 350), False)
    assert len(visible_names(controls)) == 8 and DIALOG not in visible_names(controls)
    time.sleep(2.5)  # its poll has run a few times: still nothing shows
    page_again, controls_again = wait_page(wine)
    assert page_again == page and controls_again[DIALOG][2] is False
    click_in(wine, controls["closeButton"][1], page[:2])
    answer(wine, 2)
    assert installer.exit_code() == 0


def no_ink_outside(screen, page, covered):
    """Points of the dialog, on a 4-pixel grid, that are not the flat grey and lie outside the covered rectangles."""
    return [(x, y) for y in range(0, 300, 4) for x in range(0, 450, 4)
            if not any(l <= x < r and t <= y < b for l, t, r, b in covered)
            and screen.getpixel((page[0] + x, page[1] + y)) != GREY]


def test_verification_mode_shows_the_dialog_over_the_small_page_and_its_error_widgets_for_a_failed_page(
        wizard, verify_page, emulation_value):
    wine = wizard
    verify_page("<html><body><p>请先验证</p></body></html>")  # no "verifysuccess": the page never passes
    installer, page, controls = start_verification(wine)
    assert (page[2] - page[0], page[3] - page[1]) == (450, 300)
    assert visible_names(controls) == [DIALOG]
    assert controls[DIALOG] == (0, (0, 0, 450, 300), True)
    # Chosen before the control was made: the newest engine, whatever the page declares.
    assert emulation_value() == "REG_DWORD 0x2af9"

    time.sleep(3)  # the poll runs every second; the page does not grow
    screen = screenshot(wine, "verify-error")
    screen.crop(page).save(screen_path("verify-error"))
    assert wait_page(wine)[0] == page
    # The browser said the page failed, in no language of its own: the error
    # picture, text, hint and refresh link, no loading note, no browser.
    widgets = [ICON, TITLE, CLOSE_BUTTON, ERROR_PICTURE, ERROR_TEXT, ERROR_HINT, REFRESH_LINK]
    assert no_ink_outside(screen, page, widgets) == []
    assert len(ink(screen, page, ERROR_PICTURE)) > 500
    for rect in (ERROR_TEXT, ERROR_HINT):
        text = ink(screen, page, rect)
        assert len(text) > 50 and min(text, key=sum) == NOTE_GREY
    assert ink(screen, page, REFRESH_LINK) != []
    title = ink(screen, page, TITLE)
    assert len(title) > 50 and TITLE_GREEN in title

    # The refresh link loads the page again; it fails again the same way.
    click_in(wine, REFRESH_LINK, page[:2])
    time.sleep(2)
    again = screenshot(wine, "verify-error-again")
    assert no_ink_outside(again, page, widgets) == []
    assert ink(again, page, ERROR_TEXT) == ink(screen, page, ERROR_TEXT)
    assert wait_page(wine)[0] == page and installer.running()

    click_in(wine, CLOSE_BUTTON, page[:2])
    answer(wine, 2)
    assert installer.exit_code() == 0


def test_close_button_asks_first_and_a_confirmed_quit_ends_with_exit_code_zero(wizard, verify_page):
    wine = wizard
    verify_page("<html><body></body></html>")
    installer, page, controls = start_verification(wine)
    listener = Run(wine, BUILD_DIR / "tests" / "e2e" / "wizard_peer.exe", "listen", "15000")
    time.sleep(2)

    click_in(wine, CLOSE_BUTTON, page[:2])
    kind, _, rect, buttons = wait_dialog(wine)
    assert kind == "quit"
    screenshot(wine, "verify-quit").crop(page).save(screen_path("verify-quit"))
    assert rect[:2] == (page[0] + 75, page[1] + 75)  # centred on the welcome window
    click_in(wine, buttons[1])  # go on
    wait_until_dialog_left_the_screen(wine)
    time.sleep(0.5)
    assert installer.running()
    assert wait_page(wine)[1][DIALOG][2] is True

    click_in(wine, CLOSE_BUTTON, page[:2])
    answer(wine, 2)
    assert installer.exit_code() == 0
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT, CANCEL_EVENT]
    # The page ends at once: no fade, and the listeners are not told.
    assert listener.wait(40) == ["listening"]


def test_verification_messages_from_another_program_change_nothing(wizard, verify_page):
    # The welcome page is found by its published property, so anyone can post
    # it "verification passed" (4001) or "quit confirmed" (4002).
    wine = wizard
    verify_page("<html><body></body></html>")
    installer, page, controls = start_verification(wine)
    assert peer(wine, "post", "4001", "0", "0")[0] == 0
    assert peer(wine, "post", "4002", "0", "0")[0] == 0
    time.sleep(2)
    assert installer.running()
    assert wait_page(wine) == (page, controls)  # still small, only the dialog shown
    click_in(wine, CLOSE_BUTTON, page[:2])
    answer(wine, 2)
    assert installer.exit_code() == 0


def test_dragging_the_grey_surface_moves_the_whole_welcome_window(wizard, verify_page):
    wine = wizard
    verify_page("<html><body></body></html>")
    installer, page, _ = start_verification(wine)
    env = dict(os.environ, DISPLAY=wine.base_env["DISPLAY"])
    start = (page[0] + 300, page[1] + 250)  # grey, away from every control
    subprocess.run(["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"], env=env, check=True)
    time.sleep(0.3)  # room for the page to start the drag before the pointer moves
    for step in range(1, 11):
        subprocess.run(["xdotool", "mousemove", str(start[0] - 6 * step), str(start[1] - 4 * step)], env=env,
                       check=True)
        time.sleep(0.05)
    subprocess.run(["xdotool", "mouseup", "1"], env=env, check=True)
    time.sleep(1)
    moved, controls = wait_page(wine)
    # The window follows the pointer from where the drag began: on a loaded
    # machine the drag may begin a step or two late, never in another direction.
    dx, dy = page[0] - moved[0], page[1] - moved[1]
    assert moved[2] - moved[0] == page[2] - page[0] and moved[3] - moved[1] == page[3] - page[1]
    assert 0 < dx <= 60 and dx % 6 == 0 and dy == dx // 6 * 4, (page, moved)
    assert controls[DIALOG] == (0, (0, 0, 450, 300), True)  # the dialog went with it

    click_in(wine, CLOSE_BUTTON, moved[:2])
    answer(wine, 2)
    assert installer.exit_code() == 0



def test_a_close_request_to_the_dialog_during_an_express_install_leaves_the_install_to_finish(wizard, folder,
                                                                                             install_location):
    # The product's dialog stays hidden inside the welcome page, but any
    # program can post it WM_CLOSE or its close button's click notification.
    wine = wizard
    install_location(folder)
    installer, page, controls = start_wizard(wine)
    click_control(wine, page, controls, "PngButton")
    time.sleep(1)
    for message, wparam, lparam in ((WM_CLOSE, 0, 0), (WM_LBUTTONUP, 0, CLOSE_BUTTON_ID)):
        result = wine.run(VERIFY_PEER, "post", DIALOG, str(message), str(wparam), str(lparam))
        assert result.stdout.decode().split() == ["posted"], result
    assert_express_install_finishes_unasked(wine, installer, folder)
