"""An install that cannot finish changes nothing it cannot finish: a damaged
installer, a drive without room, a drive that fills up while the payload is
written. The earlier install stays as it was and working, the install log says
why, and no client is started."""
import contextlib
import shutil
import subprocess
import time

import pytest

from conftest import INSTALLER, PROBE, RUN_TIMEOUT, UNINSTALL_ENTRY, kill_own_programs, payload_table
from pe_file import PeFile
from test_command_line_install import assert_payload
from test_faults import start
from test_wizard import PEER, Installer, Run, answer, click_control, wait_page

ERROR_CRC, ERROR_DISK_FULL = 23, 112
DAMAGED_INSTALLER = "安装程序已损坏\\n请重新下载安装程序"
UNFINISHED_INSTALL = "安装未完成\\n请检查磁盘空间后重新安装"


def snapshot(folder):
    """Every file below folder with its bytes."""
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def registered_location(wine):
    """The install location the uninstall entry names, or None without an entry."""
    if wine.run(PROBE, "haskey32", UNINSTALL_ENTRY).stdout.decode().split()[-1] != "1":
        return None
    return wine.run(PROBE, "reg32", UNINSTALL_ENTRY, "InstallLocation").stdout.decode().splitlines()[-1]


def client_started(wine):
    return wine.program_lines("kelvor.exe") != []


def kill_own_programs_and_clear(wine):
    kill_own_programs("kelvor.exe")
    wine.clear_sample_log()


