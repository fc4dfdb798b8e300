"""The uninstaller "Uninstall.exe" of an installed client: what it removes,
what it leaves, the commands it runs, and its question, seen from outside
as a user or another program would."""
import shutil
import subprocess
import tempfile
import time

import pytest

from conftest import BUILD_DIR, PROBE, payload_table
from test_child_programs import pending_deletions
from test_wizard import click_control, start_wizard
from test_install_records import (DESKTOP_LINK, ENTRY, GROUP, PINNED_LINK, QUICK_LINK, probe, reg_value,
                                  shell_verbs, uninstall_data, verbs)

TAG = "89226557_2014/3.8450.21830"
RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\"
PRODUCT_KEY = "SOFTWARE\\tarbe\\kelvor"
MAKER_KEY = "SOFTWARE\\tarbe"
UNINSTALLER = BUILD_DIR / "sample-programs" / "uninstall.exe"
NOT_REMOVED = 3  # no readable uninstall data
DECLINED = 2
CLIENT_STILL_RUNNING = 4


def run_uninstaller(wine, folder, *args, **env):
    """Runs the installed uninstaller by its Windows path, as the uninstall entry does; its exit code."""
    result = wine.run(PROBE, "run", folder + "\\Uninstall.exe", *args, **env)
    return int(result.stdout.decode().split()[-1])


def wait_until_gone(path, seconds=20):
    """The temporary copy deletes the uninstaller in the folder right after the first run has ended.
    (On disk it keeps the payload entry's name, "uninstall.exe"; Windows names ignore letter case.)"""
    deadline = time.monotonic() + seconds
    while path.exists() and time.monotonic() < deadline:
        time.sleep(0.2)
    return not path.exists()


def has_key(wine, key):
    return probe(wine, "haskey32", key)[1] == ["1"]


@pytest.fixture
def installed(wine, fresh_folder):
    """A command-line install with a user's own file in it and the Run value
    an auto-start install writes."""
    assert wine.install("/s", "x", fresh_folder) == 2
    (wine.unix_path(fresh_folder) / "我的笔记.txt").write_text("mine")
    assert probe(wine, "regset32", RUN_KEY, "kelvor", f'"{fresh_folder}\\kelvor.exe"')[0] == 0
    wine.clear_sample_log()
    yield fresh_folder
    # Other tests expect a command-line install to find no Run value.
    wine.reg("delete", "HKLM\\" + RUN_KEY.rstrip("\\"), "/v", "kelvor", "/f", "/reg:32")


def assert_nothing_removed(wine, folder):
    unix = wine.unix_path(folder)
    assert (unix / "kelvor.exe").exists() and (unix / "uninstall.exe").exists()
    assert has_key(wine, ENTRY) and has_key(wine, PRODUCT_KEY)
    assert wine.unix_path(DESKTOP_LINK).exists() and wine.unix_path(GROUP).exists()
    assert wine.program_lines("VersionCollect.exe") == []


def assert_all_removed(wine, installed, own_files):
    folder = wine.unix_path(installed)
    assert wait_until_gone(folder / "uninstall.exe")
    left = [name for _, name, _ in payload_table() if (folder / name).exists()]
    assert left == []
    if own_files:
        assert sorted(p.name for p in folder.iterdir()) == own_files  # the folder stays with them
    else:
        assert not folder.exists()
    for path in (GROUP, QUICK_LINK, PINNED_LINK, DESKTOP_LINK):
        assert not wine.unix_path(path).exists(), path
    for key in (ENTRY, PRODUCT_KEY, MAKER_KEY):  # the maker's key held nothing else
        assert not has_key(wine, key), key
    assert reg_value(wine, RUN_KEY, "kelvor") is None


