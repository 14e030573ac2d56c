#include "gui/editor/SongEditorBase.h"

#include "foundation/Log.h"
#include "midi/MidiPlayer.h"
#include "midi/SongMidiTrack.h"
#include "plugin/MidiFolderPaths.h"
#include "plugin/SongEditorLink.h"

SongEditorBase::SongEditorBase(SongEditorLink* link)
    : EditorBase35(link ? &link->editedPlug() : nullptr, kDropFrame),
      songTrack(link ? link->editedSongTrack() : nullptr), songEditorLink(link)
{
}

void SongEditorBase::setSongPosition(double beats)
{
    if (!songEditorLink || !songTrack)
        return;
    const bool restarting = songEditorLink->songRestarting();
    // The program plays from the new position, unless the song is on its way to a stop.
    if (songEditorLink->standaloneHost() && songTrack->isPlaying() && !songTrack->isStopPending() && !restarting) {
        songEditorLink->sendToStandalone("splp", nullptr, float(beats));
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

MvEditorBase::MvEditorBase(SongEditorLink* link) : SongEditorBase(link), GrooveBase(static_cast<GrooveHost*>(this)) {}

MidiPlayer* MvEditorBase::previewPlayer()
{
    return songEditorLink ? songEditorLink->previewPlayer() : nullptr;
}

std::string MvEditorBase::userMidiFolder()
{
    return songEditorLink ? songEditorLink->midiFolderPaths().getUserMidiPath() : std::string();
}

std::string MvEditorBase::midiRootFolder()
{
    return songEditorLink ? songEditorLink->midiFolderPaths().getMidiLibraryPath() : std::string();
}

void MvEditorBase::detachFromInstrument()
{
    if (MidiPlayer* player = previewPlayer(); player && playerLoop)
        player->SetMidiLoop(nullptr);
    playerLoop = nullptr;
    songEditorLink = nullptr;
    songTrack = nullptr;
}

int32_t MvEditorBase::dragFileOut(const std::string& path)
{
    return EditorBase35::dragFileOut(std::string_view(path));
}
