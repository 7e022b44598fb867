#pragma once

#include <juce_core/juce_core.h>

#include "setup/SizeArithmetic.h"

#include <vector>

namespace vd
{
/** Everything the installer fetches and installs, with the built-in defaults of this release.
    One value, so tests can hand the installer archives of their own (their names, sizes and
    digests) without touching the installer's logic. */
struct EngineCatalog
{
    /** One uv release archive, by the uv target it runs on. */
    struct Archive
    {
        juce::String target;  // e.g. "aarch64-apple-darwin"
        juce::String name;    // e.g. "uv-aarch64-apple-darwin.tar.gz"
        juce::int64 size = 0;
        juce::String sha256;  // 64 lower-case hexadecimal digits
    };

    juce::String productVersion;  // written into the install log's first line
    juce::String uvReleaseAddress;  // used when "VD_UV_URL" is not set
    std::vector<Archive> uvArchives;
    juce::String pythonVersion;  // given to "uv venv --python"
    juce::String package;        // the pinned model package for "uv pip install"
    juce::String torchBackend;   // "uv pip install --torch-backend" value; empty: the option is left out

    juce::String modelsAddress;  // used when "VD_MODELS_URL" is not set
    juce::String mediumArchiveName;
    juce::StringArray mediumParts;
    juce::int64 mediumPartSize = 0;
    juce::int64 mediumSize = 0;
    juce::String mediumSha256;

    juce::int64 installSpaceNeeded = 0;  // free bytes needed to begin an installation

    /** Free bytes needed before the MEDIUM download: three times the archive (archive, unpacked
        copy, room to move), saturated rather than wrapped. */
    juce::int64 mediumSpaceNeeded() const { return saturatingMul (3, mediumSize); }

    /** The archive for a uv target, or null when this release has none for it. */
    const Archive* uvArchiveFor (const juce::String& target) const;

    /** What keeps this catalog from fetching the pieces asked for (the uv archive of the target,
        the MEDIUM archive) with verification, or empty when it can: each needs its published size,
        a part list that fits it and a SHA-256 digest. A target without an archive is not looked at
        here. */
    juce::String unpublished (const juce::String& uvTarget, bool uvNeeded, bool mediumNeeded) const;

    static EngineCatalog builtIn();

    /** The catalog the product's installer uses. A release build: builtIn(). A build configured
        with VARDELLO_TEST_HOOKS: the JSON file named by "VD_TEST_CATALOG" over builtIn(), so a
        stand-alone test run can install fixture archives whose digests the release cannot know
        (EngineCatalogInUse_hooks.cpp). */
    static EngineCatalog inUse();
};
} // namespace vd
