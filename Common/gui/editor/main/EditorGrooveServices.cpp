/*
 * Serves the groove browser inside the editor window: it plays previews, turns mouse moves on
 * results and on the tap pattern into groove drags, and passes settings and database requests on.
 * For a search result or pattern the provider's loop is copied into playedLoop, and the preview
 * player plays that copy. session.activeGrooveSource records whose groove is loaded and decides
 * how tempo and setting changes are applied, so it is set before applyPreviewTempo runs. Drags
 * raise a flag in transfer.asks, which tells the drop code which groove is meant, and lower it
 * when they end.
 */
#include "gui/editor/main/EditorGrooveServices.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/vstgui/view/CFileSelector.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "foundation/Log.h"
#include "gui/settings/MRV2SettingsView.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/MidiContainer.h"
#include "database/MidiEntityInfo.h"
#include "midi/MidiLoop.h"
#include "gui/editor/main/SongAreaViews.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/DatabaseStatusViews.h"
#include "gui/editor/main/EditorGrooveViews.h"
#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/main/GroovePaths.h"
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/main/SearchPageEntry.h"
#include "gui/editor/main/UserMidiPanel.h"
#include "midi/MidiPlayer.h"
#include "foundation/PathUtil.h"
#include "gui/editor/PreviewLoopSwap.h"
#include "gui/browser/PreviewSettings.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/editor/main/TransferState.h"
#include "gui/song/SongViewContainer.h"
#include "foundation/StringList.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/PortablePathConverter.h"
#include "plugin/SongTrackPlug.h"

using namespace VSTGUI;

namespace {

// The preview sources whose grooves are files the preview settings apply to.
constexpr int32_t kSourceSearch = 0;
// These numbers are compared with session.activeGrooveSource, which other parts also write: the
// browser and user MIDI values are read but not set in this class. They must agree with what those
// parts store.
constexpr int32_t kSourceBrowser = 1;
constexpr int32_t kSourcePattern = 4;
constexpr int32_t kSourceUserMidi = 6;
constexpr int32_t kSourceNone = 7;

}  // namespace

EditorGrooveServices::EditorGrooveServices(Window parts, EditorProviderBridge* bridge,
                                           SQLMidiDataProvider* grooveProvider)
    : window(std::move(parts)), providerBridge(bridge), provider(grooveProvider)
{
    // The bridge gets the current factor at once, since stretchChanged passes it on only after a
    // change.
    if (providerBridge != nullptr)
        providerBridge->setPreviewTempoFactor(window.previewTempoFactor);
}

EditorGrooveServices::~EditorGrooveServices()
{
    // The player would otherwise keep a pointer to playedLoop after this object has freed it.
    releasePreview();
}

MidiPlayer* EditorGrooveServices::previewPlayer() const
{
    // Null without a song link, so each user of the player tests the pointer.
    return window.songLink != nullptr ? window.songLink->previewPlayer() : nullptr;
}

void EditorGrooveServices::releasePreview()
{
    MidiPlayer* player = previewPlayer();
    // The loops are compared by address: if another part has since given the player its own loop,
    // that one keeps playing and only our copy is freed.
    if (player != nullptr && playedLoop && player->currentLoop() == playedLoop.get())
    {
        // The order matters: stop, take the loop away from the player, then free it below. Freeing
        // first would leave the player with a dangling pointer.
        player->setPlaying(MidiPlayer::kStopped);
        player->SetMidiLoop(nullptr);
    }
    playedLoop.reset();
}

void EditorGrooveServices::unavailable(const char* service)
{
    // insert tells whether the name is new, so a service asked for repeatedly is logged once.
    if (reported.insert(service).second)
        logDebug("Groove browser: %s is not available in this window\n", service);
}

// --- the preview -------------------------------------------------------------------------------------------

bool EditorGrooveServices::isConveniencesEnabled()
{
    return window.session.conveniences;
}

bool EditorGrooveServices::isOriginalTempoPreview()
{
    return window.savedState.orgTempoPreview != 0;
}

bool EditorGrooveServices::isPreviewModified()
{
    return window.grooveViews.previewSettings().isModified();
}

