// The preset builder panel's view of the instrument and the editor: what the
// panel asks of the kit, the mixer and the mix presets, answered from the
// instrument object; the window's frame and tooltips from the song editor's
// base layers, the controller slots from the main pages and the pads' flags
// from the editor's services; made by the factory the editor's constructor
// hands the panel, and owned by the editor, which frees it with itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mixer/AuxChannel.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "mixer/ChannelMask.h"
#include "mixer/EffectBag.h"
#include "mixer/EffectDSP.h"
#include "gui/editor/presets/InstrumentPresetLoad.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"
#include "gui/editor/EditorBase.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/MainPages.h"
#include "mixer/OutChannel.h"
#include "sampler/PadView.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "sampledata/SampleClock.h"
#include "plugin/InstrumentPresets.h"
#include "plugin/SongTrackPlug.h"

class PresetBuilderHost : public CPresetBuilder::Host
{
public:
    // The editor's MIDI learn menu over a control, for a parameter id.
    using LearnMenu = std::function<void(VSTGUI::CControl*, int32_t, const ParamAction&)>;

    // instrument is the instrument's song-track layer, presets its preset
    // holders and knobs, load what its preset menus load with.
    PresetBuilderHost(EditorBase35& editor, MVSongTrackPlug& instrument, InstrumentPresets& presets,
                      const InstrumentPresetLoad& load, const EditorServices& services, MainPages& pages,
                      LearnMenu learnMenu)
        : editor(editor), instrument(instrument), presets(presets), services(services), pages(pages),
          learnMenu(std::move(learnMenu)), load(load)
    {
    }

    int32_t instrumentCount() override { return int32_t(instrument.kitSetup().positions().size()); }
    std::string instrumentName(int32_t i) override
    {
        const Position* position = instrument.kitSetup().positions().at(i);
        return position ? position->shownText() : std::string();
    }
    std::vector<std::string> articulationNames(int32_t i) override
    {
        std::vector<std::string> names;
        if (const Position* position = instrument.kitSetup().positions().at(i))
            for (const PadEntry& entry : position->padEntries)
                names.push_back(entry.articulation);
        return names;
    }
    const PadFlagsSource* padFlags() override { return services.padFlagsSource.get(); }
    float pitchRatio(int32_t i, int32_t articulation) override
    {
        const Position* position = instrument.kitSetup().positions().at(i);
        if (!position || articulation < 0 || size_t(articulation) >= position->padEntries.size())
            return -1.0f;
        const PadView* pad = position->padEntries[size_t(articulation)].view;
        const MicChannelSet* mics = instrument.getMixer().getMasterMicSet();
        if (!pad || !mics)
            return -1.0f;
        const SampleClock& clock = mics->effectHost.clock();
        if (clock.libraryRate() <= 0.0f)
            return -1.0f;
        return pad->playbackPitchRatio() * clock.sampleRate() / clock.libraryRate();
    }
    std::vector<std::string> micChannelNames() override
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < kFirstBusChannel; ++i) {
            OutChannel* channel = instrument.getMixer().getAnyChannel(i);
            if (!channel)
                break;
            names.push_back(channel->getName());
        }
        return names;
    }
    std::vector<std::string> busChannelNames() override { return namesFrom(kFirstBusChannel, CPresetBuilder::kBusButtons); }
    std::vector<std::string> outputChannelNames() override { return namesFrom(kFirstOutputChannel, CPresetBuilder::kOutputButtons); }
    int32_t insertKind(int32_t id, int32_t position) override
    {
        OutChannel* channel = instrument.getMixer().getAnyChannel(id);
        if (!channel || channel->isRightPartner() || position < 0 || position >= OutChannel::kEffectSlots)
            return -1;
        const EffectBag& slot = channel->effectSlots[size_t(position)];
        return slot.effectType == 0 || !slot.getEffect() ? -1 : slot.effectType;
    }
    std::string effectParameterName(int32_t id, int32_t position, int32_t index) override
    {
        std::string name;
        OutChannel* channel = instrument.getMixer().getAnyChannel(id);
        if (channel && position >= 0 && position < OutChannel::kEffectSlots)
            if (EffectDSP* effect = channel->effectSlots[size_t(position)].getEffect())
                effect->parameterName(index, name);
        return name;
    }
    SendState sendState(int32_t id, int32_t send) override
    {
        auto* channel = dynamic_cast<AuxChannel*>(instrument.getMixer().getAnyChannel(id));
        if (!channel || send < 0 || send >= AuxChannel::kBankSize)
            return SendState::kOff;
        const bool direct = channel->sends[size_t(send)].switchedOn();
        if (id >= kFirstBusChannel)
            return direct ? SendState::kOn : SendState::kOff;
        const bool bleed = channel->sends[size_t(send + AuxChannel::kBankSize)].switchedOn();
        if (direct)
            return bleed ? SendState::kBoth : SendState::kDirect;
        return bleed ? SendState::kBleed : SendState::kOff;
    }
    MLParameterBase* parameter(int32_t id) override { return instrument.registry().findEditorParameterById(id); }
    PresetParamUser& knobs() override { return presets.knobs; }
    void knobsChanged() override
    {
        pages.refreshControllerSlots();
        pages.readControllerValues();
    }
    void knobValuesChanged() override { pages.readControllerValues(); }
    void redrawWindow() override
    {
        if (VSTGUI::CFrame* frame = editor.getFrame())
            frame->invalid();
    }
    void openLearnMenu(VSTGUI::CControl* control, int32_t parameterId, const ParamAction& action) override
    {
        learnMenu(control, parameterId, action);
    }
    void setTooltip(VSTGUI::CView* view, const char* text) override { editor.setViewTooltip(view, text); }
    VSTGUI::CView* makePresetMenu(int32_t which, const VSTGUI::CRect& size) override
    {
        // The sampler's kit presets report with 40, the mix presets with 31, the combined with 32.
        static constexpr int32_t kTags[3] = {40, 31, 32};
        MixPresetUser* holders[3] = {&presets.kitPresets, &instrument.getMixer(), &presets.combinedPresets};
        auto* menu = new CMixPresetMenuSuspending(&editor, size, &editor, kTags[which], nullptr, *holders[which], &load,
                                                  CMixPresetMenuBase::kShowsText);
        menu->selectCurrent();
        menus[size_t(which)] = menu;
        return menu;
    }
    void refreshPresetMenus() override
    {
        for (size_t i = 1; i < menus.size(); ++i)
            if (menus[i])
                menus[i]->selectCurrent();
    }
    void lockKnobs() override { instrument.lockFront(); }
    void unlockKnobs() override { instrument.unlockFront(); }
    void forgetViews() { menus.fill(nullptr); }
    CIdMenu* mixPresetMenu() const { return menus[1]; }

private:
    // The names of count stereo channels from channel first.
    std::vector<std::string> namesFrom(int32_t first, int32_t count)
    {
        std::vector<std::string> names;
        for (int32_t k = 0; k < count; ++k) {
            OutChannel* channel = instrument.getMixer().getAnyChannel(first + 2 * k);
            names.push_back(channel ? channel->getName() : std::string());
        }
        return names;
    }

    EditorBase35& editor;
    MVSongTrackPlug& instrument;
    InstrumentPresets& presets;
    const EditorServices& services;
    MainPages& pages;
    LearnMenu learnMenu;
    InstrumentPresetLoad load;
    std::array<CMixPresetMenuSuspending*, 3> menus{};   // owned by the panel
};
