#!/usr/bin/python3
"""Regenerates the pictures of docs/screenshots/: every page and dialog of the
installer as it shows under Wine, on a private Xvfb display, driven with the
end-to-end tests' own helpers.

    /usr/bin/python3 tools/screenshots.py [BUILD_DIR]

BUILD_DIR is a Windows build folder (default build/windows) holding
installer.exe and the test installers. The run uses a Wine prefix of its own,
build/wine/prefix-screenshots (KELVOR_WINEPREFIX names another), and installs
into that prefix's default folder."""
import os
import pathlib
import shutil
import subprocess
import sys
import time

REPO = pathlib.Path(__file__).resolve().parents[1]
os.environ["KELVOR_BUILD_DIR"] = str(pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1
                                     else REPO / "build" / "windows")
os.environ["KELVOR_SOURCE_DIR"] = str(REPO)
os.environ.setdefault("KELVOR_WINEPREFIX", str(REPO / "build" / "wine" / "prefix-screenshots"))
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from conftest import INSTALLER, PROBE, TEST_OPTIONS_INSTALLER, UNINSTALL_ENTRY, Wine, kill_own_programs  # noqa: E402
from display import private_display  # noqa: E402
from test_shortcut_question import OptionsInstaller, wait_question  # noqa: E402
from test_verify_page import PAGE_FILE, VERIFY_INSTALLER  # noqa: E402
from test_wizard import (DEFAULT_FOLDER, Installer, Run, click, click_control, click_in,  # noqa: E402
                         peer, rect_of, screenshot, wait_dialog, wait_page, wait_until_dialog_left_the_screen)

OUT = REPO / "docs" / "screenshots"
SCREEN = (1024, 768)
CUSTOM_INSTALL_BUTTON = (350, 230, 494, 278)  # on the custom page
FINISH_NOTICE = "306x93"
PROGRAMS = ("installer.exe", TEST_OPTIONS_INSTALLER.name, "wizard_peer.exe", "kelvor.exe")


def save(wine, name, rect):
    screenshot(wine, name).crop(rect).save(OUT / f"{name}.png")
    print(f"docs/screenshots/{name}.png")


def fresh_machine(wine):
    """No earlier install in the prefix and no client running: the welcome page
    comes up at once, proposes the default folder, and the custom page's
    install asks nothing."""
    kill_own_programs("kelvor.exe")
    wine.run(PROBE, "regdel32", UNINSTALL_ENTRY)
    shutil.rmtree(wine.unix_path(DEFAULT_FOLDER), ignore_errors=True)


def window_on_screen(wine, size, timeout=60):
    """The screen rectangle of the first X window of that size ("306x93"), once one shows."""
    env = dict(os.environ, DISPLAY=wine.base_env["DISPLAY"])
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
        for line in tree.splitlines():
            fields = line.split()
            geometry = next((f for f in fields if f.startswith(size + "+")), None)
            if geometry:
                left, top = (int(v) for v in geometry[len(size) + 1:].split("+"))
                width, height = (int(v) for v in size.split("x"))
                return left, top, left + width, top + height
        time.sleep(0.05)
    raise AssertionError(f"no {size} window came up")


def wizard_pictures(wine):
    """Welcome page, quit question, a message box, custom page, progress page and finish notice."""
    fresh_machine(wine)
    installer = Installer(wine)
    page, controls = wait_page(wine)
    time.sleep(0.5)
    save(wine, "welcome-page", page)

    click_control(wine, page, controls, "closeButton")
    buttons = wait_dialog(wine)[3]
    save(wine, "quit-dialog", page)  # centred on the page it belongs to
    click_in(wine, buttons[1])  # go on installing
    wait_until_dialog_left_the_screen(wine)

    click_control(wine, page, controls, "checkButton")  # the licence box cleared...
    click_control(wine, page, controls, "PngButton")    # ...stops the express install
    buttons = wait_dialog(wine)[3]
    save(wine, "message-dialog", page)
    click_in(wine, buttons[1])
    wait_until_dialog_left_the_screen(wine)
    click_control(wine, page, controls, "checkButton")

    click_control(wine, page, controls, "customInstall")
    code, lines = peer(wine, "custom", "30000")
    assert code == 0, "the custom page did not come up"
    custom = rect_of(lines[0].split()[1:])
    time.sleep(0.5)
    save(wine, "custom-page", custom)

    click_in(wine, CUSTOM_INSTALL_BUTTON, custom[:2])
    time.sleep(2.5)  # the bar has moved on a little
    save(wine, "progress-page", custom)  # the progress page takes the custom page's place
    notice = window_on_screen(wine, FINISH_NOTICE, timeout=120)
    time.sleep(0.3)  # faded in: the notice holds for half a second
    save(wine, "finish-notice", notice)
    assert installer.exit_code(timeout=120) == 0


def shortcut_question_picture(wine):
    """The dark question at the end of a forced silent install (the test installer)."""
    if not TEST_OPTIONS_INSTALLER.is_file():
        print(f"TODO: docs/screenshots/shortcut-dialog.png needs {TEST_OPTIONS_INSTALLER.name} in the build")
        return
    fresh_machine(wine)
    installer = OptionsInstaller(wine, TEST_OPTIONS_INSTALLER)
    panel, _, controls = wait_question(wine)
    save(wine, "shortcut-dialog", panel)
    click_in(wine, controls["startButton"][1], panel[:2])
    assert installer.exit_code() == 2


def web_page_dialog_picture(wine):
    """The verification dialog over the small welcome window, as it shows when its page cannot be loaded (under Wine every page, there is no HTML engine)."""
    if not VERIFY_INSTALLER.is_file():
        print("TODO: docs/screenshots/web-page-dialog.png needs the verification-mode installer in the build")
        return
    fresh_machine(wine)
    page_file = wine.unix_path(PAGE_FILE)
    page_file.parent.mkdir(parents=True, exist_ok=True)
    page_file.write_text("<html><body><p>请先验证</p></body></html>", encoding="utf-8")
    installer = Run(wine, PROBE, "run", wine.windows_path(VERIFY_INSTALLER))
    page, controls = wait_page(wine)
    time.sleep(2)
    save(wine, "web-page-dialog", page)
    click_in(wine, (420, 8, 450, 27), page[:2])  # its close button, then quit
    click_in(wine, wait_dialog(wine)[3][2])
    installer.wait()
    page_file.unlink(missing_ok=True)


def main():
    for program in (INSTALLER, PROBE):
        if not program.is_file():
            sys.exit(f"{program} is missing: build the Windows preset (or name a build folder) first")
    OUT.mkdir(parents=True, exist_ok=True)
    with private_display(*SCREEN) as display:
        wine = Wine(display.prefix, "zh_CN.UTF-8", base_env={"DISPLAY": display.name})
        click(wine, 5, 5)  # the pointer away from every control, so no button shows its hover face
        try:
            wizard_pictures(wine)
            shortcut_question_picture(wine)
            web_page_dialog_picture(wine)
        finally:
            for name in PROGRAMS:
                kill_own_programs(name)
            wine.clear_sample_log()


if __name__ == "__main__":
    main()
