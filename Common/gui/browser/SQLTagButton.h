// One tag of a tag-group label: a text on/off button captioned with the tag's
// name, keeping the tag and the mouse area it had before the last change.
#pragma once

#include "database/TagInfo.h"
#include "gui/widgets/SelectionButtons.h"

class SQLTagButton : public CTextOnOffButton
{
public:
    SQLTagButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, const TagInfo& info,
                 VSTGUI::CBitmap* background);

    // Keeps the current mouse area in savedMouseArea first.
    void setMouseableArea(const VSTGUI::CRect& rect) override;
    TagInfo getTagInfo() const { return info; }
    void setTagName(const std::string& name);
    // A name wider than the chip ends in "...".
    void draw(VSTGUI::CDrawContext* context) override;
    const VSTGUI::CRect& getSavedMouseArea() const { return savedMouseArea; }

    CLASS_METHODS(SQLTagButton, CTextOnOffButton)

private:
    TagInfo info;
    VSTGUI::CRect savedMouseArea;
};