bool EditorGrooveServices::isPreviewPlaying()
{
    MidiPlayer* player = previewPlayer();
    // Every state other than stopped counts as playing.
    return player != nullptr && player->getPlayState() != MidiPlayer::kStopped;
}

void EditorGrooveServices::startPreview(int)
{
    // The int argument is not used; the provider's current preview loop decides what is heard.
    previewSearchResult(true);
}

void EditorGrooveServices::stopPreview()
{
    if (MidiPlayer* player = previewPlayer())
        player->setPlaying(MidiPlayer::kStopped);
    // The loop stays with the player; only the source is cleared, so later setting changes no
    // longer treat the search result as active.
    window.grooveActions.setActiveGrooveSource(kSourceNone);
    window.updateState.fileSelectionChanged = true;
}

void EditorGrooveServices::previewSearchResult(bool start)
{
    MidiPlayer* player = previewPlayer();
    if (player == nullptr)
        return;
    // The song stops before the groove is loaded, so the two do not sound together.
    window.transport.stopPlayback();
    const MidiLoop* result = provider != nullptr ? provider->getPreviewLoop() : nullptr;
    if (result == nullptr)
    {
        // Without a result the player is stopped as well, or the groove heard before would play on
        // under a selection that no longer has one.
        player->setPlaying(MidiPlayer::kStopped);
        window.grooveActions.setActiveGrooveSource(kSourceNone);
        window.updateState.fileSelectionChanged = true;
        return;
    }
    window.grooveActions.setActiveGrooveSource(kSourceSearch);
    // The player plays a copy of ours: the provider frees its loops when it likes.
    swapPreviewLoop(player, playedLoop, result->copyRange(0.0, 0.0));
    // This reads activeGrooveSource, which is why the source is set above. With start false the
    // groove is loaded and its tempo set, but playing is not requested.
    applyPreviewTempo();
    if (start)
        player->setPlaying(MidiPlayer::kPlaying);
    window.updateState.fileSelectionChanged = true;
}

void EditorGrooveServices::applyPreviewTempo()
{
    MidiPlayer* player = previewPlayer();
    if (player == nullptr)
        return;
    const bool own = window.savedState.orgTempoPreview != 0;
    if (window.session.activeGrooveSource == kSourceSearch)
        player->setFixedTempo(own && provider != nullptr ? provider->getPreviewTempo() : 0.0);
    else
        window.grooveActions.applyPreviewTempo();  // the two file lists' grooves and the others
}

double EditorGrooveServices::getPreviewPlayPosition()
{
    // The periodic update follows the player every 30 ms.
    return window.session.songPosition;
}

void EditorGrooveServices::setPreviewPlayPosition(double beats)
{
    // The position is handed over as pending, and the player takes it up itself; without a player
    // the call does nothing.
    if (MidiPlayer* player = previewPlayer())
        player->setPendingPosition(beats);
}

double EditorGrooveServices::getPreviewLoopLength()
{
    const MidiLoop* loop = provider != nullptr ? provider->getPreviewLoop() : nullptr;
    // 0.0 stands for no result.
    return loop != nullptr ? loop->getRoundedLength() : 0.0;
}

CPoint EditorGrooveServices::resultListToFrame(const CPoint& where) const
{
    // The result list reports points in the space of its own size.
    CPoint point = where;
    SQLiteMidiBrowserView* panel = window.browserArea.groovePanel;
    // Without the panel or its list the point comes back unchanged.
    if (FadrelDataBrowser* list = panel != nullptr ? panel->getResultBrowser() : nullptr)
        list->localToFrame(point);
    return point;
}

