// Played (not tapped) rhythms: a dynamic-programming beat tracker over an
// onset envelope, and a timing correction that moves each hit of a loop to
// the neighbouring grid position the rhythm network finds more plausible.
#include "rhythmsearch/MidiNow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNowListener.h"
#include "kit/PieceMapping.h"
#include "rhythmsearch/RhythmNetwork.h"
#include "database/HitPatternMaker.h"

namespace {

// Candidates past the sixth are never tried, so the order of the list decides which tempos get a
// chance.
constexpr size_t kMaxTempoCandidates = 6;
// Scales the squared logarithm of gap / period. A gap of exactly one period costs nothing, while
// half or double a period costs 680 * ln(2)^2, about 327, in the same units as the envelope values
// it is weighed against.
constexpr double kTightness = 680.0;
constexpr float kLaterFactor = 0.66f;   // an even hit moves later only when clearly better

// The network's outputs at the cells of the grid that hold a hit, summed.
float sumAtHits(const FloatRows& out, const FloatRows& grid, int lanes)
{
    float sum = 0.0f;
    // out has a single row with the grid laid out position after position, so with 8 lanes the
    // cell at position 3, lane 2 is output 26.
    for (size_t p = 0; p < grid.size(); ++p)
        for (int l = 0; l < lanes; ++l)
            if (grid[p][static_cast<size_t>(l)] != 0.0f)
                sum += out[0][p * static_cast<size_t>(lanes) + static_cast<size_t>(l)];
    return sum;
}

}  // namespace

// Runs one dynamic-programming pass per tempo and returns the frame indices of the best chain in
// ascending order. A frame's score is its own envelope value plus the best score of an earlier
// frame, reduced by how far the gap strays from the period. The result is empty when no tempo
// reaches a score above 0. The trace, when given, receives an entry for each candidate with a
// usable tempo, whether it wins or not.
std::vector<int32_t> trackBeats(const std::vector<float>& envelope, const TempoCandidates& candidates, float frameRate,
                                std::vector<BeatCandidateTrace>* trace)
{
    std::vector<int32_t> result;
    // No tempo can be measured against a frame rate that is not above 0.
    if (envelope.empty() || !(frameRate > 0.0f))
        return result;
    const int frames = static_cast<int>(envelope.size());
    float bestScore = 0.0f;
    for (size_t c = 0; c < candidates.size() && c < kMaxTempoCandidates; ++c) {
        const double tempo = candidates[c].value;
        if (!(tempo > 0.0) || !std::isfinite(tempo))
            continue;   // no period: the candidate is skipped
        // Frames per beat. At 100 frames per second and tempo 120 the period is 50, so a previous
        // beat is looked for from 100 down to 26 frames back: firstOffset is -100 and endOffset,
        // which is left out, is -25.
        const double period = double(frameRate) * 60.0 / tempo;
        const int firstOffset = static_cast<int>(std::floor(-2.0 * period));
        const int endOffset = -static_cast<int>(std::floor(period / 2.0));   // not included
        BeatCandidateTrace seen;
        seen.period = period;
        seen.firstOffset = firstOffset;
        seen.lastOffset = endOffset - 1;
        if (firstOffset >= endOffset) {
            if (trace)
                trace->push_back(seen);
            continue;
        }
        std::vector<double> penalty;
        for (int k = firstOffset; k < endOffset; ++k) {
            // k stays below endOffset, which is at most 0, so -k is at least 1 and the logarithm
            // is defined. The penalty depends only on the offset, so it is computed once here and
            // looked up by k - firstOffset for each frame.
            const double x = std::log(-double(k) / period);
            penalty.push_back(-kTightness * x * x);
        }
        // Starting from the envelope itself, a frame without a predecessor keeps its plain onset
        // value and the backlink -1, which marks the start of a chain.
        std::vector<float> score(envelope);
        std::vector<int32_t> backlink(envelope.size(), -1);
        // Frames before two periods link back too, as far as the envelope
        // reaches, so a chain can run down to a first beat at frame 0.
        for (int j = -endOffset + 1; j < frames; ++j) {
            double best = -std::numeric_limits<double>::infinity();
            int link = -1;
            for (int k = firstOffset; k < endOffset; ++k) {
                // k is negative, so from lies before j and its score is already final when it is
                // read. This is why the frames must be visited in ascending order.
                const int from = j + k;
                if (from < 0)
                    continue;
                const double value = double(score[static_cast<size_t>(from)]) + penalty[static_cast<size_t>(k - firstOffset)];
                if (value > best) {   // the earlier offset wins a tie
                    best = value;
                    link = from;
                }
            }
            // The loop starts where the shortest offset reaches frame 0, so some predecessor is
            // always in range. The link stays -1 only if no value compares above minus infinity,
            // as with NaN in the envelope.
            if (link < 0)
                continue;
            score[static_cast<size_t>(j)] = static_cast<float>(best + double(envelope[static_cast<size_t>(j)]));
            backlink[static_cast<size_t>(j)] = link;
        }
        // The chain ends at the frame with the highest score, wherever that is; among equal scores
        // the earliest frame stays.
        int end = 0;
        for (int j = 1; j < frames; ++j)
            if (score[static_cast<size_t>(j)] > score[static_cast<size_t>(end)])
                end = j;
        seen.score = score[static_cast<size_t>(end)];
        if (trace)
            trace->push_back(seen);
        // The comparison is strict and bestScore starts at 0, so on a tie the earlier candidate
        // keeps its chain.
        if (score[static_cast<size_t>(end)] > bestScore) {
            // The whole chain: the end frame and a first beat at frame 0 included.
            std::vector<int32_t> chain;
            // Each backlink points to a smaller frame, so the walk ends at the -1 of the first
            // beat. It collects the beats last to first, hence the reversal below.
            for (int32_t j = end; j >= 0; j = backlink[static_cast<size_t>(j)])
                chain.push_back(j);
            std::reverse(chain.begin(), chain.end());
            result = std::move(chain);
            bestScore = score[static_cast<size_t>(end)];
        }
    }
    return result;
}

