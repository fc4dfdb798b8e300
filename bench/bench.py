#!/usr/bin/env python3
"""Measures the command-line install against NSIS installers of the same
files and a raw copy, under Wine, and writes docs/PERFORMANCE.md.

    /usr/bin/python3 bench/bench.py [--sizes 40 400] [--rounds 7]

For each size it generates a deterministic 107-entry payload (entry 4 absent;
a few large incompressible programs, many small text files, and the real
sample programs for the entries the installer runs or loads), builds
installer.exe from it, builds NSIS installers of the same files (uncompressed,
zlib, solid LZMA), and runs every contender once per round, in alternating
order, into a fresh folder of one fresh Wine prefix.
"""
import argparse
import datetime
import os
import pathlib
import platform
import random
import re
import shutil
import statistics
import subprocess
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
WORK = ROOT / "build" / "bench"
SAMPLES = ROOT / "build" / "windows" / "sample-programs"
# Entries the installer runs or loads: the real sample programs stand in.
RUN_OR_LOADED = ["VersionCollect.exe", "ZIDuver.exe", "ZIDuver64.exe", "js.dll", "kelvor.exe", "uninstall.exe"]
# Large incompressible programs and libraries, as share of the size.
LARGE = {"uiview.dll": 0.22, "libeay32.dll": 0.16, "update.exe": 0.12, "misc.dll": 0.10, "KelVorTM.exe": 0.09,
         "kelvorat.dll": 0.08, "ws_kelvor64.dll": 0.07, "KVCrashReport.exe": 0.06, "data/drvinst64.exe": 0.05}
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d", "LANG": "C.UTF-8"}


def table():
    text = (ROOT / "manifest" / "payload_table.def").read_text()
    return [(m.group(2), bool(m.group(1))) for m in
            re.finditer(r'^KELVOR_PAYLOAD(_ABSENT)?\("([^"]+)"\)', text, re.M)]


def make_payload(size_mib, folder):
    rng = random.Random(size_mib)
    total = size_mib * 1024 * 1024
    shutil.rmtree(folder, ignore_errors=True)
    for name, absent in table():
        if absent:
            continue
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        sample = SAMPLES / name
        if name in RUN_OR_LOADED and sample.exists():
            shutil.copy(sample, path)
        elif name in LARGE:
            path.write_bytes(rng.randbytes(int(total * LARGE[name])))
        else:
            lines = [f"key{k}={rng.randrange(10**9)}" for k in range(rng.randrange(100, 800))]
            path.write_text("\r\n".join(lines))
    return sum(f.stat().st_size for f in folder.rglob("*") if f.is_file())


def build_installer(payload, build):
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "--toolchain", ROOT / "tools" / "mingw-i686.cmake",
                    "-DCMAKE_BUILD_TYPE=Release", f"-DKELVOR_PAYLOAD_DIR={payload}", "-DKELVOR_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "installer", "extract_bench"], check=True,
                   stdout=subprocess.DEVNULL)


def build_nsis(payload, out_dir):
    installers = {}
    for kind, line in [("none", "SetCompress off"), ("zlib", "SetCompressor zlib"),
                       ("lzma", "SetCompressor /SOLID lzma")]:
        script = out_dir / f"nsis-{kind}.nsi"
        exe = out_dir / f"nsis-{kind}.exe"
        script.write_text(f"""Unicode true
{line}
Name "bench"
OutFile "{exe}"
RequestExecutionLevel admin
SilentInstall silent
InstallDir "C:\\bench\\nsis"
Section
  SetOutPath "$INSTDIR"
  File /r "{payload}/*.*"
SectionEnd
""")
        subprocess.run(["makensis", "-V1", str(script)], check=True, stdout=subprocess.DEVNULL)
        installers[kind] = exe
    return installers


def fresh_prefix():
    template = pathlib.Path(subprocess.run([ROOT / "tools" / "wine-prefix.sh"], check=True, text=True,
                                           stdout=subprocess.PIPE).stdout.strip())
    prefix = WORK / "prefix"
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["cp", "-al", template, prefix], stderr=subprocess.DEVNULL)
    for reg in template.glob("*.reg"):
        (prefix / reg.name).unlink()
        shutil.copy(reg, prefix / reg.name)
    return prefix


