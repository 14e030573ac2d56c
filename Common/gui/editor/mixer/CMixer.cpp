/*
 * Builds and runs the mixer page: a scrolling row of channel strips, a row of effect knobs and two
 * pop-up menus. The constructor first lists the shown channels as strips; a strip's index then
 * fixes its place, its control tags and its parameter index. The name buttons' values are the
 * selection itself, from which backgrounds, masks and linked edits are derived. refreshStrips and
 * updateMeters bring the mixer's state into the views. The effect knobs are kept in arrays of the
 * host, and rebuildEffectRow places them anew from the preset's groups.
 */
#include "gui/editor/mixer/CMixer.h"

#include <algorithm>

#include "mixer/AuxChannel.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "gui/editor/params/EditorParameters.h"
#include "plugin/Gorvik.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LabelStyle.h"
#include "mixer/Mic.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"
#include "plugin/PresetParamUser.h"
#include "gui/editor/params/RightClickControls.h"
#include "mixer/RmsMeter.h"
#include "gui/widgets/StretchableRect.h"
#include "gui/widgets/ValueEdits.h"

using namespace VSTGUI;

namespace {

// stripBackground computes the position as look * 2 + stereo, so the order matters: look 0 is
// plain, 1 selected, 2 affected by an effect. A stereo strip with look 2 takes entry 5.
const char* const kBackgroundNames[6] = {
    "channelStripBG_mono.png",          "channelStripBG_stereo.png",
    "channelStripBG_mono_selected.png", "channelStripBG_stereo_selected.png",
    "channelStripBG_mono_fx_affected.png", "channelStripBG_stereo_fx_affected.png",
};

constexpr int32_t kStripHeight = 292;   // the row container's height
constexpr int32_t kFrameTop = 20;
constexpr int32_t kRowTop = 30;
// 332 - 30 leaves 302 for the row: the strips' 292 and 10 for the scroll bar below them.
constexpr int32_t kRowBottom = 332;

// Packs strip and control id into one tag: strip 3 with id 5 gives 6149. Ids must stay below 2048,
// or they would run into the next strip's tags.
int32_t tagOf(int32_t strip, int32_t id)
{
    return strip * 2048 + id;
}

CFontRef tahoma(int size, int face = kNormalFace)
{
    return getNamedFont("Tahoma", size, face);
}

}  // namespace

// --- CMixerChannelLabel ------------------------------------------------------------------

CMixerChannelLabel::CMixerChannelLabel(const CRect& size, ChannelSelectionListener* selection, int32_t tag,
                                       CBitmap* background, const char* caption)
    : CChooserButton(size, nullptr, tag, background, caption), selection(selection)
{
}

// The value is toggled before the listener is told, so channelClicked sees the state after the
// click: a press on a selected strip arrives there with value 0.
CMouseEventResult CMixerChannelLabel::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    buttonsOfPress = int32_t(buttons);
    value = value == 0.0f ? 1.0f : 0.0f;
    paintValue = value;
    redrawWhenDirty();
    return selection ? selection->channelClicked(this, buttons, where) : kMouseEventHandled;
}

CMouseEventResult CMixerChannelLabel::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    CChooserButton::onMouseEntered(where, buttons);
    // Entering a label with a button held counts as a click with Shift, so a left drag across the
    // names selects a range. The value is not toggled first here, unlike in onMouseDown;
    // channelClicked sets it.
    if (selection && (buttons & (kLButton | kRButton)))
        selection->channelClicked(this, CButtonState(int32_t(buttons) | kShift), where);
    return kMouseEventHandled;
}

// --- the effect row's layout -----------------------------------------------------------------

std::vector<EffectRowSlot> layoutEffectRow(const std::vector<EffectRowGroup>& groups,
                                           const std::function<bool(int32_t)>& inUse, int32_t* total)
{
    // Walks controls 0 to 9 and skips those not in use. A control within the last slot's group
    // joins that slot, and any other opens a new one. With controls 0, 1 and 4 in use and one
    // group covering 0 to 1, the result is a slot of two and a slot of one without a group.
    std::vector<EffectRowSlot> slots;
    int32_t lastGroup = -1;
    auto contains = [&](int32_t g, int32_t i) { return g >= 0 && groups[size_t(g)].low <= i && i <= groups[size_t(g)].high; };
    for (int32_t i = 0; i < 10; ++i) {
        if (!inUse(i))
            continue;
        if (!slots.empty() && contains(slots.back().group, i)) {
            ++slots.back().count;
            continue;
        }
        if (slots.size() >= 10)
            break;
        EffectRowSlot slot;
        slot.count = 1;
        slot.firstControl = i;
        // The search starts after the last group matched, so a group gets at most one slot and the
        // groups must come in ascending order of their ranges. Where ranges overlap, the earlier
        // group wins.
        for (int32_t g = lastGroup + 1; g < int32_t(groups.size()); ++g) {
            if (contains(g, i)) {
                slot.group = g;
                lastGroup = g;
                break;
            }
        }
        slots.push_back(slot);
    }
    int32_t fullTotal = 5;
    int32_t compactTotal = 5;
    for (const EffectRowSlot& slot : slots) {
        // Neighbouring panels overlap by 5, so each adds its width less 5, and the starting 5
        // makes up for the last one. Slots of two and one control need 5 + 187 + 107 = 299 at full
        // size and 5 + 107 + 67 = 179 when compact.
        fullTotal += 80 * slot.count + 32 - 5;
        compactTotal += 40 * slot.count + 32 - 5;
    }
    const bool fits = fullTotal <= CMixer::kRowWidth;
    // r is the share of the way from compact to full that the row has room for. If the row were
    // 250 wide, the slots above would get r = 71 / 120, widths of 159 and 95 and a sum of 249.
    // Truncation rounds down, so the sum does not pass the row's width.
    const float r = fits ? 1.0f : float(CMixer::kRowWidth - compactTotal) / float(fullTotal - compactTotal);
    int32_t sum = 5;
    for (EffectRowSlot& slot : slots) {
        const int32_t full = 80 * slot.count + 32;
        const int32_t compact = 40 * slot.count + 32;
        slot.width = fits ? full : int32_t(r * float(full - compact) + float(compact));
        sum += slot.width - 5;
    }
    if (total)
        *total = slots.empty() ? 0 : sum;
    return slots;
}

// --- CMixer -------------------------------------------------------------------------------------

