// Small services of the main window: what the groove database provider and
// the browser ask of it (search scope, removal question, groove files and
// paths, user MIDI folders, the database's rebuild and reload, opening links
// with the desktop), the manual and the main menu's commands with the update
// check, the changed-preset sign, and the rhythm weights a groove's kit asks
// for. GUI thread only.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"

#include <algorithm>
#include <filesystem>

#include "gui/editor/main/EditorTopBar.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "gui/editor/dialogs/CheckForUpdatesDialog.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "foundation/FileSystem.h"
#include "sampledata/GFileSystem.h"
#include "foundation/GrooveNames.h"
#include "kit/HelpTarget.h"
#include "kit/KitPieceProvider.h"
#include "gui/editor/main/LibraryVersions.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/GrooveTagGathering.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "plugin/ParamAction.h"
#include "gui/editor/params/RightClickControls.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "kit/MVXPack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "foundation/PathUtil.h"
#include "kit/PieceVendor.h"
#include "foundation/Registry.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/song/SongViewContainer.h"
#include "online/UpdateCheck.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A path lies inside a folder (both made absolute, symbolic links resolved).
bool liesInside(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const std::string a = real.string();
    const std::string b = root.string();
    return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/';
}

// Measures the update dialog's texts in the editor's font engine.
class ContextMeasurer : public TextMeasurer
{
public:
    int textWidth(std::string_view text, const CFontRef& font) override
    {
        COffscreenContext context(1, 1);
        context.setFont(font);
        return context.getStringWidth(text);
    }
};

}  // namespace

// --- the provider's bridge services ---------------------------------------------------------------

std::vector<std::string> Mrv2MainEditor::searchScopePaths()
{
    std::vector<std::string> paths;
    if (conveniencesOn() && session->currentPage == kBrowserPage)
        paths = storedFolderPaths();
    if (paths.empty())
        paths.push_back("/");
    return paths;
}

std::vector<std::string> Mrv2MainEditor::storedFolderPaths()
{
    std::vector<std::string> paths = selectedBrowserPaths();
    for (std::string& path : paths) {
        // Stored folder paths carry the placeholder of their root.
        if (startsWith(path, "MY MIDIFILES/"))
            path = "_MRV2MYMIDIFILES_" + path.substr(13);
        else if (path.find("User Midi/") == std::string::npos)
            path = "_MRV2MIDI_" + path;
        if (instrument)
            path = instrument->toPortablePath(path);
    }
    return paths;
}

void Mrv2MainEditor::confirmRemoveFromDatabase()
{
    openModalPage(new OkCancelDialog(kTagRemoveConfirmed, kTagRemoveCancelled,
                                     "Are you sure you want to remove selected file from database?", ""));
}

void Mrv2MainEditor::removeSelectedResultsFromDatabase()
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    if (!provider)
        return;
    std::vector<int> rows = provider->getSelectedRows();
    if (rows.empty())
        rows.push_back(provider->getSelectedRow());
    std::vector<std::string> ids;
    for (int row : rows)
        if (const MidiEntityInfo* entry = provider->getResultRow(row))
            ids.push_back(entry->entityId);
    if (ids.empty())
        return;
    provider->removeGroovesFromDatabase(ids);
}

bool Mrv2MainEditor::grooveFileExists(const std::vector<std::string>& parts)
{
    if (parts.empty() || !instrument)
        return false;
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i ? "/" : "") + parts[i];
    const std::string path = instrument->fromPortablePath(joined);
    if (!path.empty() && fileExists(path))
        return true;
    GFileSystem* container = nullptr;
    if (GFSNode* node = openInContainer(path.empty() ? joined : path, &container)) {
        node->release();
        if (container)
            container->release();
        return true;
    }
    const std::string again = path.empty() ? std::string() : instrument->fromPortablePath(path);
    return !again.empty() && fileExists(again);
}

bool Mrv2MainEditor::canReadMidiFile(const std::string& path)
{
    GFileSystem* container = nullptr;
    if (GFSNode* node = openInContainer(path, &container)) {
        node->release();
        if (container)
            container->release();
        return true;
    }
    MidiFile file;
    return file.Read(path.c_str()) == 1;
}

std::string Mrv2MainEditor::dataFolder() const
{
    if (!Gorvik::sourcePath().empty())
        return Gorvik::sourcePath();
    if (!Gorvik::homePath().empty())
        return Gorvik::homePath();
    return instrument ? instrument->writeablePath() : std::string();
}

std::string Mrv2MainEditor::fullPathOfRow(const MidiEntityInfo& row)
{
    const std::string folder = instrument ? instrument->fromPortablePath(row.path) : row.path;
    return appendPathComponent(folder, row.fileName);
}

