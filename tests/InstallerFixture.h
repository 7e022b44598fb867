#pragma once

#include <gtest/gtest.h>

#include "setup/EngineSetup.h"
#include "tests/SetupFixtures.h"

#include <memory>
#include <vector>

namespace vdtest
{
/** A support folder (its path holds a space), a published uv archive with the fake uv and a
    MEDIUM archive in parts, the environment that points the installer at them, and a catalog
    that names them. */
class InstallerFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    /** MEDIUM archive entries: [name, text or null for random bytes, size]. */
    void publishMedium (const juce::String& entriesJson);
    void publishUv (const juce::String& topFolder, bool garbage = false);

    std::unique_ptr<vd::EngineSetup> makeSetup();
    /** Starts the installer and runs the message loop until its run has ended. */
    void runToEnd (vd::EngineSetup& setup, int timeoutMs = 120000);

    /** The log's texts without their time stamps (every line is checked to carry one). */
    juce::StringArray logTexts() const;
    /** Each fake uv call's arguments, joined with spaces. */
    juce::StringArray uvCalls() const;
    juce::var uvCall (int index) const;

    TempDir tmp { "vd setup test" };
    juce::File support = tmp.child ("support folder");
    juce::File remote = tmp.child ("remote");
    juce::File uvLog = tmp.child ("uv-log.jsonl");
    ScopedEnv env;
    vd::EngineSetup::Options options;
    juce::int64 freeSpace = 1000000000000;
    static constexpr juce::int64 mediumPartSize = 40000;
    juce::MemoryBlock weights;  // the model.safetensors text the default archive holds
};
} // namespace vdtest
