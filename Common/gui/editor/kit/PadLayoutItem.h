// Where a pad of a user-arranged pad grid sits, its shape and its colour, with
// the three-line text form the grid is saved in.
#pragma once

#include <cstdint>
#include <string_view>

class TextStream;

struct PadLayoutItem
{
    // Shapes of a grid pad.
    enum Shape : int32_t
    {
        kRoundSmall = 0,
        kRoundMedium = 1,
        kRoundBig = 2,
        kSquareSmall = 3,
        kSquareMedium = 4,
        kSquareBig = 5,
        kLeadPad = 6,
        kKeyboard = 7,
    };

    bool visible = true;
    int32_t x = 0;       // pixels from the pad's layout origin
    int32_t y = 0;
    int32_t color = 0;   // colour index 0 to 12; other numbers are kept as they are
    int32_t shape = kRoundSmall;

    // One line of the text form: "Shape n", "Coord x y" or "Color n"; any other
    // keyword is ignored. Every line counts as read.
    bool readEntry(std::string_view line);
    // The three lines, in the order Shape, Coord, Color.
    void write(TextStream& out) const;
};
