#!/usr/bin/env python3
"""Makes the LV2 bundle's maintainer links absolute.

  lv2_maintainer_links.py PATH/dsp.ttl

The framework's manifest helper writes the maker's web site and e-mail address as IRIs as they
stand: foaf:homepage <SITE> and foaf:mbox <ADDRESS>. A Turtle reader resolves an IRI without a
scheme against the file itself, so an empty link, or a bare address, reaches hosts as the path of
dsp.ttl. This step, run after the helper, turns a bare mail address into a mailto: link and leaves
out a link that is empty or has no scheme. A file with absolute links is left untouched on disk.
"""

import re
import sys

from lv2_scale_points import rewrite

LINK = re.compile(r"^(\s*foaf:(homepage|mbox) )<([^>]*)>(\s*;)$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def fix_line(line):
    """The line as it should stand, or None to leave it out."""
    m = LINK.match(line)
    if not m or SCHEME.match(m.group(3)):
        return line
    target = m.group(3).strip()
    if m.group(2) == "mbox" and "@" in target:
        return m.group(1) + "<mailto:" + target + ">" + m.group(4)
    return None


def fix_text(text):
    """The text with absolute maintainer links, and whether anything changed."""
    lines = text.split("\n")
    fixed = [f for f in (fix_line(line) for line in lines) if f is not None]
    return "\n".join(fixed), fixed != lines


def main(argv):
    return rewrite(argv, __doc__, fix_text, "lv2_maintainer_links: absolute links written to")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