CMixer::CMixer(MixerPageHost& host, const MixerPageSource& source, const CRect& rect, CBitmap* background)
    : CViewContainer(rect, background), host_(host), source_(source)
{
    // The menus come first because the frame and the row are added in front of mixerMenu_ in the
    // view order, which needs that view to be in the container already.
    buildMenus();
    for (size_t i = 0; i < backgrounds_.size(); ++i) {
        backgrounds_[i] = images_.get(kBackgroundNames[i]);
        // Holds a reference to each image for the page's lifetime, since strips switch between
        // them at any time. The destructor gives back exactly these.
        backgrounds_[i]->remember();
    }

    countStrips(strips_);
    const int32_t pageWidth = rect.width();
    const int32_t n = int32_t(strips_.size());
    // The visible width is that of all strips, capped at 56 less than the page. The frame is 32
    // wider and is centred: on a page of 800 with a = 600 it runs from 86 to 718, and the row
    // inside it from 100 to 700.
    const int32_t a = std::min(pageWidth - 56, n * kStripWidth);
    const int32_t left = pageWidth / 2 - (32 + a) / 2 + 2;
    CBitmap* start = images_.get("mixerWindow_start.png");
    frame_ = new StretchableRect(CRect(left, kFrameTop, left + 32 + a, kFrameTop + start->getHeight()), start,
                                 images_.get("mixerWindow_middle.png"), images_.get("mixerWindow_end.png"));
    frame_->setMouseEnabled(false);
    addView(frame_, mixerMenu_);

    row_ = new CResizableScrollView(CRect(left + 14, kRowTop, left + 14 + a, kRowBottom),
                                    CRect(0, 0, n * kStripWidth, kStripHeight), nullptr,
                                    CScrollView::kHorizontalScrollbar | CScrollView::kDontDrawFrame, 10);
    row_->setTransparency(true);
    scrollDrawer_ = std::make_unique<LSScrollbarDrawer>(nullptr, images_.get("browser_scroll_horizontal.png"), 4, 4, 0);
    scrollDrawer_->setThumbOffset(0);
    scrollDrawer_->setHiddenWhenAllShown(true);   // every strip in view: no thumb as wide as the row
    if (CScrollbar* bar = row_->getHorizontalScrollbar())
        bar->setDrawer(scrollDrawer_.get());
    addView(row_, mixerMenu_);

    // Needs row_, which takes every control of a strip. Positions are in the row's own
    // coordinates, so strip 3 starts at 3 * kStripWidth however far the row is scrolled.
    for (MixerStrip& strip : strips_)
        buildStrip(strip, strip.stripIndex * kStripWidth);

    createEffectKnobs();
}

CMixer::~CMixer()
{
    for (CBitmap*& image : backgrounds_) {
        if (image)
            image->forget();
        image = nullptr;
    }
    // The row's scroll bar goes with the views; its drawer must outlive it.
    removeAll();
}

// The mixer menu is never seen as a control of its own. It lies hidden on the settings button's
// rectangle, which gives valueChanged the place to open it.
void CMixer::buildMenus()
{
    CBitmap* buttonImage = images_.get("user_files_settings_btn.png");
    const int32_t w = buttonImage->getWidth();
    // One frame of the button is a quarter of the image's height.
    const int32_t h = buttonImage->getHeight() / 4;
    const CRect buttonRect(size.width() - 7 - w, 5, size.width() - 7, 5 + h);
    mixerMenu_ = new CIdMenu(buttonRect, this, 1, nullptr, nullptr, 0xC01);
    mixerMenu_->addEntry(kDrummerPerspective, "Drummer Perspective (Default)");
    mixerMenu_->addEntry(kAudiencePerspective, "Audience Perspective");
    mixerMenu_->addSeparator();
    mixerMenu_->addEntry(kSelectAllChannels, "Select All Channels");
    mixerMenu_->addEntry(kResetMixer, "Reset Mixer");
    // Without a stereo flag the drummer's perspective counts as chosen. The checks go by position,
    // here and in chooseMenuEntry, so the two perspective entries must remain the first two of the
    // menu.
    const bool audience = source_.reverseStereo && *source_.reverseStereo;
    mixerMenu_->checkEntry(0, !audience);
    mixerMenu_->checkEntry(1, audience);
    mixerMenu_->setVisible(false);
    mixerMenu_->setAutosizeFlags(kAutosizeRight);
    addView(mixerMenu_);

    settingsButton_ = new CHoverOnOffButton(buttonRect, this, 2, buttonImage);
    settingsButton_->setTransparency(true);
    settingsButton_->setTooltipText("Mixer menu");
    settingsButton_->setAutosizeFlags(kAutosizeRight);
    addView(settingsButton_);

    // The rectangle is empty and off the page: this menu opens only where a strip's name is
    // clicked, in channelClicked.
    channelMenu_ = new CIdMenu(CRect(-10, -10, -10, -10), this, 1, nullptr, nullptr, 0xC01);
    channelMenu_->addEntry(kSelectAllChannels, "Select All Channels");
    channelMenu_->setVisible(false);
    addView(channelMenu_);
}

// Appends the microphone strips first, then the bus strips. stripIndex counts the strips without
// gaps, while channelIndex keeps the mixer's channel number: if only channels 0 and 3 are shown,
// their strips are 0 and 1. Code that uses one for the other goes wrong as soon as a channel is
// hidden.
void CMixer::countStrips(std::vector<MixerStrip>& out) const
{
    Mixer* mixer = source_.mixer;
    if (!mixer)
        return;
    // Without a view mask no channel counts as shown, and the page has no strips.
    auto shown = [&](int32_t index) { return source_.viewMask && source_.viewMask->test(index); };
    if (MicChannelSet* mics = mixer->getMasterMicSet()) {
        for (int32_t i = 0; i < mics->channelCount() && i < 64; ++i) {
            Mic* mic = mics->mic(i);
            // A right partner gets no strip of its own, because its left microphone's strip
            // carries both.
            if (!mic || mic->kind != Mic::kNormal || mic->isRightPartner())
                continue;
            if (!shown(i))
                continue;
            MixerStrip strip;
            strip.leftMic = strip.firstChannel = mic;
            if (mic->rightPartner) {
                strip.rightMic = strip.secondChannel = mic->rightPartner;
                strip.stereo = 1;
            }
            strip.channelIndex = i;
            strip.stripIndex = int32_t(out.size());
            out.push_back(strip);
        }
    }
    for (int32_t n = 0; n < 16; ++n) {
        // Buses go in pairs: n = 3 stands for buses 6 and 7 and for the channel index
        // kFirstBusChannel + 6.
        const int32_t index = kFirstBusChannel + 2 * n;
        if (!shown(index))
            continue;
        MixerStrip strip;
        strip.firstChannel = mixer->bus(2 * n);
        // A bus marked as mono keeps a null secondChannel and so gets a single pan and a single
        // meter. updateMeters adds the right bus's level to that meter.
        if (!(source_.monoBusMask && source_.monoBusMask->test(index))) {
            strip.secondChannel = mixer->bus(2 * n + 1);
            strip.stereo = 1;
        }
        strip.channelIndex = index;
        strip.stripIndex = int32_t(out.size());
        out.push_back(strip);
    }
}

