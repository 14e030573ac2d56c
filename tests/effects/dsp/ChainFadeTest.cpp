// The slot fade shared by a control thread and the audio thread: its gain
// steps, the holds, the audio side's acknowledgement and the timeout.
#include "effects/dsp/ChainFade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using dsp::ChainFade;

// Calls step() in a loop, about every 50 µs, like an audio thread running
// fast blocks; counts every block that ran unmuted while the control side
// said a change was under way.
class AudioThread
{
public:
    explicit AudioThread(ChainFade& fade) : fade_(fade), thread_([this] { run(); }) {}
    ~AudioThread()
    {
        stop_ = true;
        thread_.join();
    }

    std::atomic<int32_t> changing{0};
    std::atomic<int64_t> unmutedDuringChange{0};
    std::atomic<int64_t> blocks{0};

private:
    void run()
    {
        while (!stop_) {
            const float g = fade_.step();
            if (changing.load() > 0 && g != 0.0f)
                ++unmutedDuringChange;
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    ChainFade& fade_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(ChainFadeTest, StepsTakeTwentyMillisecondsEachWay)
{
    ChainFade fade;
    EXPECT_EQ(fade.step(), 1.0f);  // idle
    // Without audio the wait gives up, and the fade-out stays requested.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fade.fadeOutAndWait());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_EQ(fade.state(), ChainFade::kFadingOut);
    EXPECT_FALSE(fade.muted());

    const float d = 800.0f / 44100.0f;
    EXPECT_NEAR(fade.step(), 1.0f - d, 1e-6f);
    int blocks = 1;
    while (fade.step() > 0.0f)
        ++blocks;
    EXPECT_EQ(blocks + 1, 56);  // 44100/800 = 55.1 blocks: 20 ms
    EXPECT_TRUE(fade.muted());
    EXPECT_EQ(fade.step(), 0.0f);  // stays muted until released

    fade.release();
    EXPECT_EQ(fade.state(), ChainFade::kFadingIn);
    EXPECT_NEAR(fade.step(), d, 1e-6f);
    while (fade.step() < 1.0f) {
    }
    EXPECT_EQ(fade.state(), ChainFade::kIdle);
    EXPECT_EQ(fade.holdCount(), 0);

    // The fade lasts 20 ms at any rate.
    fade.setSampleRate(96000.0f);
    fade.fadeOutAndWait();
    blocks = 0;
    while (fade.step() > 0.0f)
        ++blocks;
    EXPECT_NEAR(blocks + 1, 120, 1);  // 96000/800, up to float rounding
    fade.release();
}

TEST(ChainFadeTest, ReleaseWithoutHoldChangesNothingAndNestedHoldsNeedTwoReleases)
{
    ChainFade fade;
    fade.release();
    EXPECT_EQ(fade.state(), ChainFade::kIdle);
    EXPECT_EQ(fade.holdCount(), 0);

    AudioThread audio(fade);
    EXPECT_TRUE(fade.fadeOutAndWait());
    // The second holder finds the slot muted and does not wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(fade.fadeOutAndWait());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(fade.holdCount(), 2);

    fade.release();
    EXPECT_EQ(fade.state(), ChainFade::kFadingOut);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fade.gain(), 0.0f);

    fade.release();
    EXPECT_EQ(fade.holdCount(), 0);
    while (fade.state() != ChainFade::kIdle)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(fade.gain(), 1.0f);
}

TEST(ChainFadeTest, AcknowledgedChangesSeeOnlyMutedBlocks)
{
    // Two control threads change slots over and over while audio runs; every
    // acknowledged change must see the slot muted throughout, and the holds
    // must all come back.
    ChainFade fade;
    AudioThread audio(fade);
    std::atomic<int32_t> acknowledged{0};
    auto control = [&] {
        for (int i = 0; i < 15; ++i) {
            if (fade.fadeOutAndWait()) {
                ++acknowledged;
                ++audio.changing;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                --audio.changing;
            }
            fade.release();
            std::this_thread::sleep_for(std::chrono::microseconds(500 * (i % 3)));
        }
    };
    std::thread a(control), b(control);
    a.join();
    b.join();
    // A heavily loaded machine may starve the audio thread past the timeout
    // now and then; what matters is that no acknowledged change saw sound.
    EXPECT_GT(acknowledged.load(), 0);
    EXPECT_EQ(audio.unmutedDuringChange.load(), 0);
    EXPECT_EQ(fade.holdCount(), 0);
    EXPECT_FALSE(fade.busy());
    while (fade.state() != ChainFade::kIdle)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(fade.gain(), 1.0f);
}

// Blocks that come late (a busy machine: 56 blocks 2 ms apart make a fade of
// over 110 ms) still confirm the mute: the wait gives up only when the fade
// stops moving. A wait with a fixed 60 ms limit never sees such a fade end.
// The test's own stand-in for the audio thread has no real-time priority: on
// a loaded machine it may not run for longer than the timeout, which is then
// rightly taken for no audio. So a few fades are tried, each on a fresh fade,
// and one confirmed fade that lasted past the timeout answers the question.
TEST(ChainFadeTest, ASlowAudioSideStillConfirmsTheMute)
{
    bool confirmed = false;
    std::chrono::steady_clock::duration waited {};
    bool mutedAfterwards = false;
    for (int attempt = 0; attempt < 5 && !confirmed; ++attempt) {
        ChainFade fade;
        std::atomic<bool> stop{false};
        std::thread audio([&] {
            while (!stop) {
                fade.step();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const auto start = std::chrono::steady_clock::now();
        confirmed = fade.fadeOutAndWait();
        waited = std::chrono::steady_clock::now() - start;
        mutedAfterwards = fade.muted();
        fade.release();
        stop = true;
        audio.join();
    }
    EXPECT_TRUE(confirmed);
    EXPECT_GT(waited, std::chrono::milliseconds(ChainFade::kTimeoutMs));
    EXPECT_TRUE(mutedAfterwards);
}

}  // namespace
