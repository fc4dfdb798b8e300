"""The command-line install: forms, folders, payload bytes, stale files and
the post-install command, seen from outside the installer."""
import getpass
import os
import pathlib
import shutil
import threading
import time

import pytest

from conftest import PROBE, UNINSTALL_ENTRY, payload_table

FIRST_INSTALL = "VersionCollect.exe 89226557_2014/3.8450.21830/0 install"
REINSTALL = "VersionCollect.exe 89226557_2014/3.8450.21830/1 install"
START_EVENT = "89226557_2014/3.8450.21830/2 startinstall"
MAKER_KEY = r"HKLM\SOFTWARE\tarbe"
# The default folder on 64-bit Windows, from the 32-bit product and the 64-bit build alike.
DEFAULT_FOLDER = "C:\\Program Files (x86)\\kelvor"


# What an install writes into its folder besides the payload.
RECORDS = {"uninstall.dat"}


def assert_payload(folder):
    """The folder holds exactly the payload (and the install's records), every file byte for byte."""
    expected = set()
    for index, name, source in payload_table():
        path = folder.joinpath(*name.split("/"))
        expected.add(path)
        assert path.is_file(), f"entry {index} {name} missing"
        want = source.read_bytes() if source else b""
        assert path.read_bytes() == want, f"entry {index} {name} differs"
    present = {p for p in folder.rglob("*") if p.is_file()}
    assert present - {folder / name for name in RECORDS} == expected


@pytest.fixture(autouse=True)
def no_maker_key(wine_prefix):
    """Each test starts as a first install. The key is looked up again after
    its removal: a reg.exe that failed to start would otherwise leave the last
    test's key behind and turn the next install into a reinstall."""
    from conftest import Wine
    wine = Wine(wine_prefix, "C.UTF-8")
    for _ in range(3):
        wine.reg("delete", MAKER_KEY, "/f", "/reg:32")
        if wine.reg("query", MAKER_KEY, "/reg:32").returncode == 1:  # 1: no such key
            return
    pytest.fail(f"{MAKER_KEY} is still there after three removals")


@pytest.mark.parametrize("form", ["A", "B", "C"])
def test_forms_with_a_folder_argument_install_there(any_locale_wine, fresh_folder, form):
    wine = any_locale_wine
    args = {"A": ["/s", "x", fresh_folder, "0", "1"],
            "B": ["/VerySilent", "x", fresh_folder, "2"],
            "C": ["/verysilent", "x", fresh_folder]}[form]
    assert wine.install(*args) == 2
    assert_payload(wine.unix_path(fresh_folder))
    assert (wine.unix_path(fresh_folder) / "config" / "areavpnnode.txt").stat().st_size == 0
    assert wine.program_lines("VersionCollect.exe") == [FIRST_INSTALL]


@pytest.mark.parametrize("args", [["/s"], ["/S", "C:\\e2e\\ignored"],
                                  ["/s", "1", "C:\\e2e\\ignored", "4", "5", "6"]], ids=["n2", "n3", "n7"])
def test_switch_without_the_folder_forms_installs_into_the_default_folder(wine, args):
    default = wine.unix_path(DEFAULT_FOLDER)
    shutil.rmtree(default, ignore_errors=True)
    try:
        assert wine.install(*args) == 2
        assert_payload(default)
        assert not wine.unix_path("C:\\e2e\\ignored").exists()
    finally:
        shutil.rmtree(default, ignore_errors=True)


@pytest.mark.parametrize("args", [["-s", "x", "{folder}"], ["x", "/s", "{folder}"], ["/silent", "x", "{folder}"]])
def test_other_first_words_start_no_silent_install(wine, fresh_folder, args):
    # They start the wizard, which reports its start; this session has no
    # display, so its page cannot open and the run ends (test_wizard.py has the page).
    assert wine.install(*[a.format(folder=fresh_folder) for a in args]) == 2
    assert not wine.unix_path(fresh_folder).exists()
    assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]
    assert wine.payload_program_lines() == []


