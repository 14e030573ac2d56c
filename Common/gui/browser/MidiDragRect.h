// The invisible control over the rhythm-search pattern that turns presses
// into drags and reports them to the editor.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CControl.h"

class MidiDragRectListener
{
public:
    virtual ~MidiDragRectListener() = default;
    virtual void dragRectMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, int32_t tag) = 0;
    virtual void dragRectMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                    int32_t tag) = 0;
    virtual void dragRectMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, int32_t tag) = 0;
};

class MidiDragRect : public VSTGUI::CControl
{
public:
    MidiDragRect(const VSTGUI::CRect& size, MidiDragRectListener* listener, int32_t tag);

    bool isDragging() const { return dragging; }
    // The panel ends the drag when the editor hands it to the host.
    void setDragging(bool state) { dragging = state; }

    void draw(VSTGUI::CDrawContext*) override { setDirty(false); }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(MidiDragRect, CControl)

private:
    MidiDragRectListener* dragListener;   // not owned
    bool dragging = false;
};
