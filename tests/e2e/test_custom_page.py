"""The custom-install page of the interactive installer: opened with the
welcome page's change-folder link, clicked and typed into with xdotool,
photographed, and watched by the peer program, which finds the page as the
dialog window holding the path edit box (the page carries no mark of its
own). Judged by exit codes, files, shortcuts, registry values, the sample
programs' log and the pixels on the screen."""
import hashlib
import os
import pathlib
import shutil
import subprocess
import time

import pytest
from PIL import Image

from test_command_line_install import Sentinels, assert_payload
from test_install_records import DESKTOP_LINK, GROUP, PINNED_LINK, QUICK_LINK, reg_value, shortcut
from test_wizard import (CANCEL_EVENT, CLIENT_QUESTION, DEFAULT_FOLDER, PEER, SAMPLE_CLIENT, SKIN, START_EVENT, Run,
                         act_for_dialog, answer,
                         box_picture, click_control, click_in, glyph_match, measure, page_picture, peer, rect_of,
                         screenshot, stand_in_client, start_wizard, wait_dialog, wait_page)

RUN_VALUE_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\"
RUN_KEY_32 = "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"

# The custom page's controls in the order they are created: id, rectangle, window text.
LOGO = (13, 13, 233, 48)
MINIMISE = (480, 13, 510, 33)
CLOSE = (510, 13, 540, 33)
INSTALL = (350, 230, 494, 278)
BROWSE = (421, 145, 497, 177)
SHORTCUTS = (105, 215, 240, 230)
AUTORUN = (105, 240, 240, 255)
EDIT = (118, 152, 412, 175)
BACK = (20, 360, 70, 384)
FRAME = (110, 145, 421, 177)  # skin 210 behind the edit box
LABEL = (46, 146, 110, 176)   # "安装到:" from (50, 150)

OVERWRITE = "文件夹已经存在\\n是否覆盖原有内容"
ILLEGAL_BY_BUTTON = "安装路径存在非法字符串\\n路径名称中不能包含以下字符\\n/ : * ? \" < > |"
ILLEGAL_BY_ENTER = "安装路径存在非法字符串\\n路径名称中不能包含一下字符\\n/ : * ? \" < > |"
NO_FOLDER = "安装路径不存在\\n请重新设置安装路径"

WM_CLOSE = 0x0010


def xdotool(wine, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=wine.base_env["DISPLAY"]), check=True)


def custom_page(wine, timeout_ms=30000):
    """The visible, faded-in custom page: its screen rectangle and its children as
    (id, rectangle in the page, visible, window text) in creation order."""
    code, lines = peer(wine, "custom", str(timeout_ms))
    assert code == 0, "the custom page did not come up"
    page = rect_of(lines[0].split()[1:])
    controls = []
    for line in lines[1:]:
        fields = line.split(" ", 7)
        left, top, right, bottom = (int(v) for v in fields[2:6])
        controls.append((int(fields[1]), (left - page[0], top - page[1], right - page[0], bottom - page[1]),
                         fields[6] == "1", fields[7] if len(fields) > 7 else ""))
    return page, controls


def edit_text(wine):
    return {control_id: text for control_id, _, _, text in custom_page(wine)[1]}[2006]


def custom_state(wine):
    return peer(wine, "custom-state")[1][0]


def open_custom_page(wine, *args, **env):
    installer, welcome, controls = start_wizard(wine, *args, **env)
    click_control(wine, welcome, controls, "customInstall")
    page, _ = custom_page(wine)
    return installer, welcome, page


def type_folder(wine, page, text):
    """Clears the edit box and types text into it, as a user does. The display
    has no window manager, so keys go to the window under the pointer: it
    stays on the edit box while typing."""
    x, y = page[0] + (EDIT[0] + EDIT[2]) // 2, page[1] + (EDIT[1] + EDIT[3]) // 2
    xdotool(wine, "mousemove", str(x), str(y), "click", "1")
    time.sleep(0.3)
    xdotool(wine, "key", "End", "shift+Home", "BackSpace")
    xdotool(wine, "type", "--delay", "15", text)
    xdotool(wine, "mousemove", "5", "5")
    for _ in range(30):
        if edit_text(wine) == text[:99]:
            return
        time.sleep(0.1)
    assert edit_text(wine) == text[:99]


