/*
 * Answers the groove drag and drop code's questions about the other panels: which groove is held,
 * where a drop would land and which marks to show. Each call looks up the provider side,
 * Songwright or panel afresh through the holders, because these may be absent, and then gives
 * null, false, -1 or an empty value. Which groove is dragged is kept as flags in asks, shared with
 * the transfer state, so raising or clearing a flag there changes the answers here.
 */
#include "gui/editor/main/EditorGroovePeers.h"

#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/main/SongwrightHolder.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/editor/main/GrooveAsks.h"
#include "gui/editor/main/MainPageIds.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/settings/MRV2SettingsView.h"
#include "provider/GrooveSearchRequests.h"
#include "provider/KnockseekTapControls.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/songwright/SongwrightGUI.h"

// --- Knockseek ------------------------------------------------------------------------------------

bool EditorGroovePeers::knockseekDragging()
{
    // The flag alone is not enough: the provider may have no pattern, and then there is nothing to
    // drag.
    return asks.knockseekPatternHeld && knockseekPattern() != nullptr;
}

void EditorGroovePeers::clearKnockseekDrag()
{
    // Only the flag goes down; the pattern stays with the provider and can be dragged again.
    asks.knockseekPatternHeld = false;
}

const MidiLoop* EditorGroovePeers::knockseekPattern()
{
    GrooveSearchRequests* p = databaseHolder.grooveSearches();
    return p ? p->getPatternLoop() : nullptr;
}

bool EditorGroovePeers::writeKnockseekMidi(const std::string& path)
{
    GrooveSearchRequests* p = databaseHolder.grooveSearches();
    return p && p->writeKnockseekPatternFile(path);
}

bool EditorGroovePeers::knockseekRecording()
{
    KnockseekTapControls* tap = databaseHolder.tapControls();
    // Both the tap controls and their Knockseek object can be missing, and each counts as not
    // recording.
    return tap && tap->getKnockseek() && tap->getKnockseek()->isTapping();
}

bool EditorGroovePeers::overKnockseekDropZone(const VSTGUI::CPoint& framePoint)
{
    // The drop zone shows on the search page only.
    SQLiteMidiBrowserView* panel = browserArea.groovePanel;
    // The page is tested as well as the panel's own visibility, so a visible panel on another page
    // does not catch the drop.
    return panel && pageState.currentPage == MainPageIds::kSearchPage && panel->isVisible()
           && panel->isOverDropZone(framePoint);
}

void EditorGroovePeers::searchKnockseekWithLoop(const MidiLoop& groove, const std::string& path,
                                                const std::string& name)
{
    if (GrooveSearchRequests* p = databaseHolder.grooveSearches())
        p->searchKnockseekWithLoop(&groove, path, name);
}

// --- Songwright ----------------------------------------------------------------------------------------

int32_t EditorGroovePeers::songwrightEntryDragKind()
{
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    SongwrightGUI* panel = songwright ? songwright->getPanel() : nullptr;
    // -1 means that no suggestion is dragged. A drag in the Songwright counts only while its panel
    // also holds a suggestion.
    if (!songwright || !panel || !songwright->isDragging() || !panel->isSuggestionHeld())
        return -1;
    return songwright->getDragKind();
}

bool EditorGroovePeers::songwrightSourceDragging()
{
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    // The source block has its own held state, apart from the suggestions that
    // songwrightEntryDragKind reports.
    return songwright && songwright->isSourceHeld();
}

std::string EditorGroovePeers::songwrightSelectedEntryPath()
{
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    SongwrightGUI* panel = songwright ? songwright->getPanel() : nullptr;
    // The path is given only while a suggestion is held, so a mere selection yields an empty
    // string.
    return panel && panel->isSuggestionHeld() ? panel->getSelectedEntryPath() : std::string();
}

std::vector<std::string> EditorGroovePeers::songwrightSourcePathParts()
{
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    return songwright ? songwright->getModel().getSourceBlockPathParts() : std::vector<std::string> {};
}

