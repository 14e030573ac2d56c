// What the frame asks of the editor that owns it: the knob mode, the edits of
// host parameters, and the idle work to run during long mouse operations.
#pragma once

#include <cstdint>

namespace VSTGUI {

class CFrame;
struct CRect;

// The knob modes: how a drag turns a knob.
enum CKnobMode : int32_t
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;

    // Idle work of the editor's own during a long mouse operation.
    virtual void doIdleStuff() {}
    virtual int32_t getKnobMode() const { return kCircularMode; }
    // A control with this tag starts or ends an edit by the user.
    virtual void beginEdit(int32_t /*tag*/) {}
    virtual void endEdit(int32_t /*tag*/) {}
    virtual CFrame* getFrame() const { return nullptr; }
    // The frame is about to take a new size (pixels, from 0, 0): the editor
    // tells its host; false keeps the old size.
    virtual bool beforeSizeChange(const CRect& /*newSize*/, const CRect& /*oldSize*/) { return true; }
};

}  // namespace VSTGUI
