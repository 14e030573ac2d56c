// Host automation sets a mixer fader 10000 times on its own thread while the
// GUI thread refreshes the fader and reads the meters and a meter thread
// writes levels as the audio thread does. Any report ends the program
// (halt_on_error), so passing means none was made; the fader shows the last
// value after the next idle.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/vstgui/view/CControl.h"
#include "gui/editor/params/EditorParameters.h"
#include "mixer/Mic.h"
#include "mixer/MicChannelSet.h"
#include "sampledata/MicSet.h"
#include "mixer/Mixer.h"
#include "mixer/RmsMeter.h"

namespace {

class GuiOnMainThread : public ParameterEditor
{
public:
    bool isEditorOpen() const override { return true; }
    bool hasMixerView() const override { return true; }
    bool onGuiThread() const override { return std::this_thread::get_id() == gui; }
    VSTGUI::CControl* mixerControl(int32_t, int32_t strip) override { return strip == 1 ? &fader : nullptr; }
    VSTGUI::CControl* micFadeControl(int32_t) override { return nullptr; }

    std::thread::id gui = std::this_thread::get_id();
    VSTGUI::CControl fader{VSTGUI::CRect(0, 0, 30, 140)};
};

TEST(ParameterThreads, HostAutomationMeetsTheGuiOnlyThroughTheEngineValue)
{
    MicSet set;
    MicChannelSet mics{set};
    for (const char* name : {"Kick", "Snare"})
        mics.createMic(name);
    mics.numberMics();
    Mixer mixer;
    mixer.addMicSet(&mics);
    mixer.allocateBuffers(64);
    mixer.setup();

    std::array<uint16_t, 128> display{0, 1};
    int32_t displayCount = 2;
    ParameterTargets targets;
    targets.mixer = &mixer;
    targets.displayChannels = &display;
    targets.displayChannelCount = &displayCount;
    GuiOnMainThread editor;
    MicVolParam volume(&editor, targets);

    std::atomic<bool> done{false};
    std::thread meter([&] {
        float level = 0.0f;
        while (!done.load(std::memory_order_acquire)) {
            mics.mic(1)->rmsMeter.setLevel(level);
            level = level > 1.0f ? 0.0f : level + 0.01f;
        }
    });
    std::thread host([&] {
        for (int i = 1; i <= 10000; ++i)
            volume.setNormalized(float(i % 100) / 100.0f, MLParameterBase::Index{1, 0, 0, 0}, 0);
        volume.setNormalized(0.3f, MLParameterBase::Index{1, 0, 0, 0}, 0);
        done.store(true, std::memory_order_release);
    });
    float shown = 0.0f;
    while (!done.load(std::memory_order_acquire)) {
        shown += levelToMeterPosition(mics.mic(1)->rmsMeter);
        volume.refreshDirty();
    }
    host.join();
    meter.join();
    volume.refreshDirty();
    EXPECT_GE(shown, 0.0f);
    EXPECT_NEAR(editor.fader.getValue(), 0.3f, 1e-5f);
}

}  // namespace
