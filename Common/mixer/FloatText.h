// Floats in mixer and preset texts: written with the fewest digits that read
// back to the same float, read without the C locale.
#pragma once

#include <string_view>

class ReaderContext;
class TextStream;

// The shortest decimal form of value that reads back as the same float.
void writeFloat(TextStream& out, float value);

// A decimal number as the configuration texts write it (optional "-", digits,
// optional fraction and exponent); a text that does not start with a digit
// (after the "-") reads as 0. Parsed straight to float, so a value written by
// writeFloat reads back bit for bit.
float parseFloat(std::string_view text);

// The next token of the line as a float (a missing token reads as 0).
float nextFloat(ReaderContext& ctx);
