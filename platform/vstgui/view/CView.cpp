/*
 * Supplies the default behaviour of a view: it draws its background, leaves events unhandled and
 * passes repaint requests up to its container. Most state setters first ask checkGUIThread and
 * leave the view unchanged when it answers false. Being attached and removed sets and clears the
 * frame pointer, on which the thread check and the notices to the frame depend. Points are
 * converted by walking up the chain of containers.
 */
#include "platform/vstgui/view/CView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Log.h"

namespace VSTGUI {

namespace {
#ifdef NDEBUG
// Atomic because the threads that read it include the ones calling from the wrong place. Relaxed
// order is enough, as no other data is published through it.
std::atomic<ThreadCheckPolicy> threadCheckPolicy {ThreadCheckPolicy::kLogAndIgnore};
#else
std::atomic<ThreadCheckPolicy> threadCheckPolicy {ThreadCheckPolicy::kAssert};
#endif
}  // namespace

void setThreadCheckPolicy(ThreadCheckPolicy policy)
{
    threadCheckPolicy.store(policy, std::memory_order_relaxed);
}

ThreadCheckPolicy getThreadCheckPolicy()
{
    return threadCheckPolicy.load(std::memory_order_relaxed);
}

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::CView(const CView& other)
    : CBaseObject(other)
    , size(other.size)
    , mouseableArea(other.mouseableArea)
    , backgroundBitmap(other.backgroundBitmap)
    , backOffset(other.backOffset)
    , alphaValue(other.alphaValue)
    , autosizeFlags(other.autosizeFlags)
    , mouseEnabled(other.mouseEnabled)
    , visible(other.visible)
    , transparent(other.transparent)
    , wantsFocusFlag(other.wantsFocusFlag)
    , tooltipText(other.tooltipText)
    , attributes(other.attributes)
{
    // Both views now point to the same bitmap and each destructor forgets it once, so the copy
    // needs a reference of its own.
    if (backgroundBitmap)
        backgroundBitmap->remember();
}

CView::~CView()
{
    if (backgroundBitmap)
        backgroundBitmap->forget();
}

bool CView::checkGUIThread(const char* operation) const
{
    // A view in no frame has no GUI thread to compare with, so it may be built and set up on any
    // thread.
    if (!parentFrame || parentFrame->isGUIThread())
        return true;
    logError("%s::%s called off the GUI thread: ignored (post it to the frame)\n", getClassName(), operation);
    // The log line is written under either policy; only kAssert goes on to stop the program.
    // Callers must return without changing anything when the answer is false.
    if (getThreadCheckPolicy() == ThreadCheckPolicy::kAssert) {
        std::fprintf(stderr, "%s::%s called off the GUI thread (post it to the frame)\n", getClassName(), operation);
        std::abort();
    }
    return false;
}

// --- drawing -------------------------------------------------------------------

void CView::draw(CDrawContext* context)
{
    if (backgroundBitmap && context)
        backgroundBitmap->draw(context, size, backOffset);
    setDirty(false);
}

// The default ignores the update rectangle and draws the whole view.
void CView::drawRect(CDrawContext* context, const CRect& /*updateRect*/)
{
    draw(context);
}

void CView::invalid()
{
    // The request below covers the whole view, so a flag left set would only ask for the same
    // repaint again.
    setDirty(false);
    invalidRect(size);
}

void CView::invalidRect(const CRect& rect)
{
    if (!checkGUIThread("invalidRect"))
        return;
    // The rectangle needs no conversion, because a view's size is already in the space of its
    // container's children. A view that is not attached asks for nothing.
    if (parentView && attachedFlag)
        parentView->invalidChildRect(rect);
}

// --- events: nothing by default ----------------------------------------------------

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, const float&, const CButtonState&)
{
    return false;
}

bool CView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                    const CButtonState& buttons)
{
    // A view that overrides only the vertical form still gets vertical steps through here; the
    // horizontal axis is answered with false before that form is called.
    return axis == kMouseWheelAxisY && onWheel(where, distance, buttons);
}

bool CView::hitTest(const CPoint& where, const CButtonState&) const
{
    return mouseableArea.pointInside(where);
}

int32_t CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32_t CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

bool CView::onDrop(CDragContainer*, const CPoint&)
{
    return false;
}

void CView::onDragEnter(CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDragContainer*, const CPoint&) {}

// --- geometry ----------------------------------------------------------------------

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    if (!checkGUIThread("setViewSize") || rect == size)
        return;
    // The old rectangle must be requested before size is overwritten, or the place the view leaves
    // would keep its old picture. The new rectangle follows after the change.
    if (invalidate)
        invalidRect(size);
    size = rect;
    if (invalidate)
        invalid();
}

void CView::setMouseableArea(const CRect& rect)
{
    if (checkGUIThread("setMouseableArea"))
        mouseableArea = rect;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    // Adds the child offset of each container up to the top. With offsets (10, 20) and (5, 5), the
    // point (1, 2) becomes (16, 27). The point is changed in place, and stays as it is for a view
    // without a container.
    for (const CViewContainer* container = parentView; container; container = container->getParentView())
        point += container->getChildOffset();
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    // Subtracts the same offsets, so it undoes localToFrame exactly as long as the tree has not
    // changed in between.
    for (const CViewContainer* container = parentView; container; container = container->getParentView())
        point -= container->getChildOffset();
    return point;
}

