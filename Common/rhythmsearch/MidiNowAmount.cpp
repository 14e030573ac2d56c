// More/Less editing of one instrument of a song block, and whether an
// instrument still has room for another hit. Both read one bar at a time
// into the engine's grid; the network chooses among the positions that the
// instrument's rules rank and allow.
#include "rhythmsearch/MidiNow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "foundation/Log.h"
#include "midi/Accent.h"
#include "midi/DrumBlockAmounts.h"
#include "midi/DrumBlockMoreLess.h"
#include "midi/DrumBlockQuery.h"
#include "midi/KitPieceTransform.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNowListener.h"
#include "kit/PieceParser.h"
#include "kit/PieceMapping.h"

namespace {

constexpr double kAmountStep = 0.001;
// A hit played slightly ahead of a bar line belongs to the bar it leads into, so the counting
// windows of inner bars are shifted back by this much.
constexpr double kCountEdge = 0.06;        // beats: per-bar counts start this early
constexpr double kHitLength = 0.0625;      // beats from an added note-on to its note-off
// Compared with the distance from a note to the grid point after it; a smaller lead is not treated
// as early.
constexpr double kEarlySnare = 0.03;       // beats before its grid point: a dragged snare
constexpr int kLowVelocity = 70;
constexpr int kSnareLane = 4;
constexpr int kKickLane = 6;
constexpr int kHatLane = 0;
constexpr int kPedalLane = 1;
constexpr int kRideLane = 2;
constexpr int kOtherLane = 7;
// Added hits whose network output is at or below this take their velocity from the playing alone,
// except on the snare.
constexpr float kQuietScore = 0.2f;
constexpr const char* kPedalName = "Hi-Hat Pedal";

// Snare ghost-note factors of the even positions 0 ... 30.
constexpr std::array<double, 16> kGhostFactor {0.38, 0.39, 0.40, 0.41, 0.38, 0.41, 0.42, 0.43,
                                               0.41, 0.40, 0.40, 0.42, 0.39, 0.41, 0.42, 0.42};

// The grid estimate of the loop moves in a triplet grid.
bool hasTripletFeel(const MidiLoop& loop)
{
    // The grid is in beats. A grid of 1/6 gives 2 twelfths and 1.33 eighths, so it is a triplet;
    // 1/4 gives 3 and 2, whole in both, so it is straight. The tolerance absorbs floating-point
    // error in the two products.
    const double grid = loop.detectGrid(0, 127, -1, 0.6);
    if (grid <= 0.0)
        return false;
    const double twelfths = grid * 12.0;
    const double thirtySeconds = grid * 8.0;
    return std::fabs(twelfths - std::round(twelfths)) < 1e-6 && std::fabs(thirtySeconds - std::round(thirtySeconds)) > 1e-6;
}

// The block's leading instrument (its power hand), -1 without one.
int leadingInstrumentOf(const DrumBlockMoreLess& block, MidiNowListener& listener)
{
    // The first transform names the leading instrument. Its replacement note counts before the
    // groove note because a replacement, when set, is what the hand is moved to; a note of 0 or
    // less leaves the block without a leader.
    const std::vector<KitPieceTransform>& transforms = block.getTransforms();
    if (transforms.empty())
        return -1;
    const KitPieceTransform& lead = transforms.front();
    const int note = lead.replacementNote > 0 ? lead.replacementNote : lead.grooveNote;
    return note > 0 ? listener.instrumentOfNote(note) : -1;
}

bool cellHit(const FloatRows& grid, int position, int lane)
{
    // Positions outside the grid read as empty, so callers may pass fixed positions such as 8 or
    // 24 for short bars. The lane is not checked and must be within the row.
    return position >= 0 && static_cast<size_t>(position) < grid.size() &&
           grid[static_cast<size_t>(position)][static_cast<size_t>(lane)] > 0.0f;
}

// What the rules need to know of the instrument.
struct InstrumentKind
{
    bool kick = false, snare = false, tom = false, cymbal = false, hiHat = false, pedal = false, leading = false;
    int lane = kOtherLane;
};

// The mask rules that changeAmount and isInstrumentFull share (rules 1, 3,
// 7, 8 and 9 of the levels, their mask parts only).
void applyMaskRules(const InstrumentKind& kind, const FloatRows& grid, bool adding, std::vector<bool>& mask)
{
    // The order matters: a later rule overrides an earlier one. A cymbal on the last lane first
    // loses its odd positions and then gets them back, and a pedal piece that also counts as a
    // hi-hat ends with every position open.
    const int n = static_cast<int>(mask.size());
    if (kind.kick)
        std::fill(mask.begin(), mask.end(), true);
    if (kind.cymbal && !kind.leading && adding)
        for (int p = 1; p < n; p += 2)
            if (!cellHit(grid, p, kKickLane))
                mask[static_cast<size_t>(p)] = false;
    if (kind.lane == kOtherLane)
        std::fill(mask.begin(), mask.end(), true);
    if (kind.hiHat)
        for (int p = 0; p < n; ++p)
            if (cellHit(grid, p, kHatLane) || cellHit(grid, p, kPedalLane))
                mask[static_cast<size_t>(p)] = false;
    if (kind.pedal)
        std::fill(mask.begin(), mask.end(), true);
}

InstrumentKind kindOf(int instrument, int piece, const PieceMapping& vendor, MidiNowListener& listener,
                      int leadingInstrument)
{
    // The piece may be -1. The instrument then gets the last lane and no pedal rule, while the
    // name tests still run on the instrument itself.
    InstrumentKind kind;
    kind.kick = isKickInstrument(instrument, listener, vendor);
    kind.snare = isSnareInstrument(instrument, listener, vendor);
    kind.tom = isTomInstrument(instrument, listener, vendor);
    kind.cymbal = isCymbalInstrument(instrument, listener, vendor);
    kind.hiHat = isHiHatInstrument(instrument, listener, vendor);
    const PieceParser* parser = piece >= 0 ? vendor.getPiece(piece) : nullptr;
    kind.pedal = parser && parser->name() == kPedalName;
    kind.leading = instrument >= 0 && instrument == leadingInstrument;
    kind.lane = piece >= 0 ? laneForPiece(vendor, piece) : kOtherLane;
    return kind;
}

// The window of a bar inside the selection: first and last position.
void clipBar(double barStart, double barLength, double selectionStart, double selectionEnd, int positions, int& first,
             int& last)
{
    // Both ends are included. The modulo turns a selection start in beats into a position within
    // its bar, which works because bars start at multiples of their length: with 32 positions per
    // bar, a start at beat 6 gives 48 % 32 = 16. A selection ending at beat 6 in the bar from 4
    // gives last = 15.
    first = 0;
    last = positions - 1;
    const int barPositions = static_cast<int>(std::lround(barLength * kGridPositionsPerBeat));
    if (selectionStart > barStart && barPositions > 0)
        first = static_cast<int>(std::lround(selectionStart * kGridPositionsPerBeat)) % barPositions;
    if (selectionEnd < barStart + barLength)
        last = static_cast<int>(std::lround((selectionEnd - barStart) * kGridPositionsPerBeat)) - 1;
    last = std::min(last, positions - 1);
}

}  // namespace

