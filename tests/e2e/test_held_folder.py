"""The elevated install in a folder that unprivileged programs may change: a
link at the install folder, a folder swapped while the install pauses, hard
and file links at payload names, a linked taskbar folder. Nothing behind a
link or outside the install folder may change."""
import os
import shutil
import threading
import time

from conftest import PROBE, payload_table

QUICK_LAUNCH = "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch"
PRODUCT_LINK = "凯沃.lnk"


def tree_bytes(root):
    """Every file and folder below root with its bytes, links as links."""
    seen = {}
    for base, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(base, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                seen[relative] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                seen[relative] = ("folder",)
            else:
                with open(path, "rb") as file:
                    seen[relative] = ("file", file.read())
    return seen


def other_program(tmp_path):
    """A folder of another program's, with names the install also uses."""
    other = tmp_path / "otherapp"
    for name, data in {"config/settings.ini": b"theirs", "data/db.bin": b"\x00" * 64, "log/x.log": b"log",
                       "skin/a.png": b"png", "tmp/t": b"t", "uninstall.exe": b"their uninstaller",
                       "js.dll": b"their library", "kelvor.exe": b"their program"}.items():
        path = other.joinpath(*name.split("/"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return other


def assert_payload_written(folder):
    for _, name, source in payload_table():
        path = folder.joinpath(*name.split("/"))
        assert not path.is_symlink(), name
        assert path.read_bytes() == (source.read_bytes() if source else b""), name


def test_an_install_folder_that_is_a_link_is_refused(wine, fresh_folder, tmp_path):
    other = other_program(tmp_path)
    before = tree_bytes(other)
    folder = wine.unix_path(fresh_folder)
    folder.parent.mkdir(parents=True, exist_ok=True)
    os.symlink(other, folder)  # stands in for a junction to another program's folder
    wine.clear_install_log()
    try:
        assert wine.install("/s", "x", fresh_folder, "1") == 2
    finally:
        os.unlink(folder)

    assert tree_bytes(other) == before
    assert f"{fresh_folder}   5\r\n".encode("gbk") in wine.install_log()
    assert not any(line.startswith("kelvor.exe") for line in wine.payload_program_lines())  # no client started


def test_a_folder_swapped_for_a_link_during_the_pause_changes_nothing_outside(wine, fresh_folder, tmp_path):
    folder = wine.unix_path(fresh_folder)
    assert wine.install("/s", "x", fresh_folder) == 2  # an earlier install, whose stale files go first
    other = other_program(tmp_path)
    before = tree_bytes(other)
    moved = folder.parent / (folder.name + "-moved")
    shutil.rmtree(moved, ignore_errors=True)
    watched = fresh_folder + "\\log\\msghistory.data"  # the last stale entry
    (folder / "log").mkdir(exist_ok=True)
    (folder / "log" / "msghistory.data").write_bytes(b"stale")

    # The move comes from a Windows program, as an attacker's would; the link
    # from Linux (Wine's stand-in for a junction) the moment the move is seen.
    mover_output = []
    mover = threading.Thread(target=lambda: mover_output.append(
        wine.run(PROBE, "move-when-gone", watched, fresh_folder, fresh_folder + "-moved").stdout.decode()))
    planted = []

    def plant_link():
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not mover_output:
            if moved.exists() and not os.path.lexists(folder):
                os.symlink(other, folder)
                planted.append(True)
                return
            time.sleep(0.001)

    planter = threading.Thread(target=plant_link)
    mover.start()
    time.sleep(1.5)  # the watcher is running before the install starts
    planter.start()
    assert wine.install("/s", "x", fresh_folder) == 2
    mover.join()
    planter.join()
    try:
        assert tree_bytes(other) == before, "written into the folder swapped in"
        assert mover_output[0].startswith("refused 32"), mover_output  # the held folder could not be moved
        assert not planted
        assert_payload_written(folder)
    finally:
        if os.path.islink(folder):
            os.unlink(folder)
        shutil.rmtree(moved, ignore_errors=True)


def test_hard_and_file_links_at_payload_names_are_replaced_as_names(wine, fresh_folder, tmp_path):
    folder = wine.unix_path(fresh_folder)
    assert wine.install("/s", "x", fresh_folder) == 2
    outside = {name: tmp_path / name.replace("/", "-") for name in ("misc.dll", "KelVorGU/GameUpdateTask.dll", "js.dll")}
    for name, target in outside.items():
        target.write_bytes(b"someone else's " + name.encode())
        (folder / name).unlink()
    os.link(outside["misc.dll"], folder / "misc.dll")
    os.link(outside["KelVorGU/GameUpdateTask.dll"], folder / "KelVorGU" / "GameUpdateTask.dll")
    os.symlink(outside["js.dll"], folder / "js.dll")  # Wine shows a file link as a plain file

    assert wine.install("/s", "x", fresh_folder) == 2

    for name, target in outside.items():
        assert target.read_bytes() == b"someone else's " + name.encode(), name
    assert os.stat(folder / "misc.dll").st_nlink == 1
    assert_payload_written(folder)


def test_a_linked_taskbar_folder_is_left_alone(wine, fresh_folder, tmp_path):
    taskbar = wine.unix_path(QUICK_LAUNCH + "\\User Pinned\\TaskBar")
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    (elsewhere / PRODUCT_LINK).write_bytes(b"not a shortcut of ours")
    (elsewhere / "other.lnk").write_bytes(b"someone else's")
    before = tree_bytes(elsewhere)
    kept = taskbar.parent / "TaskBar-kept"
    taskbar.rename(kept)
    os.symlink(elsewhere, taskbar)
    wine.clear_install_log()
    # Only Windows 7 and 8.x have pins: there the install looks into the taskbar's folder.
    wine.reg("add", "HKCU\\Software\\Wine", "/v", "Version", "/d", "win7", "/f")
    try:
        assert wine.install("/s", "x", fresh_folder) == 2
        quick_link = wine.unix_path(QUICK_LAUNCH) / PRODUCT_LINK
        assert quick_link.exists()  # the Quick Launch shortcut is still made
    finally:
        wine.reg("delete", "HKCU\\Software\\Wine", "/v", "Version", "/f")
        os.unlink(taskbar)
        kept.rename(taskbar)
    assert tree_bytes(elsewhere) == before
    assert (QUICK_LAUNCH + "\\User Pinned\\TaskBar\\").encode("gbk") in wine.install_log()


def test_a_new_folder_below_a_link_into_windows_is_refused(wine, fresh_folder):
    # The text names an ordinary folder; the folder made for it lies inside Windows.
    link = wine.unix_path(fresh_folder)
    link.parent.mkdir(parents=True, exist_ok=True)
    os.symlink(wine.unix_path("C:\\windows"), link)
    made = wine.unix_path("C:\\windows\\kelvor-below-link")
    wine.clear_install_log()
    try:
        assert wine.install("/s", "x", fresh_folder + "\\kelvor-below-link", "1") == 2
        assert not made.exists()  # judged before anything of it was made
    finally:
        os.unlink(link)
        if made.is_dir():
            made.rmdir()
    assert wine.install_log().endswith(b"   5\r\n")
    assert not any(line.startswith("kelvor.exe") for line in wine.payload_program_lines())
