"""The interactive install: the wizard runs on a private display, is clicked
with xdotool at its controls' rectangles, photographed, and watched by a peer
program that finds the welcome page by its window property, as other
programs do. Judged by exit codes, files, registry values, the sample
programs' log and the pixels on the screen."""
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

import pytest
from PIL import Image, ImageDraw, ImageFont

from conftest import BUILD_DIR, INPUTS_SENT_AGAIN, INSTALLER, PROBE, SOURCE_DIR
from test_command_line_install import Sentinels, assert_payload

PEER = BUILD_DIR / "tests" / "e2e" / "wizard_peer.exe"
URL_OPENER = BUILD_DIR / "tests" / "e2e" / "url_opener.exe"
SAMPLE_CLIENT = BUILD_DIR / "sample-programs" / "kelvor.exe"
SKIN = SOURCE_DIR / "resources" / "skin"
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

RUN_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"
START_EVENT = "89226557_2014/3.8450.21830/2 startinstall"
CANCEL_EVENT = "89226557_2014/3.8450.21830/3 cancelinstall"
QUICK_EVENT = "89226557_2014/3.8450.21830/4 quickinstall"
SCREEN = (1024, 768)  # the display of the gui_wine fixture
DEFAULT_FOLDER = "C:\\Program Files (x86)\\kelvor"

# The welcome page's controls: window name -> (id, rectangle in the page).
CONTROLS = {
    "LOGO": (1000, (13, 13, 233, 48)),
    "NOTICE": (1000, (155, 97, 395, 170)),
    "PngButton": (2000, (174, 193, 378, 259)),
    "minisizeButton": (2001, (480, 13, 510, 33)),
    "closeButton": (2002, (510, 13, 540, 33)),
    "checkButton": (2004, (16, 368, 106, 385)),
    "protocol": (2005, (111, 368, 163, 385)),
    "customInstall": (2003, None),  # placed after the folder line
}
FOOTER_NOTE = (415, 370, 530, 385)
PANEL_PICTURE = 215  # the message dialogs' panel
FOOTER_CREDIT = (310, 370, 410, 385)

NOT_AGREED = "您未选择同意许可协议\\n请选择同意后才能安装"
NO_FOLDER = "安装路径不存在\\n请设置安装路径"
DISK_FULL = "磁盘空间不够\\n请选择其它安装路径\\n确保磁盘有20M的空间"
ALREADY_RUNNING = "凯沃安装程序已经在运行\\n只能运行一个"
CLIENT_QUESTION = "安装程序检测到凯沃正在运行\\n是否关闭程序继续安装？"

WM_LBUTTONUP = 0x0202
WM_CLOSE = 0x0010
WM_QUIT = 0x0012
WM_SHOWWINDOW = 0x0018


class Run:
    """A program started in the background in the display prefix; its output goes to a file."""

    def __init__(self, wine, program, *args, **env):
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["wine", str(program), *map(str, args)], env=wine.env(**env),
                                        stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.DEVNULL)

    def lines(self):
        self.output.seek(0)
        return self.output.read().decode("utf-8", errors="replace").splitlines()

    def wait(self, timeout=120):
        self.process.wait(timeout=timeout)
        return self.lines()


class Installer(Run):
    """installer.exe (or a test installer, in a subclass's program) run as another
    Windows program starts it, so that its exit code is the real one."""
    program = INSTALLER

    def __init__(self, wine, *args, **env):
        super().__init__(wine, PROBE, "run", wine.windows_path(self.program), *args, **env)

    def exit_code(self, timeout=120):
        return int(self.wait(timeout)[-1])

    def running(self):
        return self.process.poll() is None


def peer(wine, *args):
    result = wine.run(PEER, *args)
    if result.returncode not in (0, 1):  # Wine could not run it: its own words go with a failure's output
        print("peer", args, result.returncode, result.stderr.decode(errors="replace")[-3000:])
    return result.returncode, result.stdout.decode("utf-8").splitlines()


def rect_of(fields):
    return tuple(int(v) for v in fields)


def wait_page(wine, timeout_ms=60000):
    """The page's screen rectangle and its controls: name -> (id, rectangle in the page, visible)."""
    code, lines = peer(wine, "page", str(timeout_ms))
    assert code == 0, "the welcome page did not come up"
    page = rect_of(lines[0].split()[1:])
    controls = {}
    for line in lines[1:]:
        _, name, control_id, left, top, right, bottom, visible = line.split()
        controls[name] = (int(control_id), (int(left) - page[0], int(top) - page[1], int(right) - page[0],
                                            int(bottom) - page[1]), visible == "1")
    return page, controls


