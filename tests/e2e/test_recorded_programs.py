"""The uninstaller runs as administrator the install-folder programs of its
commands ("VersionCollect.exe", "uninstallLsp.exe", the icon-animation
programs). It starts one only when it is the file the install wrote there, as
the install recorded it in its uninstall entry, where only administrators can
write. A program a user put at such a name, before the install or after it,
is named in the install log and never run. The stand-in for a user's program
is the 64-bit sample program under the planted name: other bytes than the
payload's, and it logs under whatever name it has."""
import shutil

from conftest import BUILD_DIR
from test_uninstaller import run_uninstaller
from test_written_payload import read_only

SAMPLE_PROGRAMS = BUILD_DIR / "sample-programs"
MARKER_PROGRAM = SAMPLE_PROGRAMS / "ZIDuver64.exe"
TAG = "89226557_2014/3.8450.21830"


def plant(folder, name):
    shutil.copyfile(MARKER_PROGRAM, folder / name)


def lines_of(wine, name):
    """The sample log's lines of a program, its name compared as Windows compares names."""
    return [line for line in wine.sample_lines() if line.split(" ", 1)[0].lower() == name.lower()]


def test_a_program_planted_read_only_before_the_install_is_never_run(wine, fresh_folder):
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    for name in ("UninstallLsp.exe", "VersionCollect.exe"):
        plant(folder, name)
    with read_only(folder / "UninstallLsp.exe"), read_only(folder / "VersionCollect.exe"):
        assert wine.install("/s", "x", fresh_folder) == 2
        wine.clear_sample_log()
        wine.clear_install_log()
        run_uninstaller(wine, fresh_folder, "-s")  # 1: the read-only files stay
        assert lines_of(wine, "UninstallLsp.exe") == []
        assert lines_of(wine, "VersionCollect.exe") == []
        log = wine.install_log().decode("gbk")
        for name in ("uninstallLsp.exe", "VersionCollect.exe"):
            assert f"not the written file {fresh_folder}\\{name}" in log, log
    # The uninstaller's other commands ran around them.
    assert wine.program_lines("ZIDuver64.exe") == ["ZIDuver64.exe uninstall_icon"]


def test_a_program_replaced_after_the_install_is_not_run_by_the_uninstaller(wine, fresh_folder):
    assert wine.install("/s", "x", fresh_folder) == 2
    plant(wine.unix_path(fresh_folder), "VersionCollect.exe")
    wine.clear_sample_log()
    wine.clear_install_log()
    assert run_uninstaller(wine, fresh_folder, "-s") == 0
    assert lines_of(wine, "VersionCollect.exe") == []
    assert f"not the written file {fresh_folder}\\VersionCollect.exe" in wine.install_log().decode("gbk")
    assert wine.program_lines("ZIDuver.exe") == ["ZIDuver.exe uninstall_icon"]


def test_the_programs_the_install_wrote_still_run_from_the_uninstaller(wine, fresh_folder):
    assert wine.install("/s", "x", fresh_folder) == 2
    wine.clear_sample_log()
    assert run_uninstaller(wine, fresh_folder, "-s") == 0
    ran = [line for line in wine.payload_program_lines() if not line.startswith("kelvor.exe ")]
    assert ran == [f"VersionCollect.exe {TAG} uninstall", "ZIDuver.exe uninstall_icon",
                   "ZIDuver64.exe uninstall_icon"]