// Binds the field to the parameter at index {strip, 0, 0, 0}, the same index refreshStrips uses to
// update it. The caller still has to add the field to a view.
CRCEdit* CMixer::boundEdit(const CRect& rect, int32_t strip, int32_t id)
{
    EditorParameterBase* parameter = host_.parameter(id);
    auto* edit = new CRCEdit(rect, host_.controlListener(), tagOf(strip, id), nullptr, parameter,
                             MLParameterBase::Index{strip, 0, 0, 0});
    edit->setBackColor(kBlackCColor);
    return edit;
}

void CMixer::buildStrip(MixerStrip& strip, int32_t x)
{
    CControlListener* editorListener = host_.controlListener();
    const int32_t s = strip.stripIndex;
    const bool stereo = strip.stereo != 0;
    const bool isMic = strip.leftMic != nullptr;

    // The container carries only the background, which setLook exchanges. The controls are added
    // to row_ beside it, so their rectangles need the strip's x.
    strip.container = new CViewContainer(CRect(x, 1, x + kStripWidth, 1 + 291), stripBackground(stereo, 0));
    row_->addView(strip.container);

    CBitmap* smallHandle = images_.get("138");
    CBitmap* faderHandle = images_.get("139");
    // Without the conveniences fadeSlider and phaseButton are not created, and bus strips never
    // get a fade slider. Code that uses them has to test for null.
    if (source_.conveniences) {
        int32_t phaseTop = 2;
        if (isMic) {
            const int32_t h = smallHandle->getHeight();
            // The slider is centred on y = 2, so its upper part lies above the row. A handle 10
            // high spans -3 to 7, and the phase button then starts at 7 instead of 2.
            const CRect r(x + 13, 2 - h / 2, x + 49, 2 - h / 2 + h);
            strip.fadeSlider = new CRCHorizontalSlider(r, editorListener, tagOf(s, kParamFade), CPoint(0, 0),
                                                       r.width(), smallHandle, nullptr, CPoint(), kLeft);
            strip.fadeSlider->setTooltipText("Fade sounds in this channel");
            row_->addView(strip.fadeSlider);
            phaseTop = r.bottom;
        }
        CBitmap* phaseImage = images_.get("159");
        const int32_t pw = phaseImage->getWidth();
        const int32_t ph = phaseImage->getHeight() / 2;
        // Centres the button in the 36 columns from x + 13: an image 20 wide starts at x + 21.
        const int32_t pl = x + 13 + (36 - pw) / 2;
        strip.phaseButton =
            new CRCCtrlOnOffButton(CRect(pl, phaseTop, pl + pw, phaseTop + ph), editorListener, tagOf(s, kParamMixPhase),
                                   phaseImage);
        strip.phaseButton->setTooltipText("Reverse phase of channel");
        row_->addView(strip.phaseButton);
    }

    // Name button: a click anywhere on the upper strip that no other control takes selects it.
    CBitmap* selectImage = images_.get("channelSelect.png");
    const std::string name = strip.firstChannel ? strip.firstChannel->getDisplayName() : std::string();
    strip.nameButton = new CMixerChannelLabel(CRect(x + 2, 267, x + 2 + selectImage->getWidth(),
                                                    267 + selectImage->getHeight() / 2),
                                              this, tagOf(s, kNameButtonId), selectImage, name.c_str());
    strip.nameButton->setTextFont(tahoma(10));
    strip.nameButton->setTextColour(MakeCColor(10, 10, 10));
    strip.nameButton->setSecondColour(MakeCColor(185, 179, 174));
    strip.nameButton->setShadowOffset(CPoint(0, 1));
    strip.nameButton->setAlignment(kCenterText);
    // The name is drawn only at the foot of the strip, from 267 down, but its mouse area covers
    // the strip's full height of 292.
    static_cast<CViewContainer*>(row_)->addView(strip.nameButton,
                                               CRect(x + 2, 0, x + 2 + selectImage->getWidth(), kStripHeight));

    // Pan sliders, each driven through an invisible field bound to its parameter.
    const int32_t hw = smallHandle->getWidth();
    const int32_t hh = smallHandle->getHeight();
    // A stereo strip has sliders at 8 and 22, and a mono strip has its only one midway at 15.
    const int32_t t = stereo ? 8 : 15;
    auto panSlider = [&](int32_t top, const char* tip) {
        const CRect r(x + 8, top, x + 44 + hw, top + hh);
        // The slider has no listener and no tag. Its changes reach the parameter only through the
        // field linked to it in panEdit.
        auto* slider = new CRCHorizontalSlider(r, nullptr, 0, CPoint(0, 0), r.width(), smallHandle, nullptr,
                                               CPoint(), kLeft);
        slider->setTransparency(true);
        slider->setTooltipText(tip);
        row_->addView(slider);
        return slider;
    };
    auto panEdit = [&](CRCHorizontalSlider* slider, int32_t id, float defaultValue) {
        CRCEdit* edit = boundEdit(slider->getViewSize(), s, id);
        edit->setVisible(false);
        edit->setFontColor(MakeCColor(238, 110, 21));
        edit->setFont(kNormalFontVerySmall);
        edit->linkSlider(slider);
        edit->setDefaultValue(defaultValue);
        row_->addView(edit);
        return edit;
    };
    CRCHorizontalSlider* pan = panSlider(t, stereo ? "Pan the left channel" : "Pan this channel");
    // By default a stereo pair sits fully apart, 0.0 for the left channel and 1.0 for the right,
    // while a mono channel sits in the centre at 0.5.
    strip.panEdit = panEdit(pan, kParamMixPan, stereo ? 0.0f : 0.5f);
    if (stereo) {
        // The two sliders are only 14 apart, so with a taller handle their rectangles overlap.
        // Cutting 5 off the upper one's mouse area leaves the lower one its own clicks: with a
        // handle 19 high the area ends at 22, just where the right slider begins.
        CRect area = pan->getViewSize();
        area.bottom -= 5;
        pan->setMouseableArea(area);
        CRCHorizontalSlider* right = panSlider(t + 14, "Pan the right channel");
        strip.rightPanEdit = panEdit(right, kParamMixPanRight, 1.0f);
    }

    CBitmap* soloImage = images_.get("141");
    strip.soloButton = new CRCCtrlOnOffButton(CRect(x + 2, 38, x + 36, 71), editorListener, tagOf(s, kParamMixSolo),
                                              soloImage);
    strip.soloButton->setTooltipText("Solo this channel");
    row_->addView(strip.soloButton);
    strip.muteButton = new CRCCtrlOnOffButton(CRect(x + 25, 38, x + 59, 71), editorListener,
                                              tagOf(s, kParamMixMute), images_.get("140"));
    strip.muteButton->setTooltipText("Mute this channel");
    row_->addView(strip.muteButton);

    auto meter = [&](const char* imageName, int32_t left) {
        CBitmap* on = images_.get(imageName);
        // Half the image's height is given as the number of LEDs, which makes each of them two
        // pixels high.
        auto* m = new CMyVuMeter(CRect(left, 91, left + on->getWidth(), 91 + on->getHeight()), on, nullptr,
                                 on->getHeight() / 2, kVertical);
        m->setDecreaseStepValue(1.0f);
        m->setMouseEnabled(false);
        static_cast<CViewContainer*>(row_)->addView(m, CRect(), false);
        return m;
    };
    if (stereo) {
        strip.leftMeter = meter("kanal_leds_on_stereo.png", x + 39);
        strip.rightMeter = meter("kanal_leds_on_stereo.png", x + 47);
    } else {
        // A mono strip has no rightMeter, and updateMeters passes over it.
        strip.leftMeter = meter("kanal_leds_on.png", x + 41);
    }

    const int32_t fw = faderHandle->getWidth();
    const CRect faderRect(x + 32 - fw / 2, 77, x + 32 - fw / 2 + fw, 223);
    // Like the pan sliders, the fader has no listener of its own. Linking it to volumeEdit below
    // is what makes it change the volume.
    auto* fader = new CRCVerticalSlider(faderRect, nullptr, 0, CPoint(0, 0), faderRect.height(), faderHandle,
                                        nullptr, CPoint(), kBottom);
    fader->setTransparency(true);
    fader->setTooltipText("Set the volume for this channel");
    static_cast<CViewContainer*>(row_)->addView(
        fader, CRect(faderRect.left, faderRect.top, faderRect.right - 6, faderRect.bottom));

    if (source_.conveniences && strip.secondChannel) {
        const int32_t H = faderHandle->getHeight();
        const int32_t h = smallHandle->getHeight();
        const int32_t left = x + kStripWidth - 2 * (hw / 2);
        // The height is 146 - (H - h), so the small handle travels 146 - H, just as far as the big
        // one on the fader's 146. With H = 40 and h = 12 the slider runs from 98 to 216, is 118
        // high and leaves 106 of travel.
        const CRect r(left, 91 + (H - h) / 4, left + hw, 237 + (H - h) / 4 - (H - h));
        auto* slider = new CVerticalSlider(r, nullptr, 0, CPoint(0, 0), r.height(), smallHandle, nullptr, CPoint(),
                                           kBottom);
        slider->setTooltipText("Set the relative volume for the right channel");
        row_->addView(slider);
        strip.relativeVolumeEdit = new CdBEdit(CRect(x + 32, 232, x + 63, 240), editorListener,
                                               tagOf(s, kRelativeVolumeId));
        // With these two numbers a value v stands for 48 * v - 24 dB: 0 is -24, 0.5 is 0 and 1 is
        // +24.
        strip.relativeVolumeEdit->scale = 48.0f;
        strip.relativeVolumeEdit->offset = 24.0f;
        strip.relativeVolumeEdit->setWheelInc(0.04166669f);   // 2 dB of 48
        strip.relativeVolumeEdit->setDefaultValue(0.5f);      // 0 dB
        strip.relativeVolumeEdit->linkSlider(slider);
        strip.relativeVolumeEdit->showUnit = 0;
        strip.relativeVolumeEdit->setFontColor(kBlackCColor);
        strip.relativeVolumeEdit->setBackColor(kWhiteCColor);
        strip.relativeVolumeEdit->setFont(kNormalFontVerySmall);
        strip.relativeVolumeEdit->setTxtFace(kNormalFace);
        strip.relativeVolumeEdit->setHoriAlign(kRightText);
        strip.relativeVolumeEdit->setTooltipText("The relative volume for the right channel");
        row_->addView(strip.relativeVolumeEdit);
    }

    const int32_t centre = x + 32;
    strip.volumeEdit = boundEdit(CRect(centre - 22, faderRect.bottom + 1, centre + 20, faderRect.bottom + 14), s,
                                 kParamMixVol);
    strip.volumeEdit->linkSlider(fader);
    // The channel keeps its default as a volume, while the field wants the parameter's normalized
    // value, hence the conversion. Without a parameter or a channel the field keeps its own
    // default.
    if (EditorParameterBase* volume = host_.parameter(kParamMixVol); volume && strip.firstChannel)
        strip.volumeEdit->setDefaultValue(volume->function().toNormalized(strip.firstChannel->volumeDefault));
    strip.volumeEdit->setFontColor(MakeCColor(195, 195, 195));
    strip.volumeEdit->setTransparency(true);
    strip.volumeEdit->setAntialias(true);
    strip.volumeEdit->setFont(tahoma(10));
    strip.volumeEdit->setTooltipText("Click to type a numerical value for this channel's volume");
    row_->addView(strip.volumeEdit);

    const CRect& edit = strip.volumeEdit->getViewSize();
    strip.outputMenu = new CIdMenu(CRect(edit.left - 1, edit.top + 21, edit.right + 1, edit.bottom + 23),
                                   editorListener, tagOf(s, kOutputMenuId), nullptr, nullptr, CIdMenu::kTracked);
    strip.outputMenu->setHoriAlign(kCenterText);
    strip.outputMenu->setFontColor(MakeCColor(238, 110, 21));
    strip.outputMenu->setBackColor(kBlackCColor);
    strip.outputMenu->setTransparency(true);
    strip.outputMenu->setAntialias(true);
    strip.outputMenu->setFont(tahoma(10));
    // These entries must come first, because routeStripToOutput and refreshOutputs set the menu's
    // value to the zero-based pair. With 16 output channels the entries run from "Output 1" to
    // "Output 8", at positions 0 to 7.
    for (int32_t k = 1; k <= source_.outputChannels / 2; ++k)
        strip.outputMenu->addEntry(("Output " + std::to_string(k)).c_str());
    strip.outputMenu->addSeparator();
    strip.outputMenu->addEntry(100, "Stereo");
    strip.outputMenu->addEntry(101, "Multichannel");
    strip.outputMenu->setDisplayText(strip.outputText.c_str());
    strip.outputMenu->setTooltipText("Select where this channel will appear in your sequencer");
    row_->addView(strip.outputMenu);
}

