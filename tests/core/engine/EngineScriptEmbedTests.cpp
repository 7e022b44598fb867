#include <gtest/gtest.h>

#include "VardelloData.h"
#include "tests/TestHelpers.h"

#include <cstring>

// The plug-in writes its stored copy of the engine script to disk; that copy must be the script
// in the source tree, byte for byte, as plain "\n" text without a byte-order mark.
TEST (EngineScriptEmbed, StoredBytesEqualTheScriptOnDisk)
{
    auto file = vdtest::sourceDir().getChildFile ("core/script/vd_engine.py");
    ASSERT_TRUE (file.existsAsFile());

    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    ASSERT_EQ ((size_t) VardelloData::vd_engine_pySize, onDisk.getSize());
    EXPECT_EQ (0, std::memcmp (VardelloData::vd_engine_py, onDisk.getData(), onDisk.getSize()));
}

TEST (EngineScriptEmbed, StoredScriptIsPlainUtf8WithLineFeeds)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (VardelloData::vd_engine_py);
    const auto size = (size_t) VardelloData::vd_engine_pySize;
    ASSERT_GT (size, 3u);
    EXPECT_FALSE (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF);
    EXPECT_EQ (nullptr, std::memchr (bytes, '\r', size));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (VardelloData::vd_engine_py, (int) size));
    EXPECT_TRUE (juce::String::fromUTF8 (VardelloData::vd_engine_py, (int) size).startsWith ("#!/usr/bin/env python3\n"));
}
