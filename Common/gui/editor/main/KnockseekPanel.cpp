/*
 * Runs the tap recorder's overlay: it builds the views, shows the recorder's pattern in a strip
 * and turns control commands into calls on the host, the recorder and the player. The strip draws
 * from copies of the recorder's loops, while the player is given the recorder's own loop. The
 * strip's loops are refilled through copyRecorderLoops(), which also notes the loop and event
 * count shown, so that refresh() can tell when the strip is out of date. build() has to run before
 * the strip can show anything, because the pattern is made there.
 */
#include "gui/editor/main/KnockseekPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CHoverKickButton.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/ContextMenu.h"
#include "gui/widgets/MenuChoice.h"
#include "gui/widgets/MenuEntry.h"
#include "gui/widgets/MenuStyles.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/CPosView.h"
#include "rhythmsearch/Knockseek.h"
#include "foundation/Log.h"
#include "midi/BlockOrigin.h"
#include "midi/DrumBlockGroove.h"
#include "midi/DrumBlockMaking.h"
#include "gui/song/MidiDrumRect.h"
#include "midi/MidiLoop.h"
#include "midi/MidiPlayer.h"
#include "kit/PieceParser.h"
#include "kit/PieceMapping.h"
#include "gui/widgets/LoopRectListener.h"

using namespace VSTGUI;

namespace {

// The tap strip's listener while a recorder is there: a press is taken (so
// the strip is not dragged), nothing else does anything. It has no state, so
// every panel shares it.
class TapStripListener : public LoopRectListener
{
public:
    void hover(bool) override {}
    CMouseEventResult press(CButtonState, const CRect&, const CPoint&) override { return kMouseEventHandled; }
    void release(CButtonState, const CRect&, const CPoint&) override {}
    void move(CButtonState, const CPoint&, const CRect&) override {}
};

TapStripListener tapStripListener;

// A rectangle at a point with the size of one look of an image of `looks`.
CRect knockseekLookRect(const CBitmap* image, int left, int top, int looks)
{
    // A null image gives an empty rectangle at the point. The looks are stacked vertically, so a
    // 20 by 40 image with two looks gives 20 by 20.
    const int width = image ? image->getWidth() : 0;
    const int height = image ? image->getHeight() / std::max(1, looks) : 0;
    return CRect(left, top, left + width, top + height);
}

// Sub-piece j of piece i: j * 2048 + i; a piece without sub-pieces: i.
constexpr int32_t kSubPieceShift = 11;

}  // namespace

// Opens the menu at the control's lower left corner; a menu or control that is not there makes
// this a no-op.
void KnockseekPanel::Host::popUp(const ContextMenu& menu, CControl* at)
{
    if (!menu || !at)
        return;
    // The view size is in the parent's coordinates, so the parent container turns the point into
    // frame coordinates, in place.
    CPoint where(at->getViewSize().left, at->getViewSize().bottom);
    if (auto* parent = dynamic_cast<CViewContainer*>(at->getParentView()))
        parent->localToFrame(where);
    menu.openAt(where);
}

KnockseekPanel::KnockseekPanel(Host& owner) : host(owner) {}

// Gives up the reference build() took on the strip picture. The views need no release here, since
// the frame owns them once they are added.
KnockseekPanel::~KnockseekPanel()
{
    if (stripImage)
        stripImage->forget();
}

// Counts the square frames stacked in a knob picture: 30 wide and 900 high gives 30. The result is
// at least 1, also for a null or flat image.
int32_t KnockseekPanel::knobFrames(const CBitmap* image)
{
    const int width = image ? image->getWidth() : 0;
    return width > 0 ? std::max(1, image->getHeight() / width) : 1;
}

std::string KnockseekPanel::factorText(float factor)
{
    char text[16];
    // Adding a half before the cast rounds to the nearest percent: 0.756 becomes 76.1 and shows as
    // 76%.
    std::snprintf(text, sizeof text, "%d%%", int(factor * 100.f + 0.5f));
    return text;
}

