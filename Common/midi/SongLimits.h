// The bounds of a song: how long its track may be, where its blocks may lie
// and how much one block's repeated loop may hold. Every time read from a
// song text, a song structure or a project state is kept within them.
#pragma once

#include <cstddef>

namespace songlimits {

// Beats of the longest song track (10000 bars of 4/4); a block starts, ends
// and reaches no further from the track's start than this.
inline constexpr double kMaxSongBeats = 40000.0;
// The product of the stretch factors a block may carry.
inline constexpr double kMinStretch = 1.0 / 64.0;
inline constexpr double kMaxStretch = 64.0;
// A meter's numerator and denominator.
inline constexpr int kMaxMeterValue = 64;
// Events of one block's loop once it is repeated to the block's length: a
// dense groove (64 events a beat) over the longest song stays far below it.
inline constexpr std::size_t kMaxLoopEvents = std::size_t(1) << 22;

// The value as a time within the song (-kMaxSongBeats..kMaxSongBeats beats;
// 0 when not finite), with a log line naming what it is when it was not.
double beatsWithinSong(double beats, const char* what);

}  // namespace songlimits
