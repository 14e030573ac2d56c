// The drum pad view of the kit picture.
#include "gui/editor/kit/CDrumPad.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/vstgui/view/Animator.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/widgets/DrumTimingFunctions.h"
#include "gui/editor/kit/HitArea.h"
#include "gui/widgets/CPict.h"
#include "gui/editor/kit/PadAnimation.h"
#include "gui/editor/kit/PadListener.h"

using namespace VSTGUI;

namespace {

// The alpha fade of the unloaded overlay, which tells the pad when it ends.
class NotifyingAlphaAnimation : public Animation::AlphaValueAnimation
{
public:
    // The listener is kept as a plain pointer and not owned, so it has to outlive the animation.
    // The true handed to the base makes it force the end value when the fade finishes.
    NotifyingAlphaAnimation(float endValue, Animation::IAnimationTargetListener* listener)
        : AlphaValueAnimation(endValue, true), listener(listener)
    {
    }
    void animationFinished(CView* view, const char* name, bool wasCanceled) override
    {
        // The base goes first: it sets the end alpha, and CDrumPad::animationFinished then puts
        // the overlay back to alpha 1. In the other order the hidden overlay would keep alpha 0
        // and stay invisible the next time setUnloaded shows it.
        AlphaValueAnimation::animationFinished(view, name, wasCanceled);
        listener->animationFinished(view, name, wasCanceled);
    }

private:
    Animation::IAnimationTargetListener* listener;
};

// Indexed by the layout item's shape, 0 to 5. The names lack the extension because setCompact and
// setShape put "_ns" before ".png" for a compact pad: shape 1 gives "round_medium_ns.png".
constexpr const char* kShapeImages[] = {"round_small", "round_medium", "round_big",
                                        "square_small", "square_medium", "square_big"};
// Holds names for shapes 0 to 3, the range setShape lets through before it reads this table.
constexpr const char* kShapeSelectionImages[] = {"round_small_s.png", "round_medium_s.png", "round_big_s.png",
                                                 "square_small_s.png"};
// How much narrower than its image a grid pad's caption is: small, medium, big.
constexpr int kCaptionNarrowing[] = {10, 20, 40};
// One offset per shape for the colour picture, shared between pads and read in setShape.
CPoint colourOffsets[6];

const CColor kCaptionYellow = MakeCColor(255, 255, 0, 255);
const CColor kCaptionBlue = MakeCColor(72, 191, 220, 255);
const CColor kCaptionWhite = MakeCColor(255, 255, 255, 255);

// A picture without width or height counts as absent, just like null, so createViews makes no view
// for it and frameHeight does not use it.
bool present(const CBitmap* image)
{
    return image && image->getHeight() >= 1 && image->getWidth() >= 1;
}

}  // namespace

CDrumPad::CDrumPad(const CRect& rect, PadListener* listener, SkinImageSource* imageSource, CFrame* frame, int32_t tag,
                   PadLayoutItem* layoutItem)
    : CPad(rect, listener, imageSource, frame, tag, layoutItem)
{
}

CDrumPad::~CDrumPad()
{
    // lastTiming holds a reference of its own. animationFinished may already have given it back
    // and cleared the pointer.
    if (lastTiming)
        lastTiming->forget();
}

// --- configuration ----------------------------------------------------------------

void CDrumPad::setImages(CBitmap* highlight, CBitmap* selection, CBitmap* unloadedPicture)
{
    // Call this before setStillImage, which compares against baseImage, and before createViews,
    // which builds the views from these pictures.
    baseImage = shared(highlight);
    selectionImage = shared(selection);
    unloadedImage = shared(unloadedPicture);
}

void CDrumPad::setStillImage(CBitmap* image, int32_t durationMs)
{
    if (hitImages.empty())
        hitImages.emplace_back();
    hitImages[0] = shared(image);
    // A picture taller than the base image is taken as a strip of frames and turns the swing on:
    // with a base of 100 px, a still of 2000 px animates and one of 100 px does not. Without a
    // base image the animated flag stays as it was.
    if (image && baseImage && image->getHeight() > baseImage->getHeight()) {
        animated = true;
        animationDuration = durationMs;
    }
}

void CDrumPad::setInactiveImage(CBitmap* image, int32_t index)
{
    if (index < 0)
        return;
    // Indexes may arrive in any order. Skipped ones stay empty here and become null entries in
    // inactiveViewList, so an index means the same in both lists.
    if (inactiveImages.size() <= static_cast<size_t>(index))
        inactiveImages.resize(static_cast<size_t>(index) + 1);
    inactiveImages[static_cast<size_t>(index)] = shared(image);
}

void CDrumPad::addHitImage(CBitmap* image)
{
    if (image)
        hitImages.push_back(shared(image));
}

void CDrumPad::addSelectionAnimationImage(CBitmap* image)
{
    if (image)
        selectionAnimationImages.push_back(shared(image));
}

void CDrumPad::setPropertiesButton(CBitmap* image, const CPoint& position)
{
    propButtonImage = shared(image);
    propButtonPosition = position;
    // createViews reads picture and position when it makes the button; a button that already
    // exists gets the new picture here.
    if (propButton) {
        propButton->setBackground(image);
        propButton->invalid();
    }
}

// The height of one frame in the strips. The highlight picture sets it, and without one the pad's
// own height serves.
int CDrumPad::frameHeight() const
{
    return present(baseImage.get()) ? baseImage->getHeight() : size.height();
}