def wait_dialog(wine, timeout_ms=30000):
    """The visible quit question or message box: kind, text, screen rectangle, buttons id -> rectangle."""
    code, lines = peer(wine, "dialog", str(timeout_ms))
    if code != 0:
        screenshot(wine, "no-dialog")
    assert code == 0, "no dialog came up"
    kind, *rect = lines[0].split()[1:]
    text = lines[1][len("text "):] if len(lines) > 1 else ""
    buttons = {int(line.split()[1]): rect_of(line.split()[2:]) for line in lines[2:]}
    return kind, text, rect_of(rect), buttons


def page_state(wine):
    return peer(wine, "state")[1][0]


def click(wine, x, y):
    env = dict(os.environ, DISPLAY=wine.base_env["DISPLAY"])
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=env, check=True)
    subprocess.run(["xdotool", "mousemove", "5", "5"], env=env, check=True)  # away, so no hover lingers


def click_in(wine, rect, origin=(0, 0)):
    left, top, right, bottom = rect
    click(wine, origin[0] + (left + right) // 2, origin[1] + (top + bottom) // 2)


def click_control(wine, page, controls, name):
    click_in(wine, controls[name][1], page[:2])


class InputWatch:
    """The peer's message hook on a page's thread ("page", the welcome page, or
    "custom"): the clicks and keys the page took from its queue."""

    def __init__(self, wine, which, ms=30000):
        self.run = Run(wine, PEER, "watch-input", which, str(ms))
        for _ in range(300):
            lines = self.run.lines()
            if "watching" in lines:
                return
            if "none" in lines or self.run.process.poll() is not None:
                break
            time.sleep(0.1)
        self.stop()
        raise AssertionError(f"the peer could not watch the {which} page's input: {self.run.lines()}")

    def inputs(self):
        """[name, target, value] for each input taken, in order (wizard_peer.cpp's watch-input)."""
        return [line.split()[1:] for line in self.run.lines() if line.startswith("input ")]

    def took(self, expected):
        """Whether the page took a click (a button release on one of its controls) or the Enter key."""
        if expected == "click":
            return any(name == "lbuttonup" and target != "page" for name, target, _ in self.inputs())
        return any(name == "keydown" and value == "13" for name, _, value in self.inputs())

    def stop(self):
        if self.run.process.poll() is None:
            self.run.process.kill()
        self.run.process.wait(timeout=30)


def act_for_dialog(wine, act, page="page", expected="click"):
    """Does what brings up a dialog (expected: a "click" or the "enter" key on
    the page, "page" or "custom"). When no dialog came, the peer's hook tells
    whether the page took the input: then the page swallowed it, which fails;
    if it never arrived (Wine can lose a click or key on a window just
    uncovered, or right after the previous dialog left the screen), it is sent
    once more, and counted at the end of the run."""
    watch = InputWatch(wine, page)
    try:
        act()
        if peer(wine, "dialog", "10000")[0] == 0:
            return
        taken = watch.took(expected)
        seen = watch.inputs()
    finally:
        watch.stop()
    where = "the welcome page" if page == "page" else "the custom page"
    assert not taken, f"{where} took the {expected} and brought up no dialog: {seen}"
    test = os.environ.get("PYTEST_CURRENT_TEST", "?").rsplit(" ", 1)[0]
    INPUTS_SENT_AGAIN.append((test, f"{expected} on {where}"))
    print(f"e2e: the {expected} never reached {where}; sent again")
    act()


def click_for_dialog(wine, page, controls, name):
    act_for_dialog(wine, lambda: click_control(wine, page, controls, name))


def answer(wine, button_id, expected_text=None):
    kind, text, _, buttons = wait_dialog(wine)
    if expected_text is not None:
        assert text == expected_text
    click_in(wine, buttons[button_id])
    wait_until_dialog_left_the_screen(wine)
    return kind, text


def wait_until_dialog_left_the_screen(wine):
    """Wine keeps a closed dialog's X window on the screen for about two
    seconds, and a click there meanwhile is lost; Windows removes it at once.
    So the next click waits until no 300 x 150 window is left on the display."""
    env = dict(os.environ, DISPLAY=wine.base_env["DISPLAY"])
    for _ in range(100):
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
        if " 300x150+" not in tree:
            return
        time.sleep(0.1)


def screenshot(wine, name):
    path = pathlib.Path(tempfile.gettempdir()) / f"kelvor-wizard-{os.getpid()}-{name}.png"
    subprocess.run(["import", "-display", wine.base_env["DISPLAY"], "-window", "root", str(path)], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    picture = Image.open(path).convert("RGB")
    picture.load()
    return picture


def box_picture(wine, page, box, unlike=None):
    """The pixels of a control's rectangle; with unlike, once they differ from those (a
    click reaches the page a moment after xdotool has sent it)."""
    crop = (page[0] + box[0], page[1] + box[1], page[0] + box[2], page[1] + box[3])
    for _ in range(50):
        picture = screenshot(wine, "box").crop(crop).tobytes()
        if picture != unlike:
            break
        time.sleep(0.2)
    return picture


def measure(wine, text):
    code, lines = peer(wine, "measure", text)
    assert code == 0
    cx, cy = (int(v) for v in lines[0].split())
    return cx, cy


def shorten_for_display(text):
    """The page's rule, for the expectations: one more folder before the last component becomes "\\...\\"."""
    copy = text.replace("\\...\\", "\\", 1)
    last = copy.rfind("\\")
    if last <= 0:
        return None
    cut = copy.rfind("\\", 0, last)
    if cut < 0:
        return None
    return copy[:cut] + "\\...\\" + copy[last + 1:]


def shown_folder(wine, folder):
    """The folder text the page shows and its width."""
    text = folder
    width, height = measure(wine, text)
    while width > 300:
        shorter = shorten_for_display(text)
        if shorter is None:
            break
        text = shorter
        width, height = measure(wine, text)
    return text, width, height


def folder_line_rect(width, height):
    half = width // 2
    return (234 - half, 284, 235 + half, 284 + height)


def page_picture():
    return Image.open(SKIN / "201.png").convert("RGB")


def ink(screen, page, rect):
    """Pixels of the rectangle (page coordinates) that differ from the page picture."""
    background = page_picture()
    left, top, right, bottom = rect
    return {(x, y) for y in range(top, bottom) for x in range(left, right)
            if screen.getpixel((page[0] + x, page[1] + y)) != background.getpixel((x, y))}


def glyph_match(drawn, text, size=12):
    """How well ink drawn on the screen matches the text drawn with the CJK font itself (size: pixel height)."""
    reference = Image.new("L", (size * len(text) + 20, size + 18), 255)
    ImageDraw.Draw(reference).text((2, 2), text, font=ImageFont.truetype(CJK_FONT, size), fill=0)
    expected = {(x, y) for y in range(reference.height) for x in range(reference.width)
                if reference.getpixel((x, y)) < 150}

    def aligned(points):
        left, top = min(x for x, _ in points), min(y for _, y in points)
        return {(x - left, y - top) for x, y in points}

    def near_share(points, other):
        near = sum(1 for x, y in points if any((x + dx, y + dy) in other for dx in (-1, 0, 1) for dy in (-1, 0, 1)))
        return near / len(points)

    drawn, expected = aligned(drawn), aligned(expected)
    return min(near_share(drawn, expected), near_share(expected, drawn))


def start_wizard(wine, *args, **env):
    installer = Installer(wine, *args, **env)
    page, controls = wait_page(wine)
    return installer, page, controls


def quit_wizard(wine, installer, page, controls):
    click_control(wine, page, controls, "closeButton")
    answer(wine, 2)
    return installer.exit_code()


def test_welcome_page_shows_its_controls_background_and_folder_line(wizard):
    wine = wizard
    installer, page, controls = start_wizard(wine)
    width, height = page[2] - page[0], page[3] - page[1]
    assert (width, height) == (550, 400)
    assert page[:2] == ((SCREEN[0] - 550) // 2, (SCREEN[1] - 400) // 2)  # centred in the work area
    # Created in this order, then the hidden web page dialog (tests/e2e/test_verify_page.py).
    assert [name for name in controls] == list(CONTROLS) + ["kelvor_dlgj"]
    text, cx, cy = shown_folder(wine, DEFAULT_FOLDER)
    assert text == DEFAULT_FOLDER
    for name, (control_id, rect) in CONTROLS.items():
        if rect is None:
            rect = (cx // 2 + 244, 280, cx // 2 + 244 + 73, 304)  # 9 pixels right of the folder line
        assert controls[name] == (control_id, rect, True), name
    assert page_state(wine).startswith("page visible=1 iconic=0 alpha=255")

    screen = screenshot(wine, "welcome")
    background = page_picture()
    # The page picture everywhere but under the controls and the three lines of text.
    line = folder_line_rect(cx, cy)
    covered = [rect for _, rect, visible in controls.values() if visible] + [line, FOOTER_NOTE, FOOTER_CREDIT]
    differing = [(x, y) for y in range(0, 400, 3) for x in range(0, 550, 3)
                 if not any(l <= x < r and t <= y < b for l, t, r, b in covered)
                 and screen.getpixel((page[0] + x, page[1] + y)) != background.getpixel((x, y))]
    assert differing == []
    # The folder line: grey text centred on x = 234.5 within its rectangle, and it reads as the folder.
    drawn = ink(screen, page, (line[0] - 20, 278, line[2] + 8, 306))
    assert drawn and all(line[0] <= x < line[2] and line[1] <= y < line[3] for x, y in drawn)
    left, right = min(x for x, _ in drawn), max(x for x, _ in drawn)
    assert abs((left + right) / 2 - 234.5) <= 3 and right - left + 1 >= cx - 6
    assert min((screen.getpixel((page[0] + x, page[1] + y)) for x, y in drawn), key=sum) == (122, 122, 122)
    assert glyph_match(drawn, text) > 0.75
    # Both footer lines are drawn inside their own rectangles.
    assert ink(screen, page, FOOTER_NOTE) and ink(screen, page, FOOTER_CREDIT)
    assert not ink(screen, page, (FOOTER_CREDIT[2], 366, FOOTER_NOTE[0], 390))
    screen.crop(page).save(pathlib.Path(tempfile.gettempdir()) / f"kelvor-welcome-{os.getpid()}.png")

    assert quit_wizard(wine, installer, page, controls) == 0


def test_cleared_licence_box_stops_both_ways_on_with_the_agreement_message(wizard, folder, install_location):
    wine = wizard
    install_location(folder)
    installer, page, controls = start_wizard(wine)
    box = controls["checkButton"][1]
    ticked = box_picture(wine, page, box)
    click_control(wine, page, controls, "checkButton")
    cleared = box_picture(wine, page, box, unlike=ticked)
    assert cleared != ticked

    for name in ("PngButton", "customInstall"):
        click_control(wine, page, controls, name)
        assert answer(wine, 1) == ("common", NOT_AGREED)
        time.sleep(0.5)
        assert page_state(wine).startswith("page visible=1 iconic=0 alpha=255")
    assert not wine.unix_path(folder).exists()
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]

    # Ticked again, the box looks as it did at the start.
    click_control(wine, page, controls, "checkButton")
    again = box_picture(wine, page, box, unlike=cleared)
    green = [i for i in range(0, len(ticked), 3) if ticked[i + 1] > ticked[i] + 40]
    assert green and all(again[i:i + 3] == ticked[i:i + 3] for i in green)
    assert quit_wizard(wine, installer, page, controls) == 0
    assert not wine.unix_path(folder).exists()


def test_confirmed_quit_ends_with_exit_code_zero_and_reports_the_cancel(wizard, folder, install_location):
    wine = wizard
    install_location(folder)
    installer, page, controls = start_wizard(wine)
    listener = Run(wine, PEER, "listen", "60000")
    time.sleep(2)
    assert "listening" in listener.lines()

    # Continue first: nothing changes.
    click_control(wine, page, controls, "closeButton")
    kind, text, rect, buttons = wait_dialog(wine)
    assert kind == "quit" and sorted(buttons) == [1, 2]
    assert rect[:2] == (page[0] + 125, page[1] + 125)  # centred on the page
    click_in(wine, buttons[1])
    wait_until_dialog_left_the_screen(wine)
    assert installer.running()
    assert page_state(wine).startswith("page visible=1 iconic=0 alpha=255")
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]

    click_control(wine, page, controls, "closeButton")
    answer(wine, 2)
    assert installer.exit_code() == 0
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT, CANCEL_EVENT]
    notices = [line.split()[:2] for line in listener.wait(30)[1:]]
    assert notices == [["progress", "-100"]]  # subscribed twice, told once
    assert not wine.unix_path(folder).exists()
    assert wine.payload_program_lines() == []


def test_wm_close_asks_the_quit_question_too(wizard):
    wine = wizard
    installer, page, controls = start_wizard(wine)
    assert peer(wine, "post", str(WM_CLOSE), "0", "0")[0] == 0
    assert answer(wine, 2)[0] == "quit"
    assert installer.exit_code() == 0


def test_a_second_interactive_start_shows_the_single_instance_message_and_exits_with_2(wizard):
    wine = wizard
    first, page, controls = start_wizard(wine)
    second = Installer(wine)
    kind, text, rect, buttons = wait_dialog(wine)
    assert (kind, text, sorted(buttons)) == ("common", ALREADY_RUNNING, [1])
    time.sleep(1)
    assert second.running()  # until its button is pressed
    click_in(wine, buttons[1])
    assert second.exit_code() == 2
    wait_until_dialog_left_the_screen(wine)
    assert first.running() and page_state(wine).startswith("page visible=1")
    # Only the first run reported a start.
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]
    assert quit_wizard(wine, first, page, controls) == 0


