// Grooves dragged out of the editor as the editor handles them: inside the
// window the drag is internal (the song area previews where the groove would
// land, the drop targets mark themselves, a page tab rested on opens its
// page); once the pointer leaves the window the groove is written as a new
// MIDI file and handed to the system's file drag. GUI thread.
//
// It reaches the window (its frame, the modal page, the export, the groove
// layer's current groove, the system's file drag) through the song editor's
// base layer, and the held grooves, the drop targets and the song's MIDI
// file through the parts that hold them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/editor/main/GrooveTransfer.h"

namespace VSTGUI {
struct CPoint;
}
class EditorGrooveServices;
class EditorUpdatePass;
class GrooveDrop;
class GroovePaths;
class InstrumentSongLink;
class PortablePathConverter;
class MVSongEditor;
class SongArea;
class SongFiles;
class UserMidiPanel;
struct EditorPageViews;
struct EditorSavedState;
struct SongwrightHolder;
struct EditorPageState;
struct GrooveSourceState;
struct TransferState;

class HostDrag
{
public:
    struct Window
    {
        MVSongEditor& editor;         // the frame, the export, the groove layer's groove, the system's file drag
        // The instrument's, none after the editor's shutdown.
        PortablePathConverter* const& portablePaths;
        InstrumentSongLink* const& songLink;
        EditorPageState& pageState;
        GrooveSourceState& grooveSource;
        EditorPageViews& pageViews;
        SongwrightHolder& songwrightHolder;
        SongArea& songArea;
        GroovePaths& groovePaths;  // a groove's path as the browser shows it
        // Made in the editor's constructor after this part: their owners.
        const std::unique_ptr<EditorSavedState>& savedState;
        const std::unique_ptr<TransferState>& transfer;  // the drags, the groove peers, the browser page's views
        const std::unique_ptr<EditorGrooveServices>& grooveServices;  // the search page's held result
        const std::unique_ptr<UserMidiPanel>& userMidi;               // the selected user file
        const std::unique_ptr<SongFiles>& songFiles;                  // the song's MIDI file, the export's routing
        const std::unique_ptr<EditorUpdatePass>& updatePass;          // the deferred actions of targets rested on
        const std::unique_ptr<GrooveDrop>& grooveDrop;                // which views the frame shows
    };

    explicit HostDrag(Window window);
    HostDrag(const HostDrag&) = delete;
    HostDrag& operator=(const HostDrag&) = delete;

    // The groove of the active panel, with a copy of its loop.
    CurrentGroove getCurrentGroove();
    // Drags: inside the window the song area previews; outside, the groove
    // is written as a new MIDI file and handed to the system's file drag.
    bool onBlockDragMove(const VSTGUI::CPoint& framePoint);
    void onInternalDragMove(const VSTGUI::CPoint& framePoint);
    // The user MIDI tree marks the folder under the dragged groove, the file
    // list its drop mark while the groove is over it.
    void updateUserMidiDragMarks(const VSTGUI::CPoint& framePoint);
    bool dragGrooveToHost();
    bool dragSongBlocksToHost();
    bool dragKnockseekToHost();
    bool dragSongwrightToHost(bool sourceBlock);
    // A numbered drag file: written by write, handed to the system's drag, afterDrag run once it ended.
    bool dragNumberedFileToHost(const std::function<bool(const std::string&)>& write,
                                const std::function<void()>& afterDrag);
    void clearDragFeedback(bool withTrackMarkers);
    // Shutdown: the drag files this editor made go.
    void finishTransfers();
    // The tempo a held browser or user MIDI groove carries: its own with the
    // original-tempo preview, else the host's.
    double heldGrooveTempo(double ownTempo) const;

private:
    Window window;
};
