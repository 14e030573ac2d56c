/*
 * Turns bytes into base64 text and back by moving groups of 24 bits through one integer, three
 * bytes on one side and four characters on the other.
 */
#include "foundation/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decodeChar(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string base64Encode(const uint8_t* data, size_t size)
{
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        // The first byte takes the top bits: "Man" is 0x4D616E, which splits into 19, 22, 5 and 46
        // and gives "TWFu".
        const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // A single byte left over fills two characters, the second padded with zero bits: "M" gives 19
    // and 16, so "TQ==".
    if (size - i == 1)
    {
        const uint32_t v = uint32_t(data[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    }
    else if (size - i == 2)
    {
        const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4)
    {
        const bool last = i + 4 == text.size();
        int padding = 0;
        // Padding is looked for in the last group only; an "=" anywhere else reaches decodeChar,
        // which rejects it.
        if (last && text[i + 3] == '=')
            padding = text[i + 2] == '=' ? 2 : 1;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
        {
            int d = 0;
            if (k < 4 - padding)
            {
                d = decodeChar(text[i + k]);
                if (d < 0)
                    return std::nullopt;
            }
            // Padded places shift in zeros, so the real bytes keep their positions: "TQ==" gives
            // 0x4D0000, of which one byte is kept.
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        out.push_back(static_cast<uint8_t>(v >> 16));
        if (padding < 2)
            out.push_back(static_cast<uint8_t>(v >> 8));
        if (padding < 1)
            out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}
