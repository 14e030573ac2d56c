// The main editor's calls into the groove database's progress pages and
// status covers, which DatabaseStatusViews holds.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/DatabaseStatusViews.h"
#include "gui/editor/main/EditorDatabaseViews.h"

// Methods that change or redraw something go to databaseStatus, while the getters read the plain
// values in databaseViews; both must be set before these forwards are called, as neither is
// tested.
void Mrv2MainEditor::databaseDialogRequested(int32_t mode)
{
    databaseStatus->databaseDialogRequested(mode);
}

void Mrv2MainEditor::serveInsertProgress()
{
    databaseStatus->serveInsertProgress();
}

void Mrv2MainEditor::serveScanProgress()
{
    databaseStatus->serveScanProgress();
}

int32_t Mrv2MainEditor::getDatabaseStatusCover() const
{
    // 0 is the value before covers have been made in some kind; showDatabaseCovers takes the kind.
    return databaseViews->databaseStatusCover;
}

bool Mrv2MainEditor::isDatabaseUnavailable() const
{
    return databaseViews->databaseUnavailable;
}

ModalPage* Mrv2MainEditor::getInsertProgressPage() const
{
    // The frame owns the page, so the caller must not delete it or keep the pointer past the
    // window's closing; the scan page and the three covers follow the same rule.
    return databaseViews->insertProgressPage;
}

ModalPage* Mrv2MainEditor::getScanProgressPage() const
{
    return databaseViews->scanProgressPage;
}

DatabaseDialog* Mrv2MainEditor::getBrowserCover() const
{
    return databaseViews->browserCover;
}

DatabaseDialog* Mrv2MainEditor::getSearchCover() const
{
    return databaseViews->searchCover;
}

DatabaseDialog* Mrv2MainEditor::getPlayStyleCover() const
{
    return databaseViews->playStyleCover;
}

void Mrv2MainEditor::showDatabaseCovers(int32_t kind)
{
    databaseStatus->showDatabaseCovers(kind);
}

void Mrv2MainEditor::updateDatabaseCovers()
{
    databaseStatus->updateDatabaseCovers();
}

void Mrv2MainEditor::raiseViewsOverPages()
{
    databaseStatus->raiseViewsOverPages();
}

bool Mrv2MainEditor::databaseCommand(VSTGUI::CControl* control, int32_t command)
{
    // The result is the one databaseStatus gives for this control and command; nothing is filtered
    // beforehand.
    return databaseStatus->databaseCommand(control, command);
}
