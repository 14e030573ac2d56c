// How the skin's buttons draw a look: their images stack the looks
// vertically, one look high each; the hover kick buttons show hovered over
// pressed.
#pragma once

namespace VSTGUI {
class CControl;
class CDrawContext;
struct CPoint;
}

namespace buttonlooks {

// Draws the background with a vertical offset (transparent buttons blend).
void drawFrame(VSTGUI::CControl* control, VSTGUI::CDrawContext* context, int offsetY, int offsetX = 0);

// The vertical offset of a hover kick button's look: 0 normal, 1 hovered,
// 2 pressed; hovered wins over pressed.
int hoverKickOffset(const VSTGUI::CPoint& offset, int frameHeight, bool hovered, float value);

}  // namespace buttonlooks
