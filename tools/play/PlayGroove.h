// The main command's pieces: the drum events of a MIDI file as a render
// script, the default kit in the user's data folder, and the settings that
// point the instrument at it.
#pragma once

#include <string>
#include <vector>

#include "tools/testhost/MidiScript.h"
#include "tools/testhost/TestHost.h"

namespace play {

// The drum groove played when the command is given no file: the drum
// channel of one of mma's grooves.
inline constexpr const char* kDefaultGroove = "/usr/share/mma/lib/pflib/rock1.mid";

struct Groove
{
    std::vector<testhost::ScheduledEvent> events;   // frame order
    int64_t lastFrame = 0;                           // of the last event
    double tempo = 120.0;                            // beats per minute (the file's first)
    int channel = 9;                                 // the channel taken (9: the drum channel)
};

// The note and poly-aftertouch events of the file's drum channel (channel 10),
// or of every channel when the file has none there, moved to the drum channel,
// at `rate` frames per second. False with the reason in *error.
bool readGroove(const std::string& path, double rate, Groove& groove, std::string* error);

// The render plan of one chunk of a groove: frames [start, start + frames)
// in blocks of `block`, with the groove's events from index `next` on that
// fall inside it (next moves past them), placed from the chunk's start.
testhost::RenderPlan chunkPlan(const Groove& groove, size_t& next, int64_t start, int64_t frames, int32_t block);

// The user's data folder for the instrument: $XDG_DATA_HOME (or
// ~/.local/share) + "/Brantwick/Marovia"; empty when neither is known.
std::string dataFolder();

// The settings folder of the command (its own registry, so the user's
// settings stay untouched): it names the data folder as the library folder
// and admits the unsigned default kit.
bool writePlaySettings(const std::string& settingsFolder, const std::string& libraryFolder, std::string* error);

}  // namespace play
