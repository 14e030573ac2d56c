// The main editor's song transport, keys and instrument notifications: the
// audio thread's calls stay here (they queue pad hits and stamp times into
// the cross-thread part only); the rest is the transport's (EditorTransport.h)
// and reaches it through one-line forwards.
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/KitPieces.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextEdit.h"

using namespace VSTGUI;

namespace {

uint32_t packInstrumentHit(int32_t key, int32_t velocity)
{
    return uint32_t(key & 0xffff) | uint32_t(velocity & 0xffff) << 16;
}

}  // namespace

std::unique_ptr<EditorTransport> Mrv2MainEditor::makeTransport()
{
    // A local class has the editor's own access: its base layers' protected
    // views and hooks answer the transport's questions.
    class Host final : public EditorTransport::Host
    {
    public:
        explicit Host(Mrv2MainEditor& editor) : editor(editor) {}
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
        void moveSongPosition(double beats) override { editor.SongEditorBase::setSongPosition(beats); }
        MidiPlayer* previewPlayer() override { return editor.previewPlayer(); }
        bool hasPreviewGroove() override { return editor.loop || editor.hasOwnPreviewGroove(); }
        void playGroovePreview(int32_t state) override { editor.MVSongEditor::setPreviewPlaying(state); }
        void onFileSelectionChanged() override { editor.onFileSelectionChanged(); }
        bool textFieldHasFocus() override
        {
            return editor.frame && dynamic_cast<CTextEdit*>(editor.frame->getFocusView());
        }
        bool hasModalPage() override { return editor.getModalPage() != nullptr; }
        bool conveniencesOn() override { return editor.conveniencesOn(); }
        void setSongTempo(double bpm) override { editor.setSongTempo(bpm); }
        Knockseek* tapRecorder() override { return editor.tapRecorderOfProvider(); }
        CTextEdit* tempoField() override { return editor.tempoField; }
        void updateTempoDisplay(bool force, bool whole) override { editor.updateTempoDisplay(force, whole); }
        CIdMenu* timeSignatureMenu() override { return editor.getTimeSignatureMenu(); }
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
        KitPieces& pieces() override { return *editor.pieces; }
        BlockEditing& blockEditing() override { return *editor.blockEdits; }

    private:
        Mrv2MainEditor& editor;
    };
    return std::make_unique<EditorTransport>(std::make_unique<Host>(*this), *crossThread, *updateState, *session,
                                             *topBar, *songArea, *pageViews, *savedState);
}

// --- the audio thread's and any thread's notifications -------------------------------------------

void Mrv2MainEditor::onPadHitFromInstrument(int32_t key, int32_t velocity)
{
    // Audio thread: the pieces, views and kit tables are the GUI's; the hit
    // is decoded by the idle pass.
    if (key > 0)
        crossThread->instrumentHits.push(packInstrumentHit(key, velocity));
}

void Mrv2MainEditor::showMidiInput(int32_t status, int32_t data1)
{
    MVSongEditor::showMidiInput(status, data1);
    const int32_t kind = status & 0xF0;
    if (kind == 0x90)
        pieces->setIncomingNote(data1 & 0x7F);
    else if (kind == 0xB0)
        pieces->setIncomingNote(128 + (data1 & 0x7F));
}

void Mrv2MainEditor::onProgramChange()
{
    // May come from a host thread: the idle pass rebuilds the views.
    crossThread->programChanged.store(true, std::memory_order_release);
}

void Mrv2MainEditor::stampAudioTime()
{
    // Audio thread: two flags read, one integer written.
    if (crossThread->windowShown.load(std::memory_order_acquire)
        && crossThread->tapRecorderActive.load(std::memory_order_acquire))
        crossThread->audioStamp.store(currentTicks(), std::memory_order_release);
}

// --- what the transport answers ---------------------------------------------------------------------

void Mrv2MainEditor::serveInstrumentHits()
{
    transportPart->serveInstrumentHits();
}

int32_t Mrv2MainEditor::pieceCount() const
{
    return transportPart->pieceCount();
}

void Mrv2MainEditor::showPadHit(int32_t piece, int32_t articulation, int32_t velocity)
{
    transportPart->showPadHit(piece, articulation, velocity);
}

void Mrv2MainEditor::setSongPlaying(bool play, bool fromTrack)
{
    transportPart->setSongPlaying(play, fromTrack);
}

bool Mrv2MainEditor::stopAndRewind(bool deferDisplay)
{
    return transportPart->stopAndRewind(deferDisplay);
}

void Mrv2MainEditor::setPreviewPlaying(int32_t state)
{
    transportPart->setPreviewPlaying(state);
}

void Mrv2MainEditor::stopPlayback()
{
    transportPart->stopPlayback();
}

void Mrv2MainEditor::setMetronomeButton(bool on)
{
    transportPart->setMetronomeButton(on);
}

bool Mrv2MainEditor::isMetronomeOn() const
{
    return transportPart->isMetronomeOn();
}

void Mrv2MainEditor::setEditTool(int32_t tool)
{
    transportPart->setEditTool(tool);
}

bool Mrv2MainEditor::onKeyDown(int32_t character, int32_t virtualKey)
{
    return transportPart->onKeyDown(character, virtualKey);
}

int32_t Mrv2MainEditor::onFrameKeyDownLate(VstKeyCode& key)
{
    return onKeyDown(key.character, key.virt) ? 1 : -1;
}

int32_t Mrv2MainEditor::onFrameKeyUp(VstKeyCode& key)
{
    return onKeyUp(key.character, key.virt) ? 1 : -1;
}

bool Mrv2MainEditor::onKeyUp(int32_t character, int32_t virtualKey)
{
    return transportPart->onKeyUp(character, virtualKey);
}

int32_t Mrv2MainEditor::tapTempo()
{
    return transportPart->tapTempo();
}

void Mrv2MainEditor::changeTimeSignature(int32_t id)
{
    transportPart->changeTimeSignature(id);
}

double Mrv2MainEditor::barsToBeats(double bars) const
{
    return transportPart->barsToBeats(bars);
}

void Mrv2MainEditor::transportCommand(CControl* control, int32_t command, float value)
{
    transportPart->transportCommand(control, command, value);
}

void Mrv2MainEditor::trackMenuCommand(CControl* control, int32_t id, bool checked)
{
    transportPart->trackMenuCommand(control, id, checked);
}

std::string Mrv2MainEditor::lastSongFolder()
{
    return EditorTransport::lastSongFolder();
}

void Mrv2MainEditor::setLastSongFolder(std::string folder)
{
    EditorTransport::setLastSongFolder(std::move(folder));
}
