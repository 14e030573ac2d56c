// The control of the editor's open modal page that carries a tag (its
// buttons, its fields), for the tests that press them as a user does.
#pragma once

#include <cstdint>

#include "gui/editor/EditorBase.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CViewContainer.h"

namespace editortest {

// Null without a modal page or without such a control among its views.
inline VSTGUI::CControl* modalPageControl(const EditorBase35& editor, int32_t tag)
{
    auto* box = dynamic_cast<VSTGUI::CViewContainer*>(editor.getModalView());
    for (int32_t i = 0; box && i < box->getNbViews(); ++i)
        if (auto* control = dynamic_cast<VSTGUI::CControl*>(box->getView(i)); control && control->getTag() == tag)
            return control;
    return nullptr;
}

}  // namespace editortest