@pytest.fixture
def damaged_installer(tmp_path):
    """A copy of installer.exe with one byte flipped in the middle of kelvor.exe's resource."""
    index = next(i for i, name, _ in payload_table() if name == "kelvor.exe")
    start_at, size = PeFile(INSTALLER).resource_span("IKV", 5000 + index)
    data = bytearray(INSTALLER.read_bytes())
    data[start_at + size // 2] ^= 0x01
    copy = tmp_path / "damaged" / "installer.exe"
    copy.parent.mkdir()
    copy.write_bytes(bytes(data))
    return copy


def test_a_damaged_installer_changes_no_earlier_install_and_writes_nothing_anew(wine, fresh_folder, damaged_installer):
    folder = wine.unix_path(fresh_folder)
    assert wine.install("/s", "x", fresh_folder) == 2
    before = snapshot(folder)
    location = registered_location(wine)
    kill_own_programs_and_clear(wine)
    wine.clear_install_log()
    for target in (fresh_folder, fresh_folder + "\\anew"):
        # Form B: the client would be started afterwards.
        assert wine.exit_code(damaged_installer, "/s", "x", target, "1") == 2
        line = ("%s   %d\r\n" % (wine.windows_path(damaged_installer), ERROR_CRC)).encode("gbk")
        assert wine.install_log().endswith(line)
    assert snapshot(folder) == before  # nothing deleted or written
    assert not (folder / "anew").exists()  # nor the new folder made
    assert registered_location(wine) == location
    assert not client_started(wine)
    assert_payload(folder)  # and the earlier install is whole


def test_a_damaged_installer_tells_the_user_in_the_wizard_and_writes_nothing(wizard, folder, install_location,
                                                                           damaged_installer):
    wine = wizard
    install_location(folder)
    damaged = type("DamagedInstaller", (Installer,), {"program": damaged_installer})
    installer = damaged(wine)
    page, controls = wait_page(wine)
    listener = Run(wine, PEER, "listen", "120000")
    time.sleep(2)
    click_control(wine, page, controls, "PngButton")  # the express install
    assert answer(wine, 1) == ("common", DAMAGED_INSTALLER)
    assert installer.exit_code() == 1
    # A launcher waiting on the progress notices hears the install was abandoned.
    progress = [int(line.split()[1]) for line in listener.wait(30) if line.startswith("progress ")]
    assert progress[0] == 0 and progress[-1] == -100 and 100 not in progress, progress
    unix = wine.unix_path(folder)
    assert not unix.exists() or [p for p in unix.rglob("*")] == []
    assert not client_started(wine)


@contextlib.contextmanager
def tmpfs_drive(wine, size):
    """Drive K: on a tmpfs of that size."""
    mount = wine.prefix.parent / "room-drive"
    mount.mkdir(exist_ok=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(mount)],
                      stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("no tmpfs can be mounted here")
    link = wine.prefix / "dosdevices" / "k:"
    link.unlink(missing_ok=True)
    link.symlink_to(mount)
    try:
        yield mount
    finally:
        link.unlink(missing_ok=True)
        subprocess.run(["umount", "-l", str(mount)])  # the wineserver may still hold it


def fill(mount, leave=0):
    """Fills the drive up to leave bytes free (as far as whole pages go)."""
    filler = mount / "filler.bin"
    with open(filler, "ab") as out:
        block = b"\0" * 4096
        try:
            while shutil.disk_usage(mount).free > leave:
                out.write(block)
                out.flush()
        except OSError:
            pass  # full


@pytest.fixture
def no_registration(wine):
    wine.run(PROBE, "regdel32", UNINSTALL_ENTRY)
    yield
    wine.run(PROBE, "regdel32", UNINSTALL_ENTRY)


def test_a_first_install_onto_a_drive_without_room_writes_and_registers_nothing(wine, no_registration):
    with tmpfs_drive(wine, "64k") as drive:
        wine.clear_install_log()
        assert wine.install("/s", "x", "K:\\kelvor", "1") == 2
        assert [p for p in drive.rglob("*") if p.is_file()] == []
        assert registered_location(wine) is None
        assert not client_started(wine)
        assert wine.install_log().endswith(b"K:\\kelvor   %d\r\n" % ERROR_DISK_FULL)


def earlier_install(wine, drive):
    """A complete install on K: whose files differ from this payload, as an
    older version's would: each holds other, fewer bytes."""
    assert wine.install("/s", "x", "K:\\kelvor") == 2
    kill_own_programs_and_clear(wine)
    folder = drive / "kelvor"
    for _, name, source in payload_table():
        path = folder.joinpath(*name.split("/"))
        path.write_bytes(b"earlier " + name.encode())
    return folder


def test_an_upgrade_onto_a_nearly_full_drive_leaves_every_earlier_file(wine, no_registration):
    with tmpfs_drive(wine, "8m") as drive:
        folder = earlier_install(wine, drive)
        (folder / "tmp").mkdir(exist_ok=True)
        (folder / "tmp" / "old.txt").write_bytes(b"stale")  # the stale-file list would delete it
        fill(drive, leave=128 * 1024)  # far less than the payload grows by
        before = snapshot(folder)
        location = registered_location(wine)
        wine.clear_install_log()
        assert wine.install("/s", "x", "K:\\kelvor", "1") == 2
        assert snapshot(folder) == before
        assert registered_location(wine) == location == "K:\\kelvor"
        assert not client_started(wine)
        assert wine.install_log().endswith(b"K:\\kelvor   %d\r\n" % ERROR_DISK_FULL)


def test_a_drive_that_fills_up_during_the_payload_leaves_no_half_file_and_no_registration(wine, no_registration):
    with tmpfs_drive(wine, "8m") as drive:
        folder = earlier_install(wine, drive)
        stale = folder / "tmp" / "old.txt"
        stale.parent.mkdir(exist_ok=True)
        stale.write_bytes(b"stale")
        earlier = snapshot(folder)
        wine.clear_install_log()
        process = start(wine, INSTALLER, "/s", "x", "K:\\kelvor", "1")
        deadline = time.monotonic() + RUN_TIMEOUT
        while stale.exists() and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.002)
        # The stale files are gone; the payload follows after a pause. Another program fills the drive.
        fill(drive)
        assert process.wait(timeout=RUN_TIMEOUT) == 2
        (drive / "filler.bin").unlink()
        files = snapshot(folder)
        expected = {name: source.read_bytes() if source else b"" for _, name, source in payload_table()}
        failed = []
        for name in expected:
            data = files.pop(name, None)
            # Each name holds its earlier file (or none: the stale list took it) or the new one whole.
            assert data in (earlier.get(name), expected[name], None), name
            if data != expected[name]:
                failed.append(name)
        assert failed, "the whole payload fitted: the drive was not filled in time"
        assert files == {}, "a temporary file or the uninstall data was left"
        assert registered_location(wine) == "K:\\kelvor"  # the earlier install's entry, untouched
        assert not client_started(wine)
        log = wine.install_log().decode("gbk")
        lines = [line for line in log.splitlines() if line.endswith("   %d" % ERROR_DISK_FULL)]
        assert lines and all(line.startswith("K:") for line in lines), log[-600:]


