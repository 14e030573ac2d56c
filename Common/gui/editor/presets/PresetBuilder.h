// The preset builder: a developer's panel over the editor window (only with
// "Conveniences") that defines the instrument's 18 preset knobs and their 10
// knob groups. The user selects instruments, an articulation and mixer
// channels with the select buttons, sees the sampler and mixer parameters of
// that selection in number fields (a change reaches every selected item), and
// aims up to 8 targets of the current knob at parameters of the selection,
// each with its FROM, TO and BEND. Three preset menus store the work.
//
// Mixer channel ids: 0-63 microphone channels (their index in the mixer's
// channel list), 64 + 2b bus b (0-15), 96 + 2o output o (0-15).
// Every change is written into the instrument's knob model at once; the
// panel writes no file. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "gui/editor/params/KnobActions.h"
#include "gui/widgets/SmallControls.h"
#include "gui/widgets/ValueEdits.h"

namespace VSTGUI {
class CControl;
class CTextEdit;
class COnOffButton;
}  // namespace VSTGUI
class BitmapCache;
class CChooserButton;
class CIdMenu;
class CRCEdit;
class Label;
class MLParameterBase;
class PresetParamUser;
class SelectManager;

class CPresetBuilder : public CViewContainerClickThrough, public VSTGUI::CControlListener
{
public:
    static constexpr int32_t kTargetRows = 8;
    static constexpr int32_t kBusButtons = 16;
    static constexpr int32_t kOutputButtons = 16;
    static constexpr int32_t kEffectParameter = 25;
    static constexpr const char* kMultipleFormat = "MULTIPLE: %s !!";
    static constexpr const char* kLookNames[12] = {"Reverb",     "Equalizer",  "Delay",          "Dynamics",
                                                   "Distortion", "Tape",       "Amplifier",      "Modulation",
                                                   "Multi FX",   "Drum Specific", "Drum Specific2", "Mixer Specific"};

    // What the panel reads of the instrument and asks of the editor.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The kit.
        virtual int32_t instrumentCount() = 0;
        virtual std::string instrumentName(int32_t instrument) = 0;
        virtual std::vector<std::string> articulationNames(int32_t instrument) = 0;
        virtual const PadFlagsSource* padFlags() = 0;
        // The articulation's playback rate x the mic set's rate / the
        // library's rate, or a negative number when it has none.
        virtual float pitchRatio(int32_t instrument, int32_t articulation) = 0;
        // The mixer: shown microphone channels, the 16 buses, the 16 outputs.
        virtual std::vector<std::string> micChannelNames() = 0;
        virtual std::vector<std::string> busChannelNames() = 0;
        virtual std::vector<std::string> outputChannelNames() = 0;
        // The effect kind in an insert slot; -1 for an empty slot, a right
        // channel of a pair, a slot that does not exist or no channel.
        virtual int32_t insertKind(int32_t channel, int32_t position) = 0;
        virtual std::string effectParameterName(int32_t channel, int32_t position, int32_t index) = 0;
        enum class SendState
        {
            kOff,
            kOn,       // a channel with plain on/off sends
            kDirect,   // the signal sent, the bleed not
            kBoth,
            kBleed,
        };
        virtual SendState sendState(int32_t channel, int32_t send) = 0;
        // The editor's parameters and the instrument's knobs.
        virtual MLParameterBase* parameter(int32_t id) = 0;
        virtual PresetParamUser& knobs() = 0;
        // The knob parameter (its index ix1 is the knob).
        virtual int32_t knobParameterId() { return 29; }
        // The editor's knob controls after knob changes: labels and tooltips,
        // then default and current values; or only the values.
        virtual void knobsChanged() = 0;
        virtual void knobValuesChanged() = 0;
        virtual void redrawWindow() = 0;
        // The MIDI-learn menu of a control for a parameter and an action.
        virtual void openLearnMenu(VSTGUI::CControl* control, int32_t parameterId, const ParamAction& action) = 0;
        virtual void setTooltip(VSTGUI::CView* view, const char* text) = 0;
        // The preset menus (0 sampler drum-kit presets, 1 mix presets, 2
        // combined presets), reporting to the editor; none: left out.
        virtual VSTGUI::CView* makePresetMenu(int32_t which, const VSTGUI::CRect& size) = 0;
        // The mix and combined preset menus show their holders' current presets.
        virtual void refreshPresetMenus() {}
        // Held while the panel changes the knobs' target lists, which the
        // audio thread reads when a knob moves by MIDI or automation.
        virtual void lockKnobs() {}
        virtual void unlockKnobs() {}
    };

    CPresetBuilder(Host& host, const VSTGUI::CRect& size, BitmapCache& images);
    ~CPresetBuilder() override;

    // The selections again, the knob and group shown, the channel names.
    void refresh();
    void selectInstrument(int32_t index);
    void fillArticulationMenu();
    void selectChannel(int32_t buttonIndex);
    void showInsertTarget();
    void showSendTarget();
    void refreshChannelNames();
    // The action for the current selection; id 0 (or another id) gives none.
    std::unique_ptr<KnobParamAction> makeTargetAction(int32_t parameterId);
    void showKnob();
    void showTargetDescription(int32_t row);
    void showGroup();
    void refreshKnobMenuMarks();

    using VSTGUI::CControlListener::valueChanged;
    void valueChanged(VSTGUI::CControl* control) override;

    // --- what the panel shows (read by the editor and tests) ------------------------
    int32_t currentInstrument() const { return instrument; }
    int32_t currentChannel() const { return channelId; }
    // All articulations of the selection while "Edit articulation only" is off.
    bool allArticulations() const;
    CChooserButton* instrumentButton(int32_t i) const;
    CChooserButton* channelButtonAt(int32_t i) const;
    int32_t channelButtonCount() const { return int32_t(channelButtons.size()); }
    int32_t channelIdOfButton(int32_t i) const;
    CIdMenu* instrumentMenu() const { return instrumentChoice; }
    CIdMenu* articulationMenu() const { return articulationChoice; }
    CIdMenu* channelMenu() const { return channelChoice; }
    CIdMenu* knobMenu() const { return knobChoice; }
    CIdMenu* groupMenu() const { return groupChoice; }
    CIdMenu* lookMenu() const { return lookChoice; }
    CIntegerEdit* groupFirstEdit() const { return groupFirst; }
    CIntegerEdit* groupLastEdit() const { return groupLast; }
    CIntegerEdit* insertPositionEdit() const { return insertPosition; }
    CIntegerEdit* parameterIndexEdit() const { return parameterIndex; }
    VSTGUI::CTextEdit* knobNameEdit() const { return knobName; }
    VSTGUI::COnOffButton* articulationOnlyButton() const { return articulationOnly; }
    Label* warningLabel() const { return warning; }
    Label* insertKindLabel() const { return insertKind; }
    // The number field of a parameter id (8-27), or none.
    CRCEdit* parameterEdit(int32_t id) const;
    // The field of a parameter id while the panel shows a target for it, and
    // that target: a sampler parameter needs the current instrument, a mixer
    // parameter the current channel, "Bleed" both, the effect parameter a
    // Consolio effect at the insert position. None otherwise.
    CRCEdit* builderField(int32_t id, ParamIndex* shown);

    struct TargetRow
    {
        CIdMenu* menu = nullptr;
        CValEdit* from = nullptr;
        CValEdit* to = nullptr;
        CBendEdit* bend = nullptr;
        VSTGUI::CControl* show = nullptr;
        Label* label = nullptr;
    };
    const TargetRow& targetRow(int32_t row) const { return rows[size_t(row)]; }

    CLASS_METHODS_NOCOPY(CPresetBuilder, CViewContainerClickThrough)

