"""The install folder made the installer's before anything in it changes: a
folder somebody else made (or opened) before the install is replaced by a
fresh one of the install's own, with everything in it; a folder whose entries
cannot all move along is refused; the sales id file goes into the held
"config" folder, never through a link. Wine keeps no owners or access lists:
what shows here is which folder objects the install leaves at the names."""
import os
import shutil
import threading
import time

from conftest import INSTALLER, Wine, payload_table
from test_written_payload import held_open


def inode(path):
    return os.stat(path, follow_symlinks=False).st_ino


def test_folders_made_before_the_install_are_replaced_by_the_installs_own(wine, fresh_folder):
    folder = wine.unix_path(fresh_folder)
    (folder / "KelVorGU" / "config").mkdir(parents=True)
    (folder / "KelVorGU" / "config" / "mine.txt").write_bytes(b"a user's")
    (folder / "theirs").mkdir()
    (folder / "theirs" / "save.dat").write_bytes(b"another program's")
    before = {name: inode(folder / name) for name in ("", "KelVorGU", "KelVorGU/config", "theirs", "theirs/save.dat")}
    beside = sorted(os.listdir(folder.parent))

    assert wine.install("/s", "x", fresh_folder) == 2

    # Fresh objects at the install's names: whoever opened the earlier ones holds folders that are gone.
    for name in ("", "KelVorGU", "KelVorGU/config"):
        assert inode(folder / name) != before[name], name or "the install folder"
    # What the install does not know moved along as it was: the same folder and file, not copies.
    assert inode(folder / "theirs") == before["theirs"]
    assert inode(folder / "theirs" / "save.dat") == before["theirs/save.dat"]
    assert (folder / "theirs" / "save.dat").read_bytes() == b"another program's"
    assert (folder / "KelVorGU" / "config" / "mine.txt").read_bytes() == b"a user's"
    for _, name, source in payload_table():
        assert folder.joinpath(*name.split("/")).read_bytes() == (source.read_bytes() if source else b""), name
    assert sorted(os.listdir(folder.parent)) == beside  # nothing left beside the folder


def test_a_folder_in_which_another_program_holds_a_file_is_refused(wine, fresh_folder, tmp_path):
    folder = wine.unix_path(fresh_folder)
    folder.mkdir(parents=True)
    (folder / "game.sav").write_bytes(b"another program's")
    beside = sorted(os.listdir(folder.parent))
    wine.clear_install_log()

    with held_open(wine, fresh_folder + "\\game.sav", tmp_path):
        assert wine.install("/s", "x", fresh_folder, "1") == 2

    # The file cannot move to a fresh folder, so the folder stays changeable by
    # its owner: nothing of the install goes into it, and nothing runs.
    assert wine.install_log().endswith(f"{fresh_folder}\\game.sav   32\r\n".encode("gbk"))
    assert sorted(os.listdir(folder)) == ["game.sav"]
    assert (folder / "game.sav").read_bytes() == b"another program's"
    assert wine.payload_program_lines() == []
    assert sorted(os.listdir(folder.parent)) == beside


def test_the_sales_id_file_is_not_written_through_a_config_link(wine, fresh_folder, tmp_path):
    folder = wine.unix_path(fresh_folder)
    outside = tmp_path / "outside"
    outside.mkdir()
    installer = tmp_path / "setup+1234.exe"  # sales id 1234
    shutil.copyfile(INSTALLER, installer)
    swapped = []

    # Once the payload is in (the uninstall data follows it), "config" becomes
    # a link to a folder of somebody else's, before the sales id step. From
    # Linux, which Wine's sharing rules do not stop: the link is Wine's
    # stand-in for a junction.
    def swap_config():
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            if (folder / "uninstall.dat").exists() and (folder / "config").is_dir():
                (folder / "config").rename(tmp_path / "config-moved")
                os.symlink(outside, folder / "config")
                swapped.append(True)
                return
            time.sleep(0.0005)

    swapper = threading.Thread(target=swap_config)
    swapper.start()
    try:
        assert wine.run(Wine.windows_path(installer), "/s", "x", fresh_folder).returncode == 2
        swapper.join()
        assert swapped
        # The folder the link names is left as it was: no file written into it,
        # and not removed in the link's stead.
        assert outside.is_dir() and os.listdir(outside) == [], "written through the link"
    finally:
        swapper.join()
        if os.path.islink(folder / "config"):
            os.unlink(folder / "config")
