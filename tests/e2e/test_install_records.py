"""What an install leaves on the machine besides the payload: the install
log, "uninstall.dat", the registry entries, the shortcuts, and the clean-up
of an earlier installation, all read back as another program would."""
import shutil
import subprocess
import time

import pytest

from conftest import BUILD_DIR, INSTALLER, PROBE
from pe_file import PeFile
from test_command_line_install import START_EVENT

PRODUCT = "凯沃"
BRANCH = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
ENTRY = BRANCH + PRODUCT
QUICK_LAUNCH = "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch"
QUICK_LINK = QUICK_LAUNCH + "\\" + PRODUCT + ".lnk"
PINNED_LINK = QUICK_LAUNCH + "\\User Pinned\\TaskBar\\" + PRODUCT + ".lnk"
DESKTOP = "C:\\users\\Public\\Desktop"
DESKTOP_LINK = DESKTOP + "\\" + PRODUCT + ".lnk"
GROUP = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\" + PRODUCT
GBK = "gbk"


def probe(wine, *args):
    result = wine.run(PROBE, *args)
    return result.returncode, result.stdout.decode("utf-8").splitlines()


def reg_value(wine, key, name, view="reg32"):
    code, lines = probe(wine, view, key, name)
    return (int(lines[0]), int(lines[1]), lines[2] if len(lines) > 2 else "") if code == 0 else None


def shortcut(wine, path):
    code, lines = probe(wine, "lnk", path)
    assert code == 0, f"no shortcut {path}"
    return {"target": lines[0], "arguments": lines[1], "folder": lines[2], "show": int(lines[3])}


def uninstall_data(commands_tail=True):
    def field(text, size):
        data = text.encode(GBK)[:size]
        return data + b"\0" * (size - len(data))
    commands = ["89226557_2014/3.8450.21830", "VersionCollect.exe 89226557_2014/3.8450.21830 uninstall",
                "uninstallLsp.exe", "ZIDuver.exe uninstall_icon", "ZIDuver64.exe uninstall_icon"]
    return field(PRODUCT + ".lnk", 64) + field(PRODUCT, 128) + b"".join(field(c, 128) for c in commands)


def pins_taskbar(wine):
    """Whether the Windows this prefix reports has the taskbar pin verbs (7 and
    8.x); only there does an install pin and write a pinned copy. Wine reports
    the version its prefix is set to (a new Wine 8 prefix: Windows 10)."""
    code, lines = probe(wine, "winver")
    assert code == 0
    major, minor = (int(number) for number in lines[0].split("."))
    return major == 6 and minor >= 1


@pytest.fixture
def no_desktop_icons(wine):
    for path in (QUICK_LINK, PINNED_LINK, DESKTOP_LINK):
        wine.unix_path(path).unlink(missing_ok=True)


