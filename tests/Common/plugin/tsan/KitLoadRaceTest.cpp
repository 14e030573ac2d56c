// The whole instrument under ThreadSanitizer: its loader thread loads a kit
// while the audio thread plays notes on it at every velocity (so hits move
// from layer to layer and take to take) and starts and stops the host's
// transport, and a third thread saves the state all the while. Any report
// ends the program (halt_on_error), so passing means none was made.
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "plugin/Zod2Idiz.h"
#include "kit/PadEntry.h"
#include "kit/Position.h"
#include "sampler/Pad.h"

#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstTimeInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;          // frames
constexpr double kRate = 44100.0;        // Hz
constexpr int kTransportBlocks = 48;     // blocks between transport starts and stops

// The host's side, safe on every thread: the transport the audio thread moves
// is kept in atomics, and each thread asking for the time gets its own copy.
struct RaceHost
{
    static std::atomic<bool>& playing()
    {
        static std::atomic<bool> value{false};
        return value;
    }
    static std::atomic<bool>& changed()
    {
        static std::atomic<bool> value{false};
        return value;
    }
    static std::atomic<double>& beats()
    {
        static std::atomic<double> value{0.0};
        return value;
    }
    static intptr_t callback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
    {
        switch (opcode) {
        case audioMasterVersion:
            return 2400;
        case audioMasterGetTime: {
            thread_local VstTimeInfo info{};
            info = VstTimeInfo{};
            info.sampleRate = kRate;
            info.tempo = 120.0;
            info.timeSigNumerator = 4;
            info.timeSigDenominator = 4;
            info.ppqPos = beats().load(std::memory_order_relaxed);
            info.barStartPos = std::floor(info.ppqPos / 4.0) * 4.0;
            info.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid;
            if (playing().load(std::memory_order_relaxed))
                info.flags |= kVstTransportPlaying;
            if (changed().load(std::memory_order_relaxed))
                info.flags |= kVstTransportChanged;
            return reinterpret_cast<intptr_t>(&info);
        }
        case audioMasterNeedIdle:
            return 1;
        default:
            return 0;
        }
    }
};

class RaceInstrument : public Zod2Idiz
{
public:
    RaceInstrument() : Zod2Idiz(&RaceHost::callback)
    {
        for (auto& b : buffers)
            b.assign(size_t(kBlock), 0.0f);
        for (size_t k = 0; k < buffers.size(); ++k)
            pointers[k] = buffers[k].data();
    }
    // One block with one note at its start; answers the block's peak (left main output).
    float block(int key, int velocity)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.midiData[0] = char(0x90);
        e.midiData[1] = char(key);
        e.midiData[2] = char(velocity);
        VstEventsArray<1> list;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&e);
        processEvents(list.list());
        for (auto& b : buffers)
            std::fill(b.begin(), b.end(), 0.0f);
        processReplacing(nullptr, pointers.data(), kBlock);
        float peak = 0.0f;
        for (float x : buffers[0])
            peak = std::max(peak, std::fabs(x));
        return peak;
    }

    std::array<std::vector<float>, 32> buffers;
    std::array<float*, 32> pointers{};
};

testkit::KitSpec raceKit()
{
    return testkit::loadWhilePlayingKit(11025);
}

struct Figures
{
    bool playedWhileLoading = false;   // a block rendered while the loader thread ran
    float peakAfterLoad = 0.0f;
    int saves = 0;
    int32_t chunkBytes = 0;
};

