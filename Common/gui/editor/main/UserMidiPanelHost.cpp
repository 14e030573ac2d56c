// The main editor's answers to its user MIDI panel's questions.
#include "gui/editor/main/UserMidiPanelHost.h"

#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/UserMidiPanel.h"
#include "gui/browser/PreviewSettings.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "gui/editor/main/KitNoteListener.h"
#include "midi/MidiLoop.h"

// Holds nothing but the reference to the editor, so each answer reflects the editor's state at the
// moment of the call. The panel owns this object while the object points back at the editor, so
// the editor must stay alive for as long as the panel can ask.
class UserMidiPanelHost::Answers final : public UserMidiPanel::Host
{
public:
    explicit Answers(Mrv2MainEditor& editor) : editor(editor) {}
    MidiFolderPaths* midiPaths() override { return editor.getMidiPaths(); }
    PortablePathConverter* portablePaths() override { return editor.getPortablePaths(); }
    InstrumentSongLink* songLink() override { return editor.getSongLink(); }
    void setPreviewPlaying(int32_t state) override { editor.setPreviewPlaying(state); }
    CurrentGroove currentGroove() override { return editor.getCurrentGroove(); }
    std::string currentGroovePath() override { return editor.current.path; }
    std::string browserPathForFile(const std::string& portablePath) override
    {
        return editor.browserPathForFile(portablePath);
    }
    MidiDrumContainerListener& songBlockListener() override { return editor.songBlockListener(); }
    SongMidiTrack* shownSongTrack() override { return editor.songTrack; }
    bool writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase) override
    {
        return editor.writeSongMidi(path, selectedOnly, addToDatabase);
    }
    void listChanged(int32_t kind) override { editor.listChanged(kind); }
    BitmapCache& images() override { return editor.images(); }
    bool previewModified() override { return editor.previewSettings().isModified(); }
    bool conveniencesOn() override { return editor.conveniencesOn(); }
    bool isPreviewPlaying() override { return editor.isPreviewPlaying(); }
    MidiPlayer* previewPlayer() override { return editor.previewPlayer(); }
    void setPlayerLoop(MidiLoop* loop) override { editor.playerLoop = loop; }
    double previewTempoFactor() override { return editor.previewTempoFactor; }
    // The editor keeps ownership through its smart pointer. The panel gets a plain pointer that it
    // must not delete, and null while the editor has no loop.
    MidiLoop* browserLoop() override { return editor.loop.get(); }
    VSTGUI::CFrame* frame() override { return editor.frame; }
    // The editor itself is the listener, so a control made with this pointer reports to the editor
    // and not to the panel.
    VSTGUI::CControlListener* controlListener() override { return &editor; }
    void leaveBlockEditing() override
    {
        // The editor may have no block edits object. There is then no editing to leave, and the
        // call does nothing.
        if (editor.blockEdits)
            editor.blockEdits->leaveBlockEditing();
    }
    bool isEditorOpen() override { return editor.isEditorOpen(); }
    void showPage(int32_t page) override { editor.showPage(page); }
    MRV2FileSelector* userFileList() override { return editor.getUserFileList(); }
    MRV2FileSelector* libraryBrowser() override { return editor.getLibraryBrowser(); }
    bool showFileInExplorer(const char* path) override { return editor.showFileInExplorer(path); }
    void rebuildBrowser() override { editor.rebuildBrowser(nullptr); }
    void showAlert(const char* text) override { editor.showAlert(text); }
    std::vector<std::string> chooseFolder(const char* title) override
    {
        // The panel's addUserLibraryPath() uses just the first path of this list and takes an
        // empty list to mean that no folder was chosen.
        return editor.runFileSelector(title, 3, nullptr, 0, nullptr);
    }

private:
    Mrv2MainEditor& editor;
};

std::unique_ptr<UserMidiPanel> UserMidiPanelHost::makePanel(Mrv2MainEditor& editor)
{
    // The session, services, transfer and page views are dereferenced here without a test, so the
    // editor must have created all four before it asks for the panel.
    EditorSession& session = *editor.session;
    // The answers move into the panel, which owns them from then on. The one services object fills
    // two of the constructor's parameters.
    return std::make_unique<UserMidiPanel>(std::make_unique<Answers>(editor), session.userLibrary(), session.lists(),
                                           session.pageState(), session.grooveSource(), *editor.services,
                                           *editor.services, *editor.transfer, editor.songAreaViews(),
                                           *editor.pageViews, editor);
}
