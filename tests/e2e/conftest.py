"""Fixtures of the end-to-end tests: the test Wine prefix, the installer and
its payload table, and ways to run Windows programs in the prefix."""
import contextlib
import os
import pathlib
import re
import shutil
import signal
import subprocess
import tempfile
import time

import pytest

from pe_file import PeFile

SOURCE_DIR = pathlib.Path(os.environ.get("KELVOR_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BUILD_DIR = pathlib.Path(os.environ.get("KELVOR_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
INSTALLER = BUILD_DIR / "installer.exe"
# Built beside installer.exe with test Build Options: a forced silent install that
# asks about shortcuts at its end, and the wizard with two extra-software offers.
TEST_OPTIONS_INSTALLER = BUILD_DIR / "installer-test-options.exe"
TEST_OFFERS_INSTALLER = BUILD_DIR / "installer-test-offers.exe"
PROBE = BUILD_DIR / "tests" / "e2e" / "probe.exe"
CLIENT_WINDOW = BUILD_DIR / "tests" / "e2e" / "client_window.exe"
# The statistics reporter runs from a temporary copy such as Ver1A2B.tmp ("Col" for extra software).
REPORTER_COPY = re.compile(r"^(Ver|Col)[0-9A-Fa-f]{1,4}\.tmp$")

# Every installer run ends on its own; this only stops a run that hangs.
RUN_TIMEOUT = 120


def pytest_runtest_logreport(report):
    """Lists every failed test, by a name that works from any folder, in the
    file KELVOR_E2E_FAILED names: run_suite.py runs them once more."""
    listing = os.environ.get("KELVOR_E2E_FAILED")
    if listing and report.failed:
        file, _, name = report.nodeid.partition("::")
        with open(listing, "a", encoding="utf-8") as names:
            names.write(f"{pathlib.Path(__file__).parent / pathlib.Path(file).name}::{name}\n")


# Inputs sent a second time because the first never reached the page
# (test_wizard.act_for_dialog): (test, what), counted at the end of the run.
INPUTS_SENT_AGAIN = []


def pytest_terminal_summary(terminalreporter):
    if INPUTS_SENT_AGAIN:
        terminalreporter.write_line(f"e2e: {len(INPUTS_SENT_AGAIN)} input(s) never reached the page and were "
                                    "sent again:")
        for test, what in INPUTS_SENT_AGAIN:
            terminalreporter.write_line(f"  {test}: {what}")


def payload_table():
    """(index, entry, source file or None) for every payload entry, as the build embedded them."""
    rows = []
    for line in (BUILD_DIR / "generated" / "payload-sources.txt").read_text().splitlines():
        if line.startswith("#"):
            continue
        index, name, source = line.split("\t")
        rows.append((int(index), name, None if source == "-" else pathlib.Path(source)))
    return rows


class Wine:
    """The shared test prefix, with a persistent wineserver while the tests run."""

    def __init__(self, prefix, locale, base_env=None):
        self.prefix = pathlib.Path(prefix)
        self.base_env = base_env or {}
        self.drive_c = self.prefix / "drive_c"
        self.sample_log = self.prefix.parent / f"sample-{os.getpid()}.log"
        self.locale = locale

    def env(self, **extra):
        env = dict(os.environ)
        env.update(WINEPREFIX=str(self.prefix), WINEDEBUG="-all", LANG=self.locale, LC_ALL=self.locale,
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                   KELVOR_SAMPLE_LOG=self.windows_path(self.sample_log))
        env.update(self.base_env)
        env.update(extra)
        return env

    @staticmethod
    def windows_path(unix_path):
        return "Z:" + str(unix_path).replace("/", "\\")

    def unix_path(self, windows_path):
        """C:\\a\\b -> the file in the prefix (names as the installer wrote them)."""
        assert windows_path[:3].upper() == "C:\\"
        return self.drive_c.joinpath(*[p for p in windows_path[3:].split("\\") if p])

    def run(self, program, *args, timeout=RUN_TIMEOUT, cwd=None, **extra_env):
        """Runs a Windows program; its output goes through files, not pipes, because
        Wine's own background processes inherit the pipes and would hold them open.
        cwd (a Unix folder) gives it the current folder Wine maps that folder to."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(["wine", str(program), *args], env=self.env(**extra_env), timeout=timeout,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err, cwd=cwd)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())

    def install(self, *args, cwd=None, **extra_env):
        """Runs installer.exe with the given arguments; returns its exit code as
        a Windows program that starts it (an updater) reads it."""
        return self.exit_code(INSTALLER, *args, cwd=cwd, **extra_env)

    def exit_code(self, program, *args, cwd=None, **extra_env):
        result = self.run(PROBE, "run", self.windows_path(program), *args, cwd=cwd, **extra_env)
        return int(result.stdout.decode().split()[-1])

    def sample_lines(self):
        """Lines the sample programs wrote since the last clear."""
        if not self.sample_log.exists():
            return []
        return self.sample_log.read_text(encoding="utf-8").splitlines()

    def program_lines(self, name):
        """Lines of the sample program with this file name, in order."""
        return [line for line in self.sample_lines() if line.split(" ", 1)[0] == name]

    def reporter_lines(self):
        """Lines of the statistics reporter, which runs from temporary copies."""
        return [line for line in self.sample_lines() if REPORTER_COPY.match(line.split(" ", 1)[0])]

    def payload_program_lines(self):
        """Lines of every sample program but the reporter."""
        return [line for line in self.sample_lines() if not REPORTER_COPY.match(line.split(" ", 1)[0])]

    def clear_sample_log(self):
        self.sample_log.unlink(missing_ok=True)

    def install_log(self):
        path = self.drive_c / "windows" / "install.log"
        return path.read_bytes() if path.exists() else b""

    def clear_install_log(self):
        (self.drive_c / "windows" / "install.log").unlink(missing_ok=True)

    def reg(self, *args):
        return self.run("reg", *args)

    def code_page(self):
        return int(self.run(PROBE, "acp").stdout.decode().strip())


def _prefix():
    return subprocess.run([str(SOURCE_DIR / "tools" / "wine-prefix.sh")], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.strip()


@pytest.fixture(scope="session")
def wine_prefix():
    prefix = _prefix()
    env = dict(os.environ, WINEPREFIX=prefix)
    server = subprocess.Popen(["wineserver", "-p", "-f"], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    yield prefix
    subprocess.run(["wineserver", "-k"], env=env)
    server.wait(timeout=30)


@pytest.fixture(params=["zh_CN.UTF-8", "C.UTF-8"], ids=["cp936", "cp1252"])
def any_locale_wine(request, wine_prefix):
    """A Chinese and a Western machine: the installer must name code page 936 itself."""
    wine = Wine(wine_prefix, request.param)
    expected = 936 if request.param.startswith("zh_CN") else 1252
    assert wine.code_page() == expected, "the glibc locale for this run is missing"
    wine.clear_sample_log()
    yield wine
    wine.clear_sample_log()


@pytest.fixture(autouse=True)
def no_client_left_running():
    """Command-line installs start the sample client, which stays until it is
    closed; each test ends with none left over."""
    yield
    kill_own_programs("kelvor.exe")


def kill_own_programs(name):
    """Ends the Windows programs of that file name that this test session
    started, and no others: several sessions may share the machine. Whatever
    runs from this session carries this session's sample log in its
    environment (Wine hands a program's environment on to the programs it starts)."""
    own_log = f"\\sample-{os.getpid()}.log"
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes().decode(errors="replace")
            environment = (entry / "environ").read_bytes().decode(errors="replace").split("\0")
        except OSError:
            continue
        mine = any(v.startswith("KELVOR_SAMPLE_LOG=") and v.endswith(own_log) for v in environment)
        if mine and name.lower() in command.lower():
            try:
                os.kill(int(entry.name), signal.SIGKILL)
            except OSError:
                pass


@pytest.fixture
def wine(wine_prefix):
    """A Chinese machine, the one the product is made for."""
    wine = Wine(wine_prefix, "zh_CN.UTF-8")
    wine.clear_sample_log()
    yield wine
    wine.clear_sample_log()


@pytest.fixture
def fresh_folder(wine, request):
    """A Windows folder C:\\e2e\\<test name> that does not exist yet; removed afterwards."""
    name = request.node.name.replace("[", "-").replace("]", "")
    folder = "C:\\e2e\\" + name
    unix = wine.unix_path(folder)
    shutil.rmtree(unix, ignore_errors=True)
    yield folder
    # A test that made a file immutable and failed midway must not leave it behind.
    subprocess.run(["chattr", "-R", "-i", str(unix)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(unix, ignore_errors=True)


class WineSession:
    """A persistent wineserver for one prefix while the tests run, so that
    Wine's start-up work (and its pending delete-at-restart operations) runs once."""

    def __init__(self, prefix, **env):
        self.env = dict(os.environ, WINEPREFIX=str(prefix), **env)
        self.server = subprocess.Popen(["wineserver", "-p", "-f"], env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        self.server.wait(timeout=30)


@pytest.fixture(scope="session")
def wine32_prefix():
    """A 32-bit Windows (WINEARCH=win32), booted once like the 64-bit test prefix."""
    if PeFile(INSTALLER).machine == 0x8664:
        pytest.skip("needs a 32-bit Windows, where this 64-bit build cannot run")
    if os.environ.get("KELVOR_WINE_KIND") == "64":
        pytest.skip("needs a 32-bit Windows, which 64-bit Wine alone cannot boot")
    prefix = BUILD_DIR.parent / "wine" / "prefix32"
    env = dict(os.environ, KELVOR_WINEPREFIX=str(prefix), KELVOR_WINEARCH="win32")
    subprocess.run([str(SOURCE_DIR / "tools" / "wine-prefix.sh")], check=True, env=env, stdout=subprocess.DEVNULL)
    session = WineSession(prefix)
    yield str(prefix)
    session.stop()


@pytest.fixture
def wine32(wine32_prefix):
    wine = Wine(wine32_prefix, "zh_CN.UTF-8")
    wine.clear_sample_log()
    yield wine
    wine.clear_sample_log()


@pytest.fixture(scope="session")
def display():
    """An Xvfb display for programs that open windows."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    assert number, "Xvfb did not start"
    yield ":" + number
    xvfb.terminate()
    xvfb.wait(timeout=30)


@contextlib.contextmanager
def probe_until_stopped(wine, scratch, ready, *args):
    """Runs the probe with args and a stop file as its last argument, waits
    until it prints ready, and lets it end when the block ends; the block
    gets a call that lets it end sooner."""
    stop = scratch / f"stop-{args[0]}"
    output = scratch / f"{args[0]}.out"
    with open(output, "wb") as out:
        probe = subprocess.Popen(["wine", str(PROBE), *args, Wine.windows_path(stop)], env=wine.env(),
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while ready not in output.read_bytes():
            assert probe.poll() is None and time.monotonic() < deadline, output.read_bytes()
            time.sleep(0.1)
        yield stop.touch
    finally:
        stop.touch()
        try:
            probe.wait(timeout=60)
        finally:
            if probe.poll() is None:
                probe.kill()


def clone_prefix(wine_prefix, kind):
    """A clone of the test prefix beside it, made with hard links (the
    registry files copied, since Wine rewrites them): a prefix of its own
    for a test that would disturb others, booted in no time."""
    template = pathlib.Path(wine_prefix)
    clone = template.parent / f"{kind}-{os.getpid()}"
    shutil.rmtree(clone, ignore_errors=True)
    # Files that vanish while they are linked (a program still running in the
    # template may remove its own) make cp report an error; the clone is whole without them.
    subprocess.run(["cp", "-al", str(template), str(clone)], stderr=subprocess.DEVNULL)
    assert (clone / "system.reg").is_file(), "the test prefix could not be cloned"
    for reg in template.glob("*.reg"):
        (clone / reg.name).unlink()
        shutil.copy2(reg, clone / reg.name)
    return clone


@pytest.fixture(scope="session")
def gui_wine_prefix(wine_prefix, display):
    """A clone of the test prefix whose Wine session has a display from its
    start: once a Wine session has started its desktop without a display, no
    later program of that session can open a window."""
    clone = clone_prefix(wine_prefix, "gui")
    session = WineSession(clone, DISPLAY=display)
    yield str(clone), display
    session.stop()
    shutil.rmtree(clone, ignore_errors=True)


@pytest.fixture
def options_installer():
    """The test installer with the forced silent install and the shortcut question."""
    assert TEST_OPTIONS_INSTALLER.is_file(), f"{TEST_OPTIONS_INSTALLER.name} was not built"
    return TEST_OPTIONS_INSTALLER


@pytest.fixture
def offers_installer():
    """The test installer whose custom page offers two extra programs."""
    assert TEST_OFFERS_INSTALLER.is_file(), f"{TEST_OFFERS_INSTALLER.name} was not built"
    return TEST_OFFERS_INSTALLER


@pytest.fixture
def gui_wine(gui_wine_prefix):
    prefix, display = gui_wine_prefix
    wine = Wine(prefix, "zh_CN.UTF-8", base_env={"DISPLAY": display})
    wine.clear_sample_log()
    yield wine
    wine.clear_sample_log()


# The interactive installer's tests: the display prefix with no earlier install
# recorded, and folders of the display prefix.
UNINSTALL_ENTRY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\凯沃"


def probe_code(wine, *args):
    """Exit code of the probe program (registry reads and writes)."""
    return wine.run(PROBE, *args).returncode


@pytest.fixture
def install_location(gui_wine):
    """Sets (or, with None, removes) the "InstallLocation" an earlier install left; removed afterwards."""
    def set_location(folder):
        probe_code(gui_wine, "regdel32", UNINSTALL_ENTRY)
        if folder is not None:
            assert probe_code(gui_wine, "regset32", UNINSTALL_ENTRY, "InstallLocation", folder) == 0
    set_location(None)
    yield set_location
    set_location(None)


@pytest.fixture
def folder(gui_wine, request):
    """A folder C:\\e2e\\<test name> of the display prefix that does not exist yet; removed afterwards."""
    path = "C:\\e2e\\wizard-" + request.node.name.replace("[", "-").replace("]", "")

    def remove():
        unix = gui_wine.unix_path(path)
        if unix.is_file():
            unix.unlink()
        shutil.rmtree(unix, ignore_errors=True)
    remove()
    yield path
    remove()


@pytest.fixture
def wizard(gui_wine, install_location):
    """The display prefix with no earlier install recorded; no installer or peer left running afterwards."""
    yield gui_wine
    for name in ("installer.exe", "wizard_peer.exe", "kelvor.exe"):
        kill_own_programs(name)
    time.sleep(0.5)  # the mutex goes with the process
