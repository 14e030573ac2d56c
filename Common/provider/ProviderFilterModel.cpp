// The filter model part of the groove browser: filter columns built from the
// active groove database, their visibility and order, the entries the
// current kit cannot play, and the search filter of the visible columns.
#include "provider/ProviderFilterModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "kit/KitPieceProvider.h"
#include "provider/FilterAvailability.h"
#include "database/GrooveFilterLists.h"
#include "database/TagGroupInfo.h"
#include "foundation/Log.h"
#include "kit/PieceVendor.h"
#include "provider/SQLMainPageBridge.h"

namespace {

using IdSet = std::unordered_set<std::string>;

// Duplicate ids collapse here, and each later lookup is a hash probe, so applyFilterAvailability
// builds its sets once before it walks the entries.
IdSet setOf(const std::vector<std::string>& ids)
{
    return IdSet(ids.begin(), ids.end());
}

// Names shown first, in this order; the others follow in database order.
const std::vector<std::string> kInstrumentOrder = {"Kick",  "Snare", "Hi-Hat Closed", "Hi-Hat Open",
                                                   "Toms",  "Ride",  "Crash",         "Splash",
                                                   "China", "Hi-Hat Pedal", "Sidestick"};
// Compared as exact text with the pieces' names, so a difference in case or spacing sends a piece
// to the part sorted by priority.
const std::vector<std::string> kPowerHandOrder = {"Hi-Hat Closed", "Hi-Hat Open", "Ride", "Crash"};
const std::vector<std::string> kSignOrder = {"1/4", "2/4", "3/4", "4/4",  "5/4",  "6/4",  "7/4", "4/8",
                                             "5/8", "6/8", "7/8", "8/8", "9/8", "11/8", "12/8"};
const std::vector<std::string> kTypeOrder = {"Straight",    "Swing",       "Beat",        "Fill",      "Ending",
                                             "Percussion",  "Jam Track",   "Special",     "Half Time", "Normal Time",
                                             "Double Time", "Soft Hits",   "Medium Hits", "Hard Hits"};
const std::vector<std::string> kResolutionOrder = {"1/4",         "1/8",         "1/16",         "1/32",
                                                   "1/4 Triplet", "1/8 Triplet", "1/16 Triplet", "1/32 Triplet"};
constexpr const char* kFrontGenre = "Base/Kit/Country";
constexpr const char* kFrontPlayStyle = "Standard";
constexpr const char* kUserMidiLibrary = "User MIDI";

// Letters compared without case (ASCII), independent of the C locale.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    // Taking unsigned char keeps bytes above 127 positive, so they sort after the ASCII letters
    // whether or not plain char is signed. Names that differ only in case are not less than each
    // other either way round.
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
}

// The items named in order first (each name once, exact), then the rest in
// their own order.
template <typename T, typename NameOf>
std::vector<T> preferredFirst(std::vector<T> items, const std::vector<std::string>& order, NameOf nameOf)
{
    // Works in two passes that share the taken flags, so no item is lost or listed twice. With the
    // order Kick, Ride and the items Ride, Cowbell, Kick, Kick, the first pass gives Kick, Ride
    // and the second appends Cowbell and the other Kick.
    std::vector<T> result;
    result.reserve(items.size());
    std::vector<bool> taken(items.size(), false);
    for (const std::string& name : order)
    {
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (!taken[i] && nameOf(items[i]) == name)
            {
                result.push_back(items[i]);
                taken[i] = true;
                // Only the first item of a name moves to the front; a second one of that name
                // waits for the pass below. A name in the order that no item has adds nothing.
                break;
            }
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (!taken[i])
            result.push_back(std::move(items[i]));
    }
    return result;
}

// An empty list contains no name, so a missing user database, passed on as an empty list, marks
// every entry of a column as not in it.
template <typename T, typename NameOf>
bool containsName(const std::vector<T>& items, const std::string& name, NameOf nameOf)
{
    return std::any_of(items.begin(), items.end(), [&](const T& item) { return nameOf(item) == name; });
}

const std::string& secondOf(const IdNamePair& pair)
{
    return pair.second;
}
const std::string& firstOf(const IdNamePair& pair)
{
    return pair.first;
}
const std::string& pieceName(const KitPieceInfo& piece)
{
    return piece.name;
}

