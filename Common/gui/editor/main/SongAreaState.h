// What the song area keeps across openings of the window: the tool, the
// position played, the tap tempo's history, the audition and loop marks and
// the kit pieces the selection plays. Plain values: GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct SongAreaState
{
    static constexpr int32_t kTapHistory = 8;  // the last taps the tap tempo keeps

    double songPosition = 0.0;                     // fraction of the loop played
    int32_t editTool = 0;                          // 0 arrow, 1 split
    std::array<uint32_t, kTapHistory> tapTimes{};  // ms, the newest first
    bool auditionFlag = false;
    bool alwaysLoopSelected = false;
    int32_t signPieceIndex = -1;
    std::vector<int> piecesInSelection;  // kit pieces the selected blocks play
};