void EditorGrooveServices::dragMove(const CPoint& where, CButtonState buttons)
{
    if (provider == nullptr || provider->getPreviewLoop() == nullptr)
        return;
    // Raised before moveGrooveDrag, because the drop code finds the dragged groove through this
    // flag (searchListDragging and searchListLoop).
    window.transfer.asks.searchResultAsked = true;
    // Lets dragDrop tell a real drag from a click.
    resultDragMoved = true;
    const CPoint point = resultListToFrame(where);
    // Taken before the drag step, from the pointer's place in the frame; without a frame the point
    // counts as outside and the drag ends.
    const bool inside =
        window.editor.getFrame() != nullptr && window.editor.getFrame()->getViewSize().pointInside(point);
    window.grooveDrop.moveGrooveDrag(point, int32_t(buttons));
    // Outside the window the drag went to the host and has ended there.
    if (!inside)
        endResultDrag();
}

void EditorGrooveServices::dragDrop(const CPoint& where, CButtonState buttons)
{
    // A press released without moving is a click, not a drop.
    if (!resultDragMoved)
        return;
    // Raised again because clearSearchListDrag may have lowered it since the last move.
    window.transfer.asks.searchResultAsked = true;
    window.grooveDrop.dropGroove(resultListToFrame(where), int32_t(buttons));
    endResultDrag();
}

void EditorGrooveServices::endResultDrag()
{
    // Both flags go together: with resultDragMoved false, a release that still arrives after a
    // drag to the host is taken as a click and drops nothing.
    resultDragMoved = false;
    window.transfer.asks.searchResultAsked = false;
}

bool EditorGrooveServices::heldSearchResult(CurrentGroove& groove)
{
    const MidiLoop* result = provider != nullptr ? provider->getPreviewLoop() : nullptr;
    const MidiEntityInfo* row = provider != nullptr ? provider->getResultRow(provider->getSelectedRow()) : nullptr;
    // Both the loop and its row are needed; on false the caller's groove has not been touched.
    if (result == nullptr || row == nullptr)
        return false;
    groove.portablePath = appendPathComponent(row->path, row->fileName);
    // The separators are made uniform before the path is split: Rock\Fills\a.mid becomes
    // Rock/Fills/a.mid and gives the parts Rock, Fills and a.mid.
    std::replace(groove.portablePath.begin(), groove.portablePath.end(), '\\', '/');
    groove.name = row->name;
    groove.browserPath = window.groovePaths.browserPathForFile(groove.portablePath);
    groove.browserPathParts = StringList(groove.portablePath, '/').items();
    // The groove owns this copy, so the velocity change below does not reach the provider's loop.
    groove.loop = result->copyRange(0.0, result->getRoundedLength());
    // What was heard: the preview's velocity offset goes with the groove.
    groove.loop->offsetVelocities(getPreviewVelocity(), 0, 127);
    // The result's own tempo is used only when the setting is on and the tempo is above zero. With
    // the setting on and a tempo of 0 the groove gets the sequencer's tempo, or 120 without a song
    // link.
    const bool own = window.savedState.orgTempoPreview != 0 && provider->getPreviewTempo() > 0.0;
    groove.tempo = own ? provider->getPreviewTempo() : (window.songLink ? window.songLink->sequencerTempo() : 120.0);
    return true;
}

void EditorGrooveServices::openUrl(const std::string& address)
{
    if (CFrame* frame = window.editor.getFrame())
        frame->openUrl(address);
}

PieceVendor* EditorGrooveServices::getPieceVendor()
{
    return providerBridge != nullptr ? providerBridge->getCurrentPieceVendor() : nullptr;
}

std::string EditorGrooveServices::getDataFolder()
{
    return providerBridge != nullptr ? providerBridge->getWriteablePath() : std::string();
}

// --- results ---------------------------------------------------------------------------------------------

std::string EditorGrooveServices::getGrooveKey(int row)
{
    if (provider == nullptr || providerBridge == nullptr)
        return std::string();
    const auto& rows = provider->getResults();
    // The range is checked here, so a row of -1 or one past the end after the results shrank gives
    // an empty key.
    return row >= 0 && row < static_cast<int>(rows.size()) ? providerBridge->getResultPath(rows[size_t(row)])
                                                           : std::string();
}

std::string EditorGrooveServices::toBrowserPath(const std::string& path)
{
    // Blocks keep the portable form, so a song opens on another machine.
    return window.portablePaths ? window.portablePaths->toPortablePath(path) : path;
}

