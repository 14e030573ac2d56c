// Hit patterns: one character per 32nd note of a bar, '1' where a group
// plays, and the binary number the text spells (character 0 the most
// significant digit). Bars hold at most 63 positions, so every value fits a
// signed 64-bit integer exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace groovedb {

// Longest bar a pattern covers (positions); longer meters are cut.
constexpr int kMaxPatternPositions = 63;
// Groups 0 to 25 have columns in MIDINOW_MAT.
constexpr int kPatternGroupColumns = 26;

// numerator x 32 / denominator in single precision, truncated, at most 63;
// 0 for a denominator of 0 or less.
int patternPositions(int numerator, int denominator);
// The number a pattern spells; characters other than '1' are zeros. Only the
// first 63 characters count.
int64_t patternValue(std::string_view pattern);
// Set bits of a value: the occupied positions of its pattern.
int patternHitCount(int64_t value);
// The value as a pattern of n characters, most significant digit first.
std::string patternText(int64_t value, int positions);
// A decimal text as a 64-bit value; anything else (NULL's empty text
// included) reads as 0.
int64_t readPatternValue(std::string_view text);

}  // namespace groovedb
