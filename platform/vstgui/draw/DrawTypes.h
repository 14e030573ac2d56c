// The small settings of drawing: text alignment, fill or stroke, aliased or
// antialiased, solid or dashed lines.
#pragma once

namespace VSTGUI {

// Horizontal alignment of text in its rectangle.
enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

// What drawRect, drawEllipse and drawPolygon do with the shape.
enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2,
};

// Aliased shapes set whole pixels; antialiased ones blend their edges.
enum CDrawMode
{
    kAliasing = 0,
    kAntialias = 1,
};

// A solid line, or an on-off dash: `on` pixels drawn, then `off` pixels left
// out, from the line's first pixel.
struct CLineStyle
{
    enum Kind
    {
        kSolid = 0,
        kOnOffDash = 1,
    };
    Kind kind = kSolid;
    int on = 1;    // pixels
    int off = 1;   // pixels

    constexpr bool operator==(const CLineStyle&) const = default;
};

inline constexpr CLineStyle kLineSolid {CLineStyle::kSolid, 1, 1};
inline constexpr CLineStyle kLineOnOffDash {CLineStyle::kOnOffDash, 1, 1};

}  // namespace VSTGUI
