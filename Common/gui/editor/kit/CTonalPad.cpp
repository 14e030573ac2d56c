// The tonal pad and the plain pad of the pad grid.
#include "gui/editor/kit/CTonalPad.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/editor/kit/HitArea.h"
#include "gui/editor/kit/KeyButtons.h"
#include "gui/widgets/CPict.h"
#include "gui/editor/kit/PadButton.h"
#include "gui/editor/kit/PadListener.h"

using namespace VSTGUI;

namespace {

// The tag minus 4 is the semitone, so these are 0, 2, 4, 5, 7, 9, 11 and 12, the white keys from
// one C to the next.
constexpr int32_t kWhiteTags[] = {4, 6, 8, 9, 11, 13, 15, 16};
// Semitones 1, 3, 6, 8 and 10. The entries pair by index with kBlackSteps, so both tables must
// keep the same length and order.
constexpr int32_t kBlackTags[] = {5, 7, 10, 12, 14};
// Steps between the black keys' left edges (pixels).
constexpr int kBlackSteps[] = {0, 13, 26, 13, 13};
const CColor kPadGrey = MakeCColor(128, 128, 128, 255);

// Skin image names for one shape. The compact image holds two frames stacked vertically, so its
// users halve its height; the other two are used whole.
struct ShapeImages
{
    const char* compact;
    const char* normal;
    const char* selection;
};

const ShapeImages* imagesOf(int32_t shape)
{
    static const ShapeImages lead {"pad_lead_ns.png", "pad_lead.png", "pad_lead_s.png"};
    static const ShapeImages keyboard {"keyboard_big_ns.png", "keyboard_big.png", "keyboard_big_s.png"};
    if (shape == PadLayoutItem::kLeadPad)
        return &lead;
    if (shape == PadLayoutItem::kKeyboard)
        return &keyboard;
    // Null marks a shape this pad cannot show; setShape() then leaves everything as it is.
    return nullptr;
}

}  // namespace

CTonalPad::CTonalPad(const CRect& rect, PadListener* listener, SkinImageSource* imageSource, CFrame* frame, int32_t tag,
                     PadLayoutItem* layoutItem, int32_t lowestOctave, int32_t octaves)
    : CPad(rect, listener, imageSource, frame, tag, layoutItem), lowestOctave(lowestOctave), octaveCount(octaves)
{
}

// The order of addView calls is the stacking order: black keys come after the white ones they
// overlap, and the selection picture lies on top. Keys, arrows and glows start hidden because a
// pad starts compact.
void CTonalPad::createViews()
{
    CBitmap* leadImage = padImage("pad_lead_ns.png");
    button = new PadButton(CRect(0, 0, leadImage->getWidth(), leadImage->getHeight() / 2), this, kPadButtonTag,
                           leadImage, kPadGrey, CRect(0, 0, leadImage->getWidth(), leadImage->getHeight() / 2));
    addView(button);

    CBitmap* white = padImage("keyV_white.png");
    CBitmap* black = padImage("keyV_black.png");
    // Each white key starts one pixel before the previous one ends, so their borders overlap. With
    // an image 14 wide the left edges are 18, 31, 44 and so on.
    int x = 18;
    for (int32_t keyTag : kWhiteTags) {
        CRect r(x, 23, x + white->getWidth(), 23 + white->getHeight() / 2);
        auto* k = new CDelXKickButton(r, this, keyTag, white);
        k->setVisible(false);
        keys[static_cast<size_t>(keyTag - kFirstKeyTag)] = k;
        addView(k);
        x = r.right - 1;
    }
    CBitmap* cover = padImage("key13-faded.png");
    // Needs the loop above to have run: its last tag, 16, fills keys[12], the upper C that the
    // cover lies over.
    const CPoint thirteenth = keys[kKeyCount - 1]->getViewSize().getTopLeft();
    faded = new CPict(CRect(thirteenth.x, thirteenth.y, thirteenth.x + cover->getWidth(),
                            thirteenth.y + cover->getHeight()),
                      cover);
    faded->setVisible(false);
    addView(faded, CRect(), false);
    // The steps give left edges 28, 41, 67, 80 and 93. The wide step of 26 skips the place between
    // E and F, where there is no black key.
    int bx = 28;
    for (size_t b = 0; b < 5; ++b) {
        bx += kBlackSteps[b];
        CRect r(bx, 23, bx + black->getWidth(), 23 + black->getHeight() / 2);
        auto* k = new CDelXKickButton(r, this, kBlackTags[b], black);
        k->setVisible(false);
        keys[static_cast<size_t>(kBlackTags[b] - kFirstKeyTag)] = k;
        addView(k);
    }
    const char* arrowImages[] = {"octave_arrow_down.png", "octave_arrow_up.png"};
    const char* glowImages[] = {"octave_arrow_down_glow.png", "octave_arrow_up_glow.png"};
    const int arrowX[] = {6, 124};
    // Index 0 is down and 1 is up, in these tables as in arrows and glows.
    for (size_t a = 0; a < 2; ++a) {
        CBitmap* arrow = padImage(arrowImages[a]);
        CRect r(arrowX[a], 31, arrowX[a] + arrow->getWidth(), 31 + arrow->getHeight() / 2);
        arrows[a] = new CKickButton(r, this, a == 0 ? kOctaveDownTag : kOctaveUpTag, arrow);
        arrows[a]->setVisible(false);
        addView(arrows[a]);
        CBitmap* glow = padImage(glowImages[a]);
        // The glow picture has a single frame, so its height is not halved. It is added without
        // mouse handling, which leaves the arrow under it clickable.
        glows[a] = new CPict(CRect(arrowX[a], 31, arrowX[a] + glow->getWidth(), 31 + glow->getHeight()), glow);
        glows[a]->setVisible(false);
        addView(glows[a], CRect(), false);
    }
    addCaption(CRect(15, 4, 215, 16));
    // Only the first picture; setShape() replaces both image and size to suit the shape.
    CBitmap* selection = padImage("pad_bass_s.png");
    selectionPicture = new CPict(CRect(0, 0, selection->getWidth(), selection->getHeight()), selection);
    selectionPicture->setVisible(false);
    addView(selectionPicture, CRect(), false);
}