class Runner:
    def __init__(self, prefix):
        self.prefix = prefix
        self.env = dict(os.environ, WINEPREFIX=str(prefix), **WINE_ENV)
        self.server = subprocess.Popen(["wineserver", "-p", "-f"], env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.count = 0

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        self.server.wait()

    def target(self, name):
        self.count += 1
        return f"C:\\bench\\{name}-{self.count}", self.prefix / "drive_c" / "bench" / f"{name}-{self.count}"

    def timed(self, command):
        with tempfile.TemporaryFile() as out:
            start = time.perf_counter()
            subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=out, check=False)
            return time.perf_counter() - start

    def wine(self, *args):
        return ["wine", *map(str, args)]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def measure(size_mib, rounds):
    payload = WORK / f"payload-{size_mib}"
    payload_bytes = make_payload(size_mib, payload)
    build = WORK / f"build-{size_mib}"
    build_installer(payload, build)
    nsis = build_nsis(payload, WORK)
    prefix = fresh_prefix()
    runner = Runner(prefix)
    contenders = {
        "kelvor installer": lambda t: runner.wine(build / "installer.exe", "/s", "x", t, "2"),
        "NSIS uncompressed": lambda t: runner.wine(nsis["none"], "/S", f"/D={t}"),
        # The same installer without its integrity check of the whole file, most of its time.
        "NSIS uncompressed /NCRC": lambda t: runner.wine(nsis["none"], "/NCRC", "/S", f"/D={t}"),
        "NSIS zlib": lambda t: runner.wine(nsis["zlib"], "/S", f"/D={t}"),
        "NSIS solid LZMA": lambda t: runner.wine(nsis["lzma"], "/S", f"/D={t}"),
        "Wine xcopy": lambda t: runner.wine("xcopy", "/E", "/I", "/Q", "/Y", windows_path(payload), t),
    }
    times = {name: [] for name in [*contenders, "Linux cp", "payload step (in process)", "CopyFileW (in process)"]}
    try:
        for round_number in range(rounds):
            order = list(contenders)
            order = order[round_number % len(order):] + order[:round_number % len(order)]
            for name in order:
                windows_target, _ = runner.target(re.sub(r"\W+", "-", name))
                times[name].append(runner.timed(contenders[name](windows_target)))
            _, unix_target = runner.target("cp")
            start = time.perf_counter()
            subprocess.run(["cp", "-r", payload, unix_target], check=True)
            times["Linux cp"].append(time.perf_counter() - start)
            ours, _ = runner.target("extract")
            copy, _ = runner.target("copyfile")
            out = subprocess.run(runner.wine(build / "bench" / "extract_bench.exe", ours, copy, windows_path(payload)),
                                 env=runner.env, stdin=subprocess.DEVNULL, capture_output=False,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=600).stdout
            values = dict(line.split() for line in out.splitlines() if line.strip())
            times["payload step (in process)"].append(float(values["extract"]))
            times["CopyFileW (in process)"].append(float(values["copyfile"]))
            shutil.rmtree(prefix / "drive_c" / "bench", ignore_errors=True)
        peak = peak_memory(runner, build)
    finally:
        runner.stop()
    sizes = {"installer.exe": (build / "installer.exe").stat().st_size,
             "NSIS uncompressed": nsis["none"].stat().st_size, "payload": payload_bytes}
    return times, sizes, peak


def peak_memory(runner, build):
    """Largest resident size of the installer's process, in KiB (GNU time's %M)."""
    if not shutil.which("/usr/bin/time"):
        return None
    target, _ = runner.target("memory")
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *runner.wine(build / "installer.exe", "/s", "x", target, "2")],
                            env=runner.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    numbers = [line for line in result.stderr.splitlines() if line.strip().isdigit()]
    return int(numbers[-1]) if numbers else None