void EditorGrooveServices::showInFileBrowser(const std::vector<std::string>& parts, const std::string& name, bool)
{
    window.userMidi.showInBrowser(parts, name);
}

void EditorGrooveServices::useWithSongwright(const MidiLoop* loop, double tempo, const std::vector<std::string>& pathParts,
                                             const std::string& name, bool flag)
{
    Mrv2Songwright* songwright = window.services.songwright.get();
    if (songwright == nullptr || loop == nullptr)
        return;
    std::string path;
    // Joins the parts with slashes and none in front: Rock, Fills and a.mid give Rock/Fills/a.mid,
    // and an empty list gives an empty path.
    for (const std::string& part : pathParts)
        path += (path.empty() ? "" : "/") + part;
    // The model may refuse the groove; the refusal is only logged, and the user's view is not
    // changed here.
    if (!songwright->getModel().setSourceGroove(loop, tempo, path, name, flag))
        logDebug("Groove browser: the Songwright does not take %s now\n", name.c_str());
}

void EditorGrooveServices::copyToClipboard(MidiDrumContainer& block)
{
    Mrv2Songwright* songwright = window.services.songwright.get();
    if (songwright == nullptr)
        return;
    // Copied before the menus are rebuilt, so they are built from the new clipboard content.
    songwright->copyBlockToClipboard(block);
    // The song's paste menus list what the clipboard holds.
    if (MRV2SongMidiTrackView* view = window.songArea.songView ? window.songArea.songView->songView() : nullptr)
        view->rebuildPasteMenus();
}

MidiDrumContainer* EditorGrooveServices::getClipboardBlock()
{
    Mrv2Songwright* songwright = window.services.songwright.get();
    return songwright != nullptr ? songwright->clipboardBlock() : nullptr;
}

void EditorGrooveServices::addSelectionToUserMidi()
{
    // No drag is running here: the flag is raised just for this call so that the held groove is
    // the search result, and lowered at once so that later mouse moves are not taken for its drag.
    window.transfer.asks.searchResultAsked = true;
    window.grooveDrop.addHeldGrooveToUserMidi();
    window.transfer.asks.searchResultAsked = false;
}

void EditorGrooveServices::editTagsOfSelection()
{
    window.editResultTags();
}

void EditorGrooveServices::removeSelectionFromDatabase()
{
    // The answer (kTagRemoveConfirmed) removes the selected rows.
    window.services.confirmRemoveFromDatabase(window.removeConfirmedTag, window.removeCancelledTag);
}

MidiDrumContainerListener* EditorGrooveServices::getBlockListener()
{
    return providerBridge;
}

void EditorGrooveServices::setOriginalTempoPreview(bool on)
{
    // Stored first, because applyPreviewTempo below reads it.
    window.savedState.orgTempoPreview = on ? 1 : 0;
    const int32_t source = window.session.activeGrooveSource;
    MidiPlayer* player = previewPlayer();
    if ((source == kSourceSearch || source == kSourceBrowser) && player != nullptr
        && player->getPlayState() != MidiPlayer::kStopped)
    {
        // A sounding result or browser file is started again, and the new tempo is set afterwards.
        // Other sources play on without a restart.
        player->setPlaying(MidiPlayer::kStopped);
        player->setPlaying(MidiPlayer::kPlaying);
    }
    applyPreviewTempo();
    window.grooveViews.updatePreviewInfo();
}

std::string EditorGrooveServices::getPreviewInfoText()
{
    return window.grooveViews.previewSettings().text();
}

double EditorGrooveServices::getTempoFactor()
{
    return window.previewTempoFactor;
}

void EditorGrooveServices::openTempoFactorMenu()
{
    // The editor's tempo menu, as if its button on the browser page were pressed.
    // The transfer state lives as long as the editor.
    if (window.transfer.browserViews.tempoFactorMenu == nullptr)
    {
        // The menu does not exist until the browser page is built; a request before that is logged
        // and dropped.
        unavailable("the tempo factor menu before the browser page is built");
        return;
    }
    LibraryBrowserPage::openTempoFactorMenu(window.transfer.browserViews, getTempoFactor());
}

