/*
 * Carries an amount change into the loops of drum blocks. computeAmountChange splits the chosen
 * pieces at ctx.drumViews: indices from there on go through the percussion variations, lower ones
 * through changeInstrumentAmount and the rhythm engine. Both passes read and write the levels kept
 * in each block's DrumBlockAmountChange. The drum pass holds back the final rebuild of
 * changeInstrumentAmount and does its own once per changed block, so the hit count that follows
 * sees the new loop. It also polls for an abort, which leaves finished pieces changed.
 */
#include "songtrack/BlockAmountChanger.h"

#include <algorithm>
#include <cmath>

#include "midi/Accent.h"
#include "midi/DrumBlockAmountChange.h"
#include "midi/DrumBlockAmounts.h"
#include "midi/KitPieceTransform.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "songtrack/PercussionVariations.h"
#include "kit/PieceLookup.h"

namespace {

double rounded(double x)
{
    return DrumBlockAmounts::roundToThousandth(x);
}

// A missing loop, a negative instrument or an index past the end of the returned bits all count as
// not played, so callers need not check first.
bool playedIn(MidiDrumContainerListener& listener, const MidiLoop* loop, int instrument, double from, double to)
{
    if (!loop || instrument < 0)
        return false;
    const std::vector<bool> bits = listener.instrumentsPlayedIn(*loop, float(from), float(to));
    return size_t(instrument) < bits.size() && bits[size_t(instrument)];
}

}  // namespace

// A negative instrument means every instrument heard in the visible range. Without a listener or
// an engine nothing is changed, not even the stored levels.
void BlockAmountChanger::changeInstrumentAmount(MidiDrumContainer& block, double amount, int32_t instrument,
                                                bool noRebuild)
{
    DrumBlockAmountChange& change = amountChangeOf(block);
    MidiDrumContainerListener* listener = change.getListener();
    if (!listener || !ctx.engine)
        return;
    const double from = change.visibleStart();
    const double to = change.visibleEnd();

    std::vector<int32_t> list;
    if (instrument >= 0) {
        list.push_back(instrument);
    } else {
        // An instrument counts when either loop plays it, so one that is in the groove but silent
        // in the playing loop is still changed. The list is complete before the first change,
        // because the changes below can alter both loops.
        std::vector<bool> played(size_t(std::max(listener->instrumentCount(), 0)), false);
        for (const MidiLoop* loop : {change.getGrooveLoop(), change.getPlayingLoop()}) {
            if (!loop)
                continue;
            const std::vector<bool> bits = listener->instrumentsPlayedIn(*loop, float(from), float(to));
            for (size_t i = 0; i < bits.size() && i < played.size(); ++i)
                played[i] = played[i] || bits[i];
        }
        for (size_t i = 0; i < played.size(); ++i)
            if (played[i])
                list.push_back(int32_t(i));
    }

    for (const int32_t d : list) {
        if (isAborted())
            return;   // the instruments done so far stay; no rebuild
        // Indices from drumViews on belong to the percussion pass, and a level that already
        // matches would only cost engine work.
        if (d >= ctx.drumViews || std::fabs(amount - change.getIntensity(d)) < kSameAmount)
            continue;

        if (!change.getTransforms().empty()) {
            const KitPieceTransform& powerhand = change.getTransforms().front();
            const int target = listener->instrumentOfNote(powerhand.replacementNote);
            const int sourceInstrument = powerhand.grooveInstrument;
            // A pending powerhand on this instrument becomes part of the groove first.
            if (powerhand.inForce() && target == d && sourceInstrument != d)
                change.applyPowerhandPermanently(powerhand.replacementLabel, powerhand.replacementNote, target, true);
        }
        // The front transform is fetched again, since the call above works on the same change and
        // a reference taken before it may no longer hold.
        if (!change.getTransforms().empty()) {
            const KitPieceTransform& powerhand = change.getTransforms().front();
            if (powerhand.inForce() && powerhand.grooveInstrument == d) {
                const int target = listener->instrumentOfNote(powerhand.replacementNote);
                change.applyPowerhandPermanently(powerhand.replacementLabel, powerhand.replacementNote, target, true);
                const double level = change.getIntensity(d);
                // A level other than 0.5, or a more/less loop that plays d, means the groove alone
                // may not be what is heard of d.
                const bool heardDiffers = level != 0.5 || playedIn(*listener, change.getMoreLessLoop(), d, 0.0, to);
                if (heardDiffers || (ctx.previewAllows && ctx.previewAllows(d, change.trackStart()))) {
                    // What is heard of d becomes the groove.
                    MidiLoop* groove = change.getGrooveLoop();
                    // At 0.5 the playing loop is the source, at other levels the more/less loop.
                    // The old events of d must go before the copy, or they would sound together
                    // with the copied ones.
                    const MidiLoop* heard = level != 0.5 ? change.getMoreLessLoop() : change.getPlayingLoop();
                    if (groove && heard) {
                        groove->removePieceEvents(d, 0.0, change.materialEnd(), *listener);
                        groove->copyPieceEvents(*heard, 0.0, to, d, *listener);
                    }
                    // The target is an offset from neutral: a level of 0.7 is passed as 0.2.
                    change.setIntensityTarget(level - 0.5, d);
                    change.rebuildLoop();
                }
            }
        }

        // The seed stays -1 for an instrument whose first pad has no note. Otherwise it is the
        // most frequent note, or the first pad's note when there is none.
        int seed = -1;
        if (listener->noteOfPad(d, 0) >= 0) {
            seed = change.mostFrequentNote(d);
            if (seed < 0)
                seed = listener->noteOfPad(d, 0);
        }
        const PieceLookup* vendor = change.getPieceLookup();
        if (seed != -1 && vendor && !playedIn(*listener, change.getGrooveLoop(), d, from, to)) {
            const auto piece = vendor->factsByNote(seed);
            const auto pedal = vendor->factsByName("Hi-Hat Pedal");
            // An unplayed hi-hat grows from its pedal when the pedal plays on the same instrument.
            if (piece && piece->name == "Hi-Hat" && pedal && pedal->mainKey >= 0 &&
                listener->instrumentOfNote(pedal->mainKey) == listener->instrumentOfNote(seed))
                seed = pedal->mainKey;
        }

        // The engine gets the amount less the pending change, while the full amount is stored:
        // with 0.7 asked and 0.2 pending it gets 0.5 and the level becomes 0.7.
        double engineAmount = amount;
        if (const double pending = change.pendingChangeOf(d); pending != 0.0)
            engineAmount = rounded(amount - pending);
        ctx.engine->changeInstrument(block, d, seed, engineAmount);
        change.setIntensity(amount, d);
        // For a whole-block change this also stores the amount under the negative index; otherwise
        // instrument equals d.
        change.setIntensity(amount, instrument);
    }
    if (!isAborted() && !noRebuild)
        change.rebuildLoop();
}

