// How many microphones a microphone set holds at most.
#pragma once

inline constexpr int kMaxMics = 64;
