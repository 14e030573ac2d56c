/*
 * Sorts the art words of a table row into a painter name, quoted texts, flags and key=value
 * options, and turns look and colour names into values by searching two small tables.
 * ArtWords::read fills the lists once, and the const getters then search them in the order the
 * words were written. Keys and flags are not checked against a list here, so a misspelt option is
 * simply not found by the code that asks for it. Values stay strings until number, colour or
 * numbers parses them.
 */
#include "tools/skingen/ArtWords.h"

#include <charconv>
#include <cstdlib>

#include "platform/vstgui/palette/SkinPalette.h"

namespace skingen {

namespace {

struct LookName
{
    const char* name;
    Look look;
};
// Names match exactly and are case-sensitive. "off" and "normal" give the same look, so a
// two-frame row can be written "looks=off,on".
constexpr LookName kLooks[] = {
    {"normal", Look::Normal},     {"off", Look::Normal},          {"hover", Look::Hover},
    {"pressed", Look::Pressed},   {"on", Look::On},               {"onhover", Look::OnHover},
    {"onpressed", Look::OnPressed}, {"disabled", Look::Disabled}, {"selected", Look::Selected},
    {"playing", Look::Playing},   {"muted", Look::Muted},         {"edited", Look::Edited},
    {"lit", Look::Lit},
};

struct ColourName
{
    const char* name;
    uint32_t rgb;
};
constexpr ColourName kColours[] = {
    {"backdrop", palette::kBackdrop},   {"panel", palette::kPanel},
    {"raised", palette::kPanelRaised},  {"hover", palette::kPanelHover},
    {"recess", palette::kRecess},       {"separator", palette::kSeparator},
    {"bevellight", palette::kBevelLight}, {"beveldark", palette::kBevelDark},
    {"text", palette::kText},           {"dim", palette::kTextDim},
    {"disabled", palette::kTextDisabled}, {"accent", palette::kAccent},
    {"accentdim", palette::kAccentDim}, {"accenttext", palette::kAccentText},
    {"low", palette::kMeterLow},        {"mid", palette::kMeterMid},
    {"high", palette::kMeterHigh},      {"ledon", palette::kLedOn},
    {"ledoff", palette::kLedOff},       {"warning", palette::kWarning},
    {"display", palette::kDisplay},     {"displaytext", palette::kDisplayText},
    {"plate", palette::kPlate},         {"platetext", palette::kPlateText},
    {"paper", palette::kPaper},         {"menuink", palette::kMenuInk},
    {"white", 0xffffff},                {"black", 0x000000},
};

}  // namespace

// On an unknown name look keeps its old value, which may be uninitialised, so callers must test
// the result before using it.
bool lookNamed(const std::string& name, Look& look)
{
    for (const LookName& l : kLooks) {
        if (name == l.name) {
            look = l.look;
            return true;
        }
    }
    return false;
}

bool isOn(Look look)
{
    return look == Look::On || look == Look::OnHover || look == Look::OnPressed || look == Look::Lit
        || look == Look::Selected;
}

bool isHover(Look look)
{
    return look == Look::Hover || look == Look::OnHover;
}

bool isPressed(Look look)
{
    return look == Look::Pressed || look == Look::OnPressed;
}

// Tries the palette names, then "part" and an index, then bare hex digits. Colour is written just
// before a true return, so a failed lookup leaves the caller's value alone.
bool namedColour(const std::string& name, Colour& colour)
{
    for (const ColourName& c : kColours) {
        if (name == c.name) {
            colour = Colour::hex(c.rgb);
            return true;
        }
    }
    // "part3" takes entry 3 of the part colours. An index outside 0 to 7, as in "part8", falls
    // through and is refused by the length test below.
    if (name.size() > 4 && name.compare(0, 4, "part") == 0) {
        const int index = std::atoi(name.c_str() + 4);
        if (index >= 0 && index < 8) {
            colour = Colour::hex(palette::kPartColours[index]);
            return true;
        }
    }
    if (name.size() != 6 && name.size() != 8)
        return false;
    // Eight hex digits just fill 32 bits, so the parse cannot overflow. Comparing ptr with the end
    // refuses words such as "12345g", where the parse stops early.
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), value, 16);
    if (ec != std::errc() || ptr != name.data() + name.size())
        return false;
    // Eight digits carry alpha in the last two: "ff800080" gives the colour ff8000 and an alpha of
    // 0x80 / 255, about 0.5.
    if (name.size() == 6)
        colour = Colour::hex(value);
    else
        colour = Colour::hex(value >> 8, (value & 0xff) / 255.0);
    return true;
}