PadAnimation* CDrumPad::makeStrip(CBitmap* image, bool visible)
{
    const int h = frameHeight();
    const int w = present(baseImage.get()) ? baseImage->getWidth() : size.width();
    auto* strip = new PadAnimation(CRect(0, 0, w, h), image, h);
    // A pedal (animOnTop) rests on the first frame, other strips at 0.5, the middle of the value
    // range. startHitAnimation hands the same two values to its targets, so a swing ends where it
    // began.
    strip->setValue(animOnTop ? 0.f : 0.5f);
    strip->setTransparency(true);
    strip->setVisible(visible);
    // The empty mouse area and the false keep the strip out of mouse handling, so it cannot take
    // clicks meant for the hit areas.
    addView(strip, CRect(), false);
    return strip;
}

// Builds the region of one articulation over a whole frame, with image and threshold deciding
// which pixels count. tagFor puts the articulation into the tag, and valueChanged reads it back
// with articulationOf. The region rests at kRestAlpha until hit() flashes it.
HitArea* CDrumPad::makeRegion(int32_t articulation, CBitmap* image, int32_t threshold)
{
    const int h = frameHeight();
    const int w = present(baseImage.get()) ? baseImage->getWidth() : size.width();
    auto* area = new HitArea(CRect(0, 0, w, h), this, HitArea::tagFor(articulation), image);
    area->setAlphaThreshold(threshold);
    area->setAlphaValue(kRestAlpha);
    addView(area);
    return area;
}

// Run this once, after the pictures and flags are set; a second call would add a second set of
// views. The order of the addView calls is the stacking order, later on top, so animOnTop and
// selectionOnTop take effect by choosing when the main area and the selection are built.
void CDrumPad::createViews()
{
    const int w = present(baseImage.get()) ? baseImage->getWidth() : size.width();
    const int h = frameHeight();
    auto buildMainArea = [&] {
        mainArea = makeRegion(0, baseImage.get(), kMainThreshold);
        // Entry 0 is the main area, which hit() falls back to; addArticulationHitArea fills the
        // entries after it.
        articulationAreas.assign(1, mainArea);
    };
    auto buildSelection = [&] {
        // A selection picture taller than one frame is a strip and goes to the front of the
        // selection animations. One that fits a frame becomes a plain picture that setSelected
        // shows and hides.
        if (present(selectionImage.get()) && selectionImage->getHeight() > h) {
            selectionAnimationImages.insert(selectionAnimationImages.begin(), selectionImage);
            const bool visible = selectionOnTop && showAllAnimations;
            for (auto& image : selectionAnimationImages)
                selectionViewList.push_back(makeStrip(image.get(), visible));
        } else if (present(selectionImage.get())) {
            selectionPicture = new CPict(CRect(0, 0, selectionImage->getWidth(), selectionImage->getHeight()),
                                         selectionImage.get());
            selectionPicture->setVisible(false);
            addView(selectionPicture, CRect(), false);
        }
    };

    if (animOnTop)
        buildMainArea();
    if (!selectionOnTop)
        buildSelection();
    // Empty pictures are skipped without a placeholder, so hitViewList holds no null and can be
    // shorter than hitImages. The first strip made starts visible; the others wait for setPosition
    // unless all are shown together.
    for (size_t i = 0; i < hitImages.size(); ++i)
        if (present(hitImages[i].get()))
            hitViewList.push_back(makeStrip(hitImages[i].get(), showAllAnimations || hitViewList.empty()));
    // Here a missing picture leaves a null entry that keeps the indexes, so code that walks this
    // list has to allow for null.
    for (auto& image : inactiveImages)
        inactiveViewList.push_back(present(image.get()) ? makeStrip(image.get(), false) : nullptr);
    if (!animOnTop)
        buildMainArea();
    if (present(unloadedImage.get())) {
        unloadedOverlay = new CPict(CRect(0, 0, unloadedImage->getWidth(), unloadedImage->getHeight()),
                                    unloadedImage.get());
        unloadedOverlay->setVisible(false);
        addView(unloadedOverlay, CRect(), false);
    }
    if (selectionOnTop)
        buildSelection();

    // Centred on the pad-sized pictures, its middle 18 px above theirs.
    CRect captionRect(0, 0, 80, 14);
    // For a frame of 100 by 100 the box moves to 10, 25 and ends at 90, 39, so its middle lies at
    // y 32.
    captionRect.offset(w / 2 - 40, h / 2 - 18 - 7);
    addCaption(captionRect);

    if (present(propButtonImage.get())) {
        CPoint at = propButtonPosition;
        // A negative coordinate counts as no position; the button's top left corner then goes to
        // the middle of the frame.
        if (at.x < 0 || at.y < 0)
            at = CPoint(w / 2, h / 2);
        // The button picture stacks four states, so one state is a quarter of its height: 80 px
        // gives a button 20 px high.
        CRect buttonRect(0, 0, propButtonImage->getWidth(), propButtonImage->getHeight() / 4);
        buttonRect.offset(at.x, at.y);
        propButton = new CHoverOnOffButton(buttonRect, this, kPropertiesButtonTag, propButtonImage.get());
        // With a skin source a second picture marks the button's place and the button starts
        // hidden; showPropertiesButton swaps the two. Without a source the button is visible from
        // the start.
        if (imageSource) {
            CBitmap* pre = padImage("drum_option_pre_btn.png");
            CRect preRect(0, 0, pre->getWidth(), pre->getHeight());
            preRect.offset(at.x, at.y);
            propPreImage = new CPict(preRect, pre);
            addView(propPreImage, CRect(), false);
            propButton->setVisible(false);
        }
        addView(propButton);
    }
}

