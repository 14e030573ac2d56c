// Rhythm search in the provider with a scripted recorder and ranker: the
// pattern of a take or a groove, the restored sort order, the tap grid and
// position, the tap loop's quantisation and the ranking's hand-over.
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/Common/provider/GrooveScripts.h"
#include "rhythmsearch/Knockseek.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNowListener.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/ResultColumn.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "foundation/Thread.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderWorkerSlots.h"

using namespace providertest;

namespace
{

// Makes the saved sort column, the result list and the worker slots of the provider public for the
// checks below.
class RhythmProvider : public SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    using SQLMidiDataProvider::savedSortColumn;
    using SQLMidiDataProvider::resultList;
    using SQLMidiDataProvider::workers;
    // Stops the workers while the whole object still exists; in the base destructor the derived
    // part would already be gone.
    ~RhythmProvider() override { stopThreads(); }
};

// A thread object whose stop was requested, standing in for a stopped ranking.
class StoppedThread : public Thread
{
public:
    // The thread is never started. Code that asks it whether to go on finds the stop request
    // already set.
    StoppedThread() { requestStop(); }

protected:
    int run() override { return 0; }
};

class KnockseekSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearProviderSettings();
        own = dir.file("user.db");
        groovePython("make_groove_db.py", testsupport::shellQuote(own) + " --grooves 200 --libraries 2 --folders 3 --seed 5");
        provider = std::make_unique<RhythmProvider>(&bridge, &tags);
        ASSERT_TRUE(provider->useUserDatabase(own));
        // No load runs in this fixture, so the result columns are built here; patterns change the
        // sort order that refers to them.
        provider->buildResultColumns();
    }
    void TearDown() override
    {
        provider.reset();
        clearProviderSettings();
    }
    // Kick and snare hits at the given beats.
    static std::unique_ptr<MidiLoop> take(std::initializer_list<double> beats, double length)
    {
        auto loop = std::make_unique<MidiLoop>(4, 4, 24, 8);
        // Notes alternate from 36 on, so the beats {4, 5, 6, 6.5} carry 36, 38, 36, 38. Each note
        // is 0.1 beats long, which keeps neighbouring hits apart.
        int note = 36;
        for (double beat : beats)
        {
            loop->addNote(beat, note, 100, 0.1, 9);
            note = note == 36 ? 38 : 36;
        }
        loop->setLength(length);
        return loop;
    }
    void settle()
    {
        ASSERT_TRUE(waitFor(
            [&] {
                provider->idle(0, 0);
                std::lock_guard<std::mutex> guard(lock);
                return !provider->isSearching();
            },
            std::chrono::seconds(30)));
        // Joining the workers also closes the connections they kept, so anything about those has
        // to be checked before settle is called.
        provider->stopThreads();
    }

    std::mutex lock;
    testsupport::TempDir dir;
    std::string own;
    FakeBridge bridge;
    FakeFactoryTagInterface tags;
    std::unique_ptr<RhythmProvider> provider;
};

TEST_F(KnockseekSearch, GridCodesGiveTheirGridsInBeats)
{
    // Indexed by the state code, with the last place standing for -1. The codes 0 and 8 and the
    // negative one mean no grid; code 3 is a quarter of a beat, codes 4 to 6 are the triplet
    // fractions.
    const double grids[] = {0.0, 1.0, 0.5, 0.25, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0, 0.125, 0.0, 0.0};
    for (int code = 0; code < 10; ++code)
    {
        provider->setKnockseekState(code == 9 ? -1 : code);
        EXPECT_DOUBLE_EQ(provider->getTapGrid(), grids[code]) << code;
    }
}

