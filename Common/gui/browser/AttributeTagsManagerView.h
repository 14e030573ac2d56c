// A floating list editor of one kind of attribute value (genres; the sounds
// database also manufacturers, tools and kit pieces): a name field and a
// remove button per value, a new button under them and a close button.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/browser/TagEditListener.h"

namespace VSTGUI {
class CResizableScrollView;
}

class AttributeTagsManagerView : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    // Kinds of control, in bits 11 to 17 of a control's tag; the value's id
    // is in bits 0 to 10.
    enum ControlKind : int32_t
    {
        kNameField = 0,
        kRemoveButton = 1,
        kNewButton = 2,
        kCloseButton = 3,
    };
    static constexpr int32_t kKindShift = 11;
    static constexpr int32_t kNewTag = kNewButton << kKindShift;       // 4096
    static constexpr int32_t kCloseTag = kCloseButton << kKindShift;   // 6144

    // Placed at (left, top) of its parent with the size of "dialog_bg.png";
    // starts hidden.
    AttributeTagsManagerView(const VSTGUI::CPoint& where, VSTGUI::CFrame* frame, TagEditListener* listener,
                             int32_t kind);

    // One row per (id, name) pair in order, then the new button.
    void setValues(const std::vector<std::pair<std::string, std::string>>& values);
    void valueChanged(VSTGUI::CControl* control) override;

    // The decimal number at the start of an id text; 0 when it starts with
    // no digit.
    static int64_t integerOfId(const std::string& id);
    int32_t getKind() const { return kind; }
    VSTGUI::CResizableScrollView* getList() const { return list; }

private:
    struct Role
    {
        ControlKind control;
        int64_t id;
    };

    VSTGUI::CResizableScrollView* list = nullptr;
    TagEditListener* listener;
    int32_t kind;
    // The kind and id of each control of the list: tags of ids from 2048 on
    // collide with other controls' tags, so the handler never decodes them.
    std::map<const VSTGUI::CControl*, Role> roles;
    VSTGUI::CControl* closeButton = nullptr;
};
