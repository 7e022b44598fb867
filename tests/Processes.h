#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <csignal>

/** What tests see of other processes, through /proc (Linux). */
namespace vdtest
{
/** The fields of /proc/<pid>/stat after the command name (state first), or empty. */
inline juce::StringArray statFields (int pid)
{
    auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
}

/** A process that is gone, or only a zombie waiting for whoever reaps orphans here. */
inline bool processGone (int pid)
{
    if (::kill (pid, 0) != 0)
        return true;
    auto fields = statFields (pid);  // none: it went since
    return fields.isEmpty() || fields[0].startsWith ("Z");
}

/** The live processes (no zombies) whose command line holds the text. */
inline juce::Array<int> processesRunning (const juce::String& commandLinePart)
{
    juce::Array<int> found;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        auto pid = entry.getFile().getFileName().getIntValue();
        if (pid <= 0 || processGone (pid))
            continue;
        juce::MemoryBlock raw;
        entry.getFile().getChildFile ("cmdline").loadFileAsData (raw);
        auto* bytes = static_cast<char*> (raw.getData());
        std::replace (bytes, bytes + raw.getSize(), '\0', ' ');  // the arguments end in NULs
        auto commandLine = juce::String::fromUTF8 (bytes, (int) raw.getSize());
        if (commandLine.contains (commandLinePart))
            found.add (pid);
    }
    return found;
}

/** The live processes of a process group. */
inline juce::Array<int> groupMembers (int group)
{
    juce::Array<int> found;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        auto pid = entry.getFile().getFileName().getIntValue();
        auto fields = pid > 0 ? statFields (pid) : juce::StringArray();
        if (fields.size() > 2 && fields[2].getIntValue() == group && ! processGone (pid))
            found.add (pid);
    }
    return found;
}
} // namespace vdtest