void CDrumPad::keepPropertiesButtonOnTop()
{
    if (!propButton)
        return;
    // Added again, the button lies above a region added after it and gets the click first. The
    // false keeps removeView from releasing it, which could leave propButton pointing at a deleted
    // view.
    removeView(propButton, false);
    addView(propButton);
}

void CDrumPad::addArticulationHitArea(int32_t articulation, CBitmap* image)
{
    // Does nothing until createViews has made the main area. A gap in the articulation numbers
    // stays null in the list, and hit() uses entry 0 for it.
    if (articulation < 0 || !mainArea)
        return;
    HitArea* area = makeRegion(articulation, image, kRegionThreshold);
    if (articulationAreas.size() <= static_cast<size_t>(articulation))
        articulationAreas.resize(static_cast<size_t>(articulation) + 1, nullptr);
    articulationAreas[static_cast<size_t>(articulation)] = area;
    // This also makes the scale list long enough for the articulation, since hit() treats a
    // variant beyond its end as 0.
    setArticulationScale(articulation, 1.f);
    keepPropertiesButtonOnTop();
}

void CDrumPad::addFrameHitArea(int32_t hitView, int32_t articulation, CBitmap* image)
{
    if (hitView < 0 || static_cast<size_t>(hitView) >= hitViewList.size() || articulation < 0)
        return;
    HitArea* area = makeRegion(articulation, image, kRegionThreshold);
    auto& areas = hitViewList[static_cast<size_t>(hitView)]->hitAreas();
    if (areas.size() <= static_cast<size_t>(articulation))
        areas.resize(static_cast<size_t>(articulation) + 1, nullptr);
    areas[static_cast<size_t>(articulation)] = area;
    // The first region added to a strip also fills slot 0. hit() takes a non-null slot 0 as the
    // sign that the strip has regions of its own, and uses it for articulations that have none.
    if (!areas[0])
        areas[0] = area;
    setArticulationScale(articulation, 1.f);
    keepPropertiesButtonOnTop();
}

void CDrumPad::setArticulationScale(int32_t articulation, float value)
{
    if (articulation < 0)
        return;
    // Articulations skipped over get the neutral scale 1, the same value articulationScale returns
    // beyond the end.
    if (scales.size() <= static_cast<size_t>(articulation))
        scales.resize(static_cast<size_t>(articulation) + 1, 1.f);
    scales[static_cast<size_t>(articulation)] = value;
}

float CDrumPad::articulationScale(int32_t articulation) const
{
    if (articulation < 0 || static_cast<size_t>(articulation) >= scales.size())
        return 1.f;
    return scales[static_cast<size_t>(articulation)];
}

// --- queries ----------------------------------------------------------------------

CPoint CDrumPad::propertiesPoint() const
{
    // Both coordinates have to be set for propCoords to win; otherwise the button's position
    // counts, which a drag in onMouseMoved updates.
    if (propCoords.x != kUnset && propCoords.y != kUnset)
        return propCoords;
    return propButtonPosition;
}

CRect CDrumPad::propertiesButtonRect() const
{
    return propButton ? propButton->getViewSize() : CRect();
}

float CDrumPad::getHitValue() const
{
    return mainArea ? mainArea->getValue() : 0.f;
}

void CDrumPad::setHitValue(float value)
{
    if (mainArea)
        mainArea->setValue(value);
}

void CDrumPad::clearTriggers(bool alternate)
{
    triggers[alternate ? 1 : 0].clear();
}

void CDrumPad::addTrigger(int32_t articulation, bool alternate)
{
    triggers[alternate ? 1 : 0].push_back(articulation);
}

int32_t CDrumPad::triggerCount(bool alternate) const
{
    return static_cast<int32_t>(triggers[alternate ? 1 : 0].size());
}

int32_t CDrumPad::triggerAt(int32_t index, bool alternate) const
{
    if (index < 0)
        return -1;
    const auto i = static_cast<size_t>(index);
    // The alternate list covers the main one entry by entry: with main 4, 5, 6 and alternate 7,
    // alternate index 0 gives 7 and index 1 gives 5. The result is -1 when neither list reaches
    // the index. triggerCount has no such fallback and counts the chosen list alone.
    if (alternate && i < triggers[1].size())
        return triggers[1][i];
    if (i < triggers[0].size())
        return triggers[0][i];
    return -1;
}

bool CDrumPad::hasTrigger(int32_t articulation, bool alternate) const
{
    const auto& list = triggers[alternate ? 1 : 0];
    return std::find(list.begin(), list.end(), articulation) != list.end();
}

// --- hits and looks -------------------------------------------------------------------

