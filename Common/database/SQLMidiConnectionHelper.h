// The editor's services that every groove database connection receives.
#pragma once

class MidiLoop;

class SQLMidiConnectionHelper
{
public:
    virtual ~SQLMidiConnectionHelper() = default;

    // Replaces the velocity of every note-on of note 0, 2 or 3 (velocity
    // above 0) by the pad velocity it codes: code % 21 == 0 gives 0, == 20
    // gives 127, otherwise (code % 21 - 0.5) x 6.35 rounded half up.
    virtual void decodeLoopVelocities(MidiLoop& loop) = 0;
    // True only for notes 2 and 3 when their pad codes articulations in the
    // velocity and the velocity decodes to an articulation index above 1.
    virtual bool isCodedArticulationHit(int note, int velocity) = 0;
};
