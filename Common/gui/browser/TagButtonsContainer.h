// The tag view: tag-group labels in columns inside a vertical scroll view.
// Switching a tag on or off is reported to the tag listener, the tag model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/TagGroupInfo.h"
#include "database/TagInfo.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "provider/TagButtonsView.h"

namespace VSTGUI {
class CBitmap;
class CScrollView;
}
class SQLLabel;
class LSScrollbarDrawer;

class TagButtonsContainer : public VSTGUI::CViewContainer, public VSTGUI::CControlListener, public TagButtonsView
{
public:
    // The scroll view's style value and scroll bar width (pixels).
    static constexpr int32_t kScrollStyle = 28;
    static constexpr int32_t kScrollbarWidth = 8;

    TagButtonsContainer(int columnCount, const VSTGUI::CRect& size, int scrollHeight, VSTGUI::CFrame* frame,
                        VSTGUI::CBitmap* background);
    // Out of line: the scroll bar drawer is only declared here.
    ~TagButtonsContainer() override;

    // TagButtonsView
    int getColumnCount() const override { return columnCount; }
    void clearColumn(int column) override;
    void addGroupLabel(int column, const TagGroupInfo& group) override;
    void relayoutColumn(int column) override;
    bool selectTagInGroup(const std::string& groupId, const std::string& tagId) override;
    void renameTagInGroup(const std::string& groupId, const std::string& tagId, const std::string& name) override;
    void hideAllLabels() override;
    void showGroupTags(const std::string& groupId, const std::vector<TagInfo>& tags) override;
    void setTagListener(TagListener* listener) override { tagListener = listener; }

    virtual SQLLabel* createLabel(const TagGroupInfo& group, int column, const VSTGUI::CRect& size,
                                  VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);
    void valueChanged(VSTGUI::CControl*) override {}

    SQLLabel* findLabel(const std::string& groupId) const;
    // Grows the scroll content to hold the column (never shrinks it) and
    // makes the column that high.
    void fitColumn(int column, int height);
    void addTagToGroup(const std::string& groupId, const std::string& tagId, const std::string& name);
    void renameGroupLabel(const std::string& groupId, const std::string& name);
    void clearAllSelections();
    void reportTagSwitched(const std::string& groupId, const TagInfo& tag, bool switchedOn);
    void reportTagNameSwitched(const std::string& name, bool switchedOn);

    TagListener* getTagListener() const { return tagListener; }
    VSTGUI::CScrollView* getScrollView() const { return scrollView; }
    VSTGUI::CViewContainer* getColumnView(int column) const { return columns[static_cast<size_t>(column)]; }
    const std::vector<SQLLabel*>& getLabels(int column) const { return labels[static_cast<size_t>(column)]; }

protected:
    bool isColumn(int column) const { return column >= 0 && column < columnCount; }

    std::vector<VSTGUI::CViewContainer*> columns;
    std::vector<std::vector<SQLLabel*>> labels;
    VSTGUI::CScrollView* scrollView = nullptr;
    std::unique_ptr<LSScrollbarDrawer> scrollDrawer;   // the designed bar, drawn only with something to scroll
    int columnCount = 0;
    TagListener* tagListener = nullptr;
};
