// A colour of the widget kit: red, green, blue and alpha bytes (alpha 255 is
// opaque). The program writes colours as 32-bit words 0xAABBGGRR.
#pragma once

#include <cstdint>

namespace VSTGUI {

struct CColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    // The 0xAABBGGRR word of this colour.
    constexpr uint32_t toWord() const
    {
        return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16
            | static_cast<uint32_t>(alpha) << 24;
    }
    constexpr bool operator==(const CColor&) const = default;
};

constexpr CColor MakeCColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
{
    return {red, green, blue, alpha};
}

// The colour of a 0xAABBGGRR word: red in the lowest byte, alpha in the highest.
constexpr CColor colorFromWord(uint32_t word)
{
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

inline constexpr CColor kTransparentCColor {0, 0, 0, 0};
inline constexpr CColor kBlackCColor {0, 0, 0, 255};
inline constexpr CColor kWhiteCColor {255, 255, 255, 255};
inline constexpr CColor kGreyCColor {127, 127, 127, 255};
inline constexpr CColor kRedCColor {255, 0, 0, 255};
inline constexpr CColor kGreenCColor {0, 255, 0, 255};
inline constexpr CColor kBlueCColor {0, 0, 255, 255};

}  // namespace VSTGUI
