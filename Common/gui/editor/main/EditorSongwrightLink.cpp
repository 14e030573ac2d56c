// The main editor's Songwright.
#include "gui/editor/main/EditorSongwrightLink.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "plugin/ProductFolders.h"
#include "midi/BlockOrigin.h"
#include "midi/DrumBlockQuery.h"
#include "gui/editor/GrooveBase.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiLoop.h"
#include "midi/MidiTrack.h"
#include "gui/editor/SongEditorBase.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/main/GroovePaths.h"
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/KnockseekTapPanel.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/SearchPageEntry.h"
#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/main/SongAreaViews.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "foundation/PathUtil.h"
#include "gui/editor/main/ProviderDatabase.h"
#include "provider/GrooveDatabaseProgress.h"
#include "provider/GrooveSearchRequests.h"
#include "provider/ProviderTypes.h"
#include "provider/UserMidiLibrary.h"
#include "songwright/SQLSongwrightDatabase.h"
#include "gui/song/SongViewContainer.h"
#include "gui/songwright/SongwrightGUI.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/PortablePathConverter.h"

using namespace VSTGUI;

// Joins the parts with forward slashes: "C:\Data" gives "C:/Data/Database/", then the core
// library's folder name, then "/Songs". An empty path also gets its slash, so the result then
// starts with "/Database/". It is static because the constructor calls it to fill a base class
// argument, before the object exists.
std::string Mrv2Songwright::factoryFolderOf(const std::string& writeableComPath)
{
    std::string folder = writeableComPath;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // The empty test must come first, since back() on an empty string is undefined.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + "Database/" + ProviderTypes::kCoreLibraryFolder + "/Songs";
}

// The base is built before window is set, so no hook that reads window may run until this
// constructor is done. Window is copied, but most of its members are references: the editor's
// objects behind them must outlive this one.
Mrv2Songwright::Mrv2Songwright(const Window& window)
    : EditorSongwright(ProductFolders::writeablePath(), factoryFolderOf(ProductFolders::writeableComPath())),
      window(window)
{
}

Mrv2Songwright::~Mrv2Songwright()
{
    // Called here and not left to the base class, because the hooks overridden in this class and
    // the window they read still exist at this point. Once the base destructor runs, virtual calls
    // no longer reach them.
    shutdown();
}

CViewContainer* Mrv2Songwright::buildPanel(const CRect& rect, CFrame* frame, bool open)
{
    auto* panel = new SongwrightGUI(rect, frame, *this, getModel(), window.images.bitmapCache, open);
    setPanel(panel);
    return panel;
}

void Mrv2Songwright::useWithSongwright(const DrumBlockQuery& block)
{
    // The origin supplies the path and name the model stores with the loop. When the model refuses
    // the block, the refusal is only logged and the caller gets no sign of it.
    const BlockOrigin& origin = block.origin();
    // A block has no tempo of its own.
    if (!getModel().setSourceGroove(block.getPlayingLoop(), -1.0, origin.browserPathParts.join('/'), origin.Name, true))
        logDebug("Songwright: the block %s is not taken now\n", origin.Name.c_str());
}

// Null when the services have no search object, so each caller tests the result and then does
// nothing. It is asked for again on every call and not kept.
GrooveSearchRequests* Mrv2Songwright::searches() const
{
    return window.services.grooveSearches();
}

// --- the model's services --------------------------------------------------------------------

std::string Mrv2Songwright::fullPathOfRow(const MidiEntityInfo& row)
{
    // A pure path function over the bridge's locked folder copy: the loader thread calls it.
    if (auto* db = dynamic_cast<ProviderDatabase*>(window.services.database.get()))
        return db->getBridge().getResultPath(row);
    // Reached when there is no database object or it is of another type; the row's own folder and
    // file name are then joined as they stand.
    return appendPathComponent(row.path, row.fileName);
}

bool Mrv2Songwright::isDatabaseUsable()
{
    UserMidiLibrary* library = window.services.userMidiLibrary();
    return library && library->isDatabaseUsable();
}