def test_quiet_uninstall_removes_what_the_install_left_and_keeps_the_users_file(wine, installed):
    pending_before = pending_deletions(wine)
    assert run_uninstaller(wine, installed, "-s") == 0
    assert_all_removed(wine, installed, ["我的笔记.txt"])

    # Record 0 is reported as the uninstall event, records 1 to 4 run from the folder.
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [TAG + " uninstall"]
    # The client the install started at its end logs whenever it gets going: not part of the uninstall.
    ran = [line for line in wine.payload_program_lines() if not line.startswith("kelvor.exe ")]
    assert ran == [f"VersionCollect.exe {TAG} uninstall", "ZIDuver.exe uninstall_icon",
                                            "ZIDuver64.exe uninstall_icon"]
    # The temporary copy that did the work goes at the next restart, and after
    # it the folder of its own it ran from, which only administrators can write:
    # no program outlives the copy to delete it, and a running program's file
    # cannot be deleted. Nothing else waits for the restart (the reporter's
    # copy was deleted as soon as the reporter had ended).
    pending = [line.strip() for line in pending_deletions(wine)]
    copies = [k for k, line in enumerate(pending) if "\\Kun" in line and line.endswith(".tmp")]
    assert copies, pending
    copy_folder = pending[copies[-1]].rsplit("\\", 1)[0]
    assert "\\temp\\kelvor-" in copy_folder.lower(), copy_folder
    assert copy_folder in pending[copies[-1] + 1:], pending
    before = {line.strip() for line in pending_before}
    assert {line for line in pending if line and line not in before} == {pending[copies[-1]], copy_folder}


@pytest.mark.parametrize("version, unpinned", [("win7", True), ("win10", False)])
def test_the_uninstaller_unpins_only_where_windows_has_the_pin_verbs(wine, installed, shell_verbs, version, unpinned):
    # What an install on Windows 7 leaves: the Quick Launch shortcut and its pinned copy.
    if not wine.unix_path(PINNED_LINK).exists():
        shutil.copy(wine.unix_path(QUICK_LINK), wine.unix_path(PINNED_LINK))
    wine.reg("add", "HKCU\\Software\\Wine", "/v", "Version", "/d", version, "/f")
    assert run_uninstaller(wine, installed, "-s") == 0
    expected = sorted([f"verb taskbarunpin {QUICK_LINK}", f"verb taskbarunpin {PINNED_LINK}"]) if unpinned else []
    assert verbs(wine, len(expected)) == expected
    # Windows 10 has no verbs, but the files go there too.
    for path in (QUICK_LINK, PINNED_LINK):
        assert not wine.unix_path(path).exists(), path