// A column of (id, name) or, with nameFirst, (name, id) values stored in the
// entry's slot; an entry is marked when the user's list lacks its name.
std::unique_ptr<FilterColumn> pairColumn(int kind, const char* title, const std::vector<IdNamePair>& values,
                                         const std::vector<IdNamePair>& userValues, IdNamePair FilterEntry::*slot,
                                         bool nameFirst)
{
    // Both functions have the same signature, which lets one pointer pick the name's side of the
    // pair at run time. The same side is then read from the user's values, so both lists must hold
    // their pairs the same way round.
    const auto nameOf = nameFirst ? &firstOf : &secondOf;
    auto column = std::make_unique<FilterColumn>(kind, title);
    for (const IdNamePair& value : values)
    {
        FilterEntry& entry = column->addEntry();
        // The slot is a pointer to member: the caller decides which pair of the entry is filled,
        // and it must be the one later read for that kind, such as timeSignature in currentQuery.
        entry.*slot = value;
        entry.notInUserDatabase = !containsName(userValues, nameOf(value), nameOf);
    }
    return column;
}

// A column of kit pieces; an entry is marked when the user's list lacks it.
std::unique_ptr<FilterColumn> pieceColumn(int kind, const char* title, const std::vector<KitPieceInfo>& pieces,
                                          const std::vector<KitPieceInfo>& userPieces)
{
    auto column = std::make_unique<FilterColumn>(kind, title);
    for (const KitPieceInfo& piece : pieces)
    {
        FilterEntry& entry = column->addEntry();
        // The name goes first, because markUnplayableKitPieces and applyFilterAvailability look
        // the piece up in the mapping by nameAndId.first.
        entry.nameAndId = {piece.name, piece.id};
        entry.notInUserDatabase = !containsName(userPieces, piece.name, pieceName);
    }
    return column;
}

// The mapping's priority of the piece or child piece of that name; -1 when
// there is no mapping or no such piece.
int priorityInMapping(const PieceVendor* mapping, const std::string& name)
{
    // The -1 has an effect on the power hands: it sorts ahead of every priority from 0 up, so
    // pieces unknown to the mapping come right after the fixed leading ones.
    const auto piece = mapping != nullptr ? mapping->factsByName(name) : std::nullopt;
    return piece ? piece->prio : -1;
}

} // namespace

// Answers a copy made under the lock, so the caller can go on reading it while buildFilterColumns
// replaces the list.
std::vector<MidiLibraryInfo> ProviderFilterModel::getInstalledLibraryRows() const
{
    std::lock_guard<std::mutex> guard(installedLock);
    return installedLibraryRows_;
}

std::vector<std::string> ProviderFilterModel::getInstalledLibraryNames() const
{
    std::lock_guard<std::mutex> guard(installedLock);
    std::vector<std::string> names;
    names.reserve(installedLibraryRows_.size());
    for (const MidiLibraryInfo& row : installedLibraryRows_)
        names.push_back(row.name);
    return names;
}

