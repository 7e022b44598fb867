#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vd
{
/** SHA-256 through the system's maintained crypto library, which uses the processor's SHA
    instructions: OpenSSL's libcrypto on Linux (Sha256_linux.cpp), CommonCrypto on macOS
    (Sha256_mac.cpp). A verification of gigabytes runs at the hardware's speed, where a portable
    implementation takes several times as long.

    Feed the bytes in any number of updates, then take the digest once. Not copyable; one thread
    at a time. */
class Sha256
{
public:
    Sha256();
    ~Sha256();

    void update (const void* data, size_t size);

    /** The digest as 64 lower-case hexadecimal digits; empty when the library failed at any
        point (so it can never match an expected digest). Ends the computation: later updates
        are ignored and later calls answer empty. */
    juce::String finish();

    /** The digest of one block of bytes. */
    static juce::String of (const void* data, size_t size)
    {
        Sha256 digest;
        digest.update (data, size);
        return digest.finish();
    }

private:
    struct Engine;  // the platform library's context
    std::unique_ptr<Engine> engine;

    JUCE_DECLARE_NON_COPYABLE (Sha256)
};
} // namespace vd
