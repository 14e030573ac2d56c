#include "gui/browser/SQLTagButton.h"

using namespace VSTGUI;

SQLTagButton::SQLTagButton(const CRect& size, CControlListener* listener, int32_t tag, const TagInfo& tagInfo,
                           CBitmap* background)
    : CTextOnOffButton(size, listener, tag, background), info(tagInfo)
{
    setText(info.name.c_str());
    setAlignment(kLeftText);
    savedMouseArea = getMouseableArea();
}

void SQLTagButton::setMouseableArea(const CRect& rect)
{
    savedMouseArea = getMouseableArea();
    CTextOnOffButton::setMouseableArea(rect);
}

void SQLTagButton::setTagName(const std::string& name)
{
    info.name = name;
    setText(info.name.c_str());
    setDirty();
}
