// The song area's song view container and its track view, as the song area
// builds them at an opening of the window: what the editor's parts reach to
// redraw the song and to ask the track view about its blocks and drags. The
// views belong to the frame; these are non-owning pointers, forgotten with
// the song area's when the window closes.
#pragma once

class MRV2SongViewContainer;
namespace VSTGUI {
class CView;
}

struct SongAreaViews
{
    MRV2SongViewContainer* songView = nullptr;
    VSTGUI::CView* songTrackView = nullptr;   // the container's track view
};