// Kind 0 looks for a kick and kind 1 for a snare, kind 2 hands back count, and other kinds give
// -1. A mapping without pieces is tested first and gives 0 for every kind, including kind 2.
int findPieceIndexByExactName(int kind, const PieceMapping& vendor, int count)
{
    if (vendor.pieceCount() == 0)
        return 0;
    if (kind == 2)
        return count;
    const char* upper = kind == 0 ? "Kick" : kind == 1 ? "Snare" : nullptr;
    const char* lower = kind == 0 ? "kick" : kind == 1 ? "snare" : nullptr;
    if (!upper)
        return -1;
    // The first piece of either spelling.
    const int first = vendor.indexOfPieceByName(upper);
    const int second = vendor.indexOfPieceByName(lower);
    // A negative index means that spelling is absent. With "Kick" at 5 and "kick" at 2 the result
    // is 2; with neither present it is negative.
    return first < 0 ? second : second < 0 ? first : std::min(first, second);
}

// Moves the whole list so that its front note starts at x, keeping all distances, and returns the
// new start of the back note plus 0.1. Starts of 2.0 and 3.5 with x = 0 become 0.0 and 1.5, and
// 1.6 is returned. The list has to be in time order for front and back to be the first and last
// notes.
double shiftNotesToStart(NoteInfoList& notes, double x)
{
    if (notes.empty())
        return 0.0;
    const double shift = x - notes.front().start;
    for (MidiMessageInfo& note : notes) {
        // A negative end or release marks a time that is not set; shifting it could turn the mark
        // into a real time.
        note.start += shift;
        if (note.end >= 0.0)
            note.end += shift;
        if (note.release >= 0.0)
            note.release += shift;
    }
    return notes.back().start + 0.1;
}

// Rebuilds target from the hits between from and to. The number of rows in target sets how many
// positions are read, and each row must already have a column for every lane.
void MidiNow::fillGridFromWindow(const HitPatternMaker& hitPatterns, const MidiLoop& loop, const PieceMapping& vendor,
                                 double from, double to, FloatRows& target)
{
    // correctTiming passes the same grid for each bar, so the hits of the previous bar have to go
    // first.
    for (std::vector<float>& row : target)
        std::fill(row.begin(), row.end(), 0.0f);
    const int rows = static_cast<int>(target.size());
    for (size_t i = 0; i < vendor.pieceCount(); ++i) {
        const std::vector<std::string> strings = hitPatterns.makeHitPatterns(
            loop, vendor.getPiece(static_cast<int64_t>(i)), static_cast<float>(from), static_cast<float>(to));
        if (strings.empty())
            continue;
        const int lane = laneForPiece(vendor, static_cast<int>(i));
        for (int p = 0; p < rows; ++p) {
            // Several pieces can share a lane. The first piece with a nonzero digit fills the
            // cell, and later pieces leave it as it is.
            float& cell = target[static_cast<size_t>(p)][static_cast<size_t>(lane)];
            if (cell == 0.0f)
                cell = static_cast<float>(hitDigit(strings.front(), p));
        }
    }
}