def test_fresh_install_writes_its_log_data_file_and_registry_values(wine, fresh_folder):
    assert wine.install("/s", "x", fresh_folder) == 2

    folder = wine.unix_path(fresh_folder)
    assert (folder / "uninstall.dat").read_bytes() == uninstall_data()

    client = fresh_folder + "\\kelvor.exe"
    site = "http://www.example.com/"
    values = [("DisplayName", PRODUCT), ("InstallLocation", fresh_folder),
              ("UninstallString", f'"{fresh_folder}\\Uninstall.exe"'),
              ("QuietUninstallString", f'"{fresh_folder}\\Uninstall.exe" -s'), ("DisplayIcon", client),
              ("path", client), ("Publisher", "凯沃网络科技股份有限公司"), ("URLInfoAbout", site),
              ("URLUpdateInfo", site), ("HelpLink", site)]
    expected_log = f"{fresh_folder}\\uninstall.dat\r\ncreate file succeed\r\n"
    for name, text in values:
        expected_log += f"value data: {text}\r\nlen :{len(text)}\r\n"
    assert wine.install_log().decode(GBK) == expected_log

    for name, text in values:
        key = "SOFTWARE\\tarbe\\kelvor" if name == "path" else ENTRY
        # REG_SZ, stored with its terminator, in the 32-bit view...
        assert reg_value(wine, key, name) == (1, 2 * (len(text) + 1), text), name
        # ...which a 64-bit Windows keeps under WOW6432Node.
        wow_key = key.replace("SOFTWARE\\", "SOFTWARE\\WOW6432Node\\", 1)
        assert reg_value(wine, wow_key, name, view="reg64") == (1, 2 * (len(text) + 1), text), name
    # A command-line install never registers the client to start with Windows.
    assert reg_value(wine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\", "kelvor") is None


def test_shortcuts_point_at_the_client_with_their_arguments(wine, fresh_folder, no_desktop_icons):
    assert wine.install("/s", "x", fresh_folder) == 2
    client = fresh_folder + "\\kelvor.exe"
    expected = {
        GROUP + "\\凯沃.lnk": (client, "-e=4"),
        GROUP + "\\修复LSP.lnk": (fresh_folder + "\\UninstallLsp.exe", ""),
        GROUP + "\\卸载 凯沃.lnk": (fresh_folder + "\\Uninstall.exe", ""),
        QUICK_LINK: (client, "-e=5"),
        DESKTOP_LINK: (client, "-e=1"),
    }
    if pins_taskbar(wine):
        expected[PINNED_LINK] = (client, "-e=5")
    else:
        assert not wine.unix_path(PINNED_LINK).exists()
    for path, (target, arguments) in expected.items():
        assert shortcut(wine, path) == {"target": target, "arguments": arguments, "folder": fresh_folder,
                                        "show": 1}, path


def test_worker_parameter_zero_makes_only_the_start_menu_group(wine, fresh_folder, no_desktop_icons):
    wine.unix_path(GROUP).exists() and shutil.rmtree(wine.unix_path(GROUP))
    assert wine.install("/s", "x", fresh_folder, "0", "0") == 2
    assert shortcut(wine, GROUP + "\\凯沃.lnk")["target"] == fresh_folder + "\\kelvor.exe"
    for path in (QUICK_LINK, PINNED_LINK, DESKTOP_LINK):
        assert not wine.unix_path(path).exists(), path


@pytest.fixture
def shell_verbs(wine):
    """The pin verbs run through the shell into the probe, which logs them."""
    command = f'"{wine.windows_path(PROBE)}" verb %s "%%1"'
    for verb in ("taskbarpin", "taskbarunpin"):
        wine.reg("add", f"HKCR\\lnkfile\\shell\\{verb}\\command", "/ve", "/d", command % verb, "/f")
    yield
    for verb in ("taskbarpin", "taskbarunpin"):
        wine.reg("delete", f"HKCR\\lnkfile\\shell\\{verb}", "/f")
    wine.reg("delete", "HKCU\\Software\\Wine", "/v", "Version", "/f")


def verbs(wine, count):
    """The shell verbs run, in any order: the shell starts each handler without
    waiting, so a handler may log after the installer has ended."""
    deadline = time.monotonic() + 20
    while True:
        lines = sorted(line for line in wine.sample_lines() if line.startswith("verb "))
        if len(lines) >= count or time.monotonic() > deadline:
            time.sleep(1)  # room for a verb that should not have run
            return sorted(line for line in wine.sample_lines() if line.startswith("verb "))
        time.sleep(0.2)


def test_windows_7_pins_and_windows_10_leaves_the_taskbar_alone(wine, fresh_folder, shell_verbs, no_desktop_icons):
    wine.reg("add", "HKCU\\Software\\Wine", "/v", "Version", "/d", "win7", "/f")
    assert pins_taskbar(wine)
    assert wine.install("/s", "x", fresh_folder) == 2
    assert verbs(wine, 1) == [f"verb taskbarpin {QUICK_LINK}"]  # a first install unpins nothing
    pinned = wine.unix_path(PINNED_LINK).read_bytes()
    assert shortcut(wine, PINNED_LINK)["arguments"] == "-e=5"

    # Windows 10 and later have neither verb: a reinstall runs none, and the
    # taskbar's folder keeps what it has (a copy there shows nothing on 10).
    wine.clear_sample_log()
    wine.reg("add", "HKCU\\Software\\Wine", "/v", "Version", "/d", "win10", "/f")
    assert not pins_taskbar(wine)
    assert wine.install("/s", "x", fresh_folder) == 2
    assert verbs(wine, 0) == []
    assert wine.unix_path(PINNED_LINK).read_bytes() == pinned

    # A first install there writes no file into it.
    for path in (QUICK_LINK, PINNED_LINK):
        wine.unix_path(path).unlink()
    assert wine.install("/s", "x", fresh_folder) == 2
    assert verbs(wine, 0) == []
    assert shortcut(wine, QUICK_LINK)["arguments"] == "-e=5"
    assert not wine.unix_path(PINNED_LINK).exists()


def test_read_only_uninstall_data_is_reported_in_the_log(wine, fresh_folder):
    assert wine.install("/s", "x", fresh_folder) == 2
    data = wine.unix_path(fresh_folder) / "uninstall.dat"
    # Wine lets root write read-only files; the immutable flag refuses as Windows would.
    if subprocess.run(["chattr", "+i", str(data)], stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("this file system has no immutable flag")
    try:
        assert wine.install("/s", "x", fresh_folder) == 2
        # Wine keeps no owners: the earlier folder is taken for somebody
        # else's and swapped for a fresh one, which an immutable file (unlike
        # a read-only one on Windows) cannot move into. The folder is refused
        # with the file's line before anything changes. On Windows a folder of
        # the installer's is locked in place and the install goes on, with the
        # uninstall data file's lines in the log.
        log = wine.install_log().decode(GBK)
        assert log.endswith(f"{fresh_folder}\\uninstall.dat   5\r\n"), log[-300:]
    finally:
        subprocess.run(["chattr", "-i", str(data)])


def inno_head(app_id, identification="Inno Setup Uninstall Log (b)"):
    def field(text, size):
        data = text.encode(GBK)
        return data + b"\0" * (size - len(data))
    return field(identification, 64) + field(app_id, 128) + b"\x01" * 300


def test_reinstall_over_an_inno_setup_folder_removes_its_keys_and_desktop_shortcut(wine, fresh_folder):
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    (folder / "unins000.dat").write_bytes(inno_head(PRODUCT))
    (folder / "uninstall.dat").write_bytes(inno_head("kelvor-other", identification="x.lnk"))  # not read
    for key in (ENTRY + "_is1", BRANCH + "kelvor-other"):
        assert probe(wine, "regset32", key, "DisplayName", "old")[0] == 0
    # Inno Setup records the folder it installed to: that shows the key is the earlier install's.
    assert probe(wine, "regset32", ENTRY + "_is1", "Inno Setup: App Path", fresh_folder)[0] == 0
    desktop = wine.unix_path(DESKTOP)
    identification_file = desktop / "Inno Setup Uninstall Log (b)"
    identification_file.write_bytes(b"never a target")
    (desktop / (PRODUCT + ".lnk")).write_bytes(b"old shortcut")

    try:
        assert wine.install("/s", "x", fresh_folder) == 2
        assert probe(wine, "haskey32", ENTRY + "_is1")[1] == ["0"]
        assert probe(wine, "haskey32", BRANCH + "kelvor-other")[1] == ["1"]
        assert probe(wine, "haskey32", ENTRY)[1] == ["1"]  # registered again
        assert identification_file.read_bytes() == b"never a target"
        assert shortcut(wine, DESKTOP_LINK)["arguments"] == "-e=1"  # replaced by this install's
    finally:
        identification_file.unlink(missing_ok=True)
        probe(wine, "regdel32", BRANCH + "kelvor-other")


def test_an_earlier_data_file_naming_another_programs_key_leaves_that_key(wine, fresh_folder):
    """The earlier data file in the folder names the uninstall key to remove; a
    user who could write the folder could name any program's. Only a key whose
    values record this folder goes."""
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    (folder / "uninstall.dat").write_bytes(inno_head("victim-app", identification="x.lnk"))
    victim = BRANCH + "victim-app"
    assert probe(wine, "regset32", victim, "InstallLocation", "C:\\Program Files\\Victim")[0] == 0
    try:
        assert wine.install("/s", "x", fresh_folder) == 2
        assert probe(wine, "haskey32", victim)[1] == ["1"]
    finally:
        probe(wine, "regdel32", victim)


@pytest.mark.parametrize("head", [
    inno_head("..\\..\\victim", identification="..\\victim.lnk"),
    inno_head("", identification="C:victim.lnk"),
    b"short",
    b"",
], ids=["separators", "drive-and-empty-name", "short", "empty"])
def test_bad_earlier_data_files_delete_nothing_outside_the_desktop(wine, fresh_folder, head):
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    (folder / "unins000.dat").write_bytes(head)
    public = wine.unix_path("C:\\users\\Public")
    victims = [public / "victim.lnk", public.parent / "victim.lnk", wine.drive_c / "victim.lnk"]
    for victim in victims:
        victim.write_bytes(b"stay")
    try:
        assert wine.install("/s", "x", fresh_folder) == 2
        assert all(v.read_bytes() == b"stay" for v in victims)
        assert probe(wine, "haskey32", ENTRY)[1] == ["1"]
    finally:
        for victim in victims:
            victim.unlink(missing_ok=True)


@pytest.mark.parametrize("program, description, file_name", [
    (INSTALLER, "凯沃安装程序", "installer.exe"),
    (BUILD_DIR / "sample-programs" / "uninstall.exe", "凯沃卸载程序", "Uninstall.exe"),
], ids=["installer", "uninstaller"])
def test_version_resource_carries_the_version_the_installer_reports(program, description, file_name):
    # The version of the statistics events, as the installer reports them.
    version = START_EVENT.split("/")[1]
    numbers, strings = PeFile(program).version()
    assert ".".join(map(str, numbers)) == version + ".0"
    assert strings["FileVersion"] == strings["ProductVersion"] == version
    assert strings["ProductName"] == PRODUCT
    assert (strings["FileDescription"], strings["OriginalFilename"]) == (description, file_name)
    assert strings["CompanyName"] and strings["LegalCopyright"]


@pytest.mark.parametrize("name", [".", ".."], ids=["dot", "dot-dot"])
def test_a_dot_name_field_deletes_no_desktop_file(wine, fresh_folder, name):
    # The name is checked before ".lnk" is appended: "..lnk" and "...lnk" are
    # bare file names, but "." and ".." name no shortcut.
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    (folder / "unins000.dat").write_bytes(inno_head(name))
    victim = wine.unix_path(DESKTOP) / (name + ".lnk")
    victim.write_bytes(b"stay")
    try:
        assert wine.install("/s", "x", fresh_folder) == 2
        assert victim.read_bytes() == b"stay"
    finally:
        victim.unlink(missing_ok=True)
