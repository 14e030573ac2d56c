/*
 * Writes a name bare where it can stand as one token and quoted otherwise; a line break forces the
 * quotes too.
 */
#include "plugin/NameToken.h"

#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

void writeNameToken(TextStream& out, std::string_view name)
{
    const bool plain = !name.empty() && name.find_first_of(" \t\"{}\r\n") == std::string_view::npos;
    if (plain)
        out << name;
    else
        writeQuotedName(out, name);
}

void writeQuotedName(TextStream& out, std::string_view name)
{
    out << '"' << escapeQuotes(name) << '"';
}
