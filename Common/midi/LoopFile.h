// A groove loop read from or written to a standard MIDI file in one call, for
// the callers that want the loop and not the file's tracks.
#pragma once

#include <memory>
#include <string>

class MidiFile;
class MidiLoop;
class MidiLoopL;

// The file's first track as a loop, or for format 1 every track merged; none
// when the file cannot be read whole or holds no track. With a loop, tempo
// (when given) gets the tempo of the file's first track (beats per minute).
std::unique_ptr<MidiLoop> readLoopFromMidiFile(const std::string& path, double* tempo = nullptr);
// The same of a file already read (from a virtual file system, say).
std::unique_ptr<MidiLoop> loopOfMidiFile(const MidiFile& file, double* tempo);

// Writes the loop as a format-0 file of one track named trackName, at tempo
// (beats per minute), in the meter numerator/denominator and at
// MidiFile::kNewFileDivision ticks per quarter note. False when the file could
// not be written; a failed write leaves the file that was there.
bool writeLoopAsMidiFile(const MidiLoopL& loop, const std::string& trackName, double tempo, int numerator,
                         int denominator, const std::string& path);
// The same in the loop's own meter.
bool writeLoopAsMidiFile(const MidiLoop& loop, const std::string& trackName, double tempo, const std::string& path);
