/*
 * Puts the registered view tree "kit" into a host window and records openings, closings and
 * control changes in the report given to the constructor, which must outlive the editor. The
 * constructor takes only the tree's size; open() acquires the X11 backend, makes the frame and
 * builds the tree into it, and close() takes this down again. A non-null frame marks the editor as
 * open.
 */
#include "tests/platform/vst2/plugin/TestSynthEditor.h"

#include <cstring>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "foundation/Log.h"
#include "platform/vst2/VstStrings.h"
#include "tools/guiview/trees/ViewTreeRegistry.h"
#include "platform/vstgui/x11/X11Backend.h"

using namespace VSTGUI;

namespace {
constexpr const char* kTree = "kit";
}

TestSynthEditor::TestSynthEditor(AudioEffect* effect, TestSynthReport& report) : AEffGUIEditor(effect), report(report)
{
    const guiview::ViewTree* tree = guiview::findViewTree(kTree);
    rect.top = rect.left = 0;
    rect.right = static_cast<int16_t>(tree ? tree->size.width() : 0);
    rect.bottom = static_cast<int16_t>(tree ? tree->size.height() : 0);
}

TestSynthEditor::~TestSynthEditor()
{
    // An editor that was already closed returns early from close(), so editorCloses isn't counted
    // twice.
    close();
}

bool TestSynthEditor::open(void* ptr)
{
    const guiview::ViewTree* tree = guiview::findViewTree(kTree);
    if (!ptr || !tree)
        return false;
    if (frame)
        return true;
    backend = X11::Backend::acquire();
    auto* newFrame = new CFrame(tree->size, ptr, this);
    // A frame without a backend is released before it's handed to setFrame(), so the editor still
    // counts as closed and a later open() starts afresh.
    if (!X11::Backend::of(newFrame)) {
        newFrame->forget();
        backend.reset();
        return false;
    }
    AEffGUIEditor::open(ptr);
    tree->build(newFrame, this);
    setFrame(newFrame);
    ++report.editorOpens;
    return true;
}

void TestSynthEditor::close()
{
    if (!frame)
        return;
    AEffGUIEditor::close();
    backend.reset();
    ++report.editorCloses;
}

bool TestSynthEditor::resize(int32_t width, int32_t height)
{
    return frame && frame->setSize(width, height);
}

void TestSynthEditor::valueChanged(CControl* control)
{
    ++report.editorChanges;
    report.editorTag = control->getTag();
    report.editorValue = control->getValue();
    const auto* field = dynamic_cast<CTextEdit*>(control);
    // The limit is 63 for the 64-byte field, which leaves room for a terminator.
    vstStrncpy(report.editorText, field ? field->getText() : "", sizeof(report.editorText) - 1);
}