bool Mrv2Songwright::isDatabaseReopening()
{
    // Without a progress object the answer is false, so a missing database is reported as neither
    // usable nor reopening.
    GrooveDatabaseProgress* progress = window.services.databaseProgress();
    return progress && progress->isDatabaseLoading();
}

std::unique_ptr<SongwrightDatabase> Mrv2Songwright::openReadOnlyDatabase()
{
    EditorDatabase* db = window.services.database.get();
    // No database object and a database without an active connection end the same way, with a null
    // result. Otherwise the caller owns the clone, which is separate from the connection it was
    // made from.
    SQLMidiConnection* connection = db ? db->activeConnection() : nullptr;
    if (!connection)
        return nullptr;
    return SQLSongwrightDatabase::cloneReadOnly(*connection);
}

// --- the provider's side of the panel ---------------------------------------------------------

bool Mrv2Songwright::isDatabaseReady()
{
    return window.services.isDatabaseAvailable();
}

bool Mrv2Songwright::canTakeUserMidi()
{
    UserMidiLibrary* library = window.services.userMidiLibrary();
    GrooveDatabaseProgress* progress = window.services.databaseProgress();
    // A running user MIDI thread blocks new files even while the database is usable. A missing
    // progress object also means no, because the thread's state can't be asked.
    return library && library->isDatabaseUsable() && progress && !progress->isUserMidiThreadRunning();
}

