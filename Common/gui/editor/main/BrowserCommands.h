// The commands of the groove browser's menus and pages as the editor handles
// them: the groove menu, the database menu and its dialogs, the folder menus
// of the library browser, the user file menu, the removal confirmations, the
// rename field, the preview seek, the missing-files search, the user MIDI
// covers' cancel buttons, the rebuild question and the database rebuild. The
// rebuild runs in the periodic update after its page is shown: no idle pass
// runs inside a command. GUI thread.
//
// It reaches the window (its frame, the modal page, the browser lists, the
// user MIDI folders, the tag editing) through the editor that owns it: those
// are the editor's entry calls, which other parts answer.
//
// It holds the editor itself rather than a narrower interface because those
// calls are answered by the editor's other parts, whose classes are still
// being drawn; the editor is the one place that forwards all of them (it
// makes this class its friend for the parts it keeps private).
#pragma once

#include <cstdint>

#include "gui/editor/main/GrooveTransfer.h"

namespace VSTGUI {
class CControl;
}
class MRV2SongMidiTrack;
class Mrv2MainEditor;
class SongArea;
struct BrowserAreaViews;
struct EditorServices;
struct BrowserLists;
struct GrooveSourceState;
struct UserLibraryState;

class BrowserCommands
{
public:
    BrowserCommands(Mrv2MainEditor& editor, BrowserLists& lists, GrooveSourceState& grooveSource,
                    UserLibraryState& userLibrary, BrowserAreaViews& browserArea, EditorServices& services,
                    SongArea& songArea);
    BrowserCommands(const BrowserCommands&) = delete;
    BrowserCommands& operator=(const BrowserCommands&) = delete;

    // The commands of the browser's menus, dialogs and covers; false for a
    // command that is none of them.
    bool browserMenuCommand(VSTGUI::CControl* control, int32_t command, float value);
    void grooveMenuChosen(int32_t id);
    void databaseMenuChosen(int32_t id);
    void libraryFolderMenuChosen(int32_t command, int32_t id);
    void userFileMenuChosen(int32_t id);
    void confirmationAnswered(int32_t tag);
    void seekPreview(float fraction);
    // Command 64: its page shows now, the rebuild runs at the next periodic update.
    void startDatabaseRebuild();
    void serveDatabaseRebuild();
    void copyGrooveToClipboard(const CurrentGroove& groove);
    void copyUserFilesToClipboard(MRV2SongMidiTrack& track);
    // The browser's groove (browser) or the selected user file's, whatever panel is active.
    CurrentGroove askedGroove(bool browser);

private:
    Mrv2MainEditor& editor;
    BrowserLists& lists;
    GrooveSourceState& grooveSource;
    UserLibraryState& userLibrary;
    BrowserAreaViews& browserArea;
    EditorServices& services;
    SongArea& songArea;
};
