"""An upgrade replaces the client all at once: every payload file is written
under a temporary name while the pause after the stale files runs, and renamed
over its name in one pass once it has ended. An install cut off before that
pass leaves the earlier payload whole; a name another program holds for a
moment gets the new file a little later, one held for good at the next
restart; nothing of a cut-off install stays behind.

Wine keeps no owners, so to the install every earlier folder there is one
it did not make its own: it moves the folder's entries into a fresh folder
before the stale files go. The holders below therefore hold a file as the
loader holds a running program's, which can be renamed but never replaced;
a file held without delete sharing refuses such a folder as a whole
(test_install_folder_lock.py)."""
import contextlib
import re
import shutil
import signal
import time

import pytest

from conftest import INSTALLER, RUN_TIMEOUT, Wine, WineSession, clone_prefix, kill_own_programs, payload_table
from test_child_programs import SESSION_MANAGER
from test_command_line_install import assert_payload
from test_faults import start
from test_uninstaller import run_uninstaller
from test_written_payload import SAMPLE_PROGRAMS, held_open, read_only

TEMPORARY_NAME = re.compile(r"^~kelvor-[0-9A-Fa-f]{8}\.tmp$")


def temporary_files(folder):
    try:
        return [p for p in folder.rglob("*") if TEMPORARY_NAME.match(p.name)]
    except FileNotFoundError:  # a folder moved away while listed: the install is taking its folder over
        return []


def earlier_payload(wine, folder):
    """A complete install whose payload files each hold other bytes, as an older version's would."""
    assert wine.install("/s", "x", folder) == 2
    kill_own_programs("kelvor.exe")
    wine.clear_sample_log()
    unix = wine.unix_path(folder)
    earlier = {}
    for _, name, _ in payload_table():
        earlier[name] = b"earlier " + name.encode()
        unix.joinpath(*name.split("/")).write_bytes(earlier[name])
    return unix, earlier


def payload_bytes(folder):
    """Each payload name's bytes, None where there is no file."""
    paths = {name: folder.joinpath(*name.split("/")) for _, name, _ in payload_table()}
    return {name: path.read_bytes() if path.is_file() else None for name, path in paths.items()}


# The stale-file list takes these folders and files before the pause, with the earlier payload files in them.
STALE = ("config/", "data/", "gamelogo/", "linkicons/", "tmp/", "skin/", "log/")
STALE_FILES = {"uninstall.exe", "UninstallLsp.exe", "uninstall.dll", "unins000.exe", "uninstall.kv", "special.txt"}


def left_by_the_stale_step(earlier):
    return {name: (None if name.startswith(STALE) or name in STALE_FILES else data) for name, data in earlier.items()}


def wait_until_all_staged(process, folder, total):
    """Waits until the folder shows every payload file staged; False when the install ended first."""
    deadline = time.monotonic() + RUN_TIMEOUT
    while process.poll() is None and time.monotonic() < deadline:
        if len(temporary_files(folder)) >= total:
            return True
        time.sleep(0.002)
    return False


def pending_operations(wine):
    """PendingFileRenameOperations as its strings (read while the session's server runs)."""
    out = wine.reg("query", SESSION_MANAGER, "/v", "PendingFileRenameOperations").stdout.decode(errors="replace")
    for line in out.splitlines():
        if "REG_MULTI_SZ" in line:
            return line.split("REG_MULTI_SZ", 1)[1].strip().split("\\0")
    return []


def replacements_into(wine, folder):
    """The files Windows is to replace below folder at its next restart."""
    below = "\\??\\" + folder.lower() + "\\"
    return [text for text in pending_operations(wine) if text.lstrip("!").lower().startswith(below)]


def test_an_install_stopped_once_every_file_is_staged_leaves_the_earlier_payload(wine, fresh_folder):
    folder, earlier = earlier_payload(wine, fresh_folder)
    total = len(earlier)
    process = start(wine, INSTALLER, "/s", "x", fresh_folder)
    staged = wait_until_all_staged(process, folder, total)
    # Stopped the moment the staged files are all there, then killed: a power cut.
    process.send_signal(signal.SIGSTOP)
    at_kill = payload_bytes(folder)
    process.send_signal(signal.SIGKILL)
    process.wait(timeout=30)
    assert staged, "the install never showed every payload file staged at once"
    assert at_kill == left_by_the_stale_step(earlier)
    assert payload_bytes(folder) == at_kill
    assert len(temporary_files(folder)) >= total

    time.sleep(0.5)
    assert wine.install("/s", "x", fresh_folder) == 2
    assert_payload(folder)
    assert temporary_files(folder) == []


