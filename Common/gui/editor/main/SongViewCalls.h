// What the song track views ask of the main editor, answered: the
// selection's refreshes and the kit pieces a selection plays, the block
// editing the views open and leave, the note preview, the clock, the
// groove database's state and the remove-notes menu. It works on the song
// area's views of one opening (SongArea), the selection the editor remembers
// (EditorSession::piecesInSelection) and the kit pads; GUI thread only.
//
// It holds the editor besides: the song views reach it through the editor's
// own overrides (a derived editor may answer one itself, so the answers call
// each other through the editor), and block editing, the kit pieces and the
// song track are the editor's.
#pragma once

#include <cstdint>
#include <vector>

class CIdMenu;
class Mrv2MainEditor;
class SongArea;
struct EditorPageViews;
struct EditorSession;

class SongViewCalls
{
public:
    SongViewCalls(Mrv2MainEditor& editor, SongArea& songArea, EditorSession& session, EditorPageViews& views);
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
    Mrv2MainEditor& editor;
    SongArea& songArea;
    EditorSession& session;
    EditorPageViews& views;
};
