/*
 * Turns one MIDI file into the values of a groove's database rows, or rejects the file.
 * analyseGroove loads the loop, checks tempo and length, then derives meter, intensity, grid,
 * tags, power hand and kit pieces from it, and last hands over to analysePatternRow for the
 * two-bar pattern columns. Everything is written into the caller's GrooveAnalysis, while names
 * become ids through the kit-piece cache and tag ids that the owner keeps. Velocity decoding
 * changes the loop in place, so a copy with the coded velocities is made first and travels
 * alongside it to the pattern step.
 */
#include "database/GrooveFileAnalysis.h"

#include <algorithm>
#include <memory>

#include "database/GrooveAnalysis.h"
#include "database/HitPattern.h"
#include "database/HitPatternMaker.h"
#include "kit/KitPieceProvider.h"
#include "foundation/Log.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "kit/PieceVendor.h"
#include "database/SQLMidiConnectionHelper.h"
#include "midi/SequencerPlug.h"
#include "midi/SongLimits.h"

namespace {

// Hit strengths (velocity) from which a groove is medium and hard.
constexpr int kMediumHitsFrom = 90;
// The lower bound belongs to the harder class: 89 is soft, 90 and 114 are medium, 115 is hard.
constexpr int kHardHitsFrom = 115;
// Hits of a group count for its pattern from this velocity on (above 1).
constexpr int kPatternMinVelocity = 1;

// The names must match the text in the RESOLUTION table, because
// GrooveFilterValues::findResolutionIdByGrid looks the row up with the same grids and spellings;
// change both together. Grid 4 and any grid not listed become "1/4".
const char* resolutionNameOfGrid(int grid)
{
    switch (grid)
    {
    case 8: return "1/8";
    case 16: return "1/16";
    case 32: return "1/32";
    case 6: return "1/4 Triplet";
    case 12: return "1/8 Triplet";
    case 24: return "1/16 Triplet";
    case 48: return "1/32 Triplet";
    default: return "1/4";
    }
}

// A plain, case-sensitive substring test: "fill" is also found in "fills" and "refill". The text
// has to be in lower case already, as the words searched for are.
bool containsWord(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// Changes the bytes A to Z only, so the result does not depend on the locale and the bytes of
// UTF-8 characters in folder names stay as they are.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

// The cache and the strings in tagIds are held by reference, not copied, so they must outlive this
// object, and later changes to them are seen by the next analysis.
GrooveFileAnalysis::GrooveFileAnalysis(SQLMidiConnectionHelper* services, const std::vector<KitPieceInfo>& kitPieceCache,
                                       TagIds tagIds)
    : services_(services), kitPieceCache_(kitPieceCache), tagIds_(tagIds)
{
}

// The pointer leads into the connection's cache vector and is invalid once that vector is
// refilled, so take the id at once, as addKitPiece does.
const KitPieceInfo* GrooveFileAnalysis::cachedKitPiece(const std::string& name) const
{
    for (const KitPieceInfo& piece : kitPieceCache_)
    {
        if (piece.name == name)
            return &piece;
    }
    return nullptr;
}

// Fills result step by step, so after a false return it may hold part of the values and must not
// be stored. Tag and kit-piece ids are appended, so each groove needs a fresh result.
bool GrooveFileAnalysis::analyseGroove(const MidiFile& file, const PieceVendor& mapping,
                                       const KitPieceProvider& catalogue, const std::string& path,
                                       const std::string& fileName, const std::string& extraInfo, bool analyseWords,
                                       bool userGroove, GrooveAnalysis& result)
{
    std::unique_ptr<MidiLoop> loop = file.toMidiLoop(false);
    // A file without a loop or without events is refused without a log line, unlike the refusals
    // further down.
    if (!loop || loop->events.empty())
        return false;
    const double tempo = file.firstTrackTempo();
    // A file's tempo word may say anything up to 60,000,000 BPM, and one
    // stray event far out makes a groove of half a million beats: neither is
    // a groove the player can use, and either would widen the tempo filter.
    if (!isUsableTempo(tempo))
    {
        logError("ERROR tempo %g BPM of %s/%s is outside 0..%g; not added\n", tempo, path.c_str(), fileName.c_str(),
                 kMaxTempo);
        return false;
    }
    // Written as a negated <= so that a length that is not a number is refused too; a plain >
    // would let it pass.
    if (!(loop->length <= songlimits::kMaxSongBeats))
    {
        logError("ERROR %s/%s is %g beats long, longer than a song's %g; not added\n", path.c_str(), fileName.c_str(),
                 loop->length, songlimits::kMaxSongBeats);
        return false;
    }
    result.tempoBpm = tempo;
    // Adding a half before the cast rounds to the nearest whole BPM: 119.6 becomes 120 and 119.4
    // becomes 119. The exact value stays in tempoBpm.
    result.tempo = static_cast<int>(tempo + 0.5);

    // Coded pad velocities are decoded for every measure but the hit
    // patterns, which read the codes themselves.
    std::unique_ptr<MidiLoop> undecoded;
    if (mapping.findPieceByName("Tambourine Pad") != nullptr && services_ != nullptr)
    {
        // The copy has to be taken before the next line overwrites the velocities in the loop.
        undecoded = loop->copyRange(0.0, loop->length);
        services_->decodeLoopVelocities(*loop);
    }
    // Without coded velocities there is no copy, and both names refer to the same loop.
    const MidiLoop& patternLoop = undecoded ? *undecoded : *loop;

    result.intensity = static_cast<float>(loop->computeIntensity());
    // Intensity weighted by speed, with 120 BPM as the neutral point: 0.5 at 180 BPM gives 0.75,
    // and at 120 BPM both values are equal.
    result.intensity2 = static_cast<float>(tempo / 120.0 * result.intensity);
    result.numerator = loop->numerator;
    result.denominator = loop->denominator;
    result.length = static_cast<int>(loop->getRoundedLength() + 0.5);

    // A negative index means that no piece dominates. Grid and power hand are both read from this
    // piece, so the groove cannot be analysed without it.
    const int dominant = mapping.dominantPiece(*loop);
    if (dominant < 0)
    {
        logError("ERROR could not determine power hand for %s/%s\n", path.c_str(), fileName.c_str());
        return false;
    }
    const PieceParser* dominantPiece = mapping.getPiece(dominant);

    result.hitStrength = loop->averageTopVelocity();

    result.grid = dominantPiece->estimateGrid(*loop);
    result.resolutionName = resolutionNameOfGrid(result.grid);

    // A groove that is not the user's gets exactly one hit strength tag, and the other two are
    // listed for removal. A groove tagged soft earlier and now measured at 100 thus ends up medium
    // only.
    if (!userGroove)
    {
        const std::string* chosen = &tagIds_.mediumHits;
        if (result.hitStrength < kMediumHitsFrom)
        {
            result.tagIdsToRemove = {tagIds_.mediumHits, tagIds_.hardHits};
            chosen = &tagIds_.softHits;
        }
        else if (result.hitStrength < kHardHitsFrom)
        {
            result.tagIdsToRemove = {tagIds_.softHits, tagIds_.hardHits};
        }
        else
        {
            result.tagIdsToRemove = {tagIds_.softHits, tagIds_.mediumHits};
            chosen = &tagIds_.hardHits;
        }
        result.tagIdsToAdd.push_back(*chosen);
    }

    if (analyseWords)
    {
        // The blank keeps the end of the path and the start of the extra text from forming a word
        // together. The file name is not searched on its own.
        const std::string words = lowerAscii(path + " " + extraInfo);
        result.tagIdsToAdd.push_back(containsWord(words, "fill") ? tagIds_.fill : tagIds_.beat);
        // "straight" wins when a swing word is present as well, and a text with none of these
        // words also counts as straight, so each groove gets exactly one feel tag.
        if (containsWord(words, "straight"))
            result.tagIdsToAdd.push_back(tagIds_.straight);
        else if (containsWord(words, "shuffle") || containsWord(words, "swing"))
            result.tagIdsToAdd.push_back(tagIds_.swing);
        else
            result.tagIdsToAdd.push_back(tagIds_.straight);
    }

    // The power hand: the dominant piece, or the first of its children with
    // the most hits.
    const PieceParser* powerHand = dominantPiece;
    // The comparison is strict, so the first of several equal children wins, and a piece whose
    // children have no hits stays the power hand itself.
    int bestHits = 0;
    for (size_t i = 0; i < dominantPiece->childCount(); ++i)
    {
        const PieceParser* child = dominantPiece->child(i);
        const int hits = child->countHits(*loop, 0, 0.0, -1.0);
        if (hits > bestHits)
        {
            bestHits = hits;
            powerHand = child;
        }
    }
    result.powerHandName = powerHand->name();

    if (loop->events.empty())
    {
        logError("ERROR bad midi %s/%s\n", path.c_str(), fileName.c_str());
        return false;
    }

    // A piece whose name is not in the cache is left out without failing the groove.
    auto addKitPiece = [&](const PieceParser& piece) {
        if (const KitPieceInfo* cached = cachedKitPiece(piece.name()))
            result.kitPieceIds.push_back(cached->id);
    };
    for (size_t i = 0; i < mapping.pieceCount(); ++i)
    {
        const PieceParser& piece = *mapping.getPiece(static_cast<int64_t>(i));
        if (piece.occursIn(*loop, 0.0, -1.0, true))
            addKitPiece(piece);
    }
    for (size_t i = 0; i < mapping.pieceCount(); ++i)
    {
        const PieceParser& piece = *mapping.getPiece(static_cast<int64_t>(i));
        for (size_t c = 0; c < piece.childCount(); ++c)
        {
            if (piece.child(c)->occursIn(*loop, 0.0, -1.0, false))
                addKitPiece(*piece.child(c));
        }
    }

    // A missing pattern row does not reject the groove; it is stored with the values found so far.
    analysePatternRow(*loop, patternLoop, catalogue, result);
    return true;
}

// Picks the lead group of the first two bars, or of the two bars from where the notes begin, then
// writes a count and a pattern column for each group that plays in each bar, and again under the
// PH names for the lead. Hits are counted in loop, patterns are made from patternLoop.
void GrooveFileAnalysis::analysePatternRow(const MidiLoop& loop, const MidiLoop& patternLoop,
                                           const KitPieceProvider& catalogue, GrooveAnalysis& result)
{
    const PieceVendor* groups = catalogue.getVendor(0);
    if (groups == nullptr)
    {
        logError("No kit-piece mapping for hit patterns: the groove gets no pattern row\n");
        return;
    }
    // Bar length in quarter-note beats, the unit of the event times: 4/4 gives 4, 6/8 gives 3 and
    // 7/8 gives 3.5.
    const float bar = static_cast<float>(loop.numerator) * 4.0f / static_cast<float>(loop.denominator);
    const float twoBars = bar + bar;
    int lead = groups->dominantPieceIn(loop, true, 0.0, twoBars, PieceVendor::kDominanceMinVelocity);
    int startBar = 0;
    if (lead == -1)
    {
        for (const MidiMessage& e : loop.events)
        {
            if (!e.isNoteOn())
                continue;
            // Only the first note-on is looked at, which relies on events being in time order. In
            // 4/4 a first note at beat 9.5 gives 9.5 / 4, cut to bar 2, so the search moves to
            // beats 8 to 16. A first note inside the opening two bars leaves the start at bar 0.
            if (e.time >= twoBars)
                startBar = static_cast<int>(e.time / bar);
            break;
        }
        const double from = static_cast<double>(startBar * bar);
        lead = groups->dominantPieceIn(loop, true, from, from + twoBars, PieceVendor::kDominanceMinVelocity);
    }
    result.startBar = startBar;
    result.leadIndex = lead;
    // No group plays in the two bars: the groove is found by its filters,
    // not by rhythm.
    if (lead == -1)
        return;

    size_t groupCount = groups->pieceCount();
    if (groupCount > static_cast<size_t>(groovedb::kPatternGroupColumns))
    {
        // Mappings are remembered by address, so the log line appears once per mapping for the
        // life of this object rather than once per groove.
        if (std::find(reportedWideMappings_.begin(), reportedWideMappings_.end(), groups)
            == reportedWideMappings_.end())
        {
            reportedWideMappings_.push_back(groups);
            logError("Kit-piece mapping '%s' has %zu groups: groups above %d get no pattern columns\n",
                     groups->productName().c_str(), groupCount, groovedb::kPatternGroupColumns - 1);
        }
        groupCount = groovedb::kPatternGroupColumns;
    }

    const HitPatternMaker hitPatterns(services_);
    for (int b = startBar; b <= startBar + 1; ++b)
    {
        // The second bar is skipped when it starts after the loop's end: in 4/4 a length of 3.5
        // drops it, while a length of exactly 4 keeps it.
        if (b > startBar && static_cast<double>(b) * bar > loop.length)
            break;
        const std::string which = b == startBar ? "first" : "sec";
        const float start = static_cast<float>(b) * bar;
        const float end = static_cast<float>(b + 1) * bar;
        // The count is derived from the pattern value, not from the hits counted in the loop, so
        // the two columns of a pair agree.
        auto contribute = [&](const std::string& countColumn, const std::string& patternColumn, int64_t value) {
            result.patternColumns.push_back({countColumn, groovedb::patternHitCount(value)});
            result.patternColumns.push_back({patternColumn, value});
        };
        for (size_t i = 0; i < groupCount; ++i)
        {
            const int group = static_cast<int>(i);
            const int hits = groups->getPiece(group)->countHits(loop, kPatternMinVelocity, start, end);
            // A silent group gets no columns, but the lead goes on even without hits, because its
            // PH columns are written for every bar analysed.
            if (hits == 0 && group != lead)
                continue;
            const std::string pattern = hitPatterns.makeHitPatterns(patternLoop, groups->getPiece(group), start, end).front();
            const int64_t value = groovedb::patternValue(pattern);
            // The first pattern made sets the length for the whole row; later ones leave it alone.
            if (!result.hasPatternRow)
            {
                result.hasPatternRow = true;
                result.patternLength = static_cast<int>(pattern.size());
            }
            // Builds names such as firstCount3 and firstPatt3 for group 3 in the first bar, or
            // secPHCount and secPHPatt for the lead in the second. They have to match the column
            // names of the pattern table.
            if (hits > 0)
                contribute(which + "Count" + std::to_string(group), which + "Patt" + std::to_string(group), value);
            if (group == lead)
                contribute(which + "PHCount", which + "PHPatt", value);
        }
        // A lead group beyond the columns still gives the power-hand values.
        if (lead >= static_cast<int>(groupCount))
        {
            const PieceParser* leadPiece = groups->getPiece(lead);
            if (leadPiece == nullptr)
                logError("No kit piece group %d for a hit pattern\n", lead);
            const std::string pattern = hitPatterns.makeHitPatterns(patternLoop, leadPiece, start, end).front();
            if (!result.hasPatternRow)
            {
                result.hasPatternRow = true;
                result.patternLength = static_cast<int>(pattern.size());
            }
            contribute(which + "PHCount", which + "PHPatt", groovedb::patternValue(pattern));
        }
    }
}
