// The tag edit view: one tag group per column with editing labels, a
// new-group button in every column without a group, the priority, genre and
// auto-tag controls of the selected grooves, OK and Cancel, and the genre
// manager. Every change goes to the TagEditListener, the owner, which changes
// the database and fills the view again.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/browser/AttributeTagsManagerView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/browser/TagButtonsContainer.h"
#include "gui/browser/TagEditListener.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/MenuEntry.h"

namespace VSTGUI {
class COnOffButton;
class CKickButton;
}
class SQLEditLabel;
class CIdMenu;

class TagEditContainer : public TagButtonsContainer
{
public:
    static constexpr int32_t kOkTag = 338;
    static constexpr int32_t kCancelTag = 339;
    static constexpr int32_t kNewGroupTag = 343;   // + 2048 x column
    static constexpr int32_t kPriorityTag = 347;
    static constexpr int32_t kAutoTagTag = 348;
    static constexpr int32_t kGenreMenuTag = 349;
    // The menu entries that are no attribute value.
    static constexpr int32_t kNoChangeId = -1;
    static constexpr int32_t kManageId = 666;
    // The bits of a control's tag that name its command; the bits above
    // number the column of a new-group button.
    static constexpr int32_t kCommandMask = 2047;
    static constexpr int32_t kColumnShift = 11;

    using AttributeValues = std::vector<std::pair<std::string, std::string>>;

    TagEditContainer(TagEditListener* listener, int columnCount, const VSTGUI::CRect& size, VSTGUI::CFrame* frame,
                     VSTGUI::CBitmap* background);

    void clearColumn(int column) override;
    void addGroupLabel(int column, const TagGroupInfo& group) override;
    // The column's new-group button shown under its labels (where the next
    // group goes once every column holds one).
    void showNewGroupButton(int column);
    void relayoutColumn(int column) override;
    SQLLabel* createLabel(const TagGroupInfo& group, int column, const VSTGUI::CRect& size, VSTGUI::CFrame* frame,
                          VSTGUI::CBitmap* background) override;
    void valueChanged(VSTGUI::CControl* control) override;

    virtual void setGenres(const AttributeValues& genres);
    virtual std::string getGenreId() const;

    // Every label shows exactly these tags switched on.
    void showTagState(const std::vector<std::string>& tagIds);
    void setPriorityText(const std::string& text);
    void selectGenre(const std::string& id);
    // Empty while the field still shows what the view was filled with.
    std::string getPriorityText() const;
    bool isAutoTagOn() const;
    std::vector<std::string> getCheckedTagIds() const;
    std::vector<std::string> getUncheckedTagIds() const;
    void newTagInGroup(const std::string& groupId);
    void protectAllFactoryTags();

    TagEditListener* getListener() const { return listener; }
    void setPendingTagId(const std::string& id) { pendingTagId = id; }
    void setPendingGroupId(const std::string& id) { pendingGroupId = id; }
    const std::string& getPendingTagId() const { return pendingTagId; }
    const std::string& getPendingGroupId() const { return pendingGroupId; }
    VSTGUI::CKickButton* getNewGroupButton(int column) const { return newGroupButtons[static_cast<size_t>(column)]; }
    VSTGUI::CTextEdit* getPriorityEdit() const { return priorityEdit; }
    CIdMenu* getGenreMenu() const { return genreMenu.idMenu(); }
    VSTGUI::COnOffButton* getAutoTagButton() const { return autoTagButton; }
    AttributeTagsManagerView* getAttributeManager() const { return attributeManager; }
    VSTGUI::CKickButton* getOkButton() const { return okButton; }
    VSTGUI::CKickButton* getCancelButton() const { return cancelButton; }
    SQLEditLabel* findEditLabel(const std::string& groupId) const;

    // The signed decimal number at the start of an id text; fallback when it
    // starts with none.
    static int32_t leadingInteger(const std::string& text, int32_t fallback);

protected:
    // The entries of an attribute menu: the first ones given, the values, a
    // separator and the manage entry, in place of the menu's entries.
    static void refillAttributeMenu(const ChoiceMenu& menu, const AttributeValues& values, const char* manageTitle,
                                    std::vector<MenuEntry> entries = {});
    // An attribute menu in white on black at the place, added to the strip;
    // the field images, when given, are its ground closed and open.
    ChoiceMenu addAttributeMenu(const VSTGUI::CRect& place, int32_t tag, VSTGUI::CBitmap* field = nullptr,
                                VSTGUI::CBitmap* fieldOpen = nullptr);
    // The attribute menu's entry of the id text made current; the entry of
    // fallback when the text starts with no number.
    static void selectAttributeById(const ChoiceMenu& menu, const std::string& id, int32_t fallback);
    // The id text of the chosen attribute: empty for the manage entry and for
    // ids below lowestId, which stand for none.
    static std::string chosenAttributeId(const ChoiceMenu& menu, int32_t lowestId);
    static void showManager(AttributeTagsManagerView* manager);
    std::vector<std::string> tagIdsOf(bool switchedOn) const;

    TagEditListener* listener;
    std::vector<VSTGUI::CKickButton*> newGroupButtons;
    std::string pendingTagId;
    std::string pendingGroupId;
    VSTGUI::CTextEdit* priorityEdit = nullptr;
    ChoiceMenu genreMenu;
    VSTGUI::COnOffButton* autoTagButton = nullptr;
    std::string initialPriority;
    AttributeTagsManagerView* attributeManager = nullptr;
    VSTGUI::CKickButton* okButton = nullptr;
    VSTGUI::CKickButton* cancelButton = nullptr;
};
