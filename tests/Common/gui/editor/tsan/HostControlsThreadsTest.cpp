// A kit whose host controls are bound as the default kit binds them (two
// microphone faders, every drum's pitch, the master volume), under
// ThreadSanitizer: the host's audio thread plays notes at every velocity
// while the loader thread still loads the kit, a host thread automates the
// controls, another saves the state, and the editor on the GUI thread shows
// the host's tempo. Any report ends the program (halt_on_error).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "tools/testhost/MidiScript.h"
#include "tools/testhost/TestHost.h"
#include "tools/testhost/Transport.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstStrings.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace {

constexpr double kRate = 44100.0;   // Hz
constexpr double kHostTempo = 96.0;   // beats per minute: not the instrument's own 120

AEffect* controlledEntry(audioMasterCallback host)
{
    setEditorFactory(&createMrv2Editor);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

// The controls: knob 0 the kick microphone's fader, 1 the overheads', 2 the
// pitch of all four drums (six semitones each way), 3 the master volume.
constexpr const char* kKnobs =
    "knob 0 {\nname \"Kick\"\ndef 0.6246\ntarget 0 19 mics {\nix 0 0 0 0\n}\n}\n"
    "knob 1 {\nname \"OH\"\ndef 0.6246\ntarget 0 19 mics {\nix 3 0 0 0\n}\n}\n"
    "knob 2 {\nname \"Pitch\"\ndef 0.5\n"
    "target 0 8 basic {\nix 0 0 0 0\nrange 0.3889 0.6111 0\n}\n"
    "target 1 8 basic {\nix 1 0 0 0\nrange 0.3889 0.6111 0\n}\n"
    "target 2 8 basic {\nix 2 0 0 0\nrange 0.3889 0.6111 0\n}\n"
    "target 3 8 basic {\nix 3 0 0 0\nrange 0.3889 0.6111 0\n}\n}\n"
    "knob 3 {\nname \"Master\"\ndef 0.6667\ntarget 0 107 basic {\n}\n}\n";
constexpr int32_t kKnobCount = 4;

// A note every 1/16 s for `seconds`, the four drums in turn, the velocity
// stepping through every layer; the transport rolls at the host's tempo.
testhost::RenderPlan notesPlan(double seconds)
{
    testhost::RenderPlan plan;
    plan.frames = int64_t(seconds * kRate);
    plan.blockSizes = {256};
    std::string notes;
    int velocity = 1;
    for (int64_t frame = 0, n = 0; frame < plan.frames; frame += int64_t(kRate / 16), ++n) {
        velocity = std::min(velocity % 127 + 13, 127);
        char event[48];
        std::snprintf(event, sizeof event, "%lld:90 %x %x; ", static_cast<long long>(frame),
                      unsigned(36 + 2 * (n % 4)), unsigned(velocity));
        notes += event;
    }
    std::string error;
    EXPECT_TRUE(testhost::parseMidiScript(notes, plan.midi, error)) << error;
    EXPECT_TRUE(testhost::parseTransportScript("0:tempo=96,play", plan.transport, error)) << error;
    return plan;
}

TEST(HostControlsThreads, AutomatedFadersAndPitchWhileTheKitLoadsAndTheEditorShowsTheTempo)
{
    VSTGUI::Headless::Backend backend;
    testsupport::TempDir root;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), testkit::loadWhilePlayingKit(22050), "MVX2_Controlled",
                                             "Controlled"));
    {
        std::ofstream knobs(root.file("MVX2_Controlled/knobconf"), std::ios::binary);
        knobs << kKnobs;
        ASSERT_TRUE(knobs.good());
    }
    // No sample cache: the loader thread loads while the notes play.
    const std::string cache = root.file("cache");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    testhost::HostOptions options;
    options.sampleRate = kRate;
    options.blockSize = 256;
    options.realtime = true;
    testhost::TestHost host(options);
    ASSERT_TRUE(host.loadEntry(&controlledEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    AEffect* effect = host.effect();
    auto* instrument = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(effect->object));
    ASSERT_NE(instrument, nullptr);
    for (int32_t index = 0; index < kKnobCount; ++index) {
        char text[kVstMaxParamStrLen + 1] = {};
        effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.0f);
        EXPECT_NE(text[0], 0) << "host parameter " << index << " is bound to nothing";
    }
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);

    const testhost::RenderPlan plan = notesPlan(3.0);
    testhost::RenderResult result;
    std::atomic<bool> finished {false};
    bool rendered = false;
    std::thread audio([&] {
        rendered = host.render(plan, result);
        finished.store(true, std::memory_order_release);
    });
    std::atomic<int> changes {0}, saves {0};
    std::thread automation([&] {
        uint32_t state = 0x2545F491u;
        for (int32_t index = 0; !finished.load(std::memory_order_acquire); index = (index + 1) % kKnobCount) {
            state = state * 1664525u + 1013904223u;   // Numerical Recipes' LCG
            effect->setParameter(effect, index, float(state >> 8) / float(1u << 24));
            effect->getParameter(effect, index);
            changes.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread saver([&] {
        while (!finished.load(std::memory_order_acquire)) {
            void* data = nullptr;
            if (effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f) > 0 && data != nullptr)
                saves.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    int hostTempoShown = 0;
    while (!finished.load(std::memory_order_acquire)) {
        host.dispatch(effEditIdle);
        hostTempoShown += instrument->getPlaybackTempo() == kHostTempo ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    audio.join();
    automation.join();
    saver.join();
    host.dispatch(effEditClose);
    ASSERT_TRUE(rendered) << host.error();
    host.stop();

    float peak = 0.0f;
    for (const auto& channel : result.outputs)
        for (float x : channel)
            peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.01f);
    EXPECT_GT(changes.load(), 100);
    EXPECT_GT(saves.load(), 10);
    EXPECT_GT(hostTempoShown, 0) << "the editor never saw the host's tempo";
    host.unload();
}

}  // namespace
