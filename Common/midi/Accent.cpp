// Accent record and its chunk block.
#include "midi/Accent.h"

#include <algorithm>

#include "midi/ChunkText.h"
#include "midi/SongLimits.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

Accent::Accent(double time_, int coord_, int note_, int velocity_)
    : time(time_), coord(coord_), note(note_), velocity(velocity_)
{
}

// The ChunkReader base is default-constructed, not copied, so any reading state stays with the
// source; assignment leaves the base alone too.
Accent::Accent(const Accent& other)
    : ChunkReader(), time(other.time), coord(other.coord), note(other.note), velocity(other.velocity),
      flagA(other.flagA), flagB(other.flagB)
{
}

Accent& Accent::operator=(const Accent& other)
{
    time = other.time;
    coord = other.coord;
    note = other.note;
    velocity = other.velocity;
    flagA = other.flagA;
    flagB = other.flagB;
    return *this;
}

void Accent::addNote(int delta)
{
    // An unset note (-1) is treated as a plain number: a delta of 1 gives 0, and even a delta of 0
    // lifts it to 0.
    note = std::clamp(note + delta, 0, 127);
}

void Accent::addVelocity(int delta)
{
    // The range reaches below zero, so velocity 100 with a delta of -150 becomes -50, not 0.
    velocity = std::clamp(velocity + delta, -127, 127);
}

void Accent::write(TextStream& out) const
{
    out << "Accent ";
    out.newline();
    out << "{";
    out.newline();
    // The keys are the ones handleEntry reads; flagA and flagB are not written, so they last only
    // in the object and its copies.
    chunktext::writeDouble(out, "time", time);
    chunktext::writeInt(out, "coord", coord);
    chunktext::writeInt(out, "note", note);
    chunktext::writeInt(out, "velocity", velocity);
    out << "}";
    out.newline();
}

int Accent::handleEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    // Keys may come in any order, and one that is absent leaves its field as constructed.
    if (key == "time")
        time = songlimits::beatsWithinSong(ctx.nextFloat(), "an accent's time");
    else if (key == "coord")
        coord = ctx.nextInt();
    else if (key == "note")
        note = ctx.nextIntWithin(-1, 127);
    else if (key == "velocity")
        velocity = ctx.nextIntWithin(0, 127);
    return 1;
}
