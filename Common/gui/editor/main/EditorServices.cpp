/*
 * Carries out what the groove provider, the browser and the main menu ask of the editor: finding
 * and checking files, opening pages and outside programs, and passing blocks to the clipboard or
 * the Songwright. Browser selections are turned into portable paths for searches, and portable
 * paths are resolved to real ones before a file is looked up. Requests to open something outside
 * are checked here and then go to the window's shell. The update check spans several calls, linked
 * by a flag the caller owns. Instrument, folder paths, provider and Songwright may each be absent,
 * and most requests then do nothing or return an empty answer.
 */
#include "gui/editor/main/EditorServices.h"

#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/editor/main/SongTrackLink.h"
#include "gui/editor/main/UserTreeListener.h"
#include "gui/editor/params/KnobActions.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "plugin/EditorLink.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/Registry.h"
#include "gui/editor/dialogs/CheckForUpdatesDialog.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/LibraryVersions.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "kit/HelpTarget.h"
#include "kit/MVXName.h"
#include "kit/MVXPack.h"
#include "midi/MidiFile.h"
#include "online/UpdateCheck.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "plugin/ProductFolders.h"
#include "plugin/MidiFolderPaths.h"
#include "plugin/SongTrackPlug.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "gui/song/SongViewContainer.h"
#include "songtrack/DrumSongTrack.h"
#include "songtrack/MVSongMidiTrack.h"

using namespace VSTGUI;

namespace {

bool startsWithText(std::string_view text, std::string_view prefix)
{
    // A text shorter than the prefix gives a shorter piece, which compares unequal, so no length
    // check is needed.
    return text.substr(0, prefix.size()) == prefix;
}

// A path lies inside a folder (both made absolute, symbolic links resolved).
bool liesInside(const std::string& path, const std::string& folder)
{
    // An empty folder contains nothing, so callers can pass a folder that is not known.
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
    // The character after the folder's name must be a separator: with the folder /data/midi, the
    // path /data/midi/a.mid lies inside, but /data/midi2/a.mid does not, as a '2' stands there.
    // The folder itself does not count, because the path must be longer.
    return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/';
}

// Measures the update dialog's texts in the editor's font engine.
class ContextMeasurer : public TextMeasurer
{
public:
    int textWidth(std::string_view text, const CFontRef& font) override
    {
        // Nothing is drawn, so one pixel is enough; the context is there only to measure with the
        // font.
        COffscreenContext context(1, 1);
        context.setFont(font);
        return context.getStringWidth(text);
    }
};

}  // namespace

// Inside the initialisers the plain name means the parameter, which has already been moved from,
// so the other members read this->window. That needs the window member to be declared before them,
// as members are initialised in declaration order.
EditorServices::EditorServices(Window window)
    : window(std::move(window)), songLayer(this->window.songLayer), midiPaths(this->window.midiPaths),
      session(this->window.session)
{}

EditorServices::~EditorServices()
{
    // The pads' flag source and the idle hook (already taken back from the
    // instrument by the editor) call into the editor only.
    padFlagsSource.reset();
    instrumentIdleHook.reset();
    // The Songwright reads its own track, the editor's song track and the
    // database: it goes before all three.
    dropSongwright();
    trackLink.reset();
    // The database stops its provider's threads as it goes; the file tree's
    // provider and listener outlive it, as the browser's lists read them.
    database.reset();
    userFolderProvider.reset();
    userTreeListener.reset();
}

// --- what the provider, the browser and the main menu ask -----------------------------------

std::vector<std::string> EditorServices::searchScopePaths(bool onBrowserPage)
{
    // The stored folders limit a search only on the browser page with conveniences on. In all
    // other cases, and when nothing is selected, the scope is the single path "/", so the list is
    // never empty.
    std::vector<std::string> paths;
    if (session.conveniences && onBrowserPage)
        paths = storedFolderPaths();
    if (paths.empty())
        paths.push_back("/");
    return paths;
}

std::vector<std::string> EditorServices::storedFolderPaths()
{
    // Works on copies, so the browser's selection is not changed. For example "MY MIDIFILES/Rock"
    // loses its first 13 characters and becomes "_MRV2MYMIDIFILES_Rock", and "Lib/Jazz" becomes
    // "_MRV2MIDI_Lib/Jazz". A path containing "User Midi/" gets no placeholder here and goes to
    // toPortablePath as it is.
    std::vector<std::string> paths = selectedBrowserPaths();
    for (std::string& path : paths) {
        // Stored folder paths carry the placeholder of their root.
        if (startsWithText(path, "MY MIDIFILES/"))
            path = "_MRV2MYMIDIFILES_" + path.substr(13);
        else if (path.find("User Midi/") == std::string::npos)
            path = "_MRV2MIDI_" + path;
        if (midiPaths)
            path = midiPaths->toPortablePath(path);
    }
    return paths;
}