// A negative piece stands for the whole block, and a selection takes precedence over a single
// piece. The result is 0, a percussion result or the smallest drum correction.
int32_t BlockAmountChanger::computeAmountChange(const std::vector<MidiDrumContainer*>& blocks, double amount,
                                                int32_t piece, int32_t reset)
{
    blocksChanged = false;
    const double c = ctx.referenceAmount;
    const bool up = amount >= c;
    const double d = amount - c;
    const int32_t steps = int32_t(std::fabs(d) / 0.001);

    std::vector<int32_t> pieces;
    if (piece < 0)
        pieces = {-1};
    else if (!ctx.selectedPieces.empty())
        pieces = ctx.selectedPieces;
    else
        pieces = {piece};

    // Percussion pass.
    int32_t percussionResult = 0;
    bool percussionSelected = false;
    for (MidiDrumContainer* block : blocks) {
        DrumBlockAmountChange& change = amountChangeOf(*block);
        for (const int32_t e : pieces) {
            if (e < ctx.drumViews)
                continue;
            percussionSelected = true;
            const int32_t slot = e - ctx.drumViews;
            if (amount == 0.0) {
                change.setPercussionLoop(slot, nullptr, "");
                double h = change.getIntensity(e);
                // The rebuild runs with 0.501 stored in place of the real level, which is put back
                // afterwards so that switching off does not lose it.
                change.setIntensity(0.501, e);
                change.rebuildLoop();
                // A neutral piece switched off remembers, by its sign, that the groove plays it.
                const MidiLoop* groove = change.getGrooveLoop();
                if (h == 0.5 && ctx.engine && groove &&
                    ctx.engine->countGridOnsets(e, *groove, 0, 0.0, change.materialEnd()) > 0)
                    h = -0.5;
                change.setIntensity(h, e);
                continue;
            }
            const double g = change.getIntensity(e);
            const double v = change.dragAmountOf(e);
            // A negative amount switches the piece back on at its remembered level; a stored -0.5
            // comes back as 0.5. Otherwise a positive drag start moves by the steps: 0.4 with 50
            // steps up gives 0.45.
            double f = amount;
            if (amount < 0.0)
                f = g > 0.0 ? g : 0.5;
            else if (v > 0.0)
                f = up ? v + steps * 0.001 : v - steps * 0.001;
            change.setIntensity(f, e);
            // The new level is stored before the variation is asked for, so a refusal has to
            // restore the old one. A success clears the result left by earlier pieces.
            if (!ctx.percussion || !ctx.percussion->changePercussionVariation(f, slot, *block, percussionResult))
                change.setIntensity(g, e);
            else
                percussionResult = 0;
        }
    }

    std::vector<int32_t> drums;
    for (const int32_t p : pieces)
        if (p < ctx.drumViews)
            drums.push_back(p);
    if (drums.empty())
        return percussionResult;

    // Drum pass.
    int32_t smallest = kNoResult;
    bool keepUp = true;
    bool keepDown = true;
    const int32_t n = int32_t(drums.size());
    for (MidiDrumContainer* block : blocks) {
        if (isAborted())
            return 0;
        DrumBlockAmountChange& change = amountChangeOf(*block);
        // An entry stays -1 for a piece that was skipped, and a single -1 makes the whole call
        // give up its drum correction.
        std::vector<int32_t> corrections(size_t(n), -1);
        // The flags survive only while the amount lies on the same side of both the reference and
        // 0.5. Once cleared they stay so for the remaining blocks.
        if (amount > c || amount > 0.5)
            keepDown = false;
        if (amount < c || amount < 0.5)
            keepUp = false;
        bool changed = false;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t p = drums[size_t(i)];
            const double current = rounded(change.getIntensity(p));
            const double t = change.dragAmountOf(p);
            double target = 0.0;
            if (up && n > 1) {
                // The steps are spread over the pieces, one piece at a time.
                int32_t u = std::max(steps - i, 0);
                // Rounding up to a multiple of n gives earlier pieces the extra step. With 3
                // pieces and 4 steps, u becomes 6, 3 and 3, so they move by 0.002, 0.001 and
                // 0.001, four steps in total.
                u = (u + n - 1) / n * n;
                const double w = rounded(u * 0.001 / n + t);
                target = steps > 0 && i < steps ? w : t;
            } else if (amount != 0.0) {
                target = rounded(d + t);
            }
            if (reset)
                target = 0.5;
            // The whole block, index -1, is not skipped here, as its instruments are compared one
            // by one in changeInstrumentAmount.
            if (std::fabs(target - current) < kSameAmount && p >= 0)
                continue;
            if (isAborted())
                return 0;
            // Cleared for each piece, because changeInstrumentAmount can return before reaching
            // the engine and the previous piece's overshoot would then be read.
            if (ctx.engine)
                ctx.engine->setOvershoot(0);
            changeInstrumentAmount(*block, target, p, true);
            const int32_t correction = ctx.engine ? ctx.engine->overshoot() : -1;
            corrections[size_t(i)] = correction;
            // The stored level is pulled back by the overshoot: a target of 0.6 going up with a
            // correction of 20 is kept as 0.58.
            if (correction != -1)
                change.setIntensity(up ? target - correction * 0.001 : target + correction * 0.001, p);
            changed = true;
            blocksChanged = true;
        }
        if (changed) {
            if (isAborted())
                return 0;
            change.rebuildLoop();
            // Counted after the rebuild, over all blocks and the selected pieces, not just this
            // block.
            hitCount = ctx.countHits ? countHitsOf(blocks, ctx.selectedPieces, ctx.engine) : 0;
            // A block keeps its power hand and articulation choices: a new
            // list here would move the power hand onto the changed piece and
            // play every one of its articulations as its first.
            if (hitCount != 0 && change.startPowerhandOn(piece)) {
                focusedPiece = piece;
                signRefresh = true;
            }
        } else if (hitCount == 0 && ctx.countHits) {
            hitCount = countHitsOf(blocks, ctx.selectedPieces, ctx.engine);
        }
        if (std::find(corrections.begin(), corrections.end(), -1) != corrections.end()) {
            keepUp = false;
            keepDown = false;
        } else {
            smallest = std::min(smallest, *std::min_element(corrections.begin(), corrections.end()));
        }
    }

    // With percussion among the pieces, its result takes precedence over the drum correction.
    if (percussionSelected && amount != 0.5)
        return percussionResult;
    if (amount != 0.5 && (keepUp || keepDown))
        return smallest;
    return 0;
}

// Sums the visible onsets of the pieces in each playing loop, then takes off one for each block
// whose first accent falls on one of them. Onsets of 8 and 6 with one such accent give 13; an
// empty piece list gives 0.
int32_t BlockAmountChanger::countHitsOf(const std::vector<MidiDrumContainer*>& blocks,
                                        const std::vector<int32_t>& pieces, BlockRhythmEngine* engine)
{
    int32_t hits = 0;
    for (const MidiDrumContainer* block : blocks) {
        const DrumBlockAmountChange& change = amountChangeOf(*block);
        const MidiLoop* playing = change.getPlayingLoop();
        for (const int32_t piece : pieces)
            if (engine && playing)
                hits += engine->countGridOnsets(piece, *playing, 0, change.visibleStart(), change.visibleEnd());
    }
    for (const MidiDrumContainer* block : blocks) {
        const DrumBlockAmountChange& change = amountChangeOf(*block);
        MidiDrumContainerListener* listener = change.getListener();
        if (change.playsAccents() && !change.getAccents().empty() && listener
            && std::find(pieces.begin(), pieces.end(), listener->instrumentOfNote(change.getAccents().front().note))
                   != pieces.end())
            --hits;
    }
    return hits;
}