CBitmap* CMixer::stripBackground(bool stereo, int look) const
{
    return backgrounds_[size_t(look * 2 + (stereo ? 1 : 0))];
}

void CMixer::setLook(MixerStrip& strip, int look)
{
    strip.container->setBackground(stripBackground(strip.stereo != 0, look));
    strip.container->invalid();
}

// pair counts from 0 and the text from 1: pair 2 is shown as "3". With 16 output channels pairs 0
// to 7 are accepted; any other pair, an unknown strip or a missing mixer changes nothing.
void CMixer::routeStripToOutput(int32_t strip, int32_t pair)
{
    if (strip < 0 || strip >= stripCount() || pair < 0 || pair >= source_.outputChannels / 2 || !source_.mixer)
        return;
    MixerStrip& s = strips_[size_t(strip)];
    // Only aux channels that are not right partners take a route. The cast gives null for a
    // microphone and for an absent second channel, so both are passed over. prepareOrder runs
    // once, after the whole strip has been dealt with.
    for (OutChannel* channel : {s.firstChannel, s.secondChannel})
        if (auto* aux = dynamic_cast<AuxChannel*>(channel); aux && !aux->isRightPartner())
            aux->setPendingRoute(pair);
    source_.mixer->prepareOrder();
    s.outputMenu->setValue(float(pair));
    s.outputText = std::to_string(pair + 1);
    s.outputMenu->setDisplayText(s.outputText.c_str());
    s.outputMenu->invalid();
}