// The active database supplies the values, the user database only decides the notInUserDatabase
// marks; either may be null and then counts as empty. All columns and entries are made anew, so
// pointers to old ones end here, and only kind, title and order of the shown columns are carried
// over. Answers true when the active database listed no library at all.
bool ProviderFilterModel::buildFilterColumns(GrooveFilterLists* active, GrooveFilterLists* user)
{
    // Which columns were shown, so that the new ones take their place: the
    // visible list never points at a deleted column.
    std::vector<std::pair<int, std::string>> shown;
    for (const FilterColumn* column : visibleFilterColumns)
        shown.emplace_back(column->kind(), column->title());
    // The visible list holds plain pointers into the columns that allFilterColumns owns, so it is
    // emptied before their owners are destroyed.
    visibleFilterColumns.clear();
    allFilterColumns.clear();
    libraryRows.clear();
    timeSignatureRows.clear();
    resolutionRows.clear();

    const std::vector<MidiLibraryInfo> noLibraries;
    std::vector<MidiLibraryInfo> libraries = active != nullptr ? active->libraryRows() : noLibraries;

    // Libraries.
    bool noLibrary = false;
    if (libraries.empty())
    {
        // The placeholder has no grooves, so the Library column never shows
        // it: the failure state tells the user.
        MidiLibraryInfo placeholder;
        placeholder.id = ProviderTypes::kPlaceholderLibraryId;
        placeholder.name = ProviderTypes::kPlaceholderLibraryName;
        placeholder.hasGrooves = false;
        libraries.push_back(placeholder);
        noLibrary = true;
    }
    for (const MidiLibraryInfo& library : libraries)
    {
        // The rows are filled in three steps: libraries with a version sorted by formattedName,
        // then those without one in database order, then the user MIDI library last. Libraries
        // without grooves are in none of them.
        if (!library.hasGrooves || library.noVersion)
            continue;
        // The new row goes right behind the last row that sorts before it. With Alpha, beta in the
        // list, Beta gets position 1: Alpha is less, beta is equal without case, and the result is
        // Alpha, Beta, beta.
        size_t at = 0;
        for (size_t i = 0; i < libraryRows.size(); ++i) {
            if (lessIgnoringCase(libraryRows[i].formattedName, library.formattedName))
                at = i + 1;
        }
        libraryRows.insert(libraryRows.begin() + static_cast<std::ptrdiff_t>(at), library);
    }
    // Points into libraries, so that vector must not grow or shrink until the row has been copied
    // at the end. If several rows match, the last one is kept here.
    const MidiLibraryInfo* userMidi = nullptr;
    for (const MidiLibraryInfo& library : libraries)
    {
        if (library.hasGrooves && library.noVersion && library.formattedName == kUserMidiLibrary)
            userMidi = &library;
    }
    for (const MidiLibraryInfo& library : libraries)
    {
        // Compares addresses, not names, so just the one row picked above is held back for the
        // end.
        if (library.hasGrooves && library.noVersion && &library != userMidi)
            libraryRows.push_back(library);
    }
    if (userMidi != nullptr)
        libraryRows.push_back(*userMidi);

    const std::vector<MidiLibraryInfo>& userLibraries = user != nullptr ? user->libraryRows() : noLibraries;
    {
        // The lock covers only the assignment; the two getters above take the same one. Without a
        // user database the installed list becomes empty instead of keeping its old rows.
        std::lock_guard<std::mutex> guard(installedLock);
        installedLibraryRows_ = userLibraries;
    }
    auto libraryColumn = std::make_unique<FilterColumn>(kFilterLibrary, "Library");
    for (const MidiLibraryInfo& library : libraryRows) {
        FilterEntry& entry = libraryColumn->addEntry();
        entry.library = library;
        // The library's name decides, not its id or its formattedName.
        entry.notInUserDatabase = !std::any_of(userLibraries.begin(), userLibraries.end(),
                                               [&](const MidiLibraryInfo& own) { return own.name == library.name; });
    }
    allFilterColumns.push_back(std::move(libraryColumn));

    // Instruments.
    const std::vector<KitPieceInfo> pieces =
        active != nullptr ? active->getKitPieces({}) : std::vector<KitPieceInfo>();
    const std::vector<KitPieceInfo> usedPieces = user != nullptr ? user->getUsedKitPieces() : std::vector<KitPieceInfo>();
    allFilterColumns.push_back(
        pieceColumn(kFilterInstrument, "Instrument", preferredFirst(pieces, kInstrumentOrder, pieceName), usedPieces));

    // Without a catalogue the columns end here: there are only Library and Instrument,
    // timeSignatureRows and resolutionRows stay empty, and shown columns of other kinds drop out
    // of the visible list.
    KitPieceProvider* catalogue = bridge_ != nullptr ? bridge_->getKitPieceProvider() : nullptr;
    if (catalogue != nullptr)
    {
        // Power hands: the usual leading pieces, then by the mapping's
        // priority (smallest first; among equal ones the last listed).
        const PieceVendor* mapping = catalogue->getVendor(0);
        // A working copy, since pieces are taken out of it one by one; the priority each came with
        // is replaced by that of the mapping. With no mapping all of them get -1.
        std::vector<KitPieceInfo> remaining = pieces;
        for (KitPieceInfo& piece : remaining)
            piece.prio = priorityInMapping(mapping, piece.name);
        std::vector<KitPieceInfo> ordered;
        for (const std::string& name : kPowerHandOrder)
        {
            const auto found = std::find_if(remaining.begin(), remaining.end(),
                                            [&](const KitPieceInfo& piece) { return piece.name == name; });
            if (found != remaining.end())
            {
                // Copied before the erase, which invalidates the iterator.
                ordered.push_back(*found);
                remaining.erase(found);
            }
        }
        // Each round moves one piece, so the loop ends after as many rounds as pieces remain. The
        // <= lets a later equal piece win: priorities 3, 1, 1 are taken as the third, the second,
        // then the first piece.
        while (!remaining.empty())
        {
            int lowest = ProviderTypes::kPowerHandPriorityBound;
            size_t chosen = 0;
            bool any = false;
            for (size_t i = 0; i < remaining.size(); ++i)
            {
                if (remaining[i].prio <= lowest)
                {
                    lowest = remaining[i].prio;
                    chosen = i;
                    any = true;
                }
            }
            // When all remaining priorities lie above the bound, none is chosen and the first
            // piece is taken. Such pieces therefore come last, in their listed order and not by
            // priority.
            ordered.push_back(remaining[any ? chosen : 0]);
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(any ? chosen : 0));
        }
        const std::vector<KitPieceInfo> usedPowerHands =
            user != nullptr ? user->getUsedPowerHands() : std::vector<KitPieceInfo>();
        allFilterColumns.push_back(pieceColumn(kFilterPowerHand, "Power Hand", ordered, usedPowerHands));

        // Time signatures.
        const std::vector<IdNamePair> userSigns = user != nullptr ? user->getTimeSignatures() : std::vector<IdNamePair>();
        // The sorted rows are kept as a member as well, and the column is built from them, so both
        // have the same order.
        timeSignatureRows = preferredFirst(
            active != nullptr ? active->getTimeSignatures() : std::vector<IdNamePair>(), kSignOrder, secondOf);
        allFilterColumns.push_back(pairColumn(kFilterSign, "Sign", timeSignatureRows,
                                                           userSigns, &FilterEntry::timeSignature, false));

        // Tag groups.
        const std::vector<TagGroupInfo> userGroups = user != nullptr ? user->getUsedTags() : std::vector<TagGroupInfo>();
        const std::vector<TagGroupInfo> groups = active != nullptr ? active->getUsedTags() : std::vector<TagGroupInfo>();
        // Each group of the active database gives one column. They all share the kind
        // kFilterTagGroup, so only title and id tell them apart, which is why code that looks for
        // such a column needs the title too.
        for (const TagGroupInfo& group : groups)
        {
            std::vector<TagInfo> tags = group.tags;
            if (group.name == "Type")
            {
                tags = preferredFirst(std::move(tags), kTypeOrder, [](const TagInfo& tag) -> const std::string& {
                    return tag.name;
                });
            }
            else if (group.name == "Play Style")
            {
                // Plain byte order, so capitals come before small letters; tags of the same name
                // keep their database order.
                std::stable_sort(tags.begin(), tags.end(),
                                 [](const TagInfo& a, const TagInfo& b) { return a.name < b.name; });
                const auto standard = std::find_if(tags.begin(), tags.end(),
                                                   [](const TagInfo& tag) { return tag.name == kFrontPlayStyle; });
                // Rotating moves one tag to the front and shifts those before it back by one
                // without disturbing their order: Brush, Ghost, Standard, Swing becomes Standard,
                // Brush, Ghost, Swing.
                if (standard != tags.end())
                    std::rotate(tags.begin(), standard, standard + 1);
            }
            const auto own = std::find_if(userGroups.begin(), userGroups.end(),
                                          [&](const TagGroupInfo& g) { return g.name == group.name; });
            auto tagColumn = std::make_unique<FilterColumn>(kFilterTagGroup, group.name, group.id);
            for (const TagInfo& tag : tags)
            {
                FilterEntry& entry = tagColumn->addEntry();
                entry.tag = tag;
                // The test for the end must come first, because own may only be dereferenced when
                // the user database has a group of that name. If it has none, all the group's tags
                // are marked.
                entry.notInUserDatabase =
                    own == userGroups.end() ||
                    !std::any_of(own->tags.begin(), own->tags.end(),
                                 [&](const TagInfo& t) { return t.name == tag.name; });
            }
            allFilterColumns.push_back(std::move(tagColumn));
        }

        // Resolutions.
        const std::vector<IdNamePair> userResolutions =
            user != nullptr ? user->getResolutions() : std::vector<IdNamePair>();
        resolutionRows = preferredFirst(
            active != nullptr ? active->getResolutions() : std::vector<IdNamePair>(), kResolutionOrder, secondOf);
        allFilterColumns.push_back(pairColumn(kFilterResolution, "Resolution", resolutionRows,
                                                           userResolutions, &FilterEntry::resolution, false));

        // Genres, (name, id): byte order, the base genre first.
        const std::vector<IdNamePair> userGenres = user != nullptr ? user->getGenres() : std::vector<IdNamePair>();
        std::vector<IdNamePair> genres = active != nullptr ? active->getGenres() : std::vector<IdNamePair>();
        std::stable_sort(genres.begin(), genres.end(),
                         [](const IdNamePair& a, const IdNamePair& b) { return a.first < b.first; });
        const auto front = std::find_if(genres.begin(), genres.end(),
                                        [](const IdNamePair& genre) { return genre.first == kFrontGenre; });
        if (front != genres.end())
            std::rotate(genres.begin(), front, front + 1);
        // Genre pairs hold the name first, unlike time signatures and resolutions, hence the true:
        // the user's genres are compared by their first member.
        allFilterColumns.push_back(
            pairColumn(kFilterGenre, "Genre", genres, userGenres, &FilterEntry::nameAndId, true));
    }

    // The outer loop runs over the old visible list, so the user's column order survives the
    // rebuild. A column that no longer exists, such as that of a deleted tag group, is left out,
    // and the break keeps one title from being added twice.
    for (const auto& [kind, title] : shown)
    {
        for (const auto& column : allFilterColumns) {
            if (column->kind() == kind && column->title() == title)
            {
                visibleFilterColumns.push_back(column.get());
                break;
            }
        }
    }
    return noLibrary;
}