bool Mrv2MainEditor::openWithShell(const std::string& text)
{
    // Texts come from the provider and the online catalogue: web and mail
    // addresses go to the desktop's opener as one argument, local files only
    // when they are ours; nothing ever reaches a shell.
    const bool web = startsWith(text, "https://") || startsWith(text, "http://") || startsWith(text, "mailto:");
    if (web) {
        const bool plain = std::none_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
        if (!plain) {
            logError("Shell open refused: the address '%s' holds blanks or control characters\n", text.c_str());
            return false;
        }
        return shellOpen(text.c_str(), nullptr);
    }
    const bool ours = !text.empty() && text.find("://") == std::string::npos && instrument &&
                      std::filesystem::is_regular_file(text) &&
                      (liesInside(text, instrument->writeablePath()) || liesInside(text, instrument->getMidiLibraryPath()) ||
                       liesInside(text, instrument->getUserMidiPath()) || liesInside(text, dataFolder()));
    if (!ours) {
        logError("Shell open refused: '%s' is no web or mail address and no file of ours\n", text.c_str());
        return false;
    }
    return shellOpen(text.c_str(), nullptr);
}

void Mrv2MainEditor::adoptGrooveSettingsForEmptySong(const MidiLoop* loop, double tempo)
{
    if (!loop || !(tempo > 0.0) || !instrument || !songTrack)
        return;
    if (!isStandaloneHost() && instrument->songSequencer->getFixedTempo() == 0.0)
        return;   // the host's tempo rules
    if (songTrack->containerCount() > 0)
        return;
    if (savedState->orgTempoPreview != 0)
        setSongTempo(tempo);
    setSongTimeSignature(loop->denominator, loop->numerator);
    if (timeSignatureMenu)
        timeSignatureMenu->invalid();
}

void Mrv2MainEditor::copyBlockToClipboard(const MidiDrumContainer& block)
{
    auto* track = dynamic_cast<DrumSongTrack*>(songTrack);
    if (!track)
        return;
    track->clearClipboard();
    track->appendToClipboard(const_cast<MidiDrumContainer&>(block), false);
    if (MRV2SongMidiTrackView* view = songArea->songView ? songArea->songView->songView() : nullptr)
        view->rebuildPasteMenus();
}

MidiDrumContainer* Mrv2MainEditor::firstClipboardBlock() const
{
    auto* track = dynamic_cast<MVSongMidiTrack*>(songTrack);
    return track && !track->clipboard.empty() ? track->clipboard.front().get() : nullptr;
}

int32_t Mrv2MainEditor::indexOfUserMidiFolder(const std::string& path) const
{
    for (size_t i = 0; i < session->mountList.size(); ++i)
        if (session->mountList[i].path == path)
            return int32_t(i);
    return -1;
}

void Mrv2MainEditor::setUserMidiFolders(const std::vector<std::string>& folders)
{
    bool changed = false;
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t i = 0; i < session->mountList.size(); ++i) {
            const MountInfo& mount = session->mountList[i];
            if (std::find(folders.begin(), folders.end(), mount.path) != folders.end())
                continue;
            folderTree.remove(mount.name);
            session->mountList.remove(&mount);
            removed = changed = true;
            break;   // the list changed: from its head again
        }
    }
    for (const std::string& folder : folders)
        if (indexOfUserMidiFolder(folder) < 0)
            changed = addUserFolder(folder) || changed;
    if (changed)
        session->databaseChanged = true;
}

std::vector<MidiLibraryInfo> Mrv2MainEditor::libraryList() const
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    return provider ? provider->getLibraryRows() : std::vector<MidiLibraryInfo>();
}

// --- the database's rebuild and reload --------------------------------------------------------------

bool Mrv2MainEditor::askRebuildDatabase()
{
    if (!services->database)
        return false;
    const int32_t status = services->database->getErrorState();
    const bool idle = !services->database->isDatabaseLoading() && !services->database->isUserMidiThreadRunning() &&
                      !services->database->isUserMidiRemovalRunning() && services->database->isDatabaseAvailable();
    if (!idle && status != 1 && status != 2)
        return false;
    openModalPage(new RebuildDatabaseDialog());
    return true;
}

bool Mrv2MainEditor::reloadDatabases()
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    if (!provider || services->database->isDatabaseLoading() || services->database->isUserMidiThreadRunning() ||
        services->database->isUserMidiRemovalRunning() || !services->database->isDatabaseAvailable())
        return false;
    provider->reopenUserDatabase();
    provider->reopenOnlineDatabase();
    return true;
}

// --- the manual and the main menu ---------------------------------------------------------------------

bool Mrv2MainEditor::openManual()
{
    const std::optional<std::string> folder = registryReadString("HostPath64");
    if (!folder || folder->empty())
        return false;   // no program folder known: nothing to open
    const std::string manual = appendPathComponent(*folder, kManualFileName);
    return shellOpen(manual.c_str(), folder->c_str());
}

