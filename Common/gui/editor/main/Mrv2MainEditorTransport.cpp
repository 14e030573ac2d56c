// The main editor's song transport, keys and instrument notifications: the
// transport's (EditorTransport.h, made with the editor's answers to it,
// EditorTransportHost.h), reached through one-line forwards; the audio
// thread's calls among them only queue pad hits and stamp times into the
// cross-thread part.
#include "gui/editor/main/Mrv2MainEditor.h"

#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/EditorTransportHost.h"

using namespace VSTGUI;

std::unique_ptr<EditorTransport> Mrv2MainEditor::makeTransport()
{
    return EditorTransportHost::makeTransport(*this);
}

// --- the audio thread's and any thread's notifications -------------------------------------------

void Mrv2MainEditor::onPadHitFromInstrument(int32_t key, int32_t velocity)
{
    transportPart->onPadHitFromInstrument(key, velocity);
}

void Mrv2MainEditor::showMidiInput(int32_t status, int32_t data1)
{
    transportPart->showMidiInput(status, data1);
}

void Mrv2MainEditor::onProgramChange()
{
    // May come from a host thread: the idle pass rebuilds the views.
    crossThread->programChanged.store(true, std::memory_order_release);
}

void Mrv2MainEditor::stampAudioTime()
{
    transportPart->stampAudioTime();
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
