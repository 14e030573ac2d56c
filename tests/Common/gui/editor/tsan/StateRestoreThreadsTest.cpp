// A state with the editor's song restored again and again while an audio
// thread plays that song through processReplacing: the song track is
// rewritten only once the audio thread was seen leaving it, so
// ThreadSanitizer reports nothing and every restore ends with the saved song.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "midi/MidiContainer.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "midi/SongMidiTrack.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace {

// The editor factory is set only while the instrument is created, so this instrument gets the main
// editor and the setting does not outlast the call. A null return means that no instrument was
// made.
AEffect* restoringEntry(audioMasterCallback host)
{
    setEditorFactory(&createMrv2Editor);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

// The chunk's size counts its closing null, so one byte is dropped to leave plain text that can be
// searched and spliced. No data, or a size of zero or less, gives an empty string.
std::string chunkText(testhost::TestHost& host)
{
    void* data = nullptr;
    const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
    return size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size - 1)) : std::string();
}

TEST(StateRestoreThreads, TheSongIsRestoredWhileTheAudioThreadPlaysIt)
{
    VSTGUI::Headless::Backend backend;
    testsupport::TempDir root;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), testkit::KitSpec {}, "MVX2_TestKit", "Test Kit"));
    testhost::TestHost host;
    ASSERT_TRUE(host.loadEntry(&restoringEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    AEffect* effect = host.effect();
    auto* instrument = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(effect->object));
    ASSERT_NE(instrument, nullptr);

    // The saved state: the instrument's own text with a song of two blocks.
    std::string state = chunkText(host);
    const std::string song = "SongTrack {\nClearTrackFirst\nTimeSig 4 4\nLoopArea 0 8\nLoopActive 1\n"
                             "MidiLoop 0 {\nStartTime 0\nEndTime 4\nOffset 0\nClearNotes\n"
                             "Events 6562960 0 6563472 0.5 6562960 1 6563472 1.5 6562960 2\n}\n"
                             "MidiLoop 1 {\nStartTime 0\nEndTime 4\nOffset 4\nClearNotes\n"
                             "Events 6562960 0 6563472 1 6562960 2 6563472 3\n}\n}\n";
    // The first ten characters of the match are "Editor { \n", so editorAt + 10 is where
    // "SongTrack" begins. The next "\n}\n" is taken as the end of that block, which holds as long
    // as the new instrument's song has no nested block. The three characters of the ending are
    // replaced too, since the new song brings its own.
    const size_t editorAt = state.find("Editor { \nSongTrack {\n");
    ASSERT_NE(editorAt, std::string::npos) << state;
    const size_t songEnd = state.find("\n}\n", editorAt + 10);
    state.replace(editorAt + 10, songEnd + 3 - (editorAt + 10), song);
    // The song plays before the audio thread starts, so the first restore already meets a playing
    // track.
    instrument->songTrack->setPlaying(true);

    constexpr int kFrames = 128;
    std::atomic<bool> running {true};
    std::atomic<int> blocks {0};
    std::thread audio([&] {
        // One set of buffers serves as both inputs and outputs, so there must be as many as the
        // larger of the two counts.
        std::vector<std::vector<float>> buffers(size_t(std::max(effect->numOutputs, effect->numInputs)),
                                                std::vector<float>(kFrames));
        std::vector<float*> outs;
        for (auto& b : buffers)
            outs.push_back(b.data());
        while (running.load(std::memory_order_acquire)) {
            effect->processReplacing(effect, outs.data(), outs.data(), kFrames);
            blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int round = 0; round < 12; ++round) {
        // Each round sends a fresh copy, because the call takes a writable pointer. The null is
        // put back and counted in the size, as in the chunk that chunkText read.
        std::string text = state;
        text.push_back('\0');
        host.dispatch(effSetChunk, 0, intptr_t(text.size()), text.data());
        host.dispatch(effEditIdle);
        // The count must be two after every round: a restore replaces the blocks of the round
        // before and does not add to them. The second block starts at 4.0, the "Offset 4" in its
        // text.
        ASSERT_EQ(instrument->songTrack->containerCount(), 2) << round;
        EXPECT_EQ(instrument->songTrack->containerAt(1)->getStartPosition(), 4.0) << round;
    }
    running.store(false, std::memory_order_release);
    // The thread calls through the effect pointer, so it has to end before the host unloads the
    // instrument.
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    host.unload();
}

}  // namespace
