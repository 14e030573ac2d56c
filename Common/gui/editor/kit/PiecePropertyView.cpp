// The instrument properties panel (see PiecePropertyView.h).
#include "gui/editor/kit/PiecePropertyView.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CHoverKickButton.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/widgets/FloatControllers.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/CPict.h"
#include "gui/widgets/MultiStateButtons.h"
#include "gui/editor/popups/SmallEditorViews.h"

using namespace VSTGUI;

namespace {

// Builds the panel's views and handles their input: valueChanged() turns the controls' reports
// into host calls or into steps of the drum list and mapping panel. The view is wider than the
// picture it draws, so hitTest() decides which parts take the mouse, and moveTo() works with the
// visible box inside it. The percussion layout moves the same views instead of making others.
// Notes pass from setIncomingNote() to idleUpdate() through an atomic. idleUpdate() must be called
// regularly, since it also ends a closing slide and keeps the kit button's picture up to date.
constexpr CColor kTitleColour = MakeCColor(204, 204, 204, 255);
constexpr CColor kFlashColour = MakeCColor(230, 105, 20, 255);
constexpr CColor kRestColour = MakeCColor(195, 195, 195, 255);
constexpr int32_t kTitleLine2Top = 195;
constexpr int32_t kPercussionShift = 38;   // px the preview and title rise
constexpr int32_t kVolumeShift = 5;
constexpr int32_t kPitchShift = 12;
constexpr int32_t kCaptionHeight = 13;     // px of a knob's caption line

// States lie one above the other: an image 60 px high with 3 states gives a rectangle 20 px high.
// A null image gives an empty rectangle, and a count below 1 is treated as 1.
CRect imageRect(CBitmap* image, int32_t left, int32_t top, int32_t states)
{
    const int32_t width = image ? image->getWidth() : 0;
    const int32_t height = image ? image->getHeight() / std::max(1, states) : 0;
    return CRect(left, top, left + width, top + height);
}

// A knob's caption: the bottom of its box, under the dial.
CRect captionRect(const CView* knob)
{
    const CRect box = knob->getViewSize();
    return CRect(box.left, box.bottom - kCaptionHeight, box.right, box.bottom);
}

// Keeps the size. The mouse area becomes the whole rectangle, so a view with a smaller one, like
// the knobs, needs it set again.
void moveViewTo(CView* view, int32_t left, int32_t top)
{
    if (!view)
        return;
    CRect r = view->getViewSize();
    r.offset(left - r.left, top - r.top);
    view->setViewSize(r);
    view->setMouseableArea(r);
}

}  // namespace

