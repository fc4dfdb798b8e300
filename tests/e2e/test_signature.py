"""A signed build (tools/check-signing.sh makes one with a throwaway test
authority): installer.exe and the uninstaller it carries verify against that
authority, a changed byte breaks the signature, and the signed installer
installs as the unsigned one does. Skipped unless such a build is given."""
import os
import shutil
import subprocess

import pytest

from conftest import INSTALLER, payload_table
from pe_file import PeFile
from test_command_line_install import assert_payload

AUTHORITY = os.environ.get("KELVOR_SIGNING_AUTHORITY")
pytestmark = pytest.mark.skipif(not AUTHORITY, reason="no signed build given (tools/check-signing.sh makes one)")

PAYLOAD_BASE = 5000


def verifies(program):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", AUTHORITY, "-in", str(program)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def embedded_uninstaller():
    index = next(index for index, name, _ in payload_table() if name == "uninstall.exe")
    return PeFile(INSTALLER).resource("IKV", PAYLOAD_BASE + index)


def test_installer_and_the_uninstaller_it_carries_verify(tmp_path):
    assert verifies(INSTALLER)
    uninstaller = tmp_path / "uninstall.exe"
    uninstaller.write_bytes(embedded_uninstaller())
    assert verifies(uninstaller)


def test_one_changed_payload_byte_breaks_the_signature(tmp_path):
    copy = tmp_path / "installer.exe"
    shutil.copy(INSTALLER, copy)
    data = bytearray(copy.read_bytes())
    at = bytes(data).index(embedded_uninstaller()) + 1000
    data[at] ^= 0x01
    copy.write_bytes(bytes(data))
    assert not verifies(copy)


def test_the_signed_installer_installs_every_byte(wine, fresh_folder):
    assert wine.install("/s", "x", fresh_folder) == 2
    assert_payload(wine.unix_path(fresh_folder))