bool differsFromAmount(double oldAmount, double newAmount)
{
    // The limit sits just under one step of 0.001, so two amounts a single step apart still differ
    // when rounding error makes the gap slightly smaller.
    return std::fabs(oldAmount - newAmount) >= 0.00099;
}

int MidiNow::randomBelow(int n)
{
    // The distribution needs a range that is not empty, so 0 or a negative n answers 0 without
    // drawing a number.
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}

// Spreads a change over the bars of a cymbal that plays at most once per bar, so that one step of
// the amount touches the least or most important bars first instead of all of them. The counts are
// those before the edit, T is the bar's plain target and x its index in the counts. Denser
// cymbals, and an index outside the counts, get T back unchanged.
int MidiNow::adjustCymbalTarget(const std::vector<int>& c, int T, int x)
{
    const int n = static_cast<int>(c.size());
    if (n == 0 || x < 0 || x >= n)
        return T;
    const int half = n / 2;
    const int quarter = n / 4;
    // sub and lim grow with the number of tiers of bars: the first bar, multiples of half and
    // multiples of a quarter. They are used while the cymbal has no hits at all.
    const int sub = half < 2 ? 1 : half < 4 ? 2 : 3;
    const int lim = half < 2 ? 2 : half < 4 ? 3 : 4;
    const int mn = *std::min_element(c.begin(), c.end());
    const int mx = *std::max_element(c.begin(), c.end());
    const int item = c[static_cast<size_t>(x)];
    auto divides = [](int a, int b) { return b > 0 && a % b == 0; };

    if (T < item) {
        // Removing: a sparse cymbal keeps its structural bars.
        if (!(n >= 4 && mn < 2 && mx == 1))
            return T;
        const int r = T <= -21 ? T : 0;
        // k is the number of tiers that must be emptied before the first bar gives up its hit: one
        // for the middle bar, one more for hits in bars other than the first and the middle.
        int k = half >= 2 && c[static_cast<size_t>(half)] != 0 ? 1 : 0;
        bool busy = false;
        for (int j = 1; j < n; ++j)
            if (j != half && c[static_cast<size_t>(j)] != 0)
                busy = true;
        if (busy)
            k += 1;
        // With counts 1 0 1 0, k is 1. One step down gives T = 0 and the first bar keeps its hit
        // (result 1) while the middle bar loses its own; two steps give T = -1 and the result T +
        // k = 0 clears it.
        if (x == 0)
            return c[0] != 0 ? (k < std::abs(T - item) ? T + k : 1) : T;
        // The middle bar goes at once when no lesser bar has a hit. Otherwise it holds its hit for
        // one step, during which the lesser bars are cleared.
        if (divides(x, half) && item != 0)
            return !busy ? r : (T - item < -1 ? r : 1);
        return T;
    }
    if (mx == 0) {
        // Adding to a cymbal that plays nowhere yet: the structural bars get one.
        const int diff = T - item;
        // With four silent bars, one step gives a hit to the first bar, two steps also to the
        // third, three steps to all four. A fourth step exceeds lim = 3, and T - sub = 2 then asks
        // for two in every bar.
        const int m = x == 0 ? 1 : divides(x, half) ? 2 : divides(x, quarter) ? 3 : 0;
        if (m > 0 && diff >= m && diff <= lim)
            return item + 1;
        return T - sub;
    }
    if (!(n >= 4 && mn == 0 && mx == 1))
        return T;
    // f counts the tiers that still lack a hit: the first bar, the middle bar and the quarter
    // bars, the last counted once however many are empty. These are the steps spent on filling
    // tiers before the bars grow together.
    int f = 0;
    if (c[0] == 0)
        ++f;
    if (half > 1 && c[static_cast<size_t>(half)] == 0)
        ++f;
    if (quarter >= 2) {
        for (int j = 1; j < n; ++j)
            if (j != half && divides(j, quarter) && c[static_cast<size_t>(j)] == 0) {
                ++f;
                break;
            }
    }
    int result;
    if (x == 0) {
        result = c[0] == 0 && T - item <= f ? 1 : T - f;
    } else if (divides(x, half) && item == 0) {
        // While the first bar is silent it takes the first step, so the middle bar waits with 0.
        // Once f steps or more are not exceeded, the middle bar gets its single hit.
        if (c[0] == 0 && T < 2)
            result = 0;
        else if (f < T)
            result = T - f;
        else
            return 1;   // returned as it is
    } else if (divides(x, quarter) && item == 0 && f >= T) {
        result = c[0] == 0 || (half > 1 && c[static_cast<size_t>(half)] == 0) ? T - 1 : T;
    } else {
        result = T - f;
    }
    // changeAmount later subtracts how far the bar lies above the emptiest one. The minimum is 0
    // here, so that difference equals item; adding it now cancels the subtraction. With counts 1 0
    // 0 0 and T = 3 the first bar gets 2 + 1 = 3, which ends as 2.
    if (result > item && f != 0 && item > 0)
        result += item;
    return result;
}

