// The main editor under ThreadSanitizer: MIDI reaches the instrument through
// processEvents and processReplacing on an audio thread of its own (its notes
// come back to the editor as pad hits) while the GUI thread opens, idles,
// closes the window and changes the kit, and a host thread automates
// parameters and changes programs; the MIDI lamp lights at the next idle,
// and nothing the audio side touches is shared without order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace {

AEffect* instrumentEntry(audioMasterCallback host)
{
    setEditorFactory(&createMrv2Editor);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

TEST(MainEditorThreads, MidiOnTheAudioThreadWhileTheWindowOpensAndClosesLightsTheLamp)
{
    VSTGUI::Headless::Backend backend;
    // A kit, so that the engine runs and takes the events.
    testsupport::TempDir root;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), testkit::KitSpec {}, "MVX2_TestKit", "Test Kit"));
    testhost::TestHost host;
    ASSERT_TRUE(host.loadEntry(&instrumentEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    AEffect* effect = host.effect();
    auto* instrument = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(effect->object));
    ASSERT_NE(instrument, nullptr);
    auto* editor = dynamic_cast<Mrv2MainEditor*>(instrument->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    host.dispatch(effEditClose);

    constexpr int kFrames = 64;
    std::atomic<bool> running {true};
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(size_t(std::max(effect->numOutputs, effect->numInputs)),
                                                std::vector<float>(kFrames));
        std::vector<float*> outs;
        for (auto& b : buffers)
            outs.push_back(b.data());
        VstMidiEvent note {};
        note.type = kVstMidiType;
        note.byteSize = sizeof(VstMidiEvent);
        VstEventsArray<1> events;
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&note);
        int step = 0;
        while (running.load(std::memory_order_acquire)) {
            note.midiData[0] = char(step % 2 ? 0x80 : 0x90);
            note.midiData[1] = 38;
            note.midiData[2] = 100;
            effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.f);
            effect->processReplacing(effect, outs.data(), outs.data(), kFrames);
            ++step;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    // Host automation and program changes on a host thread of their own.
    // Each program change rebuilds the views at the next idle, so they come
    // only while the window opens and closes: the lamp is looked for after.
    std::atomic<bool> changingPrograms {true};
    std::thread automation([&] {
        int step = 0;
        while (running.load(std::memory_order_acquire)) {
            effect->setParameter(effect, step % 10, float(step % 7) / 6.f);
            if (step % 16 == 0 && changingPrograms.load(std::memory_order_acquire))
                editor->onProgramChange();
            ++step;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int round = 0; round < 8; ++round) {
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        for (int i = 0; i < 5; ++i) {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A kit change while the audio thread plays and the host automates:
        // the library again with the window open (its views rebuilt), then
        // a kit preset's reload of the samples.
        if (round == 2)
            editor->reloadSoundLibrary(instrument->currentLibrary);
        else if (round == 5)
            instrument->applyKitChange();
        host.dispatch(effEditIdle);
        host.dispatch(effEditClose);
    }
    changingPrograms.store(false, std::memory_order_release);
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    bool lit = false;
    for (int i = 0; i < 1000 && !lit; ++i) {
        host.dispatch(effEditIdle);
        lit = editor->isMidiLampLit();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    running.store(false, std::memory_order_release);
    audio.join();
    automation.join();
    EXPECT_TRUE(editor->isBuilt());
    EXPECT_TRUE(lit);
    host.dispatch(effEditClose);
    host.unload();
}

}  // namespace
