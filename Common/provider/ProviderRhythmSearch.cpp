// The rhythm search part: the search pattern cut from a groove or a take, the
// tap recorder's grid and position, the re-quantised tap loop, what the next
// ranking reads, and the pattern written as a MIDI file (the editor's drag to
// the host writes it into its drag folder).
#include "provider/ProviderRhythmSearch.h"

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "database/GrooveRhythmLookup.h"
#include "database/HitPatternMaker.h"
#include "foundation/Log.h"
#include "kit/PieceVendor.h"
#include "midi/LoopFile.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SQLiteMidiBrowser.h"

namespace {

// The rhythm pattern's file: the track name, its tempo and the loop's meter.
constexpr const char* kPatternTrackName = "Marovia 2 Song";

}  // namespace

// A missing pattern, or one without a loop, is logged and gives false before any file is touched.
// The loop is written from 0 to its full length, whatever the container's StartTime and EndTime
// say.
bool ProviderRhythmSearch::writeKnockseekPatternFile(const std::string& path, double tempo) const
{
    if (knockseekPattern == nullptr || knockseekPattern->getLoop() == nullptr) {
        logError("No rhythm search pattern to write to %s\n", path.c_str());
        return false;
    }
    const MidiLoop& pattern = *knockseekPattern->getLoop();
    std::unique_ptr<MidiLoop> copy = pattern.copyRange(0.0, pattern.length);
    if (!copy)
        return false;
    if (!writeLoopAsMidiFile(*copy, kPatternTrackName, tempo, path)) {
        logError("The rhythm search pattern could not be written to %s\n", path.c_str());
        return false;
    }
    return true;
}

double ProviderRhythmSearch::barBeats(int numerator, int denominator)
{
    // A beat is a quarter note: 6/8 gives 6 * 4 / 8 = 3 beats and 7/8 gives 3.5. A denominator of
    // 0 or less falls back to the four beats of a 4/4 bar instead of being divided by.
    return denominator > 0 ? numerator * 4.0 / denominator : 4.0;
}

void ProviderRhythmSearch::handOverPlayLoop(MidiLoop* loop)
{
    if (bridge_ != nullptr)
        bridge_->setTapPlayLoop(loop);
}

void ProviderRhythmSearch::takeSearchPattern(const MidiContainer& container)
{
    // Records that this pattern comes from a groove; prepareRanking copies the flag for the
    // ranking.
    knockseekFromTaps = false;
    const MidiLoop& source = *container.getLoop();
    knockseekPattern = makePatternContainer(source, source.numerator, source.denominator);
    knockseekPattern->StartTime = container.StartTime;
    // An end at or before the start counts as unset, so the pattern then runs to the end of the
    // source loop.
    knockseekPattern->EndTime = container.EndTime > container.StartTime ? container.EndTime : source.length;
    knockseekPattern->Name = container.Name;
    knockseekPattern->browserPathParts = container.browserPathParts;
    // The second loop has to be filled before the cut, because cutPatternToTwoBars shortens it
    // together with the pattern's own loop.
    knockseekSecondLoop = std::make_unique<MidiLoop>(source.numerator, source.denominator, 24, 8);
    knockseekSecondLoop->copyFrom(source);
    cutPatternToTwoBars(*knockseekPattern);
}

double ProviderRhythmSearch::knockseekGridBeats(int gridCode)
{
    // Codes 4 to 6 are the triplet steps; three steps of code 5 fill one beat. A code outside 1 to
    // 7 gives 0, which requantizeTapLoop takes as no quantising.
    switch (gridCode)
    {
    case 1: return 1.0;
    case 2: return 0.5;
    case 3: return 0.25;
    case 4: return 2.0 / 3.0;
    case 5: return 1.0 / 3.0;
    case 6: return 1.0 / 6.0;
    case 7: return 0.125;
    default: return 0.0;
    }
}

double ProviderRhythmSearch::getTapGrid() const
{
    // The state number is itself the grid code, so resetting it in removeKnockseekPattern also
    // resets the grid.
    return knockseekGridBeats(knockseekState);
}

double ProviderRhythmSearch::getTapPosition(bool compensate) const
{
    double position = bridge_ != nullptr ? bridge_->getSongPosition() : 0.0;
    if (compensate && bridge_ != nullptr)
    {
        // The difference is in milliseconds, so a tap 100 ms after the update at 120 beats per
        // minute adds 100 * 120 / 60000 = 0.2 beats. At 150 ms it would be 0.3, and the position
        // stays uncorrected.
        const double elapsedMs =
            static_cast<double>(tapEventTime.load(std::memory_order_acquire))
            - static_cast<double>(positionUpdateTime.load(std::memory_order_acquire));
        const double beats = elapsedMs * bridge_->getCurrentTempo() / 60000.0;
        // Beyond a quarter beat the update is stale, not late: no correction.
        if (beats >= 0.0 && beats <= 0.25)
            position += beats;
    }
    return position;
}