private:
    void build(BitmapCache& images);
    void addTooltip(VSTGUI::CView* view, const char* text);
    void buildInstrumentButtons(BitmapCache& images);
    void buildChannelButtons(BitmapCache& images);
    // The microphone and bus names kept, the output names answered.
    std::vector<std::string> readChannelNames();
    void instrumentButtonChanged(int32_t row);
    void channelButtonChanged(int32_t row);
    // The select buttons' rule for both groups (ids: the buttons' menu ids, none: their indexes).
    void groupButtonChanged(const std::vector<CChooserButton*>& buttons, const std::vector<int32_t>* ids, int32_t row,
                            int32_t current, CIdMenu* menu, void (CPresetBuilder::*select)(int32_t));
    void parameterEdited(VSTGUI::CControl* control, int32_t id);
    void targetChosen(int32_t row, int32_t id);
    void rangeCommand(int32_t command);
    void showSelection(int32_t row);
    void groupRangeEdited(VSTGUI::CControl* control, bool first);
    SelectionWords instrumentMask() const;
    SelectionWords channelMask() const;
    int32_t buttonOfChannel(int32_t id) const;
    void aimParameter(int32_t id, const ParamIndex& index);
    // The description of a target's parameter at its action's instances.
    std::string targetText(int32_t parameterId, const ParamAction* action);
    static const char* parameterName(int32_t id);

    Host& host;
    std::vector<CChooserButton*> instrumentButtons;   // owned by the container
    std::unique_ptr<SelectManager> instrumentGroup;
    std::vector<CChooserButton*> channelButtons;
    std::unique_ptr<SelectManager> channelGroup;
    std::vector<int32_t> channelIds;                  // of each channel button
    std::vector<std::string> micNames;
    std::vector<std::string> busNames;
    CIdMenu* instrumentChoice = nullptr;
    CIdMenu* articulationChoice = nullptr;
    CIdMenu* channelChoice = nullptr;
    CIdMenu* sendChoice = nullptr;
    VSTGUI::COnOffButton* articulationOnly = nullptr;
    int32_t instrument = -1;
    int32_t articulation = 0;
    int32_t channelId = -1;
    int32_t channelButton = -1;
    std::array<CRCEdit*, 20> editors{};   // parameters 8-27
    CIntegerEdit* insertPosition = nullptr;
    CIntegerEdit* parameterIndex = nullptr;
    Label* insertKind = nullptr;
    Label* effectName = nullptr;
    Label* sendState = nullptr;
    int32_t knob = 0;
    CIdMenu* knobChoice = nullptr;
    VSTGUI::CTextEdit* knobName = nullptr;
    VSTGUI::CTextEdit* knobDescription = nullptr;
    Label* warning = nullptr;
    std::array<TargetRow, kTargetRows> rows{};
    int32_t group = 0;
    CIdMenu* groupChoice = nullptr;
    CIdMenu* lookChoice = nullptr;
    CIntegerEdit* groupFirst = nullptr;
    CIntegerEdit* groupLast = nullptr;
    VSTGUI::CTextEdit* groupName = nullptr;
};