def test_a_name_held_for_a_moment_across_the_rename_pass_gets_the_new_bytes(wine, fresh_folder, tmp_path):
    folder, _ = earlier_payload(wine, fresh_folder)
    wine.clear_install_log()
    stale = folder / "tmp" / "old.txt"  # "tmp" is a stale folder
    stale.parent.mkdir(exist_ok=True)
    stale.write_bytes(b"stale")
    with held_open_until(wine, fresh_folder + "\\js.dll", tmp_path) as release:
        process = start(wine, INSTALLER, "/s", "x", fresh_folder)
        deadline = time.monotonic() + RUN_TIMEOUT
        while stale.exists() and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.002)
        # The pause after the stale files ends a second after this; the holder lets go over half a second later.
        time.sleep(1.6)
        release()
        assert process.wait(timeout=RUN_TIMEOUT) == 2
    assert_payload(folder)
    assert "js.dll" not in wine.install_log().decode("gbk")
    assert replacements_into(wine, fresh_folder) == []


@contextlib.contextmanager
def held_open_until(wine, path, scratch):
    """held_open, with a call that lets the file go before the block ends."""
    with held_open(wine, path, scratch, "hold-as-image") as release:
        yield release


@pytest.fixture
def restartable_wine(wine_prefix):
    """A clone of the test prefix with a session of its own, so that a restart
    (which carries out every pending operation) disturbs no other test."""
    clone = clone_prefix(wine_prefix, "restart")
    session = WineSession(clone)
    wine = Wine(clone, "zh_CN.UTF-8")
    wine.clear_sample_log()
    yield wine
    session.stop()
    shutil.rmtree(clone, ignore_errors=True)


def held_name_line(folder, name):
    return re.compile(re.escape(folder.replace("\\", "/") + "/" + name) + r"   (5|32)\r\n")


def named_line(folder, name):
    """The file named with its code: kept at its name, or refusing the folder it could not be moved from."""
    return re.compile(re.escape(folder).replace(r"\\", r"[\\/]") + r"[\\/]" + re.escape(name) + r"   (5|32)\r\n")


def test_a_name_held_for_the_whole_install_gets_the_new_bytes_at_the_next_restart(restartable_wine, tmp_path):
    wine = restartable_wine
    folder = "C:\\e2e-restart"
    unix, earlier = earlier_payload(wine, folder)
    wine.clear_install_log()
    with held_open(wine, folder + "\\js.dll", tmp_path, "hold-as-image"):
        assert wine.install("/s", "x", folder) == 2
        assert (unix / "js.dll").read_bytes() == earlier["js.dll"]
    log = wine.install_log().decode("gbk")
    assert held_name_line(folder, "js.dll").search(log), log[-600:]
    assert len(replacements_into(wine, folder)) == 2  # the staged file and js.dll, replaced
    others = {name: data for name, data in payload_bytes(unix).items() if name != "js.dll"}
    assert b"earlier" not in b"".join(others.values())  # the rest is the new payload

    assert wine.run("wineboot", "-r").returncode == 0
    assert_payload(unix)
    assert temporary_files(unix) == []


def test_the_uninstaller_drops_a_replacement_pending_into_its_folder(wine, fresh_folder, tmp_path):
    folder, _ = earlier_payload(wine, fresh_folder)
    with held_open(wine, fresh_folder + "\\js.dll", tmp_path, "hold-as-image"):
        assert wine.install("/s", "x", fresh_folder) == 2
    assert replacements_into(wine, fresh_folder) != []
    kill_own_programs("kelvor.exe")
    run_uninstaller(wine, fresh_folder, "-s")
    assert replacements_into(wine, fresh_folder) == []
    assert not folder.exists() or temporary_files(folder) == []


@pytest.mark.parametrize("name", ["UninstallLsp.exe", "VersionCollect.exe"])
def test_a_planted_file_that_cannot_be_replaced_is_named_in_the_log_and_not_run(wine, fresh_folder, name):
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    # A program that writes its name to the sample log when it runs.
    shutil.copyfile(SAMPLE_PROGRAMS / "VersionCollect.exe", folder / name)
    (folder / name).write_bytes((folder / name).read_bytes() + b"planted")
    wine.clear_install_log()
    with read_only(folder / name):
        assert wine.install("/s", "x", fresh_folder) == 2
        log = wine.install_log().decode("gbk")
        assert named_line(fresh_folder, name).search(log), log[-600:]
        assert (folder / name).read_bytes().endswith(b"planted")
        if (folder / "uninstall.exe").exists():  # the install went on around the kept file
            kill_own_programs("kelvor.exe")
            run_uninstaller(wine, fresh_folder, "-s")  # its commands name both; it starts only what the install wrote
    assert wine.program_lines(name) == []
