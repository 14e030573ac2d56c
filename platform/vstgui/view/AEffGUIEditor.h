// The editor a host opens, over the frame it owns: the adapter between the
// VST2 editor calls (open, close, idle, getRect, keys, wheel, knob mode) and
// the view kit. A concrete editor creates the frame in open() and builds its
// views; close() releases the frame with every view in it.
#pragma once

#include <cstdint>

#include "platform/vst2/AEffEditor.h"
#include "platform/vstgui/view/VSTGUIEditorInterface.h"

namespace VSTGUI {
class CFrame;
}

class AEffGUIEditor : public AEffEditor, public VSTGUI::VSTGUIEditorInterface
{
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    // Releases the frame when it is still there.
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    void close() override;
    // The frame's idle (not from inside the frame's own idle work).
    void idle() override;
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    // The host's wheel, at the pointer's last place in the frame.
    bool onWheel(float distance) override;
    // Takes the kit's knob modes 0 circular, 1 relative circular, 2 linear.
    bool setKnobMode(int32_t mode) override;

    // A host parameter changed (value 0..1): the editor shows it.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    // The host asks to repaint the rectangle (null: everything).
    virtual void draw(ERect* rect);

    // VSTGUIEditorInterface: the host's idle during a long mouse operation.
    void doIdleStuff() override;
    int32_t getKnobMode() const override { return knobMode; }
    VSTGUI::CFrame* getFrame() const override { return frame; }
    // Keeps the editor rectangle in step and asks the host to resize its window.
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize) override;

protected:
    // Takes over the frame (its creating reference); releases an older one.
    void setFrame(VSTGUI::CFrame* newFrame);

    ERect rect {};
    VSTGUI::CFrame* frame = nullptr;
    static int32_t knobMode;

private:
    bool inIdleStuff = false;
};
