// The instrument as the song editor's base layer (SongEditorBase,
// MvEditorBase) sees it: the instrument object the editor window belongs
// to, its song track, whether the song sequencer is restarting the song, the
// standalone link and the preview player (SongPreviewLink.h), and the MIDI
// folders the groove browser opens. Zod2Idiz implements it; the layer lets
// go of it when the instrument goes.
//
// Thread rule: the editor's GUI thread; songRestarting reads a single value
// the audio thread writes.
#pragma once

#include "plugin/SongPreviewLink.h"

class Gorvik;
class MidiFolderPaths;
class SongMidiTrack;

class SongEditorLink : public SongPreviewLink
{
public:
    virtual Gorvik& editedPlug() = 0;
    // The instrument's own song track (null without one).
    virtual SongMidiTrack* editedSongTrack() = 0;
    // The song sequencer starts its next block at the start position.
    virtual bool songRestarting() const = 0;
    // The MIDI folders the groove browser opens.
    virtual MidiFolderPaths& midiFolderPaths() = 0;

protected:
    ~SongEditorLink() = default;
};
