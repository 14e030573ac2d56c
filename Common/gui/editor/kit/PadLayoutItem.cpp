// The text form of a grid pad's place, shape and colour.
#include "gui/editor/kit/PadLayoutItem.h"

#include <string>
#include <vector>

#include "foundation/Parse.h"
#include "foundation/TextStream.h"
#include "foundation/Tokenizer.h"

// Reads and writes a pad's shape, place and colour as keyword lines; a line read sets only the
// fields it names, so their order is free, and visible is not stored.
bool PadLayoutItem::readEntry(std::string_view line)
{
    std::vector<std::string> words;
    tokenizeLine(line, words);
    if (words.empty())
        return true;
    // A missing number is parsed as empty text instead of reading past the last word.
    auto number = [&](size_t i) { return parseInt(i < words.size() ? std::string_view(words[i]) : std::string_view()); };
    if (words[0] == "Shape") {
        shape = number(1);
    } else if (words[0] == "Coord") {
        x = number(1);
        y = number(2);
    } else if (words[0] == "Color") {
        color = number(1);
    }
    return true;
}

void PadLayoutItem::write(TextStream& out) const
{
    out << "Shape " << shape;
    out.newline();
    out << "Coord " << x << ' ' << y;
    out.newline();
    out << "Color " << color;
    out.newline();
}
