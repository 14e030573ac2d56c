// The summary of a groove MIDI file: tempo, meter and the tags of its text
// event ("<Genre:Rock> <Feel:Straight> ...").
#pragma once

#include <cstdint>
#include <string>

struct GrooveFileInfo
{
    GrooveFileInfo() = default;

    // Consumes `text` tag by tag; each tag is one opening character, a key,
    // ":", a value and ">", and tags are separated by one character. Keys
    // are case-sensitive; "Genre" accumulates, other keys replace, unknown
    // keys are ignored. A tag without ":" ends the parse. `text` keeps what
    // was not consumed.
    void parseTags();

    // Fills the record from a groove file: the first tempo and time signature,
    // and every type-1 text event (stored in `text` and parsed). Key
    // signatures and time-code offsets are printed to standard output.
    // False when the file could not be read.
    bool read(const char* path);

    double tempo = 120.0;      // beats per minute
    int32_t numerator = 4;
    int32_t denominator = 4;   // note value
    std::string text;          // the last text event read
    std::string lib;
    std::string genre;
    std::string feel;
    std::string tool;
    std::string type;
    std::string drummer;
    std::string artist;
    std::string freeText;
    std::string leadIns;
    std::string song;
};
