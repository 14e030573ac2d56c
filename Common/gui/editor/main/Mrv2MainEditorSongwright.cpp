// The main editor's Songwright area: opened and closed by the Songwright
// button, the panel at the song area's top while open.
#include "Mrv2MainEditor.h"

#include "CControl.h"
#include "CViewContainer.h"
#include "EditorSongwrightLink.h"
#include "SongwrightGUI.h"

using namespace VSTGUI;

void Mrv2MainEditor::showSongwrightArea(bool show)
{
    songwrightOpen = show;
    if (CViewContainer* area = songArea.songwrightPanel) {
        const CRect place = show ? arrangerRect : arrangerRectClosed;
        area->setViewSize(place);
        area->setMouseableArea(place);
        area->invalid();
    }
    if (SongwrightGUI* panel = songwright ? songwright->getPanel() : nullptr)
        panel->setExpanded(show);
    if (CControl* button = songArea.songwrightButton) {
        button->setValue(show ? 1.f : 0.f);
        button->invalid();
    }
}