// Takes the two parts that tagOf packs into a tag. Null means an unknown strip or id, or a control
// this strip was built without, such as the right pan of a mono strip.
CControl* CMixer::stripControl(int32_t id, int32_t strip) const
{
    if (strip < 0 || strip >= stripCount())
        return nullptr;
    const MixerStrip& s = strips_[size_t(strip)];
    switch (id) {
    case kParamMixVol: return s.volumeEdit;
    case kParamMixSolo: return s.soloButton;
    case kParamMixMute: return s.muteButton;
    case kParamMixPhase: return s.phaseButton;
    case kParamFade: return s.fadeSlider;
    case kParamMixPan: return s.panEdit;
    case kParamMixPanRight: return s.rightPanEdit;
    case kRelativeVolumeId: return s.relativeVolumeEdit;
    case kOutputMenuId: return s.outputMenu;
    case kNameButtonId: return s.nameButton;
    default: return nullptr;
    }
}

// Takes a mixer channel number, not a strip index. Either half of a stereo strip finds the same
// slider. A channel without a strip falls back to the first strip's slider, and the result can be
// null, as not every strip has one.
CControl* CMixer::fadeControlOf(int32_t micChannel) const
{
    Mixer* mixer = source_.mixer;
    const OutChannel* channel = mixer ? mixer->getAnyChannel(micChannel) : nullptr;
    for (const MixerStrip& s : strips_)
        if (channel && (s.firstChannel == channel || s.secondChannel == channel))
            return s.fadeSlider;
    return strips_.empty() ? nullptr : strips_.front().fadeSlider;
}

void CMixer::refreshStrips()
{
    for (MixerStrip& strip : strips_) {
        const MLParameterBase::Index index{strip.stripIndex, 0, 0, 0};
        auto refresh = [&](int32_t id, const MLParameterBase::Index& at) {
            if (EditorParameterBase* parameter = host_.parameter(id))
                parameter->refresh(at);
        };
        refresh(kParamMixPan, index);
        if (strip.rightPanEdit && strip.secondChannel)
            refresh(kParamMixPanRight, index);
        refresh(kParamMixSolo, index);
        refresh(kParamMixMute, index);
        refresh(kParamMixVol, index);
        if (strip.phaseButton)
            refresh(kParamMixPhase, index);
        // The fade parameter is indexed by mixer channel, the others by strip. With only channels
        // 0 and 3 shown, the second strip refreshes its fade at index 3 and its volume at index 1.
        if (strip.fadeSlider)
            refresh(kParamFade, MLParameterBase::Index{strip.channelIndex, 0, 0, 0});
        if (strip.relativeVolumeEdit && strip.secondChannel) {
            const float first = strip.firstChannel->volume;
            // The field takes the ratio of the two volumes: 0.4 on the right against 0.8 on the
            // left gives 0.5. With a silent left channel there is no ratio, so 1.0, equal volumes,
            // is used instead of dividing by zero.
            strip.relativeVolumeEdit->setExternalValue(first == 0.0f ? 1.0f : strip.secondChannel->volume / first);
            strip.relativeVolumeEdit->invalid();
        }
    }
    refreshOutputs();
    invalid();
}

void CMixer::refreshOutputs()
{
    for (MixerStrip& strip : strips_) {
        const auto* aux = dynamic_cast<const AuxChannel*>(strip.firstChannel);
        const int32_t route = aux ? aux->effectiveRoute() : 0;
        // Microphone strips and routes outside 0 to 15 are shown as output 1. A route of 4 is
        // shown as "5".
        const int32_t output = route >= 0 && route < 16 ? route : 0;
        strip.outputMenu->setValue(float(output));
        strip.outputText = std::to_string(output + 1);
        strip.outputMenu->setDisplayText(strip.outputText.c_str());
        strip.outputMenu->invalid();
    }
}

void CMixer::updateMeters()
{
    const bool audience = source_.reverseStereo && *source_.reverseStereo;
    auto show = [](CMyVuMeter* meter, float position) {
        if (!meter)
            return;
        meter->setValue(position);
        // Only a meter whose value has changed is redrawn, which keeps frequent calls cheap.
        if (meter->isDirty())
            meter->invalid();
    };
    for (MixerStrip& strip : strips_) {
        if (!strip.firstChannel)
            continue;
        float p = levelToMeterPosition(strip.firstChannel->rmsMeter);
        if (strip.secondChannel) {
            const float q = levelToMeterPosition(strip.secondChannel->rmsMeter);
            // From the audience's side left and right are exchanged, so the left meter shows the
            // second channel. The channels themselves stay as they are.
            show(strip.leftMeter, audience ? q : p);
            show(strip.rightMeter, audience ? p : q);
            continue;
        }
        // A mono bus strip also shows its right bus: the two levels are summed
        // here, never in the audio thread's own fields.
        if (strip.channelIndex >= kFirstBusChannel && source_.mixer) {
            // The companion is the next bus: a strip on channel kFirstBusChannel + 6 adds bus 7 to
            // bus 6. The levels are added before the conversion, because meter positions cannot be
            // summed.
            const int32_t bus = strip.channelIndex - kFirstBusChannel;
            if (const AuxChannel* companion = source_.mixer->bus(bus + 1))
                p = levelToMeterPosition(strip.firstChannel->rmsMeter.level() + companion->rmsMeter.level());
        }
        show(strip.leftMeter, p);
    }
    // The second half of highlightAffectedChannels: the normal backgrounds return here once the
    // delay has passed, so this method has to keep being called for a highlight to end.
    if (restorePending_ && host_.ticks() - restoreTime_ > kRestoreDelay) {
        updateStripBackgrounds();
        restorePending_ = 0;
    }
}

void CMixer::highlightAffectedChannels(const std::array<uint32_t, 4>& mask)
{
    const bool any = mask[0] || mask[1] || mask[2] || mask[3];
    // An empty mask only starts the delay, and each further one starts it afresh. The highlight
    // stays until updateMeters ends it, unless a new mask comes first and cancels the wait.
    if (!any) {
        restorePending_ = 1;
        restoreTime_ = host_.ticks();
        return;
    }
    // Clears the previous highlight first. Otherwise strips of the former mask would keep look 2
    // beside those of the new one.
    updateStripBackgrounds();
    restorePending_ = 0;
    for (MixerStrip& strip : strips_) {
        const int32_t i = strip.channelIndex;
        // One bit for each channel, 32 to a word: channel 37 is bit 5 of word 1.
        if (i >= 0 && i < 128 && (mask[size_t(i >> 5)] >> (i & 31) & 1u))
            setLook(strip, 2);
    }
}