bool EditorGroovePeers::writeSongwrightDragMidi(const std::string& path, const std::string& trackName,
                                                bool sourceBlock)
{
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    // sourceBlock chooses which of the model's two grooves is written; false also covers a missing
    // Songwright.
    return songwright && songwright->getModel().writeGrooveMidiFile(path, trackName, sourceBlock);
}

const MidiLoop* EditorGroovePeers::songwrightPreviewLoop(bool sourceBlock)
{
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    if (!songwright)
        return nullptr;
    // The same choice as in writeSongwrightDragMidi: the source block or the suggestion's preview,
    // so the shown and the written groove agree when callers pass the same flag.
    if (!sourceBlock)
        return songwright->getModel().getPreviewLoop();
    return songwright->getModel().getSourceBlockLoop();
}

bool EditorGroovePeers::overSongwrightDrop(const VSTGUI::CPoint& framePoint)
{
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    SongwrightGUI* panel = songwright ? songwright->getPanel() : nullptr;
    return panel && panel->isVisible() && panel->isOverDropArea(framePoint);
}

void EditorGroovePeers::setSongwrightSource(const MidiLoop& groove, double tempo, const std::string& path,
                                            const std::string& name)
{
    if (Mrv2Songwright* songwright = songwrightHolder.songwright.get())
        songwright->getModel().setSourceGroove(&groove, tempo, path, name, true);
}

// --- search results ------------------------------------------------------------------------------------

bool EditorGroovePeers::searchListDragging()
{
    // EditorGrooveServices raises this flag while a result row is dragged, and for the length of a
    // call that adds the result to the user MIDI files.
    return asks.searchResultAsked;
}

const MidiLoop* EditorGroovePeers::searchListLoop()
{
    GrooveSearchRequests* p = databaseHolder.grooveSearches();
    return p ? p->getPreviewLoop() : nullptr;
}

void EditorGroovePeers::clearSearchListDrag()
{
    asks.searchResultAsked = false;
}

void EditorGroovePeers::endSongwrightDropFeedback()
{
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    // Unlike the hit tests this does not ask for visibility, so a panel hidden in the middle of a
    // drag still loses its marks.
    if (SongwrightGUI* panel = songwright ? songwright->getPanel() : nullptr) {
        panel->hideDropTarget();
        panel->endDropFeedback();
    }
}

// --- drop marks ----------------------------------------------------------------------------------------

void EditorGroovePeers::updateDropMarks(const VSTGUI::CPoint& framePoint)
{
    // The drop zone shows on the search page only.
    SQLiteMidiBrowserView* panel = browserArea.groovePanel;
    if (panel && pageState.currentPage == MainPageIds::kSearchPage && panel->isVisible())
        panel->updateDropZoneDragHighlight(framePoint);
    // Both panels get the point whatever the other did, so each can drop its own mark when the
    // pointer has moved on to the other.
    Mrv2Songwright* songwright = songwrightHolder.songwright.get();
    if (SongwrightGUI* area = songwright ? songwright->getPanel() : nullptr; area && area->isVisible())
        area->dragOver(framePoint);
}

void EditorGroovePeers::hideDropMarks()
{
    // Called on every drag step over the song area: the panel is redrawn
    // only when one of its marks was showing.
    if (SQLiteMidiBrowserView* panel = browserArea.groovePanel) {
        panel->hideDragSymbols();
        // Either mark is reason enough to redraw: the drag highlight or the hover highlight.
        if (panel->getDropDragHighlight()->isVisible() || panel->getDropHoverHighlight()->isVisible()) {
            panel->hideDropZoneDragHighlight();
            panel->refreshDropZoneLabels();
        }
    }
    // Outside the block above, so the Songwright's marks go even when there is no groove panel.
    endSongwrightDropFeedback();
}

// --- settings ------------------------------------------------------------------------------------------

bool EditorGroovePeers::settingsViewShown()
{
    const MRV2SettingsView* settings = browserArea.settingsWindow;
    // A settings window that was not built counts as not shown.
    return settings && settings->isVisible();
}