void CDrumPad::startHitAnimation(PadAnimation* view, const char* name, float amplitude, float scale)
{
    // Without a frame or an animator nothing moves. The null check on view also serves the empty
    // entries of inactiveViewList, which hit() passes in unchecked.
    CFrame* frame = getFrame();
    if (!view || !frame || !frame->getAnimator())
        return;
    if (fullAmplitude)
        view->setValue(1.f);
    CymbalTimingFunction* timing;
    Animation::IAnimationTarget* target;
    if (animOnTop) {
        // A pedal: rests on the first frame, eight times slower.
        timing = new KickPedalTimingFunction(
            1, amplitude, new Animation::LinearTimingFunction(static_cast<uint32_t>(animationDuration) * 8),
            static_cast<int32_t>(scale * 2.f));
        target = new ControlValuePosAnimation(0.f, true, this);
    } else {
        timing = new CymbalTimingFunction(1, amplitude,
                                          new Animation::LinearTimingFunction(static_cast<uint32_t>(animationDuration)),
                                          static_cast<int32_t>(scale * 10.f));
        target = new ControlValuePosAnimation(0.5f, true, this);
    }
    // lastTiming is set after this call, so that an end report of an older swing arriving
    // meanwhile clears the old reference and not the new one. When several strips are started in a
    // row, the timing of the last one stays.
    frame->getAnimator()->addAnimation(view, name, target, timing);
    replaceShared(lastTiming, timing);
}

// Decides two effects separately: the swing of the strips and the flash of the hit region.
// Velocity 0 or an unloaded pad gives neither, but the time is still recorded and the pad redrawn.
void CDrumPad::hit(int32_t velocity, int32_t time, int32_t variant)
{
    lastHitTime = time;
    // A blackened pad stays still unless it is a pedal, and nothing swings while the unloaded
    // overlay fades out.
    if (animated && animationDuration > 0 && !unloaded && (!blackened || animOnTop) && !fadingUnloaded
        && velocity != 0) {
        const int32_t i = variant >= 0 && static_cast<size_t>(variant) < scales.size() ? variant : 0;
        const float s = scales[static_cast<size_t>(i)];
        // Velocity 64 with scale 1 gives about 0.5. Such a hit leaves a swing that is still at 0.6
        // alone but replaces one that has sunk to 0.4.
        const float amplitude = fullAmplitude ? 1.f : static_cast<float>(velocity) * s / 127.f;
        // A weaker hit never cuts a stronger swing short.
        if (!lastTiming || amplitude >= lastTiming->getCurrentAmplitude()) {
            lastAmplitude = amplitude;
            // When one strip is in view at a time they all swing, so the movement is right
            // whichever one setPosition brings up. When all are shown together, each strip stands
            // for a variant and just the one that was hit moves.
            for (size_t v = 0; v < hitViewList.size(); ++v)
                if (!showAllAnimations || v == static_cast<size_t>(i))
                    startHitAnimation(hitViewList[v], "Drum Hit", amplitude, s);
            if (selected)
                for (PadAnimation* view : selectionViewList)
                    startHitAnimation(view, "Selected Drum Hit", amplitude, s);
            if (blackened)
                for (PadAnimation* view : inactiveViewList)
                    startHitAnimation(view, "Blackened Drum Hit", amplitude, s);
        }
    }
    if (velocity != 0 && !unloaded) {
        const int32_t i =
            variant >= 0 && static_cast<size_t>(variant) < articulationAreas.size() ? variant : 0;
        HitArea* area = nullptr;
        // The strip in view may carry regions of its own from addFrameHitArea. They come before
        // the pad-wide ones, and in both lists a missing articulation falls back to entry 0.
        PadAnimation* current = currentHitIndex < static_cast<int32_t>(hitViewList.size())
            ? hitViewList[static_cast<size_t>(currentHitIndex)]
            : nullptr;
        if (current && !current->hitAreas().empty() && current->hitAreas()[0]) {
            const auto& areas = current->hitAreas();
            area = static_cast<size_t>(i) < areas.size() && areas[static_cast<size_t>(i)] ? areas[static_cast<size_t>(i)]
                                                                                        : areas[0];
        } else if (!articulationAreas.empty()) {
            area = articulationAreas[static_cast<size_t>(i)] ? articulationAreas[static_cast<size_t>(i)]
                                                              : articulationAreas[0];
        }
        CFrame* frame = getFrame();
        if (area && frame && frame->getAnimator()) {
            // Full alpha at once, then a fade back to kRestAlpha, the value makeRegion gave. This
            // runs even when the swing above was refused, so a soft hit during a strong swing
            // still flashes.
            area->setAlphaValue(1.f);
            frame->getAnimator()->addAnimation(area, "FadeOut", new Animation::AlphaValueAnimation(kRestAlpha),
                                               new Animation::LinearTimingFunction(kFlashMs));
        }
    }
    invalid();
}

// Hiding comes before showing, so equal indexes leave the view visible. Indexes out of range and
// null entries are skipped.
void CDrumPad::swapViews(const std::vector<PadAnimation*>& views, int32_t current, int32_t next)
{
    if (current >= 0 && static_cast<size_t>(current) < views.size() && views[static_cast<size_t>(current)])
        views[static_cast<size_t>(current)]->setVisible(false);
    if (next >= 0 && static_cast<size_t>(next) < views.size() && views[static_cast<size_t>(next)])
        views[static_cast<size_t>(next)]->setVisible(true);
}

