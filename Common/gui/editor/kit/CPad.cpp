// The kit pad base: mouse handling, selection and unloaded looks, layout drag.
#include "gui/editor/kit/CPad.h"

#include <algorithm>

#include "platform/vstgui/view/Animator.h"
#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CPict.h"
#include "gui/widgets/Label.h"
#include "gui/editor/kit/PadListener.h"

using namespace VSTGUI;

namespace {

// The child of copy standing where original stands among other's children.
template <class T>
T* mirrorChild(const CViewContainer& other, const CViewContainer& copy, T* original)
{
    // A pad that lacks this picture stays without it in the copy.
    if (!original)
        return nullptr;
    // The match goes by position: if original is child 2 of other, child 2 of copy is returned.
    // This needs the copy to hold its children in the same order, and the double bound keeps the
    // index valid when the counts differ.
    for (int32_t i = 0; i < other.getNbViews() && i < copy.getNbViews(); ++i)
        if (other.getView(i) == original)
            return static_cast<T*>(copy.getView(i));
    return nullptr;
}

}  // namespace

// Only stores its arguments. The child pointers stay null until createViews() of a derived class
// fills them, which is why the methods below test them first. layoutItem may be null, for a pad
// that has no layout to follow.
CPad::CPad(const CRect& rect, PadListener* listener, SkinImageSource* imageSource, CFrame* frame, int32_t tag,
           PadLayoutItem* layoutItem)
    : CViewContainer(rect, frame, nullptr), tag(tag), padListener(listener), layoutItem(layoutItem),
      imageSource(imageSource)
{
    setTransparency(true);
    setTooltipText("Click for sound!");
}

// The base copy has to run first, because mirrorChild looks up the new pad's own children. Copying
// the three child pointers directly would leave this pad driving the pictures of other. The
// listener, layout item and image source are shared by both pads, while dragging is not copied and
// starts at 0.
CPad::CPad(const CPad& other)
    : CViewContainer(other), CControlListener(), tag(other.tag), octave(other.octave),
      lastHitTime(other.lastHitTime), captionHighlight(other.captionHighlight), captionMark(other.captionMark),
      unloaded(other.unloaded), lastMousePoint(other.lastMousePoint), padListener(other.padListener),
      selectionPicture(mirrorChild(other, *this, other.selectionPicture)),
      unloadedOverlay(mirrorChild(other, *this, other.unloadedOverlay)),
      caption(mirrorChild(other, *this, other.caption)), selected(other.selected), compact(other.compact),
      colorIndex(other.colorIndex), layoutItem(other.layoutItem), layoutOriginX(other.layoutOriginX),
      layoutOriginY(other.layoutOriginY), imageSource(other.imageSource), baseImage(other.baseImage),
      selectionImage(other.selectionImage), unloadedImage(other.unloadedImage), layoutEditMode(other.layoutEditMode)
{
}

CPad::~CPad() = default;

void CPad::setVisible(bool state)
{
    // Recorded in the layout item as well, because applyLayout() later restores visibility from
    // there.
    if (layoutItem)
        layoutItem->visible = state;
    CViewContainer::setVisible(state);
}

bool CPad::isContextClick(CButtonState buttons, CButtonState ignored)
{
    // The comparison is exact once the masked bits are gone: a right double click counts, but
    // right button plus shift does not unless the caller passes kShift in ignored.
    const CButtonState b = buttons & ~(kDoubleClick | ignored);
    return b == kRButton || b == (kLButton | kApple);
}

CMouseEventResult CPad::dispatchDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    // A press that no child takes is still claimed by the pad instead of being offered to views
    // behind it.
    return result == kMouseEventNotHandled ? kMouseEventHandled : result;
}

bool CPad::selectRequest(const CButtonState& buttons)
{
    // Control is tested before the context click, so control with the right button selects. Both
    // branches return true even without a listener, so the press is used up either way.
    if (buttons & kControl) {
        if (padListener) {
            if (buttons & kDoubleClick)
                padListener->selectAllPlayedPads();
            else
                padListener->padSelect(this, true, true);
        }
        return true;
    }
    if (isContextClick(buttons)) {
        if (padListener)
            padListener->padSelect(this, false, true);
        return true;
    }
    return false;
}

CMouseEventResult CPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A selection request ends here and the children never see the press, so selecting a pad does
    // not press its button.
    if (selectRequest(buttons))
        return kMouseEventHandled;
    return dispatchDown(where, buttons);
}

CMouseEventResult CPad::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // Cleared before any return, so the release of any button ends a layout drag.
    dragging = 0;
    if (buttons & kRButton)
        return kMouseEventHandled;
    // hitTest is virtual: for a pad that tests its picture's shape, a release over a transparent
    // pixel counts as outside even within the rectangle. The container still gets the release
    // afterwards, so a pressed child can let go.
    if (!hitTest(where, kAllMouseButtons | kAllModifiers) && padListener)
        padListener->padReleasedOutside(this, where);
    return CViewContainer::onMouseUp(where, buttons);
}