// Views added later lie on top and get the mouse first, so the order matters here: mapping panel,
// mask, then the body's controls. owner may be null; valueChanged() then ignores the controls.
PiecePropertyView::PiecePropertyView(CFrame* parentFrame, PiecePropertyHost* owner, ValueTooltip* tooltips,
                                     BitmapCache& images)
    : CViewContainer(CRect()), host(owner), frame(parentFrame)
{
    drumBackground = images.get("Drum-properties_bg.png");
    percussionBackground = images.get("Percussion-properties_bg.png");
    kitArrow = images.get("drumKitMenu_arrow.png");
    kitChanged = images.get("btn_kit_selector_changed_preset.png");
    // Held for the whole life of the panel, because setPercussionLayout() and idleUpdate() swap
    // these pictures later.
    for (CBitmap* image : {drumBackground, percussionBackground, kitArrow, kitChanged})
        image->remember();
    const int32_t width = drumBackground->getWidth();
    noteInfo = images.get("bg_note_info.png");
    noteInfoPercussion = images.get("bg_note_info_perc.png");
    noteInfoWidth = noteInfo->getWidth();
    for (CBitmap* image : {noteInfo, noteInfoPercussion})
        image->remember();
    // Wide enough for the mapping panel, which slides out to the right.
    setViewSize(CRect(0, 0, width + panelWidthExtra(), drumBackground->getHeight()));
    // The background image is drawn; the rest of the (wider) view stays clear.
    setBackground(drumBackground);
    setBackgroundColor(kTransparentCColor);
    setTransparency(false);
    groups.load(host ? host->libraryLocation() : std::string());
    buildMappingPanel({images.get("VertScrollbar.png"), images.get("btn_articulations_key.png"),
                       images.get("articulation_highlight.png"), images.get("articulation_list_glow_up.png"),
                       images.get("articulation_list_glow_down.png"), images.get("midi_transform_arrow.png")});

    // Over the hidden mapping panel: the panel's own picture again, so that
    // the mapping panel slides out from under its right part.
    drumMask = images.get("Drum-properties_bg_mask.png");
    percussionMask = images.get("Percussion-properties_bg_mask.png");
    for (CBitmap* image : {drumMask, percussionMask})
        image->remember();
    mask = new CPict(imageRect(drumMask, 0, 0, 1), drumMask);
    addView(mask);
    nameLabel = new Label(CRect(20, 6, width - 36, 23), "", kLeftText);
    nameLabel->setFont(getNamedFont("Tahoma", 14));
    nameLabel->setFontColor(kWhiteCColor);
    nameLabel->setMouseEnabled(false);
    addView(nameLabel);

    CBitmap* forward = images.get("forward_butt.png");
    nextButton = new CHoverKickButton(imageRect(forward, 7, 195, 3), this, kTagNextDrum, forward);
    nextButton->setTooltipText("Choose next drum in list");
    addView(nextButton);
    CBitmap* back = images.get("back_butt.png");
    previousButton = new CHoverKickButton(imageRect(back, 7, 174, 3), this, kTagPreviousDrum, back);
    previousButton->setTooltipText("Choose previous drum in list");
    addView(previousButton);

    CBitmap* knob = images.get("small_knob_special.png");
    const int32_t knobSide = knob->getWidth();
    volumeKnob = new CdBKnob(CRect(218, 33, 218 + knobSide, 33 + knobSide), this, kTagVolume, knob, tooltips);
    volumeKnob->setTooltipText("Change volume of this instrument");
    addView(volumeKnob);
    pitchKnob = new CPitchKnob(CRect(218, 97, 218 + knobSide, 97 + knobSide), this, kTagPitch, knob, tooltips);
    pitchKnob->setTooltipText("Pitch this instrument");
    addView(pitchKnob);
    // The mouse area is the box less 14 px on each side, so a 70 px box leaves 42 px. 0.5 is the
    // neutral position of both knobs, giving a gain of 1 and a pitch ratio of 1.
    for (CControl* k : {static_cast<CControl*>(volumeKnob), static_cast<CControl*>(pitchKnob)}) {
        CRect area = k->getViewSize();
        area.inset(14, 14);
        k->setMouseableArea(area);
        k->setDefaultValue(0.5f);
        k->setValue(0.5f);
    }
    volumeCaption = new Label(captionRect(volumeKnob), "Volume", kCenterText);
    pitchCaption = new Label(captionRect(pitchKnob), "Pitch", kCenterText);
    for (Label* caption : {volumeCaption, pitchCaption}) {
        caption->setFont(getNamedFont("Tahoma", 11));
        caption->setFontColor(kRestColour);
        caption->setMouseEnabled(false);
        addView(caption);
    }

    kitPresetButton = new COnOffButton(imageRect(kitArrow, 224, 172, 2), this, kTagKitPreset, kitArrow);
    kitPresetButton->setTooltipText("Load drum kit preset");
    addView(kitPresetButton);
    CBitmap* preview = images.get("preview_intrument.png");
    CBitmap* pressed = images.get("preview_intrument_down.png");
    previewPicture = new CPict(imageRect(preview, 44, 172, 1), preview);
    addView(previewPicture);
    pressedPicture = new CPict(imageRect(pressed, 44, 172, 1), pressed);
    pressedPicture->setAlphaValue(0.f);
    addView(pressedPicture);
    // The pad has no image of its own. It lies over the two pictures and takes the mouse, while a
    // hit raises the pressed picture's alpha and lets it fade back to 0.
    previewPad = new CWideHitPad(imageRect(pressed, 44, 172, 1), this, kTagPreviewPad, nullptr);
    previewPad->setTooltipText(kPreviewPadTooltip);   // the chosen row's text once there is one
    addView(previewPad);

    const int32_t padRight = int32_t(previewPad->getViewSize().right) - 5;
    titleLine1 = new Label(CRect(49, kTitleLine2Top - 7, padRight, kTitleLine2Top - 7 + 15), "", kLeftText);
    titleLine2 = new Label(CRect(49, kTitleLine2Top, padRight, kTitleLine2Top + 15), "", kLeftText);
    for (Label* line : {titleLine1, titleLine2}) {
        line->setFont(getNamedFont("Tahoma", 11));
        line->setFontColor(kTitleColour);
        line->setShadowColor(kBlackCColor);
        line->setMouseEnabled(false);
        addView(line);
    }
    CBitmap* close = images.get("dialog_close_butt.png");
    closeButton = new CHoverKickButton(imageRect(close, width - 36, 6, 3), this, kTagClose, close);
    addView(closeButton);
    CBitmap* mapping = images.get("view_mapping.png");
    mappingButton = new COnOffButton(imageRect(mapping, 220, 196, 2), this, kTagMapping, mapping);
    mappingButton->setTooltipText("View mapping details");
    addView(mappingButton);
    buildSourceViews({images.get("menuUp.png"), images.get("menuDown.png"), images.get("VertScrollbarBg.png"),
                      images.get("VertScrollbar.png"), images.get("selection_drum_properties.png")});
    visibleBox = CRect(kMarginLeft, kMarginTop, width - kMarginRight, drumBackground->getHeight() - kMarginBottom);
}