def press_enter(wine, page):
    """The Enter key, pressed over the page (keys go to the window under the pointer)."""
    xdotool(wine, "mousemove", str(page[0] + 275), str(page[1] + 100), "key", "Return", "mousemove", "5", "5")


def set_folder(wine, text):
    """Sets the edit box's text from outside, for texts no keyboard here can type."""
    assert peer(wine, "custom-set", text)[0] == 0


def quit_from_custom_page(wine, installer, page):
    click_in(wine, CLOSE, page[:2])
    answer(wine, 2)
    return installer.exit_code()


def events(wine):
    return [line.split(" ", 1)[1] for line in wine.reporter_lines()]


def progress_notices(listener):
    return [line.split()[1] for line in listener.wait(30) if line.startswith("progress ")]


def listening(wine):
    listener = Run(wine, PEER, "listen", "120000")
    for _ in range(100):
        if "listening" in listener.lines():
            return listener
        time.sleep(0.1)
    raise AssertionError("the listener did not subscribe")


@pytest.fixture
def typed_folder(wizard, request):
    """A short folder C:\\e2e\\custom-<n> that does not exist yet (typing stops at 99 characters)."""
    tag = hashlib.sha1(request.node.name.encode()).hexdigest()[:8]
    path = "C:\\e2e\\custom-" + tag
    shutil.rmtree(wizard.unix_path(path), ignore_errors=True)
    yield path
    shutil.rmtree(wizard.unix_path(path), ignore_errors=True)


@pytest.fixture
def no_install_records(wizard):
    """No shortcuts, start-menu group or Run value of an earlier install, before and after."""
    wine = wizard

    def clear():
        for link in (QUICK_LINK, PINNED_LINK, DESKTOP_LINK):
            wine.unix_path(link).unlink(missing_ok=True)
        shutil.rmtree(wine.unix_path(GROUP), ignore_errors=True)
        wine.reg("delete", RUN_KEY_32, "/v", "kelvor", "/f")
    clear()
    assert reg_value(wine, RUN_VALUE_KEY, "kelvor") is None
    yield wine
    clear()


def composite_frame():
    """Skin 210 alpha-blended over the page picture at (110, 145), as the page composes it."""
    page = Image.open(SKIN / "201.png").convert("RGBA")
    frame = Image.open(SKIN / "210.png").convert("RGBA")
    page.alpha_composite(frame, (FRAME[0], FRAME[1]))
    return page.convert("RGB")


