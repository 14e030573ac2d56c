// Tapped rhythm clean-up: the tempo at which the taps make musical sense,
// proposed by an autocorrelation of the tap onsets and chosen by the rhythm
// network of the loop's meter, then the re-timing, the grid and the cut.
#include "rhythmsearch/MidiNow.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"

namespace {

constexpr double kDefaultTempo = 120.0;        // beats per minute
// Weight of every autocorrelation value that backs a peak's metre.
constexpr double kMetreWeight = 0.6;
// The resonance curve that favours tempos near 138 beats per minute:
// 19044 = 138^2; 362673920 is 138^4 as single precision holds it.
constexpr float kResonanceSquare = 19044.0f;
constexpr float kResonanceFourth = 362673920.0f;
constexpr float kResonanceDamping = 25.0f;
constexpr float kSlowestTempo = 65.0f;         // doubled below this
constexpr float kFastestTempo = 220.0f;        // halved above this

// Ascending by score, so the strongest candidate is at the back of a sorted list. Equal scores
// fall back to the value, which keeps the order the same from run to run.
bool candidateBefore(const TempoCandidate& a, const TempoCandidate& b)
{
    return a.score != b.score ? a.score < b.score : a.value < b.value;
}

// Sum of ac at lag, lag / f, lag / f^2 ... (index above 0) plus ac at
// lag f, lag f^2 ... (index below the lag count), weighted.
float metreScore(const std::vector<float>& ac, int lag, int factor)
{
    // The two walks split at the lag itself: the downward one counts it, the upward one starts a
    // factor higher, so it is added once. With lag 100 and factor 3 the downward walk reads 100,
    // 33, 11, 3 and 1. The lag must be above 0, since the upward walk would never leave 0.
    double down = 0.0;
    for (int i = lag; i > 0; i /= factor)
        down += ac[static_cast<size_t>(i)];
    double up = 0.0;
    for (long i = static_cast<long>(lag) * factor; i < kTempoLags; i *= factor)
        up += ac[static_cast<size_t>(i)];
    return static_cast<float>(kMetreWeight * down + kMetreWeight * up);
}

float resonanceWeight(float bpm)
{
    // The peak is very narrow: 138 gives about 0.2, while 120 gives about 0.00017. A small
    // distance from the centre can therefore outweigh a much better metre score.
    const float square = bpm * bpm;
    const float off = kResonanceSquare - square;
    return 1.0f / std::sqrt(off * off + kResonanceDamping) - 1.0f / std::sqrt(square * square + kResonanceFourth);
}

double usableTempo(double hostTempo)
{
    // The negated comparison also catches NaN. Later code divides by this tempo, so what leaves
    // here is finite and above 0.
    if (!(hostTempo > 0.0) || !std::isfinite(hostTempo))
    {
        logError("Tap clean-up: host tempo %f replaced by 120\n", hostTempo);
        return kDefaultTempo;
    }
    return hostTempo;
}

NoteInfoList notesOf(const MidiLoop& loop)
{
    MidiNoteModel model;
    NoteInfoList notes;
    midiLoopToNoteInfos(model, notes, loop, false, false, -1.0f, true);
    return notes;
}

// A note-on at every start and a note-off kTappedNoteLength later, all moved
// so that the first start is 0; starts and ends are beats already.
void insertTaps(MidiLoop& loop, const NoteInfoList& notes)
{
    if (notes.empty())
        return;
    // The first record is taken as the earliest; the others are placed relative to it. Recorded
    // note ends are ignored, as each tap gets the same fixed length.
    const double first = notes.front().start;
    for (const MidiMessageInfo& note : notes)
    {
        const double start = note.start - first;
        const int channel = note.channel();
        loop.insertEvent(start, 0x90 | channel, note.data1, note.data2);
        loop.insertEvent(start + kTappedNoteLength, 0x80 | channel, note.data1, 0);
    }
}

}  // namespace

