// Reads a standard MIDI file that lies in a virtual file system (a disk
// folder or a container file).
#pragma once

#include <memory>
#include <string_view>

class GFileSystem;
class MidiFile;
class MidiLoop;

// True when the file at the path inside the file system was read whole.
bool readMidiFileFrom(GFileSystem* fileSystem, std::string_view path, MidiFile& out);
// The file at the path inside the file system as a loop (MidiFile::toMidiLoop),
// none when it cannot be read whole or holds no track. With a loop, tempo
// (when given) gets the tempo of the file's first track (beats per minute).
std::unique_ptr<MidiLoop> readMidiLoopFrom(GFileSystem* fileSystem, std::string_view path, double* tempo = nullptr);
