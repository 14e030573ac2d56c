#include "mixer/MidiKeyName.h"

#include "foundation/StringUtil.h"

namespace {

constexpr int kControllerBase = 128;
constexpr int kAftertouchBase = 256;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal integer as the key names write it: leading blanks and a sign
// allowed, reading stops at the first other character; no digits give 0.
// Saturates well beyond any key so a long digit run cannot overflow.
int leadingNumber(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    long value = 0;
    while (pos < text.size() && isDigit(text[pos]))
    {
        if (value < 1000000)
            value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return static_cast<int>(negative ? -value : value);
}

// The twelve note names, tried from the last to the first so that "C#"
// wins over "C".
constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

int noteIndex(std::string_view text)
{
    if (text.empty())
        return -1;
    for (int i = 11; i >= 0; --i)
    {
        const std::string_view name = kNoteNames[i];
        if (asciiUpper(text[0]) != name[0])
            continue;
        if (name.size() == 1 || (text.size() > 1 && text[1] == name[1]))
            return i;
    }
    return -1;
}

}  // namespace

int parseMidiKeyName(std::string_view text)
{
    if (text.starts_with("CC") || text.starts_with("cc"))
    {
        const int n = leadingNumber(text.substr(2));
        return n >= 0 && n <= 127 ? n + kControllerBase : 0;
    }

    const bool aftertouch = text.starts_with("AT") || text.starts_with("at");
    if (aftertouch)
        text.remove_prefix(2);

    if (!text.empty() && isDigit(text[0]))
    {
        const int n = leadingNumber(text);
        if (aftertouch)
            return n <= 127 ? n + kAftertouchBase : 0;
        if (n <= 127)
            return n;
        if (n <= 147)
            return n;   // controllers 0..19 written as their codes
        if (n <= 275)
            return n - 148 + kAftertouchBase;   // the older aftertouch numbering
        return 0;
    }

    const int index = noteIndex(text);
    if (index < 0)
        return 0;
    size_t pos = 0;
    while (pos < text.size() && !isDigit(text[pos]) && text[pos] != '-')
        ++pos;
    const int octave = leadingNumber(text.substr(pos));
    const int note = index + (octave + 2) * 12;
    if (note < 0 || note > 127)
        return 0;
    return aftertouch ? note + kAftertouchBase : note;
}
