// A rectangle of the window that draws itself and takes the mouse, keys and
// drops. Views live in a tree of containers under one frame, which owns them
// by reference: a container adopts the creator's reference when the view is
// added and forgets it when the view is removed with release.
//
// Coordinates: a view's size (and mouseable area) are given in the space of
// its container's children, and so are the points of the events it receives:
// a button tests where.isInside(getViewSize()). localToFrame and frameToLocal
// convert between that space and the frame's.
//
// Threads: everything here runs on the frame's GUI thread. Operations that
// change a view attached to a frame check it (see checkGUIThread); other
// threads reach views only through the frame's post queue. setDirty alone may
// be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vst2/AEffEditor.h"
#include "platform/vstgui/view/CBaseObject.h"
#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI {

class CBitmap;
class CDragContainer;
class CDrawContext;
class CFrame;
class CViewContainer;

// Autosize bits: how a view follows its container's resize. Left and top keep
// that edge's distance to the container's left or top (the default); right and
// bottom make the far edge follow the container's far edge, and without left
// (top) the near edge follows too, so the view moves instead of stretching.
enum CViewAutosizing : int32_t
{
    kAutosizeNone = 0,
    kAutosizeLeft = 1 << 0,
    kAutosizeTop = 1 << 1,
    kAutosizeRight = 1 << 2,
    kAutosizeBottom = 1 << 3,
    kAutosizeAll = kAutosizeLeft | kAutosizeTop | kAutosizeRight | kAutosizeBottom,
    // The view keeps its size and its horizontal (vertical) centre at the same
    // fraction of the container's width (height).
    kAutosizeKeepHorizontalCentre = 1 << 6,
    kAutosizeKeepVerticalCentre = 1 << 7,
};