// A null title accepts the first column of the kind. The pointer stays owned by allFilterColumns
// and is good only until the next buildFilterColumns; null means there is no such column.
FilterColumn* ProviderFilterModel::firstColumn(int kind, const char* title) const
{
    for (const auto& column : allFilterColumns) {
        if (column->kind() == kind && (title == nullptr || column->title() == title))
            return column.get();
    }
    return nullptr;
}

void ProviderFilterModel::resetVisibleFilterColumns()
{
    visibleFilterColumns.clear();
    const std::pair<int, const char*> defaults[] = {
        {kFilterLibrary, nullptr},           {kFilterGenre, nullptr},     {kFilterTagGroup, "Type"},
        {kFilterTagGroup, "Play Style"},     {kFilterPowerHand, nullptr}, {kFilterSign, nullptr},
    };
    for (const auto& [kind, title] : defaults)
    {
        // Defaults that were not built are skipped, so the list can be shorter than six, and the
        // others close up in the same order.
        if (FilterColumn* column = firstColumn(kind, title))
            visibleFilterColumns.push_back(column);
    }
}

// Reads the visible columns only, so a mark in a column that is not shown has no effect on the
// search. Several visible tag group columns add to the same tagIds and excludedTagIds lists.
GrooveQuery ProviderFilterModel::currentQuery() const
{
    GrooveQuery query;
    for (const FilterColumn* column : visibleFilterColumns) {
        GrooveQuery::IdList* selected = nullptr;
        GrooveQuery::IdList* excluded = nullptr;
        switch (column->kind())
        {
        case kFilterInstrument: selected = &query.kitPieceIds; excluded = &query.excludedKitPieceIds; break;
        case kFilterSign: selected = &query.timeSigIds; excluded = &query.excludedTimeSigIds; break;
        case kFilterResolution: selected = &query.resolutionIds; excluded = &query.excludedResolutionIds; break;
        case kFilterLibrary: selected = &query.libraryIds; excluded = &query.excludedLibraryIds; break;
        case kFilterTagGroup: selected = &query.tagIds; excluded = &query.excludedTagIds; break;
        case kFilterPowerHand: selected = &query.powerHandIds; excluded = &query.excludedPowerHandIds; break;
        case kFilterGenre: selected = &query.genreIds; excluded = &query.excludedGenreIds; break;
        // This continue belongs to the for loop, not the switch, so the code below runs only when
        // both list pointers have been set.
        default: continue;
        }
        for (const auto& entry : column->entries)
        {
            // A hidden entry keeps its marks but does not take part, so a selection the current
            // kit cannot play does not narrow the search.
            if (entry->hidden)
                continue;
            if (entry->excluded)
                excluded->push_back(entry->id(column->kind()));
            if (entry->selected)
                selected->push_back(entry->id(column->kind()));
        }
        // The editor's signature is turned into an id by its text: 6 and 8 give "6/8", which is
        // looked up among the entries, hidden ones included. With no match, or with the column not
        // shown, timeSigId keeps its initial value.
        if (column->kind() == kFilterSign && bridge_ != nullptr)
        {
            const std::string sign = std::to_string(bridge_->getTimeSignatureNumerator()) + "/" +
                                     std::to_string(bridge_->getTimeSignatureDenominator());
            for (const auto& entry : column->entries)
            {
                if (entry->timeSignature.second == sign)
                    query.timeSigId = entry->timeSignature.first;
            }
        }
    }
    query.favoritesOnly = favoritesOnly;
    // The minimum alone switches the range on: at 0 neither bound is set, whatever the maximum
    // holds.
    if (tagSearchMinTempo > 0) {
        query.minTempo = std::to_string(tagSearchMinTempo);
        query.maxTempo = std::to_string(tagSearchMaxTempo);
    }
    if (bridge_ != nullptr)
    {
        // Range and finiteness are tested before the cast, because converting NaN or a value
        // outside int to int is undefined behaviour. A tempo of 119.9 gives "119".
        const double tempo = bridge_->getCurrentTempo();
        // Truncated toward zero; a tempo no integer can hold gives none.
        if (std::isfinite(tempo) && std::fabs(tempo) < static_cast<double>(std::numeric_limits<int>::max()))
            query.tempo = std::to_string(static_cast<int>(tempo));
        else
            logError("Groove search: editor tempo %g is out of range; no reference tempo\n", tempo);
        query.folderPaths = bridge_->getFolderRestriction();
    }
    return query;
}

