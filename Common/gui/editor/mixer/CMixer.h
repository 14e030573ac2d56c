// The mixer page: one strip for every microphone channel and stereo bus pair
// the instrument's mixer uses, side by side in a horizontally scrolling row
// inside a window frame, with the preset knobs' effect row below. Each strip
// has a name button that selects it, pan sliders, solo and mute, meters, a
// fader with its number field and an output menu; the "Conveniences" setting
// adds a fade slider, a phase button and the right channel's relative volume.
// The strip controls report to the editor's listener with the tag
// strip x 2048 + parameter id; the page handles its own menus, the strip
// selection and the strips' looks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "mixer/ChannelMask.h"
#include "gui/widgets/SelectionButtons.h"

namespace VSTGUI {
class CResizableScrollView;
}
class AuxChannel;
class CIdMenu;
class CHoverOnOffButton;
class CMixer;
class CMyVuMeter;
class CRCAnimKnob;
class CRCCtrlOnOffButton;
class CRCEdit;
class CRCHorizontalSlider;
class CdBEdit;
class EditorParameterBase;
class Gorvik;
class LSScrollbarDrawer;
class Label;
class Mixer;
class OutChannel;
class PresetParamUser;
class StretchableRect;
class CMixerChannelLabel;

class ChannelSelectionListener
{
public:
    virtual ~ChannelSelectionListener() = default;
    virtual VSTGUI::CMouseEventResult channelClicked(CMixerChannelLabel* label, const VSTGUI::CButtonState& buttons,
                                                     VSTGUI::CPoint& where) = 0;
};

// The strip's name button: a press toggles it and goes to the page's
// selection rules; dragging over the names extends the selection.
class CMixerChannelLabel : public CChooserButton
{
public:
    CMixerChannelLabel(const VSTGUI::CRect& size, ChannelSelectionListener* selection, int32_t tag,
                       VSTGUI::CBitmap* background, const char* caption);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CMixerChannelLabel, CChooserButton)

private:
    ChannelSelectionListener* selection;
};

struct MixerStrip
{
    VSTGUI::CViewContainer* container = nullptr;
    OutChannel* leftMic = nullptr;
    OutChannel* rightMic = nullptr;
    OutChannel* firstChannel = nullptr;
    OutChannel* secondChannel = nullptr;
    int32_t channelIndex = 0;   // 0-63 microphones, 64 + 2n bus pair n
    uint8_t stereo = 0;
    int32_t stripIndex = 0;
    CRCEdit* panEdit = nullptr;
    CRCEdit* rightPanEdit = nullptr;
    CRCCtrlOnOffButton* soloButton = nullptr;
    CRCCtrlOnOffButton* muteButton = nullptr;
    CMyVuMeter* leftMeter = nullptr;
    CMyVuMeter* rightMeter = nullptr;
    CRCEdit* volumeEdit = nullptr;
    CdBEdit* relativeVolumeEdit = nullptr;
    CIdMenu* outputMenu = nullptr;
    std::string outputText = "1";
    CMixerChannelLabel* nameButton = nullptr;
    CRCCtrlOnOffButton* phaseButton = nullptr;
    CRCHorizontalSlider* fadeSlider = nullptr;
};

// What the page needs of the instrument.
struct MixerPageSource
{
    Mixer* mixer = nullptr;
    const ChannelMask* viewMask = nullptr;      // the channels the page shows
    const ChannelMask* monoBusMask = nullptr;   // bus pairs shown as one mono strip
    uint8_t* reverseStereo = nullptr;           // the audience perspective
    bool conveniences = false;
    int32_t outputChannels = 32;
    PresetParamUser* knobs = nullptr;
    // Changes of settings the audio thread uses run under its front lock.
    Gorvik* instrument = nullptr;
};

// What the page needs of the editor.
class MixerPageHost
{
public:
    virtual ~MixerPageHost() = default;
    // The listener of every strip control.
    virtual VSTGUI::CControlListener* controlListener() = 0;
    // A registered editor parameter by id, or none.
    virtual EditorParameterBase* parameter(int32_t id) = 0;
    // The editor's millisecond tick.
    virtual uint32_t ticks() = 0;
    // Where the knobs of preset parameters 10 to 15 go: the preset builder
    // panel (none: they are not made).
    virtual VSTGUI::CViewContainer* builderContainer() = 0;
    // The editor's effect knobs and their labels (it owns the entries).
    virtual std::array<CRCAnimKnob*, 18>& effectKnobs() = 0;
    virtual std::array<Label*, 18>& effectLabels() = 0;
    // After the row changed: the editor shows, hides and names the knobs.
    virtual void refreshEffectControls() {}
};

// The effect row's slots: a group's controls in use, or one ungrouped control.
struct EffectRowSlot
{
    int32_t group = -1;
    int32_t firstControl = -1;
    int32_t count = 0;
    int32_t width = 0;   // pixels
};

// Lays the row out from the groups (kind, inclusive range) and the controls
// in use (0 to 9): the slots and their widths, full (80n + 32) when they fit
// 854 pixels with 5 pixels of overlap, else scaled towards compact (40n + 32).
struct EffectRowGroup
{
    int32_t kind = 0;
    int32_t low = -1;
    int32_t high = -1;
};
std::vector<EffectRowSlot> layoutEffectRow(const std::vector<EffectRowGroup>& groups,
                                           const std::function<bool(int32_t)>& inUse, int32_t* total);

