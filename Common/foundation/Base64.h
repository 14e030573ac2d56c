// Base64 of RFC 4648 (standard alphabet, "=" padding), as binary data is
// stored inside configuration texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string base64Encode(const uint8_t* data, size_t size);

// None when the text is not strict base64 (wrong length, a character outside
// the alphabet, misplaced padding).
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);