void EditorServices::confirmRemoveFromDatabase(int32_t removeConfirmed, int32_t removeCancelled)
{
    // Nothing is removed here: the dialog is only given the two codes for the user's answer.
    window.openPage(new OkCancelDialog(removeConfirmed, removeCancelled,
                                       "Are you sure you want to remove selected file from database?", ""));
}

void EditorServices::removeSelectedResultsFromDatabase()
{
    SQLMidiDataProvider* provider = grooveProvider();
    if (!provider)
        return;
    // Without a multiple selection the current row is used. Rows that have no entry are skipped,
    // so a row number that no longer fits does no harm.
    std::vector<int> rows = provider->getSelectedRows();
    if (rows.empty())
        rows.push_back(provider->getSelectedRow());
    // Row numbers are turned into entity ids before the provider is called, so the removal does
    // not depend on the rows' order.
    std::vector<std::string> ids;
    for (int row : rows)
        if (const MidiEntityInfo* entry = provider->getResultRow(row))
            ids.push_back(entry->entityId);
    if (ids.empty())
        return;
    provider->removeGroovesFromDatabase(ids);
}

bool EditorServices::grooveFileExists(const std::vector<std::string>& parts)
{
    // The parts are joined with '/', so {"Lib", "a.mid"} becomes "Lib/a.mid". The disk is tried
    // first, then the containers, and last the disk again with the path resolved a second time.
    if (parts.empty() || !midiPaths)
        return false;
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i ? "/" : "") + parts[i];
    const std::string path = midiPaths->fromPortablePath(joined);
    if (!path.empty() && fileExists(path))
        return true;
    // If the path could not be resolved, the containers are asked for the joined name itself.
    if (window.isInContainer(path.empty() ? joined : path))
        return true;
    const std::string again = path.empty() ? std::string() : midiPaths->fromPortablePath(path);
    return !again.empty() && fileExists(again);
}

bool EditorServices::canReadMidiFile(const std::string& path)
{
    // A groove in a container is accepted without being parsed; any other path counts as readable
    // only if the whole read reports 1.
    if (window.isInContainer(path))
        return true;
    MidiFile file;
    return file.Read(path.c_str()) == 1;
}

std::string EditorServices::dataFolder() const
{
    // The first known folder wins: source, then home, then the writeable folder, which needs an
    // instrument. The result can be empty, and liesInside then finds no file in it.
    if (!ProductFolders::sourcePath().empty())
        return ProductFolders::sourcePath();
    if (!ProductFolders::homePath().empty())
        return ProductFolders::homePath();
    return songLayer ? ProductFolders::writeablePath() : std::string();
}

std::string EditorServices::fullPathOfRow(const MidiEntityInfo& row)
{
    // The row's folder is stored in portable form. Without folder paths it is used as it stands.
    const std::string folder = midiPaths ? midiPaths->fromPortablePath(row.path) : row.path;
    return appendPathComponent(folder, row.fileName);
}

bool EditorServices::openWithShell(const std::string& text)
{
    // Texts come from the provider and the online catalogue: web and mail
    // addresses go to the desktop's opener as one argument, local files only
    // when they are ours; nothing ever reaches a shell.
    const bool web =
        startsWithText(text, "https://") || startsWithText(text, "http://") || startsWithText(text, "mailto:");
    if (web) {
        // The characters are taken as unsigned, since a signed char would make UTF-8 bytes above
        // 0x7f negative and count them as control characters.
        const bool plain =
            std::none_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
        if (!plain) {
            logError("Shell open refused: the address '%s' holds blanks or control characters\n", text.c_str());
            return false;
        }
        return window.shell.shellOpen(text.c_str(), nullptr);
    }
    const bool ours =
        !text.empty() && text.find("://") == std::string::npos && midiPaths && std::filesystem::is_regular_file(text)
        && (liesInside(text, ProductFolders::writeablePath()) || liesInside(text, midiPaths->getMidiLibraryPath())
            || liesInside(text, midiPaths->getUserMidiPath()) || liesInside(text, dataFolder()));
    if (!ours) {
        logError("Shell open refused: '%s' is no web or mail address and no file of ours\n", text.c_str());
        return false;
    }
    return window.shell.shellOpen(text.c_str(), nullptr);
}

