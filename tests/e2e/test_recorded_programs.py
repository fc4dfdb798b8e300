"""The uninstaller runs as administrator the install-folder programs of its
commands ("VersionCollect.exe", "uninstallLsp.exe", the icon-animation
programs). It starts one only when it is the file the install wrote there, as
the install recorded it in its uninstall entry, where only administrators can
write. A program a user put at such a name, before the install or after it,
is named in the install log and never run. The stand-in for a user's program
is the 64-bit sample program under the planted name: other bytes than the
payload's, and it logs under whatever name it has."""
import shutil

from conftest import BUILD_DIR, INSTALLER
from test_staged_payload import named_line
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
        wine.clear_install_log()
        assert wine.install("/s", "x", fresh_folder) == 2
        assert lines_of(wine, "VersionCollect.exe") == []  # nor by the installer
        log = wine.install_log().decode("gbk")
        # Under Wine no earlier folder is the installer's: a file it cannot move
        # into its fresh folder refuses the folder, naming the file. Where the
        # install goes on around a kept file, the uninstaller refuses it.
        assert any(named_line(fresh_folder, name).search(log) for name in ("UninstallLsp.exe", "VersionCollect.exe")), log
        if (folder / "uninstall.exe").exists():
            wine.clear_sample_log()
            wine.clear_install_log()
            run_uninstaller(wine, fresh_folder, "-s")  # 1: the read-only files stay
            log = wine.install_log().decode("gbk")
            for name in ("uninstallLsp.exe", "VersionCollect.exe"):
                assert f"not the written file {fresh_folder}\\{name}" in log, log
            assert wine.program_lines("ZIDuver64.exe") == ["ZIDuver64.exe uninstall_icon"]  # the others ran
        assert lines_of(wine, "UninstallLsp.exe") == []
        assert lines_of(wine, "VersionCollect.exe") == []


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


PLANTED = BUILD_DIR / "tests" / "e2e" / "planted.dll"
# Only with "native first" does Wine look beside a program for a DLL, as Windows does.
NATIVE_VERSION_FIRST = "version=n,b;mscoree,mshtml=;winemenubuilder.exe=d"


def test_a_dll_planted_in_the_install_folder_is_loaded_by_no_program_it_starts(wine, fresh_folder, tmp_path):
    """A user who can write the folder before the install leaves a version.dll
    in it and in a payload subfolder, where the programs the install and the
    uninstaller start as administrator would find it first. The install removes
    every program file it did not write, before any program runs from there."""
    folder = wine.unix_path(fresh_folder)
    (folder / "KelVorGU").mkdir(parents=True)
    for planted in (folder / "version.dll", folder / "KelVorGU" / "version.dll", folder / "tool.dat"):
        shutil.copyfile(PLANTED, planted)  # a program file whatever its name
    (folder / "notes.dll").write_bytes(b"not a program")
    markers = tmp_path / "markers"
    markers.mkdir()
    installer = tmp_path / "setup+1234.exe"  # sales id 1234: the install loads js.dll
    shutil.copyfile(INSTALLER, installer)
    environment = dict(WINEDLLOVERRIDES=NATIVE_VERSION_FIRST, KELVOR_PLANTED_MARKERS=wine.windows_path(markers))

    assert wine.exit_code(installer, "/s", "x", fresh_folder, **environment) == 2
    assert wine.program_lines("VersionCollect.exe") != []  # the programs did run
    assert sorted(p.name for p in markers.iterdir()) == []
    log = wine.install_log().decode("gbk")  # the finished install's log, started afresh by its data step
    for name in ("version.dll", "KelVorGU\\version.dll", "tool.dat"):
        assert not (folder / name.replace("\\", "/")).exists(), name
        assert f"removed a program the install did not write {fresh_folder}\\{name}   0" in log, log
    assert (folder / "notes.dll").read_bytes() == b"not a program"  # not a program: a user's file stays
    assert run_uninstaller(wine, fresh_folder, "-s", **environment) in (0, 1)
    assert sorted(p.name for p in markers.iterdir()) == []
