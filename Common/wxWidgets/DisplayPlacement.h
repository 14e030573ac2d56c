// Placing the standalone program's windows on the computer's displays: centring,
// keeping the title bar reachable while moving, pulling a restored window back
// onto its display, and the display's scale. The arithmetic works on plain
// rectangles (screen pixels) so it can be checked without a display.
#pragma once

class wxWindow;

struct ScreenRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

namespace placement {

// Where a window of this outer size sits centred in the work area; a window
// larger than the area ends at the area's top-left corner.
void centred(const ScreenRect& area, int width, int height, int& x, int& y);
// The top of a window at y whose title and menu bars (nonClientHeight) must
// stay inside the area.
int fittedTop(const ScreenRect& area, int y, int nonClientHeight);
// False when the window lies wholly outside the area; otherwise true, with
// x and y moved so that it lies wholly inside.
bool onDisplay(const ScreenRect& area, const ScreenRect& window, int& x, int& y);
// A tool window of this width beside the main window, on the side that faces
// the larger part of the display, `gap` pixels away, tops aligned.
void beside(const ScreenRect& display, const ScreenRect& main, int width, int gap, int& x, int& y);

}  // namespace placement

// The work area of the display the toolkit reports for the window's parent
// (the window itself when it has none); the first display when none.
ScreenRect displayWorkArea(wxWindow* window);
void centreOnDisplay(wxWindow* window);
void fitOnDisplay(wxWindow* window);
bool isOnDisplay(wxWindow* window);
// Moves tool beside main (placement::beside on the work area of the display
// that holds main, the first display when none does); tool keeps its size.
void placeBeside(wxWindow* tool, wxWindow* main, int gap);
// The display's scale factor (GTK honours GDK_SCALE): 1.0 at 96 dots per inch.
double getDpiScale(wxWindow* window);
