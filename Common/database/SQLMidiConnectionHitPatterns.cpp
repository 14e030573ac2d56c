// Hit patterns of one group and bar, and the tap-rhythm match: candidates
// chosen in SQL by hit-count distance, scored in memory by pattern distance.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "GrooveIds.h"
#include "HitPattern.h"
#include "Log.h"
#include "MidiLoop.h"
#include "PieceVendor.h"
#include "SQLMidiConnection.h"
#include "SQLMidiConnectionHelper.h"

namespace {

// A note-on this close before the bar start was meant on the beat (beats).
constexpr double kEarlyHitWindow = 0.02;
// Half a 32nd note (beats): positions round to the nearest 32nd, halves up.
constexpr double kHalfPosition = 0.0625;
// A beat is a quarter note here, so a bar of four beats has 32 positions.
constexpr int kPositionsPerBeat = 8;
// Candidates scored in memory at most.
constexpr int kCandidateLimit = 5000;

int positionOf(double time)
{
    return static_cast<int>(std::floor(time * kPositionsPerBeat));
}

// The first note-off of the same note and channel after index i; the end
// when there is none.
size_t releaseOf(const std::vector<MidiMessage>& events, size_t i)
{
    const MidiMessage& on = events[i];
    for (size_t j = i + 1; j < events.size(); ++j)
    {
        const MidiMessage& e = events[j];
        if (e.isNoteOff() && e.data1 == on.data1 && e.channel() == on.channel())
            return j;
    }
    return events.size();
}

// An optionally signed decimal integer, nothing else.
bool parseTempo(const std::string& text, int64_t& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a minus sign but no plus sign and no leading space, and reports overflow as
    // an error. The test of the end pointer refuses trailing text such as "120bpm".
    const auto result = std::from_chars(begin, end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// One pattern of the query that has at least one hit. The order of these parts fixes the order of
// the pattern columns in the statement, and the scoring finds its column by the same index.
struct TakingPart
{
    int bar;
    int group;
    int count;       // the query's hits of the group in the bar
    int64_t value;   // the query's pattern value
};

}  // namespace

// Gives a single text of '0' and '1' with one character per 32nd. Its length comes from the loop's
// time signature, and a group without a kit piece gives a pattern of zeros.
std::vector<std::string> SQLMidiConnection::makeHitPatterns(const MidiLoop& loop, const PieceVendor& vendor, int group,
                                                            float start, float /*end*/)
{
    const int n = groovedb::patternPositions(loop.numerator, loop.denominator);
    std::string pattern(static_cast<size_t>(n), '0');
    const PieceParser* piece = vendor.getPiece(group);
    if (piece == nullptr)
    {
        logError("No kit piece group %d for a hit pattern\n", group);
        return {pattern};
    }
    const double barStart = start;
    const auto& events = loop.events;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const MidiMessage& e = events[i];
        // Controllers, pressure and pitch bend are no hits, whatever their
        // data bytes hold.
        if (!e.isNoteOn())
            continue;
        double time = e.time;
        // Early hits are moved onto the bar start: for a bar at beat 4, a hit at 3.99 counts as
        // position 0 and one at 3.97 is left out. Without this the position would be worked out
        // from a time before the bar.
        if (time < barStart)
        {
            if (time <= barStart - kEarlyHitWindow)
                continue;
            time = barStart;
        }
        int position = positionOf(time - barStart + kHalfPosition);
        // Leaving the loop here relies on the events being in time order; a note-on past the bar
        // means that the rest lie past it too.
        if (position >= n)
            break;
        // Without the services no hit is treated as coded, and every note-on counts where it was
        // struck.
        if (services != nullptr && services->isCodedArticulationHit(e.data1, e.data2))
        {
            // The articulation sounds at its release: placed as far after the
            // release as the release lies after the note-on.
            const size_t off = releaseOf(events, i);
            // Without a release there is no place to put the articulation, so the hit is dropped.
            if (off == events.size())
                continue;
            // A note-on at beat 1 released at 1.25 sounds at 2 x 1.25 - 1 = 1.5, which is position
            // 12 of a bar starting at 0.
            position = positionOf(2.0 * events[off].time - time - barStart + kHalfPosition);
            // Skips this hit alone: a long note may land past the bar while a later note-on still
            // falls inside it.
            if (position >= n)
                continue;
        }
        if (piece->containsNote(e.data1, false))
            pattern[static_cast<size_t>(position)] = '1';
    }
    return {pattern};
}

// The patterns are indexed by group, then by bar. SQL narrows the grooves to those with the
// nearest hit counts, and the code after the run compares the patterns themselves and sorts by
// that distance, smallest first. The SQL score decides who is a candidate but does not enter the
// final distance.
void SQLMidiConnection::matchHitPatterns(float compareLength, int kickGroup, int snareGroup, int leadGroup,
                                         std::vector<std::vector<std::string>> patterns, int barCount,
                                         GrooveQuery filter, std::vector<RhythmMatch>& results)
{
    // Keeps the flag up until the method is left, whichever return is taken.
    struct ExecutingMark
    {
        std::atomic<bool>& flag;
        explicit ExecutingMark(std::atomic<bool>& f) : flag(f) { flag.store(true, std::memory_order_release); }
        ~ExecutingMark() { flag.store(false, std::memory_order_release); }
    } mark(executing);

    if (patterns.empty() || patterns[0].empty())
        return;
    // The table has columns for a first and a second bar only, so further bars take no part.
    const int bars = std::clamp(barCount, 0, 2);
    // The length of the first pattern stands for all of them, and only grooves stored with the
    // same length are joined.
    const int n = static_cast<int>(patterns[0][0].size());
    // A lead group other than kick and snare may be stood in for by the
    // groove's own lead group, and a groove led by another group pays for it.
    // A query without a lead group (-1) has nothing to differ from.
    const bool leadIsOther = leadGroup >= 0 && leadGroup != kickGroup && leadGroup != snareGroup;

    if (patterns.size() > static_cast<size_t>(groovedb::kPatternGroupColumns))
    {
        logError("Tap-rhythm query of %zu groups: groups above %d have no pattern columns and are ignored\n",
                 patterns.size(), groovedb::kPatternGroupColumns - 1);
        patterns.resize(groovedb::kPatternGroupColumns);
    }

    // Counts the hits of all patterns, including bars beyond the two compared. It is the divisor
    // that makes distances of sparse and dense queries comparable.
    float totalHits = 0.0f;
    std::vector<TakingPart> parts;
    for (const auto& bars_ : patterns)
    {
        for (const std::string& pattern : bars_)
            totalHits += static_cast<float>(std::count(pattern.begin(), pattern.end(), '1'));
    }
    for (int b = 0; b < bars; ++b)
    {
        for (size_t g = 0; g < patterns.size(); ++g)
        {
            if (static_cast<size_t>(b) >= patterns[g].size())
                continue;
            const int64_t value = groovedb::patternValue(patterns[g][static_cast<size_t>(b)]);
            if (value != 0)
                parts.push_back({b, static_cast<int>(g), groovedb::patternHitCount(value), value});
        }
    }
    // Nothing to compare: every groove would score alike, and the statement
    // would have no score to order by.
    if (parts.empty())
    {
        results.clear();
        return;
    }

    std::string sql = "SELECT MIDINOW_MAT.EntID,MIDINOW_MAT.LeadIx, ";
    // Adds up the differences in hit count. For 4 query hits a groove with 6 scores 2, and one
    // with a zero or NULL count scores 4, since CASE takes both as false. For another lead group
    // the groove's own lead count may stand in at a price of 1, so 6 hits there score 3.
    for (const TakingPart& part : parts)
    {
        const std::string bar = part.bar == 0 ? "first" : "sec";
        const std::string column = bar + "Count" + std::to_string(part.group);
        const std::string c = std::to_string(part.count);
        sql += " +CASE when " + column + " then abs(" + column + "-" + c + ")";
        if (part.group == leadGroup && leadIsOther)
            sql += " when MIDINOW_MAT." + bar + "PHCount then abs(MIDINOW_MAT." + bar + "PHCount-" + c + ")+1 else "
                   + c + " end ";
        else
            sql += " else " + c + " end ";
    }
    sql += " AS pTot";
    // Walks the parts in the same order as the scoring does. The pattern columns follow the id,
    // the lead index and pTot, so part k is in column 3 + k.
    for (const TakingPart& part : parts)
    {
        const std::string bar = part.bar == 0 ? "first" : "sec";
        const std::string column = bar + "Patt" + std::to_string(part.group);
        sql += ",  CASE when " + column + " then " + column;
        if (part.group == leadGroup && leadIsOther)
            sql += " when " + bar + "PHPatt then " + bar + "PHPatt else 0 end as p";
        else
            sql += " else 0 end as p" + std::to_string(part.group);
    }

    // The values are bound by position, so they have to be added in the order in which the
    // question marks appear in the text.
    std::vector<std::string> values;
    const bool fullText = !filter.tagIds.empty() || !filter.excludedTagIds.empty() || !filter.libraryIds.empty()
                          || !filter.excludedLibraryIds.empty() || !filter.kitPieceIds.empty()
                          || !filter.excludedKitPieceIds.empty() || !filter.genreIds.empty()
                          || !filter.excludedGenreIds.empty() || !filter.timeSigIds.empty()
                          || !filter.excludedTimeSigIds.empty() || !filter.resolutionIds.empty()
                          || !filter.excludedResolutionIds.empty() || !filter.powerHandIds.empty()
                          || !filter.excludedPowerHandIds.empty();
    if (fullText)
    {
        const std::string matchText = buildMatchText(filter, 9);
        // A filter that was given but holds no usable id must give no results; dropping it would
        // return every groove.
        if (matchText.empty())
        {
            logError("Tap-rhythm filter without a usable id: no results\n");
            results.clear();
            return;
        }
        sql += " from (select docid as eid from ent_fts where content match ?) as fts"
               " join MIDIENTITY on(MIDIENTITY.ID=fts.eid)";
        values.push_back(matchText);
    }
    else
    {
        sql += " from MIDIENTITY";
    }
    sql += " join MIDINOW_MAT on MIDIENTITY.ID = MIDINOW_MAT.EntID and MIDINOW_MAT.Length = " + std::to_string(n);
    if (filter.favoritesOnly)
        sql += " and MIDIENTITY.Favorite = '1'";
    if (!filter.headerIds.empty())
    {
        const std::vector<std::string> ids = groovedb::decimalIds(filter.headerIds, "header");
        // The same rule as for the full-text filter: wanted headers without a valid id give
        // nothing. Excluded headers without a valid id just exclude nothing.
        if (ids.empty())
        {
            results.clear();
            return;
        }
        sql += " and headerID in(select value from json_each(?))";
        values.push_back(groovedb::idArray(ids));
    }
    const std::vector<std::string> excludedHeaders = groovedb::decimalIds(filter.excludedHeaderIds, "header");
    if (!excludedHeaders.empty())
    {
        sql += " and headerID not in(select value from json_each(?))";
        values.push_back(groovedb::idArray(excludedHeaders));
    }
    // The range applies only when both ends are given. The numbers read from the texts go into the
    // statement, not the texts themselves.
    if (!filter.minTempo.empty() && !filter.maxTempo.empty())
    {
        int64_t minTempo = 0;
        int64_t maxTempo = 0;
        if (!parseTempo(filter.minTempo, minTempo) || !parseTempo(filter.maxTempo, maxTempo))
        {
            logError("Tempo range '%s' to '%s' is not two integers: no results\n", filter.minTempo.c_str(),
                     filter.maxTempo.c_str());
            results.clear();
            return;
        }
        sql += " and tempo between " + std::to_string(minTempo) + " and " + std::to_string(maxTempo);
    }
    // The limit has to be set before limitClause() is called, and it is put back to 0 after the
    // run so that later queries do not inherit it.
    rowLimit = kCandidateLimit;
    sql += " ORDER BY pTot" + limitClause();

    const int code = values.empty() ? runForeground(sql) : runForeground(sql, std::move(values));
    rowLimit = 0;
    executing.store(true, std::memory_order_release);   // the run's end cleared it; scoring goes on
    // The caller's results stay as they were when the run gives an error code.
    if (code != 0)
        return;

    results.resize(resultRows.size());
    for (size_t j = 0; j < resultRows.size(); ++j)
    {
        const ResultRow& row = resultRows[j];
        // A short row reads as empty text. The empty string is static because the lambda returns a
        // reference that outlives the call.
        auto column = [&](size_t i) -> const std::string& {
            static const std::string empty;
            return i < row.values.size() ? row.values[i] : empty;
        };
        float d = 0.0f;
        for (size_t k = 0; k < parts.size(); ++k)
        {
            const TakingPart& part = parts[k];
            const int64_t grooveValue = groovedb::readPatternValue(column(3 + k));
            const bool kickOrSnare = part.group == kickGroup || part.group == snareGroup;
            // A shorter compare length looks only at the first positions, with a weight of 1 for
            // kick and snare and 0.5 for the others, the same in both bars. A length of 16.5
            // compares positions 0 to 16.
            if (compareLength < static_cast<float>(n))
            {
                const std::string groove = groovedb::patternText(grooveValue, n);
                const std::string& query = patterns[static_cast<size_t>(part.group)][static_cast<size_t>(part.bar)];
                for (int i = 0; static_cast<float>(i) < compareLength && i < n; ++i)
                {
                    const char q = static_cast<size_t>(i) < query.size() ? query[static_cast<size_t>(i)] : '0';
                    if (groove[static_cast<size_t>(i)] == q)
                        continue;
                    if (kickOrSnare)
                        d += 1.0f;
                    else
                        d = static_cast<float>(static_cast<double>(d) + 0.5);
                }
                continue;
            }
            const uint64_t q = static_cast<uint64_t>(part.value);
            // The set bits are the positions where only one side has a hit.
            uint64_t x = static_cast<uint64_t>(grooveValue) ^ q;
            // A query snare on beat 2 or 4 (positions 8 and 24 of 32).
            constexpr uint64_t kBackbeats = (uint64_t {1} << 23) | (uint64_t {1} << 7);
            // The first position is the highest bit, so positions 8 and 24 of 32 are bits 31 - 8 =
            // 23 and 31 - 24 = 7. With such a query, extra snare hits elsewhere in the groove cost
            // less.
            const bool backbeatSnare = part.group == snareGroup && n == 32 && (q & kBackbeats) != 0;
            while (x != 0)
            {
                // Picks the lowest set bit, and the next line removes it: 0110 gives 0010 and
                // leaves 0100. The loop thus runs once per difference.
                const uint64_t bit = x & (~x + 1);
                x &= x - 1;
                double w = 1.0;
                if (q & bit)
                    w = 1.5;   // a query hit the groove lacks
                else if (backbeatSnare && (bit & kBackbeats) == 0)
                    w = 0.6;
                // Kick and snare in the first bar count in full. A missing hit there costs 1.5,
                // but 1.5 x 0.2 = 0.3 in the second bar; for other groups it costs 0.45 in the
                // first and 0.15 in the second.
                if (kickOrSnare && part.bar == 0)
                    d += static_cast<float>(w);
                else
                {
                    const double f = kickOrSnare ? 0.2 : (part.bar == 0 ? 0.3 : 0.1);
                    d = static_cast<float>(static_cast<double>(d) + w * f);
                }
            }
        }
        // Scaled to 100 query hits: a sum of 1.5 against 6 hits gives 25.
        if (totalHits != 0.0f)
            d = static_cast<float>(static_cast<double>(d / totalHits) * 100.0);
        // Added after the scaling, so a different lead group costs 1 however many hits the query
        // has.
        if (leadIsOther && groovedb::readPatternValue(column(1)) != leadGroup)
            d += 1.0f;
        results[j] = {d, column(0)};
    }
    // Equal distances are ordered by groove id, as std::sort alone would leave their order open.
    std::sort(results.begin(), results.end(), [](const RhythmMatch& a, const RhythmMatch& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.entityId < b.entityId;
    });
}
