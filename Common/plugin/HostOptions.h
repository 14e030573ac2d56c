// The instrument's options that come from the settings and the host it runs
// in: how the song follows the host's transport, whether user presets carry
// routes, the e-drum aftertouch choice, and the marks of our own host.
//
// Thread rule: the message thread writes them when the instrument opens and
// when the settings window changes one; the editor and the settings window
// read them there. The audio thread reads stopSongOnHostStop and
// skipNextHostStop when the host's transport stops, and alone writes
// processedOnce; each is one byte, written whole.
#pragma once

#include <cstdint>

struct HostOptions
{
    // Set when the instrument opens in a host other than our own program and
    // the setting "SongTempo120" is non-zero: the editor starts the song at
    // 120 beats per minute.
    uint8_t tempoFlag = 0;
    // The audio thread has processed a block.
    uint8_t processedOnce = 0;
    // "UserPresetRouts": user presets carry the mixer's output routes.
    uint8_t userPresetRoutes = 0;
    // "TransportStopsAll" (inverted): the host's transport stop stops the song.
    uint8_t stopSongOnHostStop = 1;
    // The next transport stop leaves the song playing once.
    uint8_t skipNextHostStop = 0;
    // The host is the maker's own (not the standalone program).
    uint8_t makerHost = 0;
    // "FakeAftertouch".
    int32_t fakeAftertouch = 0;
};
