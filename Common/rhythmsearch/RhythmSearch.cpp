/*
 * Searches for grooves whose rhythm is close to that of a played or tapped loop. makeRhythmQuery
 * cuts the loop, or a block of it, into hit strings per piece and bar, and trims them to the bars
 * worth comparing. Played loops are matched as one reading; tapped ones as several, each turned by
 * a small shift inside the loop to allow for a start that came late or early. GrooveRhythmLookup
 * does the matching and receives the results list. A query without any bars leaves that list as it
 * was, while one with bars but no hits empties it.
 */
#include "rhythmsearch/RhythmSearch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "database/HitPatternMaker.h"
#include "foundation/Log.h"
#include "midi/LoopContainer.h"
#include "midi/MidiLoop.h"
#include "kit/PieceVendor.h"
#include "database/GrooveRhythmLookup.h"

namespace {

// Matches the word anywhere in the name and with its exact case. When several pieces contain it
// the last one wins; -1 means none does.
int lastPieceNamed(const PieceVendor& vendor, const std::string& word)
{
    int found = -1;
    for (size_t i = 0; i < vendor.pieceCount(); ++i)
    {
        if (vendor.getPiece(static_cast<int64_t>(i))->name().find(word) != std::string::npos)
            found = static_cast<int>(i);
    }
    return found;
}

bool barHasHits(const std::vector<std::vector<std::string>>& patterns, size_t bar)
{
    // A piece with fewer bars counts as silent in the missing ones.
    return std::any_of(patterns.begin(), patterns.end(), [bar](const std::vector<std::string>& bars) {
        return bar < bars.size() && bars[bar].find('1') != std::string::npos;
    });
}

// Keeps bars [from, to) of every piece.
void keepBars(std::vector<std::vector<std::string>>& patterns, size_t from, size_t to)
{
    for (std::vector<std::string>& bars : patterns)
    {
        // Both ends are cut to the bars present, so asking for two bars starting at the last one
        // keeps just that one.
        const size_t end = std::min(to, bars.size());
        const size_t begin = std::min(from, end);
        bars = std::vector<std::string>(bars.begin() + static_cast<std::ptrdiff_t>(begin),
                                        bars.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

// A copy of the loop with its events turned by shift beats inside the
// window [start, start + period): what moves past one end comes in at the
// other, as the tap recorder's loop wraps its taps.
std::unique_ptr<MidiLoop> rotatedLoop(const MidiLoop& loop, double start, double period, double shift)
{
    auto rotated = std::make_unique<MidiLoop>(loop.numerator, loop.denominator);
    rotated->copyFrom(loop);
    for (MidiMessage& event : rotated->events)
    {
        // Events outside the window stay where they are.
        if (event.time < start || event.time >= start + period)
            continue;
        // One correction by period is enough as long as the shift is smaller than the period. In a
        // window from 0 to 4, a tap at 3.9 shifted by 0.25 reaches 4.15 and comes back in at 0.15.
        double time = event.time + shift;
        if (time < start)
            time += period;
        else if (time >= start + period)
            time -= period;
        event.time = time;
    }
    // Events that wrapped round are now out of time order, so the list is sorted again.
    rotated->sortEvents();
    return rotated;
}

void matchQuery(GrooveRhythmLookup& connection, const MidiLoop& loop, const PieceVendor& vendor,
                const LoopContainer* block, bool tapped, GrooveQuery filter, std::vector<RhythmMatch>& results,
                size_t most)
{
    RhythmQuery query = makeRhythmQuery(HitPatternMaker(connection.helper()), loop, vendor, block, tapped);
    // No bars means there was nothing to search with, so the caller keeps its earlier results;
    // bars without hits are a valid query that matches nothing and clear them.
    if (query.patterns.empty() || query.patterns[0].empty())
        return;
    if (!query.hasHits())
    {
        results.clear();
        return;
    }
    std::vector<HitPatternReading> readings(1);
    readings[0] = {query.compareLength, query.kickPiece, query.snarePiece, query.powerHandPiece,
                   std::move(query.patterns), query.barCount, 0.0f, std::move(query.takePatterns)};
    connection.matchHitPatternReadings(std::move(readings), std::move(filter), results, most);
}

}  // namespace

bool RhythmQuery::hasHits() const
{
    for (int b = 0; b < barCount; ++b)
    {
        if (barHasHits(patterns, static_cast<size_t>(b)))
            return true;
    }
    return false;
}

// The indices in patterns are the vendor's piece index and then the bar. Returning early with
// empty patterns is how a query without bars is reported; callers test for that before using it.
RhythmQuery makeRhythmQuery(const HitPatternMaker& hitPatterns, const MidiLoop& queryLoop, const PieceVendor& vendor,
                            const LoopContainer* block, bool tapped)
{
    RhythmQuery query;
    const double rounded = queryLoop.getRoundedLength();
    double start = 0.0;
    double end = rounded;
    double length = rounded;
    if (block != nullptr)
    {
        // Block positions less the offset are times inside the loop, the scale on which the bars
        // are counted.
        end = block->getEndPosition() - block->Offset;
        start = block->getStartPosition() - block->Offset;
        length = block->getLength();
    }
    query.kickPiece = lastPieceNamed(vendor, "Kick");
    query.snarePiece = lastPieceNamed(vendor, "Snare");
    query.powerHandPiece = vendor.dominantPiece(queryLoop);

    const double bar = queryLoop.barLength();
    if (!(bar > 0.0))
    {
        logError("Rhythm query in a %d/%d loop: no bars to search\n", queryLoop.numerator, queryLoop.denominator);
        return query;
    }
    for (size_t i = 0; i < vendor.pieceCount(); ++i)
    {
        std::vector<std::string> bars;
        // Bars are counted from the loop's start, and each bar the window touches is taken whole.
        // With 4-beat bars and a block from 6 to 12, bars 1 and 2 are taken, covering 4 to 12.
        for (int k = 0; k * bar < end; ++k)
        {
            if ((k + 1) * bar > start)
            {
                const float from = static_cast<float>(k * bar);
                const float to = static_cast<float>((k + 1) * bar);
                std::vector<std::string> hits =
                    hitPatterns.makeHitPatterns(queryLoop, vendor.getPiece(static_cast<int64_t>(i)), from, to);
                // A bar without a pattern still gets an empty string, so a bar has the same index
                // in every piece.
                bars.push_back(hits.empty() ? std::string() : std::move(hits.front()));
            }
            // Stops at the loop's rounded length even if the block reaches further.
            if ((k + 1) * bar >= rounded)
                break;
        }
        if (bars.empty())
            return query;   // the window holds no bar, for every piece alike
        query.patterns.push_back(std::move(bars));
    }
    if (query.patterns.empty())
        return query;

    // Trimming, bar by bar.
    const size_t b = query.patterns[0].size();
    for (size_t o = 0; o < b; ++o)
    {
        const bool hits = barHasHits(query.patterns, o);
        // With three or more bars the query is always cut to its first bar with hits. Two bars are
        // cut only if they are equal in every piece; otherwise both stay. A single bar has nothing
        // to cut.
        bool repeat = b >= 2;
        if (b == 2)
        {
            repeat = std::all_of(query.patterns.begin(), query.patterns.end(),
                                 [](const std::vector<std::string>& bars) { return bars[0] == bars[1]; });
        }
        if (!hits && tapped)
        {
            // Taps end at the first silent bar. If that is bar 0 nothing is left, and the query
            // counts as having no bars.
            keepBars(query.patterns, 0, o);
            break;
        }
        if (hits && repeat)
        {
            // The first bar that has hits: earlier bars are silent (and the
            // query not tapped), and would leave nothing to compare. The
            // bars as played still order equal distances.
            query.takePatterns = query.patterns;
            keepBars(query.takePatterns, o, o + 2);
            keepBars(query.patterns, o, o + 1);
            query.firstBar = static_cast<int>(o);
            break;
        }
    }

    const size_t kept = query.patterns[0].size();
    if (kept >= 2)
    {
        query.barCount = kMaxRhythmQueryBars;
        query.compareLength = kDefaultCompareLength;
    }
    else if (kept == 1)
    {
        query.barCount = 1;
        // Shortens the comparison to the part of the bar the window covers: 2 beats of a 4-beat
        // bar with a string of 32 compare 16 characters.
        query.compareLength = static_cast<float>(length / bar) * static_cast<float>(query.patterns[0][0].size());
    }
    else
    {
        query.barCount = 0;
        query.compareLength = kDefaultCompareLength;
    }
    return query;
}

void searchGroovesByRhythm(GrooveRhythmLookup& connection, const MidiLoop* queryLoop, const PieceVendor& vendor,
                           const LoopContainer* block, bool tapped, GrooveQuery filter,
                           std::vector<RhythmMatch>& results, int limit)
{
    if (queryLoop == nullptr || queryLoop->events.empty())
        return;
    // A negative limit stands for the default maximum; 0 is passed on as given.
    const size_t most = limit >= 0 ? static_cast<size_t>(limit) : GrooveRhythmLookup::kMaxRhythmMatches;
    const double bar = queryLoop->barLength();
    if (!tapped || !(bar > 0.0))
    {
        matchQuery(connection, *queryLoop, vendor, block, tapped, std::move(filter), results, most);
        return;
    }

    // Taps as recorded, then turned by the shifts of a start a little late
    // or early; each groove keeps its nearest reading, a turned one with a
    // penalty, so that a groove matching the taps as recorded comes first.
    double start = 0.0;
    double end = queryLoop->getRoundedLength();
    if (block != nullptr)
    {
        start = block->getStartPosition() - block->Offset;
        end = block->getEndPosition() - block->Offset;
    }
    // The window is rounded up to whole bars, at least one, so taps wrap at a bar line: 7.2 beats
    // in 4/4 give a period of 8. The small subtraction keeps rounding noise just above a whole
    // number of bars from adding another.
    const double period = std::max(1.0, std::ceil((end - start) / bar - 1e-9)) * bar;
    const HitPatternMaker hitPatterns(connection.helper());
    std::vector<HitPatternReading> readings;
    bool anyHits = false;
    for (const double shift : kTapShifts)
    {
        // The unshifted reading uses the loop itself, so no copy is made for it.
        const std::unique_ptr<MidiLoop> turned =
            shift == 0.0 ? nullptr : rotatedLoop(*queryLoop, start, period, shift);
        RhythmQuery query = makeRhythmQuery(hitPatterns, turned ? *turned : *queryLoop, vendor, block, tapped);
        // A reading without bars adds nothing; one without hits matches
        // nothing.
        if (query.patterns.empty() || query.patterns[0].empty())
            continue;
        if (!query.hasHits())
        {
            // An empty reading records that bars existed but held no hits. Without it, such taps
            // would look like a query with no bars, and old results would stay in the list instead
            // of being cleared.
            readings.push_back({});
            continue;
        }
        anyHits = true;
        readings.push_back({query.compareLength, query.kickPiece, query.snarePiece, query.powerHandPiece,
                            std::move(query.patterns), query.barCount, shift == 0.0 ? 0.0f : kTapShiftPenalty,
                            std::move(query.takePatterns)});
    }
    // No shift gave any bars, so the results are left as they were.
    if (readings.empty())
        return;
    if (!anyHits)
    {
        results.clear();
        return;
    }
    // Readings without hits were only marks.
    readings.erase(std::remove_if(readings.begin(), readings.end(),
                                  [](const HitPatternReading& r) { return r.patterns.empty(); }),
                   readings.end());
    connection.matchHitPatternReadings(std::move(readings), std::move(filter), results, most);
}