// Chooses from each list the picture for a position between 0 and 1. When all strips are shown
// together there is nothing to choose and the call has no effect.
void CDrumPad::setPosition(float fraction)
{
    if (showAllAnimations)
        return;
    // An unloaded pad stays at the first position, also while its overlay is still fading.
    if (unloaded || fadingUnloaded)
        fraction = 0.f;
    auto indexFor = [fraction](size_t n) {
        // Rounds to the nearest index: with 5 views, 0.3 gives 4 * 0.3 + 0.5 = 1.7, so 1. An empty
        // list gives 0, which the size checks below reject.
        return static_cast<int32_t>((static_cast<float>(n) - 1.f) * fraction + 0.5f);
    };
    const auto inactiveCount = static_cast<int32_t>(inactiveViewList.size());
    int32_t index = indexFor(inactiveViewList.size());
    if (index >= 0 && index != currentInactiveIndex && index < inactiveCount) {
        // The index is tracked even while these pictures are hidden, so that setBlackened shows
        // the right one later. The selection index below works the same way for setSelected.
        if (blackened)
            swapViews(inactiveViewList, currentInactiveIndex, index);
        currentInactiveIndex = index;
    }
    // The inactive index has to be settled first, because on a blackened pad it caps the other
    // two. With 5 hit and 3 inactive views, position 1 gives inactive 2 and hit min(4, 2) = 2, so
    // both pictures stay in step.
    index = indexFor(hitViewList.size());
    if (blackened)
        index = std::min(index, currentInactiveIndex);
    if (index >= 0 && index != currentHitIndex && index < static_cast<int32_t>(hitViewList.size())) {
        swapViews(hitViewList, currentHitIndex, index);
        currentHitIndex = index;
    }
    index = indexFor(selectionViewList.size());
    if (blackened)
        index = std::min(index, currentInactiveIndex);
    if (index >= 0 && index != currentSelectionIndex && index < static_cast<int32_t>(selectionViewList.size())) {
        if (selected)
            swapViews(selectionViewList, currentSelectionIndex, index);
        currentSelectionIndex = index;
    }
    invalid();
}

void CDrumPad::setSelected(bool state)
{
    if (state == selected)
        return;
    selected = state;
    if (selectionPicture)
        selectionPicture->setVisible(state);
    else if (static_cast<size_t>(currentSelectionIndex) < selectionViewList.size())
        selectionViewList[static_cast<size_t>(currentSelectionIndex)]->setVisible(state);
    if (!state) {
        // The value is cleared first, because showPropertiesButton keeps a button with a non-zero
        // value visible whatever it is asked.
        if (propButton)
            propButton->setValue(0.f);
        showPropertiesButton(false);
    }
    invalid();
}

void CDrumPad::stopAnimations(CView* view)
{
    CFrame* frame = getFrame();
    if (view && frame && frame->getAnimator())
        frame->getAnimator()->removeAnimations(view);
}

void CDrumPad::setUnloaded(bool state)
{
    for (PadAnimation* view : hitViewList)
        stopAnimations(view);
    // hit() starts selection swings on a selected pad, so an unselected one needs no stop here.
    if (selected)
        for (PadAnimation* view : selectionViewList)
            stopAnimations(view);
    stopAnimations(unloadedOverlay);
    // The strips go back to the first position. Loading the pad again does not restore the old
    // one; that takes a new call of setPosition.
    if (state)
        setPosition(0.f);
    if (unloadedOverlay)
        unloadedOverlay->setVisible(state);
    unloaded = state;
    invalid();
}

void CDrumPad::setBlackened(bool state)
{
    if (state == blackened)
        return;
    blackened = state;
    if (showAllAnimations) {
        for (PadAnimation* view : inactiveViewList)
            if (view)
                view->setVisible(state);
    } else {
        // The current inactive view is shown or hidden first, then the three lists return to index
        // 0. Inactive and selection views are swapped just while they are on show, as a swap would
        // make a hidden one appear. The hit strip is visible in both states and is swapped without
        // that check.
        if (static_cast<size_t>(currentInactiveIndex) < inactiveViewList.size()
            && inactiveViewList[static_cast<size_t>(currentInactiveIndex)])
            inactiveViewList[static_cast<size_t>(currentInactiveIndex)]->setVisible(state);
        if (currentInactiveIndex != 0 && !inactiveViewList.empty()) {
            if (blackened)
                swapViews(inactiveViewList, currentInactiveIndex, 0);
            currentInactiveIndex = 0;
        }
        if (currentHitIndex != 0 && !hitViewList.empty()) {
            swapViews(hitViewList, currentHitIndex, 0);
            currentHitIndex = 0;
        }
        if (currentSelectionIndex != 0 && !selectionViewList.empty()) {
            if (selected)
                swapViews(selectionViewList, currentSelectionIndex, 0);
            currentSelectionIndex = 0;
        }
    }
    if (state)
        resetAnimation();
    invalid();
}

void CDrumPad::fadeOutUnloaded()
{
    if (unloaded || fadingUnloaded)
        return;
    // Position 0 is set even when there is no overlay or animator to fade with. In that case
    // fadingUnloaded stays false, so the pad does not wait for an end that would not come.
    setPosition(0.f);
    CFrame* frame = getFrame();
    if (!unloadedOverlay || !frame || !frame->getAnimator())
        return;
    // From here until animationFinished clears the flag, hit() starts no swing and setPosition
    // holds the pad at 0.
    fadingUnloaded = true;
    unloadedOverlay->setVisible(true);
    unloadedOverlay->setAlphaValue(1.f);
    frame->getAnimator()->addAnimation(unloadedOverlay, "Fade out unloaded", new NotifyingAlphaAnimation(0.f, this),
                                       new Animation::LinearTimingFunction(kUnloadedFadeMs));
}