bool CPad::layoutDrag(CPoint& where, const CButtonState& buttons)
{
    if (!layoutEditMode || !dragging || !(buttons & kShift))
        return false;
    // Marks the old place for redraw before the move; the second call further down marks the new
    // one. Without the first, the pad's old image could stay behind.
    invalid();
    if (CViewContainer* parent = getParentView()) {
        // The inner std::max keeps the upper bound from falling below the lower one, which
        // std::clamp requires. For a parent 8 wide, 8 - 5 = 3 is raised to 5 and x becomes 5.
        const CRect& p = parent->getViewSize();
        // The parent's children space starts at 0, 0.
        where.x = std::clamp(where.x, kLayoutDragMargin, std::max(kLayoutDragMargin, p.width() - kLayoutDragMargin));
        where.y = std::clamp(where.y, kLayoutDragMargin, std::max(kLayoutDragMargin, p.height() - kLayoutDragMargin));
    }
    CRect moved = size;
    // The pad moves by the pointer's step since the last call: from (40, 30) to (47, 28) shifts it
    // by (7, -2).
    moved.offset(where.x - lastMousePoint.x, where.y - lastMousePoint.y);
    setViewSize(moved);
    // The mouse area is held apart from the view size and must be moved along with it, or clicks
    // would still land at the old place.
    setMouseableArea(moved);
    invalid();
    if (layoutItem) {
        // Stored relative to the layout origin, the inverse of applyLayout(): a left edge of 130
        // with origin 100 is saved as 30.
        layoutItem->x = moved.left - layoutOriginX;
        layoutItem->y = moved.top - layoutOriginY;
    }
    // Keeps the clamped point, so the next step is measured from where the pad really followed to.
    lastMousePoint = where;
    return true;
}

CMouseEventResult CPad::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (layoutDrag(where, buttons))
        return kMouseEventHandled;
    const CPoint p = toChildSpace(where);
    // Here mouseDownView also holds the child being hovered, set at the end of this method. While
    // it is set, moves go to that child first.
    if (CView* child = mouseDownView) {
        ViewCallGuard guard(child);
        CPoint childPoint = p;
        const CMouseEventResult result = child->onMouseMoved(childPoint, buttons);
        if (result == kMouseEventHandled)
            return result;
        // A child that does not handle moves keeps the hover while the pointer is inside it, and
        // is told of the exit once the pointer has left.
        if (result == kMouseEventNotImplemented) {
            if (child->getViewSize().pointInside(p))
                return kMouseEventNotImplemented;
            CPoint exitPoint = p;
            child->onMouseExited(exitPoint, buttons);
        }
        mouseDownView = nullptr;
        // The next child is looked up only on the following move, since this call ends here.
        return kMouseEventHandled;
    }
    if (CView* child = getViewAt(p, true)) {
        ViewCallGuard guard(child);
        // The child found may be nested several levels down, so the point goes through frame
        // coordinates rather than one offset.
        CPoint childPoint = where;
        localToFrame(childPoint);
        child->frameToLocal(childPoint);
        child->onMouseEntered(childPoint, buttons);
        // Only a direct child is remembered, because the inside test above compares its rectangle
        // with a point in this pad's child space.
        if (child->getParentView() == this)
            mouseDownView = child;
    }
    return kMouseEventHandled;
}

CMouseEventResult CPad::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventHandled;
}

void CPad::valueChanged(CControl* /*control*/) {}

void CPad::setSelected(bool state)
{
    if (state == selected)
        return;
    selected = state;
    if (selectionPicture)
        selectionPicture->setVisible(state);
    invalid();
}

void CPad::setShape(int32_t shape)
{
    if (layoutItem)
        layoutItem->shape = shape;
}

void CPad::setColor(int32_t index)
{
    colorIndex = index;
    if (layoutItem)
        layoutItem->color = index;
}

void CPad::setCaption(const char* text)
{
    if (caption)
        caption->setText(text);
}

CBitmap* CPad::padImage(const char* name) const
{
    static CBitmap empty(0, 0);
    return imageSource ? imageSource->get(name) : &empty;
}

void CPad::addCaption(const CRect& rect)
{
    caption = new Label(rect);
    caption->setTransparency(true);
    // The empty mouse area and the false flag keep the label out of mouse handling, so clicks on
    // the text reach the view beneath.
    addView(caption, CRect(), false);
}

void CPad::placeCaption(const CRect& rect)
{
    if (caption)
        caption->setViewSize(rect);
}

void CPad::applyCaptionColour(const CColor& colour)
{
    if (!caption)
        return;
    caption->setFontColor(colour);
    caption->invalid();
}

void CPad::hit(int32_t /*velocity*/, int32_t time, int32_t /*variant*/)
{
    lastHitTime = time;
}

void CPad::setUnloaded(bool state)
{
    if (unloadedOverlay)
        unloadedOverlay->setVisible(state);
    unloaded = state;
    invalid();
}

void CPad::setLayoutOrigin(int32_t x, int32_t y)
{
    // Takes effect at the next applyLayout(); the pad is not moved here.
    layoutOriginX = x;
    layoutOriginY = y;
}

void CPad::applyLayout(bool animated)
{
    if (!layoutItem)
        return;
    // Must come before target is built: an override may resize the view for the new shape, and
    // target takes its width and height from size.
    setShape(layoutItem->shape);
    CRect target(0, 0, size.width(), size.height());
    // With item x 30, origin 100 and width 80, the target runs from 130 to 210.
    target.offset(layoutItem->x + layoutOriginX, layoutItem->y + layoutOriginY);
    CFrame* frame = getFrame();
    // Without a frame or an animator the pad jumps straight to its place, even when animation was
    // asked for.
    if (animated && frame && frame->getAnimator()) {
        frame->getAnimator()->addAnimation(this, "Pad Layout Animation", new Animation::ViewSizeAnimation(target),
                                           new Animation::LinearTimingFunction(kLayoutAnimationMs));
    } else {
        setViewSize(target);
        setMouseableArea(target);
    }
    setColor(layoutItem->color);
    invalid();
    setVisible(layoutItem->visible);
    invalid();
}
