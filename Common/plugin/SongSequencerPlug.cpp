/*
 * Passes the calls of the song model and its players straight on to the song-track layer, so that
 * they need to know only the SequencerPlug interface. The one thing held is the instrument
 * pointer, which is used unchecked and so must be valid whenever a call arrives. Notifications go
 * one step further, to the editor, and are dropped while there is none.
 */
#include "plugin/SongSequencerPlug.h"

#include "plugin/Mrv2Editor.h"
#include "plugin/SongTrackPlug.h"

const VstTimeInfo* SongSequencerPlug::getTimeInfo(int32_t filter)
{
    // The host is asked once per block (queryTransport); this is its answer.
    return instrument_->getTransportInfo(filter, true);
}

const VstTimeInfo* SongSequencerPlug::getTransportInfo(int32_t filter, bool fromHost)
{
    return instrument_->getTransportInfo(filter, fromHost);
}

float SongSequencerPlug::getSampleRate()
{
    return instrument_->getSampleRate();
}

double SongSequencerPlug::getTempo()
{
    return instrument_->songTempo();
}

int32_t SongSequencerPlug::beatsToSamples(double beats, double tempo)
{
    return instrument_->beatsToSamples(beats, tempo);
}

void SongSequencerPlug::processMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t frame)
{
    // Both data bytes are cut to the 7 bits of a MIDI data byte: 130 arrives as 2, not as an
    // invalid value.
    instrument_->midiEvent(status, data1 & 0x7F, data2 & 0x7F, frame);
}

int32_t SongSequencerPlug::timelineLeadFrames()
{
    return instrument_->timelineLeadFrames();
}

bool SongSequencerPlug::waitForAudioBlock()
{
    return instrument_->waitForAudioBlock();
}

int32_t SongSequencerPlug::canHostDo(const char* text)
{
    return instrument_->canHostDo(text);
}

bool SongSequencerPlug::isMakerHost()
{
    return instrument_->isMakerHost();
}

int32_t SongSequencerPlug::transportSettleCount()
{
    return instrument_->transportSettleCount();
}

void SongSequencerPlug::notifyUndoCounts(int32_t undoCount, int32_t redoCount)
{
    if (Mrv2Editor* view = instrument_->mrvEditor())
        view->undoCountsChanged(undoCount, redoCount);
}

void SongSequencerPlug::notifyPlayerStopped()
{
    if (Mrv2Editor* view = instrument_->mrvEditor())
        view->groovePlayerStopped();
}