void CDrumPad::animationFinished(CView* view, const char* /*name*/, bool /*wasCancelled*/)
{
    // Alpha 1 is restored on the hidden overlay so that setUnloaded can show it again by
    // visibility alone. A cancelled fade is treated like a completed one.
    if (view && view == unloadedOverlay) {
        unloadedOverlay->setVisible(false);
        unloadedOverlay->setAlphaValue(1.f);
        fadingUnloaded = false;
        return;
    }
    // The end of another view's animation counts as the end of the swing. The reference is given
    // back, and with no amplitude left to compare hit() accepts the next hit however soft it is.
    if (lastTiming) {
        lastTiming->forget();
        lastTiming = nullptr;
    }
}

void CDrumPad::resetAnimation()
{
    if (static_cast<size_t>(currentHitIndex) < hitViewList.size())
        stopAnimations(hitViewList[static_cast<size_t>(currentHitIndex)]);
    if (static_cast<size_t>(currentSelectionIndex) < selectionViewList.size())
        stopAnimations(selectionViewList[static_cast<size_t>(currentSelectionIndex)]);
    // The main area takes the value the strips rest at: 0 for a pedal or a pad without strips,
    // else 0.5.
    if (mainArea)
        mainArea->setValue(animOnTop || hitViewList.empty() ? 0.f : 0.5f);
}

// Changes pictures on a pad already built: what is given gets stored and set on its live view.
// Null keeps the old picture, and the views keep the sizes createViews gave them.
void CDrumPad::replaceImages(CBitmap* highlight, CBitmap* inactive0, CBitmap* unloadedPicture, CBitmap* selection,
                             CBitmap* still)
{
    if (highlight) {
        baseImage = shared(highlight);
        if (mainArea)
            mainArea->setBackground(highlight);
    }
    if (inactive0 && !inactiveViewList.empty()) {
        setInactiveImage(inactive0, 0);
        if (inactiveViewList[0])
            inactiveViewList[0]->setBackground(inactive0);
    }
    if (unloadedPicture) {
        unloadedImage = shared(unloadedPicture);
        if (unloadedOverlay)
            unloadedOverlay->setBackground(unloadedPicture);
    }
    if (selection) {
        selectionImage = shared(selection);
        if (selectionPicture)
            selectionPicture->setBackground(selection);
        else if (!selectionViewList.empty())
            selectionViewList[0]->setBackground(selection);
    }
    if (still && !hitViewList.empty()) {
        hitImages[0] = shared(still);
        hitViewList[0]->setBackground(still);
    }
    invalid();
}

// In both states the button itself is hidden. Enabling brings back the resting picture, and
// showPropertiesButton swaps in the button later.
void CDrumPad::setPropertiesButtonEnabled(bool state)
{
    propertiesEnabled = state;
    if (propButton)
        propButton->setVisible(false);
    if (propPreImage)
        propPreImage->setVisible(state);
}

void CDrumPad::showPropertiesButton(bool show)
{
    if (!propButton || !propertiesEnabled)
        return;
    // A button that is switched on stays visible even when the mouse leaves the pad, until its
    // value goes back to 0.
    if (propButton->getValue() != 0.f)
        show = true;
    if (propButton->isVisible() != show) {
        propButton->invalid();
        propButton->setVisible(show);
        propButton->invalid();
    }
    // The two pictures exclude each other. This has to use show as it stands after the override
    // above, or both would be visible for a button that is switched on.
    if (propPreImage)
        propPreImage->setVisible(!show);
}

// --- caption -----------------------------------------------------------------------------

void CDrumPad::setCaptionHighlight(bool on, bool inherited, bool hold)
{
    if (inherited) {
        highlightInherited = on;
    } else {
        ownHighlight = on;
        highlightHold = hold;
    }
    // An own highlight gives yellow unless a mark is inherited without a highlight. An inherited
    // highlight gives yellow unless the pad has its own mark or hold is set. The other cases go to
    // setCaptionMark, which is called with the present mark and so just picks the colour.
    if ((ownHighlight && (!markInherited || highlightInherited))
        || (highlightInherited && !ownMark && !highlightHold))
        applyCaptionColour(kCaptionYellow);
    else
        setCaptionMark(ownMark, false);
}

void CDrumPad::setCaptionMark(bool on, bool inherited)
{
    if (inherited)
        markInherited = on;
    else
        ownMark = on;
    // The two caption methods call each other but stop after one step, because the conditions for
    // calling back here are those under which setCaptionHighlight picks yellow at once. An own
    // mark with an inherited highlight alone gives blue; an inherited highlight with hold and no
    // mark gives white.
    if (ownHighlight && !(markInherited && !highlightInherited))
        setCaptionHighlight(ownHighlight, false, false);
    else if (highlightInherited && ownMark)
        applyCaptionColour(kCaptionBlue);
    else if (highlightInherited && !highlightHold)
        setCaptionHighlight(highlightInherited, true, false);
    else
        applyCaptionColour(ownMark || markInherited ? kCaptionBlue : kCaptionWhite);
}

// --- pads of a user-arranged grid ---------------------------------------------------------

void CDrumPad::setColourPictureOffset(int32_t shape, const CPoint& offset)
{
    if (shape >= 0 && shape < 6)
        colourOffsets[shape] = offset;
}

void CDrumPad::setCompact(bool state)
{
    compact = state;
    if (!layoutItem || !mainArea)
        return;
    const int32_t shape = layoutItem->shape;
    // A shape outside the table, or a pad without a skin source, loses its highlight picture. The
    // view sizes stay as they are; setShape is the method that fits them to a picture.
    if (shape >= 0 && shape < 6 && imageSource) {
        const std::string name = std::string(kShapeImages[shape]) + (compact ? "_ns" : "") + ".png";
        mainArea->setBackground(padImage(name.c_str()));
    } else {
        mainArea->setBackground(nullptr);
    }
    invalid();
}

