// What the rhythm engine asks of its owner: the mapping between notes and the
// editor's instruments, and the stop request and busy mark of long edits.
#pragma once

class MidiNowListener
{
public:
    virtual ~MidiNowListener() = default;
    // The editor's amount worker has been asked to stop.
    virtual bool stopRequested() = 0;
    virtual void markBusy(bool value) = 0;
    // Instrument index of a MIDI note; -1 when no instrument plays it.
    virtual int instrumentOfNote(int note) = 0;
    // Main note of an instrument; -1 when the instrument has no pad.
    virtual int mainNoteOfInstrument(int instrument) = 0;
};