def test_running_sample_client_is_asked_to_close_before_the_page_shows(wizard):
    wine = wizard
    client = Run(wine, SAMPLE_CLIENT, KELVOR_SAMPLE_CLIENT_LIFETIME_MS="60000")
    for _ in range(100):
        if wine.program_lines("kelvor.exe"):
            break
        time.sleep(0.1)
    time.sleep(1)  # its window and marks
    installer = Installer(wine)
    kind, text, _, buttons = wait_dialog(wine)
    assert (kind, text, sorted(buttons)) == ("common", CLIENT_QUESTION, [1, 2])
    assert page_state(wine) == "none"  # the page is not up yet (nor marked)
    click_in(wine, buttons[1])
    wait_until_dialog_left_the_screen(wine)
    client.process.wait(timeout=20)  # the client took the close request and ended
    page, controls = wait_page(wine)
    assert quit_wizard(wine, installer, page, controls) == 0


def stand_in_client(wine):
    """The peer standing in for a running client with both window marks, once it
    says they are set (or after ten seconds); it ends by itself after a minute."""
    client = Run(wine, PEER, "client", "60000")
    for _ in range(100):
        if "ready" in client.lines():
            break
        time.sleep(0.1)
    return client


def test_close_request_is_wm_close_with_wparam_1_to_both_client_windows(wizard):
    wine = wizard
    client = stand_in_client(wine)
    installer = Installer(wine)
    answer(wine, 1, CLIENT_QUESTION)
    assert client.wait(30)[1:] == ["close main 1 0", "close second 1 0"]
    page, controls = wait_page(wine)
    assert quit_wizard(wine, installer, page, controls) == 0