void CDrumPad::setShape(int32_t shape)
{
    if (!layoutItem || shape == layoutItem->shape)
        return;
    // Stored before the checks below, so the layout item keeps the new shape even when the pad has
    // no pictures to change.
    layoutItem->shape = shape;
    if (shape < 0 || shape > 3 || !imageSource || !mainArea)
        return;
    const std::string name = std::string(kShapeImages[shape]) + (compact ? "_ns" : "") + ".png";
    CBitmap* image = padImage(name.c_str());
    mainArea->setBackground(image);
    // Changing the view size does not move the mouse area, so it is set separately, here and for
    // the pad and the colour picture below.
    mainArea->setViewSize(CRect(0, 0, image->getWidth(), image->getHeight() / 2));
    mainArea->setMouseableArea(mainArea->getViewSize());
    if (selectionPicture) {
        CBitmap* selection = padImage(kShapeSelectionImages[shape]);
        selectionPicture->setBackground(selection);
        selectionPicture->setViewSize(CRect(0, 0, selection->getWidth(), selection->getHeight()));
    }
    // The pad takes the image's width and half its height, keeping its centre.
    const CPoint centre((size.left + size.right) / 2, (size.top + size.bottom) / 2);
    // A picture of 60 by 120 on a pad from 0 to 100 gives a box of 60 by 60 moved by 20, so it
    // spans 20 to 80 around the old centre 50.
    CRect resized(0, 0, image->getWidth(), image->getHeight() / 2);
    resized.offset(centre.x - resized.width() / 2, centre.y - resized.height() / 2);
    setViewSize(resized);
    setMouseableArea(resized);
    if (colourPicture) {
        CRect pictureRect(0, 0, colourPicture->getWidth(), colourPicture->getHeight());
        pictureRect.offset(colourOffsets[shape].x, colourOffsets[shape].y);
        colourPicture->setViewSize(pictureRect);
        CRect mouse = pictureRect;
        mouse.left += 13;
        mouse.top += 11;
        mouse.right -= 13;
        mouse.bottom -= 2;
        colourPicture->setMouseableArea(mouse);
        // Round and square shapes share the size order, so shape 0 and shape 3 both use the small
        // narrowing: a picture 60 px wide gets a caption of 50 px.
        const int kind = shape % 3;   // small, medium, big
        const int width = image->getWidth() - kCaptionNarrowing[kind];
        const int cx = (pictureRect.left + pictureRect.right) / 2;
        const int cy = (pictureRect.top + pictureRect.bottom) / 2 - 18;
        // The right edge is the left edge plus width and not cx + width / 2, so an odd width keeps
        // its last pixel: 51 runs from cx - 25 to cx + 26.
        placeCaption(CRect(cx - width / 2, cy - 7, cx - width / 2 + width, cy + 7));
    }
    invalid();
}

void CDrumPad::setColor(int32_t index)
{
    // The picture view is made for the first valid colour and reused after that. colorIndex
    // changes just when a picture was set, so it names the one on show and a repeated colour loads
    // nothing.
    if (index >= 0 && index <= 12 && index != colorIndex && imageSource) {
        const std::string name = "pad_color" + std::to_string(index) + ".png";
        CBitmap* image = padImage(name.c_str());
        if (!colourPicture) {
            colourPicture = new CPict(CRect(0, 0, image->getWidth(), image->getHeight()), image);
            addView(colourPicture, CRect(), false);
        } else {
            colourPicture->setBackground(image);
        }
        colourPicture->invalid();
        colorIndex = index;
    }
    if (layoutItem)
        layoutItem->color = index;
}

// --- mouse -----------------------------------------------------------------------------------

CMouseEventResult CDrumPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Shift with a context click can start a move of the properties button. onMouseMoved relies on
    // three things set here: dragging, the start point in the pad's own coordinates, and
    // propButton as the mouse-down view. Off the button the click goes on to the normal handling
    // below.
    if ((buttons & kShift) && isContextClick(buttons, kShift)) {
        dragging = 1;
        lastMousePoint = where;
        if (propButton && propButton->isVisible() && propButton->getAlphaValue() > 0.f) {
            const CPoint p = toChildSpace(where);
            if (propButton->hitTest(p, buttons)) {
                lastMousePoint = p;
                setMouseDownView(propButton);
                if (padListener)
                    padListener->padSelect(this, false, false);
                return kMouseEventHandled;
            }
        }
    }
    CMouseEventResult result = kMouseEventNotHandled;
    const bool context = isContextClick(buttons);
    if (selectMode) {
        if (buttons & (kShift | kControl)) {
            if (padListener) {
                // With Shift or Control the pad is reported with padSelect's second argument true,
                // and a double click asks for the played pads instead. The click still goes on to
                // the child views afterwards.
                if (buttons & kDoubleClick)
                    padListener->selectAllPlayedPads();
                else
                    padListener->padSelect(this, true, false);
            }
            result = CViewContainer::onMouseDown(where, buttons);
        } else if (context) {
            if (padListener) {
                padListener->padSelect(this, false, true);
                // An answer that no moved or up events are needed is passed on as it is, so the
                // frame stops following this click. With other answers the click counts as
                // handled, and in both cases the child views do not see it.
                if (padListener->padHit(this, 0, true, where) == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
                    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            }
            return kMouseEventHandled;
        } else if (buttons & kAllMouseButtons) {
            if (padListener)
                padListener->padSelect(this, false, false);
            result = CViewContainer::onMouseDown(where, buttons);
        } else {
            result = CViewContainer::onMouseDown(where, buttons);
        }
    } else {
        // Outside select mode selectRequest may claim the click first, and then no hit area is
        // pressed.
        if (selectRequest(buttons))
            return kMouseEventHandled;
        result = CViewContainer::onMouseDown(where, buttons);
    }
    // A click that no child took is still reported as handled, so it does not fall through to a
    // view behind the pad.
    return result == kMouseEventNotHandled ? kMouseEventHandled : result;
}

