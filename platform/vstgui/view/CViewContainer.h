// A view that holds views. Children draw in insertion order, so the last one
// added lies on top and is asked first for the mouse; their sizes are given
// relative to the container's top-left corner.
//
// Ownership: addView adopts the caller's reference (create, add, forget
// nothing more); removeView with release and removeAll forget it. During a
// dispatch the container holds a reference of its own on the child it calls,
// so a view that removes itself inside its handler is released when the
// handler has returned.
#pragma once

#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CView.h"

namespace VSTGUI {

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size, CBitmap* background = nullptr);
    // The frame argument of the kit's classic constructor is not needed: the
    // container learns its frame when it is attached.
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    // Copies the container and a copy of every child.
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    // --- children ---------------------------------------------------------------
    // Adds the view on top (adopting the caller's reference); false for null, a
    // view that already has a container, or this container itself.
    virtual bool addView(CView* view);
    // Adds the view just below before (on top when before is not a child).
    virtual bool addView(CView* view, CView* before);
    // Adds the view with that mouseable area and mouse use.
    virtual bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
    // Takes the view out; with release its reference is forgotten.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    // Moves a child to the top of the order.
    bool bringToFront(CView* view);
    bool isChild(const CView* view, bool deep = false) const;
    int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
    CView* getView(int32_t index) const;
    // The topmost visible child whose mouseable area holds the point (in the
    // space of this container's size); deep descends into containers;
    // mouseEnabledOnly skips views that take no mouse and uses their hit test.
    CView* getViewAt(const CPoint& where, bool deep = false, bool mouseEnabledOnly = false) const;
    // Where the children's origin lies in the space of this container's size:
    // its top-left corner (a scrolled container subtracts its scroll offset).
    virtual CPoint getChildOffset() const { return size.getTopLeft(); }

    // --- looks ------------------------------------------------------------------
    void setBackgroundColor(const CColor& color);
    CColor getBackgroundColor() const { return backgroundColor; }

    // --- mouse tracking -----------------------------------------------------------
    // The child that took the current press: it gets the moves and the release.
    void setMouseDownView(CView* view);
    CView* getMouseDownView() const { return mouseDownView; }

    // --- autosize -----------------------------------------------------------------
    void setAutosizingEnabled(bool state) { autosizingEnabled = state; }
    bool getAutosizingEnabled() const { return autosizingEnabled; }
    // Resizes the container; children follow their autosize bits.
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    // --- drawing ------------------------------------------------------------------
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // The background (colour, then picture) inside updateRect.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);
    // A child asks to be repainted: rect in the children's space.
    virtual void invalidChildRect(const CRect& rect);
    // Turns dirty flags of the subtree into repainted rectangles.
    void invalidateDirtyViews();
    bool isDirty() const override;

    // --- events: handed to the children ---------------------------------------------
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    // The visible children from the top one down, until one uses the key.
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    CLASS_METHODS(CViewContainer, CView)

protected:
    // Adds a child without going through the overridable addView (a class
    // that sends addView elsewhere, as the scroll view does, uses it for its
    // own parts).
    bool addChild(CView* view, CView* before = nullptr);
    // A point of this container's size space in the children's space.
    CPoint toChildSpace(const CPoint& where) const { return where - getChildOffset(); }
    // Children from the top down that take this point, as a snapshot: handlers
    // may change the list while the container walks it.
    std::vector<CView*> mouseTargetsAt(const CPoint& childPoint) const;
    // Rearranges one child after a resize of this container from oldSize.
    void autosizeChild(CView* child, const CRect& oldSize, const CRect& newSize);
    // The key to the visible children from the top down, until one uses it.
    int32_t keyToChildren(VstKeyCode& keyCode, int32_t (CView::*handler)(VstKeyCode&));
    // The view under the point that takes drags (null for none).
    CView* dragTargetAt(const CPoint& childPoint) const;

    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CView* dragView = nullptr;       // the child the current drag is over
    CColor backgroundColor = kTransparentCColor;
    bool autosizingEnabled = true;
};

}  // namespace VSTGUI
