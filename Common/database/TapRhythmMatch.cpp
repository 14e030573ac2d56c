/*
 * Ranks the stored rhythm patterns against one or more readings of a tapped rhythm. Each reading
 * that has hits becomes a PatternQuery of bit masks, the filter becomes one flag per stored row,
 * and the pattern index ranks the flagged rows against all the queries together. The results are
 * left untouched when no reading has patterns or an index is not available. They are emptied when
 * no query has a hit, when none of the required headers is a number or when the tempo range is
 * malformed.
 */
#include "database/TapRhythmMatch.h"

#include <algorithm>
#include <limits>

#include "database/GrooveIds.h"
#include "database/GrooveQueryIds.h"
#include "database/GrooveIndex.h"
#include "database/GrooveIndexSource.h"
#include "database/HitPattern.h"
#include "database/NumberText.h"
#include "foundation/Log.h"
#include "database/RhythmPatternIndex.h"

namespace groovedb {

namespace {

// The query of one reading: its taking-part pairs, the keys of equal
// distances and the reading's penalty.
PatternQuery patternQuery(const HitPatternReading& reading, double tempo, int64_t timeSigId)
{
    const float compareLength = reading.compareLength;
    const int kickGroup = reading.kickGroup;
    const int snareGroup = reading.snareGroup;
    const int leadGroup = reading.leadGroup;
    const std::vector<std::vector<std::string>>& patterns = reading.patterns;
    const int bars = std::clamp(reading.barCount, 0, 2);
    // The first bar of the first group sets the number of positions for the whole query;
    // matchRhythmReadings has checked that it exists. The shifts below need it to be at most 64.
    const int n = static_cast<int>(patterns[0][0].size());
    PatternQuery query;
    query.positions = n;
    query.positionMode = compareLength < static_cast<float>(n);
    // Counts the positions that begin before compareLength, which rounds a fraction up: of 16
    // positions, a length of 6.5 compares 7 and a length of 8 compares 8.
    while (query.compared < n && static_cast<float>(query.compared) < compareLength)
        ++query.compared;
    // A lead group other than kick and snare may be stood in for by the
    // groove's own lead group, and a groove led by another group pays for it.
    // A query without a lead group (-1) has nothing to differ from.
    query.leadGroup = leadGroup;
    query.leadIsOther = leadGroup >= 0 && leadGroup != kickGroup && leadGroup != snareGroup;
    query.snareGroup = snareGroup;
    // Counts the hits of all groups and bars, also those past the two bars and the compared
    // positions used below.
    for (const auto& groupBars : patterns)
    {
        for (const std::string& pattern : groupBars)
            query.totalHits += static_cast<float>(std::count(pattern.begin(), pattern.end(), '1'));
    }
    for (int b = 0; b < bars; ++b)
    {
        for (size_t g = 0; g < patterns.size(); ++g)
        {
            // Groups may have different numbers of bars; one that lacks this bar takes no part in
            // it.
            if (static_cast<size_t>(b) >= patterns[g].size())
                continue;
            const std::string& text = patterns[g][static_cast<size_t>(b)];
            const int64_t value = patternValue(text);
            // A group without hits in this bar gives no part. A reading left with no parts at all
            // is dropped by the caller.
            if (value == 0)
                continue;
            PatternPart part;
            part.bar = b;
            part.group = static_cast<int>(g);
            part.value = static_cast<uint64_t>(value);
            part.kickOrSnare = part.group == kickGroup || part.group == snareGroup;
            part.leadStandIn = part.group == leadGroup && query.leadIsOther;
            for (int i = 0; i < query.compared; ++i)
            {
                // A text shorter than the compared length is read as if filled up with "0".
                const char c = static_cast<size_t>(i) < text.size() ? text[static_cast<size_t>(i)] : '0';
                // The first position is the highest bit. With 16 positions "1000100010001000"
                // gives textBits 0x8888 when all are compared and 0x8800 when only the first 7
                // are. A character other than "0" and "1" is marked in oddPositions instead.
                const uint64_t bit = uint64_t {1} << (n - 1 - i);
                if (c == '1')
                    part.textBits |= bit;
                else if (c != '0')
                    part.oddPositions |= bit;
            }
            query.parts.push_back(part);
        }
    }
    // Equal distances go first to the grooves whose kick and snare differ
    // least from the bars as played, then by tempo.
    const bool take = !reading.takePatterns.empty() && !reading.takePatterns[0].empty();
    // Without take patterns the query's own patterns serve as the bars played, with the same limit
    // of two bars.
    const std::vector<std::vector<std::string>>& played = take ? reading.takePatterns : patterns;
    const int playedBars = take ? std::min<int>(2, static_cast<int>(played[0].size())) : bars;
    query.playedBars = playedBars;
    for (int b = 0; b < playedBars; ++b)
    {
        for (const int g : {kickGroup, snareGroup})
        {
            // A missing group (-1) or one beyond the pattern columns has nothing to be compared
            // with.
            if (g < 0 || g >= kPatternGroupColumns)
                continue;
            const auto key = static_cast<uint8_t>(b * kPatternKeyBar + g);
            // When kick and snare are the same group, the second turn finds the first one's key
            // and adds nothing, so the group does not count twice.
            const bool known = std::any_of(query.take.begin(), query.take.end(),
                                           [key](const TakePattern& t) { return t.key == key; });
            // A group the query leaves out has no hit.
            const auto group = static_cast<size_t>(g);
            const auto bar = static_cast<size_t>(b);
            const int64_t value =
                group < played.size() && bar < played[group].size() ? patternValue(played[group][bar]) : 0;
            if (!known)
                query.take.push_back({key, static_cast<uint64_t>(value)});
        }
    }
    query.tempo = tempo;
    query.timeSigId = timeSigId;
    query.penalty = reading.penalty;
    return query;
}

}  // namespace

void matchRhythmReadings(GrooveIndexSource& indexes, std::vector<HitPatternReading> readings, GrooveQuery filter,
                         std::vector<RhythmMatch>& results, size_t maxResults)
{
    // NaN stands for a filter without a usable tempo, since 0 would look like a real one.
    double tempo = std::numeric_limits<double>::quiet_NaN();
    {
        double value = 0.0;
        if (finiteNumber(filter.tempo, value))
            tempo = value;
    }
    // The song's time signature, when the filter names one by its id.
    int64_t timeSigId = -1;
    // Set back to -1, so a failed parse leaves no partial value behind.
    if (!parseDecimalId(filter.timeSigId, timeSigId))
        timeSigId = -1;
    bool anyReading = false;
    std::vector<PatternQuery> queries;
    for (HitPatternReading& reading : readings)
    {
        // patternQuery reads the first bar of the first group without a check, so a reading
        // without one must be skipped here.
        if (reading.patterns.empty() || reading.patterns[0].empty())
            continue;
        anyReading = true;
        if (reading.patterns.size() > static_cast<size_t>(kPatternGroupColumns))
        {
            logError("Tap-rhythm query of %zu groups: groups above %d have no pattern columns and are ignored\n",
                     reading.patterns.size(), kPatternGroupColumns - 1);
            // Cut before the query is built, so the hits of the ignored groups do not enter
            // totalHits either.
            reading.patterns.resize(kPatternGroupColumns);
        }
        PatternQuery query = patternQuery(reading, tempo, timeSigId);
        if (!query.parts.empty())
            queries.push_back(std::move(query));
    }
    // No usable reading keeps the caller's earlier results, whereas readings without a single hit
    // clear them below.
    if (!anyReading)
        return;
    // Nothing to compare: every groove would score alike.
    if (queries.empty())
    {
        results.clear();
        return;
    }

    // The filter: the full-text match when it has ids, favourites, headers
    // in and out, the tempo range.
    // Ids that are no numbers leave the match text "all": still a match.
    const bool fullText = !hasNoFilterIds(filter);
    // This moves the filter away: the tempo, the time signature and fullText must be read before
    // it, and everything after it reads checked.
    const GrooveQuery checked = checkedFilterIds(std::move(filter));
    std::vector<int64_t> headers;
    if (!checked.headerIds.empty())
    {
        for (const std::string& id : decimalIds(checked.headerIds, "header"))
            headers.push_back(std::stoll(id));
        // Required headers of which none is a number can match no groove. Excluded headers that
        // are no numbers simply exclude nothing.
        if (headers.empty())
        {
            results.clear();
            return;
        }
    }
    std::vector<int64_t> excludedHeaders;
    for (const std::string& id : decimalIds(checked.excludedHeaderIds, "header"))
        excludedHeaders.push_back(std::stoll(id));
    int64_t minTempo = 0;
    int64_t maxTempo = 0;
    // With only one end given, no tempo range is applied to the rows below.
    const bool tempoRange = !checked.minTempo.empty() && !checked.maxTempo.empty();
    if (tempoRange && (!wholeNumber(checked.minTempo, minTempo) || !wholeNumber(checked.maxTempo, maxTempo)))
    {
        logError("Tempo range '%s' to '%s' is not two integers: no results\n", checked.minTempo.c_str(),
                 checked.maxTempo.c_str());
        results.clear();
        return;
    }

    // The shared pointers keep both indexes alive until the ranking is done.
    const std::shared_ptr<const RhythmPatternIndex> stored = indexes.rhythmPatternIndex();
    if (!stored)
        return;
    const bool needsGrooves = fullText || checked.favoritesOnly || !headers.empty() || !excludedHeaders.empty()
                              || tempoRange;
    std::shared_ptr<const GrooveIndex> grooves;
    std::vector<uint8_t> matched;
    // The groove index is asked for only when a condition needs it; without one, every stored row
    // is allowed.
    if (needsGrooves)
    {
        grooves = indexes.grooveIndex();
        if (!grooves)
            return;
        if (fullText)
            matched = grooves->matchingDocuments(grooves->compile(checked, 9));
    }
    // Rows start as not allowed, so each continue in the loop below that comes before the flag is
    // set leaves its row out.
    std::vector<uint8_t> allowed(stored->rowCount(), 0);
    size_t at = 0;
    for (size_t row = 0; row < stored->rowCount(); ++row)
    {
        if (!needsGrooves)
        {
            allowed[row] = 1;
            continue;
        }
        // Both lists ascend by id.
        const int64_t id = stored->ids()[row];
        const std::vector<int64_t>& ids = grooves->ids();
        // The place in the groove list only moves forward, so both lists are walked once. With
        // stored ids 2, 5, 9 and groove ids 2, 3, 9, row 5 stops at 9 and is left out, and row 9
        // then matches at that same place. This relies on the ascending order of both lists.
        while (at < ids.size() && ids[at] < id)
            ++at;
        if (at == ids.size() || ids[at] != id)
            continue;
        if (fullText && !grooves->grooveMatches(at, matched))
            continue;
        if (checked.favoritesOnly && !grooves->isFavorite(at))
            continue;
        if (tempoRange && !grooves->tempoWithin(at, minTempo, maxTempo))
            continue;
        int64_t header = 0;
        // A header that cannot be read as a number fails a list of required headers but passes a
        // list of excluded ones. With header 7 excluded, 7 and NULL are left out, while 5 and an
        // unreadable value stay.
        const bool known = grooves->headerId(at, header);
        if (!headers.empty() && (!known || std::find(headers.begin(), headers.end(), header) == headers.end()))
            continue;
        // NULL is in no list and out of none; any other value is out.
        if (!excludedHeaders.empty()
            && (grooves->headerIsNull(at)
                || (known && std::find(excludedHeaders.begin(), excludedHeaders.end(), header)
                                 != excludedHeaders.end())))
            continue;
        allowed[row] = 1;
    }
    // All the queries are ranked in one call, so the limit of maxResults covers the readings
    // together and not each of them.
    results = stored->rank(queries, allowed, maxResults);
}

}  // namespace groovedb
