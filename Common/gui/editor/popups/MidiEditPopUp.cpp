/*
 * Runs the panel that changes the amount and velocity of the selected pieces' hits. A knob or
 * button arrives in valueChanged, which passes it to amountChanged or velocityChanged; these
 * record an undo entry and ask the host to start the change. stepAmount takes the result of an
 * amount change, narrows or widens the knob's limits and starts another change if the knob has
 * moved meanwhile. pendingAmount is the value asked for, lastAmount the one last settled.
 * setTarget must load a block's values before these comparisons mean anything for it.
 */
#include "gui/editor/popups/MidiEditPopUp.h"

#include <algorithm>
#include <cmath>

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/widgets/ContextMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "midi/DrumBlockAmounts.h"
#include "gui/widgets/MultiStateButtons.h"
#include "midi/SongTrack.h"

using namespace VSTGUI;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMenuNoDraw = 0x1000;
constexpr double kPinnedMinimum = 0.4996;   // the minimum of a piece without hits above 0.5

// The fallback also stands in for an image of width 0, so the divisions by the width in the
// constructor never divide by zero.
int32_t widthOf(CBitmap* b, int32_t fallback)
{
    return b && b->getWidth() > 0 ? b->getWidth() : fallback;
}

int32_t heightOf(CBitmap* b, int32_t fallback)
{
    return b && b->getHeight() > 0 ? b->getHeight() : fallback;
}

}  // namespace

// Cuts a value down to a whole step. The 0.0005 catches values that rounding left just short of
// one: for a step of 0.05, 0.3999 becomes 0.4 and not 0.35.
double MidiEditPopUp::snap(double x)
{
    return std::trunc((x + 0.0005) / kStep) * kStep;
}

// Maps the knob to a signed velocity change: 1.0 gives 127, 0.5 gives 0 and 0.0 gives -127. For
// 0.75, 0.25 * 254 = 63.5 is cut to 63, which gives 64.
int32_t MidiEditPopUp::velocityNumber(double v)
{
    return 127 - int32_t(std::trunc((1.0 - v) * 254.0));
}