// Clears the view pointers without deleting the views. The pattern stays, so showPattern() can
// still copy into it afterwards; the drawing steps there test tapDisplay first.
void KnockseekPanel::forgetViews()
{
    panel = nullptr;
    gridMenu = ChoiceMenu();
    clearMenu = ContextMenu();
    restartButton = cancelButton = stopButton = nullptr;
    clearButton = nullptr;
    loopContainer = nullptr;
    tapDisplay = nullptr;
    positionView = nullptr;
    tempoKnob = nullptr;
    if (stripImage)
        stripImage->forget();
    // Set to null so that the destructor or a second call does not give up the same reference
    // again.
    stripImage = nullptr;
}

void KnockseekPanel::build(CFrame* frame, CControlListener* listener, BitmapCache& images,
                           const std::vector<CBitmap*>* noteImages)
{
    // Comes first so that a rebuild gives back the earlier strip picture before a new one is
    // remembered. With a null frame the panel is left without views.
    forgetViews();
    if (!frame)
        return;
    CBitmap* back = images.get("bg_knockseek.png");
    // The panel stands at the frame's origin in the size of its picture, and the fixed positions
    // below count from that picture's top left corner.
    panel = new CClickThroughContainer(CRect(0, 0, back->getWidth(), back->getHeight()), back);
    panel->setAlphaThreshold(kAlphaThreshold);
    // No fill of its own: the picture shows with its alpha over the window.
    panel->setBackgroundColor(kTransparentCColor);
    panel->setVisible(false);
    frame->addView(panel);

    // The tap grid; the checked entry is the provider's grid.
    CBitmap* up = images.get("ddl_quantize_up.png");
    CBitmap* pressed = images.get("ddl_quantize_pressed.png");
    // The ids, not the menu positions, go to the host as the grid, so entries may be reordered but
    // must keep their ids: 1/32 follows 1/16 but has the id 7.
    gridMenu = ChoiceMenu::make(knockseekLookRect(up, 146, 563, 1), listener, kTagGrid,
                                {{0, "None"},
                                 {},
                                 {1, "1/4"},
                                 {2, "1/8"},
                                 {3, "1/16"},
                                 {7, "1/32"},
                                 {},
                                 {4, "1/4 Triplet"},
                                 {5, "1/8 Triplet"},
                                 {6, "1/16 Triplet"}},
                                up, pressed, kTrackedMenuStyle);
    gridMenu.setHoriAlign(kLeftText);
    gridMenu.optionMenu()->setTextInset(CPoint(7, 0));
    gridMenu.setFont(getNamedFont("Tahoma", 11));
    gridMenu.optionMenu()->setAntialias(true);
    gridMenu.select(host.tapGrid());
    checkMenuEntryById(gridMenu.optionMenu(), host.tapGrid(), true);
    panel->addView(gridMenu.view());

    CBitmap* clear = images.get("btn_clear.png");
    restartButton = new CKickButton(knockseekLookRect(clear, 480, 517, 2), listener, kTagRestart, clear);
    restartButton->setTooltipText("Restart Knockseek");
    panel->addView(restartButton);

    CBitmap* dropdown = images.get("btn_dropdown.png");
    clearButton = new COnOffButton(knockseekLookRect(dropdown, 480, 534, 2), listener, kTagClear, dropdown);
    panel->addView(clearButton);
    // Starts without entries, because they depend on what has been tapped; refreshClearMenu()
    // fills it at each press of the clear button.
    clearMenu = ContextMenu::addTo(*panel, listener, kTagClearMenu, {}, 2048);

    CBitmap* cancel = images.get("btn_cancel.png");
    cancelButton = new CKickButton(knockseekLookRect(cancel, 523, 514, 2), listener, kTagCancel, cancel);
    cancelButton->setTooltipText("Cancel Knockseek");
    panel->addView(cancelButton);

    // The overlay's close box, in its box's top right corner, sends the
    // cancel button's command.
    CBitmap* close = images.get("btn_close.png");
    auto* closeBox = new CHoverKickButton(knockseekLookRect(close, kCloseBoxLeft, kCloseBoxTop, 3), listener,
                                          kTagCancel, close);
    closeBox->setTooltipText("Cancel Knockseek");
    closeBox->setVisible(true);
    panel->addView(closeBox);

    CBitmap* stopImage = images.get("stopTap.png");
    stopButton = new CKickButton(knockseekLookRect(stopImage, 610, 514, 2), listener, kTagStop, stopImage);
    stopButton->setTooltipText("Stop Knockseek");
    panel->addView(stopButton);

    // The pattern container: two bars of the song's meter, on copies of the
    // recorder's loops (the recorder replaces its own at every pass).
    pattern.reset();
    Knockseek* recorder = host.recorder();
    // Without a recorder both loops stay as made here and the strip starts out empty.
    auto* play = new MidiLoop(4, 4, 24, 8);
    auto* record = new MidiLoop(4, 4, 24, 8);
    if (recorder) {
        if (recorder->getPlayLoop())
            play->copyFrom(*recorder->getPlayLoop());
        if (recorder->getRecordLoop())
            record->copyFrom(*recorder->getRecordLoop());
        shownPlayLoop = recorder->getPlayLoop();
        shownEvents = shownPlayLoop ? shownPlayLoop->events.size() : 0;
    }
    DrumBlockSetup setup;
    setup.listener = host.blockListener();
    setup.vendor = host.pieceVendor();
    setup.name = BlockOrigin().Name;   // the pattern comes from no groove
    pattern = makeDrumBlock(play, record, setup);
    const int numerator = host.songNumerator();
    const int denominator = std::max(1, host.songDenominator());
    // A bar is 4 * numerator / denominator quarter notes, so two bars are 8 in 4/4 and 6 in 6/8.
    grooveOf(*pattern).showLength(double(8.f * float(numerator) / float(denominator)));

    stripImage = images.get("knockseek_loop_bg.png");
    // The panel keeps a reference of its own, which forgetViews() or the destructor gives back.
    stripImage->remember();
    const CRect strip(295, 518, 295 + stripImage->getWidth(), 518 + stripImage->getHeight());
    loopContainer = new CViewContainer(strip);
    loopContainer->setTransparency(true);
    panel->addView(loopContainer);

    tapDisplay = new MidiDrumRect(pattern.get(), kFirstScale, 0, int32_t(strip.getHeight()), stripImage, nullptr,
                                  &images);
    tapDisplay->noteTop = 4;
    tapDisplay->noteBottom = 4;
    tapDisplay->showPartType = false;
    tapDisplay->showTransformLabel = false;
    tapDisplay->showCutMarks = false;
    tapDisplay->showPropertiesButton = false;
    tapDisplay->dotAlpha = 255;
    tapDisplay->setListener(recorder ? &tapStripListener : nullptr);
    tapDisplay->setNoteImages(noteImages);
    tapDisplay->update(false);
    tapDisplay->markDotsDirty();
    loopContainer->addView(tapDisplay);

    // Has the strip's rectangle and is added after the loop container, so the position is drawn
    // over the dots.
    positionView = new CPosView(strip, 182);
    positionView->setListener(listener);
    positionView->setTag(kTagPosition);
    panel->addView(positionView);

    CBitmap* knob = images.get("small_knob_special.png");
    const int side = knob->getWidth();
    const CRect knobRect(169, 488, 169 + side, 488 + side);
    tempoKnob = new CAnimKnob(knobRect, listener, kTagTempo, knobFrames(knob), side, knob);
    CRect mouse = knobRect;
    mouse.inset(kKnobMouseInset, kKnobMouseInset);
    tempoKnob->setMouseableArea(mouse);
    tempoKnob->setWheelInc(kKnobStep);
    tempoKnob->setSteppedMode(true);
    tempoKnob->setTooltipText("Set Knockseek tempo");
    // A factor of 1 puts the knob at 0.5 and a factor of 0.5 puts it at 0. The value comes from
    // the stored factor, so a rebuild keeps the chosen tempo.
    tempoKnob->setValue(tempoFactor - 0.5f);
    panel->addView(tempoKnob);
}

