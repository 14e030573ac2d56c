// What the editor's parts do with the groove preview player, through a handle
// that is safe without one (an editor detached from its instrument): its
// queries then answer as a stopped player with velocity offset 0 would, and
// its commands do nothing. The handle is made from the player at each use;
// it holds nothing of its own.
#pragma once

#include <cstdint>

class MidiLoop;
class MidiPlayer;

class PreviewControl
{
public:
    explicit PreviewControl(MidiPlayer* player) : player(player) {}

    bool hasPlayer() const { return player != nullptr; }
    bool isPlaying() const;
    void stop();
    // The pass starts again from the loop's beginning.
    void restartPass();
    // The loop handed to the player last; none without one.
    const MidiLoop* currentLoop() const;
    // The player lets go of its loop (it returns once no block uses it).
    void releaseLoop();
    // Beats into the current pass, as the audio thread published it with its
    // last block; 0 without a player.
    double passPosition() const;
    // At the next block the pass jumps to the fraction (0 to 1) of the rounded
    // length of the loop the player holds; nothing without a loop.
    void seekPass(double fraction);
    // Added to the velocities of the preview's notes, -127 to 127.
    int32_t velocityOffset() const;
    void setVelocityOffset(int32_t offset);
    // The preview plays at the song's tempo instead of a fixed one.
    void followSongTempo();

private:
    MidiPlayer* player;   // not owned; may be null
};
