// A mixer with named microphones (a stereo pair among them), the display
// table of a mixer page over it, and an editor stand-in whose controls are
// plain kit controls, for the editor parameter tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "platform/vstgui/view/CControl.h"
#include "gui/editor/params/EditorParameters.h"
#include "tests/Common/mixer/MixerRig.h"

namespace paramtest {

// The editor as the parameters see it: open or not, a GUI thread, and one
// control per (parameter id, strip).
class StandInEditor : public ParameterEditor
{
public:
    bool isEditorOpen() const override { return open; }
    bool hasMixerView() const override { return mixerView; }
    bool onGuiThread() const override { return std::this_thread::get_id() == guiThread; }
    VSTGUI::CControl* mixerControl(int32_t parameterId, int32_t strip) override
    {
        auto found = controls.find({parameterId, strip});
        return found == controls.end() ? nullptr : found->second.get();
    }
    VSTGUI::CControl* micFadeControl(int32_t) override { return nullptr; }
    VSTGUI::CControl* relayKnob(int32_t) override { return nullptr; }
    VSTGUI::CControl* builderField(int32_t parameterId, ParamIndex* shown) override
    {
        return builder ? builder(parameterId, shown) : nullptr;
    }

    VSTGUI::CControl* addControl(int32_t parameterId, int32_t strip)
    {
        auto& slot = controls[{parameterId, strip}];
        slot = std::make_unique<VSTGUI::CControl>(VSTGUI::CRect(0, 0, 40, 15));
        return slot.get();
    }

    bool open = true;
    bool mixerView = true;
    std::thread::id guiThread = std::this_thread::get_id();
    // The preset builder panel's fields, when a test has one.
    std::function<VSTGUI::CControl*(int32_t, ParamIndex*)> builder;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<VSTGUI::CControl>> controls;
};

// Microphones: 0 Kick, 1 Snare, 2 OH (left of a pair), 3 OHR, 4 Room.
class ParameterRig : public ::testing::Test
{
protected:
    ParameterRig()
    {
        const char* names[] = {"Kick", "Snare", "OH", "OHR", "Room"};
        for (int i = 0; i < 5; ++i)
            rig.mic(i).name = names[i];
        rig.mic(2).flags |= Mic::kStereoOut;
        rig.mics.numberMics();
        rig.reroute();
        // The page shows Kick, Snare, the OH pair and Room.
        for (int channel : {0, 1, 2, 4})
            display[size_t(displayCount++)] = uint16_t(channel);
        targets.mixer = &rig.mixer;
        targets.displayChannels = &display;
        targets.displayChannelCount = &displayCount;
        targets.reverseStereo = &reverse;
        targets.panLinks = &panLinks;
    }

    static constexpr int kOverheadStrip = 2;

    // A chain effect in an insert slot of a channel.
    void addChainEffect(OutChannel& channel, int slot)
    {
        EffectBag& bag = channel.effectSlots[size_t(slot)];
        if (bag.host == nullptr)
            bag.host = &rig.mics.effectHost;
        bag.setEffect(kEffectChainType);
        ASSERT_NE(bag.getEffect(), nullptr);
    }

    mixertest::MixerRig rig{5};
    std::array<uint16_t, 128> display{};
    int32_t displayCount = 0;
    uint8_t reverse = 0;
    ChannelMask panLinks;
    ParameterTargets targets;
    StandInEditor editor;
};

}  // namespace paramtest