// --- what the strip shows -----------------------------------------------------------------------

bool KnockseekPanel::copyRecorderLoops()
{
    // False leaves the strip as it was. After true, callers may rely on a recorder and on a
    // non-null shownPlayLoop.
    Knockseek* recorder = host.recorder();
    if (!pattern || !recorder || !recorder->getPlayLoop())
        return false;
    // The strip places its dots by the kit's pieces: the kit the song track
    // holds now (none yet when the panel was built, another after a kit load).
    DrumBlockGroove& shown = grooveOf(*pattern);
    if (PieceVendor* vendor = host.pieceVendor(); vendor && vendor != shown.getPieceVendor())
        shown.setPieceVendor(vendor, false);
    const MidiLoop& play = *recorder->getPlayLoop();
    shown.getPlayingLoop()->copyFrom(play);
    if (recorder->getRecordLoop())
        shown.getGrooveLoop()->copyFrom(*recorder->getRecordLoop());
    // The recorder may replace this loop later, so the pointer may be followed only right after a
    // successful copy; at other times it serves for comparison alone.
    shownPlayLoop = &play;
    shownEvents = play.events.size();
    return true;
}

// Shows the given length in beats and scales it to the strip's fixed width, so 16 beats get half
// the pixels per beat that 8 do. The pattern must exist; a visible length of zero keeps the old
// scale, which avoids a division by zero.
void KnockseekPanel::fitStrip(double length)
{
    grooveOf(*pattern).showLength(length);
    if (tapDisplay && patternLength() > 0.0)
        tapDisplay->setPixelsPerBeat(kStripScalePixels / patternLength());
}

