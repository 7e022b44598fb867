#!/usr/bin/env python3
"""What an idle stand-alone window costs: starts the stand-alone under an X server of its own with an
empty support folder, closes the engine dialog, parks the mouse away from the window and samples the
process's processor time from /proc for a while; prints the share of one core, for the 2D egg and
for eco mode. The X server's own share (the pixels it receives) is printed beside it.

Usage: idle_cpu.py [--perf PREFIX] <stand-alone executable> [seconds (20)] [case ...]
Cases: 2d (the 2D egg, default settings), eco (eco mode), 3d (the OpenGL egg). 2d and eco when none
is named.
--perf PREFIX records a call-graph profile of each case's sampling time into PREFIX-<case>.data
(perf from linux-perf; read it with perf report -i). The figures then include perf's own cost.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))
from standalone_window import start_display, stop  # noqa: E402  (the window tests' own X server and shutdown)

CASES = {
    "2d": {"VD_EGG": "2d"},
    "eco": {"VD_EGG": "2d", "VD_ECO": "1"},
    "3d": {},  # the OpenGL egg (software OpenGL under Xvfb: its renderer's thread counts too)
}
DEFAULT_CASES = ["2d", "eco"]


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, env=env).stdout


def wait_for(what, deadline_s, probe):
    deadline = time.time() + deadline_s
    while True:
        try:
            found = probe()
            if found:
                return found
        except subprocess.CalledProcessError:
            pass
        if time.time() > deadline:
            raise RuntimeError(what + " did not appear")
        time.sleep(0.1)


def cpu_seconds(pid):
    """User plus system time of a process (all its threads) in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # After the command name: state is field 3, utime 14 and stime 15 (1-based, of the whole line).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(app, seconds, extra, perf_file=None):
    xvfb, display = start_display()
    proc = None
    try:
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, DISPLAY=display, HOME=home, VD_SUPPORT_DIR=os.path.join(home, "support"))
            for key in ("VD_CRT_FORCE", "VD_ECO", "VD_EGG", "VD_ANIM_LOG"):
                env.pop(key, None)
            env.update(extra)
            proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window = wait_for("the stand-alone window", 30,
                              lambda: xdotool(env, "search", "--onlyvisible", "--name", "^Vardello").split())
            # With an empty support folder the engine dialog opens by itself shortly after the window.
            dialog = wait_for("the engine dialog", 10,
                              lambda: xdotool(env, "search", "--onlyvisible", "--name", "^Install the engine").split())
            xdotool(env, "windowfocus", "--sync", dialog[0], "key", "Escape")
            xdotool(env, "mousemove", "1599", "999")
            geometry = xdotool(env, "getwindowgeometry", window[0])
            time.sleep(3.0)  # let the dialog's close and the first frames settle
            start, app_start, x_start = time.monotonic(), cpu_seconds(proc.pid), cpu_seconds(xvfb.pid)
            if perf_file:
                subprocess.run(["perf", "record", "-q", "-g", "-p", str(proc.pid), "-o", perf_file, "--", "sleep",
                                str(seconds)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            else:
                time.sleep(seconds)
            elapsed = time.monotonic() - start
            app_share = (cpu_seconds(proc.pid) - app_start) / elapsed * 100.0
            x_share = (cpu_seconds(xvfb.pid) - x_start) / elapsed * 100.0
            size = next((line.split()[-1] for line in geometry.splitlines() if "Geometry" in line), "?")
            return app_share, x_share, size
    finally:
        if proc is not None:
            stop(proc)
        xvfb.terminate()
        xvfb.wait()


def main():
    args = sys.argv[1:]
    perf = None
    if args[:1] == ["--perf"] and len(args) > 1:
        perf, args = args[1], args[2:]
    if not args:
        sys.exit(__doc__)
    app = args[0]
    seconds = float(args[1]) if len(args) > 1 else 20.0
    names = args[2:] or DEFAULT_CASES
    for name in names:
        app_share, x_share, size = measure(app, seconds, CASES[name], perf and f"{perf}-{name}.data")
        print(f"{name:4s} window {size}: {app_share:5.1f} % of one core over {seconds:.0f} s"
              f" (X server {x_share:.1f} %)", flush=True)


if __name__ == "__main__":
    main()