def test_refusing_to_close_the_client_ends_the_run_before_the_page(wizard):
    wine = wizard
    client = stand_in_client(wine)
    installer = Installer(wine)
    answer(wine, 2, CLIENT_QUESTION)
    assert installer.exit_code() == 0
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT, CANCEL_EVENT]
    assert client.process.poll() is None
    assert client.lines() == ["ready"]  # no close request


def test_earlier_install_location_is_shown_and_a_long_folder_is_shortened(wizard, install_location):
    wine = wizard
    for folder in ("D:\\Games\\凯沃", "C:\\Program Files (x86)\\Network Tools\\Game Accelerators\\凯沃 游戏加速\\kelvor"):
        install_location(folder)
        installer, page, controls = start_wizard(wine)
        text, cx, cy = shown_folder(wine, folder)
        assert (text == folder) == (measure(wine, folder)[0] <= 300)
        assert controls["customInstall"][1][0] == cx // 2 + 244
        screen = screenshot(wine, "folder")
        line = folder_line_rect(cx, cy)
        drawn = ink(screen, page, (line[0] - 20, 278, line[2] + 8, 306))
        assert glyph_match(drawn, text) > 0.75, text
        if text != folder:
            assert "\\...\\" in text and cx <= 300
            assert glyph_match(drawn, text) > glyph_match(drawn, folder[:len(text)])
        assert quit_wizard(wine, installer, page, controls) == 0