// Sets hidden afresh in both directions for the Instrument and Power Hand columns, shown or not,
// so it also replaces what applyFilterAvailability decided there. Without a mapping all their
// entries are hidden. The marks stay; the answer tells whether a selected entry is now hidden and
// so no longer counts in currentQuery.
bool ProviderFilterModel::markUnplayableKitPieces()
{
    const PieceVendor* mapping = bridge_ != nullptr ? bridge_->getCurrentPieceVendor() : nullptr;
    bool selectedHidden = false;
    for (const auto& column : allFilterColumns) {
        if (column->kind() != kFilterInstrument && column->kind() != kFilterPowerHand)
            continue;
        for (const auto& entry : column->entries)
        {
            const auto piece =
                mapping != nullptr ? mapping->factsByName(entry->nameAndId.first) : std::nullopt;
            entry->hidden = !piece || piece->name == ProviderTypes::kNoMatchPiece;
            if (entry->selected && entry->hidden)
                selectedHidden = true;
        }
    }
    return selectedHidden;
}

void ProviderFilterModel::loadValueRanges(GrooveFilterLists* activeConnection)
{
    if (activeConnection == nullptr)
        return;
    const ValueRanges stored = activeConnection->getValueRanges();
    // The bounds are widened to whole numbers that enclose the stored values: tempos from 87.4 to
    // 142.0 give 87 to 143. Adding 1 after the floor keeps the range at least 1 wide even when all
    // grooves share one value.
    valueRanges.intensityMin = std::floor(stored.minIntensity);
    valueRanges.intensityMax = std::floor(stored.maxIntensity) + 1.0;
    valueRanges.intensity2Min = std::floor(stored.minIntensity2);
    valueRanges.intensity2Max = std::floor(stored.maxIntensity2) + 1.0;
    valueRanges.tempoMin = std::floor(stored.minTempo);
    valueRanges.tempoMax = std::floor(stored.maxTempo) + 1.0;
}

