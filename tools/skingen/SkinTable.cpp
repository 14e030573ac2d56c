#include "tools/skingen/SkinTable.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace skingen {

namespace {

bool parseInt(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool isNumber(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The line up to its comment: a "#" outside double quotes.
std::string_view withoutComment(std::string_view line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '#' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// Art words: blank-separated, a double-quoted text is one word (its quotes
// kept, so that texts stay apart from flags); false when a quote is left open.
bool splitArt(std::string_view text, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        if (i >= text.size())
            break;
        std::string word;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
            if (text[i] == '"') {
                const size_t close = text.find('"', i + 1);
                if (close == std::string_view::npos)
                    return false;
                word.append(text.substr(i, close - i + 1));
                i = close + 1;
            } else {
                word.push_back(text[i++]);
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

struct KindName
{
    const char* name;
    Kind kind;
    int parameterCount;
};
constexpr KindName kKinds[] = {
    {"flat", Kind::Flat, 0},           {"stacked", Kind::Stacked, 0},   {"filmstrip", Kind::FilmStrip, 0},
    {"bar3", Kind::ThreePieceBar, 2},  {"ninepart", Kind::NinePart, 4}, {"alpha", Kind::AlphaShape, 1}, {"ring", Kind::Ring, 2},
    {"colour", Kind::Colour, 1},       {"cursor", Kind::Cursor, 0},
};

// The checks every row must pass; an empty text when it does.
std::string checkRow(const SkinRow& row)
{
    if (row.width < 1 || row.height < 1 || row.width > kMaxSide || row.height > kMaxSide)
        return "size out of range";
    if (row.frames < 1 || row.height % row.frames != 0)
        return "the height must be a whole multiple of the frame count";
    const int fh = row.frameHeight();
    const int* p = row.parameters;
    switch (row.kind) {
    case Kind::Flat:
    case Kind::Colour:
    case Kind::Cursor:
        if (row.frames != 1)
            return "a single picture has one frame";
        break;
    case Kind::Stacked:
        break;
    case Kind::FilmStrip:
        if (fh != row.width)
            return "film-strip frames are square (height = width x frames)";
        break;
    case Kind::ThreePieceBar:
        if (p[0] < 0 || p[1] < 0 || p[0] + p[1] > row.width)
            return "bar caps wider than the image";
        break;
    case Kind::NinePart:
        if (p[0] < 0 || p[1] < 0 || p[2] < 0 || p[3] < 0 || p[0] + p[2] > row.width || p[1] + p[3] > fh)
            return "nine-part margins larger than the frame";
        break;
    case Kind::AlphaShape:
        if (p[0] < 0 || 2 * p[0] >= std::min(row.width, fh))
            return "alpha margin leaves no circle";
        break;
    case Kind::Ring:
        if (p[0] < 0 || 2 * p[0] >= std::min(row.width, fh) || p[1] < 1)
            return "ring margin leaves no circle or the ring has no width";
        break;
    }
    return {};
}

}  // namespace

const SkinRow* SkinTable::find(std::string_view resource) const
{
    for (const SkinRow& row : rows) {
        if (row.resource == resource)
            return &row;
    }
    return nullptr;
}

std::string resourceName(std::string_view nameOrNumber)
{
    std::string name(nameOrNumber);
    for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

SkinTable parseSkinTable(std::string_view text, std::string_view sourceName)
{
    SkinTable table;
    std::map<std::string, SkinRow> own;        // rows of their own
    std::map<std::string, SkinRow> defaults;   // rows from ranges
    auto fail = [&](int line, const std::string& message) {
        table.errors.push_back(std::string(sourceName) + ":" + std::to_string(line) + ": " + message);
    };

    int lineNumber = 0;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        line = withoutComment(line);
        std::vector<std::string> art;
        if (const size_t bar = line.find('|'); bar != std::string_view::npos) {
            if (!splitArt(line.substr(bar + 1), art)) {
                fail(lineNumber, "a quote of the art is not closed");
                continue;
            }
            if (art.empty()) {
                fail(lineNumber, "no art after '|'");
                continue;
            }
            line = line.substr(0, bar);
        }
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty() && art.empty())
            continue;
        if (words.size() < 5) {
            fail(lineNumber, "expected: key width height frames kind [parameters]");
            continue;
        }
        SkinRow row;
        row.line = lineNumber;
        row.art = std::move(art);
        if (!parseInt(words[1], row.width) || !parseInt(words[2], row.height) || !parseInt(words[3], row.frames)) {
            fail(lineNumber, "width, height and frames must be numbers");
            continue;
        }
        const KindName* kind = nullptr;
        for (const KindName& k : kKinds) {
            if (words[4] == k.name)
                kind = &k;
        }
        if (!kind) {
            fail(lineNumber, "unknown kind '" + std::string(words[4]) + "'");
            continue;
        }
        row.kind = kind->kind;
        if (words.size() != size_t(5 + kind->parameterCount)) {
            fail(lineNumber, std::string(kind->name) + " takes " + std::to_string(kind->parameterCount) + " parameters");
            continue;
        }
        bool parametersOk = true;
        if (row.kind == Kind::Colour) {
            const std::string_view hex = words[5];
            unsigned value = 0;
            auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
            parametersOk = (hex.size() == 6 || hex.size() == 8) && ec == std::errc() && ptr == hex.data() + hex.size();
            row.colour = hex.size() == 6 ? (value << 8 | 0xFF) : value;
        } else {
            for (int i = 0; i < kind->parameterCount; ++i)
                parametersOk = parametersOk && parseInt(words[size_t(5 + i)], row.parameters[i]);
        }
        if (!parametersOk) {
            fail(lineNumber, "bad parameters");
            continue;
        }
        if (const std::string problem = checkRow(row); !problem.empty()) {
            fail(lineNumber, problem);
            continue;
        }

        const std::string_view key = words[0];
        const size_t dots = key.find("..");
        if (dots != std::string_view::npos) {
            int first = 0;
            int last = 0;
            if (!parseInt(key.substr(0, dots), first) || !parseInt(key.substr(dots + 2), last) || first < 0
                || last < first || last - first > 10000) {
                fail(lineNumber, "bad range '" + std::string(key) + "'");
                continue;
            }
            for (int n = first; n <= last; ++n) {
                row.resource = std::to_string(n);
                if (!defaults.emplace(row.resource, row).second)
                    fail(lineNumber, "number " + row.resource + " is in two ranges");
            }
            continue;
        }
        if (isNumber(key)) {
            int n = 0;
            if (!parseInt(key, n)) {
                fail(lineNumber, "bad number");
                continue;
            }
            row.resource = std::to_string(n);
        } else {
            row.resource = resourceName(key);
        }
        if (!own.emplace(row.resource, row).second)
            fail(lineNumber, "'" + std::string(key) + "' has two rows");
    }

    for (auto& [name, row] : defaults)
        own.emplace(name, row);   // keeps a row of its own
    for (auto& [name, row] : own)
        table.rows.push_back(row);
    return table;
}

SkinTable readSkinTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SkinTable table;
        table.errors.push_back(path + ": cannot be read");
        return table;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseSkinTable(text.str(), path);
}

}  // namespace skingen