def test_the_wizard_tells_of_a_drive_that_filled_up_and_ends_with_exit_code_one(wizard, install_location):
    wine = wizard
    with tmpfs_drive(wine, "24m") as drive:  # room for the express install's own check of 20M
        folder = earlier_install(wine, drive)
        stale = folder / "tmp" / "old.txt"
        stale.parent.mkdir(exist_ok=True)
        stale.write_bytes(b"stale")
        install_location("K:\\kelvor")
        installer = Installer(wine)
        page, controls = wait_page(wine)
        click_control(wine, page, controls, "PngButton")
        deadline = time.monotonic() + RUN_TIMEOUT
        while stale.exists() and installer.running() and time.monotonic() < deadline:
            time.sleep(0.002)
        fill(drive)  # the stale files are gone; the payload follows after a pause
        assert answer(wine, 1) == ("common", UNFINISHED_INSTALL)
        assert installer.exit_code() == 1
        (drive / "filler.bin").unlink()
        assert not (folder / "uninstall.dat").exists()
        assert not client_started(wine)


def fill_fast(mount):
    """Fills the drive at once: large blocks first, then pages."""
    with open(mount / "filler.bin", "ab", buffering=0) as out:
        for block in (b"\0" * (256 * 1024), b"\0" * 4096):
            try:
                while out.write(block) == len(block):
                    pass
            except OSError:
                pass  # full for blocks of this size


def test_a_drive_that_fills_up_while_the_payload_is_staged_leaves_the_earlier_payload_byte_for_byte(
        wine, no_registration):
    with tmpfs_drive(wine, "8m") as drive:
        folder = earlier_install(wine, drive)
        stale = folder / "tmp" / "old.txt"
        stale.parent.mkdir(exist_ok=True)
        stale.write_bytes(b"stale")
        # Room for the new payload beside the earlier one and a little more, so that it is staged.
        page = 4096
        beside = sum(-(-len(source.read_bytes()) // page) * page for _, _, source in payload_table() if source)
        fill(drive, leave=beside + 64 * 1024 + 16 * 1024)
        wine.clear_install_log()
        process = start(wine, INSTALLER, "/s", "x", "K:\\kelvor", "1")
        deadline = time.monotonic() + RUN_TIMEOUT
        while stale.exists() and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.001)
        fill_fast(drive)  # the stale files are gone and the payload is being staged: the drive fills
        assert process.wait(timeout=RUN_TIMEOUT) == 2
        (drive / "filler.bin").unlink()
        files = snapshot(folder)
        for _, name, _ in payload_table():
            # Each name holds its earlier bytes, or nothing where the stale-file list took the earlier file.
            assert files.pop(name, None) in (b"earlier " + name.encode(), None), name
        assert files == {}, "a temporary file or the uninstall data was left"
        assert (folder / "kelvor.exe").read_bytes() == b"earlier kelvor.exe"
        assert registered_location(wine) == "K:\\kelvor"
        assert not client_started(wine)
        log = wine.install_log().decode("gbk")
        lines = [line for line in log.splitlines() if line.endswith("   %d" % ERROR_DISK_FULL)]
        assert lines and all(line.startswith("K:") for line in lines), log[-600:]


def test_a_drive_with_room_for_the_payload_but_not_beside_the_earlier_one_installs_file_by_file(
        wine, no_registration):
    with tmpfs_drive(wine, "8m") as drive:
        assert wine.install("/s", "x", "K:\\kelvor") == 2  # the earlier payload: this one, as large
        kill_own_programs_and_clear(wine)
        page = 4096
        beside = sum(-(-len(source.read_bytes()) // page) * page for _, _, source in payload_table() if source)
        fill(drive, leave=beside // 2)  # room for the files in turn, not for a second payload beside
        wine.clear_install_log()
        assert wine.install("/s", "x", "K:\\kelvor") == 2
        (drive / "filler.bin").unlink()
        assert_payload(drive / "kelvor")
        assert registered_location(wine) == "K:\\kelvor"
        assert not wine.install_log().endswith(b"   %d\r\n" % ERROR_DISK_FULL)