// Besides returning the analysis, this converts the caller's notes in place from beats to seconds,
// which retimeTappedLoop relies on. Each early return leaves the candidate list empty; the first
// also leaves the notes in beats.
TapTempoAnalysis analyseTapTempo(NoteInfoList& notes, double hostTempo)
{
    TapTempoAnalysis out;
    if (notes.empty() || !(hostTempo > 0.0))
        return out;
    const double toSeconds = 60.0 / hostTempo;
    // Read before the loop below rescales the records, so it is still in beats and the length
    // formula multiplies it by toSeconds itself.
    const double lastStart = notes.back().start;
    for (MidiMessageInfo& note : notes)
    {
        note.start *= toSeconds;
        note.end *= toSeconds;
    }

    // Onset envelope up to the last tap.
    const long length = static_cast<long>(std::ceil(lastStart * kEnvelopeStepsPerSecond * toSeconds)) + 1;
    out.envelope.assign(static_cast<size_t>(std::max(length, 1L)), 0.0f);
    for (const MidiMessageInfo& note : notes)
    {
        long cell = static_cast<long>(std::floor(note.start * kEnvelopeStepsPerSecond));
        // Keeps a start before 0, or one later than the last record, inside the envelope. Taps
        // that share a cell add their velocities.
        cell = std::clamp(cell, 0L, static_cast<long>(out.envelope.size()) - 1);
        out.envelope[static_cast<size_t>(cell)] += static_cast<float>(note.data2);
    }

    // Autocorrelation over 2 s, the largest value 1.
    const long cells = static_cast<long>(out.envelope.size());
    std::vector<double> sums(kTempoLags, 0.0);
    double largest = 0.0;
    // Lags as long as the envelope or longer have no overlapping cells and keep the sum 0.
    for (long lag = 0; lag < kTempoLags && lag < cells; ++lag)
    {
        double sum = 0.0;
        for (long i = lag; i < cells; ++i)
            sum += static_cast<double>(out.envelope[static_cast<size_t>(i)]) * out.envelope[static_cast<size_t>(i - lag)];
        sums[static_cast<size_t>(lag)] = sum;
        largest = std::max(largest, sum);
    }
    // Lag 0 sums the squares of the envelope, so this happens only when every tap has velocity 0.
    // It also protects the division below.
    if (!(largest > 0.0))
        return out;
    out.autocorrelation.resize(kTempoLags);
    for (size_t i = 0; i < sums.size(); ++i)
        out.autocorrelation[i] = static_cast<float>(sums[i] / largest);
    const std::vector<float>& ac = out.autocorrelation;
    auto at = [&](int i) { return ac[static_cast<size_t>(i)]; };

    // Peaks: strict local maxima, and the second of two equal top values.
    for (int k = 2; k <= kTempoLags - 2; ++k)
    {
        bool peak = at(k - 1) > at(k) && at(k - 1) > at(k - 2);
        // Handles flat tops, which need a rise just before them. Values 0.1, 0.2, 0.5, 0.5, 0.3 at
        // lags 10 to 14 yield both 12 and 13 as peaks.
        if (!peak && k >= 3 && at(k) <= at(k - 1) && at(k - 1) != 0.0f)
            peak = (at(k + 1) < at(k) && at(k - 2) <= at(k - 1) && at(k - 3) < at(k - 2))
                   || (at(k) < at(k - 1) && at(k - 2) <= at(k - 1) && at(k - 3) < at(k - 2));
        if (peak)
            out.peakLags.push_back(k - 1);
    }
    if (out.peakLags.empty())
        return out;

    TempoCandidates duple;
    TempoCandidates triple;
    for (int lag : out.peakLags)
    {
        // The value field holds the lag for now and becomes beats per minute further down.
        duple.push_back({metreScore(ac, lag, 2), static_cast<float>(lag)});
        triple.push_back({metreScore(ac, lag, 3), static_cast<float>(lag)});
    }
    std::sort(duple.begin(), duple.end(), candidateBefore);
    std::sort(triple.begin(), triple.end(), candidateBefore);
    // Only the best score of each metre counts, before any tempo weighting; a tie stays duple.
    out.triple = !triple.empty() && triple.back().score > duple.back().score;
    TempoCandidates chosen = out.triple ? triple : duple;

    for (TempoCandidate& c : chosen)
    {
        // The lag is taken as the length of one beat: half a second gives 120.
        c.value = 60.0f / (c.value / static_cast<float>(kEnvelopeStepsPerSecond));
        c.score *= resonanceWeight(c.value);
    }
    std::sort(chosen.begin(), chosen.end(), candidateBefore);
    // Best first from here on. Folding comes after the ranking, so the weight applied to the
    // unfolded tempo; 50 becomes 100 and 240 becomes 120. It happens once, and two entries may end
    // up equal.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
    {
        TempoCandidate c = *it;
        if (c.value < kSlowestTempo)
            c.value *= 2.0f;
        else if (c.value > kFastestTempo)
            c.value *= 0.5f;
        out.candidates.push_back(c);
    }
    return out;
}

TempoCandidates MidiNow::estimateTempoCandidates(const HitPatternMaker* hitPatterns, NoteInfoList& notes,
                                                 const MidiLoop& loop, double hostTempo, const PieceMapping* vendor)
{
    TapTempoAnalysis analysis = analyseTapTempo(notes, hostTempo);
    chooseTempo(hitPatterns, analysis.candidates, loop, vendor, hostTempo);
    // The list is a member of a local object, so without the move it would be copied.
    return std::move(analysis.candidates);
}

