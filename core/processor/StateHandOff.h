#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

namespace vd
{
/** The restored document (the state's "UI" child: sample, notes, tempo and the interface values)
    on its way from the thread the host restores on to the message thread, where it is applied.

    One slot: a newer restore replaces a document that is still waiting, so only the host's last
    word counts. The document stays held until its restore has finished, not only until it
    starts: applying it loads the sample and rewrites "UI" on the way, and a save taken meanwhile
    must still give back the whole restored project. A restore's parameters and its document are
    one step for saves: both happen under the slot's lock, which a save takes as well. */
class StateHandOff
{
public:
    /** A document taken for restoring; `number` names it to `finish`. */
    struct Document
    {
        juce::ValueTree ui;
        int number = 0;
    };

    /** Any thread: runs applyParameters and keeps a copy of the document, as one step. */
    void hold (const juce::ValueTree& ui, const std::function<void()>& applyParameters)
    {
        const juce::ScopedLock lock (slotLock);
        applyParameters();
        held = ui.createCopy();
        ++number;
        waiting = true;
    }

    /** Any thread: the state that makeCopy gives, with the held document in place of its "UI". */
    juce::ValueTree save (const std::function<juce::ValueTree()>& makeCopy) const
    {
        const juce::ScopedLock lock (slotLock);
        auto state = makeCopy();
        if (held.isValid())
        {
            state.removeChild (state.getChildWithName (held.getType()), nullptr);
            state.appendChild (held.createCopy(), nullptr);
        }
        return state;
    }

    /** Message thread: the document waiting to be restored, if any; it stays held for saves. */
    std::optional<Document> take()
    {
        const juce::ScopedLock lock (slotLock);
        if (! waiting)
            return std::nullopt;
        waiting = false;
        return Document { held.createCopy(), number };
    }

    /** Message thread: the restore of a taken document has ended; saves read the live state again
        unless a newer document came in the meantime. */
    void finish (int documentNumber)
    {
        const juce::ScopedLock lock (slotLock);
        if (documentNumber == number && ! waiting)
            held = {};
    }

private:
    mutable juce::CriticalSection slotLock;
    juce::ValueTree held;
    int number = 0;
    bool waiting = false;
};
} // namespace vd
