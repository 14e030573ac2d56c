// Key-value lines of chunk text.
#include "midi/ChunkText.h"

#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace chunktext {

void writeQuoted(TextStream& out, std::string_view key, const std::string& text)
{
    // Quotes inside the text are escaped so that they cannot be taken for the closing one.
    out << key << " \"" << escapeQuotes(text) << '"';
    out.newline();
}

void writeInt(TextStream& out, std::string_view key, long long value)
{
    out << key << ' ' << value;
    out.newline();
}

void writeDouble(TextStream& out, std::string_view key, double value)
{
    out << key << ' ';
    out.writeExact(value);
    out.newline();
}

std::string floatText(float value)
{
    std::string text;
    // The temporary stream writes into text and is gone before text is returned.
    TextStream(text).writeExact(value);
    return text;
}

void writeFloat(TextStream& out, std::string_view key, float value)
{
    out << key << ' ';
    // The value stays a float: widened to double, 0.1f would need 0.10000000149011612 to read back
    // exactly.
    out.writeExact(value);
    out.newline();
}

}  // namespace chunktext
