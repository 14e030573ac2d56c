// The Songwright the main editor holds (see SongwrightHolder.h).
#include "gui/editor/main/SongwrightHolder.h"

#include "gui/editor/main/EditorSongwrightLink.h"
#include "songtrack/MRV2SongMidiTrack.h"

SongwrightHolder::SongwrightHolder() = default;

SongwrightHolder::~SongwrightHolder() = default;

void SongwrightHolder::dropSongwright()
{
    songwright.reset();
    songwrightTrack.reset();
}