int MidiNow::pickCell(const FloatRows& rows, int lane, bool adding, int positions, int lanes, float& score, int last,
                      const std::vector<bool>& mask, const std::vector<int>& levels, int first)
{
    // The network's answer is one flat row in which position p and a lane sit at p * lanes + lane.
    // The levels must cover every position up to last. On equal outputs the earliest position
    // wins, since the comparisons are strict.
    score = 0.0f;
    FloatRows out = network.reconstruct(rows, positions, lanes);
    if (out.empty())
        return -1;
    auto output = [&](const FloatRows& o, int p) { return o[0][static_cast<size_t>(p * lanes + lane)]; };
    int top = 0;
    // The highest level within the window bounds the searches below; a level that occurs only
    // outside the window plays no part.
    for (int p = std::max(first, 0); p <= last && p < positions; ++p)
        top = std::max(top, levels[static_cast<size_t>(p)]);
    auto allowed = [&](int p) {
        return static_cast<size_t>(p) < mask.size() && mask[static_cast<size_t>(p)] &&
               static_cast<size_t>(p) < rows.size();
    };
    int chosen = -1;
    if (adding) {
        // Highest level first; below level 0 every free position counts.
        for (int j = top - 1; j >= -1 && chosen < 0; --j) {
            // Starts below 0 so that an output of exactly 0 can still be chosen. With a top level
            // of 2 the rounds admit levels of 2, then 1, then 0 and up, so the network decides
            // only among cells of the best level that has room.
            float best = -1.0f;
            for (int p = std::max(first, 0); p <= last && p < positions; ++p) {
                if (!allowed(p) || cellHit(rows, p, lane) || levels[static_cast<size_t>(p)] <= j)
                    continue;
                if (output(out, p) > best) {
                    best = output(out, p);
                    chosen = p;
                }
            }
        }
        if (chosen < 0)
            return -1;
        // The score is taken from a second pass with the new hit in place: it tells how well the
        // finished pattern supports the hit and later shapes its velocity.
        FloatRows tried = rows;
        tried[static_cast<size_t>(chosen)][static_cast<size_t>(lane)] = 1.0f;
        FloatRows after = network.reconstruct(tried, positions, lanes);
        score = after.empty() ? 0.0f : output(after, chosen);
        return chosen;
    }
    // Removing: the lowest level first; above the top level every hit counts.
    for (int j = 0; j <= top + 1 && chosen < 0; ++j) {
        float best = 2.0f;
        for (int p = std::max(first, 0); p <= last && p < positions; ++p) {
            if (!allowed(p) || !cellHit(rows, p, lane) || levels[static_cast<size_t>(p)] >= j)
                continue;
            if (output(out, p) < best) {
                best = output(out, p);
                chosen = p;
            }
        }
        if (chosen >= 0)
            score = best;
    }
    return chosen;
}

