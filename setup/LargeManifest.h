#pragma once

#include <juce_core/juce_core.h>

namespace vd
{
/** The LARGE model's manifest: how the weights file is split into parts under the base address. */
struct LargeManifest
{
    juce::StringArray parts;   // part names in order, each a plain file name under the base address
    juce::int64 size = 0;      // the whole weights file, bytes
    juce::int64 partSize = 0;  // every part but the last, bytes
    juce::String sha256;       // 64 lower-case hexadecimal digits
    juce::var config;          // as the manifest has it (void when missing); only an object becomes config.json
};

/** A manifest read from its JSON text, or why it cannot be used. */
struct ManifestParse
{
    LargeManifest manifest;
    juce::String problem;  // empty when the manifest is usable
    bool usable() const { return problem.isEmpty(); }
};

/** Reads and checks a manifest by the download scheme's planProblem: at least one part, each a
    plain name (they come from the network and are appended to an address that may be a local
    folder); sizes above 0 whose part count is exactly what size and part size call for; and a
    digest of 64 hexadecimal digits. Sizes must be whole numbers within 64 bits; a text the JSON
    parser must not see (parseOutsideJson) reads as no manifest. */
ManifestParse parseLargeManifest (const juce::String& jsonText);
} // namespace vd
