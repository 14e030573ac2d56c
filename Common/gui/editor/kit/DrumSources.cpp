/*
 * Builds the list of drums that can be offered for a kit piece and finds the matching drum when
 * the library changes. PieceGroups first loads name groups from a config file; its isCompatible()
 * then decides for buildDrumRows() and drumForLibrary() which drums suit a piece. The rows mix
 * headers, which cannot be chosen, with playable entries, and stepDrumRow() moves through them
 * while skipping the headers. Drums are referred to by their index in the list passed in, so an
 * index means nothing for another library's list.
 */
#include "gui/editor/kit/DrumSources.h"

#include <algorithm>

#include "foundation/ConfigFile.h"

namespace {

constexpr const char* kImmutablePrefix = "ImmutableGroup_";

bool startsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// Writes candidate only when the previewed drum and variant are among the rows added; otherwise
// the earlier value stays.
void appendDrumRows(std::vector<DrumRow>& rows, const DrumListInput& input, int32_t drum, size_t& candidate)
{
    const DrumOffer& offer = input.drums[size_t(drum)];
    if (offer.variants.empty()) {
        // A drum without sticks or beaters to choose is one row of its own,
        // which plays its only way (variant 0).
        if (drum == input.previewDrum && input.previewVariant == 0)
            candidate = rows.size();
        rows.push_back(DrumRow {offer.shown(), drum, 0, false});
        return;
    }
    // The -1 indices mark a header with nothing to play.
    rows.push_back(DrumRow {offer.shown(), -1, -1, true});
    for (size_t j = 0; j < offer.variants.size(); ++j) {
        if (drum == input.previewDrum && int32_t(j) == input.previewVariant)
            candidate = rows.size();
        rows.push_back(DrumRow {offer.variants[j], drum, int32_t(j), false});
    }
}

}  // namespace

int PieceGroups::readEntry(ReaderContext& ctx)
{
    // This keyword lists piece groups that accept nearly any drum. On any other line the keyword
    // is itself the first name of the group, so it is kept.
    if (ctx.keyword() == "AdaptiveGroups") {
        while (!ctx.atLineEnd())
            adaptiveGroups.push_back(ctx.nextText());
        return 1;
    }
    std::vector<std::string> group {ctx.keyword()};
    while (!ctx.atLineEnd())
        group.push_back(ctx.nextText());
    groups.push_back(std::move(group));
    return 1;
}

bool PieceGroups::load(const std::string& libraryLocation)
{
    // Cleared before opening, so a failed load leaves no groups of the previous library. With both
    // lists empty, isCompatible() accepts every group without the immutable prefix.
    adaptiveGroups.clear();
    groups.clear();
    ConfigFile text;
    // The library's own file wins; the general one is tried only when that cannot be opened.
    if (!text.open("immutablegroups", libraryLocation)) {
        text.close();
        if (!text.open("PieceGroups")) {
            text.close();
            return false;
        }
    }
    readText(text);
    text.close();
    return true;
}

void PieceGroups::readString(const std::string& text)
{
    ConfigFile file(text, "PieceGroups");
    // Does not clear the lists first, unlike load().
    readText(file);
}

bool PieceGroups::isCompatible(const std::string& current, const std::string& candidate) const
{
    const bool immutable = startsWith(candidate, kImmutablePrefix);
    if (!immutable && std::find(adaptiveGroups.begin(), adaptiveGroups.end(), current) != adaptiveGroups.end())
        return true;
    // The first group that names either side decides, so the order of lines in the file matters.
    // Names match as substrings: with a group of Snare and Rim, current "Snare 14" accepts "Rim A"
    // and refuses "Kick".
    for (const std::vector<std::string>& group : groups) {
        bool inCandidate = false;
        bool inCurrent = false;
        for (const std::string& name : group) {
            inCandidate = inCandidate || candidate.find(name) != std::string::npos;
            inCurrent = inCurrent || current.find(name) != std::string::npos;
            if (inCandidate && inCurrent)
                break;
        }
        if (inCandidate && inCurrent)
            return true;
        if (inCandidate != inCurrent)
            return false;
    }
    // No group names either side: allowed, unless the candidate is immutable.
    return !immutable;
}