def test_chinese_folder_names_keep_every_byte(any_locale_wine, fresh_folder):
    # 乗 is 81 5C in code page 936: its second byte looks like a separator.
    folder = fresh_folder + "\\游戏\\乗\\凯沃"
    assert any_locale_wine.install("/s", "x", folder) == 2
    assert_payload(any_locale_wine.unix_path(folder))


def test_question_marks_become_blanks_and_trailing_separators_go(wine, fresh_folder):
    assert wine.install("/s", "x", fresh_folder + "\\my?kelvor?dir\\   ") == 2
    assert_payload(wine.unix_path(fresh_folder + "\\my kelvor dir"))


def test_maker_key_selects_the_reinstall_command(wine, fresh_folder):
    assert wine.reg("add", MAKER_KEY, "/f", "/reg:32").returncode == 0
    assert wine.install("/s", "x", fresh_folder) == 2
    assert wine.program_lines("VersionCollect.exe") == [REINSTALL]


def test_reinstall_removes_stale_files_and_folders(wine, fresh_folder):
    folder = wine.unix_path(fresh_folder)
    assert wine.install("/s", "x", fresh_folder) == 2

    stale = ["ver", "hconn", "uninstall.kv", "top.bmp", "unins000.exe", "special_other.txt",
             "tmp/lastgamesused.txt", "tmp/lsp.txt", "log/error.log", "log/sub/deep.txt", "gamelogo/a/b.png",
             "linkicons/x.ico", "config/webmoduleurl.txt", "config/old-only.txt", "data/old.bin",
             "skin/old/theme.xml"]
    for name in stale:
        path = folder.joinpath(*name.split("/"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"stale")
    (folder / "special.txt").write_bytes(b"changed by the user")  # stale and payload: comes back as shipped
    (folder / "areanode.txt").write_bytes(b"x" * 10000)  # a longer file is replaced whole
    (folder / "keep-me.txt").write_bytes(b"not ours")

    wine.clear_sample_log()
    assert wine.install("/s", "x", fresh_folder) == 2

    for name in stale:
        assert not folder.joinpath(*name.split("/")).exists(), name
    for name in ["tmp", "log", "gamelogo", "linkicons", "skin/old"]:
        assert not os.path.lexists(folder.joinpath(*name.split("/"))), name
    (folder / "keep-me.txt").unlink()
    assert_payload(folder)
    assert wine.program_lines("VersionCollect.exe") == [REINSTALL]  # the first install wrote the maker's key


def test_a_file_at_a_payload_folders_name_is_logged_and_the_install_goes_on(wine, fresh_folder):
    # A file of the user's where the payload needs the folder "KVNetHelper":
    # the folder cannot be made, its line goes to the log (until the install
    # starts its fresh log), and everything else of the install is done.
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    (folder / "KVNetHelper").write_bytes(b"the user's file")
    wine.clear_install_log()
    line = (fresh_folder.replace("\\", "/") + "/KVNetHelper   267\r\n").encode("gbk")
    seen, done = [], threading.Event()

    def watch():  # the line lives from the payload step to the fresh log after the post-install command
        while not done.is_set() and not seen:
            if line in wine.install_log():
                seen.append(line)
            time.sleep(0.001)

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        assert wine.install("/s", "x", fresh_folder) == 2
    finally:
        done.set()
        watcher.join()
    assert seen, wine.install_log()
    assert (folder / "KVNetHelper").read_bytes() == b"the user's file"
    for index, name, source in payload_table():
        if not name.startswith("KVNetHelper/"):
            assert (folder / name).read_bytes() == (source.read_bytes() if source else b""), f"entry {index} {name}"
    assert (folder / "uninstall.dat").is_file()
    assert wine.program_lines("VersionCollect.exe") == [FIRST_INSTALL]
    location = wine.run(PROBE, "reg32", UNINSTALL_ENTRY, "InstallLocation").stdout.decode().splitlines()[-1]
    assert location == fresh_folder
    # The uninstall then removes what the install made and leaves the user's
    # file, which was never a folder of the install's: no failure.
    uninstalled = wine.run(PROBE, "run", fresh_folder + "\\Uninstall.exe", "-s")
    assert int(uninstalled.stdout.decode().split()[-1]) == 0
    assert (folder / "KVNetHelper").read_bytes() == b"the user's file"
    assert not (folder / "kelvor.exe").exists()


def test_links_in_stale_folders_are_never_followed(wine, fresh_folder, tmp_path):
    folder = wine.unix_path(fresh_folder)
    assert wine.install("/s", "x", fresh_folder) == 2
    outside = tmp_path / "outside"
    (outside / "tmp-target").mkdir(parents=True)
    (outside / "tmp-target" / "precious.txt").write_bytes(b"p")
    (outside / "log-target").mkdir()
    (outside / "log-target" / "error.log").write_bytes(b"not through the link")
    (folder / "tmp").mkdir()
    os.symlink(outside / "tmp-target", folder / "tmp" / "linked")
    os.symlink(outside / "log-target", folder / "log")  # "log/error.log" is a stale file entry

    assert wine.install("/s", "x", fresh_folder) == 2

    assert (outside / "tmp-target" / "precious.txt").read_bytes() == b"p"
    assert (outside / "log-target" / "error.log").read_bytes() == b"not through the link"
    # Wine opens no reparse point as such, so Windows code can neither remove
    # nor move a Unix symbolic link: "tmp" stays with its link in it, and the
    # "log" link stays in the folder object the install replaced with a fresh
    # one of its own (beside the install folder, under a temporary name). That
    # the links themselves go, as on Windows, is not seen under Wine.
    assert not os.path.lexists(folder / "log")
    assert not os.path.islink(folder / "tmp") and os.listdir(folder / "tmp") == ["linked"]
    assert os.readlink(folder / "tmp" / "linked") == str(outside / "tmp-target")


def test_nothing_is_written_or_deleted_through_a_linked_folder(wine, fresh_folder, tmp_path):
    # "data" is a stale folder entry, "KelVorGU" (with "KelVorGU/config") only a
    # payload folder: both made links to folders of someone else's.
    folder = wine.unix_path(fresh_folder)
    assert wine.install("/s", "x", fresh_folder) == 2
    targets = {}
    for name in ("data", "KelVorGU"):
        target = tmp_path / f"{name}-target"
        target.mkdir()
        (target / "sentinel.txt").write_bytes(b"someone else's")
        shutil.rmtree(folder / name)
        os.symlink(target, folder / name)
        targets[name] = target

    assert wine.install("/s", "x", fresh_folder) == 2

    for target in targets.values():
        assert sorted(os.listdir(target)) == ["sentinel.txt"], "written into the link's target"
        assert (target / "sentinel.txt").read_bytes() == b"someone else's"
    # Wine cannot remove or move a Unix symbolic link from Windows code: the
    # links stay in the folder object the install replaced with a fresh one of
    # its own, and what matters is that nothing went through them. A real
    # folder takes each name, as on Windows.
    for name in targets:
        assert not os.path.islink(folder / name), name
    # Every payload file is written as usual.
    for index, name, source in payload_table():
        assert folder.joinpath(*name.split("/")).read_bytes() == (source.read_bytes() if source else b"")


REFUSED = "C:\\e2e\\refused\\"


@pytest.mark.parametrize("folder, error", [
    (REFUSED + "caf\u00e2", 1113),          # best fit would make it "cafa"
    (REFUSED + "\ud55c\uad6d", 1113),        # no code page 936 form: would become "??" and then blanks
    (REFUSED + "a" * 250, 206),             # does not fit the 260-byte folder
    (REFUSED + "a" * 225, 206),             # fits, but leaves no room for the payload paths
    ("", 123),                              # names no folder at all
], ids=["best-fit", "unrepresentable", "too-long", "no-room", "empty"])
def test_unusable_folders_are_refused_and_logged(any_locale_wine, folder, error):
    wine = any_locale_wine
    shutil.rmtree(wine.unix_path(REFUSED), ignore_errors=True)
    wine.clear_install_log()
    assert wine.install("/s", "x", folder) == 2
    assert not wine.unix_path(REFUSED).exists()
    assert wine.payload_program_lines() == []  # the start event is reported before the folder is read
    assert wine.install_log().endswith(b"   %d\r\n" % error)


# The stale-file list would empty these folders and delete these files in an
# install folder; each test puts one file into each and sees that it stays.
SENTINELS = ["config/sentinel.txt", "data/sentinel.txt", "log/sentinel.txt", "tmp/sentinel.txt",
             "skin/sentinel.txt", "gamelogo/sentinel.txt", "ver", "special.txt"]


class Sentinels:
    """Files planted in a folder that must survive an install refused there;
    removed afterwards with the folders they needed, and nothing else."""

    def __init__(self, folder, client=None):
        self.folder = folder
        self.planted = []
        self.made = []
        for name in SENTINELS + (["kelvor.exe"] if client else []):
            path = folder.joinpath(*name.split("/"))
            if path.exists():
                continue  # not ours to replace or remove
            if not path.parent.exists():
                path.parent.mkdir()
                self.made.append(path.parent)
            path.write_bytes(client.read_bytes() if name == "kelvor.exe" else b"keep " + name.encode())
            self.planted.append(path)
        self.listing = self.names()

    def names(self):
        """The folder's names and those of the sentinels' folders."""
        names = {p.name for p in self.folder.iterdir()}
        for made in {p.parent for p in self.planted if p.parent != self.folder}:
            names |= {f"{made.name}/{p.name}" for p in made.iterdir()} if made.is_dir() else set()
        return names

    def assert_untouched(self):
        for path in self.planted:
            expected = b"keep " + path.relative_to(self.folder).as_posix().encode()
            assert path.name == "kelvor.exe" or path.read_bytes() == expected, path
            assert path.exists(), path
        assert self.names() == self.listing  # nothing written either

    def remove(self):
        for path in self.planted:
            path.unlink(missing_ok=True)
        for folder in reversed(self.made):
            shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def other_drive(wine_prefix, tmp_path):
    """A drive letter of the test prefix mapped to a fresh Unix folder: (letter, that folder)."""
    devices = pathlib.Path(wine_prefix) / "dosdevices"
    letter = next(c for c in "defghijklmnopqrstuvwxy" if not os.path.lexists(devices / f"{c}:"))
    root = tmp_path / "drive"
    root.mkdir()
    (devices / f"{letter}:").symlink_to(root)
    yield letter.upper(), root
    (devices / f"{letter}:").unlink()


def profile_folder(wine):
    """The user's profile folder as Wine names it: C:\\users\\<the Unix user>."""
    return "C:\\users\\" + getpass.getuser()


# Forms of a drive root and the system folders themselves; {drive} is a second drive.
REFUSED_FOLDERS = [
    ("C:\\", "C:\\"), ("C:", "C:\\"), ("\\", "C:\\"), ("C:/", "C:\\"), ("c:\\\\", "C:\\"),
    ("C:\\kelvor\\..", "C:\\"), ("C:\\windows\\..\\", "C:\\"), ("{drive}:\\", None),
    ("C:\\windows", "C:\\windows"), ("c:\\WINDOWS\\system32\\", "C:\\windows\\system32"),
    ("C:\\Program Files", "C:\\Program Files"), ("C:\\program files (x86)\\", "C:\\Program Files (x86)"),
    ("C:\\ProgramData", "C:\\ProgramData"), ("C:\\users", "C:\\users"), ("{profile}", "{profile}"),
    # Any folder inside the Windows folder, and a folder directly inside the Users folder.
    ("C:\\Windows\\Fonts", "C:\\windows\\Fonts"), ("C:\\Users\\Public", "C:\\users\\Public"),
]


@pytest.mark.parametrize("folder, target", REFUSED_FOLDERS,
                         ids=["root", "bare-drive", "current-root", "slash", "doubled", "dot-dot", "up-from-windows",
                              "other-drive", "windows", "system", "program-files", "program-files-x86",
                              "program-data", "users", "profile", "windows-fonts", "users-public"])
@pytest.mark.parametrize("form", ["A", "C"])
def test_drive_roots_and_system_folders_are_refused_and_logged(wine, other_drive, folder, target, form):
    letter, drive_root = other_drive
    folder = folder.format(drive=letter, profile=profile_folder(wine))
    unix_target = drive_root if target is None else wine.unix_path(target.format(profile=profile_folder(wine)))
    assert unix_target.is_dir()
    sample_client = next(source for _, name, source in payload_table() if name == "kelvor.exe")
    sentinels = Sentinels(unix_target, client=sample_client)
    wine.clear_install_log()
    try:
        # The current folder is C:\ so that "\\" and "C:" name C:\ as well.
        args = ["/s", "x", folder, "1", "1"] if form == "A" else ["/s", "x", folder]
        assert wine.install(*args, cwd=wine.drive_c, KELVOR_SAMPLE_CLIENT_LIFETIME_MS="1") == 2
        sentinels.assert_untouched()
        # One line with the folder in its native form and "access denied".
        assert wine.install_log() == folder.replace("/", "\\").encode() + b"   5\r\n"
        # Nothing ran from the folder: no post-install command, and no client, though one is there.
        assert wine.payload_program_lines() == []
        assert [line.split(" ", 1)[1] for line in wine.reporter_lines()] == [START_EVENT]
    finally:
        sentinels.remove()


@pytest.mark.parametrize("folder", ["kelvor", ".\\kelvor", "..\\work\\kelvor", "\\work\\kelvor", "kelvor\\"])
def test_a_relative_folder_installs_whole_into_one_folder_below_the_current_one(wine, other_drive, folder):
    letter, drive_root = other_drive
    work = drive_root / "work"
    installed = work / "kelvor"
    # An earlier install's stale folder: removing it is the install's first deletion.
    (installed / "tmp").mkdir(parents=True)
    (installed / "tmp" / "old.txt").write_bytes(b"stale")
    elsewhere = [wine.unix_path(p) for p in ("C:\\kelvor", "C:\\work", "C:\\windows\\kelvor")]
    for path in elsewhere:
        shutil.rmtree(path, ignore_errors=True)
    try:
        assert wine.install("/s", "x", folder, cwd=work) == 2
        assert_payload(installed)  # the stale file is gone, every payload file is here
        assert not any(path.exists() for path in elsewhere)
        assert wine.program_lines("VersionCollect.exe") == [FIRST_INSTALL]
        location = wine.run(PROBE, "reg32", UNINSTALL_ENTRY, "InstallLocation").stdout.decode().splitlines()[-1]
        assert location == f"{letter}:\\work\\kelvor"
    finally:
        for path in elsewhere:
            shutil.rmtree(path, ignore_errors=True)


@pytest.mark.parametrize("length", [215, 223])
def test_every_accepted_folder_runs_its_post_install_command(wine, fresh_folder, length):
    # 223 bytes is the longest folder that leaves room for every payload path;
    # its command line is longer than the 260 units of a path.
    folder = fresh_folder + "\\" + "p" * (length - len(fresh_folder) - 1)
    assert len(folder.encode()) == length
    assert wine.install("/s", "x", folder) == 2
    assert_payload(wine.unix_path(folder))
    assert wine.program_lines("VersionCollect.exe") == [FIRST_INSTALL]