// Balances the remember() calls of the constructor, buildMappingPanel() and buildSourceViews();
// another retained image must be added to the list here.
PiecePropertyView::~PiecePropertyView()
{
    if (drumList)
        drumList->forgetScrollView();   // the scroll view goes with this container
    for (CBitmap* image : {drumBackground, percussionBackground, kitArrow, kitChanged, noteInfo, noteInfoPercussion,
                           selectionImage, drumMask, percussionMask})
        if (image)
            image->forget();
    if (highlight)
        highlight->forget();
}

// --- numbers --------------------------------------------------------------------------------------

float PiecePropertyView::volumeGain(float knob)
{
    // The knob spans -12 to +12 dB: 0 gives a gain of about 0.25, 0.5 gives 1 and 1 gives about
    // 3.98.
    const double dB = 24.0 * knob - 12.0;
    return float(std::pow(10.0, dB / 20.0));
}

// The knob spans an octave either way: 0 is -12 semitones and gives 0.5, the middle gives 1, and 1
// gives 2.
float PiecePropertyView::pitchRatio(float knob)
{
    const double semitones = 24.0 * (double(knob) - 0.5);
    return float(std::pow(2.0, semitones / 12.0));
}

// Soft hits stay visible at 0.5, where velocity 40 would give only about 0.31. Velocity 100 gives
// about 0.79, and from 101 on the picture is fully opaque.
float PiecePropertyView::previewAlpha(int32_t velocity)
{
    return velocity > 100 ? 1.f : std::max(0.5f, float(velocity) / 127.f);
}

// Milliseconds, in whole numbers: velocity 127 gives 500 and 100 gives 393, while 40 would give
// 157 and is raised to 200.
uint32_t PiecePropertyView::previewFadeTime(int32_t velocity)
{
    return uint32_t(std::max(200, velocity * 500 / 127));
}

// A long text breaks at the last space at or before kTitleSplitScan, and that space is dropped. If
// the scan began at index 12, "Snare Drum Brush" would break at 10 into "Snare Drum" and "Brush".
// Without a space in reach the whole text stays on the first line.
std::pair<std::string, std::string> PiecePropertyView::splitTitle(const std::string& text)
{
    if (text.size() < kTitleOneLine)
        return {text, {}};
    for (int32_t i = std::min<int32_t>(kTitleSplitScan, int32_t(text.size()) - 1); i >= 0; --i)
        if (text[size_t(i)] == ' ')
            return {text.substr(0, size_t(i)), text.substr(size_t(i) + 1)};
    return {text, {}};
}

// --- the editor's calls -----------------------------------------------------------------------------

void PiecePropertyView::setName(const std::string& text)
{
    nameLabel->setText(text.c_str());
}

// Both are knob positions, not a gain and a ratio; valueChanged() does that conversion for the
// host.
void PiecePropertyView::setKnobs(float volume, float pitch)
{
    volumeKnob->setValue(volume);
    pitchKnob->setValue(pitch);
    invalid();
}

