/*
 * Turns the bars of a query loop into one hit-pattern string per instrument group and bar, and
 * lets the connection rank the stored grooves against them. The search builds the query first and
 * leaves the results untouched when it holds no patterns. Otherwise the matches are cut to the
 * limit while still in a list of their own, so rows already in the caller's results do not count
 * towards it.
 */
#include "RhythmSearch.h"

#include <algorithm>
#include <cmath>

#include "MidiLoop.h"
#include "PieceVendor.h"
#include "SQLMidiConnection.h"

RhythmQuery makeRhythmQuery(SQLMidiConnection& connection, const MidiLoop& queryLoop, const PieceVendor& vendor)
{
    RhythmQuery query;
    const int groups = static_cast<int>(vendor.pieceCount());
    for (int g = 0; g < groups; ++g)
    {
        const std::string& name = vendor.getPiece(g)->name();
        if (name.find("Kick") != std::string::npos)
            query.kickGroup = g;
        if (name.find("Snare") != std::string::npos)
            query.snareGroup = g;
    }
    if (groups == 0)
        return query;
    query.leadGroup = vendor.dominantPiece(queryLoop);

    const double bar = queryLoop.barLength();
    // The small subtraction keeps a rounding excess from adding a bar: length 8.0000001 with bars
    // of 4 gives 2, while 8.5 gives 3 and is clamped to 2. A bar length of zero gives 0, raised to
    // 1.
    const int loopBars = bar > 0.0 ? static_cast<int>(std::ceil(queryLoop.length / bar - 1e-6)) : 0;
    query.barCount = std::clamp(loopBars, 1, kMaxRhythmQueryBars);
    query.patterns.resize(static_cast<size_t>(groups));
    for (int g = 0; g < groups; ++g)
    {
        for (int b = 0; b < query.barCount; ++b)
        {
            const float start = static_cast<float>(b * bar);
            const std::vector<std::string> one =
                connection.makeHitPatterns(queryLoop, vendor, g, start, start + static_cast<float>(bar));
            query.patterns[static_cast<size_t>(g)].push_back(one.empty() ? std::string() : one.front());
        }
    }
    // The first group and bar exist here, since groups is above zero and barCount at least 1.
    query.compareLength = static_cast<float>(query.patterns[0][0].size());
    return query;
}

void searchGroovesByRhythm(SQLMidiConnection& connection, const MidiLoop& queryLoop, const PieceVendor& vendor,
                           const GrooveQuery& filter, std::vector<RhythmMatch>& results, int limit)
{
    const RhythmQuery query = makeRhythmQuery(connection, queryLoop, vendor);
    if (query.patterns.empty())
        return;
    std::vector<RhythmMatch> matches;
    connection.matchHitPatterns(query.compareLength, query.kickGroup, query.snareGroup, query.leadGroup,
                                query.patterns, query.barCount, filter, matches);
    if (limit >= 0 && matches.size() > static_cast<size_t>(limit))
        matches.resize(static_cast<size_t>(limit));
    results.insert(results.end(), matches.begin(), matches.end());
}
