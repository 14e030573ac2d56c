#include "gui/browser/DatabaseProgressTexts.h"

#include <charconv>
#include <cmath>

namespace progresstext {

std::string countingFiles(int counted)
{
    return "Counting files (" + std::to_string(counted) + ")";
}

std::string addingFiles(bool removing, int processed, int total)
{
    if (removing)
        return "Removing files...";
    if (processed == 0)
        return "Preparing insertion...";
    if (total <= 0)
        return std::string();
    const int64_t percent = static_cast<int64_t>(processed) * 100 / total;
    return "Adding: " + std::to_string(percent) + "% of " + std::to_string(total) + " files";
}

bool tagSearchTempoRange(const std::string& tempoText, int& minimum, int& maximum)
{
    size_t begin = tempoText.find_first_not_of(" \t");
    size_t end = tempoText.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    double tempo = 0.0;
    const char* first = tempoText.data() + begin;
    const char* last = tempoText.data() + end + 1;
    const auto result = std::from_chars(first, last, tempo);
    // Tempos are whole beats per minute; the largest one any groove holds is
    // far below this bound, which keeps the arithmetic in range.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(tempo) || tempo < 1.0 || tempo > 100000.0)
        return false;
    const int64_t whole = static_cast<int64_t>(tempo);
    minimum = static_cast<int>(whole * 8 / 10);
    maximum = static_cast<int>(whole * 13 / 10);
    return true;
}

}  // namespace progresstext

bool IntervalGate::pass(int32_t nowMs)
{
    if (nowMs < last)
    {
        last = nowMs;
        return false;
    }
    if (last < nowMs - interval)
    {
        last = nowMs;
        return true;
    }
    return false;
}