def test_stale_entries_leave_what_is_of_the_other_kind_at_their_names(wine, installed):
    # "ver" and "hconn" are file entries of the stale list, "linkicons/" a
    # folder entry: folders of the user's at the first two names and a file at
    # the third are not the entries, and stay through a reinstall and the uninstall.
    folder = wine.unix_path(installed)
    theirs = {"ver/notes.txt": b"a folder named like a file entry", "hconn/deep/x.bin": b"another",
              "linkicons": b"a file named like a folder entry"}
    for name, data in theirs.items():
        path = folder.joinpath(*name.split("/"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    assert wine.install("/s", "x", installed) == 2
    for name, data in theirs.items():
        assert folder.joinpath(*name.split("/")).read_bytes() == data, name
    assert (folder / "uninstall.dat").is_file()  # the install went on

    assert run_uninstaller(wine, installed, "-s") == 0
    assert wait_until_gone(folder / "uninstall.exe")
    for name, data in theirs.items():
        assert folder.joinpath(*name.split("/")).read_bytes() == data, name
    assert sorted(p.name for p in folder.iterdir()) == ["hconn", "linkicons", "ver", "我的笔记.txt"]


def test_a_run_value_of_another_folder_and_other_products_of_the_maker_stay(wine, installed):
    other = '"C:\\elsewhere\\kelvor.exe"'
    assert probe(wine, "regset32", RUN_KEY, "kelvor", other)[0] == 0
    assert probe(wine, "regset32", MAKER_KEY + "\\other", "path", "x")[0] == 0
    try:
        assert run_uninstaller(wine, installed, "-s") == 0
        assert reg_value(wine, RUN_KEY, "kelvor")[2] == other
        assert has_key(wine, MAKER_KEY + "\\other") and not has_key(wine, PRODUCT_KEY)
    finally:
        probe(wine, "regdel32", MAKER_KEY + "\\other")


def test_a_reinstall_after_the_uninstall_installs_completely(wine, installed):
    assert run_uninstaller(wine, installed, "-s") == 0
    assert wait_until_gone(wine.unix_path(installed) / "uninstall.exe")
    assert wine.install("/s", "x", installed) == 2
    folder = wine.unix_path(installed)
    for index, name, source in payload_table():
        expected = source.read_bytes() if source else b""
        assert (folder / name).read_bytes() == expected, name
    assert (folder / "uninstall.dat").read_bytes() == uninstall_data()
    assert has_key(wine, ENTRY) and wine.unix_path(GROUP + "\\卸载 凯沃.lnk").exists()


@pytest.mark.parametrize("data_file", ["missing", "restored"])
def test_a_second_quiet_uninstall_is_harmless(wine, installed, data_file):
    assert run_uninstaller(wine, installed, "-s") == 0
    folder = wine.unix_path(installed)
    assert wait_until_gone(folder / "uninstall.exe")
    shutil.copyfile(UNINSTALLER, folder / "uninstall.exe")  # as if the user had kept a copy
    if data_file == "restored":
        (folder / "uninstall.dat").write_bytes(uninstall_data())
    wine.clear_install_log()

    code = run_uninstaller(wine, installed, "-s")
    if data_file == "missing":
        assert code == NOT_REMOVED
        assert f"{installed}\\uninstall.dat" in wine.install_log().decode("gbk")
        assert (folder / "uninstall.exe").exists()
    else:
        assert code == 0  # nothing left to remove is no failure
        assert wait_until_gone(folder / "uninstall.exe")
    assert (folder / "我的笔记.txt").read_text() == "mine"


def data_file_with(field_texts):
    """An uninstall.dat in the install's layout with some fields replaced."""
    data = bytearray(uninstall_data())
    for offset, text in field_texts.items():
        size = 64 if offset == 0 else 128
        data[offset:offset + size] = text.encode("gbk").ljust(size, b"\0")
    return bytes(data)


@pytest.mark.parametrize("data", [
    None,                                                  # missing
    uninstall_data()[:100],                                # cut inside the product name
    uninstall_data() + b"x",                               # a partial record
    data_file_with({0: "..\\..\\victim.lnk"}),             # a shortcut outside the desktop
    data_file_with({64: "..\\..\\SOFTWARE"}),              # a product name that is a path
    data_file_with({320: "..\\evil.exe uninstall"}),       # a program outside the install folder
], ids=["missing", "short", "partial-record", "shortcut-path", "product-path", "command-path"])
def test_a_missing_or_malformed_data_file_removes_nothing(wine, installed, data):
    path = wine.unix_path(installed) / "uninstall.dat"
    if data is None:
        path.unlink()
    else:
        path.write_bytes(data)
    assert run_uninstaller(wine, installed, "-s") == NOT_REMOVED
    assert_nothing_removed(wine, installed)


def find_visible_window(display, seconds=30):
    """The first visible top-level window on the display with a size, as (x, y, width, height)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env={"DISPLAY": display},
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
        for window in found:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env={"DISPLAY": display},
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
            values = dict(line.split("=", 1) for line in geometry.split())
            if values.get("WIDTH") == "300" and values.get("HEIGHT") == "150":
                return int(values["X"]), int(values["Y"])
        time.sleep(0.3)
    return None


def test_the_question_comes_first_and_no_removes_nothing(gui_wine, fresh_folder):
    wine = gui_wine
    assert wine.install("/s", "x", fresh_folder) == 2
    wine.clear_sample_log()
    display = wine.base_env["DISPLAY"]
    uninstaller = subprocess.Popen(["wine", fresh_folder + "\\Uninstall.exe"], env=wine.env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        at = find_visible_window(display)
        assert at, "no question"
        time.sleep(1)  # the panel and its buttons paint
        shot = BUILD_DIR / "uninstaller-question.png"
        subprocess.run(["import", "-display", display, "-window", "root", str(shot)], check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        # 否 is the second button of the two-button layout, 160..232 x 100..126 in the dialog.
        subprocess.run(["xdotool", "mousemove", str(at[0] + 196), str(at[1] + 113), "click", "1"],
                       env={"DISPLAY": display}, check=True)
        assert uninstaller.wait(timeout=60) == DECLINED
    finally:
        if uninstaller.poll() is None:
            uninstaller.kill()
    assert_nothing_removed(wine, fresh_folder)


def test_a_running_client_is_closed_before_anything_is_removed(gui_wine, fresh_folder):
    wine = gui_wine
    assert wine.install("/s", "x", fresh_folder) == 2
    # The client logs, when the close request comes, whether the data file and its program are still there.
    env = wine.env(KELVOR_SAMPLE_CLIENT_LIFETIME_MS="0", KELVOR_SAMPLE_CLIENT_REPORTS_CLOSE="1")
    client = subprocess.Popen(["wine", fresh_folder + "\\kelvor.exe"], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        assert find_client_window(wine), "the client did not start"
        assert run_uninstaller(wine, fresh_folder, "-s") == 0
        assert client.wait(timeout=30) == 0  # it left on the close request
        requests = [line for line in wine.program_lines("kelvor.exe") if " close-request " in line]
        assert requests == ["kelvor.exe close-request uninstall.dat=1 kelvor.exe=1"]
        assert wait_until_gone(wine.unix_path(fresh_folder) / "kelvor.exe")
    finally:
        if client.poll() is None:
            client.kill()


def find_client_window(wine):
    """Waits for the client's marked main window, without closing it."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if any(line.startswith("kelvor.exe") for line in wine.sample_lines()):
            time.sleep(1)  # its window follows its log line
            return True
        time.sleep(0.2)
    return False


def test_a_file_that_cannot_be_removed_gives_a_failure_and_a_log_line(wine, installed):
    stuck = wine.unix_path(installed) / "nodes.txt"
    # Wine lets root delete read-only files; the immutable flag refuses as Windows would.
    if subprocess.run(["chattr", "+i", str(stuck)], stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("this file system has no immutable flag")
    wine.clear_install_log()
    try:
        assert run_uninstaller(wine, installed, "-s") == 1
        assert f"uninstall left {installed}\\nodes.txt   5\r\n" in wine.install_log().decode("gbk")
        assert stuck.exists() and not (wine.unix_path(installed) / "kelvor.exe").exists()  # the rest went
        assert not has_key(wine, ENTRY)
    finally:
        subprocess.run(["chattr", "-i", str(stuck)])


def click_on_display(display, x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env={"DISPLAY": display}, check=True)


def test_the_question_answered_yes_removes_everything_and_says_so(gui_wine, fresh_folder):
    wine = gui_wine
    assert wine.install("/s", "x", fresh_folder) == 2
    display = wine.base_env["DISPLAY"]
    output = tempfile.TemporaryFile()  # a file: Wine's own processes may hold a pipe open
    uninstaller = subprocess.Popen(["wine", str(PROBE), "run", fresh_folder + "\\Uninstall.exe"], env=wine.env(),
                                   stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.DEVNULL)
    try:
        at = find_visible_window(display)
        assert at, "no question"
        time.sleep(1)
        click_on_display(display, at[0] + 106, at[1] + 113)  # 是, the first button of the two-button layout
        # The last word is a one-button notice; its 确定 sits at 114..186 x 100..126.
        time.sleep(3)  # the question's window leaves the screen first
        done = find_visible_window(display)
        assert done, "no closing notice"
        time.sleep(1)
        click_on_display(display, done[0] + 150, done[1] + 113)
        uninstaller.wait(timeout=60)
        output.seek(0)
        assert int(output.read().decode().split()[-1]) == 0
    finally:
        if uninstaller.poll() is None:
            uninstaller.kill()
    assert_all_removed(wine, fresh_folder, [])


def test_a_client_that_stays_open_stops_the_uninstall_before_anything_is_removed(gui_wine, fresh_folder):
    wine = gui_wine
    assert wine.install("/s", "x", fresh_folder) == 2
    wine.clear_sample_log()
    wine.clear_install_log()
    client = subprocess.Popen(["wine", fresh_folder + "\\kelvor.exe"],
                              env=wine.env(KELVOR_SAMPLE_CLIENT_LIFETIME_MS="60000",
                                           KELVOR_SAMPLE_CLIENT_IGNORES_CLOSE="1"),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        assert find_client_window(wine), "the client did not start"
        wine.clear_sample_log()
        assert run_uninstaller(wine, fresh_folder, "-s") == CLIENT_STILL_RUNNING
        assert client.poll() is None  # still there: it was asked, not killed
        assert "uninstall stopped: kelvor.exe still running" in wine.install_log().decode("gbk")
        assert_nothing_removed(wine, fresh_folder)
    finally:
        client.kill()


def test_quiet_uninstall_after_an_express_install_closes_the_client_it_started(wizard, folder, install_location):
    wine = wizard
    install_location(folder)
    installer, page, controls = start_wizard(wine, KELVOR_SAMPLE_CLIENT_LIFETIME_MS="0")
    click_control(wine, page, controls, "PngButton")
    assert installer.exit_code(timeout=180) == 0
    assert find_client_window(wine), "the express install started no client"
    # Exit code 0 also says the client left on the close request: one that stays stops the uninstall.
    assert run_uninstaller(wine, folder, "-s") == 0
    assert_all_removed(wine, folder, [])
