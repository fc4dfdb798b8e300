"""Runs the end-to-end suite, as ctest does. The suite drives real windows
under Wine and Xvfb on a shared machine; a test that failed is run once more
in a fresh session (a new display, wineserver and installer runs), and both
runs' output stays in the log. Many failures at once are a real break and are
not run again."""
import os
import subprocess
import sys
import tempfile

MOST_RUN_AGAIN = 3
PYTEST = [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider"]


def failed_tests(listing):
    if not os.path.exists(listing):
        return []
    with open(listing, encoding="utf-8") as names:
        return list(dict.fromkeys(line.rstrip("\n") for line in names if line.strip()))


def main():
    suite = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as scratch:
        listing = os.path.join(scratch, "failed")
        code = subprocess.call(PYTEST + [suite] + sys.argv[1:], env=dict(os.environ, KELVOR_E2E_FAILED=listing))
        failed = failed_tests(listing)
    # 1 is pytest's "some tests failed"; anything else (an interruption, a
    # collection error) is no flake.
    if code != 1 or not failed or len(failed) > MOST_RUN_AGAIN:
        return code
    print("e2e: running these once more in a fresh session:", *failed, sep="\n  ", flush=True)
    code = subprocess.call(PYTEST + failed)
    if code == 0:
        print("e2e: FLAKY, failed once and passed on their second run:", *failed, sep="\n  ", flush=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