int32_t EditorServices::indexOfUserMidiFolder(const std::string& path) const
{
    // The paths must match exactly, character for character; the first match wins and -1 means
    // none.
    for (size_t i = 0; i < session.mountList.size(); ++i)
        if (session.mountList[i].path == path)
            return int32_t(i);
    return -1;
}

std::vector<MidiLibraryInfo> EditorServices::libraryList() const
{
    SQLMidiDataProvider* provider = grooveProvider();
    return provider ? provider->getLibraryRows() : std::vector<MidiLibraryInfo>();
}

bool EditorServices::askRebuildDatabase()
{
    if (!database)
        return false;
    const int32_t status = database->getErrorState();
    const bool idle = !database->isDatabaseLoading() && !database->isUserMidiThreadRunning()
                      && !database->isUserMidiRemovalRunning() && database->isDatabaseAvailable();
    // Status 1 or 2 lets the question through even while the database is busy or unavailable; with
    // another status it must be idle. While loading with status 0, for example, nothing opens.
    // True means only that the dialog was opened.
    if (!idle && status != 1 && status != 2)
        return false;
    window.openPage(new RebuildDatabaseDialog());
    return true;
}

bool EditorServices::openManual(const char* manualName)
{
    const std::optional<std::string> folder = registryReadString("HostPath64");
    if (!folder || folder->empty())
        return false;  // no program folder known: nothing to open
    const std::string manual = appendPathComponent(*folder, manualName);
    // The program folder is also passed as the working folder.
    return window.shell.shellOpen(manual.c_str(), folder->c_str());
}

void EditorServices::openLibraryHelp(int32_t library, int32_t item)
{
    logDebug("MVXHelp %d %d\n", int(library), int(item));
    const MVXName* entry = songLayer ? songLayer->libraryAt(library) : nullptr;
    // The negative test must come before the cast, as -1 turned into size_t would be a huge
    // number.
    if (!entry || item < 0 || size_t(item) >= entry->helpItems.size())
        return;
    logDebug("2MVXHelp %s %s %s\n", entry->name.c_str(), entry->helpItems[size_t(item)].name.c_str(),
             entry->helpItems[size_t(item)].target.c_str());
    // Only secure pages and plain files of the library itself are opened.
    const HelpTarget target = helpTargetToOpen(*entry, item);
    if (target.kind == HelpTarget::Kind::none)
        return;
    // An empty working folder is passed on as null.
    const char* folder = target.workingFolder.empty() ? nullptr : target.workingFolder.c_str();
    logDebug("2MVXHelp open %s %s\n", target.target.c_str(), folder ? folder : "");
    window.shell.shellOpen(target.target.c_str(), folder);
}

void EditorServices::openAboutPage(DialogEditorCalls* notices, const char* versionText)
{
    AboutDialog::Versions versions;
    // The build label depends on the host; without an instrument it is the VST one.
    versions.versionText =
        std::string(versionText) + ((songLayer && songLayer->hostIsStandalone) ? " [64-bit]" : " [64-bit VST]");
    if (songLayer)
        for (int32_t k = 0; k < songLayer->libraryCount(); ++k)
            if (const MVXName* library = songLayer->libraryAt(k))
                versions.ownLibraries.push_back(
                    {library->displayName(),
                     library->versionText.empty() ? std::optional<std::string>() : library->versionText, false});
    // A row without a formatted name shows its plain name, and an empty version is passed as no
    // value rather than as an empty text.
    for (const MidiLibraryInfo& row : libraryList())
        versions.midiLibraries.push_back({row.formattedName.empty() ? row.name : row.formattedName,
                                          row.version.empty() ? std::optional<std::string>() : row.version, false});
    window.openPage(new AboutDialog(notices, std::move(versions)));
}

void EditorServices::openUpdateCheck(const char* versionText, bool& checkPending)
{
    // Created once and kept as a member, because the dialog gets only a plain pointer to it and it
    // has to last as long as the dialog.
    if (!updateMeasurer)
        updateMeasurer = std::make_unique<ContextMeasurer>();
    window.openPage(new CheckForUpdatesDialog(&window.shell, updateMeasurer.get(), versionText));
    // Leaves the check itself to serveUpdateCheck, which reads the same flag.
    checkPending = true;
}