void EditorGrooveServices::resetTempoFactor()
{
    // A factor of 1.0 plays grooves at their unscaled tempo.
    window.grooveViews.applyPreviewStretch(1.0);
}

void EditorGrooveServices::stretchChanged()
{
    // The bridge must have the new factor before applyPreviewChange, which lets the provider make
    // the result's loop again.
    if (providerBridge != nullptr)
        providerBridge->setPreviewTempoFactor(window.previewTempoFactor);
    applyPreviewChange();
}

void EditorGrooveServices::applyPreviewChange()
{
    // Read once at the start, since the cases below restart the player and would change the
    // answer.
    const bool playing = isPreviewPlaying();
    switch (window.session.activeGrooveSource) {
    case kSourceSearch:
        // The provider makes the result's preview loop again with the new settings.
        if (playing && provider != nullptr)
        {
            // selectResult comes first: previewSearchResult copies whatever loop the provider
            // holds at that moment, and in the other order it would play the old one.
            provider->selectResult(true);
            previewSearchResult(true);
        }
        break;
    case kSourceBrowser:
        if (MidiPlayer* player = previewPlayer(); player != nullptr && playing)
            player->setPlaying(MidiPlayer::kPlaying);
        break;
    case kSourceUserMidi:
        window.userMidi.restartUserMidiPreview(playing);
        break;
    // A pattern or no source needs no restart; only the tempo call below applies to it.
    default: break;
    }
    applyPreviewTempo();
}

int EditorGrooveServices::getPreviewVelocity()
{
    MidiPlayer* player = window.songLink != nullptr ? window.songLink->previewPlayer() : nullptr;
    // 0 means no offset, so heldSearchResult leaves the velocities as they are when there is no
    // player.
    return player != nullptr ? player->getVelocityOffset() : 0;
}

void EditorGrooveServices::setPreviewVelocity(int offset)
{
    if (MidiPlayer* player = window.songLink != nullptr ? window.songLink->previewPlayer() : nullptr)
        player->setVelocityOffset(offset);
    window.grooveViews.updatePreviewInfo();
}

void EditorGrooveServices::startPatternPreview()
{
    MidiPlayer* player = previewPlayer();
    MidiContainer* pattern = provider != nullptr ? provider->getKnockseekPattern() : nullptr;
    const MidiLoop* loop = pattern != nullptr ? pattern->getLoop() : nullptr;
    // Checked before anything is stopped, so a request without a pattern leaves a running preview
    // and the song alone.
    if (player == nullptr || loop == nullptr)
        return;
    // The old preview stops before its loop is replaced.
    if (player->getPlayState() != MidiPlayer::kStopped)
        player->setPlaying(MidiPlayer::kStopped);
    window.grooveActions.setActiveGrooveSource(kSourcePattern);
    window.transport.stopPlayback();
    // The player plays a copy of ours: the provider replaces its pattern when it likes.
    swapPreviewLoop(player, playedLoop, loop->copyRange(0.0, 0.0));
    player->setPlaying(MidiPlayer::kPlaying);
    // The source is now the pattern, so this goes through grooveActions and not the search
    // result's branch.
    applyPreviewTempo();
    if (SQLiteMidiBrowserView* panel = window.browserArea.groovePanel)
        panel->setDropZonePlaying(true);
}

void EditorGrooveServices::stopPatternPreview()
{
    MidiPlayer* player = previewPlayer();
    // Only the pattern's own preview is ended; a search result or file that plays meanwhile is
    // left running.
    if (player != nullptr && window.session.activeGrooveSource == kSourcePattern) {
        player->setPlaying(MidiPlayer::kStopped);
        // As in releasePreview, the player lets go of our loop before it is freed, and a loop from
        // another part stays.
        if (playedLoop && player->currentLoop() == playedLoop.get())
            player->SetMidiLoop(nullptr);
        playedLoop.reset();
        window.grooveActions.setActiveGrooveSource(kSourceNone);
    }
    // Done whatever the source was, so the drop zone cannot keep showing a preview that another
    // source has replaced.
    if (SQLiteMidiBrowserView* panel = window.browserArea.groovePanel)
        panel->setDropZonePlaying(false);
}

