// The main window's pages, their tabs and slides: the editor's calls,
// answered by its pages part (MainPages.h).
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainPages.h"

void Mrv2MainEditor::showPage(int32_t page)
{
    mainPages->showPage(page);
}

void Mrv2MainEditor::updateTabAreas()
{
    mainPages->updateTabAreas();
}

void Mrv2MainEditor::showMixerPage(bool rebuild)
{
    mainPages->showMixerPage(rebuild);
}

void Mrv2MainEditor::hideMixerPage(bool remove)
{
    mainPages->hideMixerPage(remove);
}

void Mrv2MainEditor::showBrowserPage()
{
    mainPages->showBrowserPage();
}

void Mrv2MainEditor::hideBrowserPage()
{
    mainPages->hideBrowserPage();
}

void Mrv2MainEditor::showSearchPage()
{
    mainPages->showSearchPage();
}

void Mrv2MainEditor::hideSearchPage()
{
    mainPages->hideSearchPage();
}

void Mrv2MainEditor::hideDrumsPage()
{
    mainPages->hideDrumsPage();
}

void Mrv2MainEditor::hideQueryPage()
{
    mainPages->hideQueryPage();
}

void Mrv2MainEditor::showDrumsUnderTapPanel(bool shown)
{
    mainPages->showDrumsUnderTapPanel(shown);
}

void Mrv2MainEditor::shrinkBrowser()
{
    mainPages->shrinkBrowser();
}

void Mrv2MainEditor::restoreBrowser()
{
    mainPages->restoreBrowser();
}

bool Mrv2MainEditor::isSliding() const
{
    return mainPages->isSliding();
}

void Mrv2MainEditor::showUserMidiPanelHidden(bool hidden)
{
    mainPages->showUserMidiPanelHidden(hidden);
}

void Mrv2MainEditor::placeUserMidiPanel(int32_t x)
{
    mainPages->placeUserMidiPanel(x);
}

void Mrv2MainEditor::setAllChannelOutputs(int32_t output)
{
    mainPages->setAllChannelOutputs(output);
}
