// One tag group in a column of the tag view: a collapse arrow, a header with
// the group's name and its counts of switched-on and all tags, and one
// toggle button per tag.
#pragma once

#include <string>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "database/TagGroupInfo.h"
#include "database/TagInfo.h"
#include "gui/browser/SQLTagButton.h"
#include "gui/widgets/ContextMenu.h"

class TagButtonsContainer;
class CIdMenu;
class Label;

class SQLLabel : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    static constexpr int32_t kTagButtonTag = 333;
    static constexpr int32_t kArrowTag = 340;
    static constexpr int32_t kGroupMenuTag = 341;
    static constexpr int32_t kTagMenuTag = 342;

    SQLLabel(const TagGroupInfo& group, TagButtonsContainer* container, int column, const VSTGUI::CRect& size,
             VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);

    virtual void clearSelection();
    virtual void updateHeader();
    virtual void expandTo(int height);
    virtual std::string getGroupId() const { return groupId; }
    virtual std::string getGroupName() const { return groupName; }

    void valueChanged(VSTGUI::CControl* control) override;

    // Switches the first button of the tag on and counts it, unless it is on
    // already.
    void selectTag(const std::string& tagId);
    void disableTagButton(const std::string& tagId);
    void renameTagButton(const std::string& tagId, const std::string& name);
    void addTagButton(const std::string& tagId, const std::string& name);
    void setGroupName(const std::string& name);
    // Shows only the buttons of these tags, directly under the header in
    // their display order, and shrinks the label to them.
    void showOnlyTags(const std::vector<TagInfo>& tags);
    std::vector<TagInfo> getSwitchedOnTags() const;
    std::vector<TagInfo> getSwitchedOffTags() const;

    const std::string& getHeaderText() const { return headerText; }
    int getSelectedCount() const { return selected; }
    int getTotal() const { return total; }
    int getExpandedHeight() const { return expandedHeight; }
    int getColumn() const { return column; }
    bool isGroupFactory() const { return groupIsFactory; }
    const std::vector<SQLTagButton*>& getButtons() const { return buttons; }
    VSTGUI::COnOffButton* getArrow() const { return arrow; }
    Label* getHeader() const { return header; }
    // The header's place in the label (empty before the header is made).
    VSTGUI::CRect getHeaderSize() const;
    CIdMenu* getGroupMenu() const { return groupMenu.idMenu(); }
    CIdMenu* getTagMenu() const { return tagMenu.idMenu(); }

protected:
    SQLTagButton* findButton(const std::string& tagId) const;
    void placeButton(SQLTagButton* button);
    // The group and tag menus opened at a point of the frame.
    void openGroupMenu(const VSTGUI::CPoint& inFrame);
    void openTagMenu(const VSTGUI::CPoint& inFrame);

    std::vector<TagInfo> tags;
    std::string groupId;
    std::string groupName;
    bool groupIsFactory = false;
    int column = 0;
    Label* header = nullptr;
    VSTGUI::COnOffButton* arrow = nullptr;
    int total = 0;
    int selected = 0;
    int expandedHeight = 0;
    TagButtonsContainer* container = nullptr;
    std::vector<SQLTagButton*> buttons;
    SQLTagButton* clickedButton = nullptr;
    std::string headerText;
    ContextMenu groupMenu;
    ContextMenu tagMenu;
};
