#include "foundation/ConfigFileReader.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "foundation/ChunkReader.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "foundation/Tokenizer.h"

namespace {

// Cuts a line at a NUL byte (a project file's text ends with one) and answers
// the position of its first non-blank character, npos for a blank line.
size_t prepareLine(std::string_view& line)
{
    const size_t nul = line.find('\0');
    if (nul != std::string_view::npos)
        line = line.substr(0, nul);
    return line.find_first_not_of(" \t");
}

std::string_view firstWord(std::string_view line, size_t first)
{
    const size_t end = line.find_first_of(" \t", first);
    return line.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first);
}

struct BlockDepth
{
    explicit BlockDepth(ReaderContext& c) : ctx(c) { ctx.enterBlock(); }
    ~BlockDepth() { ctx.leaveBlock(); }
    ReaderContext& ctx;
};

// One IF … ELSE … FI.
struct Condition
{
    bool outerActive;   // the lines around the IF count
    bool holds;         // the IF's test
    bool inElse = false;

    bool active() const { return outerActive && (inElse ? !holds : holds); }
};

}  // namespace

ConfigFileReader::~ConfigFileReader() = default;

int ConfigFileReader::handleLine(ReaderContext& ctx, std::string_view line)
{
    ctx.setLine(line);
    return readEntry(ctx);
}

int ConfigFileReader::readEntry(ReaderContext&)
{
    return 1;
}

int ConfigFileReader::endBlock(ReaderContext&)
{
    return 1;
}

int ConfigFileReader::readText(RawConfigFile& file)
{
    ReaderContext ctx(file);
    return readBlock(ctx);
}

int ConfigFileReader::readBlock(ReaderContext& ctx)
{
    BlockDepth depth(ctx);
    std::vector<Condition> conditions;
    int skippedBraces = 0;   // blocks opened inside lines an IF leaves out
    std::string buffer;
    std::vector<std::string> tokens;

    while (ctx.readLine(buffer))
    {
        std::string_view line = buffer;
        const size_t first = prepareLine(line);
        if (line.size() > kMaxLineBytes)
        {
            reportError(ctx, " line too long (%zu bytes), skipped\n", line.size());
            continue;
        }
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        const bool active = conditions.empty() || conditions.back().active();

        if (line[first] == '}')
        {
            if (!active && skippedBraces > 0)
            {
                --skippedBraces;
                continue;
            }
            break;
        }

        const std::string_view word = firstWord(line, first);
        if (word == "IF")
        {
            tokenizeLine(line, tokens);
            bool holds = false;
            if (const std::string* value = ctx.variable(tokens.size() > 1 ? tokens[1] : std::string()))
                holds = tokens.size() > 2 ? *value == tokens[2] : !value->empty();
            conditions.push_back({active, holds});
            continue;
        }
        if (word == "ELSE" || word == "FI")
        {
            if (conditions.empty() || (word == "ELSE" && conditions.back().inElse))
                reportError(ctx, " %.*s without IF\n", int(word.size()), word.data());
            else if (word == "ELSE")
                conditions.back().inElse = true;
            else
                conditions.pop_back();
            continue;
        }
        if (!active)
        {
            if (tokenizeLine(line, tokens))
                ++skippedBraces;
            ctx.file().takeChunkData(tokens, nullptr);
            continue;
        }
        if (word == "LOG")
        {
            const size_t rest = line.find_first_not_of(" \t", first + word.size());
            const std::string_view text = rest == std::string_view::npos ? std::string_view() : line.substr(rest);
            logDebug("%.*s\n", int(text.size()), text.data());
            continue;
        }
        if (word == "SET")
        {
            tokenizeLine(line, tokens);
            if (tokens.size() < 2)
                reportError(ctx, " SET without a name\n");
            else
                ctx.setVariable(tokens[1], tokens.size() > 2 ? tokens[2] : std::string());
            continue;
        }
        if (word == "TEMPLATE")
        {
            ctx.setLine(line);
            if (ctx.tokenCount() < 3 || !ctx.opensBlock())
            {
                reportError(ctx, " TEMPLATE needs a name and a block\n");
                continue;
            }
            const std::string name = ctx.token(1);
            ctx.defineTemplate(name, ctx.captureBlock());
            continue;
        }
        if (word == "USE")
        {
            tokenizeLine(line, tokens);
            const std::string name = tokens.size() > 1 ? tokens[1] : std::string();
            switch (ctx.useTemplate(name))
            {
            case ReaderContext::UseResult::used:
                break;
            case ReaderContext::UseResult::unknown:
                reportError(ctx, " no such TEMPLATE '%s'\n", name.c_str());
                break;
            case ReaderContext::UseResult::recursive:
                reportError(ctx, " TEMPLATE '%s' uses itself\n", name.c_str());
                break;
            case ReaderContext::UseResult::tooDeep:
                reportError(ctx, " USE '%s' nested too deep\n", name.c_str());
                break;
            }
            continue;
        }

        if (handleLine(ctx, line) == 0)
            return 0;
    }

    if (!conditions.empty())
        reportError(ctx, " IF without FI\n");
    return endBlock(ctx);
}

void ConfigFileReader::reportError(ReaderContext& ctx, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string message = formatStringV(fmt, args);
    va_end(args);
    logError("Error in configfile '%s' line %d :%s\n", ctx.sourceName().c_str(), ctx.lineNumber(), message.c_str());
}

int ChunkReader::handleEntry(ReaderContext&)
{
    return 1;
}

int ChunkReader::readBlock(ReaderContext& ctx)
{
    BlockDepth depth(ctx);
    std::string buffer;
    while (ctx.readLine(buffer))
    {
        std::string_view line = buffer;
        const size_t first = prepareLine(line);
        if (first == std::string_view::npos)
            continue;
        if (line[first] == '}')
            break;
        if (handleLine(ctx, line) == 0)
            return 0;
    }
    return endBlock(ctx);
}
