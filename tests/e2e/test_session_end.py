"""While the install changes the machine the wizard holds off the end of the
Windows session: another program's WM_QUERYENDSESSION to its windows gets
FALSE (with the progress page's words as the reason Windows shows), and once
the install has finished, TRUE."""
import time

from conftest import PROBE, RUN_TIMEOUT
from test_command_line_install import assert_payload
from test_wizard import click_control, start_wizard


def answers(wine):
    """(window class, answer) of every visible window of the installer."""
    lines = wine.run(PROBE, "queryend", "installer.exe").stdout.decode("utf-8").splitlines()
    return [tuple(line.rsplit(" ", 1)) for line in lines]


def test_the_session_end_is_held_off_while_the_worker_runs_and_let_through_after(wizard, folder, install_location):
    wine = wizard
    install_location(folder)
    installer, page, controls = start_wizard(wine)
    before = answers(wine)
    click_control(wine, page, controls, "PngButton")  # the express install
    unix = wine.unix_path(folder)
    held = []
    deadline = time.monotonic() + RUN_TIMEOUT
    # The worker pauses a second after the stale files: it is still running when the page has come up.
    while not unix.exists() and time.monotonic() < deadline:
        time.sleep(0.01)
    held = answers(wine)
    # uninstall.dat comes well before the end of the worker; the page paces itself for seconds after it.
    while not (unix / "uninstall.dat").exists() and time.monotonic() < deadline:
        time.sleep(0.05)
    after = []
    while installer.running() and time.monotonic() < deadline:
        after = answers(wine)
        if after and all(answer == "1" for _, answer in after):
            break
        time.sleep(0.2)
    assert installer.exit_code(timeout=180) == 0
    assert before and all(answer == "1" for _, answer in before), before
    assert held and all(answer == "0" for _, answer in held), held
    assert after and all(answer == "1" for _, answer in after), after
    assert_payload(unix)
