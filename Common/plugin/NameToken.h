// Names as single tokens of configuration lines (parameter, knob and mapping
// names may hold blanks and quotes).
#pragma once

#include <string_view>

class TextStream;

// Writes name as it is when it has no blank, tab, quote or brace and is not
// empty; else in double quotes with "" standing for a quote. The tokenizer
// reads both forms back to the same text.
void writeNameToken(TextStream& out, std::string_view name);
// Always in double quotes ("" for a quote).
void writeQuotedName(TextStream& out, std::string_view name);
