"""The programs the installer starts: the statistics reporter, the client,
seen from outside the installer through the sample programs' log, the files
they leave and the client's window marks."""
import shutil
import time

import pytest

from conftest import BUILD_DIR, CLIENT_WINDOW, INSTALLER, PROBE, REPORTER_COPY, Wine

START_EVENT = "89226557_2014/3.8450.21830/2 startinstall"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
REPORTER = BUILD_DIR / "sample-programs" / "statistics_reporter.exe"
# Full control for SYSTEM and Administrators, read and execute for the owner, nothing inherited.
ADMIN_ONLY_ACCESS = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;OW)"
ICON_ANIMATION_ARGUMENTS = "-install_kelvor_icon_animation 凯沃"


def pending_deletions(wine):
    """The files Windows deletes at its next restart. Wine applies them when its
    server starts, so this is read while the test session's server runs."""
    out = wine.reg("query", SESSION_MANAGER, "/v", "PendingFileRenameOperations").stdout.decode(errors="replace")
    # "    PendingFileRenameOperations    REG_MULTI_SZ    a\0\0b\0…": the entries
    # alone, in order, each deletion's empty target kept as an empty line.
    for line in out.splitlines():
        if "REG_MULTI_SZ" in line:
            return line.split("REG_MULTI_SZ", 1)[1].strip().split("\\0")
    return []


# A reporter that still runs when the installer stops waiting for it: its copy
# cannot be deleted then, so it stays (until the next restart) for the tests
# that look at it. It hangs from its start, and the installer waits for one
# second from the same moment, so any hang well above a second will do.
STILL_RUNNING = {"KELVOR_SAMPLE_HANG_MS": "5000"}


def temporary_file(wine, name):
    """The reporter copy of that name, alone in a folder of its own right below
    the Windows folder's Temp (never below the user's temporary folder, which
    the user can point anywhere)."""
    found = list((wine.drive_c / "windows" / "temp").glob("*/" + name))
    assert len(found) == 1, found
    assert [p.name for p in found[0].parent.iterdir()] == [name]
    return found[0]


def reporter_folders_now(wine):
    return sorted(p.name for p in (wine.drive_c / "windows" / "temp").glob("kelvor-*"))


def test_start_event_is_reported_first_from_a_temporary_copy(any_locale_wine, fresh_folder):
    wine = any_locale_wine
    assert wine.install("/s", "x", fresh_folder, **STILL_RUNNING) == 2
    lines = wine.sample_lines()
    copy, argument = lines[0].split(" ", 1)
    assert REPORTER_COPY.match(copy) and copy.startswith("Ver") and argument == START_EVENT
    assert wine.reporter_lines() == [lines[0]]  # once per run
    assert lines[1].startswith("VersionCollect.exe "), lines  # reported before the worker started

    path = temporary_file(wine, copy)
    assert path.read_bytes() == REPORTER.read_bytes()
    assert any(line.strip().endswith("\\" + copy) for line in pending_deletions(wine)), "not deleted at restart"


def test_an_install_leaves_no_reporter_copy_and_nothing_for_the_next_restart(wine, fresh_folder):
    # Other installers and management tools read any entry of the restart list
    # as "restart pending" and refuse to run: a reporter that has ended is
    # deleted at once, its folder with it.
    pending_before = pending_deletions(wine)
    folders_before = reporter_folders_now(wine)
    assert wine.install("/s", "x", fresh_folder) == 2
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]
    assert pending_deletions(wine) == pending_before
    assert reporter_folders_now(wine) == folders_before


def reporter_folders(wine, runs):
    """The folders the reporter ran from in that many refused-folder runs (each
    reports the start event only, with a reporter that still runs when the
    installer stops waiting), after checking that each copy lies alone in a
    folder of its own, deleted at the restart after the copy."""
    folders = []
    for _ in range(runs):
        wine.clear_sample_log()
        assert wine.install("/s", "x", "", **STILL_RUNNING) == 2
        copy = wine.reporter_lines()[0].split(" ", 1)[0]
        folders.append(temporary_file(wine, copy).parent)
        pending = [line.strip() for line in pending_deletions(wine)]
        windows_folder = "\\" + folders[-1].name
        at_file = [k for k, line in enumerate(pending) if line.endswith(windows_folder + "\\" + copy)]
        at_folder = [k for k, line in enumerate(pending) if line.endswith(windows_folder)]
        assert len(at_file) == 1 and len(at_folder) == 1 and at_file[0] < at_folder[0], pending
    return folders


def test_the_reporter_runs_from_a_fresh_folder_of_its_own_each_time(wine):
    first, second = reporter_folders(wine, 2)
    assert first != second and first.parent == second.parent


def test_the_reporters_folder_lets_only_administrators_write(wine):
    keeps = wine.run(PROBE, "keeps-acls")
    answer = keeps.stdout.decode().strip()
    # A probe that could not make or read its own folder tells nothing: that fails, it skips nothing.
    assert keeps.returncode == 0 and answer in ("0", "1"), (keeps.returncode, answer)
    if answer != "1":
        # Wine 8 keeps no access lists on files: it reads back one made from
        # the Unix mode bits, whatever was set. On Windows the list is as set.
        pytest.skip("this Wine does not keep access lists on files")
    folder = reporter_folders(wine, 1)[0]
    dacl = wine.run(PROBE, "dacl", Wine.windows_path(folder)).stdout.decode().strip()
    assert dacl == ADMIN_ONLY_ACCESS


