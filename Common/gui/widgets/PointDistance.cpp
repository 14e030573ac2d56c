/*
 * Measures straight-line distances from a point to another point, a rectangle's centre or its
 * nearest corner.
 */
#include "gui/widgets/PointDistance.h"
#include "platform/vstgui/draw/CRect.h"

#include <cmath>
#include <cstdlib>

using VSTGUI::CPoint;
using VSTGUI::CRect;

float pointDistance(const CPoint& a, const CPoint& b)
{
    return std::hypot(float(a.x - b.x), float(a.y - b.y));
}

float distanceToRectCentre(const CRect& rect, const CPoint& point)
{
    return pointDistance(rect.getCenter(), point);
}

float distanceToRect(const CRect& rect, const CPoint& point)
{
    if (rect.pointInside(point))
        return 0.f;
    // Ties take the left or top side. For rectangle 0, 0, 10, 10 and point (13, 14) the corner is
    // (10, 10), giving 5.
    const int x = std::abs(point.x - rect.left) <= std::abs(point.x - rect.right) ? rect.left : rect.right;
    const int y = std::abs(point.y - rect.top) <= std::abs(point.y - rect.bottom) ? rect.top : rect.bottom;
    return pointDistance(CPoint(x, y), point);
}
