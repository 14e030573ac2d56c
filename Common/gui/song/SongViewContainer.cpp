// The song view containers.
#include "gui/song/SongViewContainer.h"

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "songtrack/MVSongMidiTrack.h"
#include "midi/MidiLoop.h"
#include "gui/song/SongScrollBar.h"
#include "gui/song/SongViewEditor.h"

using namespace VSTGUI;

// Builds the strip that joins a song track view with its scroll bar and two zoom buttons, and
// passes drags and drops on to the view. Button clicks come back through valueChanged, which zooms
// the scroll bar around the play head. Points arrive in the container's coordinates and are
// shifted to the view's own before use.
MVSongViewContainer::MVSongViewContainer(const CRect& rect) : CViewContainer(rect)
{
    setTransparency(true);
}

void MVSongViewContainer::valueChanged(CControl* control)
{
    // A kick button reports its release too, with value 0; skipping that gives one zoom step per
    // click.
    if (!control || !scrollBar || !trackView || control->getValue() == 0.f)
        return;
    if (control->getTag() == kTagZoomIn)
        scrollBar->zoom(true, trackView->currentPlayHead(), 0);
    else if (control->getTag() == kTagZoomOut)
        scrollBar->zoom(false, trackView->currentPlayHead(), 0);
}

void MVSongViewContainer::dragMidiLoop(const CPoint& where, MidiLoop* loop, bool autoScroll)
{
    if (trackView)
        trackView->dragMidiLoop(where - trackView->getViewSize().getTopLeft(), loop, autoScroll);
}

MRV2SongViewContainer::MRV2SongViewContainer(const CRect& rect, SkinImageSource* images, SongViewEditor* songEditor,
                                             MidiDrumContainerListener* blockListener, MVSongMidiTrack* track)
    : DrumSongTrackContainer(rect), editor(songEditor)
{
    const int w = rect.getWidth();
    auto* view = new MRV2SongMidiTrackView(CRect(5, 0, w - 23, 81), images, editor, blockListener, track);
    view->setAutosizeFlags(kAutosizeLeft | kAutosizeRight | kAutosizeBottom);
    addView(view);
    trackView = view;
    auto* bar = new SongScrollBar(CRect(0, 78, view->getWidth() + 9, 105), view, images);
    // The bar overlaps the view's last 3 pixels (78 to 81); starting the mouse area at 82 leaves
    // clicks there to the view.
    bar->setMouseableArea(CRect(0, 82, view->getWidth() + 9, 105));
    bar->setMargins(5, 7);
    bar->setAutosizeFlags(kAutosizeLeft | kAutosizeRight | kAutosizeBottom);
    addView(bar);
    scrollBar = bar;
    view->setScrollBar(bar);
    const char* names[2] = {"zoomIn.png", "zoomOut.png"};
    const char* tips[2] = {"Zoom In", "Zoom Out"};
    for (int i = 0; i < 2; ++i)
    {
        CBitmap* image = images ? images->get(names[i]) : nullptr;
        const int bw = image && image->getWidth() > 0 ? image->getWidth() : 20;
        // The image stacks two button states, so one state is half its height: 40 pixels give a 20
        // pixel button.
        const int bh = image && image->getHeight() > 0 ? image->getHeight() / 2 : 20;
        const int x = kZoomButtonX - rect.left;
        const int y = kZoomButtonY - rect.top + i * kZoomButtonStep;
        // The index doubles as the tag valueChanged compares, so the order of names must match
        // kTagZoomIn and kTagZoomOut.
        auto* button = new CKickButton(CRect(x, y, x + bw, y + bh), this, i, image);
        button->setAutosizeFlags(kAutosizeRight | kAutosizeBottom);
        button->setTooltipText(tips[i]);
        addView(button);
        zoomButtons[i] = button;
    }
}

MRV2SongMidiTrackView* MRV2SongViewContainer::songView() const
{
    // The unchecked cast relies on the constructor having stored this view type in trackView.
    return static_cast<MRV2SongMidiTrackView*>(trackView);
}

bool MRV2SongViewContainer::dropLoopAt(const CPoint& where, MidiLoop* loop, const std::string& fileName,
                                       const std::string& name, const StringList& pathParts, bool selectNew, int type)
{
    MRV2SongMidiTrackView* view = songView();
    // Refused drops end here: a loop nobody has retained is deleted, so the caller must not touch
    // it after false.
    auto deleteLoop = [loop] {
        if (loop && loop->refCount.load(std::memory_order_relaxed) == 0)
            delete loop;
    };
    if (!view || !loop)
    {
        deleteLoop();
        return false;
    }
    const CPoint local = where - view->getViewSize().getTopLeft();
    view->hideDropMarkers();
    MVSongMidiTrack* track = view->getTrack();
    if (!track || track->isRecording())
    {
        deleteLoop();
        return false;
    }
    view->stopAutoScroll();
    if (view->getDropOntoBlock())
    {
        if (MidiDrumRect* rect = view->MVSongMidiTrackView::currentBlockRect())
        {
            // The offset is zero or negative, so subtracting it gives container x: 120 with offset
            // -300 becomes 420.
            CPoint p(local.x - view->scrollOffset(), local.y);
            view->onRectMouseUp(kLButton, *rect, p);
        }
        deleteLoop();
        return false;
    }
    // Must come before timeAtPixel, whose snapping uses the dragged loop.
    view->setDraggedLoop(loop);
    // A preset time, 0 included, overrides the pointer for one drop; -1 then clears it.
    const double x = nextDropTime >= 0.0 ? nextDropTime : view->timeAtPixel(static_cast<int32_t>(local.x));
    nextDropTime = -1.0;
    view->insertLoopAt(loop, x, name, fileName, pathParts, selectNew, type);
    if (view->isMidiEditMode() && editor)
        editor->refreshBridge();
    view->setFollowing(true);
    return true;
}