MidiEditPopUp::MidiEditPopUp(const CRect& rect, SkinImageSource* images, CBitmap* background, MidiEditHost* editorHost)
    : AlphaHitControl<CViewContainer>(rect), host(editorHost)
{
    setBackground(background);
    setAlphaThreshold(kAlphaThreshold);
    // Without an image source every picture is null, and the fallback sizes keep the layout.
    auto image = [images](const char* name) { return images ? images->get(name) : nullptr; };

    CBitmap* velocityImage = image("small_knob_special.png");
    const int32_t vw = widthOf(velocityImage, 61);
    // A square centred on 724, 37. With a width of 61 it runs from 694 to 755 across and from 7 to
    // 68 down.
    const CRect velocityRect(724 - vw / 2, 37 - vw / 2, 724 - vw / 2 + vw, 37 - vw / 2 + vw);
    velocityKnob = new CAnimKnob(velocityRect, this, kTagVelocityKnob, vw, vw, velocityImage, CPoint(0, 0));
    // The knob picture is a strip of square frames, so height divided by width gives their number.
    velocityKnob->setNumSubPixmaps(heightOf(velocityImage, vw) / vw);
    CRect inset = velocityRect;
    inset.inset(14, 14);
    velocityKnob->setMouseableArea(inset);
    velocityKnob->setValue(0.5f);
    velocityKnob->setDefaultValue(0.5f);
    velocityKnob->setWheelInc(0.05f);
    velocityKnob->setZoomFactor(10.f);
    velocityKnob->setTooltipText("Adjust the velocity of the selected instruments");
    addView(velocityKnob);

    CBitmap* amountImage = image("midi_edit_amount_knob.png");
    const int32_t aw = widthOf(amountImage, 74);
    const CRect amountRect(546 - aw / 2, 42 - aw / 2, 546 - aw / 2 + aw, 42 - aw / 2 + aw);
    amountKnob = new RepeatingAnimKnob(amountRect, this, kTagAmountKnob, aw, aw, amountImage, CPoint(0, 0));
    amountKnob->setNumSubPixmaps(heightOf(amountImage, aw) / aw);
    amountKnob->setStartAngle(float(kPi / 2));
    amountKnob->setValue(0.5f);
    amountKnob->setTurns(kAmountTurns);
    amountKnob->setZoomFactor(10.f);
    amountKnob->setWheelInc(float(kStep));
    amountKnob->setStep(kStep);
    amountKnob->setFreeStart(false);
    amountKnob->setTooltipText("More or Less playing on the selected instruments");
    addView(amountKnob);

    auto kick = [&](const char* name, int32_t x, int32_t y, int32_t tag, const char* tip) {
        CBitmap* b = image(name);
        const int32_t w = widthOf(b, 35);
        // Three frames lie on top of each other: a picture 63 high gives a button 21 high. The
        // on/off buttons below have two.
        const int32_t h = heightOf(b, 63) / 3;
        auto* button = new CKickButton(CRect(x, y, x + w, y + h), this, tag, h, b, CPoint(0, 0));
        if (tip)
            button->setTooltipText(tip);
        addView(button);
        return button;
    };
    lessButton = kick("btn_less_amount.png", 491, 39, kTagLess, "Less playing on the selected instruments");
    moreButton = kick("btn_more_amount.png", 567, 39, kTagMore, "More playing on the selected instruments");

    CBitmap* menuImage = image("btn_menu_amount.png");
    const int32_t mw = widthOf(menuImage, 13);
    const int32_t mh = heightOf(menuImage, 24) / 2;
    menuButton = new COnOffButton(CRect(598, 14, 598 + mw, 14 + mh), this, kTagMenuButton, menuImage);
    addView(menuButton);
    // The order of ids matters to valueChanged: 0 resets the amount, anything else removes the
    // MIDI.
    amountMenu =
        ContextMenu::addTo(*this, this, kTagAmountMenu, {{0, "Reset Amount Value"}, {1, "Remove MIDI"}}, kMenuNoDraw);

    CBitmap* soloImage = image("solo_selected_button.png");
    const int32_t sw = widthOf(soloImage, 58);
    const int32_t sh = heightOf(soloImage, 84) / 2;
    soloButton = new COnOffButton(CRect(350, 17, 350 + sw, 17 + sh), this, kTagSolo, soloImage);
    soloButton->setTooltipText("Solo selected instruments");
    addView(soloButton);
    // Needs the amount knob, so it comes after the controls are built.
    setLimits(0.0, 1.0);
}

MidiEditPopUp::~MidiEditPopUp() = default;

// Keeps the stored limits and the knob's range equal; the less and more buttons are worked out
// from the stored ones.
void MidiEditPopUp::setLimits(double minimum, double maximum)
{
    amountMin = minimum;
    amountMax = maximum;
    amountKnob->setValueRange(minimum, maximum);
}

void MidiEditPopUp::showKnobAmount(double amount)
{
    amountKnob->setValue(float(amount));
    amountKnob->invalid();
}

void MidiEditPopUp::recordUndoOnce(const char* name)
{
    SongTrack* track = host ? host->songTrack() : nullptr;
    // A series of edits of one kind is one undo entry.
    if (track && track->undoHistory().lastEntryName() != name)
        track->addUndoStep(0, false, name);
}

// Adds "(s)" to the name of the last entry if it is one of these three. The next edit of that kind
// then finds a different name and recordUndoOnce lays a new entry. A name missing from the list
// would let its series run on.
void MidiEditPopUp::closeUndoSeries()
{
    if (SongTrack* track = host ? host->songTrack() : nullptr) {
        // A copy, so renaming the entry does not affect the comparisons that follow.
        const std::string last = track->undoHistory().lastEntryName();
        for (const char* name : {"Amount", "Percussion Variation", "Velocity"})
            if (last == name)
                track->undoHistory().renameLastEntry(std::string(name) + "(s)");
    }
}

void MidiEditPopUp::controlEndEdit(CControl* control)
{
    // One drag of a knob is one undo step.
    if (control && (control->getTag() == kTagAmountKnob || control->getTag() == kTagVelocityKnob))
        closeUndoSeries();
}