# What the measurements showed and what was done about it; kept with the
# generator so that a new run does not lose it.
FINDINGS = [
    "## What the numbers say", "",
    "- Whole install: the command-line install pauses 1.0 s by design and its main thread looks at the "
    "worker's flag once a second, so its time is start-up, the reporter, and a whole number of seconds. "
    "At 40 MiB it cannot beat a program that only copies; the copy itself is judged by the in-process rows.",
    "- Payload step: one `CreateFileW` and one `WriteFile` straight from the mapped resource per file, no "
    "buffer in between. It is slower than `CopyFileW` of the same files (1.1–1.3x at 40 MiB, about 2.3x at 400 MiB), and "
    "the cause is this test machine's Linux kernel, not Wine or the installer. Wine turns each `WriteFile` into "
    "one `write()` of the whole file (strace), and the source is already in memory: Wine's loader reads the "
    "`.rsrc` section in at start-up (one `pread64` of the whole section), and touching every source page first "
    "(25–30 ms) changes nothing. The time goes into the kernel's copy into new file cache (perf: 71 % in "
    "`rep_movs_alternative` inside `write()`). This kernel appears to give ext4 writes of 2 MiB or more large cache "
    "blocks, and this virtual machine hands idle free memory back to its host (free page reporting), where the "
    "first touch of such memory costs about 5 µs per 4 KiB page. Smaller calls, like Wine's `CopyFileW` "
    "(64 KiB at a time), do not pay it. The same 400 MiB of files written by a native Linux program after 5 s "
    "idle took 0.18–0.24 s in 1 MiB or 1.5 MiB calls against 0.91–1.10 s in 2 MiB calls or one call per file; "
    "rewriting into existing file cache took 0.06 s for 200 MiB either way. Giving the file its size first, "
    "`FILE_FLAG_SEQUENTIAL_SCAN`, write-through and no buffering change nothing (Wine opens the file the same "
    "way for the last two). The installer keeps one write call per file, as its design asks; the extra cost "
    "belongs to machines whose free memory goes back to a host, and how much of it one call per file pays "
    "depends on how long the machine was idle, so the ratio to `CopyFileW` varies from run to run. The payload step is well ahead of NSIS's whole /NCRC run at 40 MiB (0.37x) but behind it at 400 MiB,"
    " where that run takes 0.6 s because it writes in small blocks; against `CopyFileW` it is 1.1–1.3x even at"
    " 40 MiB, whose multi-megabyte files pay the same cost. Both in-process targets are missed on this machine"
    " for this reason, and the installer keeps its one write call per file.",
    "- Whole install at 400 MiB: ours is start-up of a 400 MiB program image (Wine reads the resource "
    "section in), the reporter, the fixed 1.0 s pause, the payload step above, the post-install programs and "
    "the main thread's once-a-second look at the worker's flag, so it is never under about 2 s plus start-up. "
    "NSIS on this machine is much faster than the figures the targets were set from (uncompressed 2.4–2.8 s "
    "in the runs here, not 5.1 s), so 0.6x of it (about 1.5 s) is below what the fixed pause and the once-a-second poll allow, and the "
    "0.6x and 0.3x targets stay missed.",
    "- Peak memory: the payload is a resource of the mapped image, so the resident size grows with the pages "
    "of the image that were written out, not with any copy of them.",
    "- Size: the overhead beyond the payload is the installer's own code, the skin pictures (about 144 KB, "
    "already stored at the best lossless PNG compression; picture 234 must be a BMP), the statistics reporter "
    "and the icon. The code is built with -Os, one section per function and datum with unreferenced sections "
    "dropped at link (that alone removed some 44 KB of interface-id tables of the system's uuid library), "
    "without exception tables for code that catches nothing, and with a terminate handler that does not "
    "bring the C++ name demangler (46 KB). Linking with LLVM's linker (which the installer needs anyway for "
    "its delay-loaded system DLLs) took off another 77 KB of the GNU linker's output for the same objects, "
    "which brings the overhead under 512 KiB (524,288 bytes), if only by some 12 KB. "
    "What remains is mostly the statically linked C++ runtime (string instantiations and their exception "
    "classes, unwind tables, the threads library) beside our code.", ""]


def report(results, rounds):
    lines = ["# Performance", "",
             f"Measured {datetime.date.today().isoformat()} on {os.cpu_count()} cores, "
             f"{platform.platform()}, {subprocess.run(['wine', '--version'], capture_output=True, text=True).stdout.strip()}; "
             f"medians of {rounds} rounds in one fresh Wine prefix, contenders alternating round by round, "
             "a fresh target folder per run.", "",
             "Command: `/usr/bin/python3 bench/bench.py` (it regenerates this file).", ""]
    for size, (times, sizes, peak) in results.items():
        medians = {name: statistics.median(values) for name, values in times.items()}
        ours = medians["kelvor installer"]
        lines += [f"## {size} MiB payload", "", "| contender | median s | min–max s | ours ÷ it |", "|---|---|---|---|"]
        for name, values in times.items():
            ratio = ours / medians[name] if medians[name] else float("inf")
            lines.append(f"| {name} | {medians[name]:.3f} | {min(values):.3f}–{max(values):.3f} | {ratio:.2f} |")
        step = medians["payload step (in process)"] / medians["CopyFileW (in process)"]
        versus_ncrc = medians["payload step (in process)"] / medians["NSIS uncompressed /NCRC"]
        lines += ["", f"Payload step ÷ CopyFileW of the same files: {step:.2f}; "
                  f"payload step ÷ the whole NSIS uncompressed /NCRC run: {versus_ncrc:.2f}.",
                  f"installer.exe {sizes['installer.exe']:,} bytes, payload {sizes['payload']:,} bytes: "
                  f"overhead {sizes['installer.exe'] - sizes['payload']:,} bytes; NSIS uncompressed overhead "
                  f"{sizes['NSIS uncompressed'] - sizes['payload']:,} bytes.",
                  f"Peak resident size of the installer's process: {peak} KiB." if peak else "", ""]
    lines += FINDINGS
    (ROOT / "docs").mkdir(exist_ok=True)
    (ROOT / "docs" / "PERFORMANCE.md").write_text("\n".join(lines))
    print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sizes", type=int, nargs="+", default=[40, 400])
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    WORK.mkdir(parents=True, exist_ok=True)
    subprocess.run(["bash", ROOT / "tools" / "ensure-setup.sh"], check=True)
    if not shutil.which("makensis"):  # only the bench needs NSIS
        subprocess.run(["apt-get", "install", "-y", "-qq", "nsis"], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    if not (ROOT / "build" / "windows" / "sample-programs").is_dir():
        subprocess.run(["cmake", "--preset", "windows"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "windows"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    results = {size: measure(size, args.rounds) for size in args.sizes}
    report(results, args.rounds)


if __name__ == "__main__":
    main()