void EditorServices::serveUpdateCheck(ModalPage* page, bool& checkPending)
{
    // If another page is open, or none, the flag is cleared as well, so a check whose dialog
    // closed early does not start in a later one.
    auto* dialog = dynamic_cast<CheckForUpdatesDialog*>(page);
    if (!dialog) {
        checkPending = false;
        return;
    }
    if (checkPending) {
        // The check starts from the idle call after the dialog opened.
        checkPending = false;
        std::vector<online::InstalledItem> sounds;
        if (songLayer)
            for (int32_t k = 0; k < songLayer->libraryCount(); ++k)
                if (const MVXName* library = songLayer->libraryAt(k))
                    sounds.push_back({library->name, library->versionText});
        std::vector<online::InstalledItem> packs;
        if (songLayer)
            for (const MVXPack* pack : songLayer->packs.items())
                packs.push_back({pack->identifier(), pack->versionText});
        // The installed libraries only: not the browser's rows, which hold
        // the user's own folders and, while searching online, the catalogue.
        std::vector<online::InstalledItem> grooves;
        if (SQLMidiDataProvider* provider = grooveProvider())
            for (const MidiLibraryInfo& row : provider->getInstalledLibraryRows())
                if (!row.noVersion)
                    grooves.push_back({row.name, row.version});
        runUpdateCheck(*dialog, sounds, packs, grooves);
        // The dialog's own idle work begins with the next call, once the flag is down.
        return;
    }
    dialog->idle();
}

void EditorServices::updateLibraryVersions()
{
    // The user database's rows, which the versions dialog lists (not the
    // online catalogue's, active while searching online).
    SQLMidiDataProvider* provider = grooveProvider();
    // Without a provider, a user database or folder paths there is nothing to compare, and the
    // stored versions stay as they are.
    SQLConnection* user = provider ? provider->getUserDatabase() : nullptr;
    if (!user || !midiPaths)
        return;
    applyInstalledLibraryVersions(*user, midiPaths->getMidiLibraryPath());
}

std::vector<std::string> EditorServices::selectedBrowserPaths()
{
    std::vector<std::string> paths;
    // A browser that is absent or of another type gives an empty selection.
    if (auto* columns = dynamic_cast<FileSelector*>(session.libraryBrowser))
        paths = columns->selectedPaths({}, false);
    // Backslashes are turned around before anything compares the paths, since storedFolderPaths
    // looks for prefixes that contain '/'.
    for (std::string& path : paths)
        std::replace(path.begin(), path.end(), '\\', '/');
    // A column's chosen row shows selected while it only leads to the
    // selection in the column right of it: a folder chosen below a library
    // is that folder, not the whole library besides (the removal, the tag
    // edits and the search take every path given).
    std::vector<std::string> chosen;
    for (const std::string& path : paths) {
        const bool leadsFurther = std::any_of(paths.begin(), paths.end(), [&](const std::string& other) {
            return other.size() > path.size() && other.compare(0, path.size(), path) == 0;
        });
        if (!leadsFurther)
            chosen.push_back(path);
    }
    return chosen;
}

void EditorServices::copyBlockToClipboard(SongMidiTrack* songTrack, MRV2SongViewContainer* songView,
                                          const MidiDrumContainer& block)
{
    auto* track = dynamic_cast<DrumSongTrack*>(songTrack);
    if (!track)
        return;
    // Emptied first, so the clipboard holds just this block afterwards; the paste menus are
    // rebuilt last because they depend on its content.
    track->clearClipboard();
    track->appendToClipboard(const_cast<MidiDrumContainer&>(block), false);
    if (MRV2SongMidiTrackView* view = songView ? songView->songView() : nullptr)
        view->rebuildPasteMenus();
}

MidiDrumContainer* EditorServices::firstClipboardBlock(SongMidiTrack* songTrack)
{
    auto* track = dynamic_cast<MVSongMidiTrack*>(songTrack);
    // The clipboard keeps ownership of the block, so the pointer must not be deleted or held
    // across a change of the clipboard. An empty clipboard or another kind of track gives null.
    return track && !track->clipboard.empty() ? track->clipboard.front().get() : nullptr;
}

void EditorServices::useWithSongwright(const DrumBlockQuery& block)
{
    // Without a Songwright the request is dropped silently, here and in searchFromBlock.
    if (songwright)
        songwright->useWithSongwright(block);
}

void EditorServices::searchFromBlock(int32_t entry, MidiDrumContainer& block)
{
    if (songwright)
        songwright->searchFromBlock(entry, block);
}