// Moves the notes of one grid cell, found by bar, position and lane, toward target. A target equal
// to source is allowed and pulls the notes toward the exact time of their own position. A negative
// instrumentFilter lets every instrument through.
void MidiNow::moveNotesToPosition(MidiLoop& loop, int source, int lane, int target, double barStart,
                                  const PieceMapping& vendor, float strength, int instrumentFilter,
                                  MidiNowListener& listener)
{
    MidiNoteModel model;
    NoteInfoList notes;
    midiLoopToNoteInfos(model, notes, loop, false, true, -1.0f, true);
    bool moved = false;
    for (MidiMessageInfo& note : notes) {
        if (note.start < barStart || gridPosition(note.start, barStart) != source)
            continue;
        const int piece = vendor.indexOfPieceByNote(note.data1);
        if (piece < 0 || laneForPiece(vendor, piece) != lane)
            continue;
        if (instrumentFilter >= 0 && listener.instrumentOfNote(note.data1) != instrumentFilter)
            continue;
        // The target time is target / 8 beats after barStart, and strength is the part of the way
        // covered. With barStart 4, target 9, a note at 5.0 and strength 0.5, the target time is
        // 5.125 and the note goes to 5.0625. A target one past the last position simply falls at
        // the start of the next bar.
        const double shift = (target / double(kGridPositionsPerBeat) + barStart - note.start) * double(strength);
        note.start += shift;
        if (note.end >= 0.0)
            note.end += shift;
        if (note.release >= 0.0)
            note.release += shift;
        moved = true;
    }
    // The loop is rebuilt from the note list only if something moved; otherwise it is left
    // untouched.
    if (moved)
        noteInfosToMidiLoop(model, notes, {}, loop, true, loop.length, true, false);
}

