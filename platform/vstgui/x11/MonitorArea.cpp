#include "platform/vstgui/x11/MonitorArea.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <climits>

#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI::X11 {

namespace {

CRect rootArea(Display* display, Window root)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes(display, root, &attributes);
    return CRect(0, 0, attributes.width, attributes.height);
}

// How far the point lies outside the rectangle (0 inside).
long distanceTo(const CRect& r, const CPoint& p)
{
    const long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

}  // namespace

CRect monitorAt(Display* display, Window root, const CPoint& point)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)
        || major < 1 || (major == 1 && minor < 5))
        return rootArea(display, root);
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    CRect best = rootArea(display, root);
    long bestDistance = LONG_MAX;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        const CRect area(m.x, m.y, m.x + m.width, m.y + m.height);
        if (area.isEmpty())
            continue;
        const long distance = distanceTo(area, point);
        if (distance < bestDistance) {
            best = area;
            bestDistance = distance;
        }
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    return best;
}

}  // namespace VSTGUI::X11