// The length in beats that the groove really shows, which fitStrip() and refresh() both divide by.
// The pattern must exist.
double KnockseekPanel::patternLength() const
{
    const DrumBlockGroove& shown = grooveOf(*pattern);
    return shown.visibleEnd() - shown.visibleStart();
}

// Pass true when the pattern's length may have changed, as after a restart or a new grid, and
// false when only its hits did, so that the strip's scale stays put.
void KnockseekPanel::showPattern(bool resetScale)
{
    if (!copyRecorderLoops())
        return;
    if (resetScale)
        fitStrip(2.0 * shownPlayLoop->getRoundedLength());   // two rounds of the pattern
    if (tapDisplay) {
        // The strip keeps its dots in a picture: new taps draw it anew.
        tapDisplay->markDotsDirty();
        tapDisplay->update(false);
        tapDisplay->redraw();
    }
}

void KnockseekPanel::layOutForOpening()
{
    if (!copyRecorderLoops())
        return;
    // An empty one-bar start shows both bars it grows to.
    const bool held = !host.recorder()->isEmptyPattern();
    // An empty loop of 4 beats is shown over 8, a pattern with taps over its own length.
    fitStrip((held ? 1.0 : 2.0) * shownPlayLoop->length);
    if (tapDisplay) {
        tapDisplay->markDotsDirty();
        tapDisplay->update(false);
        tapDisplay->redraw();
    }
}

