// The tags of the drums page's own controls, which the editor's dispatcher
// routes. A part that needs only these includes this header, not the kit
// pieces'; KitPieces inherits them, so KitPieces::kTagPiece still names the
// same tag.
#pragma once

#include <cstdint>

struct KitPieceIds
{
    static constexpr int32_t kTagPiece = 68;
    static constexpr int32_t kTagPercussionSwitch = 69;
    static constexpr int32_t kTagArticulationMenu = 102;
    static constexpr int32_t kTagInstrumentMenu = 103;
    static constexpr int32_t kTagAccentNoteMenu = 104;
    static constexpr int32_t kTagClosePlayStyle = 105;
    static constexpr int32_t kTagHihatSlider = 147;
    static constexpr int32_t kTagClosedHihat = 148;
    static constexpr int32_t kTagOpenHihat = 149;
};