def close_enough(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def test_change_folder_link_opens_the_custom_page_where_the_welcome_page_stood(wizard):
    wine = wizard
    installer, welcome, page = open_custom_page(wine)
    assert page == welcome  # centred on the welcome page, which it hides
    assert peer(wine, "state")[1][0].startswith("page visible=0 ")
    _, controls = custom_page(wine)
    expected = [(1000, LOGO, True, "LOGO"), (2001, MINIMISE, True, "minisizeButton"),
                (2002, CLOSE, True, "minisizeButton"), (2008, INSTALL, True, "installButton"),
                (2007, BROWSE, True, "installButton"), (2010, SHORTCUTS, True, "quicklaunch"),
                (2009, AUTORUN, True, "autorun"), (2006, EDIT, True, DEFAULT_FOLDER),
                (2011, BACK, True, "backButton")]
    assert controls == expected  # no offer boxes in the product build
    assert custom_state(wine).startswith("custom visible=1 iconic=0 alpha=255")

    screen = screenshot(wine, "custom")
    screen.crop(page).save(f"/tmp/kelvor-custom-page-{os.getpid()}.png")
    at = lambda x, y: screen.getpixel((page[0] + x, page[1] + y))  # noqa: E731
    background = page_picture()
    # The page picture everywhere but under the controls, the edit frame and the label.
    covered = [rect for _, rect, _, _ in controls] + [FRAME, LABEL]
    differing = [(x, y) for y in range(0, 400, 3) for x in range(0, 550, 3)
                 if not any(l <= x < r and t <= y < b for l, t, r, b in covered)
                 and at(x, y) != background.getpixel((x, y))]
    assert differing == []
    # The frame picture blended around the edit box.
    blended = composite_frame()
    ring = [(x, y) for y in range(FRAME[1], FRAME[3]) for x in range(FRAME[0], FRAME[2])
            if not (EDIT[0] <= x < EDIT[2] and EDIT[1] <= y < EDIT[3])]
    assert all(close_enough(at(x, y), blended.getpixel((x, y))) for x, y in ring)
    assert sum(1 for x, y in ring if at(x, y) != background.getpixel((x, y))) > len(ring) // 4
    # "安装到:" in its colour, drawn as glyphs rather than boxes.
    label = {(x, y) for y in range(LABEL[1], LABEL[3]) for x in range(LABEL[0], LABEL[2])
             if at(x, y) != background.getpixel((x, y))}
    assert label and min((at(x, y) for x, y in label), key=sum) == (41, 57, 85)
    assert glyph_match(label, "安装到:", 16) > 0.75
    # The edit box: white, with the folder in the label's colour and font.
    text = {(x, y) for y in range(EDIT[1], EDIT[3]) for x in range(EDIT[0], EDIT[2]) if at(x, y) != (255, 255, 255)}
    assert text
    assert min((at(x, y) for x, y in text), key=sum) == (41, 57, 85)
    assert glyph_match(text, DEFAULT_FOLDER, 16) > 0.75
    # Both option boxes ticked: their green tick is there.
    for box in (SHORTCUTS, AUTORUN):
        tick = [at(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[0] + 15)]
        assert any(g > r + 40 and g > b + 40 for r, g, b in tick), box

    assert quit_from_custom_page(wine, installer, page) == 0


def test_quit_question_and_minimise_on_the_custom_page(wizard):
    wine = wizard
    installer, _, page = open_custom_page(wine)
    listener = listening(wine)
    click_in(wine, CLOSE, page[:2])
    kind, _, rect, buttons = wait_dialog(wine)
    assert kind == "quit" and rect[:2] == (page[0] + 125, page[1] + 125)  # owned by the custom page
    click_in(wine, buttons[1])  # go on installing: nothing changes
    time.sleep(1)
    assert installer.running() and custom_state(wine).startswith("custom visible=1 iconic=0 alpha=255")

    click_in(wine, MINIMISE, page[:2])
    time.sleep(1)
    assert " iconic=1 " in custom_state(wine)
    assert peer(wine, "custom-post", str(WM_CLOSE), "0", "0")[0] == 0
    assert answer(wine, 2)[0] == "quit"
    assert installer.exit_code() == 0
    assert progress_notices(listener) == ["-100"]
    assert events(wine) == [START_EVENT, CANCEL_EVENT]
    assert wine.payload_program_lines() == []


def test_custom_install_into_a_typed_folder_without_shortcuts_and_with_auto_start(wizard, typed_folder,
                                                                                 no_install_records):
    wine = wizard
    installer, _, page = open_custom_page(wine)
    type_folder(wine, page, typed_folder)
    ticked = box_picture(wine, page, SHORTCUTS)
    click_in(wine, SHORTCUTS, page[:2])
    assert box_picture(wine, page, SHORTCUTS, unlike=ticked) != ticked  # cleared
    click_in(wine, INSTALL, page[:2])
    assert installer.exit_code(timeout=180) == 0

    assert_payload(wine.unix_path(typed_folder))
    client = typed_folder + "\\kelvor.exe"
    assert shortcut(wine, GROUP + "\\凯沃.lnk")["target"] == client
    for link in (QUICK_LINK, PINNED_LINK, DESKTOP_LINK):
        assert not wine.unix_path(link).exists(), link
    run_value = f'"{client}"'
    assert reg_value(wine, RUN_VALUE_KEY, "kelvor") == (1, 2 * (len(run_value) + 1), run_value)
    assert events(wine)[0] == START_EVENT and CANCEL_EVENT not in events(wine)


def test_enter_key_terminates_a_running_client_and_installs_into_the_typed_folder(wizard, typed_folder,
                                                                                  no_install_records):
    wine = wizard
    installer, _, page = open_custom_page(wine)
    # A client started after the welcome page's own check: a marked stand-in and
    # the sample client, whose process carries the client's file name.
    stand_in = Run(wine, PEER, "client", "120000")
    client = Run(wine, SAMPLE_CLIENT, KELVOR_SAMPLE_CLIENT_LIFETIME_MS="120000")
    for _ in range(100):
        if "ready" in stand_in.lines() and wine.program_lines("kelvor.exe"):
            break
        time.sleep(0.1)
    time.sleep(1)
    type_folder(wine, page, typed_folder + "\\")
    press_enter(wine, page)
    answer(wine, 1, CLIENT_QUESTION)
    client.process.wait(timeout=20)  # terminated
    assert installer.exit_code(timeout=180) == 0
    assert stand_in.lines() == ["ready"]  # the custom page sends no close request
    assert_payload(wine.unix_path(typed_folder))
    assert shortcut(wine, GROUP + "\\凯沃.lnk")["target"] == typed_folder + "\\kelvor.exe"
    assert shortcut(wine, DESKTOP_LINK)["target"] == typed_folder + "\\kelvor.exe"  # the box stayed ticked


def test_refusing_to_close_the_client_on_the_custom_page_ends_the_run(wizard):
    wine = wizard
    installer, _, page = open_custom_page(wine)
    listener = listening(wine)
    stand_in = stand_in_client(wine)
    click_in(wine, INSTALL, page[:2])
    answer(wine, 2, CLIENT_QUESTION)
    assert installer.exit_code() == 0
    assert progress_notices(listener) == ["-100"]
    assert events(wine) == [START_EVENT]  # no cancel event from this page's check
    assert stand_in.lines() == ["ready"]


def test_refused_folders_leave_the_page_as_it_was(wizard, typed_folder):
    wine = wizard
    installer, _, page = open_custom_page(wine)
    existing = wine.unix_path(typed_folder)
    existing.mkdir(parents=True)

    def refused(way, expected_text, answer_id=1):
        if way == "button":
            act_for_dialog(wine, lambda: click_in(wine, INSTALL, page[:2]), "custom", "click")
        else:
            act_for_dialog(wine, lambda: press_enter(wine, page), "custom", "enter")
        answer(wine, answer_id, expected_text)
        time.sleep(0.5)
        assert custom_state(wine).startswith("custom visible=1 iconic=0 alpha=255")

    # An existing folder is asked about first; keeping its contents stops there.
    type_folder(wine, page, typed_folder)
    refused("button", OVERWRITE, answer_id=2)
    # The install button refuses the name before it makes a folder; the Enter key makes the chain first.
    type_folder(wine, page, typed_folder + "\\sub\\a*b")
    refused("button", ILLEGAL_BY_BUTTON)
    assert not (existing / "sub").exists()
    refused("enter", ILLEGAL_BY_ENTER)
    assert (existing / "sub").is_dir() and not (existing / "sub" / "a*b").exists()
    # Texts the folder cannot hold exactly: too long for 260 bytes, a character code page 936 lacks.
    set_folder(wine, "C:\\e2e\\" + "d" * 300)
    refused("button", NO_FOLDER)
    set_folder(wine, typed_folder + "\\한글")
    refused("enter", ILLEGAL_BY_ENTER)
    refused("button", ILLEGAL_BY_BUTTON)
    # Typing stops at 99 characters.
    type_folder(wine, page, "C:\\" + "x" * 120)
    assert len(edit_text(wine)) == 99

    assert [p.name for p in existing.iterdir()] == ["sub"]
    assert events(wine) == [START_EVENT]
    assert quit_from_custom_page(wine, installer, page) == 0


def test_drive_roots_and_system_folders_are_refused_before_anything_is_made(wizard):
    wine = wizard
    installer, _, page = open_custom_page(wine)
    sentinels = Sentinels(wine.unix_path("C:\\"))
    try:
        # Each exists, so the overwrite question comes first; the Enter key keeps the "\\" of "C:\\".
        for way, text in (("enter", "C:\\"), ("button", "C:\\windows"), ("enter", "c:\\program files (x86)\\"),
                          ("button", "C:\\users\\..")):
            type_folder(wine, page, text)
            if way == "button":
                click_in(wine, INSTALL, page[:2])
            else:
                press_enter(wine, page)
            answer(wine, 1, OVERWRITE)
            answer(wine, 1, NO_FOLDER)
            time.sleep(0.5)
            assert custom_state(wine).startswith("custom visible=1 iconic=0 alpha=255"), text
        sentinels.assert_untouched()
        assert events(wine) == [START_EVENT]
        assert quit_from_custom_page(wine, installer, page) == 0
    finally:
        sentinels.remove()


def test_back_brings_the_welcome_page_with_its_own_folder_to_where_the_custom_page_stood(wizard, typed_folder):
    wine = wizard
    installer, welcome, page = open_custom_page(wine)
    # A refused check leaves the typed text in the install folder; back drops it.
    type_folder(wine, page, typed_folder + "\\a*b")
    click_in(wine, INSTALL, page[:2])
    answer(wine, 1, ILLEGAL_BY_BUTTON)
    # Dragged by its surface to another place first.
    x, y = page[0] + 300, page[1] + 100
    xdotool(wine, "mousemove", str(x), str(y), "mousedown", "1")
    for step in range(1, 11):
        xdotool(wine, "mousemove", str(x - 9 * step), str(y - 6 * step))
        time.sleep(0.05)
    xdotool(wine, "mouseup", "1")
    time.sleep(1)
    moved = rect_of(custom_state(wine).split()[4:])
    assert moved != page and moved[2] - moved[0] == 550

    click_in(wine, BACK, moved[:2])
    back, controls = wait_page(wine)
    assert back == moved
    for _ in range(50):  # the custom page fades out and is gone with its thread
        if custom_state(wine) == "none":
            break
        time.sleep(0.1)
    assert custom_state(wine) == "none"
    width, _ = measure(wine, DEFAULT_FOLDER)
    assert controls["customInstall"][1][0] == width // 2 + 244  # laid out for the welcome page's folder

    # A new custom page shows the welcome page's folder again.
    click_control(wine, back, controls, "customInstall")
    again, _ = custom_page(wine)
    assert again == back and edit_text(wine) == DEFAULT_FOLDER
    assert quit_from_custom_page(wine, installer, again) == 0
    assert not wine.unix_path(typed_folder).exists()


def test_back_from_a_custom_page_dragged_above_the_screen_brings_the_welcome_page_back_on_it(wizard):
    wine = wizard
    installer, welcome, page = open_custom_page(wine)
    # The point 100 pixels below the page's top edge dragged to the screen's
    # top: the page then stands 100 pixels above the screen.
    x, y = page[0] + 300, page[1] + 100
    xdotool(wine, "mousemove", str(x), str(y), "mousedown", "1")
    for step in range(1, 11):
        xdotool(wine, "mousemove", str(x), str(y - y * step // 10))
        time.sleep(0.05)
    xdotool(wine, "mouseup", "1")
    time.sleep(1)
    moved = rect_of(custom_state(wine).split()[4:])
    assert moved == (page[0], -100, page[2], 300)

    click_in(wine, BACK, moved[:2])
    back, controls = wait_page(wine)
    assert back == (page[0], 0, page[2], 400)  # its title area brought down onto the screen
    click_control(wine, back, controls, "closeButton")
    answer(wine, 2)
    assert installer.exit_code() == 0


def folder_browser(wine):
    """The screen rectangle of the shell's folder browser once it is up."""
    for _ in range(100):
        for line in peer(wine, "windows")[1]:
            fields = line.split()
            rect = rect_of(fields[1:5])
            if "visible=1" in fields and "enabled=1" in fields and rect[2] - rect[0] != 550:
                time.sleep(0.5)  # its tree is filled
                return rect
        time.sleep(0.1)
    raise AssertionError("the folder browser did not come up")


def browse(wine, page, *steps):
    """Opens the folder browser and works it with the keyboard: each step is a key
    or ("type", text); the pointer stays over the browser, which gets the keys."""
    click_in(wine, BROWSE, page[:2])
    rect = folder_browser(wine)
    xdotool(wine, "mousemove", str((rect[0] + rect[2]) // 2), str((rect[1] + rect[3]) // 2))
    for step in steps:
        if isinstance(step, tuple):
            xdotool(wine, "type", "--delay", "15", step[1])
        else:
            xdotool(wine, "key", step)
        time.sleep(0.5)
    xdotool(wine, "mousemove", "5", "5")


@pytest.fixture
def unix_folders():
    """Two folders of the Linux file system, which Wine shows as "/" in the browser
    (drive Z:): a plain one, and one whose path leaves no room for "\\kelvor"."""
    base = f"kelvor-browse-{os.getpid()}-"
    plain = pathlib.Path("/tmp") / (base + "games")
    long = pathlib.Path("/tmp") / (base + "long-" + "x" * (250 - len(base) - 5))
    for folder in (plain, long):
        folder.mkdir(exist_ok=True)
    yield plain, long
    for folder in (plain, long):
        folder.rmdir()


def test_folder_browser_adds_the_folder_name_and_a_cancel_puts_back_the_stored_folder(wizard, unix_folders):
    wine = wizard
    plain, long = unix_folders
    installer, _, page = open_custom_page(wine)
    # The tree starts at the desktop; its first child is "/", the root of drive Z:.
    to_root = ("shift+Tab", "Down")
    browse(wine, page, *to_root, "Return")
    assert edit_text(wine) == "Z:\\kelvor"
    browse(wine, page, *to_root, "Right", ("type", "tmp"), "Right", ("type", plain.name), "Return")
    stored = "Z:\\tmp\\" + plain.name + "\\kelvor"
    assert edit_text(wine) == stored
    # 7 + 250 units fit a path; with "\\kelvor" they do not fit the install folder, and nothing is cut.
    assert len("Z:\\tmp\\" + long.name) == 257
    browse(wine, page, *to_root, "Right", ("type", "tmp"), "Right", ("type", long.name[:30]), "Return")
    answer(wine, 1, NO_FOLDER)
    assert edit_text(wine) == stored
    # Typed but not checked: a cancelled browser drops it for the stored folder.
    type_folder(wine, page, "C:\\typed")
    browse(wine, page, "Escape")
    assert edit_text(wine) == stored
    assert quit_from_custom_page(wine, installer, page) == 0


@pytest.fixture
def small_drive(wizard):
    """Drive L: on a tmpfs with less than the 22 MiB both checks ask for."""
    mount = wizard.prefix.parent / f"custom-page-drive-{os.getpid()}"
    mount.mkdir(exist_ok=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=21m", "tmpfs", str(mount)],
                      stderr=subprocess.DEVNULL).returncode != 0:
        mount.rmdir()
        pytest.skip("no tmpfs can be mounted here")
    link = wizard.prefix / "dosdevices" / "l:"
    link.unlink(missing_ok=True)
    link.symlink_to(mount)
    yield mount
    link.unlink(missing_ok=True)
    subprocess.run(["umount", "-l", str(mount)])  # the wineserver may still hold it open
    mount.rmdir()


def test_too_little_free_space_gets_each_ways_own_text(wizard, small_drive):
    wine = wizard
    installer, _, page = open_custom_page(wine)
    type_folder(wine, page, "L:\\games\\kelvor")
    click_in(wine, INSTALL, page[:2])
    answer(wine, 1, "磁盘空间不够\\n请选择其它安装路径\\n确保磁盘有42M的空间")
    press_enter(wine, page)
    answer(wine, 1, "磁盘空间不够\\n请选择其它安装路径\\n确保磁盘有22M的空间")
    assert [p.name for p in small_drive.iterdir()] == ["games"]  # the folder chain stays
    assert quit_from_custom_page(wine, installer, page) == 0


def test_a_double_click_on_the_change_folder_link_opens_one_custom_page(wizard):
    wine = wizard
    installer, welcome, controls = start_wizard(wine)
    left, top, right, bottom = controls["customInstall"][1]
    env = dict(os.environ, DISPLAY=wine.base_env["DISPLAY"])
    subprocess.run(["xdotool", "mousemove", str(welcome[0] + (left + right) // 2),
                    str(welcome[1] + (top + bottom) // 2), "click", "--repeat", "2", "--delay", "80", "1"],
                   env=env, check=True)
    page, _ = custom_page(wine)
    time.sleep(3)  # room for a second page to come up
    # "window L T R B visible=1 enabled=1 page=0 alpha=255": a dialog of the page's size without the page's mark.
    windows = [line.split() for line in peer(wine, "windows")[1]]
    custom_pages = [w for w in windows if w[5] == "visible=1" and w[7] == "page=0"
                    and (int(w[3]) - int(w[1]), int(w[4]) - int(w[2])) == (550, 400)]
    assert len(custom_pages) == 1, custom_pages
    assert quit_from_custom_page(wine, installer, page) == 0
