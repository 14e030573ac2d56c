// The main editor's calls into the browser page's lists and their
// information strip, which BrowserListLayout holds; the editor stays the
// listener of the slides that move them.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/BrowserListLayout.h"

void Mrv2MainEditor::showBrowserInfo(bool animate)
{
    browserLists->showBrowserInfo(animate);
}

void Mrv2MainEditor::serveBrowserInfo()
{
    browserLists->serveBrowserInfo();
}

void Mrv2MainEditor::animationTicked(VSTGUI::CView* view, const char*, float)
{
    browserLists->animationTicked(view);
}

void Mrv2MainEditor::animationStarted(VSTGUI::CView* view, const char*)
{
    browserLists->animationStarted(view);
}

void Mrv2MainEditor::animationFinished(VSTGUI::CView* view, const char*, bool)
{
    browserLists->animationFinished(view);
}
