#include "foundation/StringUtil.h"

#include <cmath>
#include <cstdio>

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::string escapeQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text)
    {
        if (c == '\r' || c == '\n' || c == '\0')
            out += ' ';
        else if (c == '"')
            out += "\"\"";
        else
            out += c;
    }
    return out;
}

namespace {

int compareIgnoreCase(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char ca = static_cast<unsigned char>(asciiLower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(asciiLower(b[i]));
        if (ca != cb)
            return int(ca) - int(cb);
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

int naturalCompare(const char* a, const char* b)
{
    return naturalCompare(std::string_view(a), std::string_view(b));
}

int naturalCompare(std::string_view a, std::string_view b)
{
    size_t ia = 0;
    size_t ib = 0;
    while (ia < a.size() && ib < b.size())
    {
        if (isAsciiDigit(a[ia]) && isAsciiDigit(b[ib]))
        {
            // Compare the runs by value without converting them, so that runs
            // of any length work: skip leading zeros, then the longer run is
            // larger, else the first differing digit decides.
            while (ia < a.size() && a[ia] == '0')
                ++ia;
            while (ib < b.size() && b[ib] == '0')
                ++ib;
            size_t ea = ia;
            size_t eb = ib;
            while (ea < a.size() && isAsciiDigit(a[ea]))
                ++ea;
            while (eb < b.size() && isAsciiDigit(b[eb]))
                ++eb;
            if (ea - ia != eb - ib)
                return (ea - ia) < (eb - ib) ? -1 : 1;
            for (; ia < ea; ++ia, ++ib)
            {
                if (a[ia] != b[ib])
                    return a[ia] < b[ib] ? -1 : 1;
            }
            ib = eb;
            continue;
        }
        const unsigned char ca = static_cast<unsigned char>(asciiLower(a[ia]));
        const unsigned char cb = static_cast<unsigned char>(asciiLower(b[ib]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++ia;
        ++ib;
    }
    if (ia < a.size() || ib < b.size())
        return ia == a.size() ? -1 : 1;
    const int tie = compareIgnoreCase(a, b);
    return tie < 0 ? -1 : tie > 0 ? 1 : 0;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string out;
    size_t pos = 0;
    for (;;)
    {
        const size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

double ceilToGrid(double value, double grid)
{
    if (grid <= 0.0)
        return value;
    const double below = std::floor(value / grid) * grid;
    if (value - below < 1e-8)
        return value;
    // Otherwise the next multiple, which also covers a value just below it.
    return below + grid;
}

std::string makeSafeFileName(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    // Trailing blanks and dots go: "." and ".." would name folders, and a
    // name ending in a dot cannot be stored on every file system.
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '.'))
        --end;
    if (begin == end)
        return "Untitled";
    std::string out(text.substr(begin, end - begin));
    for (char& c : out)
    {
        switch (c)
        {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            c = '_';
            break;
        default:
            break;
        }
    }
    return out;
}

bool isMidiFileName(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = path.substr(dot + 1);
    return equalsIgnoreCase(extension, "mid") || equalsIgnoreCase(extension, "midi")
        || equalsIgnoreCase(extension, "smf");
}

std::string noteName(int note, bool withOctave, bool sharpNames)
{
    static const char* const kSharp[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    static const char* const kFlat[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    // Floor division, so that negative notes still name a key.
    const int octave = (note >= 0 ? note / 12 : (note - 11) / 12);
    const int key = note - octave * 12;
    std::string name = sharpNames ? kSharp[key] : kFlat[key];
    if (withOctave)
        name += std::to_string(octave - 2);
    return name;
}

std::string formatStringV(const char* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string formatString(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = formatStringV(fmt, args);
    va_end(args);
    return text;
}

bool isValidUtf8(std::string_view text, size_t* firstBad)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The allowed range of the second byte narrows for E0 (no overlong
        // form), ED (no surrogate), F0 (no overlong form) and F4 (nothing
        // above U+10FFFF); C0, C1 and F5 to FF never start a sequence.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        bool good = length > 0 && i + length <= size;
        for (size_t k = 1; good && k < length; ++k) {
            const unsigned char next = bytes[i + k];
            good = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
        }
        if (!good) {
            if (firstBad != nullptr)
                *firstBad = i;
            return false;
        }
        i += length;
    }
    return true;
}
