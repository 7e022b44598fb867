/*
 * Wraps an OpenSSL digest context with an ok flag that stays false once any step fails, which
 * makes finish answer empty.
 */
#include "setup/Sha256.h"

#include <openssl/evp.h>

namespace vd
{
struct Sha256::Engine
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context != nullptr && EVP_DigestInit_ex (context, EVP_sha256(), nullptr) == 1;

    ~Engine() { EVP_MD_CTX_free (context); }
};

Sha256::Sha256() : engine (std::make_unique<Engine>()) {}

Sha256::~Sha256() = default;

void Sha256::update (const void* data, size_t size)
{
    if (engine == nullptr || ! engine->ok || size == 0)
        return;
    engine->ok = EVP_DigestUpdate (engine->context, data, size) == 1;
}

juce::String Sha256::finish()
{
    if (engine == nullptr)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Stops at the first failure, so a null context never reaches the final call.
    auto ok = engine->ok && EVP_DigestFinal_ex (engine->context, digest, &length) == 1 && length == 32;
    engine.reset();
    // Group size 0 puts no spaces between bytes: 32 bytes give 64 digits.
    return ok ? juce::String::toHexString (digest, 32, 0) : juce::String();
}
} // namespace vd
