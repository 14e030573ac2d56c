// The instrument's link to the standalone program and the groove player the
// editor's previews play on: what the song editor's base layer
// (SongEditorLink.h) and the editor's song parts (InstrumentSongLink.h) both
// ask. Zod2Idiz implements it through both.
//
// Thread rule: the editor's GUI thread; standaloneHost reads a single value,
// which the audio thread may ask too.
#pragma once

#include <cstdint>

class MidiPlayer;

class SongPreviewLink
{
public:
    // The standalone program is the host.
    virtual bool standaloneHost() const = 0;
    // A code to the standalone program; nothing goes out under another host.
    virtual intptr_t sendToStandalone(const char* code, void* ptr, float opt) = 0;
    // The groove player the editor's previews play on.
    virtual MidiPlayer* previewPlayer() const = 0;

protected:
    ~SongPreviewLink() = default;
};