bool Mrv2Songwright::filePartsExist(const StringList& parts)
{
    if (parts.empty())
        return false;
    // The joined parts may be in portable form, so they become a real path before the disk is
    // asked. R_OK tests for read access: a file that exists but can't be read counts as absent,
    // while a readable folder passes.
    const std::string path = fromPortable(parts.join('/'));
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

void Mrv2Songwright::showInBrowser(const StringList& parts, const std::string& path)
{
    window.userMidi.showInBrowser(parts.items(), path);
}

void Mrv2Songwright::showSearchPage()
{
    window.pages.showPage(EditorIds::kSearchPage);
    window.searchEntry.askToAddMountsToSearch(true);
}

void Mrv2Songwright::searchWithTagsOf(const std::string& path, const MidiLoop* loop, int low, int high)
{
    // The provider derives the intensity range from the groove it finds.
    logDebug("Songwright: search with tags of %s (intensity %d to %d)\n", path.c_str(), low, high);
    if (GrooveSearchRequests* p = searches())
        p->searchWithTagsOf(path, loop);
}

void Mrv2Songwright::searchKnockseekWithLoop(const MidiLoop& loop, const std::string& path, const std::string& name)
{
    if (GrooveSearchRequests* p = searches())
        p->searchKnockseekWithLoop(&loop, path, name);
}

void Mrv2Songwright::cancelKnockseekSearch()
{
    if (GrooveSearchRequests* p = searches())
        p->stopKnockseekThread();
}

void Mrv2Songwright::startKnockseekSearch(MidiDrumContainer& block)
{
    if (GrooveSearchRequests* p = searches())
        p->startKnockseekSearch(&block, true, true);
}

void Mrv2Songwright::addHeldGrooveToUserMidi()
{
    window.grooveDrop.addHeldGrooveToUserMidi();
}

// --- the editor's hooks ------------------------------------------------------------------------

PieceVendor* Mrv2Songwright::kitVendor()
{
    // The kit comes from the song track, so there is none while song() gives null.
    MRV2SongMidiTrack* track = song();
    return track ? track->getPieceVendor() : nullptr;
}

MidiDrumContainerListener* Mrv2Songwright::kitListener()
{
    return &window.blockListener;
}

MRV2SongMidiTrack* Mrv2Songwright::song()
{
    // Null when the editor has no song track or one of another type; callers must test it.
    return dynamic_cast<MRV2SongMidiTrack*>(window.songEditor.songTrack);
}

MRV2SongMidiTrack* Mrv2Songwright::structure()
{
    // The services keep ownership. The pointer is null while no structure track is made.
    return window.services.songwrightTrack.get();
}

MRV2SongViewContainer* Mrv2Songwright::songContainer()
{
    return window.songArea.songView;
}

MidiPlayer* Mrv2Songwright::player()
{
    return window.songLink ? window.songLink->previewPlayer() : nullptr;
}

void Mrv2Songwright::stopSong()
{
    window.transport.stopPlayback();
}

int Mrv2Songwright::songHostTempo()
{
    // Adding 0.5 before the cast rounds to the nearest whole tempo: 119.5 gives 120 and 120.4
    // gives 120. Without a song link the answer is 120.
    return window.songLink ? static_cast<int>(window.songLink->playbackTempo() + 0.5) : 120;
}

void Mrv2Songwright::adoptTempoAndMeter(double tempo, int numerator, int denominator)
{
    // The panel gets the tempo even without a song track; only the meter needs the track.
    window.tapPanel.setSongTempo(tempo);
    if (MRV2SongMidiTrack* track = song()) {
        track->numerator = numerator;
        track->denominator = denominator;
    }
}

void Mrv2Songwright::showArea(bool show, bool animate)
{
    window.pages.showSongwrightArea(show, animate);
}

MidiLoop* Mrv2Songwright::readMidiLoop(std::string& path, float* tempo)
{
    // The caller's string is overwritten with the real path, which the reader then uses. The loop
    // is released from its smart pointer, so the caller must take ownership of it.
    path = fromPortable(path);
    return GrooveBase::readGrooveLoop(window.songEditor.folders, path, tempo).release();
}

std::string Mrv2Songwright::fromPortable(const std::string& path)
{
    // portablePaths refers to the editor's own pointer, so a reset there is seen here at once.
    // From then on paths pass through unchanged, here and in toPortable.
    return window.portablePaths ? window.portablePaths->fromPortablePath(path) : path;
}

std::string Mrv2Songwright::toPortable(const std::string& path)
{
    return window.portablePaths ? window.portablePaths->toPortablePath(path) : path;
}

int32_t Mrv2Songwright::activeSource()
{
    return window.grooveSource.activeGrooveSource;
}

void Mrv2Songwright::setActiveSource(int32_t source)
{
    window.grooveActions.setActiveGrooveSource(source);
}

bool Mrv2Songwright::insideWindow(const CPoint& framePoint)
{
    CFrame* frame = window.songEditor.getFrame();
    return frame && frame->getViewSize().pointInside(framePoint);
}

void Mrv2Songwright::showDragFeedback(const CPoint& framePoint)
{
    window.hostDrag.onInternalDragMove(framePoint);
}

void Mrv2Songwright::dragGrooveToHost(bool sourceBlock)
{
    // A new file of the editor's drag folder for every drag.
    window.hostDrag.dragSongwrightToHost(sourceBlock);
}

bool Mrv2Songwright::dropOnOtherPanels(const CPoint& framePoint, const MidiLoop& loop, const std::string& name,
                                       const std::string& path)
{
    GroovePeers& peers = window.peers();
    // The Knockseek zone is asked first and wins if both targets lie under the point. True tells
    // the caller that the drop is taken.
    if (peers.overKnockseekDropZone(framePoint)) {
        peers.searchKnockseekWithLoop(loop, path, name);
        return true;
    }
    CViewContainer* panel = window.browserArea.userMidiPanel;
    CFrame* frame = window.songEditor.getFrame();
    // The panel's rectangle is converted to frame coordinates because framePoint is given in them.
    // A hidden panel or an expanded browser takes no drop.
    if (panel && frame && panel->isVisible() && window.songEditor.getViewRectIn(panel, frame).pointInside(framePoint)
        && !window.savedState.browserExpanded) {
        // The path goes in twice: split at its slashes, and as the browser path looked up for the
        // file. The groove is added with the host tempo.
        window.userMidi.addGrooveToUserMidi(name, StringList(path, '/').items(),
                                           window.groovePaths.browserPathForFile(path), &loop, float(hostTempo()));
        return true;
    }
    return false;
}
