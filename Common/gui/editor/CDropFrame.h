// The frame of the editor window: drops that no view takes go to the
// editor's drop listener, and its hover tooltips are tooltip labels in the
// frame's tooltip looks.
#pragma once

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CFrame.h"

class GlobalDropListener;

class CDropFrame : public VSTGUI::CFrame
{
public:
    static constexpr int kTooltipHeight = 16;   // px
    static constexpr int kBelowPointer = 20;    // px between the pointer and the label's top

    CDropFrame(const VSTGUI::CRect& size, void* systemWindow, VSTGUI::VSTGUIEditorInterface* editor);
    ~CDropFrame() override;

    void setDropListener(GlobalDropListener* listener) { dropListener = listener; }
    GlobalDropListener* getDropListener() const { return dropListener; }

    bool onDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragLeave(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;

    VSTGUI::CView* createTooltipLabel(const std::string& text, const VSTGUI::CPoint& where) override;

    // The tooltip looks (colours with alpha 0 leave the label's own).
    void setTooltipBitmap(VSTGUI::CBitmap* bitmap);
    VSTGUI::CBitmap* getTooltipBitmap() const { return tooltipBitmap; }
    void setTooltipTextColor(const VSTGUI::CColor& color) { tooltipTextColor = color; }
    VSTGUI::CColor getTooltipTextColor() const { return tooltipTextColor; }
    void setTooltipBackColor(const VSTGUI::CColor& color) { tooltipBackColor = color; }
    VSTGUI::CColor getTooltipBackColor() const { return tooltipBackColor; }

    CLASS_METHODS_NOCOPY(CDropFrame, CFrame)

private:
    GlobalDropListener* dropListener = nullptr;   // not owned
    VSTGUI::CBitmap* tooltipBitmap = nullptr;     // retained
    VSTGUI::CColor tooltipTextColor = VSTGUI::colorFromWord(0xff000000);
    VSTGUI::CColor tooltipBackColor = VSTGUI::colorFromWord(0xffbbffff);
};