bool MidiEditPopUp::hasPercussionSelection()
{
    if (!host)
        return false;
    const int32_t views = host->pieceViewCount();
    // Piece numbers from the view count upwards are percussion: with 12 views, 11 is a kit piece
    // and 12 is percussion.
    for (int32_t p : host->selectedPieces())
        if (p >= views)
            return true;
    return false;
}

bool MidiEditPopUp::isAmountDragging() const
{
    return amountKnob->isMouseDown();
}

void MidiEditPopUp::valueChanged(CControl* control)
{
    if (!control || !host)
        return;
    switch (control->getTag()) {
    case kTagAmountKnob: amountChanged(amountKnob->isResetClick()); break;
    case kTagLess:
        // The release, with value 0, is ignored, and so is a press with the knob already at 0.
        if (control->getValue() != 0.f && amountKnob->getValue() > 0.f) {
            closeUndoSeries();   // every press is one undo step
            amountKnob->setValue(float(amountKnob->getValue() - kStep));
            amountChanged(false);
        }
        break;
    case kTagMore:
        if (control->getValue() != 0.f && amountKnob->getValue() < 1.0f) {
            closeUndoSeries();
            amountKnob->setValue(float(amountKnob->getValue() + kStep));
            amountChanged(false);
        }
        break;
    case kTagMenuButton:
        if (control->getValue() != 0.f) {
            // The menu opens under its button.
            CPoint origin(menuButton->getViewSize().left, menuButton->getViewSize().bottom);
            menuButton->localToFrame(origin);
            amountMenu.openAt(origin);
            // The button is just a trigger, so it is switched off again once the menu is open.
            control->setValue(0.f);
            control->invalid();
        }
        break;
    case kTagAmountMenu:
        if (amountMenu.currentId() == 0) {
            // A running change must be aborted first, or amountChanged would return early without
            // starting the reset.
            host->abortAmountChange();
            amountKnob->setValue(0.5f);
            amountChanged(true);
        } else {
            host->removeMidiOfSelectedPieces();
        }
        break;
    case kTagVelocityKnob:
        // A value of -1 stands for the default and is replaced before velocityChanged reads the
        // knob.
        if (control->getValue() == -1.f)
            control->setValue(control->getDefaultValue());
        velocityChanged();
        break;
    case kTagSolo:
        host->stopChangerThreads();
        host->setSoloSelectedInstruments(control->getValue() > 0.f);
        break;
    case kTagLeave: host->leaveBlockEditing(); break;
    default: break;
    }
}

// Starts an amount change for the knob's snapped value. It uses the host unchecked, so callers
// must have one.
void MidiEditPopUp::amountChanged(bool reset)
{
    const double e = snap(amountKnob->getValue());
    amountKnob->invalid();
    // The new knob value is not lost: when the running change ends, stepAmount compares the knob
    // with pendingAmount.
    if (host->amountChangeRunning()) {
        showCalculating();
        return;   // the running change's end settles the panel
    }
    recordUndoOnce(kAmountUndo);
    const std::vector<int32_t> pieces = host->selectedPieces();
    if (host->amountChangeWaiting() || pieces.empty())
        return;
    if (host->countHitsOfSelectedPieces(true) == 0 && lastAmount > e) {
        // Nothing to thin out: the knob stops here.
        if (amountMin == 0.0) {
            setLimits(e - kMargin, amountMax);
            lastAmount = e;
            setHitCount(0);
        }
        updateAmountButtons(true);
        return;
    }
    // Set before the start, because stepAmount judges the result against it.
    pendingAmount = e;
    host->startAmountChange(e, pieces.front(), reset ? 1 : 0);
}

void MidiEditPopUp::showCalculating()
{
    calculatingShown = true;
    if (host)
        host->showTooltip(amountKnob, kCalculating);
    invalid();
}

void MidiEditPopUp::showAmountText()
{
    if (!host)
        return;
    host->showTooltip(amountKnob, hasPercussionSelection() ? host->percussionVariationText() : hitText);
}

// Pins the maximum to the knob's present step. The margin keeps that step inside the range despite
// rounding, and updateAmountButtons takes it off again.
void MidiEditPopUp::fixAmountMaximum()
{
    setLimits(amountMin, snap(amountKnob->getValue()) + kMargin);
}

