// A tag-group label of the tag edit view: the group and its tags can be
// renamed in place and deleted through right-click menus, and a button under
// the tags asks for a new tag. Switching tags only counts them here; the edit
// view reads the switches when the edit ends.
#pragma once

#include <string>
#include <vector>

#include "gui/browser/SQLLabel.h"

namespace VSTGUI {
class CTextEdit;
class CKickButton;
}
class TagEditContainer;

class SQLEditLabel : public SQLLabel
{
public:
    static constexpr int32_t kNewTagTag = 344;
    static constexpr int32_t kInPlaceEditorTag = 345;

    // What the next committed text renames.
    enum class RenameTarget
    {
        group,
        tag,
    };

    SQLEditLabel(const TagGroupInfo& group, TagEditContainer* container, int column, const VSTGUI::CRect& size,
                 VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);

    void clearSelection() override;
    // The label holds the tags down to height and the new-tag button under
    // them.
    void expandTo(int height) override;
    void valueChanged(VSTGUI::CControl* control) override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    void startInPlaceEdit();
    void commitRename(const std::string& text);
    void setFactoryEditable(bool editable) { protectFactory = !editable; }

    const std::vector<SQLTagButton*>& getTouchedButtons() const { return touchedButtons; }
    VSTGUI::CTextEdit* getInPlaceEditor() const { return inPlaceEditor; }
    VSTGUI::CKickButton* getNewTagButton() const { return newTagButton; }
    SQLTagButton* getClickedButton() const { return clickedButton; }
    RenameTarget getRenameTarget() const { return renameTarget; }
    bool isFactoryProtected() const { return protectFactory; }

    CLASS_METHODS_NOCOPY(SQLEditLabel, SQLLabel)

private:
    void collapseToHeader();

    TagEditContainer* editContainer;
    std::vector<SQLTagButton*> touchedButtons;
    VSTGUI::CTextEdit* inPlaceEditor = nullptr;
    RenameTarget renameTarget = RenameTarget::group;
    VSTGUI::CKickButton* newTagButton = nullptr;
    bool protectFactory = false;
    // Set by startInPlaceEdit: tells a right click whether its menu choice
    // opened the editor.
    bool editorOpened = false;
};
