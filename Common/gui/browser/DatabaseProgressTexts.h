// The texts and the pace shared by the views that show the groove database's
// progress: the user MIDI import's step texts, the tempo range "Search with
// Tags" takes from a groove, and the gate that lets a spinner step at most
// once per interval of a millisecond clock.
#pragma once

#include <cstdint>
#include <string>

namespace progresstext {

// "Counting files (" + counted + ")".
std::string countingFiles(int counted);
// The adding step of an import: "Removing files..." while a folder's old
// entries go, "Preparing insertion..." before the first file, else
// "Adding: " + processed * 100 / total + "% of " + total + " files"; the
// empty text for a total of 0.
std::string addingFiles(bool removing, int processed, int total);
// 80 % and 130 % of a groove's tempo text, each truncated toward zero.
// False for a text that does not read as a positive number (an empty text,
// letters, 0): the search then takes no tempo range.
bool tagSearchTempoRange(const std::string& tempoText, int& minimum, int& maximum);

}  // namespace progresstext

// Opens at most once per interval: at a time more than the interval after the
// last opening. A clock that goes back restarts the interval there.
class IntervalGate
{
public:
    explicit IntervalGate(int32_t intervalMs) : interval(intervalMs) {}
    bool pass(int32_t nowMs);
    int32_t lastTime() const { return last; }

private:
    int32_t interval;
    int32_t last = 0;
};