@pytest.mark.parametrize("location, message", [
    ("\\\\server\\share\\kelvor", NO_FOLDER),
    ("kelvor", DISK_FULL),             # no drive: its free space cannot be read
    ("", NO_FOLDER),
    ("Q:\\no drive\\kelvor", NO_FOLDER),
    ("{file}\\kelvor", NO_FOLDER),     # a file stands where a folder must be made
    ("C:\\" + "x" * 225, NO_FOLDER),  # no room left for the payload's paths
], ids=["unc", "relative", "empty", "missing-drive", "file-in-the-way", "too-long-for-the-payload"])
def test_unusable_folders_get_their_message_and_the_page_stays_usable(wizard, folder, install_location,
                                                                      location, message):
    wine = wizard
    blocker = wine.unix_path(folder)
    blocker.parent.mkdir(parents=True, exist_ok=True)
    blocker.write_bytes(b"not a folder")
    install_location(location.format(file=folder))
    installer, page, controls = start_wizard(wine)
    for _ in range(2):  # the page stays as it was: the same again
        click_for_dialog(wine, page, controls, "PngButton")
        assert answer(wine, 1) == ("common", message)
        time.sleep(0.5)
        assert page_state(wine).startswith("page visible=1 iconic=0 alpha=255")
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]
    assert quit_wizard(wine, installer, page, controls) == 0
    assert blocker.read_bytes() == b"not a folder"
    assert not wine.unix_path("C:\\" + "x" * 225).exists()  # nothing is made for a refused folder


def test_clicks_with_another_wparam_or_an_unknown_id_do_nothing(wizard):
    wine = wizard
    installer, page, controls = start_wizard(wine)
    for wparam, lparam in (("1", "2002"), ("8", "2002"), ("0", "2006"), ("0", "1000"), ("0", "2004"), ("0", "-2002")):
        assert peer(wine, "post", str(WM_LBUTTONUP), wparam, lparam)[0] == 0
    assert peer(wine, "no-dialog", "2000")[0] == 0
    assert page_state(wine).startswith("page visible=1 iconic=0 alpha=255")
    # The same message with wParam 0 and the close button's id is a click.
    assert peer(wine, "post", str(WM_LBUTTONUP), "0", "2002")[0] == 0
    assert answer(wine, 2)[0] == "quit"
    assert installer.exit_code() == 0


