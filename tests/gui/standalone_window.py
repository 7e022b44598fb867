#!/usr/bin/env python3
"""The stand-alone application in a virtual X display, driven with xdotool as a user would: hover
borders, PLAY toggling and the MIX knob following a drag, judged from screenshots that are kept.

Usage: standalone_window.py <stand-alone executable> <folder for the screenshots>
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def run(*args, env=None):
    return subprocess.run(args, check=True, capture_output=True, text=True, env=env).stdout


def start_display():
    """A private Xvfb; returns (process, display name)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def stop(proc):
    """Asks the application to quit, and kills it when it has not within 10 s."""
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Window:
    def __init__(self, env, shots):
        self.env = env
        self.shots = shots
        self.origin = (0.0, 0.0)
        self.scale = 1.0

    def grab(self, name):
        path = os.path.join(self.shots, name + ".png")
        run("import", "-window", "root", path, env=self.env)
        ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
        # Binary PPM: "P6\n<w> <h>\n255\n" then the pixels.
        header, rest = ppm.split(b"\n", 3)[:3], ppm.split(b"\n", 3)[3]
        w, h = (int(v) for v in header[1].split())
        return np.frombuffer(rest, dtype=np.uint8)[: w * h * 3].reshape(h, w, 3).astype(int)

    def locate(self, img):
        """Finds the 320 x 200 screen from its background colour (00002A), which fills logical
        x 5..316 and y 5..196 between the grid lines."""
        bg = (img[:, :, 0] < 12) & (img[:, :, 1] < 12) & (abs(img[:, :, 2] - 0x2A) < 10)
        ys, xs = np.nonzero(bg)
        x0, x1, y0, y1 = xs.min(), xs.max() + 1, ys.min(), ys.max() + 1
        self.scale = (x1 - x0) / 311.0
        self.origin = (x0 - 5 * self.scale, y0 - 5 * self.scale)
        assert abs((y1 - y0) / 191.0 - self.scale) < 0.05 * self.scale, "screen is not 320 x 200"

    def at(self, x, y):
        return int(round(self.origin[0] + x * self.scale)), int(round(self.origin[1] + y * self.scale))

    def region(self, img, x, y, w, h):
        (a, b), (c, d) = self.at(x, y), self.at(x + w, y + h)
        return img[b:d, a:c]

    def move(self, x, y):
        sx, sy = self.at(x, y)
        run("xdotool", "mousemove", str(sx), str(sy), env=self.env)

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.2)
        run("xdotool", "click", "1", env=self.env)

    def hold(self, x, y, seconds, wander=0):
        """Presses at a logical point, keeps the button down for some seconds while the pointer
        wanders `wander` screen pixels to the right and back, then releases it."""
        self.move(x, y)
        time.sleep(0.2)
        run("xdotool", "mousedown", "1", env=self.env)
        time.sleep(seconds / 2)
        if wander:
            run("xdotool", "mousemove_relative", "--", str(wander), "0", env=self.env)
        time.sleep(seconds / 2)
        run("xdotool", "mouseup", "1", env=self.env)

    def drag(self, x0, y0, x1, y1):
        self.move(x0, y0)
        time.sleep(0.2)
        run("xdotool", "mousedown", "1", env=self.env)
        steps = 8
        for i in range(1, steps + 1):
            time.sleep(0.05)
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
        time.sleep(0.2)
        run("xdotool", "mouseup", "1", env=self.env)


def yellow(pixels):
    """Share of pixels in the accent colour FFE000."""
    r, g, b = pixels[:, :, 0], pixels[:, :, 1], pixels[:, :, 2]
    return float(np.mean((r > 200) & (g > 170) & (b < 90)))


def settle():
    time.sleep(0.8)


def main():
    app, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    xvfb, display = start_display()
    proc = None
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, DISPLAY=display, HOME=home, VD_SUPPORT_DIR=os.path.join(home, "support"),
                   VD_ECO="1", VD_EGG="2d", VD_FONT="px")
        for key in ("VD_CRT_FORCE", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):  # settings in the temporary home
            env.pop(key, None)
        try:
            proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            w = Window(env, shots)
            deadline = time.time() + 30
            while True:
                try:
                    run("xdotool", "search", "--name", "Vardello", env=env)
                    break
                except subprocess.CalledProcessError:
                    if time.time() > deadline or proc.poll() is not None:
                        raise RuntimeError("the stand-alone window did not open")
                    time.sleep(0.3)
            # With an empty support folder the engine dialog opens by itself about 400 ms after the
            # window; "Later" (Escape) closes it.
            dialog, deadline = None, time.time() + 10
            while dialog is None:
                try:
                    dialog = run("xdotool", "search", "--onlyvisible", "--name", "^Install the engine", env=env).split()[0]
                except (subprocess.CalledProcessError, IndexError):
                    if time.time() > deadline:
                        raise RuntimeError("the engine dialog did not open")
                    time.sleep(0.1)
            run("xdotool", "windowfocus", "--sync", dialog, "key", "Escape", env=env)
            settle()
            idle = w.grab("1-idle")
            w.locate(idle)
            print(f"screen at {w.origin}, {w.scale:.3f} pixels per unit")

            # Hover: LOAD's top border turns from FF8080 to white.
            def load_border_green(img):
                return int(w.region(img, 13, 156, 26, 0.8)[:, :, 1].max())

            assert load_border_green(idle) < 0xA0, "LOAD border lit before hover"
            w.move(26, 168)
            settle()
            hover = w.grab("2-hover-load")
            assert load_border_green(hover) > 0xE0, "LOAD border not lit by hover"

            # PLAY toggles: the glyph and the label change, and a second click brings them back.
            def play_face(img):
                return w.region(img, 180, 158, 24, 20)

            w.click(192, 170)
            settle()
            w.move(100, 100)
            settle()
            playing = w.grab("3-playing")
            changed = np.mean(np.abs(play_face(playing) - play_face(idle)) > 40)
            assert changed > 0.02, f"PLAY did not change ({changed:.3f})"
            w.click(192, 170)
            w.move(100, 100)
            settle()
            stopped = w.grab("4-stopped")
            back = np.mean(np.abs(play_face(stopped) - play_face(idle)) > 40)
            assert back < 0.01, f"PLAY did not come back ({back:.3f})"

            # MIX follows a drag from its middle to past its right end: the track fills up.
            def right_half(img):
                return yellow(w.region(img, 228, 162.5, 8, 3))

            assert right_half(idle) < 0.1, "MIX starts filled"
            w.drag(226, 170, 245, 170)
            w.move(100, 100)
            settle()
            mixed = w.grab("5-mix-right")
            assert right_half(mixed) > 0.8, f"MIX track did not fill ({right_half(mixed):.2f})"
            w.drag(226, 170, 200, 170)
            w.move(100, 100)
            settle()
            empty = w.grab("6-mix-left")
            assert yellow(w.region(empty, 215.5, 162.5, 20, 3)) < 0.1, "MIX track did not empty"
            print("hover, PLAY and MIX followed the mouse; screenshots in", shots)
        finally:
            if proc is not None:
                stop(proc)
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
