// The editor's entry calls of the library browser page's row, history,
// info bar, user MIDI panel and menus, which LibraryBrowserPage answers, and
// the page's rules for column widths and the velocity slider.
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/main/LibraryBrowserPage.h"

using namespace VSTGUI;

int32_t Mrv2MainEditor::wholeColumnWidth(int32_t area, int32_t column)
{
    return column > 0 ? area / column * column : area;
}

int32_t Mrv2MainEditor::velocityOffsetOf(float sliderValue)
{
    return int32_t(sliderValue * 254.f - 127.f);
}

float Mrv2MainEditor::velocitySliderValueOf(int32_t offset)
{
    return float(offset + 127) / 254.f;
}

int32_t Mrv2MainEditor::stretchMenuId(double factor)
{
    return LibraryBrowserPage::stretchMenuId(factor);
}

double Mrv2MainEditor::stretchFactorOfId(int32_t id)
{
    return LibraryBrowserPage::stretchFactorOfId(id);
}

bool Mrv2MainEditor::isContextPress(int32_t buttons)
{
    return LibraryBrowserPage::isContextPress(buttons);
}

void Mrv2MainEditor::buildBrowserPageViews(BitmapCache& cache)
{
    libraryPage->buildBrowserPageViews(cache);
}

void Mrv2MainEditor::raiseConvenienceButtons()
{
    libraryPage->raiseConvenienceButtons();
}

void Mrv2MainEditor::placeUserMidiPanelViews()
{
    libraryPage->placeUserMidiPanelViews();
}

void Mrv2MainEditor::updateHistoryButtons()
{
    libraryPage->updateHistoryButtons();
}

void Mrv2MainEditor::browserCommand(CControl* control, int32_t command, float value)
{
    libraryPage->browserCommand(control, command, value);
}

void Mrv2MainEditor::userFolderMenuChosen(int32_t id)
{
    libraryPage->userFolderMenuChosen(id);
}