// The song position is known only as of the last update, so the time from there to the tap is
// converted to beats: 100 ms at 120 BPM is 100 * 120 / 60000 = 0.2. A tap before the update, as in
// the last case, adds nothing.
TEST_F(KnockseekSearch, TheTapPositionIsCorrectedOnlyForAFreshUpdate)
{
    bridge.tempo = 120.0;
    struct Case
    {
        int tap, update;
        double added;
    };
    // 400 ms at 120 BPM is 0.8 beats: stale, no correction.
    const Case cases[] = {{1400, 1000, 0.0}, {1100, 1000, 0.2}, {1125, 1000, 0.25}, {900, 1000, 0.0}};
    for (const Case& c : cases)
    {
        provider->setTapTimes(c.tap, c.update);
        EXPECT_DOUBLE_EQ(provider->getTapPosition(true), c.added) << c.tap;
        // With the argument false there is no correction, whatever the two times are.
        EXPECT_DOUBLE_EQ(provider->getTapPosition(false), 0.0);
    }
}

TEST_F(KnockseekSearch, ATakeInOneBarGivesAOneBarPatternOrderedByScoreWithAHistoryEntry)
{
    // Tapped in the second bar: moved to the first.
    auto loop = take({4.0, 5.0, 6.0, 6.5}, 8.0);
    const size_t history = provider->getBackHistory().size();
    provider->patternRecorded(loop.get(), nullptr, false);
    MidiContainer* pattern = provider->getKnockseekPattern();
    ASSERT_NE(pattern, nullptr);
    // The hits lie at 4.0 to 6.5 in a take of two bars. Only the second bar is used, so the
    // pattern is one bar long and the hits move to 0.0 to 2.5.
    EXPECT_DOUBLE_EQ(pattern->getLength(), 4.0);
    EXPECT_DOUBLE_EQ(pattern->getLoop()->events.front().time, 0.0);
    EXPECT_EQ(pattern->Name, "Knockseek MIDI");
    EXPECT_TRUE(provider->isKnockseekFromTaps());
    EXPECT_TRUE(provider->resultList->sortByScore);
    EXPECT_EQ(provider->getActiveConnection()->sortColumn, ResultColumn::kScoreSortId);
    // Accepts two ways of counting the step: the back list has grown by one and the current
    // snapshot holds the pattern, or the list is as long as before and the snapshot has none yet.
    EXPECT_EQ(provider->getBackHistory().size() + (provider->getCurrentSnapshot().pattern ? 0 : 1), history + 1);
    // The ranking reads through a read-only connection of its own, kept for
    // the next ranking without a snapshot that would hold the log back.
    ASSERT_TRUE(waitFor([&] { return !ProviderWorkerSlots::isRunning(provider->workers->knockseekExportThread); }));
    // Read before settle, since that stops the workers and the connection goes with them.
    SQLMidiConnection* ranking = provider->connections->rankingOnUser.get();
    ASSERT_NE(ranking, nullptr);
    EXPECT_NE(ranking, provider->getUserConnection());
    EXPECT_EQ(sqlite3_db_readonly(ranking->handle(), "main"), 1);
    EXPECT_EQ(sqlite3_txn_state(ranking->handle(), nullptr), SQLITE_TXN_NONE);
    settle();
    // Its stop closes it with every worker joined.
    EXPECT_EQ(provider->connections->rankingOnUser.get(), nullptr);
}

// Without a take there is no score to sort by, so an ordinary sort column has to come back. The
// saved column 5 returns as 4, both in the saved value and on the connection, and the tap state
// goes back to its default.
TEST_F(KnockseekSearch, AClearedTakeRestoresTheFirstIntensityUnlessTheSecondIsPreferred)
{
    auto loop = take({0.0, 1.0}, 4.0);
    provider->patternRecorded(loop.get(), nullptr, true);
    provider->savedSortColumn.store(5);
    provider->patternRecorded(nullptr, nullptr, false);
    EXPECT_EQ(provider->getKnockseekPattern(), nullptr);
    EXPECT_FALSE(provider->resultList->sortByScore);
    EXPECT_EQ(provider->savedSortColumn.load(), 4);
    EXPECT_EQ(provider->getActiveConnection()->sortColumn, 4);
    EXPECT_EQ(provider->getKnockseekState(), SQLMidiDataProvider::kDefaultKnockseekState);
    // The editor has to hear of the reset too, or its display would keep the old state.
    EXPECT_TRUE(bridge.called("setKnockseekState " + std::to_string(SQLMidiDataProvider::kDefaultKnockseekState)));
    settle();
}