// A four-character attribute id, first letter in the high byte ('row ').
using CViewAttributeID = uint32_t;
constexpr CViewAttributeID viewAttributeID(const char (&code)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24
        | static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16
        | static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8
        | static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// What a kit operation called off the GUI thread does: stop the program in a
// debug build, or log a line and leave the view unchanged.
enum class ThreadCheckPolicy
{
    kAssert,
    kLogAndIgnore,
};
void setThreadCheckPolicy(ThreadCheckPolicy policy);
ThreadCheckPolicy getThreadCheckPolicy();

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    // Copies geometry, looks, flags, tooltip and attributes; the copy belongs
    // to no container.
    CView(const CView& other);
    ~CView() override;

    // --- drawing --------------------------------------------------------------
    // Draws the view at its size; the context's offset is the children origin
    // of the container. The default draws the background bitmap.
    virtual void draw(CDrawContext* context);
    // Draws the part of the view inside updateRect (same space as the size).
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const { return updateRect.rectOverlap(size); }
    // A dirty view is repainted at the frame's next idle.
    virtual bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_relaxed); }
    // Repaints the view's rectangle at the next idle.
    virtual void invalid();
    // Repaints rect (in the space of the view's size) at the next idle.
    virtual void invalidRect(const CRect& rect);

    // --- mouse ----------------------------------------------------------------
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // Vertical wheel; distance in steps, positive away from the user.
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    // Either axis; the default hands the vertical axis to the form above and
    // leaves the horizontal one unhandled.
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    // Whether the point hits the view; the default is the mouseable area
    // (controls drawn from images may test the image's alpha instead).
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = -1) const;

    // --- keys: 1 when the key was used, -1 when not -----------------------------
    virtual int32_t onKeyDown(VstKeyCode& keyCode);
    virtual int32_t onKeyUp(VstKeyCode& keyCode);

    // --- drag and drop ----------------------------------------------------------
    // Answers whether the view took the drop.
    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);

    // --- focus (the frame calls these when it moves the focus) ---------------------
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    // Views that want the focus are visited by Tab and Shift-Tab.
    virtual bool wantsFocus() const { return wantsFocusFlag; }
    void setWantsFocus(bool state) { wantsFocusFlag = state; }

    // --- geometry ---------------------------------------------------------------
    const CRect& getViewSize() const { return size; }
    void getViewSize(CRect& rect) const { rect = size; }
    int getWidth() const { return size.width(); }
    int getHeight() const { return size.height(); }
    // Moves or resizes the view. The mouseable area is not changed (set it too
    // when the view moves).
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    const CRect& getMouseableArea() const { return mouseableArea; }
    void getMouseableArea(CRect& rect) const { rect = mouseableArea; }
    virtual void setMouseableArea(const CRect& rect);
    // Converts a point of the view's own space (that of its size) to the
    // frame's space, and back.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;
    // The view's rectangle in the frame's space.
    CRect getFrameRect() const;
    // The container resized this view (after autosize).
    virtual void parentSizeChanged() {}

    // --- the tree ------------------------------------------------------------
    CViewContainer* getParentView() const { return parentView; }
    CFrame* getFrame() const { return parentFrame; }
    // True while the view hangs in a tree under a frame.
    bool isAttached() const { return attachedFlag; }
    // The view joined a frame's tree through parent; answers true.
    virtual bool attached(CView* parent);
    // The view left the frame's tree; answers true.
    virtual bool removed(CView* parent);

    // --- state -------------------------------------------------------------------
    virtual void setMouseEnabled(bool state);
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    // A transparent view leaves what lies below it visible (no background fill).
    virtual void setTransparency(bool state);
    bool getTransparency() const { return transparent; }
    // 0 (invisible) to 1 (opaque); the view and its children draw with it.
    virtual void setAlphaValue(float alpha);
    float getAlphaValue() const { return alphaValue; }
    // The background picture (the view keeps a reference; null for none).
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return backgroundBitmap; }
    // The picture's point drawn at the view's top-left corner.
    void setBackOffset(const CPoint& offset);
    const CPoint& getBackOffset() const { return backOffset; }
    void setAutosizeFlags(int32_t flags) { autosizeFlags = flags; }
    int32_t getAutosizeFlags() const { return autosizeFlags; }

    // --- tooltip: the view keeps its own copy of the text --------------------------
    void setTooltipText(std::string_view text);
    void setTooltipText(const char* text) { setTooltipText(text ? std::string_view(text) : std::string_view()); }
    const std::string& getTooltipText() const { return tooltipText; }

    // --- attributes: small typed values other code keeps on a view ------------------
    bool setAttribute(CViewAttributeID id, int32_t byteSize, const void* data);
    bool getAttributeSize(CViewAttributeID id, int32_t& byteSize) const;
    // Copies the value into data (inSize bytes available); false when absent or
    // larger than inSize.
    bool getAttribute(CViewAttributeID id, int32_t inSize, void* data, int32_t& outSize) const;
    bool removeAttribute(CViewAttributeID id);

    CLASS_METHODS(CView, CBaseObject)

protected:
    // True on the GUI thread, or for a view in no frame; else logs operation
    // and asserts or answers false by the thread-check policy.
    bool checkGUIThread(const char* operation) const;
    // The frame while attached: lets a container hand its frame down.
    void setParentFrame(CFrame* frame) { parentFrame = frame; }
    friend class CViewContainer;

    CRect size;
    CRect mouseableArea;
    CViewContainer* parentView = nullptr;
    CFrame* parentFrame = nullptr;
    CBitmap* backgroundBitmap = nullptr;
    CPoint backOffset;
    float alphaValue = 1.f;
    int32_t autosizeFlags = kAutosizeNone;
    bool mouseEnabled = true;
    bool visible = true;
    bool transparent = false;
    bool wantsFocusFlag = false;
    bool attachedFlag = false;

private:
    struct Attribute
    {
        CViewAttributeID id;
        std::vector<uint8_t> bytes;
    };

    std::atomic<bool> dirty {false};
    std::string tooltipText;
    std::vector<Attribute> attributes;
};

// Holds a reference on a view while the kit calls into it, so a view that
// removes or releases itself inside its own handler lives until the call has
// returned.
class ViewCallGuard
{
public:
    explicit ViewCallGuard(CBaseObject* object) : object(object)
    {
        if (object)
            object->remember();
    }
    ~ViewCallGuard()
    {
        if (object)
            object->forget();
    }
    ViewCallGuard(const ViewCallGuard&) = delete;
    ViewCallGuard& operator=(const ViewCallGuard&) = delete;

private:
    CBaseObject* object;
};

}  // namespace VSTGUI