def test_change_folder_link_fades_the_page_out_and_back_in(wizard):
    # The link's page comes up where the welcome page stood; its back button
    # brings the welcome page back there.
    wine = wizard
    installer, page, controls = start_wizard(wine)
    watcher = Run(wine, PEER, "watch", "12000")
    time.sleep(1.5)
    click_control(wine, page, controls, "customInstall")
    code, lines = peer(wine, "custom", "30000")
    assert code == 0 and rect_of(lines[0].split()[1:]) == page
    click_in(wine, (20, 360, 70, 384), page[:2])  # "backButton"
    states = []  # (visible, alpha) in the order seen
    for line in watcher.wait(30):
        if line.startswith("visible="):
            fields = dict(field.split("=") for field in line.split())
            states.append((fields["visible"] == "1", int(fields["alpha"])))
    hidden = states.index((False, 0))
    fading_out = [alpha for visible, alpha in states[:hidden] if visible]
    fading_in = [alpha for visible, alpha in states[hidden:] if visible]
    assert fading_out[0] == 255 and fading_out == sorted(fading_out, reverse=True) and len(fading_out) > 2
    assert fading_in[0] == 0 and fading_in == sorted(fading_in) and fading_in[-1] == 255 and len(fading_in) > 2
    assert wait_page(wine)[0] == page
    assert quit_wizard(wine, installer, page, controls) == 0


def test_back_from_the_custom_page_moves_the_page_there_and_fades_it_in(wizard):
    wine = wizard
    installer, page, controls = start_wizard(wine)
    # SHOW_FROM_CUSTOM_PAGE: WM_SHOWWINDOW with wParam 50000, lParam x << 16 | y.
    assert peer(wine, "post", str(WM_SHOWWINDOW), "50000", str(100 << 16 | 50))[0] == 0
    moved, moved_controls = wait_page(wine)
    assert moved == (100, 50, 650, 450) and moved_controls == controls
    assert quit_wizard(wine, installer, moved, moved_controls) == 0


def test_a_message_loop_ended_from_outside_ends_the_run_with_code_two(wizard):
    # WM_QUIT ends the UI thread's loop while the welcome page and its
    # controls still exist: they are torn down with the run, without an abort.
    wine = wizard
    installer, page, controls = start_wizard(wine)
    assert peer(wine, "post", str(WM_QUIT), "0", "0")[0] == 0
    assert installer.exit_code(timeout=30) == 2


def test_minimise_button_minimises_the_page(wizard):
    wine = wizard
    installer, page, controls = start_wizard(wine)
    click_control(wine, page, controls, "minisizeButton")
    time.sleep(1)
    assert " iconic=1 " in page_state(wine)
    assert peer(wine, "post", str(WM_CLOSE), "0", "0")[0] == 0
    answer(wine, 2)
    assert installer.exit_code() == 0


def test_licence_link_opens_the_licence_page_with_the_shell(wizard):
    # The test prefix's handler of http addresses logs what it is given.
    wine = wizard
    command = f'"{wine.windows_path(URL_OPENER)}" "%1"'
    key = "HKCR\\http\\shell\\open\\command"
    before = wine.reg("query", key, "/ve").stdout
    assert wine.reg("add", key, "/ve", "/d", command, "/f").returncode == 0
    try:
        installer, page, controls = start_wizard(wine)
        click_control(wine, page, controls, "protocol")
        for _ in range(100):
            if wine.program_lines("url_opener"):
                break
            time.sleep(0.1)
        assert wine.program_lines("url_opener") == ["url_opener http://www.example.com/html/userduty.htm"]
        assert page_state(wine).startswith("page visible=1 iconic=0 alpha=255")
        assert quit_wizard(wine, installer, page, controls) == 0
    finally:
        old = [line for line in before.decode(errors="replace").splitlines() if "REG_SZ" in line]
        if old:
            wine.reg("add", key, "/ve", "/d", old[0].split("REG_SZ", 1)[1].strip(), "/f")