CRect CView::getFrameRect() const
{
    // Converting one corner is enough, since containers only shift their children and the width
    // and height stay the same.
    CPoint topLeft = size.getTopLeft();
    localToFrame(topLeft);
    return CRect(topLeft, size.width(), size.height());
}

// --- the tree ------------------------------------------------------------------------

bool CView::attached(CView* parent)
{
    attachedFlag = true;
    // The frame is taken from the parent, so the parent must know its own frame before its
    // children are attached.
    parentFrame = parent ? parent->getFrame() : nullptr;
    return true;
}

bool CView::removed(CView* /*parent*/)
{
    // The frame has to hear of the removal while the pointer is still set. Afterwards the view
    // counts as outside any frame, and its repaint requests stop in invalidRect.
    if (parentFrame)
        parentFrame->onViewRemoved(this);
    attachedFlag = false;
    parentFrame = nullptr;
    return true;
}

// --- state -------------------------------------------------------------------------

void CView::setMouseEnabled(bool state)
{
    if (checkGUIThread("setMouseEnabled"))
        mouseEnabled = state;
}

void CView::setVisible(bool state)
{
    if (!checkGUIThread("setVisible") || visible == state)
        return;
    visible = state;
    // Needed in both directions: showing paints the view, hiding repaints what lay behind it.
    invalidRect(size);
    // The frame is told only about hiding, and by then isVisible already answers false.
    if (!visible && parentFrame)
        parentFrame->onViewHidden(this);
}

void CView::setTransparency(bool state)
{
    if (!checkGUIThread("setTransparency") || transparent == state)
        return;
    transparent = state;
    setDirty();
}

void CView::setAlphaValue(float alpha)
{
    if (!checkGUIThread("setAlphaValue"))
        return;
    // Values outside the range are clamped, so 1.5 becomes 1 and -0.2 becomes 0. NaN and the
    // infinities become 1; a NaN let through would never compare equal below and would ask for a
    // repaint on every call.
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.f, 1.f) : 1.f;
    if (alpha == alphaValue)
        return;
    alphaValue = alpha;
    invalid();
}

void CView::setBackground(CBitmap* background)
{
    // The thread check comes first, so off the GUI thread the bitmap and its references are not
    // touched.
    if (checkGUIThread("setBackground") && replaceShared(backgroundBitmap, background))
        setDirty();
}

void CView::setBackOffset(const CPoint& offset)
{
    if (offset == backOffset)
        return;
    backOffset = offset;
    setDirty();
}

void CView::setTooltipText(std::string_view text)
{
    if (checkGUIThread("setTooltipText"))
        tooltipText.assign(text.data(), text.size());
}

// --- attributes ------------------------------------------------------------------------

bool CView::setAttribute(CViewAttributeID id, int32_t byteSize, const void* data)
{
    // A size of zero with null data is accepted and stores an empty value, which is different from
    // having no attribute.
    if (byteSize < 0 || (byteSize > 0 && !data))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (Attribute& attribute : attributes) {
        if (attribute.id == id) {
            // Replacing the value in place keeps each id unique, which the lookups and
            // removeAttribute rely on when they stop at the first match. The bytes are copied, so
            // the caller's buffer may go afterwards.
            attribute.bytes.assign(bytes, bytes + byteSize);
            return true;
        }
    }
    attributes.push_back({id, std::vector<uint8_t>(bytes, bytes + byteSize)});
    return true;
}

bool CView::getAttributeSize(CViewAttributeID id, int32_t& byteSize) const
{
    for (const Attribute& attribute : attributes) {
        if (attribute.id == id) {
            // byteSize is written only when the attribute exists; otherwise the caller's variable
            // keeps its old content.
            byteSize = static_cast<int32_t>(attribute.bytes.size());
            return true;
        }
    }
    return false;
}

bool CView::getAttribute(CViewAttributeID id, int32_t inSize, void* data, int32_t& outSize) const
{
    for (const Attribute& attribute : attributes) {
        if (attribute.id != id)
            continue;
        const auto n = static_cast<int32_t>(attribute.bytes.size());
        // There is no partial copy: 8 stored bytes with inSize 4 answer false and leave data and
        // outSize untouched. getAttributeSize tells this case from an absent attribute.
        if (n > inSize || (n > 0 && !data))
            return false;
        // An empty value succeeds even with null data, and memcpy must not be given a null
        // pointer.
        if (n > 0)
            std::memcpy(data, attribute.bytes.data(), attribute.bytes.size());
        outSize = n;
        return true;
    }
    return false;
}

bool CView::removeAttribute(CViewAttributeID id)
{
    const auto it = std::find_if(attributes.begin(), attributes.end(),
                                 [id](const Attribute& attribute) { return attribute.id == id; });
    if (it == attributes.end())
        return false;
    attributes.erase(it);
    return true;
}

}  // namespace VSTGUI
