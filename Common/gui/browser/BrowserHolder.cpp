#include "gui/browser/BrowserHolder.h"

using namespace VSTGUI;

namespace {

CRect heldRect(const CRect& holder)
{
    return CRect(0, 0, holder.getWidth(), holder.getHeight());
}

}  // namespace

BrowserHolder::BrowserHolder(const CRect& size, CFrame* frame, CView* view)
    : CViewContainer(size, frame), heldView(view)
{
    setMouseableArea(size);
    if (heldView != nullptr)
    {
        heldView->setViewSize(heldRect(size), false);
        heldView->setMouseableArea(heldRect(size));
        addView(heldView);
    }
}

BrowserHolder::~BrowserHolder()
{
    for (CBaseObject*& decoration : decorations)
    {
        if (decoration != nullptr)
            decoration->forget();
        decoration = nullptr;
    }
}

void BrowserHolder::setDecorations(CBaseObject* first, CBaseObject* second)
{
    decorations[0] = first;
    decorations[1] = second;
}

void BrowserHolder::setHolderRect(const CRect& rect)
{
    const CRect old = getViewSize();
    CViewContainer::setViewSize(rect, false);
    setMouseableArea(rect);
    if (heldView != nullptr)
    {
        heldView->setViewSize(heldRect(rect), false);
        heldView->setMouseableArea(heldRect(rect));
    }
    if (isVisible())
    {
        if (CViewContainer* parent = getParentView())
        {
            CRect both = old;
            both.unite(rect);
            parent->invalidRect(both);
        }
    }
}