void ProviderRhythmSearch::setKnockseekDefaultMeter(int numerator, int denominator)
{
    if (knockseek)
        knockseek->setDefaultMeter(numerator, denominator);
}

std::unique_ptr<MidiContainer> ProviderRhythmSearch::makePatternContainer(const MidiLoop& loop, int numerator,
                                                                        int denominator)
{
    auto* copy = new MidiLoop(numerator, denominator, 24, 8);
    copy->copyFrom(loop);
    // The meter is set again after copyFrom so that the requested one holds, whatever the source
    // loop brought along.
    copy->numerator = numerator;
    copy->denominator = denominator;
    return std::make_unique<MidiContainer>(copy);
}

void ProviderRhythmSearch::cutPatternToTwoBars(MidiContainer& pattern)
{
    MidiLoop* loop = pattern.getLoop();
    if (loop == nullptr)
        return;
    // In 4/4 two bars are 8 beats: a pattern from 4 to 20 is cut to the range 4 to 12 and then
    // counted as 0 to 8. A pattern of 8 beats or less keeps its start and end.
    const double twoBars = 2.0 * barBeats(loop->numerator, loop->denominator);
    if (pattern.getLength() <= twoBars)
        return;
    pattern.EndTime = pattern.StartTime + twoBars;
    // Both loops are cut over the same range so that they stay in step. The range needs the old
    // StartTime, which is why that is set to 0 after this loop. copyFrom refills the existing loop
    // objects, so pointers to them stay valid.
    for (MidiLoop* cut : {loop, knockseekSecondLoop.get()}) {
        if (cut == nullptr)
            continue;
        std::unique_ptr<MidiLoop> range = cut->copyRange(pattern.StartTime, pattern.StartTime + twoBars);
        if (range)
            cut->copyFrom(*range);
    }
    pattern.StartTime = 0.0;
    pattern.EndTime = twoBars;
}

void ProviderRhythmSearch::tapLoopUpdated(MidiLoop* loop, GrooveRhythmLookup* active)
{
    if (loop == nullptr || loop->events.empty() || knockseekSuspended.load(std::memory_order_acquire))
        return;
    // With tapPlayLoop_ set, the raw take goes into that loop, not into the one passed in.
    // Otherwise the passed loop is refilled from the engine's record loop as one the player does
    // not run. With neither source nothing changes.
    if (knockseekQuantizeTaps) {
        if (tapPlayLoop_ != nullptr)
            requantizeTapLoop();
        else if (knockseek && knockseek->getRecordLoop() != nullptr)
            requantizeTapLoop(*loop, *knockseek->getRecordLoop(), false);
        return;
    }
    const double tempo = bridge_ != nullptr ? bridge_->getCurrentTempo() : 120.0;
    // Without a connection the network gets no grid.
    const HitPatternMaker hitPatterns(active != nullptr ? active->helper() : nullptr);
    midiNow.cleanUpTappedLoop(active != nullptr ? &hitPatterns : nullptr, *loop, static_cast<float>(tempo),
                              bridge_ != nullptr ? bridge_->getCurrentPieceVendor() : nullptr);
}

// Each call starts again from the raw take, so a change of grid does not work on notes an earlier
// grid has already moved.
bool ProviderRhythmSearch::requantizeTapLoop(MidiLoop& playLoop, const MidiLoop& rawLoop, bool attached)
{
    // The player holds the loop only for one audio block: a bounded spin,
    // then yields; the player never waits for this side.
    for (int attempt = 0; !playLoop.tryAcquireBusy(); ++attempt)
    {
        if (attempt >= ProviderTypes::kTapLoopSpinLimit)
            std::this_thread::yield();
        if (attempt >= ProviderTypes::kTapLoopAttemptLimit)
        {
            logError("Tap loop busy; its quantisation is left for the next update\n");
            return false;
        }
    }
    const double oldLength = playLoop.length;
    const double grid = getTapGrid();
    // The editor's side lets go of the loop while its length changes and gets it back refilled.
    // With equal lengths the copy is made in place under the busy mark.
    if (attached && rawLoop.length != playLoop.length)
    {
        handOverPlayLoop(nullptr);
        playLoop.copyFrom(rawLoop);
        handOverPlayLoop(&playLoop);
    }
    else
        playLoop.copyFrom(rawLoop);
    if (grid > 0.0)
        playLoop.quantize(grid, 0, 127, -1, 2.0 * barBeats(playLoop.numerator, playLoop.denominator));
    // Quantising can move notes past each other or onto the same step, so the order is restored
    // and doubles are dropped before the busy mark is released.
    playLoop.sortEvents();
    playLoop.removeDuplicateEvents();
    playLoop.releaseBusy();
    tapLoopExtended =
        playLoop.length > oldLength ? false : (playLoop.length < oldLength ? true : tapLoopExtended);
    return true;
}

