// What the song track views ask of the main editor, answered: the
// selection's refreshes and the kit pieces a selection plays, the block
// editing the views open and leave, the note preview, the clock, the
// groove database's state and the remove-notes menu. It works on the song
// area's views of one opening (SongArea), the selection the editor remembers
// (SongAreaState::piecesInSelection) and the kit pads; GUI thread only.
//
// The editor's song-view overrides are one-line forwards to this part, so
// the answers call each other here directly. Besides it works on the song
// editor's base layers (the song track and its position), block editing, the
// kit pieces, the editor's groove database holder and the instrument,
// each given at construction.
#pragma once

#include <cstdint>
#include <vector>

class BlockEditing;
class CIdMenu;
class InstrumentSongLink;
class KitPieces;
class MVSongEditor;
struct EditorPageViews;
struct EditorDatabaseHolder;
struct GrooveSourceState;
struct SongAreaState;
struct SongAreaViews;

class SongViewCalls
{
public:
    // What the calls work on besides the song area, its state, the groove source and the page views.
    struct Parts
    {
        MVSongEditor& songEditor;
        InstrumentSongLink* const& songLink;  // the instrument's: null once the editor shut down
        BlockEditing& blockEdits;
        KitPieces& pieces;
        const EditorDatabaseHolder& databaseHolder;
    };

    SongViewCalls(const Parts& parts, SongAreaViews& songArea, SongAreaState& songState,
                  GrooveSourceState& grooveSource, EditorPageViews& views);
    SongViewCalls(const SongViewCalls&) = delete;
    SongViewCalls& operator=(const SongViewCalls&) = delete;

    void setSongPosition(double beats);
    void refreshSelection();
    void selectionChanged(bool byUser);
    void editPlayStyle(int blockIndex);
    void leaveEditMode();
    void refreshPopupHits();
    void previewNote(int note, int velocity);
    // Wall time in ms that never steps back, counted from the first call.
    static int32_t milliseconds();
    bool databaseWritable();
    // The kit pieces (instrument indexes) the selected blocks play.
    std::vector<int> piecesUsedBySelection();
    void fillRemoveNotesMenu(CIdMenu& menu);
    void refreshPiecesUsedBySelection();
    void retargetMidiEditPopUp();
    void refreshBlockDisplay();

private:
    Parts parts;
    SongAreaViews& songArea;
    SongAreaState& songState;
    GrooveSourceState& grooveSource;
    EditorPageViews& views;
};