TEST_F(KnockseekSearch, AFourBarGrooveIsCutToTwoBars)
{
    // Four bars of 4/4 are 16 beats, and the pattern keeps the first 8. The hits from beat 8 on
    // are dropped; the small margin below lets an event lie exactly on the end.
    auto groove = take({0.0, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0, 10.0, 12.0, 15.5}, 16.0);
    provider->searchKnockseekWithLoop(groove.get(), "_MRV2MIDI_Lib/Rock/beat.mid", "beat");
    MidiContainer* pattern = provider->getKnockseekPattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_DOUBLE_EQ(pattern->getLength(), 8.0);
    EXPECT_LT(pattern->getLoop()->events.back().time, 8.0 + 1e-9);
    // A groove is searched without a tap grid, hence state 0.
    EXPECT_EQ(provider->getKnockseekState(), 0);
    EXPECT_EQ(pattern->browserPathParts.join('/'), "_MRV2MIDI_Lib/Rock/beat.mid");
    settle();
}

TEST_F(KnockseekSearch, TheFirstHundredNearMatchesAreRankedAndAStoppedRankingPublishesNothing)
{
    // 150 grooves below distance 100 and a few beyond, in scrambled order.
    std::vector<RhythmMatch> scripted;
    // 37 and 150 have no common factor, so (i * 37) % 150 takes each value from 0 to 149 once. The
    // distances run from 0 to 74.5 without ties, which makes the expected order unique: groove 150
    // has 0, groove 1 has 18.5.
    for (int i = 1; i <= 150; ++i)
        scripted.push_back({static_cast<float>((i * 37) % 150) * 0.5f, std::to_string(i)});
    // These two lie on the limit and just beyond it. Neither may appear among the first hundred,
    // whose distances end at 49.5.
    scripted.push_back({100.0f, "151"});
    scripted.push_back({0.1f + 100.0f, "152"});
    provider->setRhythmRanker([&](GrooveRhythmLookup&, const MidiLoop* loop, const PieceVendor&, const LoopContainer*,
                                  bool tapped, GrooveQuery, std::vector<RhythmMatch>& out) {
        // The GUI's pattern has been removed by the time this runs, so a loop that is not null
        // shows the ranking works on the copy made by prepareRanking.
        EXPECT_NE(loop, nullptr);
        EXPECT_TRUE(tapped);
        out = scripted;
    });
    auto loop = take({0.0, 1.0}, 4.0);
    provider->patternRecorded(loop.get(), nullptr, true);
    provider->prepareRanking();
    // The GUI's pattern may go while the ranking runs on its copy.
    provider->setKnockseekPattern(nullptr);
    auto copy = provider->getUserConnection()->cloneConnection(0);

    StoppedThread stopped;
    SQLMidiDataProvider::setRankingThread(&stopped);
    // The ranker still fills its list, but the stop request must keep it from being published, or
    // a cancelled search would replace the results of a newer one.
    provider->rankKnockseekPattern(copy.get(), nullptr, true);
    // The ranking thread is set through a static function, so it has to be taken back before the
    // next run, which would otherwise see the same stop request.
    SQLMidiDataProvider::setRankingThread(nullptr);
    EXPECT_FALSE(provider->hasKnockseekMatches());
    EXPECT_TRUE(provider->getKnockseekMatchIds().empty());

    provider->rankKnockseekPattern(copy.get(), nullptr, true);
    const std::vector<std::string> ids = provider->getKnockseekMatchIds();
    ASSERT_EQ(ids.size(), 100u);
    EXPECT_TRUE(provider->hasKnockseekMatches());
    std::vector<RhythmMatch> sorted = scripted;
    // The expected order is worked out independently from the whole script; the loop below
    // compares its first hundred ids.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RhythmMatch& a, const RhythmMatch& b) { return a.distance < b.distance; });
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(ids[i], sorted[i].entityId) << i;
    copy->close();
}