CMouseEventResult CDrumPad::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // The button moves in layout edit mode alone, while Shift is still down and after onMouseDown
    // began on the button. Other moves go to the base class.
    if (layoutEditMode && dragging && (buttons & kShift) && propButton && mouseDownView == propButton) {
        CPoint p(where.x - size.left, where.y - size.top);
        // The pointer is held inside the pad and remembered in that form. On a pad 100 wide a move
        // from 90 to 130 shifts the button by 10, and going on to 150 shifts it by 0, so the
        // button does not run away from the pad.
        p.x = std::clamp(p.x, 0, size.width());
        p.y = std::clamp(p.y, 0, size.height());
        CRect moved = propButton->getViewSize();
        moved.offset(p.x - lastMousePoint.x, p.y - lastMousePoint.y);
        propButton->invalid();
        propButton->setViewSize(moved);
        propButton->setMouseableArea(moved);
        propButton->invalid();
        propButtonPosition = moved.getTopLeft();
        lastMousePoint = p;
        return kMouseEventHandled;
    }
    return CPad::onMouseMoved(where, buttons);
}

CMouseEventResult CDrumPad::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (mainArea)
        mainArea->setValue(0.f);
    showPropertiesButton(false);
    invalid();
    return kMouseEventHandled;
}

bool CDrumPad::hitTestAt(const CPoint& p) const
{
    // p is relative to the pad's top left corner. The borders count as outside: x 0 and x 100 both
    // miss on a pad 100 wide.
    if (p.x <= 0 || p.y <= 0 || p.x >= size.width() || p.y >= size.height())
        return false;
    if (getBackground() && !HitArea::isTransparent(getBackground(), p.x, p.y, kRegionThreshold))
        return true;
    // The list can have null gaps where articulation numbers were skipped.
    for (const HitArea* area : articulationAreas)
        if (area && area->opaqueAt(p))
            return true;
    if (propButton && propButton->hitTest(p))
        return true;
    for (const PadAnimation* view : hitViewList) {
        // A strip that is hidden or fully faded cannot be hit, and neither can its own regions, so
        // the clickable shape follows the strip in view.
        if (!view->isVisible() || view->getAlphaValue() <= 0.f)
            continue;
        if (!HitArea::isTransparent(view->getBackground(), p.x, p.y, kRegionThreshold))
            return true;
        for (const HitArea* area : view->hitAreas())
            if (area && area->opaqueAt(p))
                return true;
    }
    return false;
}

bool CDrumPad::hitTest(const CPoint& where, const CButtonState& /*buttons*/) const
{
    const CPoint p(where.x - size.left, where.y - size.top);
    const bool hit = hitTestAt(p);
    // The hover check shows the owner where the mouse is; it changes no state
    // the test itself reads.
    auto* self = const_cast<CDrumPad*>(this);
    // The test doubles as hover detection: over the pad with the button hidden the listener gets
    // padHovered, and off the pad a visible button is put away. A caller therefore changes what is
    // shown just by testing a point.
    if (hit && propButton && !propButton->isVisible() && padListener)
        padListener->padHovered(self);
    else if (!hit && propButton && propButton->isVisible())
        self->showPropertiesButton(false);
    return hit;
}

void CDrumPad::valueChanged(CControl* control)
{
    // A null control asks for the hover to be checked again where the mouse is now. hitTest is
    // called for that side effect and its result is dropped. It subtracts the pad's corner itself,
    // so the point must not be made relative to the pad beforehand.
    if (!control) {
        CPoint mouse;
        if (CFrame* frame = getFrame(); frame && frame->getCurrentMouseLocation(mouse)) {
            frameToLocal(mouse);
            hitTest(mouse);
        }
        return;
    }
    // The low 11 bits tell the kind of control, so hit areas of different articulations compare
    // equal here; articulationOf below needs the whole tag.
    const int32_t id = control->getTag() & 0x7FF;
    if (id == HitArea::kTagId) {
        if (padListener) {
            if (control->getValue() != 0.f) {
                // When either trigger list has an entry, the region clicked does not matter and -1
                // is reported. Without triggers the articulation comes from the region's own tag.
                const int32_t articulation = !triggers[0].empty() || !triggers[1].empty()
                    ? -1
                    : HitArea::articulationOf(control->getTag());
                padListener->padHit(this, articulation, false, CPoint(0, 0));
            } else {
                padListener->padReleased(this, 0);
            }
        }
        if (mainArea)
            mainArea->invalid();
    } else if (id == kPropertiesButtonTag) {
        if (padListener)
            padListener->padSelect(this, false, control->getValue() != 0.f);
    }
}
