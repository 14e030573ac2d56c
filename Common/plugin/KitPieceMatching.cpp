/*
 * Works out from a piece's name which note sets it shares with similar pieces and which side of
 * the kit it stands on. The note tables are built on the first request and only read afterwards,
 * so the references and pointers handed out stay valid. The side functions keep no state: they
 * test name prefixes first and compare a number only when no prefix decides. Those prefix tests
 * are case-sensitive, while the group lookup is not.
 */
#include "plugin/KitPieceMatching.h"

#include "kit/InstrumentSetup.h"
#include "foundation/Parse.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <mutex>

namespace {

// Numbers outside 0 to 127 are skipped, because bitset::set throws for a position beyond its size.
std::bitset<128> notes(std::initializer_list<int> list)
{
    std::bitset<128> set;
    for (int n : list)
        if (n >= 0 && n < 128)
            set.set(size_t(n));
    return set;
}

std::vector<EquivalentNoteGroup> buildGroups()
{
    // Within a group no note stands in two sets, but the same note can differ between groups: 50
    // is in the last ride set, the second crash set and the first tom set.
    std::vector<EquivalentNoteGroup> groups;
    groups.push_back({{"Ride"},
                      {notes({84, 89, 96, 101, 108, 113, 51}), notes({85, 90, 97, 102, 109, 114, 53}),
                       notes({86, 91, 98, 103, 110, 115, 59}), notes({87, 92, 99, 104, 111, 116, 52}),
                       notes({88, 93, 100, 105, 112, 117, 56}), notes({27, 28, 29, 30, 31, 32, 49, 57, 55}),
                       notes({50, 54, 58, 83, 94, 95, 106, 107, 118})}});
    groups.push_back({{"Crash", "Cymbal"},
                      {notes({27, 28, 29, 30, 31, 32, 49, 57, 52, 55, 86, 91, 98, 103, 110, 115}),
                       notes({50, 54, 56, 58, 83, 94, 95, 106, 107, 118}),
                       notes({84, 87, 89, 92, 96, 99, 101, 104, 108, 111, 113, 116, 51}),
                       notes({85, 88, 90, 93, 97, 100, 102, 105, 109, 112, 114, 117, 53})}});
    groups.push_back({{"Tom", "RackTom", "FloorTom"},
                      {notes({48, 47, 45, 43, 41, 1, 2, 3, 4, 5, 50}), notes({81, 79, 77, 74, 72}),
                       notes({82, 80, 78, 75, 73})}});
    return groups;
}

bool beginsWithIgnoringCase(std::string_view text, std::string_view word)
{
    return text.size() >= word.size() && equalsIgnoreCase(text.substr(0, word.size()), word);
}

// The first digit of the name, -1 when it has none.
int firstDigit(std::string_view name)
{
    // Only one digit is read, so "Tom12" gives 1.
    for (char c : name)
        if (c >= '0' && c <= '9')
            return c - '0';
    return -1;
}

// A piece's number: its number text when that is above 0, else the first
// digit of its name (-1 when none).
int pieceNumber(std::string_view name, std::string_view numberText)
{
    // A number text of "0" does not count as given: with the name "Crash2" the result is 2.
    const int given = parseInt(numberText);
    return given > 0 ? given : firstDigit(name);
}

}  // namespace

const std::vector<EquivalentNoteGroup>& equivalentNoteGroups()
{
    static std::once_flag once;
    static std::vector<EquivalentNoteGroup> groups;
    // Threads that ask at the same time wait here until the one build is finished.
    std::call_once(once, [] { groups = buildGroups(); });
    return groups;
}

const EquivalentNoteGroup* equivalentNoteGroup(std::string_view pieceName)
{
    for (const EquivalentNoteGroup& group : equivalentNoteGroups())
        for (const std::string& word : group.words)
            if (beginsWithIgnoringCase(pieceName, word))
                return &group;
    return nullptr;
}

int cymbalSide(std::string_view pieceName, std::string_view numberText)
{
    if (pieceName.starts_with("Ride"))
        return 2;
    const int number = pieceNumber(pieceName, numberText);
    if (number <= 0)
        return 0;
    return number <= 3 ? 1 : 2;
}

int tomSide(std::string_view pieceName, const InstrumentSetup* library)
{
    if (pieceName.starts_with("Floortom"))
        return 2;
    if (pieceName.starts_with("Racktom")) {
        const int digit = firstDigit(pieceName);
        // A missing digit comes back as -1 and so passes the test; "Racktom3" gives 0.
        return digit < 3 ? 1 : 0;
    }
    // The middle of the library's toms: 1 + (highest tom number - 1) / 2.
    int highest = 0;
    if (library)
        for (const Position* piece : library->positions().items())
            if (piece->name.starts_with("Tom"))
                highest = std::max(highest, pieceNumber(piece->name, piece->id.value_or("")));
    // With five toms k is 4 and the middle 3.0, so tom 3 is undecided. With four the middle is
    // 2.5, which no digit can equal. Without a numbered tom, 3.0 gives that same 2.5.
    const double k = highest > 0 ? double(highest - 1) : 3.0;
    const double middle = 1.0 + 0.5 * k;
    // A name without a digit counts as -1, below every possible middle, and gets side 1.
    const double number = double(firstDigit(pieceName));
    if (number < middle)
        return 1;
    return number > middle ? 2 : 0;
}