bool ProviderFilterModel::toggleFilterEntryExcluded(int column, int row)
{
    // The negative test comes first, since a negative index cast to size_t would turn into a huge
    // one.
    if (column < 0 || static_cast<size_t>(column) >= visibleFilterColumns.size())
        return false;
    FilterEntry* entry = visibleFilterColumns[static_cast<size_t>(column)]->visibleEntry(row);
    if (entry == nullptr)
        return false;
    // An entry is never left both selected and excluded here: the selection is cleared in either
    // direction, so lifting an exclusion does not bring an earlier selection back.
    entry->excluded = !entry->excluded;
    entry->selected = false;
    return true;
}

// Takes the column out of the visible list and clears all its marks; the column itself stays in
// allFilterColumns for showFilterColumn. Hidden marks are cleared but not counted, as currentQuery
// ignored them: two selected, one excluded and one hidden selected entry give 3. With countChosen
// false the answer is 0 even if marks were cleared.
int ProviderFilterModel::hideFilterColumn(const std::string& title, bool countChosen)
{
    const auto found = std::find_if(visibleFilterColumns.begin(), visibleFilterColumns.end(),
                                    [&](const FilterColumn* column) { return column->title() == title; });
    if (found == visibleFilterColumns.end())
        return 0;
    int chosen = 0;
    for (const auto& entry : (*found)->entries)
    {
        // An exclusion narrows the results as much as a selection does:
        // either one gone means a new search.
        if (countChosen && (entry->selected || entry->excluded) && !entry->hidden)
            ++chosen;
        entry->selected = false;
        entry->excluded = false;
    }
    visibleFilterColumns.erase(found);
    return chosen;
}

