// One accented hit of a groove block: a kit piece struck at a time of the
// block with a note and a velocity, read and written as its own chunk block.
#pragma once

#include "foundation/ChunkReader.h"

class TextStream;

class Accent : public ChunkReader
{
public:
    // The drum block makes unplaced accents as (-1, -1, -1, 100).
    Accent(double time, int coord, int note, int velocity);
    Accent(const Accent& other);
    Accent& operator=(const Accent& other);
    ~Accent() override = default;

    int handleEntry(ReaderContext& ctx) override;
    int endBlock(ReaderContext&) override { return 1; }

    void setCoord(int value) { coord = value; }
    // note + delta, kept to 0..127.
    void addNote(int delta);
    // velocity + delta, kept to -127..127.
    void addVelocity(int delta);
    // "Accent", then the block with time, coord, note and velocity.
    void write(TextStream& out) const;

    double time = -1.0;   // loop time in beats; -1 while not placed
    int coord = -1;       // a position value kept with the accent; -1 when not set
    int note = -1;        // -1 while not chosen
    int velocity = 100;
    bool flagA = false;   // kept and copied with the accent
    bool flagB = false;
};