void PiecePropertyView::placeTitleLine1()
{
    const int32_t line2Top = int32_t(titleLine2->getViewSize().top);
    const bool twoLines = titleLine2->getText() && *titleLine2->getText();
    moveViewTo(titleLine1, int32_t(titleLine1->getViewSize().left), line2Top - (twoLines ? 12 : 7));
}

void PiecePropertyView::setTitle(const std::string& text)
{
    const auto [first, second] = splitTitle(text);
    titleLine1->setText(first.c_str());
    titleLine2->setText(second.c_str());
    placeTitleLine1();
    previewPad->invalid();
    previewPad->setTooltipText(text.c_str());
}

// The moves are relative, so a repeated call must do nothing: it would raise the preview by
// another 38 px. Switching back moves the same views down by the same amounts.
void PiecePropertyView::setPercussionLayout(bool on)
{
    if (on == percussion)
        return;
    percussion = on;
    const int32_t sign = on ? -1 : 1;
    for (CView* view : {static_cast<CView*>(previewPad), static_cast<CView*>(previewPicture),
                        static_cast<CView*>(pressedPicture), static_cast<CView*>(titleLine2),
                        static_cast<CView*>(previousButton), static_cast<CView*>(nextButton),
                        static_cast<CView*>(mappingButton)}) {
        const CRect r = view->getViewSize();
        moveViewTo(view, int32_t(r.left), int32_t(r.top) + sign * kPercussionShift);
    }
    moveViewTo(volumeKnob, int32_t(volumeKnob->getViewSize().left),
               int32_t(volumeKnob->getViewSize().top) + sign * kVolumeShift);
    moveViewTo(pitchKnob, int32_t(pitchKnob->getViewSize().left),
               int32_t(pitchKnob->getViewSize().top) + sign * kPitchShift);
    // moveViewTo() has just opened the knobs' whole boxes to the mouse.
    for (CControl* k : {static_cast<CControl*>(volumeKnob), static_cast<CControl*>(pitchKnob)}) {
        CRect area = k->getViewSize();
        area.inset(14, 14);
        k->setMouseableArea(area);
    }
    volumeCaption->setViewSize(captionRect(volumeKnob));
    pitchCaption->setViewSize(captionRect(pitchKnob));
    placeTitleLine1();
    kitPresetButton->setVisible(!on);
    // The mapping panel is closed while the old background still gives the width; further down it
    // gets its hidden position for the new one.
    showMapping(false, false);
    CBitmap* background = on ? percussionBackground : drumBackground;
    setBackground(background);
    CBitmap* maskImage = on ? percussionMask : drumMask;
    mask->setBackground(maskImage);
    mask->setViewSize(imageRect(maskImage, 0, 0, 1));
    mask->setMouseableArea(mask->getViewSize());
    CBitmap* info = on ? noteInfoPercussion : noteInfo;
    mappingPanel->setBackground(info);
    const CRect panel(background->getWidth() - info->getWidth() - kPanelHiddenInset, 27,
                      background->getWidth() - kPanelHiddenInset, 27 + info->getHeight());
    mappingPanel->setViewSize(panel);
    mappingPanel->setMouseableArea(panel);
    // Reads the panel's new height, so it must follow the panel's setViewSize().
    placeMidiInViews();
    placeSourceViews(on);
    CRect r = getViewSize();
    r.right = r.left + background->getWidth() + panelWidthExtra();
    r.bottom = r.top + background->getHeight();
    setViewSize(r);
    visibleBox = CRect(r.left + kMarginLeft, r.top + kMarginTop, r.right - kMarginRight, r.bottom - kMarginBottom);
    setMouseableArea(visibleBox);
    invalid();
}