// Walks the loop bar by bar and each bar's hits by ascending position. Each hit is rated where it
// stands, one position earlier and one later, and the loop is changed at once, so later decisions
// build on earlier moves.
void MidiNow::correctTiming(const HitPatternMaker& hitPatterns, MidiLoop& loop, const PieceMapping& vendor,
                            MidiNowListener& listener, float strength, int instrumentFilter, int noteFilter)
{
    if (!network.load(loop, false)) {
        logError("Timing correction: no rhythm network for %d/%d\n", int(loop.numerator), int(loop.denominator));
        return;
    }
    int numerator = loop.numerator;
    int denominator = loop.denominator;
    // load() chose its weights by the normalised meter, so the grid must use the same one. 7/8
    // gives 28 positions over 3.5 beats; 5/4 counts as 4/4 and is walked in bars of 4 beats with
    // 32 positions.
    normalizeMeter(numerator, denominator);
    const int positions = numerator * 32 / denominator;
    const double barLength = numerator * 4.0 / denominator;
    if (positions <= 0 || positions * kLanes > network.inputSize)
        return;
    int filterLane = -1;
    // The note only selects a lane, so other notes that share this lane are corrected too. A note
    // that belongs to no piece ends the call with the loop unchanged.
    if (noteFilter >= 0) {
        const int piece = vendor.indexOfPieceByNote(noteFilter);
        filterLane = piece >= 0 ? laneForPiece(vendor, piece) : -1;
        if (filterLane < 0)
            return;
    }
    FloatRows G(static_cast<size_t>(positions), std::vector<float>(kLanes, 0.0f));
    // A last bar that is only partly filled is included: 9 beats in 4/4 give bars at 0, 4 and 8.
    for (int n = 0; loop.length > n * barLength; ++n) {
        const double barStart = n * barLength;
        fillGridFromWindow(hitPatterns, loop, vendor, barStart, barStart + barLength, G);
        // Accepted moves within the bar go into L, while G stays as filled and decides which cells
        // are visited. A hit just moved from v to v + 1 is therefore not picked up a second time.
        FloatRows L = G;
        for (int v = 0; v < positions; ++v)
            for (int lane = 0; lane < kLanes; ++lane) {
                if (filterLane >= 0 && lane != filterLane)
                    continue;
                if (G[static_cast<size_t>(v)][static_cast<size_t>(lane)] == 0.0f)
                    continue;
                auto cell = [&](FloatRows& grid, int p) -> float& {
                    return grid[static_cast<size_t>(p)][static_cast<size_t>(lane)];
                };
                FloatRows out = network.reconstruct(L, positions, kLanes);
                if (out.empty())
                    return;
                // H and S0 rate the hit where it stands, E and earlierSum one position earlier, Q
                // and laterSum one later. The single value judges the hit itself and the sum
                // judges the whole bar around it. A side that cannot be tried keeps 0 and cannot
                // win, as the comparisons are strict and the outputs are not negative.
                const float H = out[0][static_cast<size_t>(v * kLanes + lane)];
                const float S0 = sumAtHits(out, L, kLanes);
                // One position earlier (never from position 1 to 0).
                float E = 0.0f, earlierSum = 0.0f;
                if (v >= 2 && cell(L, v - 1) == 0.0f) {
                    cell(L, v - 1) = 1.0f;
                    cell(L, v) = 0.0f;
                    FloatRows tried = network.reconstruct(L, positions, kLanes);
                    E = tried[0][static_cast<size_t>((v - 1) * kLanes + lane)];
                    earlierSum = sumAtHits(tried, L, kLanes);
                    // The trial is undone before the later side is tried, so both are compared
                    // with the same bar.
                    cell(L, v - 1) = 0.0f;
                    cell(L, v) = 1.0f;
                }
                // One position later, across the bar line from the last position.
                float Q = 0.0f, laterSum = 0.0f;
                bool crossing = false;
                if (v + 1 < positions && cell(L, v + 1) == 0.0f) {
                    cell(L, v + 1) = 1.0f;
                    cell(L, v) = 0.0f;
                    FloatRows tried = network.reconstruct(L, positions, kLanes);
                    Q = tried[0][static_cast<size_t>((v + 1) * kLanes + lane)];
                    laterSum = sumAtHits(tried, L, kLanes);
                    cell(L, v + 1) = 0.0f;
                    cell(L, v) = 1.0f;
                } else if (v == positions - 1 && cell(L, v) != 0.0f && loop.length >= barStart + barLength + 1.0 &&
                           v - kGridPositionsPerBeat >= 0) {
                    // The window one beat later: the hit stands at v - 8, the later place is v - 7.
                    FloatRows shifted(static_cast<size_t>(positions), std::vector<float>(kLanes, 0.0f));
                    fillGridFromWindow(hitPatterns, loop, vendor, barStart + 1.0, barStart + barLength + 1.0, shifted);
                    // In 4/4 the last position is 31, at beat 3.875 of the bar. In the window
                    // starting at beat 1 it stands at 23, and position 24 there is beat 4.0, the
                    // start of the next bar. The network can thus rate both places in one grid.
                    const int at = v - kGridPositionsPerBeat;
                    if (cell(shifted, at + 1) == 0.0f) {
                        cell(shifted, at + 1) = 1.0f;
                        cell(shifted, at) = 0.0f;
                        FloatRows tried = network.reconstruct(shifted, positions, kLanes);
                        Q = tried[0][static_cast<size_t>((at + 1) * kLanes + lane)];
                        laterSum = sumAtHits(tried, shifted, kLanes);
                        crossing = true;
                    }
                }
                // When neither side wins, target stays v and move stays true, so the notes are
                // still drawn toward their own grid position. Only a later place that is better
                // but not clearly so leaves them as played.
                int target = v;
                bool move = true;
                const bool laterWins =
                    crossing ? (Q > H && E < Q) : (S0 < laterSum && earlierSum < laterSum && Q > H && E < Q);
                // A crossing is decided by the single outputs alone, because its sum covers the
                // hits of another window than S0 does.
                if (laterWins) {
                    // Leaving an odd position for the even one after it needs no extra margin.
                    // From an even position with H = 0.5, Q must exceed about 0.76; at Q = 0.7 the
                    // product is 0.462 and the hit stays.
                    if (v % 2 == 1 || Q * kLaterFactor > H) {
                        target = v + 1;
                        // For a crossing, v + 1 would lie outside L. The next bar's grid is read
                        // from the loop after this move has been written to it.
                        if (!crossing) {
                            cell(L, v + 1) = 1.0f;
                            cell(L, v) = 0.0f;
                        }
                    } else {
                        move = false;
                    }
                } else if (S0 < earlierSum && earlierSum > laterSum && E > H && E > Q) {
                    cell(L, v - 1) = 1.0f;
                    cell(L, v) = 0.0f;
                    target = v - 1;
                }
                if (move)
                    moveNotesToPosition(loop, v, lane, target, barStart, vendor, strength, instrumentFilter, listener);
            }
    }
}