void ProviderRhythmSearch::requantizeTapLoop()
{
    if (tapPlayLoop_ != nullptr && tapRawLoop_ != nullptr)
        requantizeTapLoop(*tapPlayLoop_, *tapRawLoop_, true);
}

void ProviderRhythmSearch::prepareRanking(GrooveQuery query, bool onlineOnly)
{
    // Without a pattern this stays null, so nothing of an earlier search's pattern is left for the
    // ranking.
    rankingPattern_.reset();
    if (knockseekPattern && knockseekPattern->getLoop() != nullptr) {
        const MidiLoop& loop = *knockseekPattern->getLoop();
        rankingPattern_ = makePatternContainer(loop, loop.numerator, loop.denominator);
        // makePatternContainer takes over just the loop, so the container's other fields follow
        // one by one. The GUI thread can then change or drop knockseekPattern while the ranking
        // reads this copy.
        rankingPattern_->StartTime = knockseekPattern->StartTime;
        rankingPattern_->EndTime = knockseekPattern->EndTime;
        rankingPattern_->Offset = knockseekPattern->Offset;
        rankingPattern_->Name = knockseekPattern->Name;
        rankingPattern_->browserPathParts = knockseekPattern->browserPathParts;
    }
    rankingQuery_ = std::move(query);
    rankingOnlineOnly_ = onlineOnly;
    rankingFromTaps_ = knockseekFromTaps;
}

std::string ProviderRhythmSearch::findGrooveIdOfBlock(const MidiContainer& block, GrooveRhythmLookup& connection)
{
    if (block.browserPathParts.empty())
        return {};
    // The last part is the file and the others form the folder with a closing slash: "Rock",
    // "Fills", "a.mid" becomes "Rock/Fills/" and "a.mid". A single part leaves the folder empty.
    const std::string fileName = block.browserPathParts[block.browserPathParts.size() - 1];
    std::string folder;
    for (size_t i = 0; i + 1 < block.browserPathParts.size(); ++i)
        folder += block.browserPathParts[i] + "/";
    return connection.findEntityIdByFile(folder, fileName);
}

void ProviderRhythmSearch::setTapTimes(int32_t tapEvent, int32_t positionUpdate)
{
    // These release stores pair with the acquire loads in getTapPosition.
    tapEventTime.store(tapEvent, std::memory_order_release);
    positionUpdateTime.store(positionUpdate, std::memory_order_release);
}

void ProviderRhythmSearch::markBusy(bool value)
{
    if (bridge_ != nullptr)
        bridge_->midiNowMarkBusy(value);
}

void ProviderRhythmSearch::setTapPlayLoop(MidiLoop* loop)
{
    if (bridge_ != nullptr)
        bridge_->setTapPlayLoop(loop);
}

void ProviderRhythmSearch::tapRecordingChanged(MidiLoop* loop)
{
    if (bridge_ != nullptr)
        bridge_->tapRecordingChanged(loop);
}

void ProviderRhythmSearch::setTapLoops(MidiLoop* playLoop, const MidiLoop* rawLoop)
{
    // The pointers are kept without ownership and requantizeTapLoop follows them later, so they
    // must be replaced or cleared here before the loops go away.
    tapPlayLoop_ = playLoop;
    tapRawLoop_ = rawLoop;
}

void ProviderRhythmSearch::removeKnockseekPattern(SQLiteMidiBrowser* browser)
{
    if (!knockseekPattern)
        return;
    // The preview is stopped while the pattern still exists; the reset below deletes it.
    if (bridge_ != nullptr && (bridge_->isPatternPreviewing() || bridge_->isPreviewRunning()))
        bridge_->stopPatternPreview();
    knockseekPattern.reset();
    // The grid state is kept here and on the editor's side, so both are set back together.
    knockseekState = ProviderTypes::kDefaultKnockseekState;
    if (bridge_ != nullptr)
        bridge_->setKnockseekState(ProviderTypes::kDefaultKnockseekState);
    if (browser != nullptr)
        browser->updateKnockseekDropZone(false);
}
