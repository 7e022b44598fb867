#!/usr/bin/env python3
"""The engine installed from the stand-alone window, then a palette chosen on the settings page,
in a private virtual X display driven with xdotool as a user would. Screenshots are kept.

With an empty support folder the install dialog opens by itself; "Install" runs the installer
against a local server that holds fixture archives (named, with their digests, in a test catalog
that only a build with test hooks reads). The last MEDIUM part is held back at first, so the first
run fails: the failure shows as a toast, in the status line and in the dialog opened from it.
With the part published, "Try again" finishes: the success toast, then the ready dialog. Last,
SETTINGS opens the page, a click steps COLORS from LAB to DARK, the page is drawn in the new
palette and the global preferences file holds it.

Usage: install_and_settings.py <stand-alone executable> <folder for the screenshots>
"""
import json
import os
import platform
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
FIXTURES = os.path.join(SOURCE, "tests", "fixtures")
sys.path.insert(0, HERE)
from standalone_window import Window, run, start_display, stop  # noqa: E402

PYTHON = "/usr/bin/python3"
PART_SIZE = 40000

# Palette slots (ui/pixel/Palette.cpp) of LAB, the palette of an empty preferences file, and of DARK,
# the next one.
LAB = {"installing": 0xFF8A00, "no_engine": 0xFF3030, "toast_error": 0xB01414, "toast_ok": 0x6AFF3A,
       "ready_text": 0xFFFFFF, "settings_bar": 0xB01414}
DARK_SETTINGS_BAR = 0x3A52F0


class Failure(AssertionError):
    pass