bool EditorGrooveServices::isPatternPreviewPlaying()
{
    // The source tells whose groove is loaded and the player whether it sounds; neither alone
    // answers the question.
    return window.session.activeGrooveSource == kSourcePattern && isPreviewPlaying();
}

void EditorGrooveServices::startPatternDrag(MidiContainer&)
{
    // This only arms the drag. The first move turns it into one by raising knockseekPatternHeld,
    // so a press without a move remains a click.
    patternPressed = true;
}

CPoint EditorGrooveServices::patternRectToFrame(const CPoint& where) const
{
    CPoint point = where;
    SQLiteMidiBrowserView* panel = window.browserArea.groovePanel;
    // Mouse points arrive in the drag rectangle's own space; without that control the point is
    // returned unchanged.
    if (CView* rect = panel != nullptr ? panel->getControl(SQLiteMidiBrowserView::kDragRectTag) : nullptr)
        rect->localToFrame(point);
    return point;
}

void EditorGrooveServices::dragRectMouseDown(const CPoint& where, const CButtonState& buttons, int32_t tag)
{
    SQLiteMidiBrowserView* panel = window.browserArea.groovePanel;
    if (tag != SQLiteMidiBrowserView::kDragRectTag || panel == nullptr)
        return;
    // Cleared before the panel gets the press, because a left press arms the drag again through
    // startPatternDrag; clearing afterwards would undo that.
    patternPressed = false;
    window.transfer.asks.knockseekPatternHeld = false;
    // A right click opens the drop zone's menu; a left press arms the drag.
    panel->onDropZoneMouseDown(patternRectToFrame(where), buttons);
}

void EditorGrooveServices::dragRectMouseMoved(const CPoint& where, const CButtonState&, int32_t tag)
{
    if (tag != SQLiteMidiBrowserView::kDragRectTag || !patternPressed || provider == nullptr ||
        provider->getPatternLoop() == nullptr)
        return;
    // From here on the release counts as a drop, and knockseekDragging answers true for the drop
    // code.
    window.transfer.asks.knockseekPatternHeld = true;
    const CPoint point = patternRectToFrame(where);
    CFrame* frame = window.editor.getFrame();
    if (frame != nullptr && frame->getViewSize().pointInside(point))
    {
        window.hostDrag.onInternalDragMove(point);
        return;
    }
    // Out of the window: the host gets the pattern as a file of the drag folder.
    patternPressed = false;
    if (SQLiteMidiBrowserView* panel = window.browserArea.groovePanel)
        panel->endDropZoneDrag();
    // knockseekPatternHeld stays raised during this call so the pattern still counts as dragged,
    // and goes down afterwards. patternPressed is already false, so further moves do not start a
    // second host drag.
    window.hostDrag.dragKnockseekToHost();
    window.transfer.asks.knockseekPatternHeld = false;
}

void EditorGrooveServices::dragRectMouseUp(const CPoint& where, const CButtonState&, int32_t tag)
{
    if (tag != SQLiteMidiBrowserView::kDragRectTag)
        return;
    patternPressed = false;
    const CPoint point = patternRectToFrame(where);
    CFrame* frame = window.editor.getFrame();
    const bool inside = frame != nullptr && frame->getViewSize().pointInside(point);
    SQLiteMidiBrowserView* panel = window.browserArea.groovePanel;
    // The held flag is raised only by a move, so without it the press was a click.
    if (!window.transfer.asks.knockseekPatternHeld) {
        // A click: the playing pattern's preview goes to the point.
        if (inside && panel != nullptr && window.session.activeGrooveSource == kSourcePattern)
            panel->seekDropZonePreview(point);
        return;
    }
    // Lowered before the early returns below, so a release outside the window or without a
    // Songwright also ends the drag.
    window.transfer.asks.knockseekPatternHeld = false;
    window.hostDrag.clearDragFeedback(true);
    MidiContainer* pattern = provider != nullptr ? provider->getKnockseekPattern() : nullptr;
    const MidiLoop* loop = pattern != nullptr ? pattern->getLoop() : nullptr;
    Mrv2Songwright* songwright = window.services.songwright.get();
    // The Songwright passes the drop on to its takers, so without it even a drop on the song has
    // no effect.
    if (loop == nullptr || songwright == nullptr || !inside)
        return;
    // The song, the Songwright, the drop zone and the user MIDI panel take
    // it in that order; the copy goes when the drop is done.
    const std::unique_ptr<MidiLoop> dropped = loop->copyRange(0.0, loop->getRoundedLength());
    // False means that no target took the pattern; this is logged, and the copy is freed at the
    // end of the method.
    if (dropped && !songwright->dropKnockseekPattern(point, *dropped, pattern->Name, pattern->browserPathParts))
        logDebug("Knockseek: the pattern was dropped where nothing takes it\n");
}

