// A rectangle in pixels of the widget kit. It covers the columns left to
// right - 1 and the rows top to bottom - 1: the right and bottom edges lie
// just outside it.
#pragma once

#include <algorithm>

#include "platform/vstgui/draw/CPoint.h"

namespace VSTGUI {

struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int left_, int top_, int right_, int bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_)
    {
    }
    // The rectangle at origin with that size.
    constexpr CRect(const CPoint& origin, int width, int height)
        : left(origin.x), top(origin.y), right(origin.x + width), bottom(origin.y + height)
    {
    }

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr int getWidth() const { return width(); }
    constexpr int getHeight() const { return height(); }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr CPoint getBottomRight() const { return {right, bottom}; }
    // Integer centre: left + width / 2, top + height / 2.
    constexpr CPoint getCenter() const { return {left + (right - left) / 2, top + (bottom - top) / 2}; }

    // Nothing inside: no width or no height.
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }

    constexpr CRect& setWidth(int width)
    {
        right = left + width;
        return *this;
    }
    constexpr CRect& setHeight(int height)
    {
        bottom = top + height;
        return *this;
    }
    // Moves the rectangle so that its top-left corner lies at (x, y); the size stays.
    constexpr CRect& moveTo(int x, int y)
    {
        return offset(x - left, y - top);
    }
    constexpr CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }
    constexpr CRect& offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr CRect& offset(const CPoint& delta) { return offset(delta.x, delta.y); }
    // Moves every edge inwards by dx and dy (outwards for negative values).
    constexpr CRect& inset(int dx, int dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    constexpr CRect& extend(int dx, int dy) { return inset(-dx, -dy); }

    // Cuts this rectangle to its common part with other; an empty result keeps
    // its edges ordered (right >= left, bottom >= top). Answers whether
    // anything is left.
    constexpr bool intersect(const CRect& other)
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::max(left, std::min(right, other.right));
        bottom = std::max(top, std::min(bottom, other.bottom));
        return !isEmpty();
    }
    // Keeps the rectangle inside other: every edge is clamped into it.
    constexpr CRect& bound(const CRect& other)
    {
        left = std::clamp(left, other.left, std::max(other.left, other.right));
        right = std::clamp(right, other.left, std::max(other.left, other.right));
        top = std::clamp(top, other.top, std::max(other.top, other.bottom));
        bottom = std::clamp(bottom, other.top, std::max(other.top, other.bottom));
        return *this;
    }
    // The smallest rectangle holding both (an empty one adds nothing).
    constexpr CRect& unite(const CRect& other)
    {
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return *this = other;
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
        return *this;
    }

    // True for points of the rectangle: its right and bottom edges are outside.
    constexpr bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // True when both rectangles share at least one pixel.
    constexpr bool rectOverlap(const CRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }

    constexpr bool operator==(const CRect&) const = default;
};

}  // namespace VSTGUI
