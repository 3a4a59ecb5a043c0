#!/usr/bin/env python3
"""Our headless 20 s city next to a reference game's headless profile run.

Runs `talmesa --headless --scene 2 --frames 1200 --seed 3` (a fresh data
directory each time) and, when SuperTuxKart is installed, its 20 s profile
race (`--no-graphics --profile-time=20 --numkarts=8 --track=lighthouse`, a
fresh HOME each time), alternating the two for N rounds so both see the same
machine load. Prints every run, both medians, and the ratios of wall time and
of peak memory (ours / theirs). Without the reference game it prints ours alone.

    bench/side_by_side.py [--rounds 9] [--talmesa build/release/talmesa]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def run(argv, env=None, cwd=None, timeout=300):
    """Runs one program to its end: (wall seconds, peak resident MiB, exit code)."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = start + timeout
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            proc.kill()
            pid, status, usage = os.wait4(proc.pid, 0)
            break
        time.sleep(0.002)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_maxrss / 1024.0, proc.returncode  # ru_maxrss is in KiB on Linux


def ours(binary, frames, seed):
    with tempfile.TemporaryDirectory(prefix="talmesa-side-") as data:
        return run([str(binary), "--headless", "--scene", "2", "--frames", str(frames), "--seed", str(seed),
                    "--data-dir", data])


def reference(binary, seconds):
    with tempfile.TemporaryDirectory(prefix="stk-side-") as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
        return run([binary, "--no-graphics", f"--profile-time={seconds}", "--numkarts=8", "--track=lighthouse"],
                   env=env, cwd=home)


def describe(name, runs):
    walls = [r[0] for r in runs]
    peaks = [r[1] for r in runs]
    print(f"{name:>10}: median wall {statistics.median(walls):7.3f} s  (min {min(walls):.3f}, max {max(walls):.3f}),"
          f" median peak {statistics.median(peaks):6.1f} MiB")
    return statistics.median(walls), statistics.median(peaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=9, help="measured rounds (each runs both once)")
    parser.add_argument("--warmup", type=int, default=1, help="rounds run first and not counted")
    parser.add_argument("--talmesa", default=str(HERE.parent / "build" / "release" / "talmesa"))
    parser.add_argument("--frames", type=int, default=1200, help="our frames (1200 = 20 s at 60 per second)")
    parser.add_argument("--seed", type=int, default=3)
    # Debian puts games in /usr/games, which is not always on the PATH.
    found = shutil.which("supertuxkart") or shutil.which("supertuxkart", path="/usr/games")
    parser.add_argument("--reference", default=found,
                        help="the reference game's binary (default: supertuxkart on the PATH)")
    args = parser.parse_args()

    binary = Path(args.talmesa)
    if not binary.is_file():
        sys.exit(f"no {binary}: build it first (cmake --preset release && cmake --build --preset release)")
    seconds = round(args.frames / 60)
    have_reference = bool(args.reference) and Path(args.reference).is_file()
    if not have_reference:
        print("the reference game is not installed (apt-get install supertuxkart): our figures alone")

    mine, theirs = [], []
    for i in range(args.warmup + args.rounds):
        counted = i >= args.warmup
        label = f"round {i - args.warmup + 1}" if counted else "warm-up"
        # Alternate which goes first, so neither always runs on a cooled machine.
        order = ["ours", "reference"] if i % 2 == 0 else ["reference", "ours"]
        for who in order:
            if who == "reference" and not have_reference:
                continue
            result = ours(binary, args.frames, args.seed) if who == "ours" else reference(args.reference, seconds)
            wall, peak, code = result
            note = "" if code == 0 else f"  exit {code}"
            print(f"{label:>9} {who:>9}: {wall:7.3f} s  {peak:6.1f} MiB{note}", flush=True)
            if code != 0:
                sys.exit(f"{who} failed (exit {code})")
            if counted:
                (mine if who == "ours" else theirs).append(result)

    print()
    my_wall, my_peak = describe("talmesa", mine)
    if have_reference and theirs:
        their_wall, their_peak = describe("reference", theirs)
        print(f"     ratio: wall {my_wall / their_wall:.2f}x, peak memory {my_peak / their_peak:.2f}x (ours / theirs)")


if __name__ == "__main__":
    main()
