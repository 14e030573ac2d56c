// The base of every object that reads a brace-structured block of
// configuration text, one keyword per line.
//
// Configuration text: blank lines and lines whose first non-blank character is
// "#" are skipped; a line whose first non-blank character is "}" ends the
// block; the text's own keywords LOG, IF, ELSE, FI, SET, TEMPLATE and USE are
// run here and never reach readEntry; every other line is tokenized and handed
// to readEntry with the cursor after the keyword. A line ending in "{" opens a
// nested block, which the entry reads with another reader's readBlock (same
// context) or skips (ReaderContext::skipBlock).
//
//   LOG rest…            the rest of the line goes to the debug log
//   SET name [value]     sets a variable of this text
//   IF name [value]      the lines up to ELSE or FI count only when the
//   ELSE / FI            variable is set and not empty (or equals value)
//   TEMPLATE name {…}    stores the block's lines
//   USE name             reads the stored lines here (at most 16 deep; a
//                        template cannot use itself)
#pragma once

#include <string_view>

#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"

class ConfigFileReader
{
public:
    // Lines longer than this are reported and skipped, never cut.
    static constexpr size_t kMaxLineBytes = 2047;

    virtual ~ConfigFileReader();

    // Tokenizes one line into the context and hands it to readEntry.
    virtual int handleLine(ReaderContext& ctx, std::string_view line);
    // One entry, the cursor after its keyword. Non-zero: handled, go on. 0:
    // declined or failed; the block ends at once with 0 (a reader of a
    // fall-back chain answers 0 and the owner offers the line to the next
    // reader after ctx.restartEntry()). The base accepts every line.
    virtual int readEntry(ReaderContext& ctx);
    // Called at the block's "}" (and at the end of the text); 0 fails the block.
    virtual int endBlock(ReaderContext& ctx);
    // Reads lines until the block ends. Answers 0 as soon as an entry answers
    // 0 (the rest unread), else the answer of endBlock.
    virtual int readBlock(ReaderContext& ctx);

    // Reads a whole text with this reader through a fresh context.
    int readText(RawConfigFile& file);

    // Writes "Error in configfile '<name>' line <n> :<message>\n" to the error
    // log. The message is written as formatted (callers give their own
    // leading blank and line end). Reading goes on with the next line.
    static void reportError(ReaderContext& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};
