#include "foundation/StringList.h"

#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

void StringList::split(std::string_view text, char separator)
{
    items_.clear();
    if (text.empty())
        return;
    if (text[0] == separator)
        items_.emplace_back();
    size_t pos = 0;
    while (pos <= text.size())
    {
        size_t end = text.find(separator, pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > pos)
            items_.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

std::string StringList::join(char separator) const
{
    std::string text;
    for (size_t i = 0; i < items_.size(); ++i)
    {
        if (i > 0)
            text += separator;
        text += items_[i];
    }
    if (text.empty() && !items_.empty())
        text = separator;
    return text;
}

void StringList::write(TextStream& out, std::string_view key) const
{
    out << key;
    for (const std::string& item : items_)
        out << " \"" << escapeQuotes(item) << '"';
    out << '\n';
}

void StringList::readTokens(ReaderContext& ctx)
{
    items_.clear();
    while (!ctx.atLineEnd())
        items_.push_back(ctx.nextText());
}

int StringList::indexOf(std::string_view text) const
{
    for (size_t i = 0; i < items_.size(); ++i)
    {
        if (items_[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

void StringList::insertFront(std::string text)
{
    items_.insert(items_.begin(), std::move(text));
}

void StringList::insertBack(std::string text)
{
    items_.push_back(std::move(text));
}
