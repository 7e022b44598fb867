#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Unpacking the MEDIUM model archive into the models folder. Entry names come from a downloaded
    file: a name that would land outside its folder is refused, and every write is checked, so a
    full disk never leaves a truncated weights file that looks installed. */
namespace vd::medium
{
enum class EntryKind
{
    skip,     // not part of the model (or a folder entry)
    model,    // a file of the MEDIUM model: relative path inside the model folder
    licence,  // the models' licence text
    refused   // would land outside its folder
};

struct EntryTarget
{
    EntryKind kind = EntryKind::skip;
    juce::String relative;  // for model entries
};

/** Where an archive entry goes: names holding "/medium/" or beginning with "medium/" map to the
    part after the last "medium/"; a name ending in "LICENSE-MODELS.txt" is the licence; "\" counts
    as "/". */
EntryTarget mapEntry (const juce::String& name);

enum class UnzipEnd
{
    done,        // the new model replaced models/medium
    stopped,     // the exit request came during the loop
    diskFull,    // an entry or its target could not be opened, a write failed or came out short
    damaged,     // no model.safetensors came out, or an entry's data was short
    cannotMove   // the finished folder could not be moved into place
};

/** Unpacks the archive into models/medium.partial (made afresh), then, when it holds the weights,
    replaces models/medium with it; on any other end models/medium.partial is removed again. An
    entry counts as written only when its file on disk holds all its bytes after closing. The
    licence goes to models/LICENSE-MODELS.txt. Refused entries are logged and left out. */
UnzipEnd unzip (const juce::File& archive, const juce::File& modelsDir, const std::function<bool()>& shouldExit,
                const std::function<void (const juce::String&)>& log);
} // namespace vd::medium
