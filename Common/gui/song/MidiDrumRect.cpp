// The block rectangle of the song track.
#include "gui/song/MidiDrumRect.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "kit/PieceLookup.h"

using namespace VSTGUI;

namespace {

// The block's type value is the index into this table, so the order of the names matters. The part
// label in draw() accepts types 0 to 7, and that bound has to change together with the number of
// names.
const char* const kPartNames[] = {"Intro", "Verse", "Bridge", "Pre Chorus", "Chorus", "Outro", "Fill", "Ending"};

// Where the mute icon and the cut marks sit in the track's container (pixels).
constexpr int32_t kMuteIconY = 40;
constexpr int32_t kCutMarkY = 72;
constexpr int32_t kCutMarkRightInset = 7;
constexpr int32_t kLabelLeft = 16;
constexpr int32_t kLabelHeight = 12;

// Takes one reference for this view. Each reference taken this way is given back through drop().
void keep(CBitmap* image)
{
    if (image)
        image->remember();
}

// Takes the pointer by reference so that it can be cleared along with giving back the reference. A
// second call on the same field then does nothing.
void drop(CBitmap*& image)
{
    if (image)
        image->forget();
    image = nullptr;
}

CRect kitRect(const PixelRect& r)
{
    return CRect(r.left, r.top, r.right, r.bottom);
}

// The kit's size animation that also tells the bar how it ended.
class BarSizeAnimation : public Animation::ViewSizeAnimation
{
public:
    // The bar is held by reference and the listener as a plain pointer, so both have to outlive
    // the animation. A null listener is allowed and means that nobody is told about the end.
    BarSizeAnimation(const CRect& target, LoopRectView& bar, LoopAnimationListener* listener)
        : ViewSizeAnimation(target), bar(bar), listener(listener)
    {
    }
    void animationFinished(CView* view, const char* name, bool wasCanceled) override
    {
        // The base class finishes its own work first, so the listener is called after the size
        // animation has handled its end.
        ViewSizeAnimation::animationFinished(view, name, wasCanceled);
        if (listener)
            listener->animationFinished(bar, wasCanceled);
    }

private:
    LoopRectView& bar;
    LoopAnimationListener* listener;
};

}  // namespace

// The name arrives as a string_view, which need not end in a zero byte. The copy into a
// std::string supplies the terminated text that the view's isTypeOf() takes.
bool MidiDrumRect::KitParent::isTypeOf(std::string_view className) const
{
    const CViewContainer* parent = owner.getParentView();
    return parent && parent->isTypeOf(std::string(className).c_str());
}

void MidiDrumRect::KitParent::invalidRect(const PixelRect& area)
{
    if (CViewContainer* parent = owner.getParentView())
        parent->invalidRect(kitRect(area));
}

void MidiDrumRect::KitParent::removeAnimations(LoopRectView&)
{
    if (CFrame* frame = owner.getFrame(); frame && frame->getAnimator())
        frame->getAnimator()->removeAnimations(&owner);
}

// Animates the owner view, while the bar passed in is what the listener hears about. Without a
// frame or an animator the bar jumps straight to the target and the listener gets no call.
void MidiDrumRect::KitParent::addSizeAnimation(LoopRectView& view, const char* name, const PixelRect& target,
                                               int milliseconds, LoopAnimationListener* listener)
{
    CFrame* frame = owner.getFrame();
    if (!frame || !frame->getAnimator())
    {
        // Not shown yet: nothing to watch move.
        view.setViewSize(target);
        return;
    }
    // The animator takes ownership of both new objects, so nothing is deleted here. The duration
    // must not be negative, because the cast to unsigned would turn -1 into more than four billion
    // milliseconds.
    frame->getAnimator()->addAnimation(&owner, name, new BarSizeAnimation(kitRect(target), view, listener),
                                       new Animation::LinearTimingFunction(static_cast<uint32_t>(milliseconds)));
}

