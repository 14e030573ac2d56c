// An amount change computes on private copies of the selected blocks while
// the audio thread plays the track and the GUI thread rebuilds, redraws and
// edits the same blocks; collection on the GUI thread swaps the results in,
// except into a block the user edited meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "songtrack/BlockAmountChanger.h"
#include "midi/BlockEvent.h"
#include "songtrack/BlockWorkCopies.h"
#include "foundation/Lock.h"
#include "tests/Common/songtrack/GridRhythmStandIn.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/SequencerPlug.h"
#include "tests/Common/songtrack/SongTestKit.h"

using namespace songtest;

namespace {

// A host with fixed tempo and sample rate. Its only live state is the pair of atomics: the audio
// thread raises blocks after each processed buffer, and clocked tells waitForAudioBlock whether
// such a thread is running.
class QuietPlug : public SequencerPlug
{
public:
    const VstTimeInfo* getTimeInfo(int32_t) override { return nullptr; }
    const VstTimeInfo* getTransportInfo(int32_t, bool) override { return nullptr; }
    float getSampleRate() override { return 44100.0f; }
    double getTempo() override { return 120.0; }
    void processMidiEvent(int32_t, int32_t, int32_t, int32_t) override {}
    // The track's edit waits until the audio thread has finished two more blocks.
    bool waitForAudioBlock() override
    {
        // While the test inserts its blocks no audio thread raises the count, so a wait would only
        // run into the deadline and return false.
        if (!clocked.load(std::memory_order_acquire))
            return true;
        const uint64_t seen = blocks.load(std::memory_order_acquire);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // Two more blocks are needed because one may already be under way when seen is read. With
        // seen at 7, the count 8 may belong to a block that began before the call; at 9 a whole
        // block has begun and ended after it.
        while (blocks.load(std::memory_order_acquire) < seen + 2) {
            // A stalled audio thread ends the wait with false after one second instead of hanging
            // the test.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    std::atomic<uint64_t> blocks {0};
    std::atomic<bool> clocked {false};
    int32_t canHostDo(const char*) override { return 0; }
    bool isMakerHost() override { return false; }
    int32_t transportSettleCount() override { return 0; }
    void notifyUndoCounts(int32_t, int32_t) override {}
    void notifyPlayerStopped() override {}
};

// The snare hits the block plays.
int snareHits(const MidiDrumContainer& block)
{
    int n = 0;
    for (const MidiMessage& e : block.getPlayingLoop()->events)
        n += e.isNoteOn() && e.data1 == 38;
    return n;
}

}  // namespace

TEST(AmountChangeRace, WorkerEditsCopiesWhileTheTrackPlaysAndTheGuiEdits)
{
    TestKitListener kit;
    GmVendor gm;
    QuietPlug plug;
    MRV2SongMidiTrack track(&plug, &kit, nullptr);
    track.setPieceVendor(gm.get());
    std::vector<MidiDrumContainer*> blocks;
    for (int i = 0; i < 4; ++i) {
        // Each groove holds exactly one note 38, which is the count snareHits returns for a block
        // the amount change has not reached.
        MidiDrumContainer* block = blockOf(kit, gm.get(), grooveOf(4.0, {{0.0, 36}, {1.0, 38}, {0.5, 42}}));
        // The four blocks start at beats 0, 4, 8 and 12 and fill 16 beats, the length after which
        // the audio thread wraps its position.
        block->setStartPosition(i * 4.0);
        block->selected = true;
        track.insertBlock(block, 0);
        block->rebuildLoop();
        blocks.push_back(block);
    }
    track.setPlaying(true);

    std::atomic<bool> done {false};
    plug.clocked.store(true, std::memory_order_release);
    std::thread audio([&] {
        BlockEventBuffer events;
        double ppq = 0.0;
        constexpr int32_t kFrames = 256;
        // One buffer advances the song by 256 * 120 / (44100 * 60), about 0.0116 beats, so a pass
        // over the 16 beats takes roughly 1378 buffers.
        const double beats = kFrames * 120.0 / (44100.0 * 60.0);
        while (!done.load(std::memory_order_acquire)) {
            VstTimeInfo info {};
            info.sampleRate = 44100.0;
            info.ppqPos = ppq;
            info.tempo = 120.0;
            info.timeSigNumerator = 4;
            info.timeSigDenominator = 4;
            info.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | kVstTransportPlaying;
            events.beginBlock();
            track.process(&info, kFrames, events, 0);
            ppq = ppq + beats > 16.0 ? 0.0 : ppq + beats;
            // The count goes up only after process has returned, so a waiter that sees the new
            // value knows that buffer is finished.
            plug.blocks.fetch_add(1, std::memory_order_acq_rel);
            std::this_thread::yield();
        }
    });

    GridRhythmStandIn engine;
    engine.setListener(&kit);
    for (int round = 0; round < 20; ++round) {
        BlockWorkCopies copies;
        // The copies are taken here on the GUI thread, before the worker exists. The worker is
        // handed only copies.copies() and never the originals that the audio thread is playing.
        copies.take(blocks);
        BlockAmountChanger::Context context;
        context.engine = &engine;
        context.drumViews = 6;
        context.selectedPieces = {TestKitListener::kSnare};
        context.referenceAmount = 0.5;
        for (MidiDrumContainer* copy : copies.copies())
            copy->setDragAmounts(std::vector<double>(9, 0.5));
        std::atomic<bool> finished {false};
        std::thread worker([&] {
            BlockAmountChanger changer(context);
            changer.computeAmountChange(copies.copies(), 1.0, TestKitListener::kSnare, 0);
            finished.store(true, std::memory_order_release);
        });
        // The GUI keeps drawing the originals meanwhile (a drawing holds the
        // block's rebuild lock while it reads the playing loop).
        int drawn = 0;
        while (!finished.load(std::memory_order_acquire)) {
            for (MidiDrumContainer* block : blocks) {
                LockGuard drawing(block->rebuildLock);
                for (const MidiMessage& e : block->getPlayingLoop()->events)
                    drawn += e.isNoteOn();
            }
            std::this_thread::yield();
        }
        (void)drawn;
        // The worker holds copies, context and finished by reference, so it must be joined before
        // swapIn uses its results and before the round's locals go away.
        worker.join();
        // The user changes block 3 before the change is collected.
        blocks[3]->setIntensity(0.3 + round * 0.001, TestKitListener::kHiHat);
        // The predicate accepts every block, so the only one left out of the four is block 3,
        // because of its edit.
        EXPECT_EQ(copies.swapIn([](const MidiDrumContainer*) { return true; }, &track), 3);
        EXPECT_EQ(snareHits(*blocks[0]), 8);
        EXPECT_EQ(snareHits(*blocks[3]), 1);
        // The snare intensity goes back to 0.5 on all four blocks, so the next round takes its
        // copies from the same setting.
        for (MidiDrumContainer* block : blocks)
            block->setIntensity(0.5, TestKitListener::kSnare);
    }
    EXPECT_EQ(snareHits(*blocks[3]), 1);
    // The audio thread uses track and plug by reference, so it is stopped and joined before the
    // vendor is detached and the locals are destroyed.
    done.store(true, std::memory_order_release);
    audio.join();
    track.setPieceVendor(nullptr);
}
