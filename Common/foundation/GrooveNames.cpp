/*
 * Turns raw groove file and folder names into display text. grooveDisplayName cuts out the shown
 * part and decodes its marks, and capitalizeGrooveName settles the case word by word.
 * grooveFolderDisplayName chains the two, in that order because decoding turns "_" into the blanks
 * that separate words. Nothing is shared between calls but constant tables.
 */
#include "foundation/GrooveNames.h"

#include <array>
#include <span>
#include <vector>

#include "foundation/StringUtil.h"

namespace {

// Small words that stay lower case inside a title.
constexpr std::array<std::string_view, 14> kSmallWords = {"a",  "an", "and", "at", "by", "for",  "in",
                                                          "of", "on", "or",  "the", "to", "with", "vs"};

// Library codes and folder titles with a fixed form, compared without case.
// Product data adds entries here; none are known yet.
constexpr std::array<std::string_view, 0> kFixedWords = {};
constexpr std::array<std::string_view, 0> kFixedTitles = {};

// Legacy library folders shown under a longer name: (folder, display name).
constexpr std::array<std::pair<std::string_view, std::string_view>, 0> kLegacyFolders = {};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A mark that ends a word inside a blank-separated piece; letters, digits,
// apostrophes and bytes of non-ASCII characters continue it.
bool endsWord(char c)
{
    // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed, pass the
    // test below 0x80 and count as a mark.
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && !isLetter(c) && !isAsciiDigit(c) && c != '\'';
}

// Digits with "." or "," in them, starting with a digit: "92.5" passes, ".5" does not.
bool isNumber(std::string_view word)
{
    if (word.empty())
        return false;
    for (char c : word)
    {
        if (!isAsciiDigit(c) && c != '.' && c != ',')
            return false;
    }
    return isAsciiDigit(word[0]);
}

// Answers the table's own spelling, not the caller's, or null when nothing matches; the pointer
// stays valid because the tables are static.
template <size_t N>
const std::string_view* findFixed(const std::array<std::string_view, N>& table, std::string_view word)
{
    for (const std::string_view& fixed : table)
    {
        if (equalsIgnoreCase(fixed, word))
            return &fixed;
    }
    return nullptr;
}

// Title case or lower case of one blank-separated piece.
std::string caseWord(std::string_view word, bool title, bool first)
{
    std::string out(word);
    // Compared as a whole piece, so "the" goes lower case but "(the" becomes "(The".
    if (title && !first && findFixed(kSmallWords, word) != nullptr)
        title = false;
    bool atStart = true;
    for (char& c : out)
    {
        // A mark restarts the word, giving "Rock-N-Roll"; a digit uses up the start, so "8TH"
        // becomes "8th".
        if (endsWord(c))
        {
            atStart = true;
            continue;
        }
        c = (title && atStart) ? asciiUpper(c) : asciiLower(c);
        atStart = false;
    }
    return out;
}

}  // namespace

std::string grooveDisplayName(std::string_view name, int length, bool keepHashes)
{
    // Cutting comes first, so a marker or ".mid" beyond length has no effect on the result.
    if (length > 0 && static_cast<size_t>(length) < name.size())
        name = name.substr(0, static_cast<size_t>(length));
    // With the steps below, "Lib@04^Rock##1_#2.mid" becomes "Rock#1 /2".
    const size_t marker = name.find_last_of("@^");
    if (marker != std::string_view::npos)
        name = name.substr(marker + 1);
    const size_t extension = name.find(".mid");
    if (extension != std::string_view::npos)
        name = name.substr(0, extension);

    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        if (c == '#')
        {
            // Pairs are taken from the left, so "###" gives "#" and then "/" (or "#" with
            // keepHashes).
            if (i + 1 < name.size() && name[i + 1] == '#')
            {
                out += '#';
                ++i;
            }
            else
            {
                out += keepHashes ? '#' : '/';
            }
        }
        else if (c == '_')
        {
            out += ' ';
        }
        else
        {
            out += c;
        }
    }
    return out;
}

std::string grooveFolderDisplayName(std::string_view name, bool plain)
{
    if (plain)
    {
        if (name.size() >= 4 && name.substr(name.size() - 4) == ".mid")
            name.remove_suffix(4);
        return std::string(name);
    }
    // Matched against the raw name, case included, before any decoding.
    for (const auto& [folder, display] : kLegacyFolders)
    {
        if (name == folder)
            return std::string(display);
    }
    std::string shown = capitalizeGrooveName(grooveDisplayName(name), 1);
    // Drops one blank only: "__Fill" keeps the second.
    if (!shown.empty() && shown[0] == ' ')
        shown.erase(0, 1);
    return shown;
}

std::string capitalizeGrooveName(std::string_view text, int mode)
{
    // A fixed title replaces the whole text, whatever the mode.
    if (const std::string_view* title = findFixed(kFixedTitles, text))
        return std::string(*title);
    const bool titleCase = mode == 1;
    std::string out;
    out.reserve(text.size());
    std::string_view previous;
    bool firstWord = true;
    size_t pos = 0;
    while (pos < text.size())
    {
        // Blanks are copied one by one, so runs survive, and leading ones leave firstWord set.
        if (text[pos] == ' ')
        {
            out += ' ';
            ++pos;
            continue;
        }
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        // The order of these tests matters, as caseWord would turn "BPM" into "Bpm". "MVX" is kept
        // only with a blank after it; alone it is cased like other words.
        if (firstWord && word == "MVX" && end < text.size())
            out += word;                                   // the add-on prefix "MVX "
        else if (equalsIgnoreCase(word, "BPM") && isNumber(previous))
            out += word;                                   // "120 BPM"
        else if (const std::string_view* fixed = findFixed(kFixedWords, word))
            out += *fixed;
        else
            out += caseWord(word, titleCase, firstWord);
        // Holds the word as it was in the input, for the number test before "BPM".
        previous = word;
        firstWord = false;
        pos = end;
    }
    return out;
}