def share(pixels, rgb, tolerance=40):
    """Share of pixels within tolerance (per channel) of an 0xRRGGBB colour."""
    target = np.array([(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255])
    return float(np.mean(np.all(np.abs(pixels - target) <= tolerance, axis=2)))


def poll(what, probe, timeout):
    """Calls probe() until it returns something true; returns that, or raises with the last value
    probe returned (what was seen instead)."""
    deadline, seen = time.time() + timeout, None
    while time.time() < deadline:
        result, seen = probe()
        if isinstance(result, np.ndarray) or result:
            return result
        time.sleep(0.15)
    raise Failure(f"{what}: not seen within {timeout} s; last seen: {seen}")


def showing(screen, region, colour, least, what, more=None):
    """A probe for poll: the latest screenshot once more than `least` of the region has the colour."""
    def probe():
        img = screen.peek()
        s = share(region(img), colour)
        seen = f"{what}: share {s:.3f}" + (f"; {more()}" if more else "")
        return (img if s > least else None), seen
    return probe


def uv_target():
    return "aarch64-unknown-linux-gnu" if platform.machine() in ("aarch64", "arm64") else "x86_64-unknown-linux-gnu"


def make_remote(remote, work):
    """The server's files and the catalog that names them."""
    target = uv_target()
    name = "uv-" + target + ".tar.gz"
    uv = json.loads(run(PYTHON, os.path.join(FIXTURES, "make_archives.py"), "uv", os.path.join(remote, name),
                        "uv-" + target, os.path.join(FIXTURES, "fake_uv.py")))
    entries = os.path.join(work, "entries.json")
    with open(entries, "w") as f:
        json.dump([["MuScriptor/medium/model.safetensors", "weights of the medium model\n", 0],
                   ["MuScriptor/medium/config.json", "{}", 0],
                   ["MuScriptor/medium/filler.bin", None, 100000],
                   ["MuScriptor/LICENSE-MODELS.txt", "licence text", 0]], f)
    medium_dir = os.path.join(remote, "medium")
    medium = json.loads(run(PYTHON, os.path.join(FIXTURES, "make_archives.py"), "medium", medium_dir,
                            str(PART_SIZE), entries))
    os.remove(os.path.join(medium_dir, "MuScriptor-models.zip"))
    parts = sorted(p for p in os.listdir(medium_dir) if ".part-" in p)
    assert len(parts) >= 2, parts
    catalog = {"uvArchives": [{"target": target, "name": name, "size": uv["size"], "sha256": uv["sha256"]}],
               "mediumParts": parts, "mediumPartSize": PART_SIZE, "mediumSize": medium["size"],
               "mediumSha256": medium["sha256"], "installSpaceNeeded": 1000}
    path = os.path.join(work, "catalog.json")
    with open(path, "w") as f:
        json.dump(catalog, f)
    return path, os.path.join(medium_dir, parts[-1])


def start_server(remote, log):
    """The fixture server, slowed so the installer's progress can be watched; returns (process, port)."""
    server = subprocess.Popen([PYTHON, os.path.join(FIXTURES, "http_server.py"), "--root", remote, "--log", log,
                               "--slow", "4000:0.2", "--lifetime", "280"], stdout=subprocess.PIPE, text=True)
    first = server.stdout.readline().split()
    if first[:1] != ["PORT"]:
        server.kill()
        raise Failure(f"the fixture server did not start: {first}")
    return server, int(first[1])


def find_window(env, pattern):
    try:
        return run("xdotool", "search", "--onlyvisible", "--name", pattern, env=env).split()[0]
    except (subprocess.CalledProcessError, IndexError):
        return None


def visible_dialogs(env):
    """The names of the visible windows other than the main one (what a failed wait saw)."""
    try:
        ids = run("xdotool", "search", "--onlyvisible", "--name", ".", env=env).split()
    except subprocess.CalledProcessError:
        return []
    names = []
    for i in ids:
        try:
            names.append(run("xdotool", "getwindowname", i, env=env).strip())
        except subprocess.CalledProcessError:
            pass
    return [n for n in names if n and n != "Vardello"]


def wait_dialog(env, pattern, timeout=15):
    return poll(f"dialog {pattern}", lambda: (find_window(env, pattern), visible_dialogs(env)), timeout)


def press(env, window, key):
    run("xdotool", "windowfocus", "--sync", window, "key", key, env=env)


def wait_closed(env, pattern):
    poll(f"dialog {pattern} closing", lambda: (find_window(env, pattern) is None, pattern), 10)


def log_text(support):
    try:
        with open(os.path.join(support, "install-log.txt"), encoding="utf-8") as f:
            return f.read()
    except OSError:
        return ""


class Screen:
    """Screenshots of the window read as the screen's logical regions."""

    def __init__(self, window):
        self.w = window
        self.count = 0

    def shot(self, name):
        self.count += 1
        return self.w.grab(f"{self.count:02d}-{name}")

    def peek(self):
        return self.w.grab("latest")

    def keep(self, name):
        """Keeps the latest screenshot, the one a check just judged."""
        self.count += 1
        shutil.copy(os.path.join(self.w.shots, "latest.png"), os.path.join(self.w.shots, f"{self.count:02d}-{name}.png"))

    def status(self, img):
        """The engine's segment of the status line (after "MED", before the tempo)."""
        return self.w.region(img, 28, 184, 130, 9)

    def toast(self, img):
        return self.w.region(img, 20, 48, 280, 11)

    def settings_bar(self, img):
        return self.w.region(img, 240, 26, 60, 8)


def install_until_failure(env, screen, support):
    """Install, watch the progress, then the failure on the missing part."""
    dialog = find_window(env, "^Install the engine")
    press(env, dialog, "Return")

    # Progress: orange "INSTALLING ENGINE n%" whose figure changes while the download runs.
    installing = showing(screen, screen.status, LAB["installing"], 0.03, "orange in the status segment")
    first = poll("the installer's progress in the status line", installing, 30)
    screen.keep("installing-first")

    def moved_on():
        img = installing()[0]
        if img is None:
            return None, "the status line left the installing state"
        d = float(np.mean(np.abs(screen.status(img) - screen.status(first)) > 60))
        return (img if d > 0.005 else None), f"status segment changed in {d:.3f} of its pixels"

    poll("the progress figure moving on", moved_on, 30)
    screen.keep("installing-later")

    failed_toast = showing(screen, screen.toast, LAB["toast_error"], 0.2, "error toast",
                           lambda: f"log ends {log_text(support)[-300:]!r}")
    poll("the failure toast", failed_toast, 60)
    screen.keep("failed-toast")
    log = log_text(support)
    if "FAILED: NO INTERNET OR SERVER NOT REACHED" not in log:
        raise Failure(f"the install log does not name the failure: {log[-600:]!r}")

    no_engine = showing(screen, screen.status, LAB["no_engine"], 0.03, "red in the status segment")
    poll("ENGINE NOT INSTALLED in the status line", no_engine, 10)


def try_again_until_ready(env, screen, support, held_part, part_path):
    # The status segment opens the engine dialog: now its failed form, which offers "Try again".
    screen.w.click(60, 188.5)
    dialog = wait_dialog(env, "^The engine is not installed yet")
    screen.shot("failed-dialog")
    shutil.move(held_part, part_path)  # the server has the whole archive now
    press(env, dialog, "Return")

    ready_toast = showing(screen, screen.toast, LAB["toast_ok"], 0.2, "ready toast",
                          lambda: f"log ends {log_text(support)[-300:]!r}")
    poll("the ENGINE READY toast", ready_toast, 120)
    screen.keep("ready-toast")
    log = log_text(support)
    if not log.rstrip().endswith("DONE"):
        raise Failure(f"the install log does not end with DONE: {log[-600:]!r}")
    for path in ("uv/uv", "venv/bin/python", "vd_engine.py", "models/medium/model.safetensors"):
        if not os.path.exists(os.path.join(support, path)):
            raise Failure(f"{path} is missing from the support folder after the installation")

    # The same segment now opens the ready dialog.
    screen.w.click(40, 188.5)
    dialog = wait_dialog(env, "^Engine ready")
    screen.shot("ready-dialog")
    press(env, dialog, "Return")  # "OK"; Escape answers its second button, "Uninstall the engine"
    wait_closed(env, "^Engine ready")


def settings_colours(env, screen, prefs_file):
    screen.w.click(298, 13.5)

    poll("the settings page in LAB", showing(screen, screen.settings_bar, LAB["settings_bar"], 0.5, "LAB red in the title bar"), 10)
    screen.keep("settings-lab")
    if os.path.exists(prefs_file) and stored_colours(prefs_file) not in (None, "", "0"):
        raise Failure(f"palette stored before the click: {stored_colours(prefs_file)!r}")

    # A click on the right half of the COLORS value steps it up: LAB to DARK.
    screen.w.click(303, 40.5)
    poll("the page drawn in DARK", showing(screen, screen.settings_bar, DARK_SETTINGS_BAR, 0.5, "DARK blue in the title bar"), 10)
    screen.keep("settings-dark")
    poll("the palette in the preferences file",
         lambda: (stored_colours(prefs_file) == "1", f"{prefs_file}: colors = {stored_colours(prefs_file)!r}"), 10)


def stored_colours(path):
    """The "colors" value of the JUCE properties file (XML), or None."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    for value in root.iter("VALUE"):
        if value.get("name") == "colors":
            return value.get("val")
    return None


def main():
    app, shots = sys.argv[1], sys.argv[2]
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    xvfb, display = start_display()
    proc = server = None
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as support_root, \
            tempfile.TemporaryDirectory() as work:
        support = os.path.join(support_root, "support folder")
        remote = os.path.join(work, "remote")
        os.makedirs(remote)
        try:
            catalog, part_path = make_remote(remote, work)
            held_part = os.path.join(work, os.path.basename(part_path))
            shutil.move(part_path, held_part)
            server, port = start_server(remote, os.path.join(work, "server-log.jsonl"))
            base = f"http://127.0.0.1:{port}/"
            env = dict(os.environ, DISPLAY=display, HOME=home, VD_SUPPORT_DIR=support, VD_TEST_CATALOG=catalog,
                       VD_UV_URL=base, VD_MODELS_URL=base + "medium/",
                       FAKE_UV_STANDIN=os.path.join(SOURCE, "tests", "standin"),
                       FAKE_UV_LOG=os.path.join(work, "uv-log.jsonl"), VD_ECO="1", VD_EGG="2d", VD_FONT="px")
            # XDG_* too: the settings file must be the one in the temporary home folder.
            for key in ("VD_CRT_FORCE", "VD_COLORS", "VD_PYTHON", "VD_ENGINE", "FAKE_UV_PIP", "FAKE_UV_VENV",
                        "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
                env.pop(key, None)
            proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            def window_open():
                if proc.poll() is not None:
                    raise Failure(f"the application ended with {proc.returncode} before its window opened")
                return find_window(env, "^Vardello$"), "no window named Vardello"

            poll("the stand-alone window", window_open, 30)
            opened = time.time()
            dialog = wait_dialog(env, "^Install the engine\\?$", 10)
            print(f"the install dialog opened {1000 * (time.time() - opened):.0f} ms after the window")
            w = Window(env, shots)
            screen = Screen(w)
            w.locate(screen.shot("install-dialog"))
            print(f"screen at {w.origin}, {w.scale:.3f} pixels per unit")
            del dialog

            install_until_failure(env, screen, support)
            try_again_until_ready(env, screen, support, held_part, part_path)
            settings_colours(env, screen, os.path.join(home, ".config", "Halvorix", "Vardello.settings"))
            os.remove(os.path.join(shots, "latest.png"))
            print("installed from the window (failure, then success) and stepped COLORS; screenshots in", shots)
        except Failure as e:
            print("FAILED:", e)
            print("install log:", log_text(support)[-1500:])
            sys.exit(1)
        finally:
            if proc is not None:
                stop(proc)
            if server is not None:
                server.kill()
                server.wait()
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
