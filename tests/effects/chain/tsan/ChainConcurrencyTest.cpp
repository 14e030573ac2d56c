// The effect chain core while its audio thread plays: other threads load
// preset texts and files, hammer every channel number, read meters, latency
// and the tuner, change tempo and reset, and the audio thread processes every
// single block; and cores made and destroyed on several threads at once with
// the shared resources coming and going. Run under ThreadSanitizer: any data
// race fails the program.
#include "effects/chain/Core.h"
#include "effects/chain/EffectCoreEntry.h"
#include "foundation/Log.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetXml.h"
#include "effects/chain/SharedRes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The logs go to a scratch folder (the stand-in engines' lines are many).
class QuietLogs : public testing::Environment
{
public:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters in place, so folder holds the
        // real path from here on, and TearDown relies on it.
        ASSERT_NE(::mkdtemp(folder), nullptr);
        setLogFolder(folder);
    }
    void TearDown() override
    {
        // Logging is pointed away from the folder before its files are deleted. rmdir only removes
        // an empty folder, so both log files have to go first.
        setLogFolder("");
        for (const char* name : {"/errlog.doc", "/logfile.doc"})
            ::unlink((std::string(folder) + name).c_str());
        ::rmdir(folder);
    }

private:
    // A writable array, since mkdtemp changes it; the template must end in six X characters.
    char folder[32] = "/tmp/chaincore-logs-XXXXXX";
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment and deletes it, so it must not be deleted here.
[[maybe_unused]] testing::Environment* const quietLogs = testing::AddGlobalTestEnvironment(new QuietLogs);

float dispatch(Core* core, int32_t opcode, int32_t channel = 0, float value = 0.0f, const char* text = nullptr)
{
    // The cast only fits the text to the entry's signature. Callers pass c_str() buffers, so
    // nothing may write through this pointer.
    return effectCoreDispatch(core, opcode, channel, value, const_cast<char*>(text));
}

// Preset texts with engines in several slots, crossfaders and sends.
std::vector<std::string> presetTexts()
{
    std::vector<std::string> texts;
    {
        Preset preset;
        preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
        preset.replaceEffect(0, 1, "TA_BRANTWICK_EQ2");
        preset.replaceEffect(1, 0, "TA_FAIRCHILD670");
        preset.setParameterValue(ParamAddress::auxSend(0, "level"), -6.0);
        // The crossfader has to exist before the next call can add an interpolation to it at index
        // 0. That one moves the threshold of the first slot between 0.1 and 0.9.
        preset.insertXfader(-1, Xfader::kFader);
        preset.insertXfaderInterpolation(0, -1, ParamAddress::slot(0, 0, "threshold"), 0.1f, 0.9f, 0.0f, true);
        texts.push_back(createPresetXml(preset)->toString().toStdString());
    }
    {
        Preset preset;
        preset.replaceEffect(0, 2, "TA_MASTERLIMITER");
        preset.replaceEffect(3, 0, "TA_1176");
        preset.replaceEffect(2, 4, "TA_TRANSIENT_DESIGNER");
        texts.push_back(createPresetXml(preset)->toString().toStdString());
    }
    // A default preset with no effect placed in it, so the loads also alternate between filled
    // chains and this one.
    texts.push_back(createPresetXml(Preset())->toString().toStdString());
    return texts;
}