def test_express_install_installs_into_the_shown_folder_and_ends_with_exit_code_zero(wizard, folder,
                                                                                      install_location):
    wine = wizard
    install_location(folder)
    installer, page, controls = start_wizard(wine)
    listener = Run(wine, PEER, "listen", "120000")
    time.sleep(2)
    click_control(wine, page, controls, "PngButton")
    assert installer.exit_code(timeout=180) == 0
    assert_payload(wine.unix_path(folder))
    events = [line.split(" ", 1)[1] for line in wine.reporter_lines()]
    assert events == [START_EVENT, QUICK_EVENT]
    # A quick install never registers the client to start with Windows.
    assert wine.run(PROBE, "reg32", RUN_KEY, "kelvor").returncode != 0
    for _ in range(100):
        if wine.program_lines("kelvor.exe"):
            break
        time.sleep(0.1)
    assert [line.split(" ", 1)[0] for line in wine.program_lines("kelvor.exe")] == ["kelvor.exe"]
    notices = [line.split()[1:] for line in listener.wait(30) if line.startswith("progress ")]
    progress = [int(value) for value, _ in notices]
    assert progress[0] == 0 and progress[-1] == 100 and progress == sorted(progress)
    # The page paces itself: one step per tick, so the values climb through
    # 94 (where a slow worker would hold the bar) in small steps to 100. The
    # real worker is done long before the page gets there; the hold itself is
    # shown by the progress page's own test with a worker that is held back.
    assert set(progress) == set(range(0, 101)), notices
    assert int(notices[-1][1]) - int(notices[0][1]) > 5000, notices
    # Never held, the page completes on its 304th tick: 0 at set-up, one
    # percentage per tick (the completion tick's own included), then 100.
    assert len(progress) == 1 + 304 + 1 and progress[-6:] == [100] * 6, notices


def test_a_folder_the_install_refuses_is_told_and_ends_the_run_with_one(wizard, folder, install_location, tmp_path):
    # The page takes the folder, which exists; the install refuses it, since it
    # is a link (Wine's stand-in for a junction) to another program's folder
    # with a client file of its own. The progress page tells it as the welcome
    # page tells a folder it cannot use, the listeners hear the install was
    # abandoned, and the run ends with 1: no finish notice, no client started,
    # and nothing more looked for there: the refusal stays the install log's last line.
    wine = wizard
    other = tmp_path / "otherapp"
    other.mkdir()
    shutil.copy(SAMPLE_CLIENT, other / "kelvor.exe")
    link = wine.unix_path(folder)
    link.parent.mkdir(parents=True, exist_ok=True)
    os.symlink(other, link)
    install_location(folder)
    wine.clear_install_log()
    try:
        installer, page, controls = start_wizard(wine)
        listener = Run(wine, PEER, "listen", "120000")
        time.sleep(2)
        click_control(wine, page, controls, "PngButton")
        assert answer(wine, 1) == ("common", NO_FOLDER)
        assert installer.exit_code(timeout=180) == 1
        time.sleep(2)  # room for a client that should not have been started to show itself
    finally:
        os.unlink(link)
    progress = [int(line.split()[1]) for line in listener.wait(30) if line.startswith("progress ")]
    assert progress[0] == 0 and progress[-1] == -100 and 100 not in progress, progress
    assert sorted(os.listdir(other)) == ["kelvor.exe"]
    assert wine.program_lines("kelvor.exe") == []
    assert wine.install_log().endswith(f"{folder}   5\r\n".encode("gbk")), wine.install_log()


def dialog_matches_its_skin(screen, rect, buttons, text_box):
    """Share of the dialog's pixels, away from its texts, that show the panel
    picture and the buttons' normal faces laid over it, and the ink in text_box."""
    panel = Image.open(SKIN / f"{PANEL_PICTURE}.png").convert("RGBA")
    expected = Image.new("RGBA", panel.size, (0, 0, 0, 0))
    expected.alpha_composite(panel)
    for picture, (left, top, right, bottom) in buttons:
        strip = Image.open(SKIN / f"{picture}.png").convert("RGBA")
        expected.alpha_composite(strip.crop((0, 0, right - left, bottom - top)), (left, top))
    shown = screen.crop(rect).convert("RGBA")
    title = (0, 0, 120, 30)  # the caption text of the panel sits in the picture itself
    compared = same = 0
    for y in range(0, 150):
        for x in range(0, 300):
            if expected.getpixel((x, y))[3] != 255:
                continue  # the rounded corners show what lies behind the dialog
            inside = lambda box: box[0] <= x < box[2] and box[1] <= y < box[3]
            if inside(text_box) or inside(title):
                continue
            compared += 1
            a, b = expected.getpixel((x, y)), shown.getpixel((x, y))
            same += all(abs(a[i] - b[i]) <= 8 for i in range(3))
    text = [shown.getpixel((x, y)) for y in range(text_box[1], text_box[3]) for x in range(text_box[0], text_box[2])
            if shown.getpixel((x, y))[:3] != expected.getpixel((x, y))[:3]]
    return same / compared, text


