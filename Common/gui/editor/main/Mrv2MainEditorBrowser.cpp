// The browser and search pages, the user MIDI panel, the grooves carried
// in, out and across the window, and the window's small services, as the
// views, the dispatcher, the provider's bridge and the tests reach them: each
// a one-line forward into the part that holds them, grouped by that part.
// GUI thread only.
#include "gui/editor/main/Mrv2MainEditor.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/editor/main/BrowserCommands.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/EditorGrooveViews.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorUserMidiRows.h"
#include "gui/editor/main/FileDrops.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/editor/main/SearchPageEntry.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/TransferState.h"
#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/main/UserMidiPanelHost.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/browser/PreviewSettings.h"
#include "midi/MidiLoop.h"

using namespace VSTGUI;

// --- the library browser page (LibraryBrowserPage) and its rules for the
// stretch menu and the velocity slider

int32_t Mrv2MainEditor::velocityOffsetOf(float sliderValue)
{
    return LibraryBrowserPage::velocityOffsetOf(sliderValue);
}

float Mrv2MainEditor::velocitySliderValueOf(int32_t offset)
{
    return LibraryBrowserPage::velocitySliderValueOf(offset);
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

// --- the groove browser's actions (GrooveBrowserActions) and the lists of the
// browser page (the session's and the transfers' parts hold them)

MRV2FileSelector* Mrv2MainEditor::getLibraryBrowser() const
{
    return dynamic_cast<MRV2FileSelector*>(session->libraryBrowser);
}

MRV2FileSelector* Mrv2MainEditor::getUserFileList() const
{
    return dynamic_cast<MRV2FileSelector*>(session->userFileSelector);
}

const std::vector<std::pair<std::string, std::string>>& Mrv2MainEditor::getInstalledMidiLibraries() const
{
    return transfer->installedMidiLibraries;
}

void Mrv2MainEditor::rebuildBrowser(PathTree* node)
{
    grooveActions->rebuildBrowser(node);
}

void Mrv2MainEditor::fitLibraryBrowser()
{
    grooveActions->fitLibraryBrowser();
}

int32_t Mrv2MainEditor::pageRoomAboveSongArea() const
{
    // The browser and search pages rest at the same top.
    return SongArea::kArrangerTop - sharedImages->browserRectFull.top;
}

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

// --- the groove browser's menus, dialogs and covers (BrowserCommands), and the
// groove database's provider

SQLMidiDataProvider* Mrv2MainEditor::grooveProvider() const
{
    return services->grooveProvider();
}

bool Mrv2MainEditor::browserMenuCommand(CControl* control, int32_t command, float value)
{
    return browserCommands->browserMenuCommand(control, command, value);
}

void Mrv2MainEditor::databaseMenuChosen(int32_t id)
{
    browserCommands->databaseMenuChosen(id);
}

void Mrv2MainEditor::serveDatabaseRebuild()
{
    browserCommands->serveDatabaseRebuild();
}

// --- the groove browser panel on the search page, the preview settings and the
// settings window (EditorGrooveViews, made with the editor's answers to it)

std::unique_ptr<EditorGrooveViews> makeEditorGrooveViews(Mrv2MainEditor& editor)
{
    // A local class of the editor's friend has the editor's own access: its
    // frame, its groove layer's stretch and its later-made parts answer.
    class Host final : public EditorGrooveViews::Host
    {
    public:
        explicit Host(Mrv2MainEditor& editor) : editor(editor) {}
        InstrumentSongLink* songLink() override { return editor.songLink; }
        InstrumentSettings* instrumentSettings() override { return editor.settings; }
        CFrame* frame() override { return editor.frame; }
        bool isBuilt() override { return editor.isBuilt(); }
        int32_t pageRoomAboveSongArea() override { return editor.pageRoomAboveSongArea(); }
        std::unique_ptr<EditorGrooveServices> makeGrooveServices(EditorProviderBridge* bridge,
                                                                 SQLMidiDataProvider* provider) override
        {
            Mrv2MainEditor& e = editor;
            return std::make_unique<EditorGrooveServices>(
                EditorGrooveServices::Window{e, e.songLayer, e.songLink, e.midiPaths, e.portablePaths, *e.session,
                                             *e.pageViews, *e.services, *e.updateState, *e.savedState, *e.transfer,
                                             e.songAreaViews(), e.previewTempoFactor, *e.grooveViews, *e.groovePaths,
                                             *e.grooveActions, *e.transportPart, *e.grooveDrop, *e.hostDrag,
                                             *e.userMidi, *e.searchEntry, *e.databaseStatus, *e.viewBuilder,
                                             Mrv2MainEditor::kTagRemoveConfirmed,
                                             Mrv2MainEditor::kTagRemoveCancelled,
                                             [&e](const char* text) { e.showAlert(text); },
                                             [&e] { e.editTagsOfSelection(false); }},
                bridge, provider);
        }
        void setStretch(double factor) override { editor.setStretch(factor); }
        void restartUserMidiPreview(bool start) override { editor.restartUserMidiPreview(start); }
        bool isPreviewPlaying() override { return editor.isPreviewPlaying(); }
        MRV2FileSelector* libraryBrowser() override { return editor.getLibraryBrowser(); }
        MRV2FileSelector* userFileList() override { return editor.getUserFileList(); }
        void showBrowserInfo(bool animate) override { editor.showBrowserInfo(animate); }
        int32_t orgTempoPreview() override { return editor.getOrgTempoPreview(); }
        TransferState* transferState() override { return editor.transfer.get(); }

    private:
        Mrv2MainEditor& editor;
    };
    return std::make_unique<EditorGrooveViews>(std::make_unique<Host>(editor), *editor.pageViews, *editor.databaseViews,
                                               *editor.updateState, *editor.services, *editor.sharedImages,
                                               *editor.session, editor.previewTempoFactor, editor.grooveServices,
                                               editor.grooveDataSource);
}

void Mrv2MainEditor::buildGroovePanel()
{
    grooveViews->buildGroovePanel();
}
void Mrv2MainEditor::fitGroovePanel()
{
    grooveViews->fitGroovePanel();
}
void Mrv2MainEditor::updateGroovePanel()
{
    grooveViews->updateGroovePanel();
}
void Mrv2MainEditor::forgetGrooveViews()
{
    grooveViews->forgetGrooveViews();
}
void Mrv2MainEditor::requestSettings(int32_t tab)
{
    grooveViews->requestSettings(tab);
}
bool Mrv2MainEditor::settingsCommand(CControl* control, int32_t command)
{
    return grooveViews->settingsCommand(control, command);
}
void Mrv2MainEditor::serveSettingsWindow()
{
    grooveViews->serveSettingsWindow();
}
PreviewSettings Mrv2MainEditor::previewSettings()
{
    return grooveViews->previewSettings();
}
void Mrv2MainEditor::applyPreviewStretch(double factor)
{
    grooveViews->applyPreviewStretch(factor);
}
void Mrv2MainEditor::updatePreviewInfo()
{
    grooveViews->updatePreviewInfo();
}

// --- the search page's question and the query page (SearchPageEntry)

ModalPage* Mrv2MainEditor::askToAddMountsToSearch(bool ask)
{
    return searchEntry->askToAddMountsToSearch(ask);
}

void Mrv2MainEditor::answerMountsQuestion(bool openSettings)
{
    searchEntry->answerMountsQuestion(openSettings);
}

CustomQueryText Mrv2MainEditor::readCustomQuery(const std::string& path)
{
    return SearchPageEntry::readCustomQuery(path);
}

CustomQueryResult Mrv2MainEditor::runCustomQuery()
{
    return searchEntry->runCustomQuery();
}

void Mrv2MainEditor::buildQueryPage()
{
    searchEntry->buildQueryPage();
}

// --- the user MIDI panel (UserMidiPanel, made with the editor's answers to it,
// UserMidiPanelHost): the user library folders, their files, list and tree,
// and the grooves written into them

std::string Mrv2MainEditor::mountsFolder()
{
    return UserMidiPanel::mountsFolder();
}

void Mrv2MainEditor::loadMounts()
{
    userMidiPart().loadMounts();
}

void Mrv2MainEditor::addUserLibraryPath()
{
    userMidiPart().addUserLibraryPath();
}

bool Mrv2MainEditor::addUserLibraryPath(std::string chosen)
{
    return userMidiPart().addUserLibraryPath(std::move(chosen));
}

bool Mrv2MainEditor::addUserFolder(const std::string& path)
{
    return userMidiPart().addUserFolder(path);
}

bool Mrv2MainEditor::isMountedPath(const std::string& path) const
{
    return userMidiPart().isMountedPath(path);
}

// A removed mount leaves the browser's rows to rebuild; an unknown name changes nothing.
void Mrv2MainEditor::removeUserMount(const std::string& name)
{
    transfer->browserRebuildPending |= groovePaths->removeUserMount(name);
}

int Mrv2MainEditor::exportLibraryDatabases(GrooveLibraryExport& userDatabase)
{
    return userMidiPart().exportLibraryDatabases(userDatabase);
}

std::unique_ptr<UserMidiPanel> Mrv2MainEditor::makeUserMidiPanel()
{
    return UserMidiPanelHost::makePanel(*this);
}

UserMidiPanel& Mrv2MainEditor::userMidiPart() const
{
    return *userMidi;
}

DrumBlockPtr Mrv2MainEditor::newGrooveBlock(const MidiLoop& groove, const std::string& name,
                                            const StringList& pathParts)
{
    return userMidiPart().newGrooveBlock(groove, name, pathParts);
}

std::string Mrv2MainEditor::writeLoopAsMidi(const std::string& name, std::string folder,
                                            const std::string& browserPath, const MidiLoop* groove, float grooveTempo,
                                            const std::vector<std::string>& pathParts)
{
    return userMidiPart().writeLoopAsMidi(name, std::move(folder), browserPath, groove, grooveTempo, pathParts);
}

std::string Mrv2MainEditor::writeSelectionAsMidi(const std::string& folder)
{
    return userMidiPart().writeSelectionAsMidi(folder);
}

void Mrv2MainEditor::addGrooveToUserMidi(const std::string& name, const std::vector<std::string>& pathParts,
                                         const std::string& browserPath, const MidiLoop* groove, float grooveTempo)
{
    userMidiPart().addGrooveToUserMidi(name, pathParts, browserPath, groove, grooveTempo);
}

void Mrv2MainEditor::addToUserMidi(MidiDrumContainer& block, const std::string& browserPath, bool severalBlocks)
{
    userMidiPart().addToUserMidi(block, browserPath, severalBlocks);
}

bool Mrv2MainEditor::copyMidiFileWithTrackInfo(const std::string& source, const std::string& folder,
                                               const std::string& name)
{
    return userMidiPart().copyMidiFileWithTrackInfo(source, folder, name);
}

bool Mrv2MainEditor::readTrackInfo(const std::string& midiPath)
{
    return userMidiPart().readTrackInfo(midiPath);
}

std::unique_ptr<MidiLoop> Mrv2MainEditor::readMidiLoop(const std::string& path, float* grooveTempo)
{
    return userMidiPart().readMidiLoop(path, grooveTempo);
}

std::string Mrv2MainEditor::getSelectedUserFile() const
{
    return userMidiPart().getSelectedUserFile();
}

void Mrv2MainEditor::rebuildUserFileList(const std::vector<std::string>& treePath)
{
    userMidiPart().rebuildUserFileList(treePath);
}

void Mrv2MainEditor::restartUserMidiPreview(bool start)
{
    userMidiPart().restartUserMidiPreview(start);
}

void Mrv2MainEditor::reloadUserPreviewLoop()
{
    userMidiPart().reloadUserPreviewLoop();
}

bool Mrv2MainEditor::folderEvent(int32_t tag, int32_t kind, const CPoint& where, int32_t buttons)
{
    return userMidiPart().folderEvent(tag, kind, where, buttons);
}

void Mrv2MainEditor::showRenameField()
{
    userMidiPart().showRenameField();
}

void Mrv2MainEditor::showInBrowser(const std::vector<std::string>& parts, const std::string& fileName)
{
    userMidiPart().showInBrowser(parts, fileName);
}

void Mrv2MainEditor::serveBrowserLists()
{
    userMidiPart().serveBrowserLists();
}

std::string Mrv2MainEditor::portableFolder(const std::string& folder)
{
    return userMidiPart().portableFolder(folder);
}

std::string Mrv2MainEditor::likeFolderPattern(const std::string& folder)
{
    return UserMidiPanel::likeFolderPattern(folder);
}

std::vector<std::string> Mrv2MainEditor::selectedUserFileNames() const
{
    return userMidiPart().selectedUserFileNames();
}

std::string Mrv2MainEditor::openUserFolder() const
{
    return userMidiPart().openUserFolder();
}

int Mrv2MainEditor::removeUserFiles(const std::string& folder, const std::vector<std::string>& names)
{
    return userMidiPart().removeUserFiles(folder, names);
}

int Mrv2MainEditor::removeSelectedUserFiles()
{
    return userMidiPart().removeSelectedUserFiles();
}

int Mrv2MainEditor::moveUserFiles(const std::string& source, const std::string& target,
                                  const std::vector<std::string>& names)
{
    return userMidiPart().moveUserFiles(source, target, names);
}

bool Mrv2MainEditor::addToFolder(int32_t tag, const std::string& folder, const std::string& sourcePath)
{
    return userMidiPart().addToFolder(tag, folder, sourcePath);
}

void Mrv2MainEditor::folderRenamed(const std::string& oldPath, const std::string& newPath)
{
    userMidiPart().folderRenamed(oldPath, newPath);
}

bool Mrv2MainEditor::removeUserFolder(const std::string& folder)
{
    return userMidiPart().removeUserFolder(folder);
}

std::string Mrv2MainEditor::cleanRenameText(const std::string& text)
{
    return UserMidiPanel::cleanRenameText(text);
}

bool Mrv2MainEditor::renameUserFile(const std::string& folder, const std::string& oldName, const std::string& text)
{
    return userMidiPart().renameUserFile(folder, oldName, text);
}

int32_t Mrv2MainEditor::onDividerMoved(int32_t tag, int32_t y)
{
    return userMidiPart().onDividerMoved(tag, y);
}

// --- a groove of the window's own panels dropped inside it (GrooveDrop)

MRV2SongMidiTrack* Mrv2MainEditor::dropTrack()
{
    return grooveDrop->dropTrack();
}

bool Mrv2MainEditor::insertDraggedBlocksAt(const CPoint& where)
{
    return grooveDrop->insertDraggedBlocksAt(where);
}

bool Mrv2MainEditor::dropGroove(const CPoint& given, int32_t buttons)
{
    return grooveDrop->dropGroove(given, buttons);
}

void Mrv2MainEditor::onBlockDragDrop(const CPoint& framePoint, int32_t buttons)
{
    grooveDrop->onBlockDragDrop(framePoint, buttons);
}

void Mrv2MainEditor::moveGrooveDrag(const CPoint& where, int32_t buttons)
{
    grooveDrop->moveGrooveDrag(where, buttons);
}

void Mrv2MainEditor::addHeldGrooveToUserMidi()
{
    grooveDrop->addHeldGrooveToUserMidi();
}

// --- files dropped onto the window (FileDrops)

void Mrv2MainEditor::prepareDropFeedback()
{
    fileDrops->prepareDropFeedback();
}

bool Mrv2MainEditor::dropsRefused()
{
    return fileDrops->dropsRefused();
}

bool Mrv2MainEditor::onGlobalDrop(CDragContainer* drag, const CPoint& where)
{
    return fileDrops->onGlobalDrop(drag, where);
}

bool Mrv2MainEditor::dropItems(const CPoint& where, const DropItemList& items)
{
    return fileDrops->dropItems(where, items);
}

void Mrv2MainEditor::onGlobalDragEnter(CDragContainer* drag, const CPoint& where)
{
    fileDrops->onGlobalDragEnter(drag, where);
}

void Mrv2MainEditor::onGlobalDragMove(CDragContainer* drag, const CPoint& where)
{
    fileDrops->onGlobalDragMove(drag, where);
}

bool Mrv2MainEditor::dropMidiFile(const CPoint& where, const std::string& path, bool temporary)
{
    return fileDrops->dropMidiFile(where, path, temporary);
}

// --- grooves dragged inside the window and out to the host (HostDrag), and the
// peers and rows the transfers reach (TransferState)

void Mrv2MainEditor::setGroovePeers(std::unique_ptr<GroovePeers> given)
{
    transfer->peers = given ? std::move(given) : std::make_unique<GroovePeers>();
}

void Mrv2MainEditor::setUserMidiRows(std::unique_ptr<UserMidiRows> given)
{
    transfer->rows = given ? std::move(given) : std::make_unique<EditorUserMidiRows>(*services, *session);
}

GroovePeers& Mrv2MainEditor::groovePeers()
{
    return *transfer->peers;
}

UserMidiRows& Mrv2MainEditor::userMidiRows()
{
    return *transfer->rows;
}

void Mrv2MainEditor::finishTransfers()
{
    hostDrag->finishTransfers();
}

CurrentGroove Mrv2MainEditor::getCurrentGroove()
{
    return hostDrag->getCurrentGroove();
}

bool Mrv2MainEditor::onBlockDragMove(const CPoint& framePoint)
{
    return hostDrag->onBlockDragMove(framePoint);
}

void Mrv2MainEditor::clearDragFeedback(bool withTrackMarkers)
{
    hostDrag->clearDragFeedback(withTrackMarkers);
}

void Mrv2MainEditor::onInternalDragMove(const CPoint& given)
{
    hostDrag->onInternalDragMove(given);
}

bool Mrv2MainEditor::dragGrooveToHost()
{
    return hostDrag->dragGrooveToHost();
}

bool Mrv2MainEditor::dragKnockseekToHost()
{
    return hostDrag->dragKnockseekToHost();
}

// --- the services part (EditorServices): the Songwright's blocks, the pads'
// flags, the search scope, the removal question, groove files, links, the
// user MIDI folders' index, the database's state and rebuild question, the
// manual, the about page and the update check; tag editing the tag editor's
// (EditorTagEditing)

void Mrv2MainEditor::useWithSongwright(const DrumBlockQuery& block)
{
    services->useWithSongwright(block);
}

void Mrv2MainEditor::searchFromBlock(int32_t entry, MidiDrumContainer& block)
{
    services->searchFromBlock(entry, block);
}

std::vector<std::string> Mrv2MainEditor::searchScopePaths()
{
    return services->searchScopePaths(session->currentPage == kBrowserPage);
}

void Mrv2MainEditor::confirmRemoveFromDatabase()
{
    services->confirmRemoveFromDatabase(kTagRemoveConfirmed, kTagRemoveCancelled);
}

void Mrv2MainEditor::removeSelectedResultsFromDatabase()
{
    services->removeSelectedResultsFromDatabase();
}

bool Mrv2MainEditor::grooveFileExists(const std::vector<std::string>& parts)
{
    return services->grooveFileExists(parts);
}

bool Mrv2MainEditor::openWithShell(const std::string& text)
{
    return services->openWithShell(text);
}

int32_t Mrv2MainEditor::indexOfUserMidiFolder(const std::string& path) const
{
    return services->indexOfUserMidiFolder(path);
}

bool Mrv2MainEditor::databaseAvailable()
{
    return services->isDatabaseAvailable();
}

bool Mrv2MainEditor::askRebuildDatabase()
{
    return services->askRebuildDatabase();
}

bool Mrv2MainEditor::openManual()
{
    return services->openManual(kManualFileName);
}

void Mrv2MainEditor::openLibraryHelp(int32_t library, int32_t item)
{
    services->openLibraryHelp(library, item);
}

void Mrv2MainEditor::openAboutPage()
{
    services->openAboutPage(notices(), kVersionText);
}

void Mrv2MainEditor::openUpdateCheck()
{
    services->openUpdateCheck(kUpdateVersionText, updateState->updateCheckPending);
}

void Mrv2MainEditor::serveUpdateCheck()
{
    services->serveUpdateCheck(getModalPage(), updateState->updateCheckPending);
}

std::vector<std::string> Mrv2MainEditor::selectedBrowserPaths()
{
    return services->selectedBrowserPaths();
}

void Mrv2MainEditor::gatherTagInfoForFolders()
{
    tagEditor().gatherForFolders();
}

void Mrv2MainEditor::gatherTagInfoForResults()
{
    tagEditor().gatherForResults();
}

void Mrv2MainEditor::editTagsOfSelection(bool folders)
{
    folders ? gatherTagInfoForFolders() : gatherTagInfoForResults();
}

