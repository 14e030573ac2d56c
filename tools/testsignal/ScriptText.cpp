/*
 * Parses numbers and lists out of text views without copying any characters. Both number parsers
 * trim with trimText(), drop one leading plus sign and succeed only if std::from_chars consumes
 * all that is left. The pieces from splitText() point into the caller's text, which has to outlive
 * them.
 */
#include "tools/testsignal/ScriptText.h"

#include <charconv>

namespace testhost {

bool parseInteger(std::string_view text, int64_t& value)
{
    text = trimText(text);
    // from_chars accepts a minus sign but no plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" returns false although value already holds 12, so callers should use value only on
    // success.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool parseNumber(std::string_view text, double& value)
{
    text = trimText(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string_view trimText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> splitText(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    while (true) {
        size_t at = text.find(separator);
        // Trimming comes before the empty test, so "a, ,b" gives two pieces.
        std::string_view piece = trimText(text.substr(0, at));
        if (!piece.empty())
            pieces.push_back(piece);
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return pieces;
}

}  // namespace testhost
