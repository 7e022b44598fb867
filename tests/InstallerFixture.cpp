/*
 * Builds a small local copy of what the installer downloads and points the installer at it through
 * environment variables and an options object. SetUp publishes both archives with a Python helper,
 * and the size and digest the helper reports go into the catalog, so catalog and files agree. A
 * test may publish again to replace an archive, but must do so before makeSetup hands the options
 * over; runToEnd then drives the run. Afterwards logTexts, uvCalls and uvCall read what the run
 * left on disk.
 */
#include "tests/InstallerFixture.h"

#include "VardelloData.h"
#include "setup/Platform.h"
#include "tests/TestHelpers.h"

#include <regex>

namespace vdtest
{
namespace
{
/** The embedded script can run its test only beside the stand-in model package; until both are
    there, the test run uses a tiny script that checks the package imports. */
bool realEngineUsable()
{
    juce::String script (VardelloData::vd_engine_py, (size_t) VardelloData::vd_engine_pySize);
    return script.contains ("--prepare") && sourceDir().getChildFile ("tests/standin/install_standin.py").existsAsFile();
}
} // namespace

void InstallerFixture::SetUp()
{
    remote.createDirectory();
    env.set ("VD_SUPPORT_DIR", support.getFullPathName());
    env.set ("VD_UV_URL", juce::URL (remote).toString (false));
    // A URL made from a File ends without a slash, so the one that closes this base address is
    // added by hand.
    env.set ("VD_MODELS_URL", juce::URL (remote.getChildFile ("medium")).toString (false) + "/");
    env.set ("FAKE_UV_LOG", uvLog.getFullPathName());
    env.set ("FAKE_UV_STANDIN", sourceDir().getChildFile ("tests/standin").getFullPathName());
    // Values inherited from the developer's shell would otherwise reach the code under test and
    // the fake uv.
    env.unset ("VD_PYTHON");
    env.unset ("VD_ENGINE");
    env.unset ("FAKE_UV_PIP");
    env.unset ("FAKE_UV_VENV");

    options.supportDir = support;
    // The figure is read at each call, so a test can change freeSpace even after makeSetup. The
    // callable points back into the fixture, which must outlive the setup.
    options.freeSpace = [this] (const juce::File&) { return freeSpace; };
    options.toolExitWaitMs = 1000;
    if (! realEngineUsable())
    {
        // A failed import ends Python with a non-zero code before the line is printed.
        juce::String fake = "import sys\nimport muscriptor\nprint('test sound transcribed')\nsys.exit(0)\n";
        options.engineScript.append (fake.toRawUTF8(), fake.getNumBytesAsUTF8());
    }
    publishUv ("uv-" + vd::platform::uvTarget());
    // Must stay the same text as the model.safetensors entry below, whose 100,000 random filler
    // bytes make the archive span several parts of 40,000.
    juce::String text = "weights of the medium model\n";
    weights.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    publishMedium (R"([["MuScriptor/medium/model.safetensors", "weights of the medium model\n", 0],
                     ["MuScriptor/medium/config.json", "{}", 0],
                     ["MuScriptor/medium/filler.bin", null, 100000],
                     ["MuScriptor/LICENSE-MODELS.txt", "licence text", 0],
                     ["MuScriptor/README.md", "not part of the model", 0]])");
}

void InstallerFixture::publishUv (const juce::String& topFolder, bool garbage)
{
    auto name = "uv-" + vd::platform::uvTarget() + ".tar.gz";
    auto archive = remote.getChildFile (name);
    juce::var made;
    if (garbage)
    {
        // The catalog gets the true size and digest of the noise, so those checks pass and the
        // archive is bad only when it is unpacked. topFolder is not used here.
        writeNoise (archive, 5000, 3);
        made = juce::JSON::parse (runPython ({ "-c", "import hashlib,json,sys; d=open(sys.argv[1],'rb').read(); "
                                                     "print(json.dumps({'size':len(d),'sha256':hashlib.sha256(d).hexdigest()}))",
                                               archive.getFullPathName() }));
    }
    else
        made = juce::JSON::parse (runPython ({ fixture ("make_archives.py").getFullPathName(), "uv",
                                               archive.getFullPathName(), topFolder,
                                               fixture ("fake_uv.py").getFullPathName() }));
    options.catalog.uvArchives = { { vd::platform::uvTarget(), name, (juce::int64) made["size"],
                                     made["sha256"].toString() } };
}

