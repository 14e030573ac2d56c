// The accent sign of the song track view.
#include "gui/song/MidiTrackAccentSign.h"

#include <algorithm>
#include <cmath>

#include "gui/song/AccentSignHost.h"
#include "platform/vstgui/view/CVSTGUITimer.h"

using namespace VSTGUI;

// Moves the accent marker along the current song block in grid steps and tells the host when it is
// pressed and released. Press and release go to the base class first, then to the host. A drag
// reads scroll origin, scale, grid and block edges from the host at every move, so none of them is
// stored here.
MidiTrackAccentSign::MidiTrackAccentSign(const CRect& size, AccentSignHost* host_, CBitmap* background)
    : AlphaHitControl<CMovableViewContainer>(size, nullptr, background, 1), host(host_)
{
    setAlphaThreshold(kHitAlpha);
}

MidiTrackAccentSign::~MidiTrackAccentSign()
{
    // The drag timer must not fire into a half-destroyed container.
    timer->stop();
}

CMouseEventResult MidiTrackAccentSign::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CMovableViewContainer::onMouseDown(where, buttons);
    if (host)
        host->setAccentSignGrab(where.x - host->currentBlockRect().left);
    return result;
}

CMouseEventResult MidiTrackAccentSign::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isDragging() || !host)
        return CMovableViewContainer::onMouseMoved(where, buttons);
    const int origin = host->scrollOriginX();
    const double ppb = host->pixelsPerBeat();
    if (!(ppb > 0.0))
        return kMouseEventHandled;
    const double pointer = (where.x - origin) / ppb;
    int left = origin + static_cast<int>(std::lround(host->snapToGrid(pointer) * ppb));
    const int lowest = host->currentBlockRect().left;
    const int highest =
        origin + static_cast<int>(std::lround(ppb * host->snapDownToGrid(host->currentBlockEnd() - kEndMargin)));
    // The block's left edge is applied last, so it wins if the two limits cross. With origin 0, 40
    // pixels per beat, a one-beat grid and a block ending at beat 8, 7.875 snaps down to 7 and the
    // sign stops at x 280.
    left = std::max(lowest, std::min(left, highest));
    invalid();
    CRect moved = getViewSize();
    moved.offset(left - moved.left, 0);
    setViewSize(moved);
    setMouseableArea(moved);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult MidiTrackAccentSign::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CMovableViewContainer::onMouseUp(where, buttons);
    if (host)
        host->accentSignReleased();
    return result;
}