// x is the middle and y the top of the visible body. They are kept as the anchor before any
// correction, so that showMapping() and animationFinished() can place the view again from the
// point first asked for.
void PiecePropertyView::moveTo(int32_t x, int32_t y, bool animate)
{
    anchor = CPoint(x, y);
    CBitmap* background = getBackground();
    const int32_t width = background ? background->getWidth() : 0;
    const int32_t height = background ? background->getHeight() : 0;
    // The panel hangs from y 27 of the view: the view reaches down to its
    // bottom, so that the "MIDI in:" line along it shows.
    const int32_t panelBottom = mappingPanel ? int32_t(mappingPanel->getViewSize().bottom) : 0;
    const int32_t boxWidth = width - kMarginRight - kMarginLeft;
    int32_t boxBottom = height - kMarginBottom;
    if (mappingShown)
        boxBottom = std::max(boxBottom, panelBottom - kPanelMarginBottom);
    const int32_t boxHeight = boxBottom - kMarginTop;
    CRect box(x - boxWidth / 2, y, x - boxWidth / 2 + boxWidth, y + boxHeight);
    // With the panel out, the box reaches over it so that it stays on screen too.
    if (mappingShown)
        box.right += panelWidthExtra() - kPanelMarginRight + kMarginRight;
    if (frame) {
        // The right edge is tested first, so a box too wide for the frame is fitted there. At the
        // bottom the box is only ever moved up.
        const CRect bounds = frame->getViewSize();
        if (box.right > bounds.right - kFrameInset)
            box.offset(bounds.right - kFrameInset - box.right, 0);
        else if (box.left < kFrameInset)
            box.offset(kFrameInset - box.left, 0);
        if (box.bottom > bounds.bottom)
            box.offset(0, bounds.bottom - box.bottom);
    }
    // Both branches end in the same width, the background's plus panelWidthExtra(), so opening the
    // mapping panel does not change it. The height grows only when the open panel hangs lower than
    // the body.
    CRect target(box.left - kMarginLeft, box.top - kMarginTop, 0, 0);
    if (mappingShown) {
        target.right = box.right + kPanelMarginRight;
        target.bottom = target.top + std::max(height, panelBottom);
    } else {
        target.right = box.right + kMarginRight + panelWidthExtra();
        target.bottom = box.bottom + kMarginBottom;
    }
    // Marks the place the view is leaving; the call at the end marks the new one.
    invalid();
    // A slide leaves the mouse area and visibleBox as they were; animationFinished() calls again
    // without animation to set them.
    if (animate && frame) {
        frame->getAnimator()->addAnimation(this, kMoveAnimation, new ViewSizeAnimationWithListener(target, false, this),
                                           new Animation::LinearTimingFunction(kMoveTime));
    } else {
        setViewSize(target);
        setMouseableArea(box);
        visibleBox = box;
    }
    invalid();
}

// The atomic lets another thread hand over the note. Only the last value is kept: of two notes
// between two idleUpdate() calls, the first is not shown.
void PiecePropertyView::setIncomingNote(int32_t value)
{
    incomingNote.store(value, std::memory_order_release);
}

void PiecePropertyView::idleUpdate()
{
    // Slid back under the panel: its lower part would show below the body.
    if (!mappingShown && mappingPanel && mappingPanel->isVisible() && getBackground()
        && int32_t(mappingPanel->getViewSize().right) <= getBackground()->getWidth() - kPanelHiddenInset) {
        mappingPanel->setVisible(false);
        invalid();
    }
    // A value that arrives again is shown anew: the value last flashed is
    // forgotten. One that came while the mapping panel was closed flashes
    // when the panel opens.
    const int32_t note = incomingNote.exchange(-1, std::memory_order_acq_rel);
    // -1 stands for no new note. Taking the note has put -1 back, so it is handled once.
    if (note >= 0) {
        incoming = note;
        if (note == shownNote)
            shownNote = -1;
    }
    if (incoming >= 0 && incoming != shownNote && mappingShown) {
        shownNote = incoming;
        const bool resultOnly = updateMidiInText();
        // The incoming note flashes if it is shown, otherwise the result that stands alone.
        Label* flashed = resultOnly ? midiInResult : midiInValue;
        if (frame)
            frame->getAnimator()->removeAnimation(flashed, kNoteFlashAnimation);
        flashed->setFontColor(kFlashColour);
        flashed->invalid();
        if (frame)
            frame->getAnimator()->addAnimation(flashed, kNoteFlashAnimation, new ColorAnimation(kRestColour),
                                               new Animation::LinearTimingFunction(kNoteFlashTime));
    }
    if (!host)
        return;
    const uint32_t now = host->ticks();
    // The last test covers a tick counter that has wrapped: from 4294967290 to 5 the unsigned
    // difference is only 11, which alone might not exceed the period.
    if (!kitCheckDone || now - lastKitCheck > kKitCheckPeriod || now < lastKitCheck) {
        kitCheckDone = true;
        lastKitCheck = now;
        CBitmap* wanted = host->kitMatchesPreset() ? kitArrow : kitChanged;
        // Compared first, so that the button is redrawn only when its picture changes.
        if (kitPresetButton->getBackground() != wanted) {
            kitPresetButton->setBackground(wanted);
            kitPresetButton->invalid();
        }
    }
}

