#!/usr/bin/env python3
"""The main road in a real window, as a user walks it: the stand-alone application in a private
Xvfb driven with xdotool. LOAD and a path typed into the chooser; TRANSCRIBE without an engine
(the refusal and the engine dialog); with an installed engine (a virtual environment made from
/usr/bin/python3 with the stand-in model package, MEDIUM weights and the real engine script)
TRANSCRIBE twice (the second click cancels), TRANSCRIBE again until DONE, the roll; DRAG clicked
without moving opens the save chooser, and the saved file, read with mido, holds the notes of the
WAV; DRAG held 600 ms is a click too (the save chooser, or the message that there is nothing yet). Screenshots are kept.

Usage: main_road.py <stand-alone executable> <folder for the screenshots>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import mido
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import standalone_window as sw  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCORE = [(60, 0.5, 1.0), (64, 1.5, 2.0), (67, 2.5, 3.0)]
KEYS_COLOUR = (0x45, 0xC8, 0xFF)


def make_score(path):
    events = ["tone:%d:%s:%s" % note for note in SCORE]
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tests/tools/make_score.py"), path, "44100", "4"] + events,
                   check=True)


def install_engine(support):
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", os.path.join(support, "venv")],
                   check=True)
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tests/standin/install_standin.py"),
                    os.path.join(support, "venv/bin/python")], check=True, capture_output=True)
    shutil.copy(os.path.join(ROOT, "core/script/vd_engine.py"), os.path.join(support, "vd_engine.py"))
    os.makedirs(os.path.join(support, "models/medium"))
    with open(os.path.join(support, "models/medium/model.safetensors"), "w") as f:
        f.write("stand-in weights")


def wait_for(what, test, seconds):
    deadline = time.time() + seconds
    while True:
        result = test()
        if result:
            return result
        if time.time() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.2)


def find_window(env, name):
    try:
        ids = sw.run("xdotool", "search", "--onlyvisible", "--name", name, env=env).split()
        return ids[0] if ids else None
    except subprocess.CalledProcessError:
        return None


def geometry(env, window):
    out = sw.run("xdotool", "getwindowgeometry", "--shell", window, env=env)
    values = dict(line.split("=") for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def type_into_chooser(env, title, path):
    """Types a full path into the framework's file chooser and confirms it: the first Return moves
    to the folder and keeps the name, the second one opens or saves."""
    window = wait_for("the chooser " + title, lambda: find_window(env, "^" + title + "$"), 10)
    x, y, w, h = geometry(env, window)
    # The "file:" box runs along the chooser's bottom, above the buttons.
    sw.run("xdotool", "mousemove", str(x + w // 2), str(y + h - 60), "click", "1", env=env)
    time.sleep(0.3)
    sw.run("xdotool", "key", "ctrl+a", env=env)
    sw.run("xdotool", "type", "--delay", "20", path, env=env)
    time.sleep(0.2)
    sw.run("xdotool", "key", "Return", env=env)
    time.sleep(0.5)
    sw.run("xdotool", "key", "Return", env=env)
    wait_for("the chooser to close", lambda: find_window(env, "^" + title + "$") is None, 10)


def red_toast(w, img):
    """Share of the message box's area (around the screen's centre, y 48 to 59) in an error red."""
    box = w.region(img, 100, 49, 120, 9)
    r, g, b = box[:, :, 0], box[:, :, 1], box[:, :, 2]
    return float(np.mean((r > 150) & (g < 90) & (b < 110)))


def keys_pixels(w, img):
    roll = w.region(img, 13, 29, 252, 114)
    near = np.abs(roll - np.array(KEYS_COLOUR)).sum(axis=2) < 60
    return int(near.sum())


class App:
    def __init__(self, env, shots, log):
        self.env = env
        self.log = log
        self.proc = subprocess.Popen([sys.argv[1]], env=env, stdout=open(log, "w"), stderr=subprocess.DEVNULL)
        self.w = sw.Window(env, shots)
        wait_for("the stand-alone window", lambda: find_window(env, "^Vardello$") or self.proc.poll() is not None, 30)
        if self.proc.poll() is not None:
            raise RuntimeError("the stand-alone application ended")

    def lines(self):
        with open(self.log) as f:
            return f.read()

    def close(self):
        self.proc.kill()
        self.proc.wait()


def without_engine(env, shots, wav):
    app = App(env, shots, os.path.join(shots, "no-engine.log"))
    try:
        # The engine dialog opens by itself over a window without an engine; Escape closes it.
        dialog = wait_for("the engine dialog", lambda: find_window(env, "^Install the engine"), 10)
        sw.run("xdotool", "windowfocus", "--sync", dialog, "key", "Escape", env=env)
        sw.settle()
        app.w.locate(app.w.grab("a1-idle"))
        app.w.click(26, 168)  # LOAD
        type_into_chooser(env, "Load a sample", wav)
        sw.settle()
        app.w.grab("a2-loaded")
        # DRAG held 600 ms without moving is still a click: with nothing transcribed it says so.
        app.w.hold(294, 168, 0.6)
        # A loaded machine may paint the box a frame or two late: look again within its lifetime.
        wait_for("a message box answering the held click on DRAG",
                 lambda: red_toast(app.w, app.w.grab("a2-drag-held")) > 0.3, 1.5)
        time.sleep(1.6)  # that message box has gone before the next one is looked for
        app.w.click(143, 168)  # TRANSCRIBE
        dialog = wait_for("the engine dialog after TRANSCRIBE", lambda: find_window(env, "^Install the engine"), 10)
        # The message box lies under the dialog: close the dialog and look within the box's 2.5 s.
        sw.run("xdotool", "windowfocus", "--sync", dialog, "key", "Escape", env=env)
        wait_for("an error message box after the refusal",
                 lambda: red_toast(app.w, app.w.grab("a3-refused")) > 0.3, 1.5)
        print("without an engine: refused, message box shown, engine dialog opened")
    finally:
        app.close()


def main_road(env, shots, wav, out):
    app = App(env, shots, os.path.join(shots, "engine.log"))
    w = app.w
    try:
        sw.settle()
        w.locate(w.grab("b1-idle"))
        w.click(26, 168)  # LOAD
        type_into_chooser(env, "Load a sample", wav)
        # The fresh load detects the tempo; the score has no beat, so the tempo dialog asks, and
        # Return takes its proposal of 120.
        dialog = wait_for("the tempo question", lambda: find_window(env, "^Tempo"), 60)
        sw.run("xdotool", "windowfocus", "--sync", dialog, "key", "Return", env=env)
        wait_for("the tempo dialog to close", lambda: find_window(env, "^Tempo") is None, 10)
        sw.settle()

        # A second click while the job runs cancels it (the stand-in engine is quick, so the second
        # click follows at once, while the interpreter is still starting): the error box says so
        # and no result comes.
        w.move(143, 168)
        time.sleep(0.3)
        sw.run("xdotool", "click", "--repeat", "2", "--delay", "80", "1", env=env)
        time.sleep(0.4)
        assert red_toast(w, w.grab("b2-cancelled")) > 0.3, "no message box after the cancel"
        time.sleep(1.5)
        assert "MIDI shown" not in app.lines(), "the cancelled job still delivered its result"

        started = app.lines().count("grab")
        w.click(143, 168)
        wait_for("the next job to start", lambda: app.lines().count("grab") > started, 10)
        wait_for("DONE", lambda: "MIDI shown (DONE)" in app.lines(), 180)
        sw.settle()
        roll = w.grab("b4-roll")
        assert keys_pixels(w, roll) > 50, "the roll shows no KEYS notes"
        print("transcribed: DONE and the roll shown")

        # DRAG clicked without moving: the save chooser; "song.txt" is saved as song.mid.
        w.click(294, 168)
        type_into_chooser(env, "Save the MIDI file", os.path.join(out, "song.txt"))
        saved = os.path.join(out, "song.mid")
        wait_for("the saved file", lambda: os.path.exists(saved), 10)
        assert not os.path.exists(os.path.join(out, "song.txt"))
        w.grab("b5-saved")

        # Held 600 ms and wandering 4 pixels (no drag begins within 5): a click all the same.
        w.hold(294, 168, 0.6, wander=4)
        type_into_chooser(env, "Save the MIDI file", os.path.join(out, "held.mid"))
        wait_for("the file saved by a held click", lambda: os.path.exists(os.path.join(out, "held.mid")), 10)
    finally:
        app.close()

    midi = mido.MidiFile(saved)
    found = []
    for track in midi.tracks:
        seconds, tempo = 0.0, 500000
        for msg in track:
            seconds += mido.tick2second(msg.time, midi.ticks_per_beat, tempo)
            if msg.type == "set_tempo":
                tempo = msg.tempo
            if msg.type == "note_on" and msg.velocity > 0:
                found.append((msg.note, seconds))
    print("saved notes:", [(n, round(s, 3)) for n, s in found])
    assert [n for n, _ in found] == [p for p, _, _ in SCORE], found
    for (_, start), (_, want, _) in zip(found, SCORE):
        assert abs(start - want) < 0.05, found


def main():
    shots = sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    xvfb, display = sw.start_display()
    try:
        with tempfile.TemporaryDirectory() as base:
            wav = os.path.join(base, "score.wav")
            make_score(wav)
            out = os.path.join(base, "out")
            os.makedirs(out)
            for name in ("empty", "home/Music", "home2/Music", "tmp", "support"):
                os.makedirs(os.path.join(base, name), exist_ok=True)
            common = dict(os.environ, DISPLAY=display, VD_ECO="1", VD_EGG="2d", VD_FONT="px", VD_ANIM_LOG="1",
                          TMPDIR=os.path.join(base, "tmp"), PYTHONDONTWRITEBYTECODE="1")
            for key in ("VD_CRT_FORCE", "VD_PYTHON", "VD_ENGINE", "PYTHONPATH", "HF_HUB_CACHE",
                        "XDG_CONFIG_HOME", "XDG_DATA_HOME"):  # settings in the temporary home folders
                common.pop(key, None)
            without_engine(dict(common, HOME=os.path.join(base, "home"), VD_SUPPORT_DIR=os.path.join(base, "empty"),
                                HF_HOME=os.path.join(base, "hf")), shots, wav)
            install_engine(os.path.join(base, "support"))
            main_road(dict(common, HOME=os.path.join(base, "home2"), VD_SUPPORT_DIR=os.path.join(base, "support"),
                           HF_HOME=os.path.join(base, "hf")), shots, wav, out)
    finally:
        xvfb.kill()
    print("main road passed")


if __name__ == "__main__":
    main()
