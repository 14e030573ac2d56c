// What the accent sign asks of the song track view that shows it.
#pragma once

namespace VSTGUI {
struct CRect;
}

class AccentSignHost
{
public:
    virtual ~AccentSignHost() = default;
    // Horizontal scroll origin of the track's scroll view (pixels).
    virtual int scrollOriginX() = 0;
    virtual double pixelsPerBeat() = 0;
    // A track time (beats) to the nearest grid step, or down to the grid.
    virtual double snapToGrid(double beats) = 0;
    virtual double snapDownToGrid(double beats) = 0;
    // The current block's rectangle and its end (track position, beats).
    virtual VSTGUI::CRect currentBlockRect() = 0;
    virtual double currentBlockEnd() = 0;
    // The pointer's offset to the current block's left edge at the press (pixels).
    virtual void setAccentSignGrab(double offset) = 0;
    // The sign was let go: the view snaps it and moves the block's accent.
    virtual void accentSignReleased() = 0;
};
