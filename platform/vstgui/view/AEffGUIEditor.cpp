/*
 * Passes the host's editor calls on to the frame and keeps the 16-bit rectangle that the host
 * reads. The frame pointer is the shared state: setFrame alone changes it here, and with no frame
 * the idle, key, wheel and draw calls do nothing. Size changes go through beforeSizeChange, which
 * checks and stores the new size before it asks the host for a window to match.
 */
#include "platform/vstgui/view/AEffGUIEditor.h"

#include <limits>

#include "platform/vst2/AudioEffectX.h"
#include "platform/vstgui/view/CFrame.h"
#include "foundation/Log.h"

using namespace VSTGUI;

int32_t AEffGUIEditor::knobMode = kCircularMode;

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AEffGUIEditor::~AEffGUIEditor()
{
    setFrame(nullptr);
}

void AEffGUIEditor::setFrame(CFrame* newFrame)
{
    // Setting the same frame again must stop here, or the forget below would drop the reference
    // the editor still relies on.
    if (newFrame == frame)
        return;
    CFrame* old = frame;
    // The member changes before the old frame is released, so code that runs during the release
    // and asks getFrame does not get the dying frame.
    frame = newFrame;
    if (old)
        old->forget();
}

bool AEffGUIEditor::getRect(ERect** answer)
{
    if (!answer)
        return false;
    *answer = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    return AEffEditor::open(ptr);
}

void AEffGUIEditor::close()
{
    setFrame(nullptr);
    AEffEditor::close();
}

void AEffGUIEditor::idle()
{
    // While doIdleStuff is inside the host's idle, a nested call ends here instead of entering the
    // frame again.
    if (inIdleStuff || !frame)
        return;
    frame->idle();
}

void AEffGUIEditor::doIdleStuff()
{
    if (inIdleStuff)
        return;
    // The host gets its idle; an editor idle it calls back meanwhile is
    // skipped (the frame runs its own idle after this).
    inIdleStuff = true;
    if (effect)
        effect->masterIdle();
    inIdleStuff = false;
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    return frame && frame->platformOnKeyDown(keyCode);
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode)
{
    return frame && frame->platformOnKeyUp(keyCode);
}

bool AEffGUIEditor::onWheel(float distance)
{
    if (!frame)
        return false;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    return frame->platformOnWheel(where, kMouseWheelAxisY, distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(int32_t mode)
{
    if (mode < kCircularMode || mode > kLinearMode)
        return false;
    // knobMode is static, so the choice applies to all editors in the process.
    knobMode = mode;
    return true;
}

void AEffGUIEditor::draw(ERect* area)
{
    if (!frame)
        return;
    if (area)
        frame->invalidate(CRect(area->left, area->top, area->right, area->bottom));
    else
        frame->invalidate(frame->getViewSize());
}

bool AEffGUIEditor::beforeSizeChange(const CRect& newSize, const CRect&)
{
    constexpr int kLargest = std::numeric_limits<int16_t>::max();   // an ERect holds 16-bit sides
    // With rect.left at 0, a width of 32767 passes and 32768 is refused; a refusal leaves rect as
    // it was.
    if (newSize.width() <= 0 || newSize.height() <= 0 || rect.left + newSize.width() > kLargest
        || rect.top + newSize.height() > kLargest) {
        logError("Editor size %d x %d refused\n", newSize.width(), newSize.height());
        return false;
    }
    // Updated before sizeWindow, so a host that calls getRect from within that call reads the new
    // size.
    rect.right = static_cast<int16_t>(rect.left + newSize.width());
    rect.bottom = static_cast<int16_t>(rect.top + newSize.height());
    // A host that does not resize its window leaves the editor clipped there.
    if (auto* host = dynamic_cast<AudioEffectX*>(effect); host && !host->sizeWindow(newSize.width(), newSize.height()))
        logDebug("The host did not resize the editor window to %d x %d\n", newSize.width(), newSize.height());
    return true;
}
