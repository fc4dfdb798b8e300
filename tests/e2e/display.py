"""A private X display for end-to-end tests that open windows: Xvfb on a free
display number, Windows programs run on it in the display prefix
(tools/display-prefix.sh, whose wineserver is stopped before the display
goes), and screenshots of the whole screen."""
import contextlib
import os
import pathlib
import subprocess
import tempfile
import time

SOURCE_DIR = pathlib.Path(os.environ.get("KELVOR_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))


def _free_display():
    number = 120
    while pathlib.Path(f"/tmp/.X{number}-lock").exists() or pathlib.Path(f"/tmp/.X11-unix/X{number}").exists():
        number += 1
    return number


class Display:
    def __init__(self, number, prefix):
        self.name = f":{number}"
        self.prefix = prefix

    def env(self):
        return dict(os.environ, DISPLAY=self.name, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                    LANG="zh_CN.UTF-8", LC_ALL="zh_CN.UTF-8",
                    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")

    def start(self, program, *args):
        """Starts a Windows program on the display; its output goes to files, not pipes,
        because Wine's background processes would hold pipes open."""
        return subprocess.Popen(["wine", str(program), *map(str, args)], env=self.env(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.name, "-window", "root", str(path)], check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


@contextlib.contextmanager
def private_display(width=1280, height=720):
    prefix = subprocess.run([str(SOURCE_DIR / "tools" / "display-prefix.sh")], check=True,
                            stdout=subprocess.PIPE, text=True).stdout.strip()
    number = _free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    display = Display(number, prefix)
    try:
        for _ in range(100):
            if pathlib.Path(f"/tmp/.X11-unix/X{number}").exists():
                break
            time.sleep(0.1)
        yield display
    finally:
        subprocess.run(["wineserver", "-k"], env=display.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.terminate()
        xvfb.wait(timeout=30)


def wait_for_file(path, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if pathlib.Path(path).exists():
            return True
        time.sleep(0.2)
    return False


def temporary_path(suffix):
    handle, name = tempfile.mkstemp(suffix=suffix)
    os.close(handle)
    os.unlink(name)
    return pathlib.Path(name)
