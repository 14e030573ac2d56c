/*
 * Copies the host's transport once per block and answers the tempo from that copy, or 120 when its
 * flags mark none valid.
 */
#include "MvMidiPlayer.h"

#include "Gorvik.h"

void MVMidiProvider::processBlock(int32_t)
{
    const VstTimeInfo* host = instrument_ ? instrument_->getTransportInfo(0, true) : nullptr;
    if (host) {
        timeInfo_ = *host;
    } else {
        timeInfo_ = VstTimeInfo{};
        timeInfo_.sampleRate = instrument_ ? instrument_->getSampleRate() : 44100.0;
    }
}

double MVMidiProvider::currentTempo() const
{
    return (timeInfo_.flags & kVstTempoValid) ? timeInfo_.tempo : 120.0;
}
