// The preview loop's hand-over to the groove player.
#include "gui/editor/PreviewLoopSwap.h"

#include "midi/MidiLoop.h"
#include "midi/MidiPlayer.h"

void swapPreviewLoop(MidiPlayer* player, std::unique_ptr<MidiLoop>& current, std::unique_ptr<MidiLoop> next)
{
    if (player)
        player->SetMidiLoop(next.get());   // returns once no block uses the old loop
    current = std::move(next);             // the old loop is freed only now
}

std::unique_ptr<MidiLoop> stretchedCopy(const MidiLoop& loop, double factor, bool keepTempo, double tempo)
{
    auto copy = std::make_unique<MidiLoop>();
    {
        // The player moves the loop's play start and cursor on the audio
        // thread: the copy is taken while it stays off the loop.
        LoopBusyGuard guard(const_cast<MidiLoop&>(loop));
        copy->copyFrom(loop);
    }
    if (factor == 1.0)
        return copy;
    if (keepTempo)
        copy->stretchWithFeel(factor, static_cast<int>(tempo + 0.5));
    else
        copy->scaleTime(factor);
    return copy;
}
