// The articulation mapping panel's rows as rules over plain data: one row
// per articulation of a kit piece with the MIDI notes (or the controller)
// that play it, the row texts ("Snare, notes 38 and 40"), note numbers or
// key names, and the "MIDI in:" line with what the e-drum mapping makes of
// an incoming note.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The pad that really sounds for a candidate (after resolving its sound source).
struct MappingSound
{
    std::string name;
    int32_t note = 0;        // 0 none, 128 and above: controller 128 + number
    bool hasLayers = false;
};

// One articulation that may get a row.
struct MappingCandidate
{
    int32_t articulation = -1;
    int32_t padNote = 0;                  // the candidate pad's own note (0: no row)
    std::optional<MappingSound> sound;    // none: the source could not be resolved
    std::optional<std::string> rowName;   // the group the sound's name finds; none: no row
    bool ownSounds = true;                // the piece plays its own drum
    std::vector<int32_t> notes;           // the notes the key map gives it
    int32_t columnNote = 0;               // what the note column shows
};

struct MappingRow
{
    std::string name;
    int32_t articulation = -1;
    int32_t note = 0;
    std::string text;
};

// A note as the panel shows it: "CC4" for 132, else the number or the key name.
std::string mappingNoteText(int32_t note, bool numbers);
// "Snare, notes 38 and 40", "Kick, note 36", "Hihat, CC4"; none without notes
// and without a controller.
std::optional<std::string> mappingRowText(const std::string& name, const std::vector<int32_t>& notes,
                                          int32_t soundNote, bool numbers);
std::vector<MappingRow> buildMappingRows(const std::vector<MappingCandidate>& candidates, bool numbers);

// The "MIDI in:" line for value (a note, 128 + controller, -1 none).
struct MidiInLine
{
    std::string result = "-";
    std::string incoming;    // shown with the arrow only when the mapping changed the note
    bool arrowShown = false;
};
// transformed: what the e-drum mapping makes of a note-on of value (status,
// note, dropped), none without an active mapping.
struct TransformedNote
{
    int32_t status = 0x90;
    int32_t note = 0;
    bool dropped = false;
};
MidiInLine midiInLine(int32_t value, const std::optional<TransformedNote>& transformed, bool numbers);