Figures playWhileLoading()
{
    Figures figures;
    RaceInstrument instrument;
    instrument.setRunAtOnce(false);   // the loader thread loads
    instrument.open();
    instrument.setSampleRate(float(kRate));
    instrument.setBlockSize(kBlock);
    instrument.resume();

    std::atomic<bool> done{false};
    std::thread saver([&] {
        while (!done.load(std::memory_order_acquire)) {
            void* data = nullptr;
            const int32_t bytes = instrument.getChunk(&data, false);
            if (bytes > 0 && data != nullptr) {
                ++figures.saves;
                figures.chunkBytes = bytes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    static constexpr int kKeys[] = {36, 38, 40, 42};
    int velocity = 1;
    int blocks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Plays on through the load and 200 blocks after it.
    for (int after = 0; after < 200 && std::chrono::steady_clock::now() < deadline; ++blocks) {
        if (blocks % kTransportBlocks == 0) {
            RaceHost::playing().store(!RaceHost::playing().load());
            RaceHost::changed().store(true);
        } else {
            RaceHost::changed().store(false);
        }
        RaceHost::beats().store(RaceHost::playing().load() ? RaceHost::beats().load() + kBlock * 2.0 / kRate : 0.0);
        const bool loading = instrument.Loader::running();
        velocity = velocity % 127 + 13;   // every layer, in steps that do not repeat
        const float peak = instrument.block(kKeys[blocks % 4], velocity > 127 ? 127 : velocity);
        if (loading && blocks > 0)
            figures.playedWhileLoading = true;
        if (!loading && blocks > 8 && instrument.Loader::passCount() > 0) {
            ++after;
            figures.peakAfterLoad = std::max(figures.peakAfterLoad, peak);
        }
    }
    done.store(true, std::memory_order_release);
    saver.join();
    RaceHost::playing().store(false);
    RaceHost::beats().store(0.0);
    instrument.suspend();
    // As a host closes it: the dispatcher takes the instrument off the idle
    // thread before it is destroyed.
    instrument.dispatcher(effClose, 0, 0, nullptr, 0.0f);
    return figures;
}

TEST(KitLoadRace, LoaderAudioAndStateWriterShareTheKitWithoutRaces)
{
    testsupport::TempDir root;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), raceKit(), "MVX2_Race", "Race"));
    // Each repeat without the sample cache of the last one: a kit that the
    // cache holds is loaded before the first block, with no loader thread.
    const std::string cache = root.file("cache");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    for (int repeat = 0; repeat < 5; ++repeat) {
        std::filesystem::remove_all(cache);
        const Figures f = playWhileLoading();
        EXPECT_TRUE(f.playedWhileLoading) << "repeat " << repeat;
        EXPECT_GT(f.peakAfterLoad, 0.01f) << "repeat " << repeat;
        EXPECT_GT(f.saves, 0) << "repeat " << repeat;
        EXPECT_GT(f.chunkBytes, 0) << "repeat " << repeat;
    }
}

// The editor unloads a pad (its statistics read again) while the loader
// thread runs its passes, each of which ends by letting go of the library's
// files: the loader's close and the editor's read meet here if the read
// leaves the loader's pass.
TEST(KitLoadRace, APadUnloadedOnTheGuiThreadWhileTheLoaderRunsItsPasses)
{
    testsupport::TempDir root;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), raceKit(), "MVX2_Race", "Race"));
    const std::string cache = root.file("cache");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    RaceInstrument instrument;
    instrument.setRunAtOnce(false);   // the loader thread loads
    instrument.open();
    instrument.setSampleRate(float(kRate));
    instrument.setBlockSize(kBlock);
    instrument.resume();
    std::vector<Pad*> pads;
    for (int32_t p = 0; p < 4; ++p)
        if (const Position* position = instrument.positionAt(p))
            for (const PadEntry& entry : position->padEntries)
                if (entry.pad && entry.pad->rowCount() > 0)
                    pads.push_back(entry.pad);
    ASSERT_FALSE(pads.empty());
    const uint32_t passesBefore = instrument.Loader::passCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int unloads = 0;
    // Each round unloads one pad and asks for its rows again: the loader
    // thread's next pass loads them, and closes the files after it.
    for (int round = 0; round < 300 && std::chrono::steady_clock::now() < deadline; ++round) {
        Pad* pad = pads[size_t(round) % pads.size()];
        pad->unloadAll();
        ++unloads;
        for (int32_t r = 0; r < pad->rowCount(); ++r)
            pad->requestRow(r);
        instrument.requestReload();
        instrument.wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    instrument.Loader::waitUntilEnded();
    EXPECT_GT(unloads, 0);
    EXPECT_GT(instrument.Loader::passCount(), passesBefore + 1);
    instrument.suspend();
    instrument.dispatcher(effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