// Builds both halves of the object: the bar logic starts without a block or images, and the view
// starts one pixel wide at the given place. The skin images are fetched next, and a block, if
// given, is attached last.
MidiDrumRect::MidiDrumRect(MidiDrumContainer* drumBlock, double ppb, int32_t top, int32_t height, CBitmap* bar,
                           CBitmap* selectedBar, SkinImageSource* source)
    : MIDILoopRect(nullptr, ppb, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      StretchableRect(CRect(0, top, 1, top + height), bar, nullptr, nullptr, selectedBar), images(source)
{
    // The bar's row 0 is the place the view gives; its parent is the view's.
    this->top = top;
    this->height = height;
    bounds_ = PixelRect{0, top, 1, top + height};
    setParentView(&kitParent);
    marginTop = kTopMargin;
    marginBottom = kBottomMargin;
    repeatMark = image("chord_split.png");
    muteIcon = image("icon_mute.png");
    cutLeft = image("songblock_min_left.png");
    cutRight = image("songblock_min_right.png");
    buttonImages[0] = image("btn_block_properties_closed.png");
    buttonImages[1] = image("btn_block_properties_open.png");
    buttonImages[2] = image("btn_block_properties_deselected.png");
    noteDot = image("note_not_selected.png");
    // A button image holds three states stacked vertically, so one button is a third of its
    // height. A 20 by 60 image gives a button from (1, 6) to (21, 26), relative to the view's
    // corner. Without the image the button has no area.
    const int w = buttonImages[0] ? buttonImages[0]->getWidth() : 0;
    const int h = buttonImages[0] ? buttonImages[0]->getHeight() / 3 : 0;
    buttonRect = CRect(1, 6, w + 1, h + 6);
    if (drumBlock)
    {
        editorListener = drumBlock->getListener();
        attachContainer(drumBlock);
    }
}

// kitParent is a member and is destroyed before the base classes, so the bar has to let go of it
// here. The drops give back the references taken by image() and setNoteImage(); the noteImages
// table is borrowed and is left alone.
MidiDrumRect::~MidiDrumRect()
{
    // The animator holds a reference until an animation ends, so none runs
    // here; the bar's destructor unbinds the block.
    setParentView(nullptr);
    drop(repeatMark);
    drop(muteIcon);
    drop(cutLeft);
    drop(cutRight);
    for (CBitmap*& b : buttonImages)
        drop(b);
    drop(noteDot);
    drop(dotsPicture);
}

// Returns the named skin image with one reference added for the caller, or null when there is no
// source, no such image or an image of zero width. The users of these images therefore test for
// null before drawing.
CBitmap* MidiDrumRect::image(const char* name)
{
    if (!images)
        return nullptr;
    CBitmap* b = images->get(name);
    if (!b || b->getWidth() == 0)
        return nullptr;
    b->remember();
    return b;
}

// The cast is unchecked: whatever is attached as the container must be a MidiDrumContainer. The
// constructor and bindBlock() keep to this by their parameter type.
MidiDrumContainer* MidiDrumRect::block() const
{
    return static_cast<MidiDrumContainer*>(container);
}

// Attaches the block when it differs from the current one, but sets the block's link back to this
// view even when it is the same, since another view may have taken that link in the meantime.
void MidiDrumRect::bindBlock(MidiDrumContainer* drumBlock)
{
    if (block() != drumBlock)
        attachContainer(drumBlock);
    if (drumBlock)
        drumBlock->setGuiBox(this);
}

// Clears the block's link only while it still points to this view. If another view has become the
// block's box, that newer link must survive.
void MidiDrumRect::unbindBlock()
{
    if (MidiDrumContainer* drum = block(); drum && drum->box == this)
        drum->setGuiBox(nullptr);
}

// The object answers to its own name and to those of both base classes. The null tests matter
// because building a string_view from a null pointer is undefined.
bool MidiDrumRect::isTypeOf(const char* className) const
{
    return (className && std::string_view(className) == "MidiDrumRect") || StretchableRect::isTypeOf(className) ||
           (className && MIDILoopRect::isTypeOf(className));
}

void MidiDrumRect::setViewSize(const PixelRect& bounds)
{
    // The comparison has to come before the size is replaced below. A change of place or size
    // marks the dots picture for rebuilding.
    const CRect r = kitRect(bounds);
    if (r != size)
        pictureDirty = true;
    setViewSize(r);
    setMouseableArea(r);
}

// Keeps the two base classes in step: the view stores its rectangle in size and the bar stores its
// own in bounds_. The copy is taken from size after the base call, so it reflects what the view
// really stored.
void MidiDrumRect::setViewSize(const CRect& rect, bool invalidate)
{
    StretchableRect::setViewSize(rect, invalidate);
    bounds_ = PixelRect{size.left, size.top, size.right, size.bottom};
}

// Each base class is told separately about the selection. Setting one alone would let the drawing
// and the bar logic disagree.
void MidiDrumRect::setSelected(bool value)
{
    StretchableRect::setSelected(value);
    MIDILoopRect::setSelected(value);
}

// The horizontal position of each dot depends on this scale, so the picture is marked stale.
// Neither a resize nor a redraw is requested here.
void MidiDrumRect::setPixelsPerBeat(double p)
{
    pixelsPerBeat = p;
    pictureDirty = true;
}

// Stores the new place, then lets update() lay out the bar if a block is bound. Without a block
// the current left and right edges are kept and the rectangle is moved directly, together with its
// mouse area.
void MidiDrumRect::setVerticalPlace(int32_t newTop, int32_t newHeight)
{
    top = newTop;
    height = newHeight;
    if (container)
    {
        update(false);
        return;
    }
    CRect r = size;
    r.top = newTop;
    r.bottom = newTop + newHeight;
    setViewSize(r);
    setMouseableArea(r);
}

void MidiDrumRect::setBarImage(CBitmap* bar)
{
    // The current overlay image is passed back in so that changing the bar image does not lose it.
    setImages(bar, nullptr, nullptr, overlayImage);
    invalid();
}

void MidiDrumRect::setNoteImage(CBitmap* dot)
{
    // The new image is kept before the old one is dropped. If both are the same object and this
    // view holds the last reference, the other order would destroy it before it is stored.
    keep(dot);
    drop(noteDot);
    noteDot = dot;
    pictureDirty = true;
}

// The table is indexed by note number and is borrowed, so it has to stay alive while this view
// uses it. Replacing images inside the table does not mark the picture stale; calling this again
// does.
void MidiDrumRect::setNoteImages(const std::vector<CBitmap*>* table)
{
    noteImages = table;
    pictureDirty = true;
}

// Tests the mouse area without its top kHoverTop pixels. The left and top edges count as inside,
// the right and bottom edges do not.
bool MidiDrumRect::hitsNoteArea(const CPoint& where) const
{
    const CRect& area = getMouseableArea();
    return where.x >= area.left && where.x < area.right && where.y >= area.top + kHoverTop && where.y < area.bottom;
}

bool MidiDrumRect::overButton(const CPoint& where) const
{
    if (!showPropertiesButton)
        return false;
    // buttonRect is relative to the view, so a copy is shifted to the view's position before the
    // test. The stored rectangle must stay unshifted, because draw() adds the position itself.
    CRect r = buttonRect;
    r.offset(size.left, size.top);
    return r.pointInside(where);
}

// Computes where each dot goes inside the picture of one pass through the loop. Pieces become
// evenly spaced rows, times become columns, and crowded dots are shifted or left out. The caller,
// draw(), holds the block's rebuildLock meanwhile.
void MidiDrumRect::rebuildDots()
{
    dots.clear();
    MidiDrumContainer* drum = block();
    const int width = static_cast<int>(size.getWidth());
    const int height = static_cast<int>(size.getHeight()) - noteTop - noteBottom;
    if (!drum || width <= 0 || height <= 0 || !drum->getPieceLookup() || !drum->getPlayingLoop())
        return;
    const PieceLookup& vendor = *drum->getPieceLookup();
    const MidiLoop& loop = *drum->getPlayingLoop();

    // Rows: the vendor's pieces that the loop plays, in vendor order.
    std::vector<int> rowOfPiece(vendor.pieceCount(), -1);
    // Played pieces are first marked with 0, then the marks are replaced by row numbers. With five
    // pieces of which 1 and 4 are played, the list goes from -1, 0, -1, -1, 0 to -1, 0, -1, -1, 1,
    // and total is 2.
    for (const MidiMessage& e : loop.events)
        if (e.isNoteOn())
        {
            const int piece = vendor.indexOfPieceByNote(e.data1);
            if (piece >= 0 && static_cast<size_t>(piece) < rowOfPiece.size())
                rowOfPiece[static_cast<size_t>(piece)] = 0;
        }
    int total = 0;
    for (int& row : rowOfPiece)
        if (row == 0)
            row = total++;
    if (total == 0)
        return;

    const std::vector<int>& held = drum->percussionLoopNotes;
    // The block's left edge, rounded to a pixel in the same way as the hits below, so that
    // subtracting it gives a column relative to the block.
    const int left = static_cast<int>(drum->getStartPosition() * pixelsPerBeat + 0.5);
    // Per pixel row: where the next dot may start (one pixel after the last
    // dot's left edge, so dots of one instant stay visible side by side) and
    // the right edge of the last dot (for the rows next to it).
    std::vector<int> nextFree(static_cast<size_t>(height) + 2, -1);
    std::vector<int> lastEnd(static_cast<size_t>(height) + 2, -1);
    for (size_t i = 0; i < loop.events.size(); ++i)
    {
        const MidiMessage& e = loop.events[i];
        double t = e.time;
        bool heldHit = false;
        // Held hits are shown later than they start: the dot goes as far behind the note's end as
        // the end is behind its start. A note from 1.0 to 1.5 is drawn at 2.0. If no end follows,
        // it stays at its start time.
        if (e.isNoteOn() && std::find(held.begin(), held.end(), e.data1) != held.end() && editorListener &&
            editorListener->hasMultipleArticulationVelocities(e.data1, e.data2))
        {
            for (size_t k = i + 1; k < loop.events.size(); ++k)
                if (loop.events[k].data1 == e.data1 && !loop.events[k].isNoteOn() && loop.events[k].isNoteEvent())
                {
                    t = 2.0 * loop.events[k].time - e.time;
                    break;
                }
            heldHit = true;
        }
        if (!e.isNoteOn())
            continue;
        // Ordinary hits past the end stop the loop, which relies on the events being sorted by
        // time. A held hit was moved later, so the events after it may still lie before the end
        // and the loop has to go on.
        if (drum->resizeEnd > 0 && t > drum->resizeEnd)
        {
            if (heldHit)
                continue;
            break;
        }
        // Hits before the trimmed start are left out, as is one that falls exactly on EndTime.
        if (t < drum->StartTime || (t == drum->EndTime))
            continue;
        const int piece = vendor.indexOfPieceByNote(e.data1);
        if (piece < 0)
            continue;
        const std::optional<PieceFacts> facts = vendor.factsAt(piece);
        // Such a piece gets no dot, but its row was already counted in total, so the spacing of
        // the other rows does not change.
        if (!facts || facts->name == "(nomatch)")
            continue;
        // The note's own image comes first, then the common dot. With neither, a size of 3 by 3 is
        // assumed for the layout. draw() repeats this choice, and both must agree or the dots
        // would be placed for the wrong image size.
        CBitmap* dot = noteImages && e.data1 < noteImages->size() && (*noteImages)[e.data1] ? (*noteImages)[e.data1]
                                                                                               : noteDot;
        const int dotWidth = dot ? dot->getWidth() : 3;
        const int dotHeight = dot ? dot->getHeight() : 3;
        const bool narrow = dotWidth == 3;
        // With Offset 4, t 1.5, 20 pixels per beat and a start position of 4, this gives 110 - 80
        // = 30. Images three pixels wide are then moved two pixels left, so their column can
        // become -2.
        int x = static_cast<int>((drum->Offset + t) * pixelsPerBeat + 0.5) - left;
        x = std::max(0, x);
        if (narrow)
            x -= 2;
        const int row = rowOfPiece[static_cast<size_t>(piece)];
        // Centres the dot in its row. With height 60, three rows and row 1 the centre is 30, and a
        // dot 5 pixels high starts at 28. The clamp keeps it inside the picture, here between 0
        // and 55.
        int y = static_cast<int>(height * (row + 0.5) / total);
        y = std::clamp(y - dotHeight / 2, 0, std::max(0, height - dotHeight));
        size_t ry = static_cast<size_t>(y);
        // The second wide dot of one instant moves one pixel right. If the first went to column
        // 30, the second takes 31; a third is also moved to 31, finds 32 as the next free column
        // and is left out.
        if (!narrow && x < nextFree[ry])
            x += 1;
        x = std::min(x, width - (narrow ? 5 : 4));
        bool allowed = true;
        if (!narrow)
        {
            // A dot that nearly touches the one drawn in the pixel row next
            // to it moves one row down, where the rows around it must be free.
            const int rightEnd = x + dotWidth;
            const size_t lastRow = static_cast<size_t>(std::max(0, height - dotHeight));
            // Tells whether the last dot of a pixel row ends no more than one pixel before this
            // one. For a dot from 30 to 36, a neighbour ending at 35 is near and one ending at 34
            // is not. Rows outside the list count as free.
            auto near = [&](size_t r) { return r < lastEnd.size() && lastEnd[r] >= 0 && lastEnd[r] >= rightEnd - 1; };
            bool crowded;
            // The top row looks at the two rows below it, the last row at the one above, and rows
            // in between at both sides.
            if (ry == 0)
                crowded = near(1) || near(2);
            else if (ry >= lastRow)
                crowded = near(ry - 1);
            else
                crowded = near(ry + 1) || near(ry - 1);
            if (crowded && ry < lastRow)
            {
                // Checks the two neighbours of the row the dot is about to move to, so this must
                // be worked out before ry is increased.
                allowed = !near(ry + 2) && !near(ry);
                ++ry;
            }
            else if (crowded)
                allowed = !near(ry);
        }
        // Narrow dots are placed without these tests. A wide one also has to end inside the right
        // edge: at width 100, a dot 6 pixels wide is accepted up to column 92.
        if (narrow || (x >= nextFree[ry] && allowed && x + dotWidth < width - 1))
        {
            dots.push_back({x, static_cast<int>(ry), e.data1});
            nextFree[ry] = x + 1;
            lastEnd[ry] = x + dotWidth;
        }
    }
}

// Draws from back to front: bar, mute icon, cut marks, properties button, dots and labels. The
// lock is held from here to the end when a block is bound, so an early return added further down
// has to release it first.
void MidiDrumRect::draw(CDrawContext* context)
{
    MidiDrumContainer* drum = block();
    if (drum)
        drum->rebuildLock.enter();
    // The selection flag is cleared just for the base class's drawing and put back afterwards,
    // since the button below depends on the selection.
    const int32_t wasSelected = StretchableRect::selected;
    StretchableRect::selected = 0;
    if (drawBar)
    {
        const float oldAlpha = context->getGlobalAlpha();
        if (drum && drum->mute)
            context->setGlobalAlpha(oldAlpha * 0.5f);
        StretchableRect::draw(context);
        context->setGlobalAlpha(oldAlpha);
    }
    StretchableRect::selected = wasSelected;
    const int left = static_cast<int>(size.left);
    const int right = static_cast<int>(size.right);
    const int top = static_cast<int>(size.top);
    if (!drum)
    {
        // Without a block the lock was not entered, so this return has nothing to release.
        setDirty(false);
        return;
    }
    if (drum->mute && muteIcon)
        muteIcon->draw(context, CRect(left + 3, kMuteIconY, left + 3 + muteIcon->getWidth(),
                                      kMuteIconY + muteIcon->getHeight()));
    // The block counts as cut on the left when its start is not 0, and on the right when its end
    // differs from its real end.
    leftCut = showCutMarks && drum->StartTime != 0.0;
    rightCut = showCutMarks && drum->EndTime != drum->RealEndTime;
    if (leftCut && cutLeft)
        cutLeft->draw(context, CRect(left, kCutMarkY, left + cutLeft->getWidth(), kCutMarkY + cutLeft->getHeight()));
    if (rightCut && cutRight)
        cutRight->draw(context, CRect(right - kCutMarkRightInset, kCutMarkY,
                                      right - kCutMarkRightInset + cutRight->getWidth(),
                                      kCutMarkY + cutRight->getHeight()));
    if (showPropertiesButton)
    {
        const bool editing = editorListener && editorListener->isBlockEditing();
        CBitmap* b = editing ? (isSelected() ? buttonImages[1] : buttonImages[2])
                             : (isSelected() ? buttonImages[0] : buttonImages[2]);
        if (b)
        {
            const int rowHeight = b->getHeight() / 3;
            // Row 2 needs both the press and the hover, so a pressed button goes back to row 0
            // when the pointer leaves it and to row 2 when it returns.
            const int row = buttonPressed && buttonHover ? 2 : (buttonHover ? 1 : 0);
            b->draw(context, CRect(left + buttonRect.left, top + buttonRect.top, left + buttonRect.right,
                                   top + buttonRect.bottom), CPoint(0, row * rowHeight));
        }
    }
    // h is the length of one pass. With a start of 0, resizeEnd 4 and EndTime 10, repeats is 2,
    // giving passes at 0, 4 and 8. A length of zero, or one that reaches EndTime, gives a single
    // pass.
    const float h = static_cast<float>(drum->resizeEnd - drum->StartTime);
    repeats = (h != 0.f && h < drum->EndTime) ? static_cast<int32_t>(drum->EndTime / h) : 0;

    if (drum->getPieceLookup())
    {
        const int width = static_cast<int>(size.getWidth());
        const int height = static_cast<int>(size.getHeight()) - noteTop - noteBottom;
        if (width > 0 && height > 0)
        {
            // Placing the dots is the costly part, so the finished picture is kept between draws
            // and reused for each repeat.
            if (pictureDirty || !dotsPicture || dotsPicture->getWidth() != width)
            {
                rebuildDots();
                drop(dotsPicture);
                dotsPicture = new CBitmap(width, height);
                CDrawContext pictureContext(dotsPicture);
                for (const Dot& d : dots)
                {
                    CBitmap* dot = noteImages && static_cast<size_t>(d.note) < noteImages->size() &&
                                           (*noteImages)[static_cast<size_t>(d.note)]
                                       ? (*noteImages)[static_cast<size_t>(d.note)]
                                       : noteDot;
                    if (dot)
                        dot->draw(&pictureContext, CRect(d.x, d.y, d.x + dot->getWidth(), d.y + dot->getHeight()));
                }
                // Finishes the drawing into the bitmap before it is used as a source below.
                pictureContext.flush();
                pictureDirty = false;
            }
            const float alpha = (dotAlpha / 255.f) * (drum->mute ? 0.5f : 1.f);
            const CRect clip = context->getClipRect();
            // The last pass can reach beyond the block, so drawing is limited to the part of the
            // old clip that lies inside the view. The old clip is put back after the loop.
            CRect inside = size;
            context->setClipRect(inside.bound(clip));
            for (int k = 0; k <= repeats; ++k)
            {
                const int dx = static_cast<int>(k * h * pixelsPerBeat);
                context->drawBitmap(dotsPicture, CRect(left + dx, top + noteTop, left + dx + width,
                                                       top + noteTop + height), CPoint(), alpha);
            }
            context->setClipRect(clip);
        }
    }

    const CColor labelColour = darkLabelText ? MakeCColor(0, 0, 0, 255)
                                             : MakeCColor(kLabelGrey, kLabelGrey, kLabelGrey, 255);
    if (showTransformLabel)
    {
        const KitPieceTransform* t = drum->transforms.empty() ? nullptr : &drum->transforms.front();
        const bool hasEvents = (drum->getGrooveLoop() && !drum->getGrooveLoop()->events.empty()) ||
                               (drum->moreLessLoop && !drum->moreLessLoop->events.empty());
        if (t && hasEvents)
        {
            // Marks start at the first repeat, because the block's own beginning needs none, and
            // stop at the right edge.
            for (int k = 1; k <= repeats && repeatMark; ++k)
            {
                const int x = left + static_cast<int>(k * h * pixelsPerBeat);
                if (x >= right)
                    break;
                repeatMark->draw(context, CRect(x, top, x + repeatMark->getWidth(), top + repeatMark->getHeight()));
            }
            // The replacement's label is used when the transform is applied and the label is not
            // the " -" placeholder; otherwise the groove's label is shown.
            label = t->applied && t->replacementLabel != " -" ? t->replacementLabel : t->grooveLabel;
        }
        else
            label = "None";
        context->setFont(kNormalFontSmaller);
        context->setFontColor(labelColour);
        const CRect box(left + kLabelLeft, top + kTopMargin - kLabelHeight, right - 5, top + kTopMargin);
        context->drawString(label, box, kLeftText);
        // The measured width is stored in the block's first transform, which is one more reason to
        // stay inside the lock here.
        if (t)
            drum->transforms.front().labelWidth = context->getStringWidth(label);
    }
    partName.clear();
    if (showPartType && drum->type >= 0 && drum->type < 8)
    {
        partName = kPartNames[drum->type];
        // The text box is at most 100 pixels wide. A view 80 pixels wide gives 70, and one
        // narrower than 10 would give a negative width, which is raised to 0 below.
        const int boxWidth = std::min(100, static_cast<int>(size.getWidth()) - 10);
        context->setFont(kNormalFontSmaller);
        context->setFontColor(labelColour);
        const int y = static_cast<int>(size.bottom) - kBottomMargin;
        context->drawString(partName, CRect(left + 4, y, left + 4 + std::max(0, boxWidth), y + kLabelHeight),
                            kLeftText);
    }
    drum->rebuildLock.leave();
    setDirty(false);
}

// Notes a press on the properties button, then passes the event to the listener. A left press on
// the button is reported as handled whatever the listener answers, unless the right button is down
// too.
CMouseEventResult MidiDrumRect::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const bool onButton = (buttons & kLButton) && overButton(where);
    if (onButton)
    {
        buttonPressed = true;
        invalid();
    }
    // Recorded before the listener runs, because the listener may change the selection in response
    // to this press.
    selectedAtPress = isSelected();
    CMouseEventResult result = kMouseEventHandled;
    if (blockListener)
        result = blockListener->onRectMouseDown(buttons, *this, where);
    if (onButton && !(buttons & kRButton))
        return kMouseEventHandled;
    return result;
}

CMouseEventResult MidiDrumRect::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const bool hover = overButton(where);
    // A redraw is requested just when the pointer crosses the button's edge, not for each
    // movement.
    if (hover != buttonHover)
    {
        buttonHover = hover;
        invalid();
    }
    if (blockListener)
        blockListener->onRectMouseMoved(buttons, *this, where);
    return kMouseEventHandled;
}

// The button state is reset before the listener is called, so the listener sees the press as
// already over. The click itself is not acted on here.
CMouseEventResult MidiDrumRect::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    buttonHover = overButton(where);
    buttonPressed = false;
    invalid();
    if (blockListener)
        blockListener->onRectMouseUp(buttons, *this, where);
    return kMouseEventHandled;
}

CMouseEventResult MidiDrumRect::onMouseEntered(CPoint&, const CButtonState&)
{
    if (blockListener)
        blockListener->onRectHover(*this, true);
    return kMouseEventHandled;
}

CMouseEventResult MidiDrumRect::onMouseExited(CPoint& where, const CButtonState&)
{
    if (blockListener)
        blockListener->onRectHover(*this, false);
    if (buttonHover != overButton(where))
    {
        buttonHover = false;
        invalid();
    }
    return kMouseEventHandled;
}
