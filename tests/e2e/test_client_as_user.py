"""The client the install starts at its end runs as the signed-in user, not as
the elevated installer: it is started as a child of the desktop shell, so it
has the shell's token (the user's, at medium integrity, on Windows). Seen from
outside: the client's parent process is the shell, and neither the installer
nor a program it started is among its ancestors. Wine's explorer.exe registers
no shell window, so a small program stands in for the shell."""
import contextlib
import subprocess
import time

from conftest import CLIENT_WINDOW, PROBE, Wine


@contextlib.contextmanager
def shell_stand_in(wine, scratch):
    """A program of the prefix whose window is the session's shell window while the block runs."""
    stop = scratch / "stop-shell"
    output = scratch / "shell.out"
    with open(output, "wb") as out:
        shell = subprocess.Popen(["wine", str(PROBE), "shell", Wine.windows_path(stop)], env=wine.env(),
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while b"shell" not in output.read_bytes():
            assert shell.poll() is None and time.monotonic() < deadline, output.read_bytes()
            time.sleep(0.1)
        yield
    finally:
        stop.touch()
        try:
            shell.wait(timeout=60)
        finally:
            if shell.poll() is None:
                shell.kill()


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