void InstallerFixture::publishMedium (const juce::String& entriesJson)
{
    auto folder = remote.getChildFile ("medium");
    // Parts left from an earlier, larger archive must not stay beside the new ones.
    folder.deleteRecursively();
    auto entries = tmp.child ("entries.json");
    entries.replaceWithText (entriesJson);
    auto made = juce::JSON::parse (runPython ({ fixture ("make_archives.py").getFullPathName(), "medium",
                                                folder.getFullPathName(), juce::String (mediumPartSize),
                                                entries.getFullPathName() }));
    auto& c = options.catalog;
    c.mediumSize = (juce::int64) made["size"];
    c.mediumSha256 = made["sha256"].toString();
    c.mediumPartSize = mediumPartSize;
    c.mediumParts.clear();
    // Rounds up without an empty last part: 100,500 bytes give a, b and c, while exactly 80,000
    // give a and b. One letter covers 26 parts, or 1,040,000 bytes.
    for (juce::int64 i = 0; i * mediumPartSize < c.mediumSize; ++i)
        c.mediumParts.add ("MuScriptor-models.zip.part-" + juce::String::charToString ((juce::juce_wchar) ('a' + i)));
}

std::unique_ptr<vd::EngineSetup> InstallerFixture::makeSetup() { return std::make_unique<vd::EngineSetup> (options); }

void InstallerFixture::runToEnd (vd::EngineSetup& setup, int timeoutMs)
{
    setup.start();
    // A timeout leaves only this helper; the calling test goes on.
    ASSERT_TRUE (pumpUntil ([&] { return setup.changed.load() && ! setup.isThreadRunning(); }, timeoutMs));
}

juce::StringArray InstallerFixture::logTexts() const
{
    juce::StringArray lines, texts;
    lines.addLines (support.getChildFile ("install-log.txt").loadFileAsString());
    lines.removeEmptyStrings (false);
    // Day and hour carry no leading zero and two spaces end the stamp: 9:07:03 matches, 09:07:03
    // does not. A line without a stamp fails the check but is still returned whole.
    std::regex stamp (R"(^([1-9]|[12][0-9]|3[01]) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} )"
                      R"(([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]  )");
    for (auto& line : lines)
    {
        std::smatch m;
        auto s = line.toStdString();
        EXPECT_TRUE (std::regex_search (s, m, stamp)) << s;
        texts.add (juce::String (s.substr ((size_t) m.length (0))));
    }
    return texts;
}

juce::var InstallerFixture::uvCall (int index) const
{
    juce::StringArray lines;
    lines.addLines (uvLog.loadFileAsString());
    lines.removeEmptyStrings();
    // An index past the last call gives a void var.
    return juce::JSON::parse (lines[index]);
}

juce::StringArray InstallerFixture::uvCalls() const
{
    juce::StringArray lines, calls;
    lines.addLines (uvLog.loadFileAsString());
    lines.removeEmptyStrings();
    for (auto& line : lines)
    {
        juce::StringArray argv;
        auto call = juce::JSON::parse (line);
        if (auto* list = call["argv"].getArray())
            for (auto& a : *list)
                argv.add (a.toString());
        // Added even when the line has no argument list, so positions here match the indexes of
        // uvCall.
        calls.add (argv.joinIntoString (" "));
    }
    return calls;
}
} // namespace vdtest
