// A point in pixels of the widget kit: x grows to the right, y downwards.
#pragma once

namespace VSTGUI {

struct CPoint
{
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int x_, int y_) : x(x_), y(y_) {}

    constexpr CPoint& offset(int dx, int dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr CPoint& operator+=(const CPoint& other) { return offset(other.x, other.y); }
    constexpr CPoint& operator-=(const CPoint& other) { return offset(-other.x, -other.y); }
    constexpr CPoint operator+(const CPoint& other) const { return {x + other.x, y + other.y}; }
    constexpr CPoint operator-(const CPoint& other) const { return {x - other.x, y - other.y}; }
    constexpr bool operator==(const CPoint&) const = default;
};

}  // namespace VSTGUI