class CMixer : public VSTGUI::CViewContainer, public ChannelSelectionListener, public VSTGUI::CControlListener
{
public:
    static constexpr int32_t kStripWidth = 62;
    static constexpr int32_t kRowWidth = 854;          // effect row, pixels
    // The effect row's top in the page: its 91-px panels end at 424, above
    // the song area that lies over the page from 425 on (window y 469), and
    // start just below the strip row's scroll bar (which ends at 332); the
    // window frame's empty bottom rim lies under them.
    static constexpr int32_t kEffectRowTop = 333;
    static constexpr uint32_t kRestoreDelay = 200;     // ms the fx highlight stays

    // Mixer menu ids.
    enum MenuId : int32_t
    {
        kResetMixer = 1,
        kDrummerPerspective = 2,
        kAudiencePerspective = 3,
        kSelectAllChannels = 4,
    };
    // Strip control ids beyond the parameter ids.
    static constexpr int32_t kRelativeVolumeId = 37;
    static constexpr int32_t kOutputMenuId = 38;
    static constexpr int32_t kNameButtonId = 39;

    CMixer(MixerPageHost& host, const MixerPageSource& source, const VSTGUI::CRect& rect,
           VSTGUI::CBitmap* background);
    ~CMixer() override;

    void refreshStrips();
    // Each strip's output menu and its number ("%d", the output + 1) as its channel is routed now.
    void refreshOutputs();
    // The strips a change of strip moves: every selected strip when it is
    // selected itself, else the strip alone; by strip position or by the
    // channels the strips show.
    std::array<uint32_t, 4> linkedStripsByPosition(int32_t strip) const;
    std::array<uint32_t, 4> linkedStripsByChannel(int32_t strip) const;
    // The first channel a strip shows, -1 for no such strip.
    int32_t channelOfStrip(int32_t strip) const;
    void updateMeters();
    void highlightAffectedChannels(const std::array<uint32_t, 4>& mask);
    void updateStripBackgrounds();
    const std::array<uint32_t, 4>& selectedChannelMask();
    const std::array<uint32_t, 4>& selectedStripMask();
    void rebuildEffectRow();
    // With "Conveniences": the knobs and labels of preset parameters 10 to
    // 15 leave the preset builder panel (which destroys them) and the
    // editor's entries are cleared. Before the page goes.
    void removeBuilderControls();
    // Shows or hides the label under effect knob `slot` (none before the row
    // is built); a shown label takes the parameter's name.
    void showEffectLabel(int32_t slot, bool shown, const char* name);
    // Routes a strip's channels to output pair `pair` through the mixer's
    // hand-over (the audio thread takes the route with its next block) and
    // shows the pair's number on the strip's output menu.
    void routeStripToOutput(int32_t strip, int32_t pair);

    // The control of a parameter id on a strip, or none (for the parameters).
    VSTGUI::CControl* stripControl(int32_t id, int32_t strip) const;
    // The fade control of the strip showing a microphone channel (the first
    // strip's when none does).
    VSTGUI::CControl* fadeControlOf(int32_t micChannel) const;

    void valueChanged(VSTGUI::CControl* control) override;
    VSTGUI::CMouseEventResult channelClicked(CMixerChannelLabel* label, const VSTGUI::CButtonState& buttons,
                                             VSTGUI::CPoint& where) override;

    const std::vector<MixerStrip>& strips() const { return strips_; }
    int32_t stripCount() const { return int32_t(strips_.size()); }
    StretchableRect* windowFrame() const { return frame_; }
    VSTGUI::CResizableScrollView* stripRow() const { return row_; }
    VSTGUI::CViewContainer* effectRow() const { return effectRow_; }
    CIdMenu* mixerMenu() const { return mixerMenu_; }
    CIdMenu* channelMenu() const { return channelMenu_; }
    CMixerChannelLabel* anchor() const { return anchor_; }
    bool restorePending() const { return restorePending_ != 0; }
    const std::array<VSTGUI::CViewContainer*, 10>& effectGroups() const { return groupContainers_; }
    // A strip's background: look 0 normal, 1 selected, 2 affected by an effect control.
    VSTGUI::CBitmap* stripBackground(bool stereo, int look) const;

    CLASS_METHODS_NOCOPY(CMixer, CViewContainer)

private:
    void countStrips(std::vector<MixerStrip>& out) const;
    void buildStrip(MixerStrip& strip, int32_t x);
    void buildMenus();
    void createEffectKnobs();
    void setLook(MixerStrip& strip, int look);
    void chooseMenuEntry(CIdMenu* menu);
    void setPerspective(bool audience);
    void runUnderFrontLock(const std::function<void()>& change);
    CRCEdit* boundEdit(const VSTGUI::CRect& rect, int32_t strip, int32_t id);
    int32_t stripIndexOf(const CMixerChannelLabel* label) const;

    MixerPageHost& host_;
    MixerPageSource source_;
    StretchableRect* frame_ = nullptr;
    std::unique_ptr<LSScrollbarDrawer> scrollDrawer_;
    std::array<VSTGUI::CBitmap*, 6> backgrounds_{};
    BitmapCache images_;
    int32_t restorePending_ = 0;
    uint32_t restoreTime_ = 0;   // ms
    CIdMenu* mixerMenu_ = nullptr;
    CIdMenu* channelMenu_ = nullptr;
    CHoverOnOffButton* settingsButton_ = nullptr;
    VSTGUI::CResizableScrollView* row_ = nullptr;
    VSTGUI::CViewContainer* effectRow_ = nullptr;
    std::array<uint32_t, 4> selection_{};
    std::vector<MixerStrip> strips_;
    CMixerChannelLabel* anchor_ = nullptr;
    std::array<VSTGUI::CViewContainer*, 10> groupContainers_{};
};