CDelXKickButton* CTonalPad::key(int32_t semitone) const
{
    // Gives null outside 0 to 12, and also before createViews() has made the keys, so callers must
    // test the result.
    return semitone >= 0 && semitone < kKeyCount ? keys[static_cast<size_t>(semitone)] : nullptr;
}

bool CTonalPad::topOctaveReached() const
{
    const int32_t shape = layoutItem ? layoutItem->shape : PadLayoutItem::kLeadPad;
    // One past the last octave. With lowest octave 0 and 8 octaves top is 8: a lead pad reaches it
    // at octave 7, a keyboard already at 6. Without a layout item the lead rule applies.
    const int32_t top = lowestOctave + octaveCount;
    return shape == PadLayoutItem::kKeyboard ? top == octave + 2 : top == octave + 1;
}

void CTonalPad::setShape(int32_t shape)
{
    const ShapeImages* images = imagesOf(shape);
    if (!images)
        return;
    // Reached only for a known shape, so an unsupported value is never written to the layout item.
    CPad::setShape(shape);
    CBitmap* compactImage = padImage(images->compact);
    if (button) {
        button->setBackground(compactImage);
        button->setVisible(compact);
    }
    // One frame of the compact image sets the view's size in both states, and the top left corner
    // stays where it was.
    CRect r(0, 0, compactImage->getWidth(), compactImage->getHeight() / 2);
    r.offset(size.left, size.top);
    setViewSize(r);
    setMouseableArea(r);
    // When compact the button draws the pad, so the container needs no background.
    setBackground(compact ? nullptr : padImage(images->normal));
    if (selectionPicture) {
        CBitmap* selection = padImage(images->selection);
        selectionPicture->setBackground(selection);
        selectionPicture->setViewSize(CRect(0, 0, selection->getWidth(), selection->getHeight()));
    }
}

void CTonalPad::showKeys(bool shown)
{
    // Leaves out the thirteenth key, which shares its place with the faded cover: at the top
    // octave the cover is shown instead of the key.
    for (int32_t i = 0; i < kKeyCount - 1; ++i)
        if (keys[static_cast<size_t>(i)])
            keys[static_cast<size_t>(i)]->setVisible(shown);
    const bool top = topOctaveReached();
    if (keys[kKeyCount - 1])
        keys[kKeyCount - 1]->setVisible(shown && !top);
    if (faded)
        faded->setVisible(shown && top);
    for (auto* arrow : arrows)
        if (arrow)
            arrow->setVisible(shown);
}

void CTonalPad::setCompact(bool state)
{
    if (state == compact)
        return;
    // Must be set before setShape() is called below, as that reads it to choose the background and
    // the button's visibility.
    compact = state;
    if (compact) {
        showKeys(false);
        if (button)
            button->setVisible(true);
        setBackground(nullptr);
    } else {
        if (layoutItem)
            setShape(layoutItem->shape);
        showKeys(true);
        if (button)
            button->setVisible(false);
    }
    invalid();
    // Drops lit keys, glows and the button's value, so that a note shown in one look does not stay
    // lit in the other.
    resetAnimation();
}

void CTonalPad::setOctave(int32_t n)
{
    octave = n;
    // The first key stands for the whole keyboard: if it is hidden the pad is compact, and the
    // thirteenth key must stay hidden too when the octave leaves the top.
    const bool firstShown = keys[0] && keys[0]->isVisible();
    if (topOctaveReached()) {
        if (keys[kKeyCount - 1])
            keys[kKeyCount - 1]->setVisible(false);
        if (faded)
            faded->setVisible(true);
    } else {
        if (keys[kKeyCount - 1])
            keys[kKeyCount - 1]->setVisible(firstShown);
        if (faded)
            faded->setVisible(false);
    }
    resetAnimation();
}

