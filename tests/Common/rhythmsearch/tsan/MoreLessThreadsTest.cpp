// More/Less editing on the amount worker while an audio thread renders the
// block and the GUI thread draws it, under ThreadSanitizer: the new More/Less
// loop is swapped in under the block's rebuild lock and the playing loop is
// rebuilt under it, so neither the renderer nor the drawing sees a loop in
// the middle of a change, and every rendered event is a whole one.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "midi/BlockEvent.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "tests/Common/rhythmsearch/TableInstruments.h"
#include "kit/KitPieceProvider.h"
#include "kit/PieceVendor.h"

namespace {

TEST(MoreLessThreads, TheWorkerRewritesTheHiHatWhileTheBlockIsRenderedAndDrawn)
{
    KitPieceProvider layouts;
    ASSERT_TRUE(layouts.readVendorList());
    PieceVendor* layout = layouts.getVendor(0);   // the General MIDI layout
    ASSERT_NE(layout, nullptr);
    rhythmtest::TableInstruments kit({36, 38, 42});
    auto* groove = new MidiLoop(4, 4);
    for (int beat = 0; beat < 8; ++beat) {
        groove->addNote(beat, beat % 2 == 0 ? 36 : 38, 110, 0.1, 9);
        groove->addNote(beat, 42, 90, 0.1, 9);
    }
    groove->sortEvents();
    groove->length = 8.0;
    auto* playing = new MidiLoop(4, 4);
    playing->copyFrom(*groove);
    MidiDrumContainer block(&kit, playing, groove, layout);
    block.rebuildLoop();
    MidiNow engine;
    engine.kitListener = &kit;
    ASSERT_TRUE(engine.loadWeightsForLoop(*groove, false));

    std::atomic<bool> done {false};
    std::atomic<int> torn {0};
    std::atomic<int> rendered {0};
    std::thread audio([&] {
        BlockEventBuffer buffer;
        double position = 0.0;
        constexpr int32_t kFrames = 256;
        const double beats = kFrames * 120.0 / (44100.0 * 60.0);
        while (!done.load(std::memory_order_acquire)) {
            buffer.beginBlock();
            block.renderEvents(position, kFrames, 120.0, -1, 0, 44100.0f, buffer, 0, true);
            int lastFrame = -1;
            for (int32_t i = 0; i < buffer.count; ++i) {
                const BlockEvent& e = buffer.events[i];
                const bool known = std::set<int> {36, 38, 42}.count(e.message.data1) == 1;
                if (!known || e.frame < lastFrame || (e.message.isNoteOn() && e.message.data2 == 0))
                    torn.fetch_add(1);
                lastFrame = e.frame;
                rendered.fetch_add(1);
            }
            position += beats;
            if (position >= 8.0) {
                position = 0.0;
                block.cursor.store(0);
            }
            std::this_thread::yield();
        }
    });
    // The block plays its More/Less hi-hat; the worker only swaps new loops in
    // (as the editor's amount thread, whose block settings are its own copy's).
    block.setIntensity(0.503, 2);
    std::thread worker([&] {
        for (int round = 0; round < 12; ++round) {
            engine.setRandomSeed(uint32_t(round));
            engine.changeAmount(block, *layout, kit, 2, -1, round % 2 == 0 ? 0.503 : 0.497);
        }
        done.store(true, std::memory_order_release);
    });
    // The GUI draws the block meanwhile (its drawing holds the rebuild lock)
    // and now and then rebuilds it, reading the More/Less loop.
    int drawn = 0;
    for (int pass = 0; !done.load(std::memory_order_acquire); ++pass) {
        if (pass % 8 == 0)
            block.rebuildLoop();
        LockGuard drawing(block.rebuildLock);
        for (const MidiMessage& e : block.getPlayingLoop()->events)
            drawn += e.isNoteOn();
        std::this_thread::yield();
    }
    worker.join();
    audio.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(rendered.load(), 0);
    EXPECT_GT(drawn, 0);
}

}  // namespace
