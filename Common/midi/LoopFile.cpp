// Groove loops to and from standard MIDI files.
#include "midi/LoopFile.h"

#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"
#include "midi/MidiTrack.h"

std::unique_ptr<MidiLoop> loopOfMidiFile(const MidiFile& file, double* tempo)
{
    std::unique_ptr<MidiLoop> loop = file.toMidiLoop(false);
    if (loop && tempo)
        *tempo = file.firstTrackTempo();
    return loop;
}

std::unique_ptr<MidiLoop> readLoopFromMidiFile(const std::string& path, double* tempo)
{
    MidiFile file;
    if (file.Read(path.c_str()) != 1)
        return nullptr;
    return loopOfMidiFile(file, tempo);
}

bool writeLoopAsMidiFile(const MidiLoopL& loop, const std::string& trackName, double tempo, int numerator,
                         int denominator, const std::string& path)
{
    MidiFile file(MidiFile::kNewFileDivision);
    MidiTrack& track = *file[0];
    track.setName(trackName);
    track.tempo = tempo;
    track.numerator = numerator;
    track.denominator = denominator;
    track.setFromMidiLoopL(loop, file.division);
    return file.Write(path.c_str()) == 1;
}

bool writeLoopAsMidiFile(const MidiLoop& loop, const std::string& trackName, double tempo, const std::string& path)
{
    return writeLoopAsMidiFile(MidiLoopL(loop), trackName, tempo, loop.numerator, loop.denominator, path);
}
