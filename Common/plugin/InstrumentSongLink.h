// The instrument as the editor's song, groove and tempo parts see it: the
// song sequencer and its tempi, the link to the standalone program and the
// groove player the previews play on (SongPreviewLink.h). Zod2Idiz
// implements it. The editor holds it beside the instrument and lets go of
// both at its shutdown, so a part holding the editor's pointer finds it null
// from then on.
//
// Thread rule: the editor's GUI thread; standaloneHost, fixedSongTempo and
// songPlaybackSuspended read single values, which the audio thread may ask
// too.
#pragma once

#include "plugin/SongPreviewLink.h"

#include <cstdint>

class MidiProviderBase;
class SequencerPlug;

class InstrumentSongLink : public SongPreviewLink
{
public:
    // The song sequencer's own tempo when it has one, else the host's (120
    // without either); beats per minute.
    virtual double playbackTempo() = 0;
    // The tempo the song sequencer plays at now; beats per minute.
    virtual double sequencerTempo() = 0;
    // The song's own tempo; 0 while the song follows the host.
    virtual double fixedSongTempo() = 0;
    virtual MidiProviderBase& sequencer() = 0;
    // The instrument as the song sequencer's tracks see it.
    virtual SequencerPlug& songSequencerPlug() = 0;
    // In a plug-in host with the setting "SongTempo120" on, the song starts
    // at 120 beats per minute instead of following the host.
    virtual bool songStartsAt120() const = 0;
    // The song track is being rebuilt: it neither starts nor stops.
    virtual bool songPlaybackSuspended() const = 0;
    // A note of the song area (velocity 0 to 127) played before the
    // instrument's next block, as a host's note would be.
    virtual void playSongNote(int32_t note, int32_t velocity) = 0;

protected:
    ~InstrumentSongLink() = default;
};
