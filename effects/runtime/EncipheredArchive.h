// The cipher of resource archives shipped enciphered: AES-128 in CBC mode,
// the file beginning with its 16-byte IV, PKCS #7 padding. No key lives in the
// program's sources: it comes from the settings or from the build.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

namespace qz {

using ArchiveKey = std::array<uint8_t, 16>;

// The settings value holding the key as 32 hexadecimal digits, under the
// program's settings key.
inline constexpr const char* kArchiveKeySetting = "ResourceArchiveKey";

// The key from the setting, else the one the build was configured with
// (MAROVIA_RESOURCE_ARCHIVE_KEY), else none. A value that is not 32
// hexadecimal digits is logged and not used.
std::optional<ArchiveKey> resourceArchiveKey();

// 32 hexadecimal digits as a key; none for any other text.
std::optional<ArchiveKey> archiveKeyFromHex(const juce::String& text);

// The deciphered bytes; none (logged) for data too short to hold the IV and
// one block, or whose padding does not check out (most often a wrong key).
std::optional<juce::MemoryBlock> decipherArchive(const juce::MemoryBlock& enciphered, const ArchiveKey& key);

}  // namespace qz
