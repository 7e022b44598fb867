#include "setup/MediumArchive.h"

namespace vd::medium
{
namespace
{
constexpr int copyBlockSize = 8192;
constexpr int writeBufferSize = 16 * 1024;

/** Whether a path inside the model folder could end outside it: File::getChildFile takes an
    absolute path (on macOS and Linux also one that begins with "~", the home folder) as it is. */
bool escapes (const juce::String& relative)
{
    return relative.isEmpty() || juce::File::isAbsolutePath (relative) || relative.contains ("..");
}

/** Copies one entry into its target, checking every write, the final flush and, once the file
    is closed, its size on disk: the stream drops a short final write without an error (a full
    disk gives one), and counting what was handed to it would call a truncated file whole. A
    weights file takes seconds to inflate, so the exit request is asked after every block. */
UnzipEnd copyEntry (juce::ZipFile& zip, int index, const juce::File& target, const std::function<bool()>& shouldExit)
{
    auto* entry = zip.getEntry (index);
    if (! target.getParentDirectory().createDirectory())
        return UnzipEnd::diskFull;
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return UnzipEnd::diskFull;
    target.deleteFile();
    juce::int64 copied = 0;
    {
        juce::FileOutputStream out (target, writeBufferSize);
        if (! out.openedOk())
            return UnzipEnd::diskFull;

        char block[copyBlockSize];
        for (;;)
        {
            if (shouldExit())
                return UnzipEnd::stopped;
            auto got = in->read (block, copyBlockSize);
            if (got < 1)
                break;
            if (! out.write (block, (size_t) got))
                return UnzipEnd::diskFull;
            copied += got;
        }
        out.flush();
        if (out.getStatus().failed())
            return UnzipEnd::diskFull;
    }
    if (copied != entry->uncompressedSize)
        return UnzipEnd::damaged;
    return target.getSize() == copied ? UnzipEnd::done : UnzipEnd::diskFull;
}

/** The unpacking itself; unzip removes what it leaves when it ends in anything but done. */
UnzipEnd unpackInto (juce::ZipFile& zip, const juce::File& partial, const juce::File& modelsDir,
                     const std::function<bool()>& shouldExit, const std::function<void (const juce::String&)>& log)
{
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        if (shouldExit())
            return UnzipEnd::stopped;
        auto name = zip.getEntry (i)->filename;
        auto where = mapEntry (name);
        juce::File target;
        if (where.kind == EntryKind::model)
            target = partial.getChildFile (where.relative);
        else if (where.kind == EntryKind::licence)
            target = modelsDir.getChildFile ("LICENSE-MODELS.txt");
        else if (where.kind == EntryKind::refused)
        {
            log ("refused archive entry " + name);
            continue;
        }
        else
            continue;

        // The name checks above leave nothing that can climb out; this keeps it so.
        if (where.kind == EntryKind::model && ! target.isAChildOf (partial))
        {
            log ("refused archive entry " + name);
            continue;
        }
        auto copied = copyEntry (zip, i, target, shouldExit);
        if (copied != UnzipEnd::done)
            return copied;
    }
    if (shouldExit())
        return UnzipEnd::stopped;

    if (! partial.getChildFile ("model.safetensors").existsAsFile())
        return UnzipEnd::damaged;
    auto medium = modelsDir.getChildFile ("medium");
    medium.deleteRecursively();
    return partial.moveFileTo (medium) ? UnzipEnd::done : UnzipEnd::cannotMove;
}
} // namespace

EntryTarget mapEntry (const juce::String& rawName)
{
    auto name = rawName.replaceCharacter ('\\', '/');
    if (name.endsWithChar ('/'))
        return {};
    if (name.contains ("/medium/") || name.startsWith ("medium/"))
    {
        auto relative = name.fromLastOccurrenceOf ("medium/", false, false);
        if (escapes (relative))
            return { EntryKind::refused, {} };
        return { EntryKind::model, relative };
    }
    if (name.endsWith ("LICENSE-MODELS.txt"))
        return { EntryKind::licence, {} };
    return {};
}

UnzipEnd unzip (const juce::File& archive, const juce::File& modelsDir, const std::function<bool()>& shouldExit,
                const std::function<void (const juce::String&)>& log)
{
    juce::ZipFile zip (archive);
    auto partial = modelsDir.getChildFile ("medium.partial");
    partial.deleteRecursively();
    if (! partial.createDirectory())
        return UnzipEnd::diskFull;

    auto end = unpackInto (zip, partial, modelsDir, shouldExit, log);
    // Every attempt unpacks afresh, so what a failed one wrote is worth nothing, and left on a
    // nearly full disk it would count against the next attempt's free-space check.
    if (end != UnzipEnd::done)
        partial.deleteRecursively();
    return end;
}
} // namespace vd::medium