void CTonalPad::setCaptionHighlight(bool on, bool, bool)
{
    captionHighlight = on;
    if (layoutItem)
        setShape(layoutItem->shape);
}

void CTonalPad::setCaptionMark(bool on, bool)
{
    captionMark = on;
    if (layoutItem)
        setShape(layoutItem->shape);
}

void CTonalPad::hit(int32_t velocity, int32_t time, int32_t note)
{
    lastHitTime = time;
    // Only on or off is shown: velocity 1 and 127 light a key alike, and 0 turns it off.
    const float v = velocity >= 1 ? 1.f : 0.f;
    // The compact pad has one button for all notes, so the note number does not matter here.
    if (compact) {
        if (button) {
            button->setValue(v);
            button->invalid();
        }
        return;
    }
    // Notes are placed against the octave on display. With octave 3 the base is 36: notes 36 to 48
    // light keys 0 to 12, 35 lights the down glow and 49 the up glow.
    const int32_t base = octave * 12;
    if (note < base) {
        if (glows[0])
            glows[0]->setVisible(velocity > 0);
    } else if (note <= base + 12) {
        if (CDelXKickButton* k = key(note - base)) {
            k->setValue(v);
            k->invalid();
        }
    } else if (glows[1]) {
        glows[1]->setVisible(velocity > 0);
    }
}

void CTonalPad::resetAnimation()
{
    for (auto* k : keys)
        if (k)
            k->setValue(0.f);
    for (auto* glow : glows)
        if (glow)
            glow->setVisible(false);
    if (button)
        button->setValue(0.f);
    invalid();
}

void CTonalPad::valueChanged(CControl* control)
{
    if (!control)
        return;
    const int32_t t = control->getTag();
    // Key presses and releases both arrive here, told apart by the value: tag 11 with value 1 is a
    // hit of semitone 7, with value 0 its release.
    if (t >= kFirstKeyTag && t <= 28) {
        if (padListener) {
            if (control->getValue() != 0.f)
                padListener->padHit(this, t - kFirstKeyTag, false, CPoint(0, 0));
            else
                padListener->padReleased(this, t - kFirstKeyTag);
        }
        // Set on release as well, so lastKey() goes on naming the last key touched after it is let
        // go.
        lastKeyTag = t;
    } else if (t == kOctaveDownTag && control->getValue() == 0.f) {
        // The arrows act when their value returns to 0, so a full click moves one octave, not two.
        // Clearing lastKeyTag makes lastKey() answer -1 until another key is used.
        if (padListener)
            padListener->octaveDown(this);
        lastKeyTag = -1;
    } else if (t == kOctaveUpTag && control->getValue() == 0.f) {
        if (padListener)
            padListener->octaveUp(this);
        lastKeyTag = -1;
    }
}

void CPlainPad::createViews()
{
    CBitmap* image = padImage(compact ? "pad_ns.png" : "pad.png");
    const CRect r(0, 0, image->getWidth(), image->getHeight() / 2);
    button = new PadButton(r, this, CTonalPad::kPadButtonTag, image, kPadGrey, r);
    addView(button);
    CRect captionRect(0, 0, 80, 14);
    // Centres the 80 by 14 caption across the pad, with its middle 18 pixels above the pad's. For
    // a button of 100 by 90 the offset is (10, 20), giving a middle at y 27.
    captionRect.offset(r.width() / 2 - 40, r.height() / 2 - 18 - 7);
    addCaption(captionRect);
    CBitmap* selection = padImage("pad_s.png");
    selectionPicture = new CPict(CRect(0, 0, selection->getWidth(), selection->getHeight()), selection);
    selectionPicture->setVisible(false);
    addView(selectionPicture, CRect(), false);
}

void CPlainPad::setCompact(bool state)
{
    compact = state;
    // Swaps the image only; the button keeps the rectangle that createViews() gave it.
    if (button)
        button->setBackground(padImage(compact ? "pad_ns.png" : "pad.png"));
    invalid();
}

void CPlainPad::valueChanged(CControl* control)
{
    if (!control || !padListener)
        return;
    // A plain pad has a single sound, so the index reported is always 0.
    if (control->getValue() != 0.f)
        padListener->padHit(this, 0, false, CPoint(0, 0));
    else
        padListener->padReleased(this, 0);
}

bool CPlainPad::hitTest(const CPoint& where, const CButtonState&) const
{
    if (!button)
        return false;
    // The point comes in the parent's coordinates: x 130 on a pad whose left edge is 100 becomes
    // 30. As the button sits at 0, 0, the result also serves as the pixel position in its image.
    const CPoint p(where.x - size.left, where.y - size.top);
    const CBitmap* image = button->getBackground();
    // The picture's shape when there is one, else the button's rectangle.
    if (!image || image->getWidth() < 1)
        return button->getViewSize().pointInside(p);
    return !HitArea::isTransparent(image, p.x, p.y, PadButton::kAlphaThreshold);
}
