// The main editor's answers to its transport's questions.
#include "gui/editor/main/EditorTransportHost.h"

#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorTransport.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextEdit.h"

// Answers the transport's questions by forwarding them to the main editor, and builds the
// transport with those answers. makeTransport gives the transport ownership of the answers object,
// along with references to parts that the editor holds by pointer; the answers object itself holds
// just a reference to the editor. The editor must therefore outlive the transport, and those parts
// must exist before makeTransport runs. Fields, views and the song track are read from the editor
// at the time of the question, so a change there is seen by the next call.
class MVSongEditor;

using namespace VSTGUI;

class EditorTransportHost::Answers final : public EditorTransport::Host
{
public:
    explicit Answers(Mrv2MainEditor& editor) : editor(editor) {}
    Zod2Idiz* instrument() override { return editor.instrument; }
    bool isBuilt() override { return editor.isBuilt(); }
    bool isEditorOpen() override { return editor.isEditorOpen(); }
    bool isOpened() override { return editor.opened; }
    uint32_t currentTicks() override { return editor.currentTicks(); }
    uint32_t clock() override { return editor.clock(); }
    void hiHatNotePlayed(int32_t piece) override { editor.hiHatNotePlayed(piece); }
    bool onGuiThread() override { return editor.onGuiThread(); }
    bool isStandaloneHost() override { return editor.isStandaloneHost(); }
    double songEnd() override { return editor.songEnd(); }
    // The qualified name binds the call to SongEditorBase's version without virtual dispatch, so
    // an override in a later layer is not entered.
    void moveSongPosition(double beats) override { editor.SongEditorBase::setSongPosition(beats); }
    MidiPlayer* previewPlayer() override { return editor.previewPlayer(); }
    bool hasPreviewGroove() override { return editor.loop || editor.hasOwnPreviewGroove(); }
    // The transport has a setPreviewPlaying of its own, which the editor's method of that name
    // forwards to. Naming the MVSongEditor layer reaches the groove layer's command instead of
    // coming back round through the transport; countMidiInput below does the same for
    // showMidiInput.
    void playGroovePreview(int32_t state) override { editor.MVSongEditor::setPreviewPlaying(state); }
    void onFileSelectionChanged() override { editor.onFileSelectionChanged(); }
    void countMidiInput(int32_t status, int32_t data1) override { editor.MVSongEditor::showMidiInput(status, data1); }
    bool textFieldHasFocus() override
    {
        // No frame, no focused view and a focused view of another type all answer false, since the
        // cast of a null pointer gives null.
        return editor.frame && dynamic_cast<CTextEdit*>(editor.frame->getFocusView());
    }
    bool hasModalPage() override { return editor.getModalPage() != nullptr; }
    bool conveniencesOn() override { return editor.conveniencesOn(); }
    void setSongTempo(double bpm) override { editor.setSongTempo(bpm); }
    Knockseek* tapRecorder() override { return editor.tapRecorderOfProvider(); }
    CTextEdit* tempoField() override { return editor.tempoField; }
    void updateTempoDisplay(bool force, bool whole) override { editor.updateTempoDisplay(force, whole); }
    void openTimeSignatureMenu() override { editor.openTimeSignatureMenu(); }
    void resetReportingControl(CControl* control) override { editor.resetReportingControl(control); }
    CTextEdit* songLengthField() override { return editor.songLengthField; }
    void showSongLengthField(const CPoint& corner) override { editor.showSongLengthField(corner); }
    void hideSongLengthField() override { editor.hideSongLengthField(); }
    bool isBlockEditOverlayShown() override { return editor.isBlockEditOverlayShown(); }
    void showSongwrightArea(bool show, bool animated) override { editor.showSongwrightArea(show, animated); }
    void openExportWaveDialog() override { editor.openModalPage(new ExportWaveDialog(editor.notices())); }
    SongMidiTrack* shownSongTrack() override { return editor.songTrack; }
    std::vector<std::string> runFileSelector(const char* title, int32_t style, const VstFileType* types,
                                             int32_t count, const char* initialPath) override
    {
        return editor.runFileSelector(title, style, types, count, initialPath);
    }
    bool writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase) override
    {
        return editor.writeSongMidi(path, selectedOnly, addToDatabase);
    }
    KitPieceViews& pieceViews() override { return *editor.pieceViews; }
    void closePieceProperties() override { editor.closePieceProperties(); }
    // Dereferenced when asked, not when the transport is made: block editing does not exist yet at
    // that point, so the transport must not ask for it from its constructor.
    BlockEditing& blockEditing() override { return *editor.blockEdits; }

private:
    Mrv2MainEditor& editor;
};

std::unique_ptr<EditorTransport> EditorTransportHost::makeTransport(Mrv2MainEditor& editor)
{
    return std::make_unique<EditorTransport>(std::make_unique<Answers>(editor), *editor.crossThread,
                                             *editor.updateState, *editor.session, *editor.topBar, *editor.songArea,
                                             *editor.pageViews, *editor.savedState);
}
