#include "gui/editor/SongEditorBase.h"

#include "foundation/Log.h"
#include "midi/MidiProvider.h"
#include "midi/MidiPlayer.h"
#include "midi/SongMidiTrack.h"
#include "plugin/Zod2Idiz.h"

SongEditorBase::SongEditorBase(Zod2Idiz* plug)
    : EditorBase35(plug, kDropFrame), songTrack(plug ? plug->songTrack.get() : nullptr), songPlug(plug)
{
}

void SongEditorBase::setSongPosition(double beats)
{
    if (!songPlug || !songTrack)
        return;
    const bool restarting = songPlug->songSequencer && songPlug->songSequencer->restart.load(std::memory_order_relaxed);
    // The program plays from the new position, unless the song is on its way to a stop.
    if (songPlug->hostIsStandalone && songTrack->isPlaying() && !songTrack->isStopPending() && !restarting) {
        songPlug->sendToStandalone("splp", nullptr, float(beats));
        return;
    }
    // The audio thread takes the new play head at its next block.
    songTrack->setPlayHeadPosition(beats);
    songTrack->setRelocated(true);
}

void SongEditorBase::recordLiveEvent(int32_t status, int32_t data1, int32_t data2, int32_t sampleOffset,
                                     bool withNoteOff, int32_t /*extra*/)
{
    // The track dates the event (offset × tempo / (rate × 60) beats after its
    // play head) and hands it through its recording ring: no lock, no allocation.
    if (songTrack)
        songTrack->recordMidiInput(status, data1, data2, sampleOffset, withNoteOff, true);
}

MvEditorBase::MvEditorBase(Zod2Idiz* plug) : SongEditorBase(plug), GrooveBase(static_cast<GrooveHost*>(this)) {}

MidiPlayer* MvEditorBase::previewPlayer()
{
    return songPlug ? songPlug->previewPlayer() : nullptr;
}

std::string MvEditorBase::userMidiFolder()
{
    return songPlug ? songPlug->getUserMidiPath() : std::string();
}

std::string MvEditorBase::midiRootFolder()
{
    return songPlug ? songPlug->getMidiLibraryPath() : std::string();
}

void MvEditorBase::detachFromInstrument()
{
    if (MidiPlayer* player = previewPlayer(); player && playerLoop)
        player->SetMidiLoop(nullptr);
    playerLoop = nullptr;
    songPlug = nullptr;
    songTrack = nullptr;
}

int32_t MvEditorBase::dragFileOut(const std::string& path)
{
    return EditorBase35::dragFileOut(std::string_view(path));
}
