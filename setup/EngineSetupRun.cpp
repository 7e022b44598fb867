// The installer's thread body: the five steps of an installation, each skipped when its result is
// already there, so a stopped or failed installation continues where it ended.

#include "setup/EngineSetup.h"

#include "VardelloData.h"
#include "core/platform/SafeSave.h"
#include "setup/Download.h"
#include "setup/MediumArchive.h"
#include "setup/Platform.h"

#include <sys/stat.h>

namespace vd
{
namespace
{
bool isFile (const juce::File& f) { return f.existsAsFile(); }

/** The stored script as it goes to disk: "\n" line endings, no byte-order mark. */
juce::MemoryBlock scriptForDisk (const juce::MemoryBlock& stored)
{
    auto text = juce::String::fromUTF8 (static_cast<const char*> (stored.getData()), (int) stored.getSize())
                    .replace ("\r\n", "\n");
    if (text.startsWithChar ((juce::juce_wchar) 0xfeff))
        text = text.substring (1);
    juce::MemoryBlock out;
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return out;
}

void makeExecutable (const juce::File& f)
{
    struct stat s {};
    auto path = f.getFullPathName().toRawUTF8();
    if (::stat (path, &s) == 0)
        ::chmod (path, (s.st_mode & 0666) | 0111);
}
} // namespace

juce::StringArray EngineSetup::packageInstallCommand (const juce::File& uv, const juce::File& python,
                                                     const EngineCatalog& catalog)
{
    juce::StringArray args { uv.getFullPathName(), "pip", "install", "--python", python.getFullPathName(),
                             "--only-binary", ":all:" };
    if (catalog.torchBackend.isNotEmpty())
    {
        args.add ("--torch-backend");
        args.add (catalog.torchBackend);
    }
    args.add (catalog.package);
    return args;
}

void EngineSetup::run()
{
    runSteps();
    logFile.close();  // every end of a run closes the log
    folderLock.reset();
}

void EngineSetup::runSteps()
{
    // Before anything is made: a build without published digests could never fetch what is
    // missing, and a half-made folder would have the next dialog offer to continue.
    if (options.catalog
            .unpublished (uvTargetName(), ! isFile (root.getChildFile ("uv/uv")),
                          ! isFile (root.getChildFile ("models/medium/model.safetensors")))
            .isNotEmpty())
        return fail (cannotDownloadMessage);

    // Another host's installer may be making it at the same moment.
    if (! makeFolder (root))
        return fail ("CANNOT WRITE THE ENGINE FOLDER");

    // Before the log is opened or anything is looked at: the holder's files are in flux.
    folderLock = std::make_unique<SupportFolderLock> (root, SupportFolderLock::installName);
    if (! folderLock->held())
    {
        auto busy = folderLock->busy();
        folderLock.reset();
        return fail (busy ? busyMessage : "CANNOT WRITE THE ENGINE FOLDER");
    }

    openLog (root.getChildFile ("install-log.txt"));
    log ("=== Vardello " + options.catalog.productVersion + " - engine setup in " + root.getFullPathName());
    log (platform::systemDescription() + ", " + platform::cpuBrand());

    if (freeBytes() < options.catalog.installSpaceNeeded && ! engineInstalled())
        return fail ("NOT ENOUGH DISK SPACE (5 GB NEEDED)");

    auto python = interpreter();
    auto downloads = root.getChildFile ("_download");
    step = 0;

    if (! isFile (root.getChildFile ("uv/uv")) && ! installUv (downloads))
        return;

    auto uv = root.getChildFile ("uv/uv");
    if (python == juce::File() || ! isFile (python))
    {
        step = 1;
        if (! runTool ({ uv.getFullPathName(), "venv", "--clear", "--python", options.catalog.pythonVersion,
                         root.getChildFile ("venv").getFullPathName() },
                       0.03, 0.1, 20))
            return fail ("COULD NOT INSTALL PYTHON - SEE THE LOG");
    }

    step = 2;
    if (! runTool (packageInstallCommand (uv, python, options.catalog), 0.1, 0.55, 120))
        return fail (threadShouldExit() ? "STOPPED" : "COULD NOT INSTALL THE AI LIBRARIES - SEE THE LOG");

    step = 3;
    if (isFile (root.getChildFile ("models/medium/model.safetensors")))
        progress = 0.93;
    else if (! installMedium (downloads))
        return;

    step = 4;
    auto script = root.getChildFile ("vd_engine.py");
    auto stored = options.engineScript.isEmpty()
                      ? juce::MemoryBlock (VardelloData::vd_engine_py, (size_t) VardelloData::vd_engine_pySize)
                      : options.engineScript;
    auto text = scriptForDisk (stored);
    // Whole or not at all: the test run of a cut script could fail for reasons the log would misname.
    if (saveFileSafely (text.getData(), text.getSize(), script).isEmpty())
        return fail ("CANNOT WRITE THE ENGINE FOLDER");

    if (! runTool ({ python.getFullPathName(), "-u", script.getFullPathName(), "--prepare" }, 0.93, 1.0, 15))
        return fail (threadShouldExit() ? "STOPPED" : "THE TEST RUN FAILED - SEE THE LOG");

    downloads.deleteRecursively();
    log ("DONE");
    progress = 1.0;
    state = 2;
    changed = true;
}

bool EngineSetup::installUv (const juce::File& downloads)
{
    auto target = uvTargetName();
    auto* archive = options.catalog.uvArchiveFor (target);
    if (archive == nullptr)
    {
        log ("no uv archive for " + target);
        fail ("COULD NOT UNPACK THE PYTHON TOOLS");
        return false;
    }
    downloads.createDirectory();
    auto base = baseAddressFrom ("VD_UV_URL", options.catalog.uvReleaseAddress);
    auto archiveFile = downloads.getChildFile (archive->name);
    if (! download (base, { archive->name }, archive->size, archive->size, archive->sha256, archiveFile, 0.0, 0.03,
                    false))
        return false;

    auto uvFolder = root.getChildFile ("uv");
    uvFolder.deleteRecursively();
    uvFolder.createDirectory();
    if (! runTool ({ platform::tarProgram(), "-xzf", archiveFile.getFullPathName(), "-C", downloads.getFullPathName() },
                   0.03, 0.03, 1))
    {
        fail ("COULD NOT UNPACK THE PYTHON TOOLS");
        return false;
    }
    auto unpacked = downloads.getChildFile (archive->name.upToFirstOccurrenceOf (".tar", false, false)).getChildFile ("uv");
    auto uv = uvFolder.getChildFile ("uv");
    if (! unpacked.existsAsFile())
    {
        fail ("COULD NOT UNPACK THE PYTHON TOOLS");
        return false;
    }
    // Made ready before it gets its name: a run that ends between the two must not leave a
    // "uv/uv" that every later run skips as installed but cannot start.
    makeExecutable (unpacked);
    platform::removeQuarantine (unpacked);
    if (! unpacked.moveFileTo (uv))
    {
        fail ("COULD NOT UNPACK THE PYTHON TOOLS");
        return false;
    }
    archiveFile.deleteFile();
    progress = 0.03;
    return true;
}

bool EngineSetup::installMedium (const juce::File& downloads)
{
    auto& c = options.catalog;
    if (freeBytes() < c.mediumSpaceNeeded())
    {
        fail ("NOT ENOUGH DISK SPACE (" + juce::String ((double) c.mediumSpaceNeeded() / 1.0e9, 1) + " GB NEEDED)");
        return false;
    }
    downloads.createDirectory();
    auto archive = downloads.getChildFile (c.mediumArchiveName);
    if (! download (baseAddressFrom ("VD_MODELS_URL", c.modelsAddress), c.mediumParts, c.mediumPartSize, c.mediumSize,
                    c.mediumSha256, archive, 0.55, 0.93, true))
        return false;

    log ("unzipping");
    auto models = root.getChildFile ("models");
    models.createDirectory();
    auto end = medium::unzip (
        archive, models, [this] { return threadShouldExit(); }, [this] (const juce::String& s) { log (s); });
    switch (end)
    {
        case medium::UnzipEnd::done:
            archive.deleteFile();
            progress = 0.93;
            return true;
        case medium::UnzipEnd::stopped: fail ("STOPPED"); break;
        case medium::UnzipEnd::diskFull: fail ("NOT ENOUGH DISK SPACE"); break;
        case medium::UnzipEnd::cannotMove: fail ("CANNOT WRITE THE ENGINE FOLDER"); break;
        case medium::UnzipEnd::damaged: fail ("THE DOWNLOAD IS DAMAGED - TRY AGAIN"); break;
    }
    return false;
}
} // namespace vd
