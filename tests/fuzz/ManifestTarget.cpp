// Fuzz target manifest: the input is a LARGE manifest's JSON text. A real LargeDownload run
// fetches it from a local base folder (file addresses are read from disk, so no network is
// involved), parses it with vd::parseLargeManifest and checks the free space before anything is
// fetched; the volume reports a fixed amount of free space. A usable manifest that needs more
// than that must end in the disk-space failure: the download must not start.
#include "setup/LargeDownload.h"
#include "setup/NetworkAnswer.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
constexpr juce::int64 freeSpace = 8000000000;  // about what a user with room for LARGE has

std::unique_ptr<vd::LargeDownload> download;
juce::File server, manifestFile, largeFolder;

vd::LargeDownload::Options localOptions()
{
    vd::LargeDownload::Options o;
    o.folder = [] { return largeFolder; };
    o.baseUrl = [] { return juce::URL (server).toString (false) + "/"; };
    o.freeBytes = [] (const juce::File&) { return freeSpace; };
    return o;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vdfuzz::isolateFromTheUsersFolders();
    server = vdfuzz::scratchFolder().getChildFile ("server");
    largeFolder = vdfuzz::scratchFolder().getChildFile ("large");
    manifestFile = server.getChildFile ("manifest.json");
    vdfuzz::require (server.createDirectory() && largeFolder.createDirectory(), "cannot make the folders");
    download = std::make_unique<vd::LargeDownload> (localOptions());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Nothing of an earlier input's run: no partial file to resume, no config written.
    for (auto& left : largeFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        left.deleteRecursively();
    vdfuzz::require (manifestFile.replaceWithData (data, size), "cannot write the manifest");

    download->start();
    vdfuzz::require (download->waitForThreadToExit (60000), "the download did not end");

    // The manifest as the run read it, to know what the free-space check had to say.
    juce::MemoryInputStream in (data, size, false);
    const auto parse = vd::parseLargeManifest (vd::readAnswer (in));
    if (parse.usable())
    {
        const auto& m = parse.manifest;
        vdfuzz::require (m.size > 0 && m.partSize > 0 && m.parts.size() > 0, "a usable manifest without sizes or parts");
        const bool needsMore = m.size > freeSpace - vd::LargeDownload::spareBytes;
        if (needsMore)
            vdfuzz::require (download->error().startsWith ("NOT ENOUGH DISK SPACE"),
                             "a download that needs more than the free space went ahead");
    }
    vdfuzz::require (download->state != vd::LargeDownload::done, "a download of a made-up manifest completed");
    return 0;
}
