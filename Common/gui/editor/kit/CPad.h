// The base of the kit's pad views: a container of pictures and hit areas that
// reports clicks, selection requests and hovering to its PadListener, with the
// selection, compact and unloaded looks and, for pads of a user-arranged grid,
// a layout item that follows the pad's place, shape and colour.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/draw/CReferenceCounter.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/kit/PadLayoutItem.h"

namespace VSTGUI {
class CBitmap;
class CFrame;
}
class SkinImageSource;
class Label;
class CPict;
class PadListener;

class CPad : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    // Kit pads carry position × 2048 + kTagId.
    static constexpr int32_t kTagId = 68;
    // A layout drag keeps the pad this far inside its parent (pixels).
    static constexpr int kLayoutDragMargin = 5;
    // Moving a grid pad to its layout place with animation takes this long.
    static constexpr uint32_t kLayoutAnimationMs = 300;

    static int32_t tagFor(int32_t position) { return position * 2048 + kTagId; }
    static int32_t positionOf(int32_t tag) { return (tag >> 11) & 0x7F; }

    CPad(const VSTGUI::CRect& size, PadListener* listener, SkinImageSource* imageSource, VSTGUI::CFrame* frame,
         int32_t tag, PadLayoutItem* layoutItem);
    CPad(const CPad& other);
    ~CPad() override;

    // --- kit overrides --------------------------------------------------------
    void setVisible(bool state) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // The base pad ignores its children's changes.
    void valueChanged(VSTGUI::CControl* control) override;

    // --- own operations -------------------------------------------------------
    virtual void createViews() {}
    virtual void setHitValue(float /*value*/) {}
    virtual float getHitValue() const { return 0.f; }
    virtual void setSelected(bool state);
    virtual void setCompact(bool /*state*/) {}
    virtual void setShape(int32_t shape);
    virtual void setColor(int32_t index);
    virtual int32_t getColor() const { return 0; }
    virtual void setOctave(int32_t value) { octave = value; }
    virtual void setCaption(const char* text);
    virtual void setCaptionHighlight(bool /*on*/, bool /*inherited*/, bool /*hold*/) {}
    virtual void setCaptionMark(bool /*on*/, bool /*inherited*/) {}
    virtual void hit(int32_t velocity, int32_t time, int32_t variant);
    virtual void resetAnimation() {}
    virtual int32_t lastKey() const { return -1; }
    virtual void setUnloaded(bool state);
    virtual void setLayoutOrigin(int32_t x, int32_t y);

    // Brings a grid pad to its layout item (see kLayoutAnimationMs).
    void applyLayout(bool animated);

    int32_t getTag() const { return tag; }
    int32_t getOctave() const { return octave; }
    int32_t getLastHitTime() const { return lastHitTime; }
    bool isSelected() const { return selected; }
    bool isCompact() const { return compact; }
    bool isUnloaded() const { return unloaded; }
    bool isDragging() const { return dragging != 0; }
    void setLayoutEditMode(bool state) { layoutEditMode = state; }
    bool getLayoutEditMode() const { return layoutEditMode; }
    PadListener* getPadListener() const { return padListener; }
    PadLayoutItem* getLayoutItem() const { return layoutItem; }
    VSTGUI::CPoint getLayoutOrigin() const { return VSTGUI::CPoint(layoutOriginX, layoutOriginY); }
    Label* getCaptionLabel() const { return caption; }

    CLASS_METHODS(CPad, CViewContainer)

protected:
    // Whether a press is a context click: the buttons without the double-click
    // bit (and the ignored bits) are exactly the right button, or the left
    // button with the further modifier.
    static bool isContextClick(VSTGUI::CButtonState buttons, VSTGUI::CButtonState ignored = 0);
    // A control-click (select, or select all played pads with a double click)
    // or a context click (properties): reported; false for other presses.
    bool selectRequest(const VSTGUI::CButtonState& buttons);
    // The container's dispatch, a not-handled answer turned into handled.
    VSTGUI::CMouseEventResult dispatchDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    // Moves the whole pad in layout-edit mode; false when no layout drag runs.
    bool layoutDrag(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    // The skin image of that name from the pad's image source; an empty
    // bitmap (width 0) for a pad made without one.
    VSTGUI::CBitmap* padImage(const char* name) const;
    // The caption: a transparent text child over the pictures.
    void addCaption(const VSTGUI::CRect& rect);
    void placeCaption(const VSTGUI::CRect& rect);
    void applyCaptionColour(const VSTGUI::CColor& colour);

    int32_t tag;
    int32_t octave = 0;
    int32_t lastHitTime = 0;
    bool captionHighlight = false;
    bool captionMark = false;
    bool unloaded = false;
    VSTGUI::CPoint lastMousePoint;
    PadListener* padListener;
    CPict* selectionPicture = nullptr;   // children, owned by the container
    CPict* unloadedOverlay = nullptr;
    Label* caption = nullptr;
    int32_t dragging = 0;
    bool selected = false;
    bool compact = true;
    int32_t colorIndex = 0;
    PadLayoutItem* layoutItem;
    int32_t layoutOriginX = 0;
    int32_t layoutOriginY = 0;
    SkinImageSource* imageSource;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> baseImage;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> selectionImage;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> unloadedImage;
    bool layoutEditMode = false;
};
