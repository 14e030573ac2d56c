// The editor's null-safe handle on the groove preview player.
#include "gui/editor/PreviewControl.h"

#include "midi/MidiLoop.h"
#include "midi/MidiPlayer.h"

bool PreviewControl::isPlaying() const
{
    // A missing player answers false, and a play state other than kStopped counts as playing, not
    // just one particular running state.
    return player && player->getPlayState() != MidiPlayer::kStopped;
}

void PreviewControl::stop()
{
    if (player)
        player->setPlaying(MidiPlayer::kStopped);
}

void PreviewControl::restartPass()
{
    if (player)
        player->restartPass();
}

const MidiLoop* PreviewControl::currentLoop() const
{
    return player ? player->currentLoop() : nullptr;
}

void PreviewControl::releaseLoop()
{
    if (player)
        player->SetMidiLoop(nullptr);
}

double PreviewControl::passPosition() const
{
    return player ? player->publishedPassPosition() : 0.0;
}

void PreviewControl::seekPass(double fraction)
{
    // currentLoop() is null without a player as well as without a loop, so this one test also
    // covers the use of player below. With a rounded length of 8 beats, a fraction of 0.25 sets
    // the pending position to beat 2.
    if (const MidiLoop* playing = currentLoop())
        player->setPendingPosition(fraction * playing->getRoundedLength());
}

int32_t PreviewControl::velocityOffset() const
{
    return player ? player->getVelocityOffset() : 0;
}

void PreviewControl::setVelocityOffset(int32_t offset)
{
    if (player)
        player->setVelocityOffset(offset);
}

void PreviewControl::followSongTempo()
{
    // A fixed tempo of 0 stands for none.
    if (player)
        player->setFixedTempo(0.0);
}