void EditorGrooveServices::showDatabaseCover(int kind, bool ask)
{
    window.databaseStatus.showDatabaseCovers(kind);
    if (window.browserArea.settingsWindow != nullptr) {
        // The kind is set before ensureCover, so a cover made there already has it.
        window.browserArea.settingsWindow->setCoverKind(kind);
        window.browserArea.settingsWindow->ensureCover();
    }
    if (ask)
        window.searchEntry.askToAddMountsToSearch(true);
}

int32_t EditorGrooveServices::getTimeMs()
{
    // The ticks are narrowed to a signed 32-bit value, so a count above 2147483647 comes out
    // negative.
    return static_cast<int32_t>(window.editor.currentTicks());
}

// --- the settings views ----------------------------------------------------------------------------------

CControlListener* EditorGrooveServices::getControlListener()
{
    return &window.editor;
}

ShellOpener* EditorGrooveServices::getShellOpener()
{
    return &window.editor;
}

int32_t EditorGrooveServices::getKnobModeSetting()
{
    // Knob modes are static in MVSongEditor, so this value and the host's are shared by the
    // editors of one process, not kept per window.
    return MVSongEditor::userKnobMode;
}

int32_t EditorGrooveServices::getHostKnobMode()
{
    return MVSongEditor::hostKnobMode;
}

bool EditorGrooveServices::setKnobMode(int32_t mode)
{
    return window.editor.setKnobMode(mode);
}

void EditorGrooveServices::saveKnobMode()
{
    window.editor.saveKnobMode();
}

void EditorGrooveServices::setMidiOutEnabled(bool on)
{
    if (window.songLayer != nullptr)
        window.songLayer->setMidiOutEnabled(on);
    // The hint follows the requested state even when there is no song layer to switch.
    window.viewBuilder.setMidiOutputHint(on);
}

void EditorGrooveServices::showAlert(const std::string& text)
{
    window.showAlert(text.c_str());
}

std::vector<std::string> EditorGrooveServices::chooseFolders(const std::string& title)
{
    return window.editor.runFileSelector(title.c_str(), CFileSelector::kSelectDirectory, nullptr, 0, nullptr);
}

const MountInfoList& EditorGrooveServices::getUserLibraries()
{
    return window.session.mountList;
}

GrooveDatabaseProgress* EditorGrooveServices::getDatabaseProgress()
{
    // The provider itself implements this interface, as it does UserMidiLibrary below; a null
    // provider gives a null result.
    return provider;
}

UserMidiLibrary* EditorGrooveServices::getUserMidiLibrary()
{
    return provider;
}

void EditorGrooveServices::reloadDatabases()
{
    // A request while a database job runs is dropped, not queued, so the connections are not
    // reopened under that job.
    if (provider == nullptr || !provider->isDatabaseIdle())
        return;
    // The covers go up before the connections are reopened; passing true also asks whether mounts
    // should be added to the search.
    showDatabaseCover(3, true);
    provider->reopenUserDatabase();
    provider->reopenOnlineDatabase();
    provider->setReopenPending(true);
}

void EditorGrooveServices::askRebuildDatabase()
{
    window.services.askRebuildDatabase();
}