void MidiNow::changeAmount(DrumBlockMoreLess& block, const PieceMapping& vendor, MidiNowListener& listener,
                           int instrument, int note, double amount)
{
    // Cleared before the early returns, so an edit that does nothing leaves no targets of the
    // previous one behind.
    barTargets.clear();
    if (network.inputRows.empty())
        return;   // no network set was ever loaded
    const DrumBlockQuery& reading = block.reading();
    MidiDrumContainerListener* kit = kitListener ? kitListener : reading.getListener();
    MidiLoop* edited = reading.getGrooveLoop();
    const MidiLoop* playing = reading.getPlayingLoop();
    const MidiLoop* moreLess = reading.getMoreLessLoop();
    if (!kit || !edited || !playing || !moreLess || instrument < 0)
        return;
    amount = std::clamp(amount, 0.0, 1.0);
    // Rounded to the nearest step, halves away from the middle; the tiny extra keeps a half that
    // floating point left just short from rounding down. The clamp limits delta to 500 hits either
    // way.
    const double away = std::fabs(amount - 0.5) / kAmountStep;
    const int delta = static_cast<int>(std::floor(away + 0.5 + 1e-9)) * (amount >= 0.5 ? 1 : -1);
    const double selectionStart = block.visibleStart();
    const double selectionEnd = block.visibleEnd();
    const double selectionLength = selectionEnd - selectionStart;

    // The working copy: the edited loop with the block's quantize settings.
    std::unique_ptr<MidiLoop> work = edited->copyRange(0.0, selectionEnd);
    block.applyInstrumentQuantize(*work);
    const int mainNote = note >= 0 ? note : listener.mainNoteOfInstrument(instrument);
    const int piece = vendor.indexOfPieceByNote(mainNote);

    // The new More/Less loop, built aside: the instrument starts again from
    // the edited loop inside the selection.
    auto next = std::make_unique<MidiLoop>(moreLess->numerator, moreLess->denominator);
    // Other instruments keep their earlier More/Less edits. This one is taken from the edited loop
    // again within the selection, so the amount is relative to the playing and repeated edits do
    // not add up. Each removal comes before its copy, or the hits would be doubled.
    next->copyFrom(*moreLess);
    if (piece >= 0)
        work->copyPieceEventsOfPiece(*next, piece, vendor, selectionStart, selectionEnd);
    work->removePieceEvents(instrument, selectionStart, selectionLength, *kit);
    work->copyPieceEvents(*edited, selectionStart, selectionEnd, instrument, *kit);
    next->removePieceEvents(instrument, selectionStart, selectionLength, *kit);
    next->copyPieceEvents(*edited, selectionStart, selectionEnd, instrument, *kit);
    // Outside the selection the instrument's earlier hits stay. Where the new loop has none before
    // or after the selection, the edited loop's hits are put in, so that changing a part does not
    // silence the rest.
    if (selectionStart > 0.0 && countGridOnsets(instrument, *next, 0, 0.0, selectionStart, listener) == 0)
        next->copyPieceEvents(*edited, 0.0, selectionStart, instrument, *kit);
    const double materialEnd = block.materialEnd();
    if (materialEnd > selectionEnd && countGridOnsets(instrument, *next, 0, selectionEnd, materialEnd, listener) == 0)
        next->copyPieceEvents(*edited, selectionEnd, materialEnd, instrument, *kit);

    // The accent's duplicate of the leading instrument goes.
    const int leading = leadingInstrumentOf(block, listener);
    const std::vector<Accent>& accents = reading.getAccents();
    // One note-on at exactly the first accent's time is removed together with the next note-off of
    // the same note. The note number is copied first because erasing shifts the events that e
    // refers to; the search starts at i, where the following event now lies.
    if (reading.playsAccents() && !accents.empty() && leading >= 0) {
        std::vector<MidiMessage>& events = next->events;
        for (size_t i = 0; i < events.size(); ++i) {
            const MidiMessage& e = events[i];
            if (!e.isNoteOn() || e.time != accents.front().time || listener.instrumentOfNote(e.data1) != leading)
                continue;
            const uint8_t duplicate = e.data1;
            events.erase(events.begin() + static_cast<long>(i));
            for (size_t k = i; k < events.size(); ++k)
                if (events[k].data1 == duplicate && events[k].isNoteOff()) {
                    events.erase(events.begin() + static_cast<long>(k));
                    break;
                }
            break;
        }
    }

    std::vector<bool> mask;
    // A failure here comes before the swap, so the block keeps its loop and only the working
    // copies are dropped.
    if (!prepareGrid(*work, vendor, mask)) {
        logError("More/Less change: no rhythm network for %d/%d\n", int(work->numerator), int(work->denominator));
        return;
    }
    const int positions = static_cast<int>(grid.size());
    const bool triplet = hasTripletFeel(*work);

    // Velocities of the piece's hits, and which of its notes are played.
    int maxVelocity = 0;
    // The extremes start crossed over, at 127 and 0, so a maximum still at 0 later means that the
    // piece has no hits to take a velocity from.
    int minVelocity = 127;
    int lowSum = 0, lowCount = 0;
    std::map<int, int> noteUsage;
    const PieceParser* pieceParser = piece >= 0 ? vendor.getPiece(piece) : nullptr;
    const bool cymbal = isCymbalInstrument(instrument, listener, vendor);
    // A cymbal's velocities come from the edited loop, other instruments' from the loop being
    // built. Hits below 70 are also summed on their own as soft playing: 40, 50 and 61 give a mean
    // of 50, and 0 stands for no soft hits.
    for (const MidiMessage& e : (cymbal ? *edited : *next).events)
        if (e.isNoteOn() && pieceParser && pieceParser->containsNote(e.data1, false)) {
            maxVelocity = std::max(maxVelocity, int(e.data2));
            minVelocity = std::min(minVelocity, int(e.data2));
            if (e.data2 < kLowVelocity) {
                lowSum += e.data2;
                ++lowCount;
            }
        }
    for (const MidiMessage& e : next->events)
        if (e.isNoteOn() && pieceParser && pieceParser->containsNote(e.data1, false))
            ++noteUsage[e.data1];
    const int lowMean = lowCount > 0 ? lowSum / lowCount : 0;
    const int averageAll = work->averageVelocity(0.0f, static_cast<float>(work->length));
    int usedNote = mainNote;
    // Without a given note the most played one is used, with the piece's main key when none is
    // played. The map is in ascending order and only a larger count replaces the choice, so the
    // lower note wins a tie.
    if (note < 0) {
        int most = 0;
        usedNote = pieceParser ? pieceParser->mainKey() : mainNote;
        for (const auto& [n, count] : noteUsage)
            if (count > most) {
                most = count;
                usedNote = n;
            }
    }

    // Starting counts of the bars that lie wholly inside the selection.
    const double barLength = playing->barLength();
    // The bar loops advance by this length and would never end with 0.
    if (barLength <= 0.0)
        return;
    std::vector<int> counts;
    std::vector<int> countIndex;   // per bar: its index in counts, -1 when not counted
    // Bars cut by the selection are left out of the comparison between bars. With four-beat bars
    // and a selection from 4 to 12, countIndex holds -1, 0, 1.
    for (int b = 0; b * barLength < selectionEnd; ++b) {
        const double v = b * barLength;
        const double x = v + barLength;
        if (v < selectionStart || x > selectionEnd + 1e-9) {
            countIndex.push_back(-1);
            continue;
        }
        // In four-beat bars the second one is counted from 3.94 to 7.94. The first starts at 0 and
        // the last runs to its full end, so that no hit is lost at the edges.
        const double from = b == 0 ? 0.0 : v - kCountEdge;
        const double to = x >= selectionEnd - 1e-9 ? x : x - kCountEdge;
        countIndex.push_back(static_cast<int>(counts.size()));
        counts.push_back(countGridOnsets(instrument, *edited, 0, from, to, listener));
    }
    // The accent's hit is not among the loop's note-ons counted above, so it is added to the first
    // counted bar.
    if (reading.playsAccents() && !accents.empty() && !counts.empty() &&
        listener.instrumentOfNote(accents.front().note) == instrument)
        counts.front() += 1;

    const InstrumentKind kind = kindOf(instrument, piece, vendor, listener, leading);
    const int lane = kind.lane;
    const int numerator = playing->numerator;
    const bool fourFour = playing->numerator == 4 && playing->denominator == 4;
    const bool sixEight = playing->numerator == 6 && playing->denominator == 8;

    for (int b = 0; b * barLength < selectionEnd; ++b) {
        const double v = b * barLength;
        const double x = v + barLength;
        if (listener.stopRequested())
            break;
        // Set again in each bar and taken back once after the loop, whichever way the loop ends.
        listener.markBusy(true);
        if (x <= selectionStart) {
            barTargets.push_back(-1000);
            continue;
        }
        // The starting count uses the exact bar, unlike the shifted windows above, because the
        // hits changed below are placed by the bar's own grid.
        const int o = countGridOnsets(instrument, *edited, 0, v, x, listener);
        if (DrumBlockAmounts::isNeutral(amount)) {
            // As played: the block plays the edited loop's hits.
            next->removePieceEvents(instrument, 0.0, 0.0, *kit);
            barTargets.push_back(o);
            break;
        }
        // With 4 hits and an amount of 0.503 the target is 7; with 0.490 it is -6, and a target of
        // 0 or less empties the bar.
        int t = o + delta;
        int first = 0, last = positions - 1;
        clipBar(v, barLength, selectionStart, selectionEnd, positions, first, last);
        // The grid is read anew for each bar from the loop under construction, so it shows the
        // hits as they stand now. Marking the free positions starts from a full mask and therefore
        // has to come before the rules that clear or open bits.
        fillGridFromLoops(edited, next.get(), reading, vendor, static_cast<float>(v));
        if (!network.latin)
            markFreePositions(*work, static_cast<float>(v), vendor, mask);
        // The direction is fixed from the plain target. The balancing between bars further down
        // can still change t, but the levels and the mask keep to this direction.
        const bool adding = o < t;

        // Levels: higher is filled first and emptied last.
        std::vector<int> levels(static_cast<size_t>(positions), 0);
        bool ruled = false;
        auto level = [&](int p) -> int& { return levels[static_cast<size_t>(p)]; };
        auto kickAt = [&](int p) { return cellHit(grid, p, kKickLane); };
        if (kind.kick) {
            // The kick may join any position, including those where other notes are struck
            // together. The mask governs adding alone; removal passes the instrument's own hit
            // positions instead.
            std::fill(mask.begin(), mask.end(), true);
            ruled = true;
        }
        // The passes run from fine to coarse, and a coarser one overwrites the level. Sixths of a
        // beat fall on positions 0, 1, 3, 4, 5 and 7, thirds on 0, 3 and 5, and two-thirds on 0,
        // 5, 11 and 16. Cells the lane already fills are passed over and keep their level.
        if (triplet) {
            const std::array<std::pair<int, double>, 3> passes {{{1, 1.0 / 6.0}, {2, 1.0 / 3.0}, {3, 2.0 / 3.0}}};
            for (const auto& [value, step] : passes)
                for (int m = 0;; ++m) {
                    const int p = static_cast<int>(std::floor((m * step + kGridHalfPosition) * kGridPositionsPerBeat));
                    if (p >= positions)
                        break;
                    // A kick on the bar start makes it the best place for the other instruments.
                    // For the snare the position stays at the level of the previous pass.
                    if (value == 3 && p == 0 && kickAt(0)) {
                        if (!kind.snare)
                            level(0) = 3;
                        continue;
                    }
                    // A kick leaves the snare's back beat at its second level.
                    if (value == 3 && kind.kick && cellHit(grid, p, kSnareLane))
                        continue;
                    if (!cellHit(grid, p, lane))
                        level(p) = value;
                }
        }
        // A cymbal that does not lead is drawn to the kicks and to every position divisible by the
        // numerator, most of all to a bar start with a kick. When adding, odd positions without a
        // kick are closed.
        if (kind.cymbal && !kind.leading) {
            for (int p = 0; p < positions; ++p)
                if (kickAt(p) || (numerator > 0 && p % numerator == 0))
                    level(p) = 1;
            if (kickAt(0))
                level(0) = 2;
            if (adding)
                for (int p = 1; p < positions; p += 2)
                    if (!kickAt(p))
                        mask[static_cast<size_t>(p)] = false;
            ruled = true;
        }
        if (kind.leading) {
            // The leading hand favours the beats, then the half beats. In a triplet feel those
            // positions would fight the triplet grid, so its levels are kept.
            if (!triplet)
                for (int p = 0; p < positions; ++p)
                    level(p) = p % 8 == 0 ? 2 : p % 4 == 0 ? 1 : level(p);
            ruled = true;
        }
        if (kind.kick && !triplet) {
            for (int p = 0; p < positions; p += 2)
                level(p) = 1;
            // A kick on the bar start is the last to be removed; the other even positions share
            // level 1 and the odd ones go first.
            if (!adding && kickAt(0))
                level(0) = 2;
        }
        if (kind.snare) {
            if (!adding) {
                // The back beat at positions 8 and 24, the second and fourth beat, outlasts the
                // other snares, provided both are played.
                if (fourFour && positions > 24 && cellHit(grid, 8, kSnareLane) && cellHit(grid, 24, kSnareLane))
                    level(8) = level(24) = 2;
                if (sixEight && positions > 12)
                    level(12) = 2;
            } else if (!triplet) {
                // Everything is lifted to 1 so that 0 is free to mark positions to be filled last.
                for (int& l : levels)
                    if (l == 0)
                        l = 1;
                if (fourFour && positions >= 32) {
                    int snares = 0;
                    for (int p = 0; p < 32; ++p)
                        snares += cellHit(grid, p, kSnareLane) ? 1 : 0;
                    // In a sparse bar with a back beat, and with kick and hi-hat or ride on its
                    // start, a snare there would weaken the pattern, so that position comes last.
                    if (snares < 8 && cellHit(grid, 8, kSnareLane) && cellHit(grid, 24, kSnareLane) && kickAt(0) &&
                        (cellHit(grid, 0, kHatLane) || cellHit(grid, 0, kRideLane)))
                        level(0) = 0;
                }
                // A snare played ahead of the beat keeps the position before it free.
                for (const MidiMessage& e : work->events) {
                    if (!e.isNoteOn() || e.time < v || e.time >= x || listener.instrumentOfNote(e.data1) != instrument)
                        continue;
                    // A snare at 0.84 lies 0.035 before 0.875 and falls on position 7, so position
                    // 6 drops to level 0. Early snares on even positions have no effect.
                    const double nearest = std::round(e.time * kGridPositionsPerBeat) / kGridPositionsPerBeat;
                    const int p = gridPosition(e.time, v);
                    if (nearest - e.time >= kEarlySnare && p % 2 == 1 && p >= 1 && p < positions)
                        level(p - 1) = 0;
                }
            }
            ruled = true;
        }
        if (lane == kOtherLane) {
            // The last lane prefers beats, then half beats, then the remaining even positions. Its
            // mask is opened again, which also undoes the cymbal rule for a cymbal on this lane.
            for (int p = 0; p < positions; ++p)
                level(p) = p % 8 == 0 ? 3 : p % 4 == 0 ? 2 : p % 2 == 0 ? 1 : level(p);
            std::fill(mask.begin(), mask.end(), true);
            ruled = true;
        }
        // The hi-hat and its pedal exclude each other, so a position that either of them holds is
        // closed.
        if (kind.hiHat)
            for (int p = 0; p < positions; ++p)
                if (cellHit(grid, p, kHatLane) || cellHit(grid, p, kPedalLane))
                    mask[static_cast<size_t>(p)] = false;
        if (kind.pedal) {
            for (int p = 0; p < positions; ++p)
                level(p) = p % 8 == 0 ? 2 : p % 4 == 0 ? 1 : level(p);
            std::fill(mask.begin(), mask.end(), true);
        }
        // Kept before balancing, so a bar that is then skipped still leaves its levels here.
        lastLevels = levels;

        // Bars of the selection keep the instrument's shape across bars.
        const int counted = static_cast<size_t>(b) < countIndex.size() ? countIndex[static_cast<size_t>(b)] : -1;
        bool skip = false;
        // Only instruments that one of the marked rules covered are balanced; others get the plain
        // target in every bar, as do bars cut by the selection.
        if (ruled && counted >= 0) {
            if (kind.cymbal && counts.size() >= 2) {
                const int adjusted = adjustCymbalTarget(counts, t, counted);
                if (adjusted == o)
                    skip = true;
                t = adjusted;
            }
            const int here = counts[static_cast<size_t>(counted)];
            // Adding fills the emptiest bars first. With counts 2 and 4 and one step up, the first
            // bar's target is 3, while the second gets 5 - 2 = 3, which is not above its 4, and is
            // skipped.
            if (!skip && o < t) {
                t -= here - *std::min_element(counts.begin(), counts.end());
                skip = t <= o;
            } else if (!skip && o > t) {
                // Removing thins the fullest bars first. With counts 2 and 4 and one step down,
                // the second bar goes to 3, while the first gets 1 + 2 = 3 and is left alone.
                t += *std::max_element(counts.begin(), counts.end()) - here;
                if (t >= o) {
                    skip = true;
                    if (t == 0)
                        shortfall = -1;
                }
            }
        }
        // The skipped bar still has the edited loop's hits, which were copied in before the loop.
        if (skip) {
            barTargets.push_back(-1000);
            continue;
        }
        barTargets.push_back(t);

        const double from = v + first / double(kGridPositionsPerBeat);
        const double to = v + (last + 1) / double(kGridPositionsPerBeat);
        // Clears the part of the bar inside the selection. A target of exactly 0 counts as met
        // (-1); below that, the smallest excess over the bars is kept, so -3 and -2 give 2. Once
        // the value is -1, later bars leave it.
        if (t <= 0) {
            next->removePieceEvents(instrument, from, to - from, *kit);
            if (t == 0)
                shortfall = -1;
            else if (shortfall != -1)
                shortfall = shortfall != 0 ? std::min(shortfall, -t) : -t;
            continue;
        }
        int c = o;
        bool stopped = false;
        // One hit per turn, since each change alters what the network expects elsewhere. When no
        // cell is left the loop ends with c short of t, which the bookkeeping after it records.
        while (c != t) {
            if (listener.stopRequested()) {
                stopped = true;
                break;
            }
            float s = 0.0f;
            if (c < t) {
                const int q = pickCell(gridRows, lane, true, positions, kLanes, s, last, mask, levels, first);
                if (q < 0)
                    break;
                // The velocity from the instrument's own playing.
                int base = maxVelocity == 0 ? averageAll
                                            : minVelocity + (maxVelocity > minVelocity ? randomBelow(maxVelocity - minVelocity) : 0);
                int velocity = base;
                // On odd positions toms and poorly rated hits take the mean of the soft hits when
                // there are any. Other tom hits stand out by 15 to 29 above the average: an
                // average of 90 gives 105 to 119.
                if (kind.tom || (s <= kQuietScore && !kind.snare)) {
                    if (kind.tom)
                        velocity = q % 2 == 1 && lowMean != 0 ? lowMean : std::min(averageAll + 15 + randomBelow(15), 127);
                    else
                        velocity = q % 2 == 1 && lowMean != 0 ? lowMean : base;
                } else {
                    if (pieceParser && pieceParser->name() == "Kick")
                        velocity = base;
                    else {
                        // The mean of the network's output on the velocity scale and the played
                        // velocity: 0.8 and 90 give 95. With two or more hits in the bar, the
                        // result may not exceed the loudest one played.
                        velocity = static_cast<int>((s * 127.0f + float(base)) / 2.0f);
                        if (o >= 2)
                            velocity = std::min(velocity, maxVelocity);
                    }
                    // Hits that came out faint are raised to the soft mean, unless they are within
                    // 5 of it: with a mean of 45, 38 becomes 45.
                    if (velocity < 40 && lowMean != 0 && velocity < lowMean - 5)
                        velocity = lowMean;
                    velocity = std::min(velocity, 127);
                }
                // A snare part without soft hits gets ghost notes from the table instead. An odd
                // position uses the next even one: position 3 reads index 2, 0.40, and gives 50.
                // Position 31 is excluded because it would round to 32, past the table.
                if (kind.snare && lowMean == 0 && q < 32 && o >= 1 && (triplet || o <= 3) && q != 31) {
                    const int even = q % 2 == 1 ? q + 1 : q;
                    if (even / 2 < static_cast<int>(kGhostFactor.size()))
                        velocity = static_cast<int>(kGhostFactor[static_cast<size_t>(even / 2)] * 127.0);
                }
                if (kind.pedal)
                    velocity = 127;
                if (velocity == 0 && averageAll == 0)
                    velocity = 120;
                // A note-on of velocity 0 would be a note-off.
                velocity = std::clamp(velocity, 1, 127);
                double time = v + q / double(kGridPositionsPerBeat);
                // The straight grid time is moved to the nearest third, or else sixth, that still
                // falls on the chosen position: position 3 goes from 0.375 to 0.333, position 1
                // from 0.125 to 0.167. Position 2 fits neither and stays at 0.25.
                if (triplet) {
                    const double third = std::round(time * 3.0) / 3.0;
                    const double sixth = std::round(time * 6.0) / 6.0;
                    if (gridPosition(third, v) == q)
                        time = third;
                    else if (gridPosition(sixth, v) == q)
                        time = sixth;
                }
                next->insertEvent(time, 0x90, usedNote, velocity);
                next->insertEvent(time + kHitLength, 0x80, usedNote, 0);
                // Both forms of the grid must follow the new hit; otherwise the next turn would
                // choose the same cell again.
                grid[static_cast<size_t>(q)][static_cast<size_t>(lane)] = 1.0f;
                publishGrid();
                ++c;
            } else {
                // A lane can hold hits of several pieces, so the candidates are limited to
                // positions where this instrument itself plays in the loop being built.
                std::vector<bool> hits(static_cast<size_t>(positions), false);
                block.markHitPositions(*next, instrument, v, x, hits);
                const int q = pickCell(gridRows, lane, false, positions, kLanes, s, last, hits, levels, first);
                if (q < 0)
                    break;
                next->sortEvents();
                // Every note-on of the instrument at the position goes, so a double stroke on one
                // position disappears as the single hit it was counted as.
                std::erase_if(next->events, [&](const MidiMessage& e) {
                    return e.isNoteOn() && e.time >= v && e.time < x && listener.instrumentOfNote(e.data1) == instrument &&
                           gridPosition(e.time, v) == q;
                });
                grid[static_cast<size_t>(q)][static_cast<size_t>(lane)] = 0.0f;
                publishGrid();
                --c;
            }
        }
        // One bar that meets its target sets -1 for good. Otherwise the signed difference is
        // stored, positive for hits that found no room; when adding, the smallest is kept, so 5
        // and then 3 give 3.
        if (c == t)
            shortfall = -1;
        else if (shortfall != -1 && ((o < t && c < t) || (o > t && c > t))) {
            const int missing = t - c;
            if (!(o < t && shortfall > 0 && shortfall < missing))
                shortfall = missing;
        }
        if (stopped)
            break;
    }
    // Reached after a stop request as well, so the bars finished so far take effect. The events
    // are sorted first because hits were inserted and erased out of order.
    listener.markBusy(false);
    next->sortEvents();
    block.swapMoreLessLoop(next);
}

