"""The build step that makes the LV2 bundle's maintainer links absolute."""

import os
import subprocess
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "lv2_maintainer_links.py"
PYTHON = "/usr/bin/python3"


def maintainer(homepage, mbox):
    """The maintainer block as the framework's manifest helper writes it."""
    return ("<https://example.org/p>\n\ta lv2:Plugin ;\n\tdoap:maintainer [\n\t\ta foaf:Person ;\n"
            "\t\tfoaf:name \"ZAMP\" ;\n"
            f"\t\tfoaf:homepage <{homepage}> ;\n\t\tfoaf:mbox <{mbox}> ;\n"
            "\t] ;\n\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision \"1.2.2\" ;\n\t] .\n")


def without(text, *predicates):
    return "".join(line for line in text.splitlines(keepends=True)
                   if not any(line.startswith(f"\t\tfoaf:{p} ") for p in predicates))


def run(path):
    return subprocess.run([PYTHON, str(SCRIPT), str(path)], capture_output=True, text=True, check=True)


@pytest.mark.parametrize("homepage, mbox, want", [
    # A bare address, as the helper writes the e-mail: a mailto: link.
    ("https://zamp.audio/", "support@zamp.audio", maintainer("https://zamp.audio/", "mailto:support@zamp.audio")),
    # Empty links, as the helper writes them when the build names no address: left out.
    ("", "", without(maintainer("", ""), "homepage", "mbox")),
    # A home page without a scheme would resolve against the file: left out too.
    ("zamp.audio", "support@zamp.audio", without(maintainer("", "mailto:support@zamp.audio"), "homepage")),
    # No address in the mbox at all: nothing to link to.
    ("https://zamp.audio/", "support", without(maintainer("https://zamp.audio/", ""), "mbox")),
])
def test_relative_links_become_absolute_or_go(tmp_path, homepage, mbox, want):
    ttl = tmp_path / "dsp.ttl"
    ttl.write_text(maintainer(homepage, mbox))
    run(ttl)
    assert ttl.read_text() == want
    before = ttl.stat()
    assert run(ttl).stdout == ""  # a second run finds nothing to do
    assert ttl.read_text() == want and ttl.stat().st_ino == before.st_ino


def test_absolute_links_are_not_touched(tmp_path):
    ttl = tmp_path / "dsp.ttl"
    text = maintainer("https://zamp.audio/", "mailto:support@zamp.audio")
    ttl.write_text(text)
    os.utime(ttl, (1_000_000, 1_000_000))
    before = ttl.stat()
    assert run(ttl).stdout == ""
    after = ttl.stat()
    assert ttl.read_text() == text
    assert (after.st_ino, after.st_mtime) == (before.st_ino, before.st_mtime)
