#include "gui/editor/main/RhythmEngineLink.h"

#include <cstdlib>

#include "midi/DrumBlockMoreLess.h"
#include "midi/DrumBlockQuery.h"
#include "midi/MidiDrumContainerListener.h"

bool RhythmEngineLink::loadFor(const DrumBlockQuery& block)
{
    const MidiLoop* loop = block.getPlayingLoop();
    const PieceLookup* vendor = block.getPieceLookup();
    if (!loop)
        return false;
    const bool latin = vendor && isLatinLayout(*vendor);
    engine.kitListener = &kit;
    return engine.loadWeightsForLoop(*loop, latin);
}

bool RhythmEngineLink::isFull(MidiDrumContainer& block, int32_t instrument)
{
    const DrumBlockQuery& query = queryOf(block);
    const PieceMapping* vendor = query.getPieceMapping();
    if (!vendor || (!isReady() && !loadFor(query)))
        return false;
    return engine.isInstrumentFull(moreLessOf(block), *vendor, *this, instrument);
}

void RhythmEngineLink::changeInstrument(MidiDrumContainer& block, int32_t instrument, int32_t seedNote, double amount)
{
    const DrumBlockQuery& query = queryOf(block);
    const PieceMapping* vendor = query.getPieceMapping();
    if (!vendor)
        return;
    engine.kitListener = query.getListener() ? query.getListener() : &kit;
    engine.shortfall = 0;
    engine.changeAmount(moreLessOf(block), *vendor, *this, instrument, seedNote, amount);
    // Hits missing (adding) or left over (removing) are steps of 0.001 either way.
    overshootSteps = engine.shortfall == -1 ? -1 : std::abs(engine.shortfall);
}

int32_t RhythmEngineLink::countGridOnsets(int32_t instrument, const MidiLoop& loop, int32_t minVelocity, double from,
                                          double to)
{
    return ::countGridOnsets(instrument, loop, minVelocity, from, to, *this);
}

int RhythmEngineLink::instrumentOfNote(int note)
{
    return kit.instrumentOfNote(note);
}

int RhythmEngineLink::mainNoteOfInstrument(int instrument)
{
    return kit.noteOfPad(instrument, 0);
}