void Mrv2MainEditor::openLibraryHelp(int32_t library, int32_t item)
{
    logDebug("MVXHelp %d %d\n", int(library), int(item));
    const MVXName* entry = instrument ? instrument->libraryAt(library) : nullptr;
    if (!entry || item < 0 || size_t(item) >= entry->helpItems.size())
        return;
    logDebug("2MVXHelp %s %s %s\n", entry->name.c_str(), entry->helpItems[size_t(item)].name.c_str(),
             entry->helpItems[size_t(item)].target.c_str());
    // Only secure pages and plain files of the library itself are opened.
    const HelpTarget target = helpTargetToOpen(*entry, item);
    if (target.kind == HelpTarget::Kind::none)
        return;
    const char* folder = target.workingFolder.empty() ? nullptr : target.workingFolder.c_str();
    logDebug("2MVXHelp open %s %s\n", target.target.c_str(), folder ? folder : "");
    shellOpen(target.target.c_str(), folder);
}

void Mrv2MainEditor::openAboutPage()
{
    AboutDialog::Versions versions;
    versions.versionText = std::string(kVersionText) + (isStandaloneHost() ? " [64-bit]" : " [64-bit VST]");
    if (instrument)
        for (int32_t k = 0; k < instrument->libraryCount(); ++k)
            if (const MVXName* library = instrument->libraryAt(k))
                versions.ownLibraries.push_back(
                    {library->displayName(),
                     library->versionText.empty() ? std::optional<std::string>() : library->versionText, false});
    for (const MidiLibraryInfo& row : libraryList())
        versions.midiLibraries.push_back({row.formattedName.empty() ? row.name : row.formattedName,
                                          row.version.empty() ? std::optional<std::string>() : row.version, false});
    openModalPage(new AboutDialog(notices(), std::move(versions)));
}

void Mrv2MainEditor::openUpdateCheck()
{
    if (!updateMeasurer)
        updateMeasurer = std::make_unique<ContextMeasurer>();
    openModalPage(new CheckForUpdatesDialog(this, updateMeasurer.get(), kUpdateVersionText));
    updateState->updateCheckPending = true;
}

void Mrv2MainEditor::serveUpdateCheck()
{
    auto* dialog = dynamic_cast<CheckForUpdatesDialog*>(getModalPage());
    if (!dialog) {
        updateState->updateCheckPending = false;
        return;
    }
    if (updateState->updateCheckPending) {
        // The check starts from the idle call after the dialog opened.
        updateState->updateCheckPending = false;
        std::vector<online::InstalledItem> sounds;
        if (instrument)
            for (int32_t k = 0; k < instrument->libraryCount(); ++k)
                if (const MVXName* library = instrument->libraryAt(k))
                    sounds.push_back({library->name, library->versionText});
        std::vector<online::InstalledItem> packs;
        if (instrument)
            for (const MVXPack* pack : instrument->packs.items())
                packs.push_back({pack->identifier(), pack->versionText});
        // The installed libraries only: not the browser's rows, which hold
        // the user's own folders and, while searching online, the catalogue.
        std::vector<online::InstalledItem> grooves;
        if (SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr)
            for (const MidiLibraryInfo& row : provider->getInstalledLibraryRows())
                if (!row.noVersion)
                    grooves.push_back({row.name, row.version});
        runUpdateCheck(*dialog, sounds, packs, grooves);
        return;
    }
    dialog->idle();
}

bool Mrv2MainEditor::mainMenuCommand(CControl* control, int32_t command, int32_t index, float value)
{
    switch (command) {
    case kTagQueryTab:
        if (value > 0.f)
            showPage(kQueryPage);
        return true;
    case kTagMainMenu: {
        auto* menu = dynamic_cast<CIdMenu*>(control);
        if (!menu)
            return true;
        const int32_t id = menu->getCurrentId();
        switch (id) {
        case 1:
            if (debugLogOpen())
                closeDebugLog();
            else
                openDebugLog();
            menu->checkEntryById(1, debugLogOpen());
            return true;
        case 2:
            pageViews->showSoundName = !pageViews->showSoundName;
            menu->checkEntryById(2, pageViews->showSoundName);
            return true;
        case 3: openAboutPage(); break;
        case 4: openManual(); break;
        case 5: shellOpen(kSupportAddress, nullptr); break;
        case 6: openUpdateCheck(); break;
        case 93: requestProjectOpen(); break;
        case 94: saveProjectAs(); break;
        case 95:
            if (instrument)
                instrument->saveDefaultProject();
            break;
        default: return true;   // nothing, not even the check
        }
        // A command leaves no check: neither its own mark nor the check
        // style's mark of the current entry.
        menu->checkEntryById(id, false);
        menu->setValue(-1.f);
        return true;
    }
    case kTagLibraryAbout:
        if (auto* menu = dynamic_cast<CIdMenu*>(control))
            openLibraryHelp(index, menu->getCurrentId());
        return true;
    case kTagVersion: openAboutPage(); return true;
    case kTagManageLibraries:
        requestSettings(1);
        return true;
    case kTagSonarMenu:
        if (auto* menu = dynamic_cast<CIdMenu*>(control)) {
            const bool on = menu->getNbEntries() > 0 && menu->isCheckEntry(0);
            registryWrite(5, "ShowOutputDialogOnStartup", on ? "1" : "0");
        }
        return true;
    default: return pageTabCommand(control, command);
    }
}

