// Reads a standard MIDI file that lies in a virtual file system (a disk
// folder or a container file).
#pragma once

#include <string_view>

class GFileSystem;
class MidiFile;

// True when the file at the path inside the file system was read whole.
bool readMidiFileFrom(GFileSystem* fileSystem, std::string_view path, MidiFile& out);
