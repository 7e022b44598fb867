#include "setup/EngineCatalog.h"

#include "core/Version.h"
#include "setup/MakerService.h"
#include "setup/Platform.h"

#include "setup/Download.h"

namespace vd
{
const EngineCatalog::Archive* EngineCatalog::uvArchiveFor (const juce::String& target) const
{
    for (auto& a : uvArchives)
        if (a.target == target)
            return &a;
    return nullptr;
}

juce::String EngineCatalog::unpublished (const juce::String& uvTarget, bool uvNeeded, bool mediumNeeded) const
{
    if (auto* archive = uvArchiveFor (uvTarget); archive != nullptr && uvNeeded)
        if (auto problem = planProblem ({ {}, { archive->name }, archive->size, archive->size, archive->sha256, {} });
            problem.isNotEmpty())
            return archive->name + ": " + problem;
    if (mediumNeeded)
        if (auto problem = planProblem ({ {}, mediumParts, mediumPartSize, mediumSize, mediumSha256, {} });
            problem.isNotEmpty())
            return mediumArchiveName + ": " + problem;
    return {};
}

EngineCatalog EngineCatalog::builtIn()
{
    EngineCatalog c;
    c.productVersion = kVersion;
    c.uvReleaseAddress = "https://github.com/astral-sh/uv/releases/download/0.13.7/";

    // The digests (and the Linux sizes) must be those of the published 0.13.7 archives; they are
    // filled in when the release is cut. Until then the installer says that this build cannot
    // download the engine instead of fetching a tool it could not verify.
    c.uvArchives = {
        { "aarch64-apple-darwin", "uv-aarch64-apple-darwin.tar.gz", 14347867, {} },
        { "x86_64-apple-darwin", "uv-x86_64-apple-darwin.tar.gz", 17026382, {} },
        { "aarch64-unknown-linux-gnu", "uv-aarch64-unknown-linux-gnu.tar.gz", 0, {} },
        { "x86_64-unknown-linux-gnu", "uv-x86_64-unknown-linux-gnu.tar.gz", 0, {} },
    };
    c.pythonVersion = "3.12";
    c.package = "muscriptor==0.4.0";
    c.torchBackend = platform::torchBackend();

    c.modelsAddress = vd::maker::mediumModels;
    c.mediumArchiveName = "MuScriptor-models.zip";
    c.mediumParts = { "MuScriptor-models.zip.part-a", "MuScriptor-models.zip.part-b", "MuScriptor-models.zip.part-c",
                      "MuScriptor-models.zip.part-d" };
    c.mediumPartSize = 262144000;
    c.mediumSize = 979163460;
    c.mediumSha256 = {};  // the published archive's digest, filled in with the release

    // What an installation takes before the MEDIUM step checks its own 2.9 GB: uv and Python
    // (about 0.15 GB) and the environment. The environment with PyTorch's CPU build (macOS, and
    // Linux with the torch backend above) takes about 1.2 GB, uv's cache sharing its files through
    // hard links; 5 GB covers both with room to spare. The CUDA build that the package index gives
    // Linux by default (about 6.5 GB installed) would not fit in it.
    c.installSpaceNeeded = 5000000000;
    return c;
}
} // namespace vd
