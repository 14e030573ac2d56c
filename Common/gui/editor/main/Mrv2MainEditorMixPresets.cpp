// The mixer's strips' second inputs: the editor's call, answered by its
// pages part (MainPages.h), which holds the mixer page's view.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainPages.h"

bool Mrv2MainEditor::setSecondInputBypass(int32_t strip, float value)
{
    return mainPages->setSecondInputBypass(strip, value);
}