// --- VSTGUI callbacks ---------------------------------------------------------------------------------

bool PiecePropertyView::hitTest(const CPoint& where, const CButtonState&) const
{
    // where is in the parent's coordinates. The body is measured by its picture and not by the
    // view, which is wider: the clear part beside it must let clicks through to what lies beneath.
    const CPoint local = where - getViewSize().getTopLeft();
    const CBitmap* background = getBackground();
    if (!background)
        return false;
    if (local.x >= kMarginLeft && local.x < background->getWidth() - kMarginRight && local.y >= kMarginTop &&
        local.y < background->getHeight() - kMarginBottom)
        return true;
    // Outside the body only the mapping panel counts, and only while it is out, less its own
    // margins.
    if (!mappingShown || !mappingPanel)
        return false;
    CRect panel = mappingPanel->getViewSize();
    panel.left += kPanelMarginLeft;
    panel.top += kPanelMarginTop;
    panel.right -= kPanelMarginRight;
    panel.bottom -= kPanelMarginBottom;
    return panel.pointInside(local);
}

void PiecePropertyView::valueChanged(CControl* control)
{
    if (!control || !host)
        return;
    // Mapping rows carry their articulation above the low 11 bits. With it masked off they reach
    // the default case, as controlBeginEdit() has already played them.
    const int32_t tag = control->getTag() & 0x7FF;
    const float value = control->getValue();
    switch (tag) {
    case kTagPreviewPad:
        if (value != 0.f) {
            const int32_t velocity = CWideHitPad::velocityOf(value);
            host->playPiece(pieceIndex, velocity);
            // Stops the fade of an earlier hit before the alpha is raised for this one.
            if (frame)
                frame->getAnimator()->removeAnimation(pressedPicture, kFadeAnimation);
            pressedPicture->setAlphaValue(previewAlpha(velocity));
            if (frame)
                frame->getAnimator()->addAnimation(pressedPicture, kFadeAnimation,
                                                   new Animation::AlphaValueAnimation(0.f),
                                                   new Animation::LinearTimingFunction(previewFadeTime(velocity)));
        }
        break;
    case kTagPreviousDrum:
    case kTagNextDrum:
        // Once per click: on the release report.
        if (value == 0.f)
            stepDrum(tag == kTagNextDrum ? 1 : -1);
        break;
    case kTagMapping:
        showMapping(value != 0.f, true);
        break;
    case kTagKeyNames:
        // This rewrites the rows only, and nothing while the panel is closed, so the "MIDI in:"
        // line is brought to the new notation separately.
        refreshMapping();
        updateMidiInText();
        break;
    case kTagLibraryMenu:
        libraryChanged();
        break;
    case kTagVolume:
        host->setPieceVolume(pieceIndex, volumeGain(value));
        break;
    case kTagPitch:
        host->setPiecePitch(pieceIndex, pitchRatio(value));
        break;
    case kTagClose:
        if (value != 0.f)
            host->closePieceProperties();
        break;
    case kTagKitPreset:
        if (value != 0.f) {
            // The control's place is relative to this view, so the view's own corner is added to
            // get the parent's coordinates.
            host->showKitPresetMenu(control->getViewSize().getTopLeft() + getViewSize().getTopLeft());
            // Switched off again, so that the next click reports a non-zero value once more.
            control->setValue(0.f);
            control->invalid();
        }
        break;
    default:
        break;   // 9 and 12 on are no controls of the panel
    }
}

// The last argument is ignored, so a cancelled slide is settled at the anchor too. Names are
// compared as text, not as pointers.
void PiecePropertyView::animationFinished(CView* view, const char* name, bool)
{
    if (view == this && name && std::string(name) == kMoveAnimation)
        moveTo(int32_t(anchor.x), int32_t(anchor.y), false);
}
