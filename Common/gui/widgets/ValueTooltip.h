// Where value controls show their value text while they turn: the editor's
// floating tooltip above a view.
#pragma once

namespace VSTGUI {
class CView;
class CViewContainer;
}

class ValueTooltip
{
public:
    // Shows text above view, kept inside container (the frame when null).
    virtual void showTooltipAtView(VSTGUI::CView* view, const char* text, VSTGUI::CViewContainer* container) = 0;

protected:
    ~ValueTooltip() = default;
};
