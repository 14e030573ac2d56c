// Stretching the previewed groove while the player runs: each new loop is
// handed over between two audio blocks and the old one freed only then.
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "gui/editor/PreviewLoopSwap.h"
#include "tests/Common/midi/ScriptedPlug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<MidiLoop> oneBar()
{
    auto loop = std::make_unique<MidiLoop>();
    for (int beat = 0; beat < 4; ++beat)
        loop->addNote(beat, 36, 100, 0.25, 9);
    loop->length = 4.0;
    loop->lengthFinal = 1;
    return loop;
}

TEST(PreviewStretch, ALoopStretchedWhileThePlayerRunsIsHandedOverCleanly)
{
    ScriptedPlug plug;
    plug.host = ScriptedPlug::hostAt(0.0, 120.0);
    MvMidiPlayer player(&plug, nullptr);
    std::unique_ptr<MidiLoop> loop = oneBar();
    player.SetMidiLoop(loop.get());
    player.setPlaying(MvMidiPlayer::kPlaying);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        double ppq = 0.0;
        while (!done.load(std::memory_order_acquire)) {
            plug.host = ScriptedPlug::hostAt(ppq, 120.0);
            ++plug.block;
            player.processBlock(true, 256);
            ppq += 256.0 / 22050.0;   // 120 bpm at 44.1 kHz
            blocks.fetch_add(1, std::memory_order_release);
        }
    });
    double stretch = 1.0;
    for (int i = 0; i < 300; ++i) {
        const double factor = i % 2 ? 2.0 : 1.0;
        swapPreviewLoop(&player, loop, stretchedCopy(*loop, factor / stretch, i % 3 == 0, 120.0));
        stretch = factor;
    }
    // The last loop plays on for two beats and more, however the threads
    // were scheduled while the loops changed.
    const int after = blocks.load(std::memory_order_acquire) + 200;
    while (blocks.load(std::memory_order_acquire) < after)
        std::this_thread::yield();
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(player.getLoop(), loop.get());
    EXPECT_FALSE(plug.played.empty());
    player.SetMidiLoop(nullptr);
}

}  // namespace