TEST(ChainConcurrency, AudioPlaysWhileOtherThreadsLoadAndSetChannels)
{
    const std::vector<std::string> texts = presetTexts();
    char folder[] = "/tmp/chaincore-tsan-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/chain.xml";

    Core* core = effectCoreCreate(48000.0f);
    ASSERT_EQ(dispatch(core, kCoreLoadPresetText, 0, 0.0f, texts[0].c_str()), 1.0f);
    // Saved before any thread starts, so the loader has a valid file from its first file load.
    ASSERT_EQ(dispatch(core, kCoreSavePresetFile, 0, 0.0f, file.c_str()), 1.0f);

    // The threads only record results in these atomics; the expectations are checked on the main
    // thread after the joins.
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::atomic<int> loads{0};
    std::atomic<int> sets{0};
    std::atomic<bool> finite{true};
    std::atomic<int64_t> unprocessed{0};

    std::thread audio([&] {
        // Allocated once, with room well beyond the longest block of 512 frames.
        std::vector<float> left(2048), right(2048), side(2048);
        const int32_t lengths[] = {64, 128, 33, 256, 10, 512, 77};
        int64_t n = 0;
        // A relaxed load sets up no ordering between threads, so the stop flag cannot hide missing
        // synchronisation in the core from ThreadSanitizer.
        while (!stop.load(std::memory_order_relaxed))
        {
            const int32_t frames = lengths[n % 7];
            for (int32_t i = 0; i < frames; ++i)
            {
                // The inputs are bounded sines, so a non-finite sample found after processing came
                // from the chain.
                left[size_t(i)] = 0.5f * float(std::sin(0.05 * double(n * 64 + i)));
                right[size_t(i)] = 0.25f * float(std::sin(0.03 * double(n * 64 + i)));
                side[size_t(i)] = left[size_t(i)];
            }
            float* channels[3] = {left.data(), right.data(), side.data()};
            // The tempo alternates: 120 at block 0, 96 at block 50, 120 at block 100. It is sent
            // from the audio thread itself, so it cannot overlap a process call.
            if (n % 50 == 0)
                dispatch(core, kCoreSetTempo, 0, n % 100 == 0 ? 120.0f : 96.0f);   // between blocks
            // Every third block passes the side buffer with a count of 1, the others a null
            // pointer with 0. Every 200th block lowers the first channel count to 1, so the
            // arrangement changes while engines are being swapped. A false return is counted
            // rather than stopping the run.
            if (!core->processWithCounts(channels, n % 200 == 0 ? 1 : 2, 2, frames, n % 3 == 0 ? channels + 2 : nullptr,
                                         n % 3 == 0 ? 1 : 0))
                unprocessed.fetch_add(1);
            // Left and right were processed in place, so they now hold the output.
            for (int32_t i = 0; i < frames; ++i)
                if (!std::isfinite(left[size_t(i)]) || !std::isfinite(right[size_t(i)]))
                    finite.store(false);
            ++n;
            blocks.store(n, std::memory_order_relaxed);
        }
    });

    std::thread loader([&] {
        int n = 0;
        while (!stop.load(std::memory_order_relaxed))
        {
            // Rounds 3, 7, 11 and so on load the file, the others cycle through the texts. This
            // thread alone reads and writes the file while the test runs, so a load cannot meet a
            // half-written save.
            if (n % 4 == 3)
                dispatch(core, kCoreLoadPresetFile, 0, 0.0f, file.c_str());
            else
                dispatch(core, kCoreLoadPresetText, 0, 0.0f, texts[size_t(n) % texts.size()].c_str());
            if (n % 5 == 0)
                dispatch(core, kCoreSavePresetFile, 0, 0.0f, file.c_str());
            ++n;
            loads.store(n);
        }
    });

    auto setter = [&](unsigned seed) {
        std::mt19937 random(seed);
        // The distribution includes both ends, hence the minus one. Each setter has its own
        // generator with a fixed seed, so its sequence of channels and values repeats from run to
        // run, though the interleaving does not.
        std::uniform_int_distribution<int32_t> channel(0, kCoreChannelCount - 1);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        int n = 0;
        while (!stop.load(std::memory_order_relaxed))
        {
            const int32_t c = channel(random);
            dispatch(core, kCoreSetParameter, c, value(random));
            dispatch(core, kCoreGetParameter, c);
            switch (n % 6)
            {
            case 0: dispatch(core, kCoreLevelReading, n % 8); break;
            case 1: dispatch(core, kCoreLatency); break;
            case 2: dispatch(core, kCoreTunerSwitch, 0, float(n % 2)); break;
            case 3: dispatch(core, kCoreTunerReading); break;
            case 4: effectCoreXfaderCount(core); break;
            // Resets come at rounds 5, 65, 125 and so on, far more rarely than the other calls.
            case 5: if (n % 60 == 5) dispatch(core, kCoreReset); break;
            }
            ++n;
            sets.store(n);
            // One thread as fast as it can go, the other at a hand's pace.
            if (seed == 2u)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    std::thread setterA(setter, 1u);
    // The seed also selects the pace: the thread with seed 2 sleeps 200 microseconds per round, so
    // changing this number would make both run at full speed.
    std::thread setterB(setter, 2u);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Runs for at least three seconds, and longer until 10 loads and 500 blocks are done, so a
    // slow machine or sanitizer build still gets enough overlap.
    while (std::chrono::steady_clock::now() < end || loads.load() < 10 || blocks.load() < 500)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.store(true);
    // All four threads must have ended before the totals are compared and the core is destroyed,
    // since each of them uses the core.
    audio.join();
    loader.join();
    setterA.join();
    setterB.join();

    EXPECT_TRUE(finite.load());
    EXPECT_GE(sets.load(), 100);
    // The gap between the blocks played and those the core counted, plus the calls that returned
    // false. With 1000 played, 998 counted and no false return it would be 2; even one is a
    // failure.
    const int64_t passedUnprocessed = blocks.load() - int64_t(core->processedBlocks()) + unprocessed.load();
    std::printf("%lld blocks (%lld passed unprocessed), %d loads, %d sets\n", (long long)blocks.load(),
                (long long)passedUnprocessed, loads.load(), sets.load());
    EXPECT_EQ(passedUnprocessed, 0);
    dispatch(core, kCoreDestroy);
    // This was the only core, and its destruction must take the shared resources with it.
    EXPECT_FALSE(SharedRes::hasInstance());
    ::unlink(file.c_str());
    ::rmdir(folder);
}

TEST(ChainConcurrency, CoresComeAndGoOnSeveralThreads)
{
    const std::string text = presetTexts()[0];
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::atomic<int> loaded{0};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            // Each round makes, uses and destroys its own core. The number of living cores can
            // therefore drop to zero and rise again while other threads are starting, which makes
            // the shared resources go and come back.
            for (int round = 0; round < 6; ++round)
            {
                Core* core = effectCoreCreate(44100.0f);
                // The result is a float used as a flag, 1 for a successful load, so it is compared
                // with a midpoint.
                if (dispatch(core, kCoreLoadPresetText, 0, 0.0f, text.c_str()) > 0.5f)
                    loaded.fetch_add(1);
                std::vector<float> block(64, 0.1f);
                // Both channels point to the same buffer; the output is not examined, only that
                // the call runs on a freshly loaded core.
                float* channels[2] = {block.data(), block.data()};
                effectCoreProcess(core, channels, 2, 2, 64, 0);
                dispatch(core, kCoreDestroy);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Four threads with six rounds each make 24 loads, and every one has to succeed.
    EXPECT_EQ(loaded.load(), kThreads * 6);
    // Checked after the joins, when every core has been destroyed: neither a counted core nor the
    // shared instance may remain.
    EXPECT_EQ(Core::instanceCount(), 0);
    EXPECT_FALSE(SharedRes::hasInstance());
}

}  // namespace