def check_dialog_picture_and_close_it(wine, name, rect, buttons, skin_buttons, text_box, least_ink):
    """Photographs the dialog once it has painted: its panel and buttons' faces
    as the skin draws them and at least least_ink pixels of text drawn in the
    panel's green (more green than red or blue); then clicks its button 1."""
    time.sleep(1)  # the last paint
    share, ink_pixels = dialog_matches_its_skin(screenshot(wine, name), rect, skin_buttons, text_box)
    assert share > 0.97
    assert len(ink_pixels) > least_ink
    assert sum(p[1] > p[0] and p[1] > p[2] for p in ink_pixels) > 0.8 * len(ink_pixels)
    click_in(wine, buttons[1])
    wait_until_dialog_left_the_screen(wine)


def test_quit_question_and_message_box_show_their_panel_buttons_and_text(wizard):
    wine = wizard
    installer, page, controls = start_wizard(wine)
    click_control(wine, page, controls, "closeButton")
    kind, _, rect, buttons = wait_dialog(wine)
    assert kind == "quit"
    check_dialog_picture_and_close_it(wine, "quit", rect, buttons,
                                      [(217, (70, 80, 142, 106)), (216, (160, 80, 232, 106))], (30, 25, 270, 70), 150)

    click_control(wine, page, controls, "checkButton")
    time.sleep(0.5)
    click_control(wine, page, controls, "PngButton")
    kind, text, rect, buttons = wait_dialog(wine)
    assert (kind, text) == ("common", NOT_AGREED)
    check_dialog_picture_and_close_it(wine, "message", rect, buttons, [(230, (114, 100, 186, 126))], (30, 25, 270, 90),
                                      300)
    assert quit_wizard(wine, installer, page, controls) == 0


@pytest.mark.parametrize("location", ["C:\\", "c:"], ids=["root", "bare-drive"])
def test_an_earlier_install_in_a_drive_root_is_not_proposed_again(wizard, install_location, location):
    wine = wizard
    install_location(location)
    default = wine.unix_path(DEFAULT_FOLDER)
    shutil.rmtree(default, ignore_errors=True)
    sentinels = Sentinels(wine.unix_path("C:\\"))
    try:
        installer, page, controls = start_wizard(wine)
        # The default folder is proposed instead: the express install goes there.
        click_control(wine, page, controls, "PngButton")
        assert installer.exit_code(timeout=180) == 0
        assert_payload(default)
        sentinels.assert_untouched()
    finally:
        sentinels.remove()
        shutil.rmtree(default, ignore_errors=True)


def test_a_click_after_a_confirmed_quit_starts_no_install(wizard, folder, install_location):
    wine = wizard
    install_location(folder)
    installer, page, controls = start_wizard(wine)
    watch = InputWatch(wine, "page")
    express = controls["PngButton"][0]
    click_control(wine, page, controls, "closeButton")
    _, _, _, buttons = wait_dialog(wine)
    # The express button's click, posted while the page fades out of the run.
    poster = Run(wine, PEER, "post-fading", str(WM_LBUTTONUP), "0", str(express), "30000")
    for _ in range(300):
        if "waiting" in poster.lines():
            break
        time.sleep(0.1)
    click_in(wine, buttons[2])  # quit
    assert poster.wait(60)[-1].startswith("posted alpha="), poster.lines()
    assert installer.exit_code() == 0
    # The page took the click from its queue before it ended, and refused it.
    time.sleep(1)
    taken = watch.inputs()
    watch.stop()
    assert ["lbuttonup", "page", str(express)] in taken, taken
    events = [line.split(" ", 1)[1] for line in wine.reporter_lines()]
    assert events == [START_EVENT, CANCEL_EVENT]
    assert not wine.unix_path(folder).exists()


def assert_express_install_finishes_unasked(wine, installer, folder):
    """A close request posted during an express install changed nothing: no quit
    question came up (if one did, confirming it would end the run halfway), and
    the install finished with every file and its two reported events."""
    code, lines = peer(wine, "dialog", "3000")
    if code == 0 and lines[0].split()[1] == "quit":
        _, _, _, buttons = wait_dialog(wine)
        click_in(wine, buttons[2])
        pytest.fail("the quit question came up during the install")
    assert installer.exit_code(timeout=180) == 0
    assert_payload(wine.unix_path(folder))
    events = [line.split(" ", 1)[1] for line in wine.reporter_lines()]
    assert events == [START_EVENT, QUICK_EVENT]


def test_a_close_request_during_an_express_install_leaves_the_install_to_finish(wizard, folder, install_location):
    wine = wizard
    install_location(folder)
    installer, page, controls = start_wizard(wine)
    click_control(wine, page, controls, "PngButton")
    time.sleep(1)
    assert peer(wine, "post", str(WM_CLOSE), "0", "0")[0] == 0  # to the hidden welcome page
    assert_express_install_finishes_unasked(wine, installer, folder)