// Brings a visible panel up to date and is cheap to call again: the strip and the position are
// redrawn only when they changed.
void KnockseekPanel::refresh()
{
    Knockseek* recorder = host.recorder();
    if (!pattern || !recorder || !panel || !panel->isVisible())
        return;
    const MidiLoop* play = recorder->getPlayLoop();
    // A different pointer means a replaced loop, a different count means taps in the same one. An
    // edit that keeps both is not noticed here, so the grid and clear commands call showPattern()
    // themselves.
    if (play && (play != shownPlayLoop || play->events.size() != shownEvents))
        showPattern(false);
    if (positionView && patternLength() > 0.0) {
        auto* player = host.player();
        const double at = player ? player->publishedPassPosition() : 0.0;
        // The pass position as a share of the visible length: beat 3 of 8 gives 0.375. A position
        // past the end stays at 1.
        const float value = float(std::clamp(at / patternLength(), 0.0, 1.0));
        if (positionView->getValue() != value) {
            positionView->setValue(value);
            positionView->invalid();
        }
    }
}

// --- commands -----------------------------------------------------------------------------------

void KnockseekPanel::setPlaying(bool on)
{
    if (MidiPlayer* player = host.player())
        player->setPlaying(on ? MidiPlayer::kPlaying : MidiPlayer::kStopped);
}

// Starts an empty pattern and plays it at once. The player is stopped and loses its loop before
// the recorder starts over, so that it does not hold a loop the recorder may replace.
void KnockseekPanel::restart()
{
    Knockseek* recorder = host.recorder();
    if (!recorder)
        return;
    setPlaying(false);
    MidiPlayer* player = host.player();
    if (player)
        player->SetMidiLoop(nullptr);
    recorder->restart();
    // The song takes the meter of the new pattern (the recorder's default),
    // not that of the pattern it replaced: the take is read in the song's
    // bars when it is handed on.
    host.setSongMeter(recorder->getNumerator(), recorder->getDenominator());
    // The player gets the recorder's own loop, not the strip's copy. The cast is needed because
    // the recorder hands it out as const.
    if (player)
        player->SetMidiLoop(const_cast<MidiLoop*>(recorder->getPlayLoop()));
    setPlaying(true);
    showPattern(true);
}

// Lists the pieces that occur in the play loop, with the menu ids that clearChosen() takes apart
// again. Without a mapping or a play loop the list is empty.
std::vector<std::pair<int32_t, std::string>> KnockseekPanel::clearEntries() const
{
    std::vector<std::pair<int32_t, std::string>> entries;
    Knockseek* recorder = host.recorder();
    const PieceMapping* vendor = host.pieceMapping();
    const MidiLoop* play = recorder ? recorder->getPlayLoop() : nullptr;
    if (!vendor || !play)
        return entries;
    for (size_t i = 0; i < vendor->pieceCount(); ++i) {
        const PieceParser* piece = vendor->getPiece(int64_t(i));
        if (!piece || piece->name() == "(nomatch)")
            continue;
        // A piece without sub-pieces has its plain index as the id. One with sub-pieces gets no
        // entry of its own, so the id of its sub-piece 0, which is also the plain index, stays
        // unique.
        if (piece->childCount() == 0) {
            if (piece->occursIn(*play, 0.0, -1.0, false))
                entries.emplace_back(int32_t(i), "Clear " + piece->name());
            continue;
        }
        for (size_t j = 0; j < piece->childCount(); ++j) {
            const PieceParser* sub = piece->child(j);
            // Sub-piece 2 of piece 5 gets 2 * 2048 + 5 = 4101. Piece indices must stay below 2048
            // to leave the sub-piece bits alone.
            if (sub && sub->occursIn(*play, 0.0, -1.0, false))
                entries.emplace_back(int32_t(j << kSubPieceShift) + int32_t(i), "Clear " + sub->name());
        }
    }
    return entries;
}

void KnockseekPanel::refreshClearMenu()
{
    if (!clearMenu)
        return;
    std::vector<MenuEntry> entries;
    for (const auto& [id, text] : clearEntries())
        entries.push_back({id, text});
    clearMenu.setEntries(entries);
}

