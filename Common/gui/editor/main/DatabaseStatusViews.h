// The groove database's state in the main editor window, the behaviour over
// its views (EditorDatabaseViews.h): the insert and scan progress pages that
// the developer setting "Conveniences" shows while a user MIDI job inserts
// grooves or the installed libraries are scanned, and the status covers over
// the search page, the Edit Play Style panel and the browser page's user MIDI
// panel while the database cannot be used, with their cancel and close
// buttons.
//
// It holds the main editor's methods of the same names; the editor keeps
// one-line forwards for its callers. It reaches the window through the
// editor's base layers: the song editor's frame, modal pages and MIDI learn
// veil, and the song track views' question whether block editing is on.
//
// GUI thread only: the provider's threads report through the database
// object, which the periodic update asks.
#pragma once

#include <cstdint>
#include <memory>

class DatabaseDialog;
class EditorGrooveServices;
class EditorTagEditing;
class MVSongEditor;
class SongViewEditor;
struct EditorDatabaseViews;
struct EditorImages;
struct BrowserAreaViews;
struct EditorDatabaseHolder;
struct EditorFlags;
struct EditorPageState;
struct EditorTapPanel;
namespace VSTGUI {
class CControl;
}

class DatabaseStatusViews
{
public:
    // The groove panel's services and the tag editing are made after the
    // editor's parts, so their owners are handed in; either may be empty.
    DatabaseStatusViews(MVSongEditor& window, SongViewEditor& songViews, EditorDatabaseViews& views,
                        EditorDatabaseHolder& databaseHolder, EditorImages& images, BrowserAreaViews& browserArea,
                        EditorTapPanel& tapPanel, EditorPageState& pageState, EditorFlags& flags,
                        const std::unique_ptr<EditorGrooveServices>& grooveServices,
                        const std::unique_ptr<EditorTagEditing>& tagEditing);

    static constexpr int32_t kInsertCancelTag = 127;  // the insert progress page's buttons
    static constexpr int32_t kInsertOkTag = 128;
    static constexpr const char* kBrowserCoverPicture = "user_midi_install_cover.png";
    static constexpr const char* kSearchCoverPicture = "cover-generic.png";
    static constexpr const char* kPlayStyleCoverPicture = "midi_edit_popup_bg_db_not_ready.png";

    // A user MIDI job asked for its dialog (the provider's mode: 1 adding, 2 removing).
    void databaseDialogRequested(int32_t mode);
    // Periodic update steps 4 and 20, and the covers' part of step 9.
    void serveInsertProgress();
    void serveScanProgress();
    void updateDatabaseCovers();
    // The status covers made again in a kind (0 loading, 1 adding user MIDI, 2
    // removing it, 3 waiting for the databases), hidden until the update shows them.
    void showDatabaseCovers(int32_t kind);
    // Brings what lies over the pages back over them after a page or cover
    // was raised: the settings window, an open tap panel, MIDI learn's veil
    // and the modal page.
    void raiseViewsOverPages();
    // The covers' and progress pages' buttons; false for another command.
    bool databaseCommand(VSTGUI::CControl* control, int32_t command);

private:
    bool conveniencesOn() const;

    MVSongEditor& window;
    SongViewEditor& songViews;
    EditorDatabaseViews& views;
    EditorDatabaseHolder& databaseHolder;
    EditorImages& images;
    BrowserAreaViews& browserArea;
    EditorTapPanel& tapPanel;
    EditorPageState& pageState;
    EditorFlags& flags;
    const std::unique_ptr<EditorGrooveServices>& grooveServices;
    const std::unique_ptr<EditorTagEditing>& tagEditing;
};
