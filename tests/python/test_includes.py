"""Every quoted include in the tree names a file that exists.

Includes are root-relative ("core/engine/EngineJob.h"); a name beside the including file and a
header the build generates (juce_add_binary_data's HEADER_NAME) are the only other forms. The text
is read, not preprocessed, so the macOS files that this machine never compiles are checked too,
and a moved file can leave no include behind in either branch."""
import re
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
SOURCE_FOLDERS = ("core", "setup", "ui", "mascot", "tests", "bench")
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cpp", ".mm"}
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
GENERATED_HEADER = re.compile(r"\bHEADER_NAME\s+([^\s)]+)")


def generated_headers(root):
    """Headers the build writes, as its CMake files name them."""
    names = set()
    for cmake in [root / "CMakeLists.txt", *sorted((root / "cmake").glob("*.cmake"))]:
        if cmake.is_file():
            names.update(GENERATED_HEADER.findall(cmake.read_text(encoding="utf-8")))
    return names


def source_files(root):
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path


def missing_includes(root):
    """(file, include) for every quoted include that names no file."""
    generated = generated_headers(root)
    missing = []
    for path in source_files(root):
        for name in QUOTED_INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if (root / name).is_file() or (path.parent / name).is_file() or name in generated:
                continue
            missing.append((str(path.relative_to(root)), name))
    return missing


def test_every_quoted_include_names_an_existing_file():
    assert missing_includes(ROOT) == []


def test_the_macos_files_are_among_those_read():
    # They are compiled only on a Mac: this check is the only one that sees their includes here.
    read = {p.name for p in source_files(ROOT)}
    assert {"Platform_mac.cpp", "AudioDecoders_mac.cpp"} <= read


def write(root, relative, text=""):
    path = root / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


@pytest.mark.parametrize(
    "include, found",
    [
        ('#include "core/engine/Job.h"', True),  # root-relative
        ('#include "Sibling.h"', True),  # beside the including file
        ('#include "Generated.h"', True),  # written by the build
        ('#  include "core/engine/Job.h"', True),  # spaced directive
        ('#include "core/Job.h"', False),  # the place before a move
        ('#include "Job.h"', False),  # neither beside nor at the root
        ("#include <core/Missing.h>", True),  # system form: not ours to check
    ],
)
def test_which_includes_count_as_found(tmp_path, include, found):
    write(tmp_path, "cmake/Data.cmake", "juce_add_binary_data(Data\n    HEADER_NAME Generated.h)\n")
    write(tmp_path, "core/engine/Job.h")
    write(tmp_path, "ui/screen/Sibling.h")
    write(tmp_path, "ui/screen/Screen_mac.mm", include + "\n")
    assert (missing_includes(tmp_path) == []) == found


# The layers from the bottom up, as the README's Layout lists them: a file may include its own
# folder and any folder before it.
LAYERS = [
    "core",
    "core/platform",
    "core/input",
    "core/notes",
    "core/preview",
    "core/engine",
    "setup",
    "core/processor",
    "ui/pixel",
    "ui/text",
    "ui/screen",
    "mascot",
    "ui/editor",
]
# The upward includes the design needs: the processor creates its editor, and the screen holds
# the mascot's egg, whose scene is drawn by member functions of the screen.
ALLOWED_UPWARD = {
    ("core/processor/PluginProcessor.cpp", "ui/editor/PluginEditor.h"),
}
ALLOWED_UPWARD_FOLDERS = {("ui/screen", "mascot")}


def upward_includes(root):
    """(file, include) for every include of a layer listed after the including file's own."""
    rank = {layer: i for i, layer in enumerate(LAYERS)}
    found = []
    for path in source_files(root):
        folder = str(path.parent.relative_to(root))
        if folder not in rank:
            continue  # tests and benchmarks may include anything
        for name in QUOTED_INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = str(Path(name).parent)
            if target not in rank or rank[target] <= rank[folder]:
                continue
            here = str(path.relative_to(root))
            if (here, name) in ALLOWED_UPWARD or (folder, target) in ALLOWED_UPWARD_FOLDERS:
                continue
            found.append((here, name))
    return found


def test_every_source_folder_is_a_layer():
    folders = {str(p.parent.relative_to(ROOT)) for p in source_files(ROOT)}
    ours = {f for f in folders if not f.startswith(("tests", "bench"))}
    assert ours <= set(LAYERS)


def test_no_file_includes_a_layer_above_its_own():
    assert upward_includes(ROOT) == []


@pytest.mark.parametrize(
    "including, include, upward",
    [
        ("core/notes/Shaping.cpp", "core/input/OutsideNumbers.h", False),
        ("core/notes/Shaping.cpp", "core/notes/Notes.h", False),
        ("core/notes/Shaping.cpp", "core/engine/EngineJob.h", True),
        ("ui/pixel/PixelText.cpp", "ui/screen/CrtScreen.h", True),
        ("ui/screen/CrtScreen.h", "mascot/Egg3D.h", False),
        ("core/processor/PluginProcessor.cpp", "ui/editor/PluginEditor.h", False),
        ("core/processor/ProcessorState.cpp", "ui/editor/PluginEditor.h", True),
    ],
)
def test_which_includes_count_as_upward(tmp_path, including, include, upward):
    write(tmp_path, including, f'#include "{include}"\n')
    assert (upward_includes(tmp_path) != []) == upward
