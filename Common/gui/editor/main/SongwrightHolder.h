// The Songwright the main editor holds for its instrument's lifetime, with
// the Songwright's own song track. A part that only reaches the Songwright
// or its track takes this holder, not all of the editor's services.
// GUI thread only.
#pragma once

#include <memory>

class MRV2SongMidiTrack;
class Mrv2Songwright;

struct SongwrightHolder
{
    SongwrightHolder();
    ~SongwrightHolder();
    SongwrightHolder(const SongwrightHolder&) = delete;
    SongwrightHolder& operator=(const SongwrightHolder&) = delete;

    // The Songwright, then its track: the Songwright reads the track.
    void dropSongwright();

    std::unique_ptr<MRV2SongMidiTrack> songwrightTrack;  // the Songwright's own track
    std::unique_ptr<Mrv2Songwright> songwright;          // reads both tracks and the database
};
