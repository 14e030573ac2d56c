// Key-value lines of the song model's chunk text: quoted texts, integers,
// doubles written so that they read back to the same value, floats in their
// shortest exact form.
#pragma once

#include <string>
#include <string_view>

class TextStream;

namespace chunktext {

// key "text" (escapeQuotes), line break.
void writeQuoted(TextStream& out, std::string_view key, const std::string& text);
void writeInt(TextStream& out, std::string_view key, long long value);
void writeDouble(TextStream& out, std::string_view key, double value);
void writeFloat(TextStream& out, std::string_view key, float value);
// The shortest decimal that reads back as the same float.
std::string floatText(float value);

}  // namespace chunktext