// Applies the adding rules to each bar without changing a loop, and stops at the first open cell.
// It overwrites the engine's grid. A missing loop or network answers false, so the instrument
// counts as having room.
bool MidiNow::isInstrumentFull(const DrumBlockMoreLess& block, const PieceMapping& vendor, MidiNowListener& listener,
                               int instrument)
{
    if (instrument < 0)
        return false;
    const MidiLoop* playing = block.reading().getPlayingLoop();
    if (!playing)
        return false;
    std::vector<bool> mask;
    if (!prepareGrid(*playing, vendor, mask))
        return false;
    const int positions = static_cast<int>(grid.size());
    const int piece = vendor.indexOfPieceByNote(listener.mainNoteOfInstrument(instrument));
    const InstrumentKind kind = kindOf(instrument, piece, vendor, listener, leadingInstrumentOf(block, listener));
    const double d = playing->barLength();
    const double selectionStart = block.visibleStart();
    const double selectionEnd = block.visibleEnd();
    if (d <= 0.0)
        return false;
    for (int g = 0; g * d < selectionEnd; ++g) {
        const double l = g * d;
        // Bars that end before the selection are passed over; one that is partly inside is
        // examined between its clipped ends.
        if (l + d <= selectionStart)
            continue;
        int first = 0, last = 0;
        clipBar(l, d, selectionStart, selectionEnd, positions, first, last);
        last = std::min<int>(last, static_cast<int>(mask.size()) - 1);
        fillGridFromBlock(block.reading(), vendor, static_cast<float>(l));
        if (!network.latin)
            markFreePositions(*playing, static_cast<float>(l), vendor, mask);
        // Runs after the free positions were marked, since the kick, last-lane and pedal rules
        // must be able to reopen what was closed there.
        applyMaskRules(kind, grid, true, mask);
        for (int p = first; p <= last; ++p)
            if (mask[static_cast<size_t>(p)] && !cellHit(grid, p, kind.lane))
                return false;
    }
    // Also the answer when no bar lies within the window.
    return true;
}