TEST_F(KnockseekSearch, ASongBlockFindsTheGrooveItCameFrom)
{
    const std::string id = "42";
    const std::string folder = sqliteValue(own, "SELECT PATHS.Path FROM MIDIENTITY JOIN PATHS ON PATHS.ID = PathID"
                                                " WHERE MIDIENTITY.ID = " + id);
    const std::string file = sqliteValue(own, "SELECT FILENAMES.Name FROM MIDIENTITY JOIN FILENAMES ON"
                                              " FILENAMES.ID = FilenameID WHERE MIDIENTITY.ID = " + id);
    ASSERT_FALSE(folder.empty());
    // The folder is joined with the file name as it stands, so it must bring its own slash.
    ASSERT_EQ(folder.back(), '/');
    const struct
    {
        std::string path;
        std::string found;
    } cases[] = {
        {folder + file, id},
        {folder + "no such groove.mid", ""},
        {"", ""},   // a block without a browser path
    };
    for (const auto& c : cases)
    {
        MidiContainer block(new MidiLoop(4, 4, 24, 8));
        // An empty path is not set at all, so the block has no path parts, which is different from
        // a path with one empty part.
        if (!c.path.empty())
            block.setBrowserPathParts(StringList(c.path, '/'));
        EXPECT_EQ(SQLMidiDataProvider::findGrooveIdOfBlock(block, *provider->getUserConnection()), c.found) << c.path;
    }
}

// The loop being played is shared with the player, marked by a busy flag. The quantiser may only
// try to get it: if the flag is taken it returns false and leaves the loop unchanged.
TEST_F(KnockseekSearch, TheTapLoopIsQuantisedOnlyWhenThePlayerLetsGoOfIt)
{
    provider->setKnockseekState(3);   // sixteenths
    auto raw = take({0.1, 1.13, 2.2}, 4.0);
    MidiLoop play(4, 4, 24, 8);
    play.setLength(4.0);
    play.acquireBusy();
    EXPECT_FALSE(provider->requantizeTapLoop(play, *raw));   // gives up instead of waiting
    EXPECT_TRUE(play.events.empty());
    play.releaseBusy();
    ASSERT_TRUE(provider->requantizeTapLoop(play, *raw));
    std::vector<double> onsets;
    for (const MidiMessage& e : play.events)
        if (e.isNoteOn())
            onsets.push_back(e.time);
    // On a grid of 0.25, 0.1 goes down to 0.0, 1.13 up to 1.25 (4.52 steps, so 5) and 2.2 up to
    // 2.25 (8.8 steps, so 9).
    EXPECT_EQ(onsets, (std::vector<double> {0.0, 1.25, 2.25}));
    // The quantiser must have let go of the loop again, or the player could not get at it.
    EXPECT_TRUE(play.tryAcquireBusy());
}

// The provider's own tap recorder, driven as the editor and the idle step
// drive it: one tap a step, applied by the next idle call.
void tapAt(FakeBridge& bridge, SQLMidiDataProvider& provider, double position, int note)
{
    // The position must be set before the tap is recorded and applied, as that is where the tap
    // lands in the loop.
    bridge.songPosition.store(position);
    provider.getKnockseek()->recordTap(100, note, true, 0.0);
    provider.idle(0, 0);
}

// Leaves out the note-offs and the end marker, so the tests compare just the onsets.
std::vector<double> noteOnTimes(const MidiLoop& loop)
{
    std::vector<double> times;
    for (const MidiMessage& e : loop.events)
        if (e.isNoteOn())
            times.push_back(e.time);
    return times;
}

