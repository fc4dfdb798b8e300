"""The elevated installer loads and starts from the install folder only the
files it wrote there. Another program of the user can plant its own file at a
payload name and hold it open, so that the install cannot write over it; that
file is never loaded or run. Seen from outside through the sample programs'
log, the sales-id file and the install log."""
import contextlib
import re
import shutil
import subprocess

import pytest

from conftest import BUILD_DIR, INSTALLER, PROBE, Wine, probe_until_stopped

SAMPLE_PROGRAMS = BUILD_DIR / "sample-programs"


@contextlib.contextmanager
def held_open(wine, path, scratch, mode="hold"):
    """A Windows program of the same prefix holds the file at path (a Windows
    path) open, sharing reading only, for as long as the block runs. With mode
    "hold-as-image" it shares deletion too, as the loader holds a running
    program's file: the file may be renamed, never replaced."""
    with probe_until_stopped(wine, scratch, b"held", mode, path) as release:
        yield release


@contextlib.contextmanager
def read_only(path):
    """A read-only file, which an administrator's write refuses on Windows too.
    Wine lets root write read-only files; the immutable flag refuses as Windows would."""
    if subprocess.run(["chattr", "+i", str(path)], stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("this file system has no immutable flag")
    try:
        yield
    finally:
        subprocess.run(["chattr", "-i", str(path)])


@pytest.mark.parametrize("name, other", [("js.dll", "VersionCollect.exe"), ("VersionCollect.exe", "js.dll")])
@pytest.mark.parametrize("kept", ["held open", "read-only"])
def test_a_planted_file_the_install_cannot_replace_is_neither_loaded_nor_run(wine, fresh_folder, tmp_path, kept,
                                                                            name, other):
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    # The very bytes the install would write: what counts is which file it is.
    shutil.copyfile(SAMPLE_PROGRAMS / name, folder / name)
    installer = tmp_path / "setup+1234.exe"  # sales id 1234: the install loads js.dll
    shutil.copyfile(INSTALLER, installer)
    wine.clear_install_log()

    keep = held_open(wine, fresh_folder + "\\" + name, tmp_path) if kept == "held open" else read_only(folder / name)
    with keep:
        assert wine.run(Wine.windows_path(installer), "/s", "x", fresh_folder).returncode == 2

    assert wine.program_lines(name) == []
    # The folder was somebody else's: a fresh one takes its place and its
    # entries before anything changes. A file that cannot move along (held
    # open, or under Wine immutable) keeps the folder his, and the install
    # refuses it, naming the file: nothing of it is written, loaded or run.
    assert wine.program_lines(other) == []
    assert not (folder / "config" / "subSalesID.txt").exists()
    log = wine.install_log().decode("gbk")
    assert re.search(re.escape(f"{fresh_folder}\\{name}") + r"   (32|5)\r\n$", log), log
