#include "effects/runtime/NumberedName.h"

#include "foundation/Log.h"

#include <cstdio>
#include <string>

namespace qz {

juce::String formatNumberedName(const juce::String& pattern, int index)
{
    const std::string text = pattern.toStdString();
    int conversions = 0;
    bool valid = true;
    for (size_t i = 0; i < text.size() && valid; ++i)
    {
        if (text[i] != '%')
            continue;
        if (++i < text.size() && text[i] == '%')
            continue;
        while (i < text.size() && std::string_view("-+ 0#").find(text[i]) != std::string_view::npos)
            ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i < text.size() && text[i] == '.')
            for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9';)
                ++i;
        valid = i < text.size() && std::string_view("diuxXo").find(text[i]) != std::string_view::npos;
        ++conversions;
    }
    if (!valid || conversions != 1)
    {
        logError("Numbered name pattern \"%s\" needs exactly one integer conversion; no name made\n", text.c_str());
        return {};
    }
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, text.c_str(), index);
    if (length < 0 || static_cast<size_t>(length) >= sizeof buffer)
    {
        logError("Numbered name pattern \"%s\" gives a name longer than %zu bytes; no name made\n", text.c_str(),
                 sizeof buffer - 1);
        return {};
    }
    return juce::String::fromUTF8(buffer, length);
}

}  // namespace qz