// Removes the chosen piece's hits from the recorder's loops, with the player stopped during the
// edit.
void KnockseekPanel::clearChosen(int32_t id)
{
    Knockseek* recorder = host.recorder();
    if (!recorder || !clearMenu)
        return;
    setPlaying(false);
    // The count dates from the menu's last filling. The restart also gives the song the recorder's
    // default meter and starts the player itself.
    if (clearMenu.entryCount() == 1) {
        restart();   // the only piece: the pattern starts over
    } else {
        const PieceMapping* vendor = host.pieceMapping();
        // The lower 11 bits are the piece and the bits above them the sub-piece: 4101 gives piece
        // 5 and sub-piece 2.
        const int32_t index = id & 0x7ff;
        const int32_t sub = (id >> kSubPieceShift) & 0x7f;
        const PieceParser* piece =
            vendor && index >= 0 && size_t(index) < vendor->pieceCount() ? vendor->getPiece(index) : nullptr;
        // The sub-piece number counts only for a piece that has some; one out of range ends in the
        // log line below.
        if (piece && piece->childCount() > 0)
            piece = size_t(sub) < piece->childCount() ? piece->child(size_t(sub)) : nullptr;
        if (piece)
            recorder->editLoops([piece](MidiLoop& loop) { piece->removeFromLoop(loop, 0.0, 0.0); });
        else
            logDebug("Knockseek: no piece %d to clear\n", int(id));
        if (MidiPlayer* player = host.player())
            player->SetMidiLoop(const_cast<MidiLoop*>(recorder->getPlayLoop()));
        // Playing resumes also when no piece was found, since it was stopped above in either case.
        setPlaying(true);
        showPattern(false);
    }
    if (tapDisplay) {
        tapDisplay->redraw();
        tapDisplay->invalid();
    }
}

// Answers whether the tag belongs to this panel. A known tag gives true even when nothing could be
// done, for example without a recorder.
bool KnockseekPanel::command(CControl* control, int32_t tag, float value)
{
    Knockseek* recorder = host.recorder();
    switch (tag) {
    case kTagPlayback: host.setKnockseekPlayback(value != 0.f); return true;
    case kTagPlaySwitch:
        setPlaying(value != 0.f);
        host.setKnockseekPlayback(value != 0.f);
        return true;
    case kTagRestart: restart(); return true;
    case kTagGrid:
        if (const std::optional<int32_t> id = chosenMenuId(control)) {
            host.setTapGrid(*id);
            // applyGrid() takes no grid, so the host must have the new one before this call.
            if (recorder)
                recorder->applyGrid();
            showPattern(true);
        }
        return true;
    case kTagStop:
        // A kick button reports its press and then its release with 0; the test lets the command
        // run once per click.
        if (value > 0.f && recorder) {
            setPlaying(false);
            recorder->stopTapping();
            host.setKnockseekPlayback(false);
        }
        return true;
    case kTagCancel:
        if (value > 0.f && recorder) {
            setPlaying(false);
            host.cancelRecording();
        }
        return true;
    case kTagClear:
        if (value > 0.f) {
            // The entries must be renewed before the menu opens, or it would offer what was tapped
            // at its last opening.
            refreshClearMenu();
            host.popUp(clearMenu, control);
        }
        // The on/off button would stay down after the menu; back at 0, its next press again
        // reports a value above 0.
        if (control) {
            control->setValue(0.f);
            control->invalid();
        }
        return true;
    case kTagClearMenu:
        if (const std::optional<int32_t> id = chosenMenuId(control))
            clearChosen(*id);
        return true;
    case kTagTempo: {
        tempoFactor = factorOfKnob(value);
        // Without a recorder 120 stands in for the recorded tempo.
        const double recorded = recorder ? double(recorder->tempo.load(std::memory_order_relaxed)) : 120.0;
        // Worked out from the recorded tempo, not the song's present one, so repeated turns do not
        // add up: 100 recorded at a factor of 1.2 gives 120 however often the knob moves.
        host.setSongTempo(double(tempoFactor) * recorded);
        host.showValueTip(control, factorText(tempoFactor));
        return true;
    }
    default: return false;
    }
}