void Mrv2MainEditor::updateLibraryVersions()
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    SQLMidiConnection* connection = provider ? provider->getActiveConnection() : nullptr;
    if (!connection || !instrument)
        return;
    applyMidiLibraryVersions(*connection, scanMidiLibraryVersions(instrument->getMidiLibraryPath()));
}

// --- tag editing of grooves -----------------------------------------------------------------------

EditorTagEditing& Mrv2MainEditor::tagEditor()
{
    if (!tagEditing)
        tagEditing = std::make_unique<EditorTagEditing>(*this);
    return *tagEditing;
}

std::vector<std::string> Mrv2MainEditor::selectedBrowserPaths()
{
    std::vector<std::string> paths;
    if (auto* columns = dynamic_cast<FileSelector*>(session->libraryBrowser))
        paths = columns->selectedPaths({}, false);
    for (std::string& path : paths)
        std::replace(path.begin(), path.end(), '\\', '/');
    return paths;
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
    if (folders)
        gatherTagInfoForFolders();
    else
        gatherTagInfoForResults();
}

// --- the MIDI learn menu ------------------------------------------------------------------------------

void Mrv2MainEditor::showMidiLearnMenu(CControl* control, CViewContainer* view, int32_t tag, const ParamAction* action)
{
    if (!control || !frame)
        return;
    CViewContainer* in = view ? view : frame;
    CPoint where(control->getViewSize().left, control->getViewSize().top);
    control->localToFrame(where);
    int width = 0;
    if (CRCControl* clicked = rightClickOf(control))
        where.offset(clicked->clickX, clicked->clickY);
    else
        width = kLearnMenuWidth;
    (void)in;
    std::unique_ptr<ParamAction> owned = action ? action->clone() : std::make_unique<ParamAction>(ParamIndex {0, 0, 0, 0});
    showLearnMenu(control, ActionBinding(std::move(owned), findParameter(tag), tag, 0), where, {}, width);
}

COptionMenu* Mrv2MainEditor::learnPresetsMenu()
{
    if (!sharedImages->learnPresets && instrument)
        sharedImages->learnPresets =
            new CMixPresetMenu(this, nullptr, CRect(), this, kTagLearnPresets, nullptr, instrument->midiLearnPresets,
                               CMixPresetMenuBase::kNoUserSubMenu, std::nullopt, "User Presets");
    return sharedImages->learnPresets;
}

void Mrv2MainEditor::learnPresetChosen(CControl* control)
{
    auto* menu = dynamic_cast<CMixPresetMenuBase*>(control);
    if (!menu || !instrument)
        return;
    const int32_t index = menu->getCurrentId();
    if (index >= 0 && index < instrument->midiLearnPresets.presets.size() &&
        instrument->midiLearnPresets.applyPreset(index))
        menu->selectPreset(index);
}

// --- signs and weights -----------------------------------------------------------------------------

void Mrv2MainEditor::showPresetChangedIcon(bool show)
{
    if (!topBar->presetChangedSign || topBar->presetChangedSign->isVisible() == show)
        return;
    if (show) {
        topBar->presetChangedSign->setVisible(true);
        topBar->presetChangedSign->invalid();
    } else {
        topBar->presetChangedSign->invalid();
        topBar->presetChangedSign->setVisible(false);
    }
}

bool Mrv2MainEditor::kitIsLatinPercussion()
{
    auto* track = dynamic_cast<DrumSongTrack*>(songTrack);
    const PieceVendor* vendor = track ? track->getPieceVendor() : nullptr;
    return vendor && vendor->productName().find("Latin Percussion") != std::string::npos;
}

bool Mrv2MainEditor::loadKnockseekWeightsFor(const MidiLoop& loop)
{
    if (!rhythmEngine)
        rhythmEngine = std::make_unique<MidiNow>();
    return rhythmEngine->loadWeightsForLoop(loop, kitIsLatinPercussion());
}