void MidiEditPopUp::fixAmountMinimum()
{
    setLimits(snap(amountKnob->getValue()) - kMargin, amountMax);
}

// Settles the panel after a change. The argument counts steps by which limit and knob are moved
// back from the pending amount; 0 leaves the knob's value as it was asked for.
void MidiEditPopUp::stepAmount(int32_t a)
{
    const double P = pendingAmount;
    if (hasPercussionSelection()) {
        // A negative count is one too large here: -1 becomes 0 and moves nothing, while -3 becomes
        // -2 and puts the minimum and the knob two steps above the pending amount.
        const int32_t shifted = a < 0 ? a + 1 : a;
        if (shifted > 0)
            setLimits(amountMin, P + kMargin - shifted * kStep);
        else if (shifted < 0)
            setLimits(P - kMargin - shifted * kStep, amountMax);
        const double shown = snap(amountKnob->getValue());
        // The knob was turned while the change ran, and the limits leave room, so the next change
        // starts from its new place.
        if (P != shown && P > amountMin + kMargin && P < amountMax - kMargin)
            amountChanged(false);
        calculatingShown = false;
        if (!host->amountChangeRunning()) {
            host->refreshNoteHighlight();
            showAmountText();
        }
        host->refreshPiecesUsedBySelection();
        if (shifted != 0)
            showKnobAmount(P - shifted * kStep);
        updateAmountButtons(false);
        return;
    }

    const int32_t hits = host->changerHitCount();
    setHitCount(hits);
    bool settled = false;
    if (a != 0) {
        // Above the neutral range the maximum comes down, below it the minimum goes up. With a
        // count of 2, the limit lies two steps back from the pending amount, plus or minus the
        // margin.
        if (P > DrumBlockAmounts::kNeutralHigh) {
            setLimits(amountMin, P + kMargin - a * kStep);
            settled = true;
        } else if (P < DrumBlockAmounts::kNeutralLow) {
            setLimits(P - kMargin + a * kStep, amountMax);
            settled = true;
        }
    }
    if (!settled) {
        // lastAmount still holds the previous amount here, so a larger one means the knob was
        // turned down. With hits left, the minimum gives way; with none left, it is pinned just
        // below this amount.
        if (hits != 0) {
            if (lastAmount > P && P == amountMin)
                setLimits(P - kMargin, amountMax);
            else if (lastAmount > P && P < 0.5)
                setLimits(0.0, amountMax);
        } else if ((lastAmount > P || lastAmount == 0.0) && amountMin == 0.0) {
            setLimits(P - kMargin, amountMax);
        }
    }
    lastAmount = P;
    const double shown = snap(amountKnob->getValue());
    if ((lastAmount != shown || a != 0) && isVisible() && getAlphaValue() > 0.f) {
        if (a != 0) {
            // The knob goes back by the count of steps, against the direction it lies from the
            // settled amount. For a step of 0.05, a count of 2 and both at 0.8, it lands on 0.7.
            double t = lastAmount;
            if (P == 0.0)
                t = a * kStep;
            else if (shown >= lastAmount)
                t = P - a * kStep;
            else if (lastAmount > shown)
                t = P + a * kStep;
            lastAmount = t;
            // A result under the minimum is lifted to the minimum's step, and lastAmount goes with
            // it.
            if (amountMin > t)
                t = lastAmount = snap(amountMin);
            showKnobAmount(t);
        } else if (shown >= amountMin) {
            amountChanged(false);
        } else {
            showKnobAmount(lastAmount);
        }
    }
    calculatingShown = false;
    // amountChanged may have started another change above; its tooltip must then stay.
    if (!host->amountChangeRunning()) {
        showAmountText();
        host->refreshNoteHighlight();
    }
    host->refreshPiecesUsedBySelection();
    updateAmountButtons(true);
}

// Shows less and more only where a step is left inside the limits. With last set, more is judged
// by the settled amount and not by the knob.
void MidiEditPopUp::updateAmountButtons(bool last)
{
    const double shown = snap(amountKnob->getValue());
    const bool more = last ? amountMax - kMargin > lastAmount : amountMax - kMargin > shown;
    const bool less = last ? shown >= amountMin + kStep : shown > amountMin + kMargin;
    moreButton->setVisible(more);
    moreButton->setMouseEnabled(more);
    lessButton->setVisible(less);
    lessButton->setMouseEnabled(less);
    moreButton->invalid();
    lessButton->invalid();
}

