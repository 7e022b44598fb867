/*
 * Computes the digest through CommonCrypto; the engine holds the context by value, so destroying
 * the engine is all the cleanup there is.
 */
#include "setup/Sha256.h"

#include <CommonCrypto/CommonDigest.h>

#include <algorithm>

namespace vd
{
struct Sha256::Engine
{
    CC_SHA256_CTX context {};
    bool ok = CC_SHA256_Init (&context) == 1;
};

Sha256::Sha256() : engine (std::make_unique<Engine>()) {}

Sha256::~Sha256() = default;

void Sha256::update (const void* data, size_t size)
{
    if (engine == nullptr || ! engine->ok)
        return;
    // CommonCrypto takes 32-bit lengths: a larger block goes in pieces.
    auto* bytes = static_cast<const unsigned char*> (data);
    // 2^30 fits the 32-bit length: a block of 2^31 + 5 bytes goes as two full pieces and one of 5.
    constexpr size_t maxPiece = (size_t) 1 << 30;
    while (size > 0 && engine->ok)
    {
        auto piece = std::min (size, maxPiece);
        engine->ok = CC_SHA256_Update (&engine->context, bytes, (CC_LONG) piece) == 1;
        bytes += piece;
        size -= piece;
    }
}

juce::String Sha256::finish()
{
    if (engine == nullptr)
        return {};
    unsigned char digest[CC_SHA256_DIGEST_LENGTH];
    auto ok = engine->ok && CC_SHA256_Final (digest, &engine->context) == 1;
    // From here on the null engine makes update and finish return early.
    engine.reset();
    return ok ? juce::String::toHexString (digest, CC_SHA256_DIGEST_LENGTH, 0) : juce::String();
}
} // namespace vd
