// The audio thread plays the drum song track block after block and renders a
// song block of its own, while the GUI thread rebuilds that block and rewrites
// the track from text. The audio thread never waits: it skips what is being
// rewritten. No rewrite is refused while the audio thread keeps finishing
// blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "midi/BlockEvent.h"
#include "foundation/ConfigFile.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "kit/PieceVendor.h"
#include "midi/SequencerPlug.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "foundation/TextStream.h"

using namespace songtest;

namespace {

// The instrument's clock: the audio thread counts its blocks, and the GUI's
// wait for the audio thread watches the count move (at most a second).
class ClockedPlug : public SequencerPlug
{
public:
    const VstTimeInfo* getTimeInfo(int32_t) override { return nullptr; }
    const VstTimeInfo* getTransportInfo(int32_t, bool) override { return nullptr; }
    float getSampleRate() override { return 44100.0f; }
    double getTempo() override { return 120.0; }
    void processMidiEvent(int32_t, int32_t, int32_t, int32_t) override {}
    bool waitForAudioBlock() override
    {
        if (!clocked.load(std::memory_order_acquire))
            return true;   // no audio thread runs yet
        const uint64_t seen = blocks.load(std::memory_order_acquire);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (blocks.load(std::memory_order_acquire) < seen + 2) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    int32_t canHostDo(const char*) override { return 0; }
    bool isMakerHost() override { return false; }
    int32_t transportSettleCount() override { return 0; }
    void notifyUndoCounts(int32_t, int32_t) override {}
    void notifyPlayerStopped() override {}

    std::atomic<uint64_t> blocks{0};
    std::atomic<bool> clocked{false};
};

const char* kVendorText =
    "Product \"Test\"\n"
    "name \"Kick\" {\n prio 1\n note 36\n}\n"
    "name \"Snare\" {\n prio 1\n note 38 40\n}\n"
    "name \"Hi-Hat Closed\" {\n note 42\n}\n"
    "name \"Hi-Hat Open\" {\n note 46\n}\n"
    "name \"Ride\" {\n note 51 53\n}\n"
    "name \"Crash\" {\n prio 1\n note 49\n}\n";

}  // namespace

TEST(SongRace, AudioThreadPlaysWhileTheGuiRebuildsAndRewrites)
{
    TestKitListener kit;
    PieceVendor* vendor = new PieceVendor;
    {
        ConfigFile file(kVendorText, "vendor");
        vendor->readText(file);
    }
    ClockedPlug plug;
    MRV2SongMidiTrack track(&plug, &kit, nullptr);
    track.setPieceVendor(vendor);

    // The song text the GUI writes back again and again: four blocks.
    std::string songText;
    {
        MRV2SongMidiTrack source(&plug, &kit, nullptr);
        source.setPieceVendor(vendor);
        for (int i = 0; i < 4; ++i) {
            MidiDrumContainer* block = blockOf(kit, vendor, grooveOf(4.0, {{0.0, 36}, {0.5, 42}, {1.0, 38}, {1.5, 42}}));
            block->setStartPosition(i * 4.0);
            source.insertBlock(block, 0);
        }
        TextStream out;
        source.writeText(out, -1, -1);
        songText = out.text();
    }
    ASSERT_TRUE(track.readFromText(songText));
    track.setPlaying(true);

    std::unique_ptr<MidiDrumContainer> solo(blockOf(kit, vendor, grooveOf(4.0, {{0.0, 36}, {0.5, 42}, {1.0, 38}})));

    std::atomic<bool> done{false};
    std::atomic<uint64_t> played{0};
    plug.clocked.store(true, std::memory_order_release);
    std::thread audio([&] {
        BlockEventBuffer events;
        BlockEventBuffer soloEvents;
        double ppq = 0.0;
        constexpr int32_t kFrames = 256;
        const double beats = kFrames * 120.0 / (44100.0 * 60.0);
        while (!done.load(std::memory_order_acquire)) {
            VstTimeInfo info{};
            info.sampleRate = 44100.0;
            info.ppqPos = ppq;
            info.tempo = 120.0;
            info.timeSigNumerator = 4;
            info.timeSigDenominator = 4;
            info.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | kVstTransportPlaying;
            events.beginBlock();
            track.process(&info, kFrames, events, 0);
            soloEvents.beginBlock();
            solo->renderEvents(std::fmod(ppq, 4.0), kFrames, 120.0, -1, 0, 44100.0f, soloEvents, 0, true);
            played.fetch_add(static_cast<uint64_t>(events.count + soloEvents.count), std::memory_order_relaxed);
            ppq = ppq + beats > 16.0 ? 0.0 : ppq + beats;
            plug.blocks.fetch_add(1, std::memory_order_acq_rel);
            std::this_thread::yield();
        }
    });

    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        solo->setInstrumentVelocity(0.5 + (i % 10) * 0.1, TestKitListener::kKick);
        solo->rebuildLoop();
        if (i % 100 == 0)
            solo->setPowerhandNote(i % 200 == 0 ? 51 : 42, 0, false, std::string());
        if (!track.readFromText(songText))
            ++refused;
    }
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(track.containerCount(), 4);
    EXPECT_GT(plug.blocks.load(), 1000u);
    EXPECT_GT(played.load(), 0u);
    track.setPieceVendor(nullptr);
    solo.reset();
    vendor->release();
}