// Goes by the title alone and appends at the end; a title already shown or unknown changes
// nothing.
void ProviderFilterModel::showFilterColumn(const std::string& title)
{
    for (const FilterColumn* column : visibleFilterColumns) {
        if (column->title() == title)
            return;
    }
    for (const auto& column : allFilterColumns) {
        if (column->title() == title)
        {
            visibleFilterColumns.push_back(column.get());
            return;
        }
    }
}

void ProviderFilterModel::moveFilterColumn(int from, int to)
{
    const int count = static_cast<int>(visibleFilterColumns.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    FilterColumn* column = visibleFilterColumns[static_cast<size_t>(from)];
    // The target is the column's final index, counted after the removal: moving A from 0 to 2 in
    // A, B, C, D leaves B, C, D and then gives B, C, A, D. Moving to the last place inserts at the
    // end of the shortened list, which is still a valid position.
    visibleFilterColumns.erase(visibleFilterColumns.begin() + from);
    visibleFilterColumns.insert(visibleFilterColumns.begin() + to, column);
}

void ProviderFilterModel::applyFilterAvailability(const FilterAvailability& availability)
{
    const IdSet tags = setOf(availability.tags);
    const IdSet pieces = setOf(availability.kitPieces);
    const IdSet powerHands = setOf(availability.powerHands);
    const IdSet libraries = setOf(availability.libraries);
    const IdSet signs = setOf(availability.timeSignatures);
    const IdSet resolutions = setOf(availability.resolutions);
    const IdSet genres = setOf(availability.genres);
    const PieceVendor* mapping = bridge_ != nullptr ? bridge_->getCurrentPieceVendor() : nullptr;

    for (const auto& column : allFilterColumns) {
        const int kind = column->kind();
        // Stays null for a kind without a set; such a column then shows just its marked entries.
        const IdSet* available = nullptr;
        switch (kind)
        {
        case kFilterInstrument: available = &pieces; break;
        case kFilterPowerHand: available = &powerHands; break;
        case kFilterLibrary: available = &libraries; break;
        case kFilterSign: available = &signs; break;
        case kFilterResolution: available = &resolutions; break;
        case kFilterTagGroup: available = &tags; break;
        case kFilterGenre: available = &genres; break;
        default: break;
        }
        for (auto& entry : column->entries)
        {
            // Marked values stay visible, found or not.
            entry->hidden = !(entry->selected || entry->excluded);
            if (available == nullptr || available->count(entry->id(kind)) == 0)
                continue;
            if (kind == kFilterTagGroup)
            {
                // Tags with one of these names are not revealed by being available; they show only
                // while selected or excluded.
                const bool hitTag = std::any_of(std::begin(ProviderTypes::kHitTagNames), std::end(ProviderTypes::kHitTagNames),
                                                [&](const char* name) { return entry->tag.name == name; });
                if (!hitTag)
                    entry->hidden = false;
            }
            else if (kind == kFilterInstrument || kind == kFilterPowerHand)
            {
                // Without a mapping nothing can be called playable, so the entry keeps the state
                // set above: visible if marked, hidden otherwise.
                if (mapping == nullptr)
                    continue;
                const auto piece = mapping->factsByName(entry->nameAndId.first);
                if (piece && piece->name != ProviderTypes::kNoMatchPiece)
                {
                    entry->hidden = false;
                }
                else
                {
                    // Overrides the rule that marked values stay visible, because the kit cannot
                    // play this piece. The selection is dropped only when the mapping does not
                    // know the piece at all; one mapped to kNoMatchPiece keeps it, and it counts
                    // again once the entry is shown.
                    entry->hidden = true;
                    if (!piece)
                        entry->selected = false;
                }
            }
            else
            {
                entry->hidden = false;
            }
        }
    }
}
