// The editor's entry calls and list reports of the groove browser, which
// GrooveBrowserActions answers, and what the browser page's lists are.
#include "gui/editor/main/Mrv2MainEditor.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"

using namespace VSTGUI;

// Hands the groove browser's calls and list events to grooveActions, and answers a few questions
// directly from session, transfer and sharedImages. The page geometry builds up in steps:
// pageRoomAboveSongArea gives the room, and browserListsBottom keeps a list's bottom edge inside
// it. The forwarding calls do not test grooveActions, so it must be set before a list reports an
// event.
MRV2FileSelector* Mrv2MainEditor::getLibraryBrowser() const
{
    return dynamic_cast<MRV2FileSelector*>(session->libraryBrowser);
}

// Null when the session holds no such view or one of another type, so a caller has to test the
// result.
MRV2FileSelector* Mrv2MainEditor::getUserFileList() const
{
    return dynamic_cast<MRV2FileSelector*>(session->userFileSelector);
}

// The reference points into the transfer state, which must exist at the call and outlive the use
// of the list.
const std::vector<std::pair<std::string, std::string>>& Mrv2MainEditor::getInstalledMidiLibraries() const
{
    return transfer->installedMidiLibraries;
}

// The remainder is cut off: with rows of 20, an area of 105 gives 100. An area smaller than one
// row comes back unchanged, so 15 stays 15 and does not become 0.
int32_t Mrv2MainEditor::libraryColumnHeight(int32_t area)
{
    // Whole rows: the lists end on a row's edge, not through a row.
    return area >= kLibraryRowHeight ? area - area % kLibraryRowHeight : area;
}

void Mrv2MainEditor::rebuildBrowser(PathTree* node)
{
    grooveActions->rebuildBrowser(node);
}

void Mrv2MainEditor::fitLibraryBrowser()
{
    grooveActions->fitLibraryBrowser();
}

int32_t Mrv2MainEditor::libraryColumnsHeight() const
{
    return grooveActions->libraryColumnsHeight();
}

int32_t Mrv2MainEditor::pageRoomAboveSongArea() const
{
    // The browser and search pages rest at the same top.
    return SongArea::kArrangerTop - sharedImages->browserRectFull.top;
}

// Takes the smaller of the wanted bottom and the room less the gap. With a room of 400 and a gap
// of 10, a bottom of 500 becomes 390 while 300 stays 300.
int32_t Mrv2MainEditor::browserListsBottom(int32_t bottom) const
{
    return std::min(bottom, pageRoomAboveSongArea() - kBrowserListGap);
}

bool Mrv2MainEditor::resizeRequest(int32_t extra, int32_t kind)
{
    return grooveActions->resizeRequest(extra, kind);
}

void Mrv2MainEditor::fitLibraryBrowserContent()
{
    grooveActions->fitLibraryBrowserContent();
}

void Mrv2MainEditor::detachBrowserLists()
{
    grooveActions->detachBrowserLists();
}

void Mrv2MainEditor::applyPreviewTempo()
{
    grooveActions->applyPreviewTempo();
}

bool Mrv2MainEditor::isPreviewPlaying()
{
    return grooveActions->isPreviewPlaying();
}

// The source is compared first, so a loop still held while another source is active does not
// count. The transfer state is tested before its loop is read, so a missing one answers false.
bool Mrv2MainEditor::hasOwnPreviewGroove()
{
    return session->activeGrooveSource == kUserFilesSource && transfer && transfer->userFilePreviewLoop;
}

void Mrv2MainEditor::setActiveGrooveSource(int32_t source)
{
    grooveActions->setActiveGrooveSource(source);
}

void Mrv2MainEditor::selectionChanged(int32_t kind)
{
    grooveActions->selectionChanged(kind);
}

void Mrv2MainEditor::showLoopInfo()
{
    grooveActions->showLoopInfo();
}

void Mrv2MainEditor::fileClicked(int32_t activation, FileSelectorBase* selector, int32_t kind)
{
    grooveActions->fileClicked(activation, selector, kind);
}

void Mrv2MainEditor::prepareLoop(MidiLoop& target)
{
    grooveActions->prepareLoop(target);
}

void Mrv2MainEditor::rowMouseMoved(const CPoint& where, CButtonState buttons, int32_t kind)
{
    grooveActions->rowMouseMoved(where, buttons, kind);
}

void Mrv2MainEditor::rowMouseReleased(const CPoint& where, CButtonState buttons, int32_t kind)
{
    grooveActions->rowMouseReleased(where, buttons, kind);
}

void Mrv2MainEditor::rowMousePressed(const CPoint& where, CButtonState buttons, int32_t kind, FSEntry* entry)
{
    grooveActions->rowMousePressed(where, buttons, kind, entry);
}

void Mrv2MainEditor::listChanged(int32_t kind)
{
    grooveActions->listChanged(kind);
}

RemoveFileDialog* Mrv2MainEditor::removeConfirmation(int32_t tag) const
{
    return grooveActions->removeConfirmation(tag);
}

void Mrv2MainEditor::showRemoveConfirmation(const CPoint& where, int32_t tag)
{
    grooveActions->showRemoveConfirmation(where, tag);
}

CMouseEventResult Mrv2MainEditor::onMouseDown(CFrame* pressed, const CPoint& where, const CButtonState& buttons)
{
    return grooveActions->onMouseDown(pressed, where, buttons);
}