TEST_F(KnockseekSearch, TapsWhileTheLoopPlaysBecomeTheSearchedPatternWhenTappingStops)
{
    // The ranker runs on a worker while the test waits, so what it reports back is atomic.
    std::atomic<int> rankings {0};
    std::atomic<bool> fromTaps {false};
    provider->setRhythmRanker([&](GrooveRhythmLookup&, const MidiLoop* loop, const PieceVendor&, const LoopContainer*,
                                  bool tapped, GrooveQuery, std::vector<RhythmMatch>&) {
        // Passes without hits are not counted, so the final check cannot be met by a ranking of an
        // empty loop.
        if (loop != nullptr && !loop->events.empty())
            rankings.fetch_add(1);
        fromTaps.store(tapped);
    });
    Knockseek& recorder = *provider->getKnockseek();
    recorder.startTapping();
    EXPECT_TRUE(bridge.called("tapRecordingChanged"));
    tapAt(bridge, *provider, 1.0, 36);
    tapAt(bridge, *provider, 2.0, 38);
    tapAt(bridge, *provider, 3.5, 36);
    EXPECT_TRUE(bridge.called("setTapPlayLoop"));
    // While the loop is still in its first pass the taps are played back where they were made,
    // without quantisation.
    EXPECT_EQ(noteOnTimes(*recorder.getPlayLoop()), (std::vector<double> {1.0, 2.0, 3.5}));

    recorder.stopTapping();
    // Checked before settle: the pattern exists as soon as tapping stops, only its ranking takes
    // place later on a worker.
    MidiContainer* pattern = provider->getKnockseekPattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->Name, "Knockseek MIDI");
    EXPECT_TRUE(provider->isKnockseekFromTaps());
    EXPECT_EQ(noteOnTimes(*pattern->getLoop()), (std::vector<double> {1.0, 2.0, 3.5}));
    settle();
    // The number of rankings is left open, as more than one may be started; at least one must have
    // seen the taps.
    EXPECT_GE(rankings.load(), 1);
    EXPECT_TRUE(fromTaps.load());
}

