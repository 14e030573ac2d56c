#include "effects/runtime/EncipheredArchive.h"

#include "foundation/Log.h"
#include "foundation/Registry.h"

#include <openssl/evp.h>

#include <memory>

#ifndef MAROVIA_RESOURCE_ARCHIVE_KEY
#define MAROVIA_RESOURCE_ARCHIVE_KEY ""
#endif

namespace qz {

std::optional<ArchiveKey> archiveKeyFromHex(const juce::String& text)
{
    const juce::String digits = text.trim();
    if (digits.length() != 32 || !digits.containsOnly("0123456789abcdefABCDEF"))
        return std::nullopt;
    ArchiveKey key{};
    for (int i = 0; i < 16; ++i)
        key[static_cast<size_t>(i)] = static_cast<uint8_t>(digits.substring(2 * i, 2 * i + 2).getHexValue32());
    return key;
}

std::optional<ArchiveKey> resourceArchiveKey()
{
    if (const auto setting = registryReadString(kArchiveKeySetting))
    {
        if (const auto key = archiveKeyFromHex(juce::String::fromUTF8(setting->c_str())))
            return key;
        logError("The setting %s is not 32 hexadecimal digits; not used\n", kArchiveKeySetting);
    }
    const juce::String built(MAROVIA_RESOURCE_ARCHIVE_KEY);
    if (built.isEmpty())
        return std::nullopt;
    if (const auto key = archiveKeyFromHex(built))
        return key;
    logError("The build's resource archive key is not 32 hexadecimal digits; not used\n");
    return std::nullopt;
}

std::optional<juce::MemoryBlock> decipherArchive(const juce::MemoryBlock& enciphered, const ArchiveKey& key)
{
    constexpr size_t kBlock = 16;
    const size_t size = enciphered.getSize();
    if (size < 2 * kBlock || size % kBlock != 0 || size > static_cast<size_t>(INT32_MAX))
    {
        logError("An enciphered archive of %zu bytes is not whole cipher blocks after its IV\n", size);
        return std::nullopt;
    }
    const auto* bytes = static_cast<const unsigned char*>(enciphered.getData());
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                 &EVP_CIPHER_CTX_free);
    // OpenSSL wants room for one block more than it is given.
    juce::MemoryBlock plain(size);
    auto* out = static_cast<unsigned char*>(plain.getData());
    int written = 0, last = 0;
    const bool ok = context != nullptr &&
                    EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), bytes) == 1 &&
                    EVP_DecryptUpdate(context.get(), out, &written, bytes + kBlock,
                                      static_cast<int>(size - kBlock)) == 1 &&
                    EVP_DecryptFinal_ex(context.get(), out + written, &last) == 1;
    if (!ok)
    {
        logError("An enciphered archive does not decipher with the archive key\n");
        return std::nullopt;
    }
    plain.setSize(static_cast<size_t>(written + last));
    return plain;
}

}  // namespace qz
