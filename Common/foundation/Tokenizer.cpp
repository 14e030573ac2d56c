#include "foundation/Tokenizer.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

bool tokenizeLine(std::string_view line, std::vector<std::string>& tokens)
{
    tokens.clear();
    const size_t nul = line.find('\0');
    if (nul != std::string_view::npos)
        line = line.substr(0, nul);

    bool lastQuoted = false;
    size_t pos = 0;
    while (pos < line.size())
    {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (pos >= line.size())
            break;
        std::string token;
        if (line[pos] == '"')
        {
            ++pos;
            while (pos < line.size())
            {
                if (line[pos] == '"')
                {
                    if (pos + 1 < line.size() && line[pos + 1] == '"')
                    {
                        token += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;   // the closing quote
                    break;
                }
                token += line[pos++];
            }
            lastQuoted = true;
        }
        else
        {
            const size_t start = pos;
            while (pos < line.size() && !isBlank(line[pos]))
                ++pos;
            token.assign(line.substr(start, pos - start));
            lastQuoted = false;
        }
        tokens.push_back(std::move(token));
    }

    if (tokens.empty() || lastQuoted)
        return false;
    std::string& last = tokens.back();
    if (last == "{")
        return true;
    if (last.size() > 1 && last.back() == '{')
    {
        last.pop_back();
        tokens.emplace_back("{");
        return true;
    }
    return false;
}