bool isPercussionMatch(const std::string& pieceGroup, const std::string& drumShown)
{
    static const std::pair<const char*, const char*> kMatches[] = {
        {"Tambourine Pad", "Tambourine"}, {"Shaker Pad", "Shaker"}, {"One Shot Pad", "One Shot"}};
    for (const auto& [piece, drum] : kMatches)
        if (pieceGroup == piece && drumShown == drum)
            return true;
    return false;
}

DrumList buildDrumRows(const DrumListInput& input, const PieceGroups& groups)
{
    DrumList list;
    list.rows.push_back(DrumRow {"None", -1, -1, false});
    int32_t current = -1;
    for (size_t i = 0; i < input.drums.size(); ++i)
        if (input.drums[i].shown() == input.currentDrum) {
            current = int32_t(i);
            break;
        }
    // The current drum is listed first without a compatibility test, so the present choice is
    // never missing from the list. The loop below skips it to avoid a second entry.
    if (current >= 0)
        appendDrumRows(list.rows, input, current, list.candidate);
    for (int32_t i = 0; i < int32_t(input.drums.size()); ++i) {
        if (i == current)
            continue;
        const DrumOffer& offer = input.drums[size_t(i)];
        // For the percussion library the shown names must match a fixed pair exactly; the file's
        // groups are not consulted.
        const bool included = input.percussionLibrary ? isPercussionMatch(input.pieceGroup, offer.shown())
                                                      : groups.isCompatible(input.pieceGroup, offer.group);
        if (included)
            appendDrumRows(list.rows, input, i, list.candidate);
    }
    return list;
}

std::optional<size_t> stepDrumRow(const std::vector<DrumRow>& rows, size_t current, int32_t delta)
{
    // Signed and wide, so a step up from row 0 gives -1 and ends as no result. With rows None,
    // header, A, a step of 1 from row 0 passes the header and lands on 2.
    int64_t at = int64_t(current);
    do {
        at += delta;
        if (at < 0 || at >= int64_t(rows.size()))
            return std::nullopt;
    } while (rows[size_t(at)].header);
    return size_t(at);
}

int32_t drumForLibrary(const std::vector<DrumOffer>& drums, const DrumOffer& previewed, const std::string& pieceGroup,
                       const PieceGroups& groups)
{
    auto byName = [&](const std::string& text) -> int32_t {
        for (size_t i = 0; i < drums.size(); ++i)
            if (drums[i].name == text)
                return int32_t(i);
        return -1;
    };
    auto byDisplayName = [&](const std::string& text) -> int32_t {
        for (size_t i = 0; i < drums.size(); ++i)
            if (drums[i].shown() == text)
                return int32_t(i);
        return -1;
    };
    // Tries the internal name before the shown one, since the same drum may be listed under either
    // in another library.
    int32_t found = byName(previewed.name);
    if (found < 0)
        found = byDisplayName(previewed.name);
    // An equal display name is skipped, because that text has just failed both searches.
    if (found < 0 && previewed.displayName && *previewed.displayName != previewed.name) {
        found = byName(*previewed.displayName);
        if (found < 0)
            found = byDisplayName(*previewed.displayName);
    }
    if (found >= 0)
        return found;
    // With no drum of that name, the first one that suits the piece is taken, or index 0 if none
    // does. An empty list also gives 0, so the caller must check for that before using the index.
    for (size_t i = 0; i < drums.size(); ++i)
        if (groups.isCompatible(pieceGroup, drums[i].group))
            return int32_t(i);
    return 0;
}

std::vector<std::pair<int32_t, std::string>> libraryMenuEntries(const std::vector<std::string>& libraryNames,
                                                                int32_t percussionLibrary)
{
    std::vector<std::pair<int32_t, std::string>> entries;
    for (size_t i = 0; i < libraryNames.size(); ++i)
        if (int32_t(i) != percussionLibrary)
            entries.emplace_back(int32_t(i), libraryNames[i]);
    return entries;
}
