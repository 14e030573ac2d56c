// The painters of the product's skin: each draws one frame of an image from
// its art words. ArtControls.cpp holds the controls (buttons, tabs, knobs,
// faders, lamps, meters, keys, pads), ArtSurfaces.cpp the surfaces
// (backgrounds, panels, rows, song blocks, bars, markers, texts), ArtIcons.cpp
// the icons and pointers.
#pragma once

#include <string>

#include "tools/skingen/ArtCanvas.h"
#include "tools/skingen/ArtWords.h"

namespace skingen {

struct FrameArt
{
    Look look = Look::Normal;
    int index = 0;      // the frame's index
    int count = 1;      // frames of the image
    double width = 0;   // pixels
    double height = 0;  // pixels, one frame
};

using Painter = bool (*)(ArtCanvas&, const ArtWords&, const FrameArt&, std::string& error);

// The painter of that name, or null.
Painter painterNamed(const std::string& name);

// Looks a painter gives the frames of an image without "looks=".
Look defaultLook(const std::string& painter, int index, int count);

bool paintBackdrop(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintSurface(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintButton(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintTab(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintIcon(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintKnob(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintFader(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintHandle(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintTrack(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintLed(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintMeter(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintBar(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintScroll(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintRow(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintBlock(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintNote(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintMarker(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintText(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintCursor(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintKey(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintPad(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintTint(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintSign(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintClear(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);
bool paintSpinner(ArtCanvas&, const ArtWords&, const FrameArt&, std::string&);

// Draws the named icon into the box (its square) in colour c; false when
// there is no icon of that name.
bool drawIcon(ArtCanvas& canvas, const std::string& name, const Box& box, const Colour& c);

// The colour of a look's caption or icon, and the face a look puts it on.
Colour inkOf(Look look);
Colour faceOf(Look look);

}  // namespace skingen