void MidiEditPopUp::refreshWhileCalculating()
{
    if (!calculatingShown)
        showCalculating();
    updateAmountButtons(false);
}

// Loads the panel for a piece; a negative index takes the first selected one. The undo series is
// closed so that edits of another piece get their own entry.
void MidiEditPopUp::setTarget(int32_t index)
{
    closeUndoSeries();
    const std::vector<int32_t> pieces = host ? host->selectedPieces() : std::vector<int32_t>();
    if (index < 0 && !pieces.empty())
        index = pieces.front();
    target = index;
    // 0 means that nothing has been settled for this target yet; stepAmount and amountRefused test
    // for it.
    lastAmount = 0.0;
    MidiDrumContainer* block = host ? host->currentBlock() : nullptr;
    if (!block)
        return;
    DrumBlockAmounts& amounts = amountsOf(*block);
    amounts.moveAmountTarget(index);
    host->loadKnockseekWeightsFor(*block);
    // The knob's 0 to 1 stands for a velocity factor of 0 to 2, so 1.0 sits in the middle.
    // velocityChanged doubles it again.
    velocityKnob->setValue(float(amounts.getInstrumentVelocity(index) / 2.0));
    // The intensity can carry a sign; the knob shows its size.
    const double t = std::fabs(amounts.getIntensity(index));
    referenceAmount = snap(t);
    host->captureDragAmounts();
    showKnobAmount(t);
    setLimits(0.0, 1.0);
    const int32_t hits = host->countHitsOfSelectedPieces(false);
    const bool percussion = index >= host->pieceViewCount();
    if (hits == 0 && !percussion)
        setLimits(t - kMargin > 0.5 ? kPinnedMinimum : t - kMargin, amountMax);
    setHitCount(hits);
    velocityKnob->invalid();
    updateAmountButtons(true);
    bool saturated = pieces.empty();
    for (int32_t p : pieces)
        saturated = saturated || host->blockIsSaturated(*block, p);
    // Comes after updateAmountButtons, which would show the button again. One saturated piece is
    // enough to hide it.
    if (saturated) {
        moreButton->setVisible(false);
        moreButton->setMouseEnabled(false);
    }
}

void MidiEditPopUp::setHitCount(int32_t hits)
{
    hitText = hits > kHitTextLimit ? std::string("99999+") : "Total number of hits: " + std::to_string(hits);
}

void MidiEditPopUp::velocityChanged()
{
    if (host->amountChangeRunning())
        host->abortAmountChange();
    // Returning here leaves lastVelocity as it was, so checkVelocity sees the difference and tries
    // again.
    if (host->velocityChangeWaiting() || host->velocityChangeRunning() || host->amountChangeRunning())
        return;
    recordUndoOnce(kVelocityUndo);
    const double v = velocityKnob->getValue();
    host->showTooltipNumber(velocityKnob, velocityNumber(v));
    lastVelocity = v;
    // A knob at 0.75 starts a change to 1.5, while the tooltip shows 64.
    if (!host->selectedPieces().empty())
        host->startVelocityChange(v * 2.0);
}

void MidiEditPopUp::checkVelocity()
{
    if (double(velocityKnob->getValue()) != lastVelocity)
        velocityChanged();
}

void MidiEditPopUp::amountRefused()
{
    calculatingShown = false;
    // Back to the last settled amount, or to the middle if there is none yet.
    showKnobAmount(lastAmount > 0.0 ? lastAmount : 0.5);
    updateAmountButtons(false);
}

// Takes the amount down to 0. The abort comes first, since amountChanged starts nothing while a
// change runs, and the accents go before the new change begins.
void MidiEditPopUp::clearAmount()
{
    host->abortAmountChange();
    if (host->removeAccentsOfSelectedPieces())
        host->switchAccentsOff();
    // Drawn by the next normal idle pass: a control handler never runs one itself.
    showCalculating();
    amountKnob->setValue(0.f);
    amountChanged(false);
}