// Derives each look from the name button alone, so it also wipes any effect highlight. Call it
// after every change to the selection, since setting a button's value does not touch the
// background.
void CMixer::updateStripBackgrounds()
{
    for (MixerStrip& strip : strips_)
        setLook(strip, strip.nameButton->getValue() != 0.0f ? 1 : 0);
}

// Returns a reference to selection_, which selectedStripMask fills as well. A caller who needs
// both masks must copy the first before asking for the second.
const std::array<uint32_t, 4>& CMixer::selectedChannelMask()
{
    selection_.fill(0);
    for (const MixerStrip& strip : strips_)
        if (strip.nameButton->getValue() != 0.0f && strip.channelIndex >= 0 && strip.channelIndex < 128)
            selection_[size_t(strip.channelIndex >> 5)] |= 1u << (strip.channelIndex & 31);
    return selection_;
}

// The same selection by position on the page: a selected strip 1 that shows channel 3 sets bit 1
// here and bit 3 in selectedChannelMask.
const std::array<uint32_t, 4>& CMixer::selectedStripMask()
{
    selection_.fill(0);
    for (const MixerStrip& strip : strips_)
        if (strip.nameButton->getValue() != 0.0f && strip.stripIndex < 128)
            selection_[size_t(strip.stripIndex >> 5)] |= 1u << (strip.stripIndex & 31);
    return selection_;
}

namespace {

// Finds the strips that an edit on one strip should reach. A selected strip stands for the whole
// selection, an unselected one only for itself: with 1, 2 and 4 selected, touching 2 gives 1, 2
// and 4, while touching 3 gives just 3. An unknown strip gives an empty set. key chooses which of
// the strip's indices goes into the mask.
std::array<uint32_t, 4> linkedStrips(const std::vector<MixerStrip>& strips, int32_t strip,
                                     int32_t MixerStrip::*key)
{
    std::array<uint32_t, 4> set {};
    auto add = [&set](int32_t n) {
        // The mask has 128 bits, so numbers outside 0 to 127 are left out.
        if (n >= 0 && n < 128)
            set[size_t(n >> 5)] |= 1u << (n & 31);
    };
    if (strip < 0 || strip >= int32_t(strips.size()))
        return set;
    const MixerStrip& touched = strips[size_t(strip)];
    if (!touched.nameButton || touched.nameButton->getValue() == 0.0f) {
        add(touched.*key);
        return set;
    }
    for (const MixerStrip& other : strips)
        if (other.nameButton && other.nameButton->getValue() != 0.0f)
            add(other.*key);
    return set;
}

}  // namespace

std::array<uint32_t, 4> CMixer::linkedStripsByPosition(int32_t strip) const
{
    return linkedStrips(strips_, strip, &MixerStrip::stripIndex);
}

// strip is a position on the page here too; only the bits of the result are mixer channels.
std::array<uint32_t, 4> CMixer::linkedStripsByChannel(int32_t strip) const
{
    return linkedStrips(strips_, strip, &MixerStrip::channelIndex);
}

int32_t CMixer::channelOfStrip(int32_t strip) const
{
    return strip >= 0 && strip < int32_t(strips_.size()) ? strips_[size_t(strip)].channelIndex : -1;
}

int32_t CMixer::stripIndexOf(const CMixerChannelLabel* label) const
{
    for (const MixerStrip& strip : strips_)
        if (strip.nameButton == label)
            return strip.stripIndex;
    return -1;
}

// On a press the label has already toggled itself, but on a drag from onMouseEntered it has not,
// so the range branch sets the value outright instead of relying on it. anchor_ is the strip from
// which a range is measured.
CMouseEventResult CMixer::channelClicked(CMixerChannelLabel* label, const CButtonState& buttons, CPoint& where)
{
    const int32_t b = int32_t(buttons);
    CMouseEventResult result = kMouseEventHandled;
    auto setName = [](CMixerChannelLabel* name, float value) {
        if (name->getValue() == value)
            return;
        name->setValue(value);
        name->invalid();
    };
    // Needs both bits of 1026 and ignores the others. It stands before the branches that compare
    // the whole button state, and it selects every strip.
    if ((b & 1026) == 1026) {
        for (MixerStrip& strip : strips_)
            setName(strip.nameButton, 1.0f);
    } else if (b == kLButton) {
        // Clears all other strips, while the clicked one keeps its toggled value. Clicking a
        // selected strip therefore leaves nothing selected and no anchor.
        for (MixerStrip& strip : strips_)
            if (strip.nameButton != label)
                setName(strip.nameButton, 0.0f);
        anchor_ = label->getValue() != 0.0f ? label : nullptr;
    } else if (b == (kLButton | kShift)) {
        setName(label, 1.0f);
        if (!anchor_) {
            anchor_ = label;
        } else {
            const int32_t from = stripIndexOf(anchor_);
            const int32_t to = stripIndexOf(label);
            const int32_t low = std::min(from, to);
            const int32_t high = std::max(from, to);
            // The anchor stays put while the range changes. With the anchor at 2, a click on 5
            // selects 3 and 4 and clears the strips outside; a click on 3 afterwards clears 4 and
            // 5 again. The two ends are skipped because the clicked one is already set.
            for (MixerStrip& strip : strips_) {
                if (strip.stripIndex == from || strip.stripIndex == to)
                    continue;
                setName(strip.nameButton, strip.stripIndex > low && strip.stripIndex < high ? 1.0f : 0.0f);
            }
        }
    } else if ((b & ~int32_t(kDoubleClick)) == kRButton || (b & ~int32_t(kDoubleClick)) == (kLButton | kApple)) {
        // Undoes the toggle of the press, so opening the menu leaves the selection as it was. The
        // double-click bit is masked out above, so a quick second click opens the menu as well.
        setName(label, 1.0f - label->getValue());
        // This branch returns before the common update at the end, so it has to update the
        // backgrounds itself, before the menu opens.
        updateStripBackgrounds();
        CPoint framePoint = where;
        label->localToFrame(framePoint);
        popupMenuAt(channelMenu_, framePoint);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    } else {
        // Any other combination keeps the toggle and leaves the other strips alone, so strips can
        // be added or removed one at a time.
        anchor_ = label->getValue() != 0.0f ? label : nullptr;
    }
    updateStripBackgrounds();
    return result;
}

// Runs the change between the instrument's lock and unlock, or without a lock if there is no
// instrument. The unlock is a plain call after the change, so the change must return normally.
// Refreshing the views is left to the callers, after the unlock.
void CMixer::runUnderFrontLock(const std::function<void()>& change)
{
    Gorvik* instrument = source_.instrument;
    if (instrument)
        instrument->lockFront();
    change();
    if (instrument)
        instrument->unlockFront();
}

