// What the main editor keeps of its saved state: the settings it reads at
// the start and writes back (original-tempo preview, browser expanded, and
// with it the Songwright panel's open flag), the state block's entries that
// wait for the instrument's pads or for the Songwright model, and the
// browser path the state named. The GUI thread and the state block's reader
// and writer (the host's state calls) use it; the audio thread never does.
//
// The part holds the editor's state block (writeStateBlock, readStateBlock,
// readStateEntry, keepStateEntry, readSongTrackEntry, songTrackReplaced,
// applyPendingState); the editor keeps each as a forward, as the instrument
// and the tests reach them there. The block is read on the thread that
// applies the state (host or GUI). The song track is rewritten only once the
// audio thread was seen leaving it (MVSongMidiTrack::readFromText); entries
// that arrive before the instrument has pads are kept and applied once it has them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

struct EditorDatabaseHolder;
class InstrumentSongLink;
class MVSongTrackPlug;
class ReaderContext;
class SongMidiTrack;
class SongwrightModel;
class TextStream;
struct BrowserLists;
struct EditorPageState;
struct SongAreaViews;

struct EditorSavedState
{
    // What the state block reaches: the editor's pointers to the
    // instrument's song-track layers (its settings and pads) and song link
    // (the preview player), its song track pointer and preview stretch (the
    // groove layer's), its page and browser lists, database and song area,
    // and the song views' refreshes.
    struct Window
    {
        MVSongTrackPlug* const& songLayer;
        InstrumentSongLink* const& songLink;
        SongMidiTrack* const& songTrack;
        double& stretch;
        BrowserLists& lists;
        EditorPageState& pageState;
        EditorDatabaseHolder& databaseHolder;
        SongAreaViews& songArea;
        std::function<bool()> windowShown;  // the window is open and built
        std::function<void()> showTimeSignature;
        std::function<void()> updateLoopButton;
        std::function<void()> updateUndoRedoButtons;
    };
    explicit EditorSavedState(Window window);

    // The editor's block of the instrument's state ("Editor { " … "}").
    void writeStateBlock(TextStream& out, int32_t a, int32_t b, int32_t c);
    int readStateBlock(ReaderContext& ctx, int32_t a, int32_t b, int32_t c);
    // One entry of the block (nested "Editor" blocks too); always 1, so a bad
    // entry never stops the instrument's reader.
    int readStateEntry(ReaderContext& ctx);
    // The entry as a line of its own, its block as it came.
    static void keepStateEntry(ReaderContext& ctx, std::string& into);
    void readSongTrackEntry(ReaderContext& ctx);
    void songTrackReplaced();
    void applyPendingState();
    // "OrgTempoPreview" (one digit) and "BrowserExpanded" (one character) from
    // and into the instrument's settings.
    void loadEditorSettings();
    void saveEditorSettings();

    // The settings' texts: one digit, and one character ('0' collapsed); a text
    // of another length or a digit out of range leaves the field as it is
    // (false). A collapsed browser opens the Songwright with it.
    bool readOrgTempoPreview(const std::string& text)
    {
        if (text.size() != 1 || text[0] < '0' || text[0] > '9')
            return false;
        orgTempoPreview = text[0] - '0';
        return true;
    }
    bool readBrowserExpanded(const std::string& text)
    {
        if (text.size() != 1)
            return false;
        browserExpanded = text[0] != '0';
        songwrightOpen = !browserExpanded;
        return true;
    }
    std::string orgTempoPreviewText() const { return std::string(1, char('0' + std::clamp(orgTempoPreview, 0, 9))); }
    const char* browserExpandedText() const { return browserExpanded ? "1" : "0"; }

    int32_t orgTempoPreview = 0;                 // "OrgTempoPreview": grooves preview in their own tempo while not 0
    bool browserExpanded = true;                 // "BrowserExpanded"
    bool songwrightOpen = false;                 // the browser collapses exactly while the Songwright is open
    std::string pendingStateText;                // entries read before the instrument had pads
    std::string keptSongwrightText;              // "Songwright" entries kept while no model takes them
    std::string selectedBrowserPath;             // kept until the groove browser exists
    SongwrightModel* songwrightModel = nullptr;  // not owned

private:
    Window window;
};
