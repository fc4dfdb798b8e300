"""Faults and hostile surroundings: the install ends, writes what it can byte
for byte, and cannot be turned against the machine."""
import contextlib
import os
import shutil
import signal
import subprocess
import time

import pytest

from conftest import BUILD_DIR, INSTALLER, RUN_TIMEOUT, kill_own_programs
from conftest import payload_table
from pe_file import PeFile
from test_command_line_install import assert_payload
from test_wizard import DISK_FULL, answer, click_control, page_state, quit_wizard, start_wizard

PLANTED = BUILD_DIR / "tests" / "e2e" / "planted.dll"
PLANTED_LOADER = BUILD_DIR / "tests" / "e2e" / "planted_loader.exe"
PLANTED_NAMES = ["version", "uxtheme", "dwmapi", "netapi32", "gdiplus", "msimg32", "comctl32", "winmm"]


def start(wine, program, *args, **extra_env):
    return subprocess.Popen(["wine", str(program), *args], env=wine.env(**extra_env), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def test_read_only_payload_files_keep_their_bytes_and_the_rest_is_written(wine, fresh_folder):
    folder = wine.unix_path(fresh_folder)
    assert wine.install("/s", "x", fresh_folder) == 2
    locked = folder / "config" / "gamelist.txt"  # inside "config/", a stale folder
    locked.write_bytes(b"an earlier version")
    # Wine lets root write read-only files; the immutable flag refuses as Windows would.
    if subprocess.run(["chattr", "+i", str(locked)], stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("this file system has no immutable flag")
    shutil.rmtree(folder / "KelVorGU")
    try:
        assert wine.install("/s", "x", fresh_folder) == 2
        assert locked.read_bytes() == b"an earlier version"
    finally:
        subprocess.run(["chattr", "-i", str(locked)])
    # Wine keeps no owners, so every earlier folder is taken for somebody
    # else's and swapped for a fresh one; an immutable file cannot move along
    # (a read-only one on Windows can), so the folder is refused with the
    # file's line and nothing more is written. On Windows a folder of the
    # installer's is locked in place, the read-only file keeps its bytes and
    # the rest is written.
    assert wine.install_log().endswith(f"{fresh_folder}\\config\\gamelist.txt   5\r\n".encode("gbk"))
    assert not (folder / "KelVorGU").exists()


def test_a_payload_dll_held_open_by_the_running_client_keeps_its_bytes_and_the_rest_is_written(gui_wine,
                                                                                             fresh_folder):
    wine = gui_wine  # the client is a window program
    assert wine.install("/s", "x", fresh_folder) == 2
    folder = wine.unix_path(fresh_folder)
    (folder / "js.dll").write_bytes(b"an earlier version")
    wine.clear_sample_log()
    # The installed client, running from the folder (its own program file is
    # then in use too, with the same bytes the install would write).
    client = start(wine, fresh_folder + "\\kelvor.exe", KELVOR_SAMPLE_CLIENT_LIFETIME_MS="60000",
                   KELVOR_SAMPLE_CLIENT_HOLDS="js.dll")
    try:
        for _ in range(300):
            if wine.program_lines("kelvor.exe"):
                break
            time.sleep(0.1)
        time.sleep(1)  # the file is opened right after the log line
        assert wine.install("/s", "x", fresh_folder) == 2
        assert client.poll() is None
        assert (folder / "js.dll").read_bytes() == b"an earlier version"
    finally:
        client.kill()
    for index, name, source in payload_table():
        if name != "js.dll":
            assert folder.joinpath(*name.split("/")).read_bytes() == (source.read_bytes() if source else b""), name


def payload_files_present(folder):
    """The payload entries present under their final names (a file still under a
    temporary name is none of them)."""
    return [name for _, name, _ in payload_table() if folder.joinpath(*name.split("/")).is_file()]


# Each stage as the folder shows it: an earlier install's stale file, the payload
# files present (of all of them) and the install's data file.
KILL_STAGES = {
    # The stale file is gone, no payload file is written yet: the pause after the stale files.
    "during-the-pause": lambda stale, present, total, data: not stale and present == 0 and not data,
    "amid-the-payload": lambda stale, present, total, data: 0 < present < total and not data,
    # Every payload file written, the data file not yet: the post-install command hangs.
    "after-the-payload": lambda stale, present, total, data: present == total and not data,
}


@pytest.mark.parametrize("stage", list(KILL_STAGES))
def test_an_install_killed_midway_completes_when_run_again(wine, fresh_folder, stage):
    folder = wine.unix_path(fresh_folder)
    stale = folder / "tmp" / "old.txt"  # "tmp" is a stale folder
    total = len(payload_table())

    def seen():
        return stale.exists(), len(payload_files_present(folder)), total, (folder / "uninstall.dat").exists()

    # The installer is stopped the moment the folder shows the stage, looked at
    # again while it cannot change, and killed. The payload takes a fraction of
    # a second; a look that came too late (all of it written) is tried again.
    for attempt in range(3):
        shutil.rmtree(folder, ignore_errors=True)
        stale.parent.mkdir(parents=True)
        stale.write_bytes(b"stale")
        process = start(wine, INSTALLER, "/s", "x", fresh_folder, KELVOR_SAMPLE_HANG_MS="5000")
        deadline = time.monotonic() + RUN_TIMEOUT
        while process.poll() is None and time.monotonic() < deadline and not KILL_STAGES[stage](*seen()):
            time.sleep(0.002)
        process.send_signal(signal.SIGSTOP)
        at_kill = seen()
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=30)
        kill_own_programs("VersionCollect.exe")  # the hanging post-install command, if it runs
        if KILL_STAGES[stage](*at_kill) or stage != "amid-the-payload":
            break
    assert KILL_STAGES[stage](*at_kill), f"killed at {at_kill} (stale file, payload files, of, data file)"
    time.sleep(0.5)
    assert wine.install("/s", "x", fresh_folder) == 2
    assert_payload(folder)


def test_two_installs_at_once_both_complete(wine, fresh_folder):
    folders = [fresh_folder + "\\one", fresh_folder + "\\two"]
    processes = [start(wine, INSTALLER, "/s", "x", folder) for folder in folders]
    assert [p.wait(timeout=RUN_TIMEOUT) for p in processes] == [2, 2]
    for folder in folders:
        assert_payload(wine.unix_path(folder))


@contextlib.contextmanager
def small_drive_of(wine):
    """Drive K: on a tmpfs too small for the payload."""
    mount = wine.prefix.parent / "small-drive"
    mount.mkdir(exist_ok=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=48k", "tmpfs", str(mount)],
                      stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("no tmpfs can be mounted here")
    link = wine.prefix / "dosdevices" / "k:"
    link.unlink(missing_ok=True)
    link.symlink_to(mount)
    yield mount
    link.unlink(missing_ok=True)
    # The wineserver may still hold the drive open: detach it lazily.
    subprocess.run(["umount", "-l", str(mount)])


@pytest.fixture
def small_drive(wine):
    with small_drive_of(wine) as mount:
        yield mount


def test_a_drive_without_room_gets_nothing_and_a_rerun_with_space_completes(wine, small_drive):
    table = payload_table()
    expected = {name: source.read_bytes() if source else b"" for _, name, source in table}
    assert sum(map(len, expected.values())) > 2 * 48 * 1024  # the drive really is too small
    first = wine.run(INSTALLER, "/s", "x", "K:\\kelvor", WINEDEBUG="err+all,warn+seh")
    assert first.returncode == 2, first.stderr.decode(errors="replace")
    # The room is measured before anything is written: no file at all, not a part of the payload.
    assert [p for p in small_drive.rglob("*") if p.is_file()] == []
    subprocess.run(["mount", "-o", "remount,size=8m", str(small_drive)], check=True)
    assert wine.install("/s", "x", "K:\\kelvor") == 2
    assert_payload(small_drive / "kelvor")


def test_the_wizard_refuses_a_drive_without_room_with_its_disk_message(wizard, install_location):
    wine = wizard
    with small_drive_of(wine) as drive:
        install_location("K:\\kelvor")
        installer, page, controls = start_wizard(wine)
        click_control(wine, page, controls, "PngButton")
        assert answer(wine, 1) == ("common", DISK_FULL)
        time.sleep(0.5)
        assert page_state(wine).startswith("page visible=1 iconic=0 alpha=255")
        assert quit_wizard(wine, installer, page, controls) == 0
        # The folder is made before the space is measured; nothing is written into it.
        assert [p for p in drive.rglob("*") if p.is_file()] == []


@pytest.mark.parametrize("length, installs", [(223, True), (224, False), (259, False), (260, False), (300, False)])
def test_long_folders_install_exactly_there_or_are_refused(wine, length, installs):
    base = "C:\\e2e\\long\\"
    folder = base + "f" * (length - len(base))
    shutil.rmtree(wine.unix_path("C:\\e2e\\long"), ignore_errors=True)
    try:
        assert wine.install("/s", "x", folder) == 2
        if installs:
            assert_payload(wine.unix_path(folder))
        else:
            assert not wine.unix_path("C:\\e2e\\long").exists()
    finally:
        shutil.rmtree(wine.unix_path("C:\\e2e\\long"), ignore_errors=True)


def run_beside_planted_dlls(wine, tmp_path, names, args):
    """Runs a copy of installer.exe from a folder that also holds DLLs named
    like system DLLs; returns the markers of those that were loaded, and
    whether the run was still going when it was stopped (the wizard waits for
    its user; a program that failed to start would have ended). First a small
    program in that folder loads each name under the same overrides: each
    planted DLL must leave its marker then, or the installer's run says nothing."""
    downloads = tmp_path / "Downloads"
    markers = tmp_path / "markers"
    control_markers = tmp_path / "control-markers"
    for folder in (downloads, markers, control_markers):
        folder.mkdir()
    shutil.copy(INSTALLER, downloads / "installer.exe")
    shutil.copy(PLANTED_LOADER, downloads / "planted_loader.exe")
    for name in names:
        shutil.copy(PLANTED, downloads / f"{name}.dll")
    # Only with "native first" does Wine look beside the program, as Windows does.
    overrides = ",".join(names) + "=n,b;mscoree,mshtml=;winemenubuilder.exe=d"
    control = wine.run(downloads / "planted_loader.exe", *[f"{name}.dll" for name in names],
                       WINEDLLOVERRIDES=overrides, KELVOR_PLANTED_MARKERS=wine.windows_path(control_markers))
    assert control.returncode == 0
    assert sorted(os.listdir(control_markers)) == sorted(f"{name}.dll.loaded" for name in names)
    process = start(wine, downloads / "installer.exe", *args, WINEDLLOVERRIDES=overrides,
                    KELVOR_PLANTED_MARKERS=wine.windows_path(markers))
    still_running = False
    try:
        process.wait(timeout=60 if args else 10)
    except subprocess.TimeoutExpired:
        still_running = True
        subprocess.run(["pkill", "-9", "-f", str(downloads / "installer.exe")])
        process.wait(timeout=30)
    return os.listdir(markers), still_running


def test_dlls_planted_beside_the_installer_never_load_in_a_command_line_install(wine, fresh_folder, tmp_path):
    markers, _ = run_beside_planted_dlls(wine, tmp_path, PLANTED_NAMES, ["/s", "x", fresh_folder])
    assert markers == []
    assert_payload(wine.unix_path(fresh_folder))


def test_dlls_planted_beside_the_installer_never_load_in_the_wizard(gui_wine, tmp_path):
    # The wizard loads the most: the window, drawing, COM and shell DLLs.
    markers, still_running = run_beside_planted_dlls(gui_wine, tmp_path, PLANTED_NAMES, [])
    assert markers == []
    assert still_running, "the wizard ended by itself"


@pytest.mark.parametrize("program", [INSTALLER, BUILD_DIR / "installer-test-options.exe"], ids=lambda p: p.name)
def test_system_dlls_beyond_kernel32_advapi32_and_the_c_runtime_are_delay_loaded(program):
    # A load-time import, and every DLL it imports in turn, is looked for
    # beside the program before its first line can restrict the search.
    load_time, delayed = PeFile(program).imported_dll_names()
    assert sorted(load_time) == ["advapi32.dll", "kernel32.dll", "msvcrt.dll"]
    assert {"user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll", "shell32.dll"} <= set(delayed)

