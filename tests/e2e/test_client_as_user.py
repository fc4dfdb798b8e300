"""The client the install starts at its end runs as the signed-in user, not as
the elevated installer: it is started as a child of the desktop shell, so it
has the shell's token (the user's, at medium integrity, on Windows). Seen from
outside: the client's parent process is the shell, and neither the installer
nor a program it started is among its ancestors. Wine's explorer.exe registers
no shell window, so a small program stands in for the shell."""
import contextlib

from conftest import CLIENT_WINDOW, PROBE, probe_until_stopped


@contextlib.contextmanager
def shell_stand_in(wine, scratch):
    """A program of the prefix whose window is the session's shell window while the block runs."""
    with probe_until_stopped(wine, scratch, b"shell", "shell"):
        yield


def test_the_client_started_at_the_end_is_the_desktop_shells_child(gui_wine, fresh_folder, tmp_path):
    wine = gui_wine
    with shell_stand_in(wine, tmp_path):
        assert wine.install("/s", "x", fresh_folder, "1", KELVOR_SAMPLE_CLIENT_LIFETIME_MS="60000") == 2
        try:
            ancestors = wine.run(PROBE, "ancestors", "kelvor.exe", "60000")
            assert ancestors.returncode == 0, "no client came"
            names = [name.lower() for name in ancestors.stdout.decode().splitlines()]
            assert names[:1] == ["probe.exe"], names  # the shell
            assert not {"installer.exe", "gone"} & set(names), names
        finally:
            assert wine.run(CLIENT_WINDOW, "close", "60000").returncode == 0