void CMixer::setPerspective(bool audience)
{
    if (source_.reverseStereo)
        runUnderFrontLock([&] { *source_.reverseStereo = audience ? 1 : 0; });
    // Runs outside the lock, and also when there is no flag to set. The menu's checks are not
    // touched here; chooseMenuEntry sets them.
    refreshStrips();
}

void CMixer::chooseMenuEntry(CIdMenu* menu)
{
    // A negative result means that nothing was chosen. The position serves for the checks and the
    // id for the choice, since both menus hold kSelectAllChannels at different positions.
    const int32_t index = menu->getLastResult();
    if (index < 0)
        return;
    const int32_t id = menu->getId(index);
    switch (id) {
    case kResetMixer:
        runUnderFrontLock([&] {
            if (source_.mixer)
                source_.mixer->resetChannels(source_.viewMask);
        });
        refreshStrips();
        // Reset and select all are actions, not states, so their entries must not keep a check.
        menu->checkEntry(index, false);
        break;
    case kDrummerPerspective:
    case kAudiencePerspective: {
        const bool audience = id == kAudiencePerspective;
        const bool current = source_.reverseStereo && *source_.reverseStereo;
        // Choosing the perspective already in force skips the lock and the refresh, but the checks
        // are still set again below.
        if (audience != current)
            setPerspective(audience);
        // Exactly one of the two shows a check.
        mixerMenu_->checkEntry(0, !audience);
        mixerMenu_->checkEntry(1, audience);
        break;
    }
    case kSelectAllChannels:
        for (MixerStrip& strip : strips_) {
            strip.nameButton->setValue(1.0f);
            strip.nameButton->invalid();
        }
        updateStripBackgrounds();
        menu->checkEntry(index, false);
        break;
    default:
        break;
    }
}

void CMixer::valueChanged(CControl* control)
{
    if (control == settingsButton_) {
        // Only the press opens the menu; a change back to zero is ignored.
        if (control->getValue() == 0.0f)
            return;
        // The hidden menu's corner is in the page's coordinates, while the popup needs the
        // frame's.
        CPoint origin(mixerMenu_->getViewSize().left, mixerMenu_->getViewSize().top);
        localToFrame(origin);
        popupMenuAt(mixerMenu_, origin);
        // Without this the button would stay on after the menu closes.
        control->setValue(0.0f);
        control->invalid();
        return;
    }
    if (control == mixerMenu_ || control == channelMenu_)
        chooseMenuEntry(static_cast<CIdMenu*>(control));
}

// --- the effect row ------------------------------------------------------------------------------

namespace {

struct GroupLook
{
    const char* panel;
    const char* knob;
    CColor name;
};

// Kinds 0 to 11 pick their own row of the table, and any other kind gets row 0. Controls without a
// group are looked up as kind 0. A new row also needs the upper bound raised.
GroupLook lookOf(int32_t kind)
{
    static const GroupLook looks[] = {
        {"effect_reverb.png", "knob_reverb.png", MakeCColor(46, 41, 35)},
        {"effect_eq.png", "knob_eq.png", MakeCColor(230, 230, 230)},
        {"effect_delay.png", "knob_delay.png", MakeCColor(26, 26, 26)},
        {"effect_dynamics.png", "knob_dynamics.png", MakeCColor(35, 35, 35)},
        {"effect_distortion.png", "knob_distortion.png", MakeCColor(38, 19, 6)},
        {"effect_tape.png", "knob_tape.png", MakeCColor(35, 35, 35)},
        {"effect_amplifyer.png", "knob_amplifyer.png", MakeCColor(250, 225, 146)},
        {"effect_modulation.png", "knob_modulation.png", MakeCColor(6, 38, 19)},
        {"effect_multifx.png", "knob_multifx.png", MakeCColor(32, 33, 11)},
        {"effect_drum_specific.png", "knob_drum_specific.png", MakeCColor(30, 30, 30)},
        {"effect_drum_specific2.png", "knob_drum_specific2.png", MakeCColor(240, 240, 240)},
        {"effect_mixer_specific.png", "knob_mixer_specific.png", MakeCColor(230, 230, 230)},
    };
    return kind >= 1 && kind <= 11 ? looks[kind] : looks[0];
}

}  // namespace

void CMixer::createEffectKnobs()
{
    const int32_t pageWidth = size.width();
    effectRow_ = new CViewContainer(
        CRect(pageWidth / 2 - kRowWidth / 2, kEffectRowTop, pageWidth / 2 + kRowWidth / 2, kEffectRowTop + 90));
    effectRow_->setTransparency(true);
    effectRow_->setAutosizeFlags(kAutosizeKeepHorizontalCentre);
    addView(effectRow_);

    auto& knobs = host_.effectKnobs();
    auto& labels = host_.effectLabels();
    // Slots that the loop skips must read as null, because the other methods test the arrays
    // before using a knob or a label.
    knobs.fill(nullptr);
    labels.fill(nullptr);
    CBitmap* image = images_.get("knob_reverb.png");
    const int32_t w = image->getWidth();
    // The frames are square and stacked, so height over width counts them: an image of 64 by 1920
    // holds 30.
    const int32_t frames = w > 0 ? image->getHeight() / w : 1;
    for (int32_t i = 0; i < 18; ++i) {
        // Knobs 10 to 15 go into the host's builder container and exist only with the
        // conveniences. The others go into the effect row and start hidden; of these,
        // rebuildEffectRow places and shows only 0 to 9.
        const bool outside = i >= 10 && i <= 15;
        if (outside && !source_.conveniences)
            continue;
        CViewContainer* container = outside ? host_.builderContainer() : effectRow_;
        if (!container)
            continue;
        const CRect r = outside ? CRect(50 * i - 200, -6, 50 * i - 200 + w, -6 + w) : CRect(0, 0, w, w);
        // The tag is laid out as in tagOf, with the knob's number in place of the strip.
        auto* knob = new CRCAnimKnob(r, host_.controlListener(), i * 2048 + kParamRelay, frames, w, image);
        knob->setZoomFactor(10.0f);
        const int32_t cx = (r.left + r.right) / 2;
        auto* label = new Label(CRect(cx - 9, r.bottom - 2, cx + 9, r.bottom + 38), "");
        LabelStyle style;
        style.font = tahoma(9, kBoldFace);
        style.textFace = kBoldFace;
        style.alignment = kCenterText;
        style.antialias = 1;
        style.fontColor = MakeCColor(204, 204, 204);
        LabelStyle::applyTo(style, label);
        if (!outside) {
            knob->setVisible(false);
            label->setVisible(false);
        }
        container->addView(label);
        container->addView(knob);
        knobs[size_t(i)] = knob;
        labels[size_t(i)] = label;
    }
    rebuildEffectRow();
    host_.refreshEffectControls();
}