// Narrows the list to one entry. If the network does not load, the list stays as it was, still
// best first.
void MidiNow::chooseTempo(const HitPatternMaker* hitPatterns, TempoCandidates& candidates, const MidiLoop& loop,
                          const PieceMapping* vendor, double hostTempo)
{
    if (!network.load(loop, false))
        return;
    int numerator = loop.numerator;
    int denominator = loop.denominator;
    normalizeMeter(numerator, denominator);
    // Four grid positions per quarter note over two bars: 32 for 4/4, 24 for 3/4.
    const int positions = std::min(numerator * 32 / denominator, kMaxGridPositions);

    int winner = -1;
    float best = 0.0f;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const float tempo = candidates[i].value;
        // Skipped candidates cannot win. If none is rated, the first one is kept at the end.
        if (tempo > kMaxRatedTempo || hitPatterns == nullptr || vendor == nullptr)
            continue;
        // Read afresh for each candidate because the scaling below changes the records. Beat 2 at
        // host tempo 120 is 1 second, which is beat 1.5 at 90.
        NoteInfoList notes = notesOf(loop);
        for (MidiMessageInfo& note : notes)
        {
            note.start = note.start * 60.0 / hostTempo * tempo / 60.0;
            note.end = note.end * 60.0 / hostTempo * tempo / 60.0;
        }
        MidiLoop retimed(numerator, denominator, 24, 8);
        insertTaps(retimed, notes);

        // Zeroed for each candidate so that no hits carry over from the previous one.
        grid.assign(static_cast<size_t>(positions), std::vector<float>(kLanes, 0.0f));
        fillGridFromHitStrings(*hitPatterns, retimed, *vendor, 0.0f);
        int hits = 0;
        for (const std::vector<float>& row : grid)
            hits += static_cast<int>(std::count(row.begin(), row.end(), 1.0f));
        // Without hits there is nothing to average, and the mean would divide by 0.
        if (hits == 0)
            continue;
        const FloatRows output = reconstructGrid();
        if (output.empty())
            continue;
        // Averages the network's output over the occupied cells only, so a candidate gains nothing
        // just by having more hits. The output row is flat, position by position, with kLanes
        // values each.
        double sum = 0.0;
        for (int p = 0; p < positions; ++p)
            for (int l = 0; l < kLanes; ++l)
                if (grid[static_cast<size_t>(p)][static_cast<size_t>(l)] == 1.0f)
                    sum += output[0][static_cast<size_t>(p * kLanes + l)];
        const float mean = static_cast<float>(sum / hits);
        // The first rated candidate always takes the lead; a later one needs a strictly higher
        // mean, so ties go to the better ranked.
        if (winner < 0 || mean > best)
        {
            winner = static_cast<int>(i);
            best = mean;
        }
    }

    if (candidates.empty())
        candidates = {{0.0f, static_cast<float>(kDefaultTempo)}};
    else
        candidates = {candidates[static_cast<size_t>(std::max(winner, 0))]};
}

void MidiNow::retimeTappedLoop(const HitPatternMaker* hitPatterns, MidiLoop& loop, double hostTempo,
                               const PieceMapping* vendor)
{
    NoteInfoList notes = notesOf(loop);
    if (notes.empty())
        return;
    const TempoCandidates candidates = estimateTempoCandidates(hitPatterns, notes, loop, hostTempo, vendor);
    if (!candidates.empty())
    {
        double tempo = candidates.front().value;
        // A tempo above the rated range can still arrive here when nothing was rated, and is
        // halved.
        if (tempo > kMaxRatedTempo)
            tempo *= 0.5;
        // The records hold seconds now: beats at the chosen tempo.
        for (MidiMessageInfo& note : notes)
        {
            // For example, 1.5 seconds at 100 beats per minute is beat 2.5.
            note.start *= tempo / 60.0;
            note.end *= tempo / 60.0;
        }
        // The length is put back after the rebuild, so re-timing the notes leaves it unchanged.
        // Clearing drops every event that notesOf did not return as a note.
        const double length = loop.length;
        loop.events.clear();
        insertTaps(loop, notes);
        loop.length = length;
    }
    // Runs even when no tempo was found; the notes then keep their original times before snapping.
    loop.quantize(kTappedGrid, 0, 127, -1, 0.0);
}

void MidiNow::cleanUpTappedLoop(const HitPatternMaker* hitPatterns, MidiLoop& loop, double hostTempo,
                                const PieceMapping* vendor)
{
    if (loop.events.empty())
        return;
    // The cut must follow, since re-timing moves events across the two-bar limit.
    retimeTappedLoop(hitPatterns, loop, usableTempo(hostTempo), vendor);
    // Two bars of the loop's meter (6 beats in 6/8), not twice the numerator.
    const double twoBars = loop.numerator * 8.0 / loop.denominator;
    // The limit itself is excluded: in 4/4 an event at beat 8 goes and one at 7.75 stays.
    loop.events.erase(std::remove_if(loop.events.begin(), loop.events.end(),
                                     [twoBars](const MidiMessage& e) { return e.time >= twoBars; }),
                      loop.events.end());
}
