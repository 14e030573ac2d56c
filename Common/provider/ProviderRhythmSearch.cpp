// The rhythm search pattern written as a MIDI file (the editor's drag to the
// host writes it into its drag folder).
#include "provider/ProviderRhythmSearch.h"

#include <memory>
#include <string>

#include "foundation/Log.h"
#include "midi/MidiContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"

namespace {

// The rhythm pattern's file: the track name, its tempo and the loop's meter.
constexpr const char* kPatternTrackName = "Marovia 2 Song";

}  // namespace

bool ProviderRhythmSearch::writeKnockseekPatternFile(const std::string& path, double tempo) const
{
    if (knockseekPattern == nullptr || knockseekPattern->getLoop() == nullptr) {
        logError("No rhythm search pattern to write to %s\n", path.c_str());
        return false;
    }
    const MidiLoop& pattern = *knockseekPattern->getLoop();
    std::unique_ptr<MidiLoop> copy = pattern.copyRange(0.0, pattern.length);
    if (!copy)
        return false;
    MidiFile file(MidiFile::kNewFileDivision);
    if (file.count() < 1)
        return false;
    MidiTrack& track = *file[0];
    track.setName(kPatternTrackName);
    track.tempo = tempo;
    track.numerator = copy->numerator;
    track.denominator = copy->denominator;
    track.setFromMidiLoop(*copy, file.division);
    if (file.Write(path.c_str()) == 0) {
        logError("The rhythm search pattern could not be written to %s\n", path.c_str());
        return false;
    }
    return true;
}