void CMixer::rebuildEffectRow()
{
    PresetParamUser* presets = source_.knobs;
    std::vector<EffectRowGroup> groups;
    std::vector<const PresetParamUser::PPGroup*> records;
    if (presets) {
        for (int32_t g = 0; g < PresetParamUser::kGroupCount; ++g) {
            const PresetParamUser::PPGroup& group = presets->group(g);
            if (!group.valid())
                continue;
            // groups and records are filled together and skip the same invalid groups, so a slot's
            // group number is valid for both. It is not the preset's own group number.
            groups.push_back({group.kind, group.rangeLow, group.rangeHigh});
            records.push_back(&group);
        }
    }
    auto inUse = [&](int32_t i) { return presets && presets->isDefined(i); };
    int32_t total = 0;
    const std::vector<EffectRowSlot> slots = layoutEffectRow(groups, inUse, &total);

    // Only the panels with their pictures and titles go. The knobs and labels are children of the
    // effect row itself, so they survive and are placed again below.
    for (CViewContainer*& old : groupContainers_) {
        if (old)
            effectRow_->removeView(old);
        old = nullptr;
    }
    auto& knobs = host_.effectKnobs();
    auto& labels = host_.effectLabels();
    // Centres the panels: in a row 700 wide, a total of 299 starts at 200.
    int32_t x = (effectRow_->getViewSize().width() - total) / 2;
    for (size_t k = 0; k < slots.size() && k < groupContainers_.size(); ++k) {
        const EffectRowSlot& slot = slots[k];
        const PresetParamUser::PPGroup* group = slot.group >= 0 ? records[size_t(slot.group)] : nullptr;
        const GroupLook look = lookOf(group ? group->kind : 0);
        CBitmap* panelImage = images_.get(look.panel);
        const int32_t panelHeight = panelImage->getHeight();
        const int32_t top = (effectRow_->getViewSize().height() - panelHeight) / 2;
        const CRect panel(x, top, x + slot.width, top + panelHeight);
        auto* container = new CViewContainer(panel);
        container->setTransparency(true);
        auto* picture = new StretchableRect(CRect(0, 0, slot.width, panelHeight), panelImage);
        picture->setMargins(28, 0, 29, 0);
        picture->setMouseEnabled(false);
        container->addView(picture);
        if (group && !group->name.empty()) {
            auto* title = new Label(CRect(0, 8, slot.width, 22), group->name.c_str());
            LabelStyle style;
            style.font = tahoma(9, kBoldFace);
            style.textFace = kBoldFace;
            style.alignment = kCenterText;
            style.antialias = 1;
            style.fontColor = look.name;
            LabelStyle::applyTo(style, title);
            container->addView(title);
        }
        effectRow_->addView(container);
        groupContainers_[k] = container;

        CBitmap* knobImage = images_.get(look.knob);
        // The controls share the width left after 32 for the edges. A panel 192 wide with two
        // knobs has a spacing of 80, so c is 40 and 120 and the knob centres lie at 56 and 136,
        // equally far from both ends.
        const float spacing = float(int32_t((slot.width - 32) / slot.count));
        const int32_t labelWidth = int32_t(spacing + 32.0f);
        int32_t control = -1;
        for (int32_t j = 0; j < slot.count; ++j) {
            if (group) {
                // Starts at the group's low end and steps over controls not in use: a range of 2
                // to 5 without 3 gives 2, 4 and 5. A slot without a group holds exactly one
                // control, its first.
                control = j == 0 ? group->rangeLow : control + 1;
                while (control < 10 && !inUse(control))
                    ++control;
            } else {
                control = slot.firstControl;
            }
            if (control < 0 || control >= 10)
                break;
            CRCAnimKnob* knob = knobs[size_t(control)];
            Label* label = labels[size_t(control)];
            if (!knob)
                continue;
            const int32_t c = int32_t((float(j) + 0.5f) * spacing + 0.5f);
            // The knob images may differ in size and number of frames, so a new image also needs a
            // new frame height, frame count and view size. The placing below reads that size.
            if (knob->getBackground() != knobImage) {
                const int32_t frame = knobImage->getWidth();
                knob->setBackground(knobImage);
                knob->setHeightOfOneImage(frame);
                knob->setNumSubPixmaps(frame > 0 ? knobImage->getHeight() / frame : 1);
                CRect r = knob->getViewSize();
                r.right = r.left + frame;
                r.bottom = r.top + frame;
                knob->setViewSize(r);
            }
            CRect r = knob->getViewSize();
            const int32_t kw = r.width();
            const int32_t kh = r.height();
            r.left = panel.left + c + 16 - kw / 2;
            r.top = 47 - kh / 2;
            r.right = r.left + kw;
            r.bottom = r.top + kh;
            // The knob must come after its new panel in the view order, or the panel would cover
            // it, so it is taken out and added again. The false keeps the knob alive in between;
            // the label is treated the same way.
            effectRow_->removeView(knob, false);
            knob->setViewSize(r);
            CRect area = r;
            // The knob reacts only in its inner part, 13 in from each side: one 64 wide answers to
            // the mouse over 38.
            area.inset(13, 13);
            if (label) {
                effectRow_->removeView(label, false);
                const int32_t ll = panel.left + c - int32_t(spacing / 2.0f);
                label->setViewSize(CRect(ll, 66, ll + labelWidth, 80));
                label->setStyle(label->getStyle() | kShadowText);
                label->setShadowOffset(CPoint(0, -1));
                label->setShadowColor(kBlackCColor);
                label->setFontColor(kWhiteCColor);
                label->setVisible(true);
                effectRow_->addView(label);
            }
            knob->setVisible(true);
            effectRow_->addView(knob, area);
        }
        // The next panel starts 5 before this one ends, the same overlap that layoutEffectRow
        // reckons with.
        x += slot.width - 5;
    }
}

// Takes out knobs 10 to 15 and their labels, which createEffectKnobs makes only with the
// conveniences. The array entries are cleared as well, since the removed views must not be reached
// through them any more.
void CMixer::removeBuilderControls()
{
    if (!source_.conveniences)
        return;
    auto& knobs = host_.effectKnobs();
    auto& labels = host_.effectLabels();
    // Each leaves the container it was put in.
    auto remove = [](CView* view) {
        if (CViewContainer* container = view ? view->getParentView() : nullptr)
            container->removeView(view);
    };
    for (int32_t i = 10; i <= 15; ++i) {
        remove(knobs[size_t(i)]);
        remove(labels[size_t(i)]);
        knobs[size_t(i)] = nullptr;
        labels[size_t(i)] = nullptr;
    }
}

// A slot out of range or without a label is ignored. name is read only when the label is shown, so
// it plays no part in hiding one.
void CMixer::showEffectLabel(int32_t slot, bool shown, const char* name)
{
    const auto& labels = host_.effectLabels();
    Label* label = slot >= 0 && size_t(slot) < labels.size() ? labels[size_t(slot)] : nullptr;
    if (!label)
        return;
    label->setVisible(shown);
    if (shown) {
        label->setText(name);
        label->invalid();
    }
}