@pytest.mark.parametrize("letter", ["", "ß"])  # ß has no code page 936 form
def test_the_reporter_never_runs_from_the_users_temporary_folder(wine, fresh_folder, letter):
    temp = wine.unix_path(fresh_folder) / ("临时" + letter)
    temp.mkdir(parents=True)
    result = wine.run(PROBE, "run-with-temp", Wine.windows_path(temp), Wine.windows_path(INSTALLER), "/s", "x", "",
                      **STILL_RUNNING)
    assert result.stdout.decode().split()[-1] == "2"
    lines = wine.reporter_lines()
    assert [line.split(" ", 1)[1] for line in lines] == [START_EVENT]
    temporary_file(wine, lines[0].split(" ", 1)[0])
    assert list(temp.iterdir()) == []


def test_refused_folder_still_reports_the_start(wine):
    assert wine.install("/s", "x", "") == 2
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]
    assert wine.payload_program_lines() == []


def test_a_hanging_reporter_delays_the_installer_by_about_a_second(wine):
    # Measured inside one run, on the one clock of the file times: the
    # reporter's copy is written right before it starts, the reporter logs its
    # line as it starts and then hangs for six seconds, and the empty folder is
    # refused (a line in the install log) as soon as the installer stops waiting.
    wine.clear_install_log()
    assert wine.install("/s", "x", "", KELVOR_SAMPLE_HANG_MS="6000") == 2
    lines = wine.reporter_lines()
    assert len(lines) == 1
    written = temporary_file(wine, lines[0].split(" ", 1)[0]).stat().st_mtime
    logged = wine.sample_log.stat().st_mtime
    refused = (wine.drive_c / "windows" / "install.log").stat().st_mtime
    assert written <= logged <= refused, (written, logged, refused)
    assert 0.95 <= refused - written < 2.0, refused - written


@pytest.mark.parametrize("flag, started", [("1", True), ("01", True), ("2", False)])
def test_form_b_starts_the_client_from_the_install_folder_when_asked(gui_wine, fresh_folder, flag, started):
    wine = gui_wine
    assert wine.install("/s", "x", fresh_folder, flag, KELVOR_SAMPLE_CLIENT_LIFETIME_MS="60000") == 2
    if not started:
        assert wine.program_lines("kelvor.exe") == []
        return
    # The installer does not wait for the client: look for its window, then close it.
    closed = wine.run(CLIENT_WINDOW, "close", "60000")  # a loaded machine starts Wine programs slowly
    lines = closed.stdout.decode().splitlines()
    assert closed.returncode == 0, lines
    assert lines[0].lower() == "main " + (fresh_folder + "\\kelvor.exe").lower()
    assert lines[1:] == ["second", "exited"]
    assert [line.split(" ", 1)[0] for line in wine.program_lines("kelvor.exe")] == ["kelvor.exe"]


@pytest.mark.parametrize("name, encoded", [
    ("setup+1234.exe", "31323334"),          # "1234" in upper-case hexadecimal, the sample encoder's form
    ("setup+abc.def.exe", "6162632E646566"),  # the last "." ends the id
    ("kelvor_setup.exe", None),
    ("setup+.exe", None),                     # an empty id
    ("dl+77/setup.exe", None),                # a "+" only in a folder name does not count
])
def test_sales_id_of_the_installer_file_name_is_encoded_into_the_config_folder(wine, fresh_folder, tmp_path,
                                                                             name, encoded):
    installer = tmp_path.joinpath(*name.split("/"))
    installer.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(INSTALLER, installer)
    assert wine.run(Wine.windows_path(installer), "/s", "x", fresh_folder).returncode == 2
    sales_file = wine.unix_path(fresh_folder) / "config" / "subSalesID.txt"
    if encoded is None:
        assert not sales_file.exists()
        assert wine.program_lines("js.dll") == []
    else:
        assert sales_file.read_bytes() == encoded.encode()
        assert wine.program_lines("js.dll") == ["js.dll kelvor_encode " + name.split("+", 1)[1].rsplit(".", 1)[0]]


def test_every_child_program_runs_in_the_install_order_on_64_bit_windows(any_locale_wine, fresh_folder):
    wine = any_locale_wine
    assert wine.install("/s", "x", fresh_folder) == 2
    # The client this form starts at the very end logs whenever it gets going,
    # possibly after the installer has ended; its start is checked on its own.
    lines = [line for line in wine.sample_lines() if not line.startswith("kelvor.exe ")]
    assert [line.split(" ", 1)[0][:3] for line in lines[:1]] == ["Ver"]
    assert [line.split(" ", 1)[0] for line in lines[1:]] == ["VersionCollect.exe", "ZIDuver64.exe"]
    assert lines[2] == "ZIDuver64.exe " + ICON_ANIMATION_ARGUMENTS


def test_no_icon_animation_without_the_shortcut_step(wine, fresh_folder):
    assert wine.install("/s", "x", fresh_folder, "0", "0") == 2  # form A, worker parameter 0
    assert wine.program_lines("ZIDuver64.exe") == [] and wine.program_lines("ZIDuver.exe") == []
    assert len(wine.program_lines("VersionCollect.exe")) == 1


def test_the_32_bit_icon_animation_program_runs_on_32_bit_windows(wine32, request):
    folder = "C:\\e2e\\" + request.node.name
    shutil.rmtree(wine32.unix_path(folder), ignore_errors=True)
    try:
        assert wine32.install("/s", "x", folder) == 2
        assert wine32.program_lines("ZIDuver.exe") == ["ZIDuver.exe " + ICON_ANIMATION_ARGUMENTS]
        assert wine32.program_lines("ZIDuver64.exe") == []
    finally:
        shutil.rmtree(wine32.unix_path(folder), ignore_errors=True)
