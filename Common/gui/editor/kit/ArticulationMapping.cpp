/*
 * Turns plain mapping data into the text of the articulation panel. buildMappingRows filters the
 * candidates, sorts their notes and asks mappingRowText for a sentence; a candidate without text
 * gets no row. midiInLine works on its own for the incoming value. Both paths write notes through
 * mappingNoteText, so numbers from 128 up mean controllers throughout, and the numbers flag picks
 * digits or key names. Nothing is kept between calls.
 */
#include "gui/editor/kit/ArticulationMapping.h"

#include <algorithm>

#include "foundation/StringUtil.h"

std::string mappingNoteText(int32_t note, bool numbers)
{
    if (note >= 128)
        return "CC" + std::to_string(note - 128);
    return numbers ? std::to_string(note) : noteName(note, true, true);
}

std::optional<std::string> mappingRowText(const std::string& name, const std::vector<int32_t>& notes,
                                          int32_t soundNote, bool numbers)
{
    if (notes.empty()) {
        // Without notes a controller can still play the sound: soundNote 132 gives "Hihat, CC4",
        // while 36 gives no text and so no row.
        if (soundNote >= 128)
            return name + ", CC" + std::to_string(soundNote - 128);
        return std::nullopt;
    }
    std::string text = name + ", notes ";
    if (notes.size() == 1) {
        // The plural's last two characters ("s ") go: "…, note 36".
        text.resize(text.size() - 2);
        return text + " " + mappingNoteText(notes.front(), numbers);
    }
    for (size_t i = 0; i + 1 < notes.size(); ++i)
        text += (i > 0 ? ", " : "") + mappingNoteText(notes[i], numbers);
    return text + " and " + mappingNoteText(notes.back(), numbers);
}

std::vector<MappingRow> buildMappingRows(const std::vector<MappingCandidate>& candidates, bool numbers)
{
    std::vector<MappingRow> rows;
    for (const MappingCandidate& c : candidates) {
        if (c.padNote == 0 || !c.sound || !c.rowName)
            continue;
        const MappingSound& sound = *c.sound;
        const std::string& name = *c.rowName;
        if (c.ownSounds && !sound.hasLayers && sound.note < 128 && name.find("Trig") == std::string::npos)
            continue;
        // The first candidate with a name wins, so the order of the candidates decides which
        // articulation and column note the row carries.
        if (std::any_of(rows.begin(), rows.end(), [&](const MappingRow& r) { return r.name == name; }))
            continue;
        std::vector<int32_t> notes = c.notes;
        std::sort(notes.begin(), notes.end());
        const std::optional<std::string> text = mappingRowText(name, notes, sound.note, numbers);
        if (!text)
            continue;
        rows.push_back(MappingRow {name, c.articulation, c.columnNote, *text});
    }
    return rows;
}

MidiInLine midiInLine(int32_t value, const std::optional<TransformedNote>& transformed, bool numbers)
{
    MidiInLine line;
    if (value < 0)
        return line;
    if (value >= 128) {
        line.result = "CC" + std::to_string(value - 128);
        return line;
    }
    // An aftertouch message (status 0xA0) is reported even when its note equals value, since the
    // kind of message has changed.
    if (!transformed || (transformed->note == value && transformed->status != 0xA0)) {
        line.result = mappingNoteText(value, numbers);
        return line;
    }
    if (transformed->dropped) {
        line.result = "unmapped";
        return line;
    }
    line.result = transformed->status == 0xA0 ? "AT" + std::to_string(transformed->note)
                                              : mappingNoteText(transformed->note, numbers);
    line.incoming = mappingNoteText(value, numbers);
    line.arrowShown = true;
    return line;
}
