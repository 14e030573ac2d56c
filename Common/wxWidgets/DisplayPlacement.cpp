/*
 * Computes window positions on plain rectangles in the placement namespace, then applies them to
 * real windows through thin wrappers. A wrapper reads the window's geometry and a display's work
 * area, lets the arithmetic choose a position and moves the window with its size unchanged.
 * Rectangles are half-open: the pixel at x + width is already outside. Where a window is too large
 * to fit, the top-left corner wins over the bottom-right.
 */
#include "wxWidgets/DisplayPlacement.h"

#include <wx/display.h>
#include <wx/window.h>

namespace placement {

namespace {

bool inside(const ScreenRect& area, int x, int y)
{
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

// One axis of onDisplay: false when [p, p + size) misses [start, end) entirely.
bool pullInside(int start, int end, int size, int& p)
{
    if (p + size > end) {
        if (p >= end)
            return false;
        p = end - size;
    }
    if (p < start) {
        if (p + size <= start)
            return false;
        p = start;
    }
    return true;
}

}  // namespace

void centred(const ScreenRect& area, int width, int height, int& x, int& y)
{
    // Integer division truncates toward zero, as the placement always did.
    x = area.x + (area.width - width) / 2;
    y = area.y + (area.height - height) / 2;
    // Tests the window's last pixel. A window 1200 wide in an area 1000 wide from 0 starts at
    // -100, is shifted left to -200 here, and ends at 0 through the top-left correction below,
    // which must therefore come second.
    if (!inside(area, x + width - 1, y + height - 1)) {
        const int right = x + width - (area.x + area.width);
        const int bottom = y + height - (area.y + area.height);
        if (right > 0)
            x -= right;
        if (bottom > 0)
            y -= bottom;
    }
    if (!inside(area, x, y)) {
        if (x < area.x)
            x = area.x;
        if (y < area.y)
            y = area.y;
    }
}

int fittedTop(const ScreenRect& area, int y, int nonClientHeight)
{
    // In an area from 0 to 800 with bars 50 high, y = 790 becomes 750 and y = -20 becomes 0. The
    // upper limit is checked last, so it wins when the bars are taller than the area.
    int top = y + nonClientHeight <= area.y + area.height ? y : area.y + area.height - nonClientHeight;
    if (top < area.y)
        top = area.y;
    return top;
}

bool onDisplay(const ScreenRect& area, const ScreenRect& window, int& x, int& y)
{
    // The original horizontal test decides first: a window outside to the
    // right is outside even when its vertical position is fine.
    x = window.x;
    // Both outputs are written before the tests, so after a false result they hold no usable
    // position.
    y = window.y;
    if (!pullInside(area.x, area.x + area.width, window.width, x))
        return false;
    return pullInside(area.y, area.y + area.height, window.height, y);
}

void beside(const ScreenRect& display, const ScreenRect& main, int width, int gap, int& x, int& y)
{
    // Centres in integer halves: the display's centre left of the window's means more room on the left.
    const bool left = display.x + display.width / 2 < main.x + main.width / 2;
    x = left ? main.x - width - gap : main.x + main.width + gap;
    y = main.y;
}

}  // namespace placement

ScreenRect displayWorkArea(wxWindow* window)
{
    // The parent comes first so that a dialog lands on the display of the window it belongs to,
    // even if it was created on another.
    wxWindow* reference = window != nullptr && window->GetParent() != nullptr ? window->GetParent() : window;
    int index = reference != nullptr ? wxDisplay::GetFromWindow(reference) : wxNOT_FOUND;
    if (index == wxNOT_FOUND || unsigned(index) >= wxDisplay::GetCount())
        index = 0;
    const wxRect area = wxDisplay(unsigned(index)).GetClientArea();
    return ScreenRect{area.x, area.y, area.width, area.height};
}

namespace {

void moveTo(wxWindow* window, int x, int y)
{
    const wxSize size = window->GetSize();
    window->SetSize(x, y, size.x, size.y);
}

}  // namespace

void centreOnDisplay(wxWindow* window)
{
    const wxSize size = window->GetSize();
    int x = 0;
    int y = 0;
    placement::centred(displayWorkArea(window), size.x, size.y, x, y);
    moveTo(window, x, y);
}

void fitOnDisplay(wxWindow* window)
{
    const wxPoint position = window->GetPosition();
    // The outer height minus the client height leaves the title bar, menu bar and borders, the
    // part that has to stay reachable.
    const int nonClient = window->GetSize().y - window->GetClientSize().y;
    const int top = placement::fittedTop(displayWorkArea(window), position.y, nonClient);
    if (top != position.y)
        moveTo(window, position.x, top);
}

// More than a query: a window that is partly outside is also moved fully onto the display. One
// wholly outside is left where it is and reported as false.
bool isOnDisplay(wxWindow* window)
{
    const wxRect frame = window->GetRect();
    int x = 0;
    int y = 0;
    if (!placement::onDisplay(displayWorkArea(window), ScreenRect{frame.x, frame.y, frame.width, frame.height}, x, y))
        return false;
    if (x != frame.x || y != frame.y)
        moveTo(window, x, y);
    return true;
}

double getDpiScale(wxWindow* window)
{
    if (window != nullptr) {
        const double scale = window->GetContentScaleFactor();
        if (scale > 0.0)
            return scale;
    }
    // Reached without a window or when its factor is not positive. The result is always above
    // zero, so sizes multiplied by it do not collapse.
    const double scale = wxDisplay(0u).GetScaleFactor();
    return scale > 0.0 ? scale : 1.0;
}

void placeBeside(wxWindow* tool, wxWindow* main, int gap)
{
    // Asks for main's own display and not its parent's, which is why displayWorkArea is not used
    // here.
    int index = wxDisplay::GetFromWindow(main);
    if (index == wxNOT_FOUND || unsigned(index) >= wxDisplay::GetCount())
        index = 0;
    const wxRect area = wxDisplay(unsigned(index)).GetClientArea();
    const wxRect rect = main->GetRect();
    int x = 0;
    int y = 0;
    placement::beside(ScreenRect{area.x, area.y, area.width, area.height},
                      ScreenRect{rect.x, rect.y, rect.width, rect.height}, tool->GetSize().x, gap, x, y);
    moveTo(tool, x, y);
}
