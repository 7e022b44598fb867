#!/usr/bin/env python3
"""Installs the stand-in `muscriptor` package (tests only) without pip or network.

  install_standin.py PYTHON        into the site-packages of that interpreter (e.g. a venv's python)
  install_standin.py --site DIR    into the folder DIR

The package and its metadata folder are copied, so importlib.metadata reports its version there.
A test that only needs the package importable can instead put this folder on PYTHONPATH.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PARTS = ("muscriptor", "muscriptor-0.4.0.dist-info")


def site_of(python):
    code = "import sysconfig; print(sysconfig.get_paths()['purelib'])"
    return subprocess.run([python, "-c", code], check=True, capture_output=True,
                          text=True).stdout.strip()


def install(site):
    os.makedirs(site, exist_ok=True)
    for part in PARTS:
        target = os.path.join(site, part)
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(os.path.join(HERE, part), target,
                        ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
    return site


def main(argv):
    if len(argv) == 2 and argv[0] == "--site":
        print(install(argv[1]))
    elif len(argv) == 1:
        print(install(site_of(argv[0])))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
