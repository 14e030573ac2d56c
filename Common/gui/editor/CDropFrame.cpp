/*
 * Hands drag events to CFrame first and then to the drop listener, if one is set, and builds the
 * tooltip labels. The listener gets a drop only when CFrame did not take it, but hears of every
 * enter and move; a leave is not passed to it.
 */
#include "gui/editor/CDropFrame.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/GlobalDropListener.h"
#include "gui/editor/OttTextLabel.h"

using namespace VSTGUI;

CDropFrame::CDropFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor)
    : CFrame(size, systemWindow, editor)
{
}

CDropFrame::~CDropFrame()
{
    // Gives up the reference to the retained bitmap.
    setTooltipBitmap(nullptr);
}

void CDropFrame::setTooltipBitmap(CBitmap* bitmap)
{
    replaceShared(tooltipBitmap, bitmap);
}

bool CDropFrame::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (CFrame::onDrop(drag, where))
        return true;
    return dropListener && dropListener->onGlobalDrop(drag, where);
}

void CDropFrame::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    setCursor(kCursorDefault);
    CFrame::onDragEnter(drag, where);
    if (dropListener)
        dropListener->onGlobalDragEnter(drag, where);
}

void CDropFrame::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    setCursor(kCursorDefault);
    CFrame::onDragLeave(drag, where);
}

void CDropFrame::onDragMove(CDragContainer* drag, const CPoint& where)
{
    CFrame::onDragMove(drag, where);
    if (dropListener)
        dropListener->onGlobalDragMove(drag, where);
}

CView* CDropFrame::createTooltipLabel(const std::string& text, const CPoint& where)
{
    const int height = size.height();
    const int width = size.width();
    // In a frame 600 high, a pointer at y 590 would put the label's end at 626, so it goes above
    // the pointer, at 574. A top above the frame is replaced by the middle, 292.
    int top = where.y + kBelowPointer;
    if (top < 0)
        top = (height - kTooltipHeight) / 2;
    else if (height < where.y + kBelowPointer + kTooltipHeight)
        top = where.y - kTooltipHeight;
    const size_t first = text.find_first_not_of(' ');
    // Empty text or text of spaces alone gets no label, so callers must expect null.
    if (first == std::string::npos)
        return nullptr;
    // For "  ab " the first and last characters are at 2 and 3, which gives a length of 2.
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    auto* label = new OttTextLabel(where.x, CRect(0, top, width, top + kTooltipHeight), trimmed.c_str(),
                                   tooltipBitmap, 0, false);
    if (tooltipBackColor.alpha != 0)
        label->setBackColor(tooltipBackColor);
    if (tooltipTextColor.alpha != 0) {
        label->setFontColor(tooltipTextColor);
        label->setFrameColor(tooltipTextColor);
    }
    return label;
}