// Adds to the lists without clearing them, so use a fresh object for each row. After a false
// return the lists may hold the words before the bad one.
bool ArtWords::read(const std::vector<std::string>& words, std::string& error)
{
    if (words.empty()) {
        error = "no painter";
        return false;
    }
    for (const std::string& word : words) {
        // The painter is the first plain word: a caption may come before it
        // ("OK" button).
        if (painter_.empty() && !word.empty() && word.front() != '"' && word.find('=') == std::string::npos) {
            painter_ = word;
            continue;
        }
        if (!word.empty() && word.front() == '"') {
            // The size test is needed because a lone quote is both the first and last character. A
            // pair of quotes with nothing between them gives an empty text.
            if (word.size() < 2 || word.back() != '"') {
                error = "the text " + word + " is not closed";
                return false;
            }
            texts_.push_back(word.substr(1, word.size() - 2));
            continue;
        }
        // The first '=' splits the word, so a value may itself contain '='. Quoted words were
        // taken above, so "a=b" in quotes is a text.
        const size_t equals = word.find('=');
        if (equals == std::string::npos) {
            flags_.push_back(word);
            continue;
        }
        if (equals == 0) {
            error = "an option without a key: " + word;
            return false;
        }
        std::string value = word.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        options_.emplace_back(word.substr(0, equals), value);
    }
    if (painter_.empty()) {
        error = "no painter";
        return false;
    }
    return true;
}

bool ArtWords::flag(const std::string& name) const
{
    for (const std::string& f : flags_) {
        if (f == name)
            return true;
    }
    return false;
}

bool ArtWords::has(const std::string& key) const
{
    for (const auto& [k, v] : options_) {
        if (k == key)
            return true;
    }
    return false;
}

// The first of several options with the same key wins; all() returns every one in order.
std::string ArtWords::get(const std::string& key, const std::string& fallback) const
{
    for (const auto& [k, v] : options_) {
        if (k == key)
            return v;
    }
    return fallback;
}

std::vector<std::string> ArtWords::all(const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& [k, v] : options_) {
        if (k == key)
            values.push_back(v);
    }
    return values;
}

// The whole value must be a number: "12px" gives the fallback, as does a missing or empty option.
double ArtWords::number(const std::string& key, double fallback) const
{
    const std::string value = get(key);
    if (value.empty())
        return fallback;
    double n = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    return ec == std::errc() && ptr == value.data() + value.size() ? n : fallback;
}

// A missing or empty option counts as success and leaves colour as it was, so callers can set
// their default beforehand.
bool ArtWords::colour(const std::string& key, Colour& colour, std::string& error) const
{
    const std::string value = get(key);
    if (value.empty())
        return true;
    if (!namedColour(value, colour)) {
        error = "unknown colour " + key + "=" + value;
        return false;
    }
    return true;
}

// Walks from comma to comma: "4,8,15" is read at offsets 0, 2 and 4, and the next start, 7, lies
// past the size and ends the loop. The <= in the test lets an empty last piece be reached, so "4,"
// is refused like "4,,8". On failure out may hold the numbers read so far.
bool ArtWords::numbers(const std::string& value, std::vector<double>& out)
{
    out.clear();
    size_t at = 0;
    while (at <= value.size()) {
        const size_t comma = std::min(value.find(',', at), value.size());
        double n = 0;
        auto [ptr, ec] = std::from_chars(value.data() + at, value.data() + comma, n);
        if (ec != std::errc() || ptr != value.data() + comma)
            return false;
        out.push_back(n);
        at = comma + 1;
    }
    return !out.empty();
}

}  // namespace skingen
