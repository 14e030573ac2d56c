#include "midi/SongLimits.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"

namespace songlimits {

double beatsWithinSong(double beats, const char* what)
{
    if (!std::isfinite(beats))
    {
        logError("Song text: %s is not a number; read as 0\n", what);
        return 0.0;
    }
    const double kept = std::clamp(beats, -kMaxSongBeats, kMaxSongBeats);
    if (kept != beats)
        logError("Song text: %s %g lies beyond the song's %g beats; read as %g\n", what, beats, kMaxSongBeats, kept);
    return kept;
}

}  // namespace songlimits
