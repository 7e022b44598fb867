#!/usr/bin/env python3
"""Times the engine script's repair of too-short notes on made-up note lists.

  /usr/bin/python3 bench/repair_bench.py [--script PATH] [--sizes 2000,8000,32000] [--repeat N]

The lists look like what a model produces on dense material: mostly short pitched notes (the ones
the repair works on), some real notes among them, a few instruments and drums, sorted as the script
sorts them. --script times another copy of the script, so two versions can be compared on one
machine. Each size is timed --repeat times and the best time is printed.
"""

import argparse
import importlib.util
import os
import random
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SCRIPT = os.path.join(HERE, os.pardir, "core", "script", "vd_engine.py")
INSTRUMENTS = ("acoustic_piano", "electric_bass", "strings", "drums")


def load_script(path):
    spec = importlib.util.spec_from_file_location("vd_engine_bench", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def notes_of(count, seed=1):
    """count notes over count / 20 seconds: 85 % short pitched, 10 % long pitched, 5 % drums."""
    rng = random.Random(seed)
    seconds = count / 20.0
    notes = []
    for _ in range(count):
        start = round(rng.uniform(0.0, seconds), 3)
        kind = rng.random()
        if kind < 0.05:
            notes.append((start, start + 0.01, 38, "drums"))
            continue
        length = rng.uniform(0.005, 0.025) if kind < 0.90 else rng.uniform(0.05, 1.0)
        notes.append((start, start + length, rng.randint(36, 84), rng.choice(INSTRUMENTS[:3])))
    return sorted(notes), seconds


def best_time(repair, notes, length, repeat):
    best = float("inf")
    for _ in range(repeat):
        begin = time.perf_counter()
        repair(notes, length)
        best = min(best, time.perf_counter() - begin)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--script", default=DEFAULT_SCRIPT)
    parser.add_argument("--sizes", default="2000,8000,32000")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    repair = load_script(args.script).repair
    print("script:", os.path.normpath(args.script))
    for size in (int(s) for s in args.sizes.split(",") if s):
        notes, length = notes_of(size)
        seconds = best_time(repair, notes, length, max(1, args.repeat))
        print(f"repair of {size:6d} notes: {seconds * 1000:10.1f} ms")


if __name__ == "__main__":
    main()
