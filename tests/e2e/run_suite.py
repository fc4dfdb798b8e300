"""Runs the end-to-end suite, as ctest does. The suite drives real windows
under Wine and Xvfb on a shared machine; a test that failed is run once more
in a fresh session (a new display, wineserver and installer runs), and both
runs' output stays in the log. Many failures at once are a real break and are
not run again.

A test that failed and then passed alone still fails the run: a fault that
shows only after earlier tests changed shared state (a process left over, a
registry key, a mutex) passes every time it runs alone. Only a test named in
quarantine.txt, with the reason it may fail, lets the run pass. Every test run
again is written, with its outcome, to the file KELVOR_E2E_RERUNS names
(default: e2e-reruns.txt in KELVOR_BUILD_DIR), which tools/test.sh shows at
its end."""
import os
import pathlib
import subprocess
import sys
import tempfile

MOST_RUN_AGAIN = 3
PYTEST = [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider"]
SUITE = pathlib.Path(__file__).resolve().parent
QUARANTINE = SUITE / "quarantine.txt"


def failed_tests(listing):
    if not os.path.exists(listing):
        return []
    with open(listing, encoding="utf-8") as names:
        return list(dict.fromkeys(line.rstrip("\n") for line in names if line.strip()))


def quarantine(path=QUARANTINE):
    """Test -> reason, from lines "<file>::<test>[<parameters>] <reason>" (without
    the parameters for all of them); # starts a comment. A line without a reason is refused."""
    entries = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        test, _, reason = line.partition(" ")
        if not reason.strip():
            raise SystemExit(f"{path.name}:{number}: {test} has no reason")
        entries[test] = reason.strip()
    return entries


def short_name(test):
    """"/path/tests/e2e/test_x.py::test_y[z]" -> "test_x.py::test_y[z]"."""
    file, _, name = test.partition("::")
    return f"{pathlib.Path(file).name}::{name}"


def quarantine_reason(test, entries):
    name = short_name(test)
    return entries.get(name) or entries.get(name.split("[", 1)[0])


def record_reruns(lines):
    build = os.environ.get("KELVOR_BUILD_DIR", str(SUITE.parents[1] / "build" / "windows"))
    path = pathlib.Path(os.environ.get("KELVOR_E2E_RERUNS", os.path.join(build, "e2e-reruns.txt")))
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("".join(line + "\n" for line in lines), encoding="utf-8")


def main():
    entries = quarantine()
    record_reruns([])
    with tempfile.TemporaryDirectory() as scratch:
        listing = os.path.join(scratch, "failed")
        code = subprocess.call(PYTEST + [str(SUITE)] + sys.argv[1:], env=dict(os.environ, KELVOR_E2E_FAILED=listing))
        failed = failed_tests(listing)
        # 1 is pytest's "some tests failed"; anything else (an interruption, a
        # collection error) is no flake.
        if code != 1 or not failed or len(failed) > MOST_RUN_AGAIN:
            return code
        print("e2e: running these once more in a fresh session:", *failed, sep="\n  ", flush=True)
        again = os.path.join(scratch, "failed-again")
        code = subprocess.call(PYTEST + failed, env=dict(os.environ, KELVOR_E2E_FAILED=again))
        failed_again = failed_tests(again)
    if code not in (0, 1):
        return code
    lines = []
    for test in failed:
        reason = quarantine_reason(test, entries)
        if code == 1 and (test in failed_again or not failed_again):
            outcome = "failed again"
        elif reason:
            outcome = f"failed, then passed alone; quarantined: {reason}"
        else:
            outcome = "failed, then passed alone; not quarantined: this fails the run"
        lines.append(f"{short_name(test)}: {outcome}")
    record_reruns(lines)
    print("e2e: tests run again:", *lines, sep="\n  ", flush=True)
    return 0 if all("; quarantined: " in line for line in lines) else 1


if __name__ == "__main__":
    sys.exit(main())