// The taps of a pass are corrected only once the loop wraps, either by the grid or by the rhythm
// engine. Until then the play loop has them as tapped.
TEST_F(KnockseekSearch, TheIdleStepHandsEachTappedPassToTheQuantiserOrTheRhythmEngine)
{
    struct Case
    {
        const char* label;
        bool quantize;
        std::vector<double> after;
    };
    const std::vector<Case> cases = {
        // The sixteenth grid of the default state: 1.3 moves to 1.25.
        {"quantised to the grid", true, {1.25, 2.25}},
        // Re-timed from the first tap on, on eighths of a beat.
        {"cleaned up by the rhythm engine", false, {0.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        provider->setKnockseekQuantizeTaps(c.quantize);
        Knockseek& recorder = *provider->getKnockseek();
        // The recorder is the same for both cases, so the loop of the first has to be cleared.
        recorder.restart();
        recorder.startTapping();
        tapAt(bridge, *provider, 1.3, 36);
        tapAt(bridge, *provider, 2.3, 38);
        // Close to the end of the two-bar loop but before the wrap, so nothing may be corrected
        // yet. The following step back from 7.0 to 0.1 is what shows that a pass is complete.
        bridge.songPosition.store(7.0);
        provider->idle(0, 0);
        // Tap positions travel as single precision.
        EXPECT_EQ(noteOnTimes(*recorder.getPlayLoop()), (std::vector<double> {1.3f, 2.3f}));
        bridge.songPosition.store(0.1);   // the loop wrapped
        provider->idle(0, 0);
        EXPECT_EQ(noteOnTimes(*recorder.getPlayLoop()), c.after);
        provider->setKnockseekSuspended(true);   // no pattern, no search
        recorder.stopTapping();
        provider->setKnockseekSuspended(false);
    }
}

TEST_F(KnockseekSearch, ABrowserGoingAwayStopsTheRecordingAndSaysSo)
{
    // Suspended so that stopping the recording does not start a search, which is not the subject
    // here.
    provider->setKnockseekSuspended(true);
    provider->getKnockseek()->startTapping();
    provider->stopBrowserActivity();
    EXPECT_FALSE(provider->getKnockseek()->isTapping());
    EXPECT_TRUE(provider->takeKnockseekRecordingStopped());
    // Taking the notice clears it, so the second call gets false and the stop is reported once.
    EXPECT_FALSE(provider->takeKnockseekRecordingStopped());
}

}  // namespace

TEST_F(KnockseekSearch, TheRhythmEnginesQuestionsReachTheEditorUnchanged)
{
    // Called through the listener interface, the way the rhythm engine sees the provider, so the
    // overrides are what is tested.
    MidiNowListener& engineSide = *provider;
    struct Case
    {
        std::function<int()> call;
        std::string bridgeCall;
        int answer;
    };
    // The answers reveal which question was forwarded with which number: the fake adds 1000 to a
    // note and 2000 to an instrument, so 38 gives 1038 and -5 gives 995. The order matters,
    // because the second stop question sets engineStop and it stays set.
    const std::vector<Case> cases = {
        {[&] { return engineSide.instrumentOfNote(38); }, "midiNowInstrumentOfNote 38", 1038},
        {[&] { return engineSide.instrumentOfNote(-5); }, "midiNowInstrumentOfNote -5", 995},
        {[&] { return engineSide.mainNoteOfInstrument(7); }, "midiNowMainNoteOfInstrument 7", 2007},
        {[&] { return engineSide.stopRequested() ? 1 : 0; }, "midiNowStopRequested", 0},
        {[&] {
             bridge.engineStop = true;
             return engineSide.stopRequested() ? 1 : 0;
         },
         "midiNowStopRequested", 1},
        {[&] { return engineSide.markBusy(true), 0; }, "midiNowMarkBusy 1", 0},
        {[&] { return engineSide.markBusy(false), 0; }, "midiNowMarkBusy 0", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bridgeCall);
        EXPECT_EQ(c.call(), c.answer);
        const std::vector<std::string> calls = bridge.calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), c.bridgeCall);
    }
}

TEST_F(KnockseekSearch, TheDefaultMeterShapesANewEmptyTapLoop)
{
    Knockseek& recorder = *provider->getKnockseek();
    // Both meters have the same length, 8 * 3 / 4 = 8 * 6 / 8 = 6 beats, so the length alone would
    // not tell them apart; numerator and denominator are checked as well.
    for (auto [numerator, denominator] : {std::pair {3, 4}, std::pair {6, 8}})
    {
        SCOPED_TRACE(std::to_string(numerator) + "/" + std::to_string(denominator));
        provider->setKnockseekDefaultMeter(numerator, denominator);
        // The default meter is taken up when the recorder restarts.
        recorder.restart();
        EXPECT_EQ(recorder.getNumerator(), numerator);
        EXPECT_EQ(recorder.getDenominator(), denominator);
        ASSERT_NE(recorder.getRecordLoop(), nullptr);
        EXPECT_EQ(recorder.getRecordLoop()->numerator, numerator);
        EXPECT_EQ(recorder.getRecordLoop()->denominator, denominator);
        // Two bars of the meter with nothing but the end marker.
        EXPECT_DOUBLE_EQ(recorder.getRecordLoop()->length, 8.0 * numerator / denominator);
        for (const auto& event : recorder.getRecordLoop()->events)
            EXPECT_FALSE(event.isNoteOn());
    }
    // A meter the recorder refuses leaves the last one in place.
    provider->setKnockseekDefaultMeter(0, 4);
    recorder.restart();
    EXPECT_EQ(recorder.getNumerator(), 6);
    EXPECT_EQ(recorder.getDenominator(), 8);
}
