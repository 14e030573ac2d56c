// Distances between points and rectangles, in pixels.
#pragma once

#include "platform/vstgui/draw/CPoint.h"

namespace VSTGUI {
struct CRect;
}

// From the point to the rectangle's integer centre.
float distanceToRectCentre(const VSTGUI::CRect& rect, const VSTGUI::CPoint& point);
// 0 for a point inside the rectangle, else the distance to its nearest corner.
float distanceToRect(const VSTGUI::CRect& rect, const VSTGUI::CPoint& point);
float pointDistance(const VSTGUI::CPoint& a, const VSTGUI::CPoint& b);
