/*
 * Shows one tag as a left-aligned text button. Caption and tooltip both come from the button's own
 * copy of the tag info, so a rename has to go through setTagName, which updates all three
 * together.
 */
#include "gui/browser/SQLTagButton.h"

#include "platform/vstgui/draw/CDrawContext.h"

using namespace VSTGUI;

namespace {

constexpr int kCaptionInset = 5;   // px between the chip's edges and its name

}  // namespace

SQLTagButton::SQLTagButton(const CRect& size, CControlListener* listener, int32_t tag, const TagInfo& tagInfo,
                           CBitmap* background)
    : CTextOnOffButton(size, listener, tag, background), info(tagInfo)
{
    setText(info.name.c_str());
    setAlignment(kLeftText);
    setHorizontalMargin(kCaptionInset);
    setTooltipText(info.name.c_str());
    // Gives getSavedMouseArea a real rectangle before the first setMouseableArea call.
    savedMouseArea = getMouseableArea();
}

void SQLTagButton::draw(CDrawContext* context)
{
    if (!context) {
        CTextOnOffButton::draw(context);
        return;
    }
    // The ellipsis mode belongs to the context, which outlives this call, so the old value goes
    // back afterwards.
    const bool ellipsis = context->getEllipsisMode();
    context->setEllipsisMode(true);
    CTextOnOffButton::draw(context);
    context->setEllipsisMode(ellipsis);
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
    setTooltipText(info.name.c_str());
    setDirty();
}
