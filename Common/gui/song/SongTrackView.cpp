// The three layers of the song track view.
#include "gui/song/SongTrackView.h"

#include <algorithm>
#include <cmath>

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "foundation/Log.h"
#include "songtrack/MVSongMidiTrack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "gui/song/SongScrollBar.h"
#include "gui/song/SongViewEditor.h"
#include "gui/widgets/StretchableRect.h"

using namespace VSTGUI;

namespace {

// Converts beats to pixels at p pixels per beat. Adding 0.5 before the cut to an integer rounds
// times from 0 up to the nearest pixel: 2.5 beats at 33 pixels give 82.5, which becomes 83.
int32_t toPixel(double t, double p)
{
    return static_cast<int32_t>(t * p + 0.5);
}

}  // namespace

// --- SongTrackView ------------------------------------------------------------------------

SongTrackView::SongTrackView(const CRect& rect, int32_t top, int32_t left)
    : CViewContainer(rect), topMargin(top), leftMargin(left)
{
    setTransparency(true);
    const int32_t w = static_cast<int32_t>(rect.getWidth());
    const int32_t h = static_cast<int32_t>(rect.getHeight());
    // The scroll view leaves out the top and left margins and kScrollMargin at the right. Its
    // container starts at exactly the visible size, so there is nothing to scroll until
    // layoutContainer widens it.
    scrollView = new CScrollView(CRect(leftMargin, topMargin, w - kScrollMargin, h),
                                 CRect(0, 0, w - leftMargin - kScrollMargin, h - topMargin), nullptr,
                                 CScrollView::kDontDrawFrame);
    scrollView->setTransparency(true);
    scrollView->getScrollContainer()->setTransparency(true);
    scrollView->setAutosizeFlags(kAutosizeLeft | kAutosizeRight | kAutosizeBottom);
    addView(scrollView);
}

// The track is told to forget this view only if it still points here. If another view has taken
// the track over in the meantime, that link must survive.
SongTrackView::~SongTrackView()
{
    if (track && track->getView() == this)
        track->setView(nullptr);
}

// Zero or negative: a view scrolled 300 pixels to the right gives -300. Add it to turn a container
// x into a view x, subtract it for the way back, so container pixel 350 is then at view pixel 50.
int32_t SongTrackView::scrollOffset() const
{
    return -static_cast<int32_t>(scrollView->getScrollOffset().x);
}

void SongTrackView::setTrack(MVSongMidiTrack* newTrack)
{
    track = newTrack;
    if (track)
        track->setView(this);
}

// Only forgets the pointers and does not remove the views. SongMidiTrackView overrides this to
// take the rectangles out of the container first, and calls this version as its last step.
void SongTrackView::removeAllBlockViews()
{
    rects.clear();
    currentBlockIndex = -1;
}

// Leaves at most one block selected. With -1, or an index that no rectangle carries, everything is
// deselected, currentBlockIndex stays -1 and the track's own selection is not touched.
void SongTrackView::selectBlock(int32_t index, bool)
{
    currentBlockIndex = -1;
    for (MidiDrumRect* rect : rects)
    {
        const bool on = rect->getIndex() == index && index >= 0;
        rect->setSelected(on);
        if (on)
        {
            currentBlockIndex = index;
            if (track)
                track->selectContainer(index);
        }
        rect->invalid();
    }
}

// Widens the container to 100 pixels past the last rectangle and does not shrink it. The last
// entry of rects is taken as the rightmost one, so the list must be in time order.
// MVSongMidiTrackView replaces this with a width taken from the track length.
void SongTrackView::layoutContainer()
{
    if (rects.empty())
        return;
    const int32_t right = static_cast<int32_t>(rects.back()->getViewSize().right) + 100;
    CRect c = scrollView->getContainerSize();
    if (c.right < right)
    {
        c.right = right;
        scrollView->setContainerSize(c, true);
    }
}

void SongTrackView::addRect(MidiContainer*, int, const std::string&)
{
    // A block joined the track: the created views rebuild their rectangles.
}

// The tooltips are set from the block names here, so this has to run again after a block was
// renamed.
void SongTrackView::renameRects()
{
    for (MidiDrumRect* rect : rects)
        if (rect->container)
            rect->setTooltipText(rect->container->Name);
}

// Finds the rectangle by the block's address, not by its index or name. Gives null when the block
// has no rectangle in the list.
MidiDrumRect* SongTrackView::rectOf(const MidiContainer* block) const
{
    for (MidiDrumRect* rect : rects)
        if (rect->container == block)
            return rect;
    return nullptr;
}

// --- SongMidiTrackView ----------------------------------------------------------------------

SongMidiTrackView::SongMidiTrackView(const CRect& rect, int32_t top, int32_t left, SkinImageSource* source)
    : SongTrackView(rect, top, left), images(source)
{
    // The order fixes the meaning of the blockImages slots: createBlockViews picks slot 1 for the
    // normal body and slot 3 for the selected one.
    const char* names[4] = {"block_start.png", "block_mid.png", "block_end.png", "block_selected.png"};
    for (int i = 0; i < 4; ++i)
        if (images)
        {
            blockImages[i] = images->get(names[i]);
            // This reference is given back by forget in the destructor, so the image stays alive
            // as long as the rectangles may draw with it.
            blockImages[i]->remember();
        }
}

// Blocks belong to the track and can outlive this view, so the links are cut on both sides: no
// block keeps a pointer to a dead rectangle, and no rectangle reaches for its block while it is
// torn down. A box that already points to some other rectangle is left alone.
SongMidiTrackView::~SongMidiTrackView()
{
    for (MidiDrumRect* rect : rects)
        if (rect->container && rect->container->box == rect)
        {
            rect->container->box = nullptr;
            rect->container = nullptr;
        }
    for (CBitmap*& image : blockImages)
        if (image)
            image->forget();
}

// Unlinks block and rectangle before removeView, because the rectangle may be gone after that
// call.
void SongMidiTrackView::removeAllBlockViews()
{
    for (MidiDrumRect* rect : rects)
    {
        if (rect->container && rect->container->box == rect)
            rect->container->box = nullptr;
        rect->container = nullptr;
        container()->removeView(rect, true);
    }
    // The dragged rectangle may be one of those just removed, so the pointer must not outlive
    // them. The base version comes last, since it clears the list the loop above walks through.
    draggedRect = nullptr;
    SongTrackView::removeAllBlockViews();
}

// The old rectangles go before new ones are made for the new track's blocks. Block 0 is then
// selected; on an empty track that call just leaves nothing selected.
void SongMidiTrackView::attachTrack(MVSongMidiTrack* newTrack)
{
    setTrack(newTrack);
    removeAllBlockViews();
    createBlockViews(-1, false);
    selectBlock(0, false);
    layoutContainer();
}

// The scale is handed over before update, so that the rectangle is laid out with the current
// pixels per beat and not with the one it was made with.
void SongMidiTrackView::placeRect(MidiDrumRect& rect, bool animate)
{
    rect.setPixelsPerBeat(beatPixels);
    rect.update(animate);
}

// Runs over the track's blocks and makes a rectangle where one is lacking. A negative index covers
// the whole track and refills rects in track order; an index from 0 up handles that one block and
// leaves the list as it is. The track must be set, createBlockViews checks that.
void SongMidiTrackView::forEachBlockRect(int32_t index, const MakeRect& make, const UpdateRect& update)
{
    if (index < 0)
        rects.clear();
    for (int32_t i = 0; i < track->containerCount(); ++i)
    {
        if (index >= 0 && i != index)
            continue;
        MidiDrumContainer* block = track->drumBlockAt(i);
        if (!block)
            continue;
        // A block that already has its rectangle keeps it, so a rebuild does not add a second view
        // for it to the container.
        auto* rect = dynamic_cast<MidiDrumRect*>(block->box);
        const bool created = rect == nullptr;
        if (created)
        {
            rect = make(*block);
            container()->addView(rect);
        }
        // Set on reused rectangles too, because a block's place in the track may have changed.
        // Entries that are not drum blocks are skipped above, so a position in rects can differ
        // from the track index: use getIndex for calls to the track.
        rect->setIndex(i);
        update(*rect, created);
        if (index < 0)
            rects.push_back(rect);
    }
}

// Brings rectangles and blocks in line, for one block or with -1 for the whole track. Existing
// rectangles are shown again and placed anew, so it can be called repeatedly.
void SongMidiTrackView::createBlockViews(int32_t index, bool animate)
{
    if (!track)
        return;
    forEachBlockRect(
        index,
        [&](MidiDrumContainer& block) {
            auto* rect = new MidiDrumRect(&block, beatPixels, blockOffset, getHeight() - blockOffset, blockImages[1],
                                          blockImages[3], images);
            rect->setBlockListener(this);
            return rect;
        },
        [&](MidiDrumRect& rect, bool) {
            rect.setVisible(true);
            placeRect(rect, animate);
        });
    // Done after the blocks are placed. In MVSongMidiTrackView this can also lengthen the track
    // when a new block reaches close to its end.
    layoutContainer();
}

// Switching off also drops the dragged rectangle, so that stepAutoScroll and placeDropMarkers no
// longer act on a drag that has ended.
void SongMidiTrackView::setDropOntoBlock(bool on)
{
    dropOntoBlock = on;
    if (!on)
        draggedRect = nullptr;
}

// --- MVSongMidiTrackView ----------------------------------------------------------------------

MVSongMidiTrackView::MVSongMidiTrackView(const CRect& rect, int32_t top, int32_t left, SkinImageSource* source,
                                         SongViewEditor* songEditor)
    : SongMidiTrackView(rect, top, left, source), editor(songEditor)
{
}

// Ends a running recording while the track pointer is still valid and takes the preview block's
// link to its rectangle away. The base destructors then unlink the remaining rectangles and the
// view itself.
MVSongMidiTrackView::~MVSongMidiTrackView()
{
    if (track)
    {
        if (track->isRecording())
            track->setRecording(false);
        if (track->getPreviewContainer())
            track->getPreviewContainer()->box = nullptr;
    }
    // Gives back the hold that dragBrowserGroove took on the loop it shares.
    MidiLoopBase::releaseHolder(draggedGrooveLoop);
}

double MVSongMidiTrackView::visibleStart() const
{
    return track ? track->visibleStart : 0.0;
}

double MVSongMidiTrackView::visibleEnd() const
{
    return track ? track->visibleEnd : 0.0;
}

// The length is an atomic on the track. Relaxed order is enough here because the number is used on
// its own and no other data is published through it.
double MVSongMidiTrackView::trackLength() const
{
    return track ? track->trackLength.load(std::memory_order_relaxed) : MVSongMidiTrack::kDefaultTrackLength;
}

// The time bar gives its step in pixels, so 48 pixels at 24 pixels per beat are 2 beats. Without a
// time bar, or with a step that is not positive, one beat is used, which keeps snapTime from
// dividing by zero.
double MVSongMidiTrackView::gridStepBeats() const
{
    const double step = timeBar ? timeBar->getGridStep() / beatPixels : 1.0;
    return step > 0 ? step : 1.0;
}

// Mode 1 snaps down, mode 2 up, any other value to the nearest grid line. With a step of 0.25,
// time 1.1 gives 1.0, 1.25 and 1.0; time 1.2 gives 1.0, 1.25 and 1.25.
double MVSongMidiTrackView::snapTime(double t, int mode)
{
    const double step = gridStepBeats();
    if (mode == 1)
        return static_cast<int64_t>(t / step) * step;
    if (mode == 2)
    {
        // The nearest line is taken first and moved one step on only if it lies before t. A time
        // that is already on the grid therefore stays where it is.
        const int64_t r = static_cast<int64_t>(t / step + 0.5);
        return t > r * step ? (r + 1) * step : r * step;
    }
    return static_cast<int64_t>(t / step + 0.5) * step;
}

double MVSongMidiTrackView::snapBlockTime(double s, double length)
{
    double best = snapTime(s, 0);
    double bestDistance = std::fabs(best - s);
    // An end candidate is measured at the end but stored as the start that leads to it. The
    // comparison is strict, so on a tie the earlier candidate stays, first of all the start on the
    // grid.
    auto consider = [&](double candidate, double measuredAt, double reference) {
        const double d = std::fabs(measuredAt - reference);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = candidate;
        }
    };
    if (track && track->containerCount() > 0)
    {
        const double endNear = track->snapToBlockEnd(s);
        const double startNear = track->snapToBlockStart(s);
        consider(endNear, endNear, s);
        consider(startNear, startNear, s);
        const double e = s + length;
        const double endNearE = track->snapToBlockEnd(e);
        const double startNearE = track->snapToBlockStart(e);
        consider(endNearE - length, endNearE, e);
        consider(startNearE - length, startNearE, e);
    }
    // The end on the grid matters when the length is not a whole number of steps. As it is the end
    // that is fixed here, the start returned can fall below 0; placeDropMarkers clamps it.
    const double snappedEnd = snapTime(s + length, 0);
    consider(snappedEnd - length, snappedEnd, s + length);
    return best;
}

// Needs a real track, unlike setTrack. The track is stored first because setPixelsPerBeat lays out
// the container from it, and the scale is set before the base version makes the rectangles.
void MVSongMidiTrackView::attachTrack(MVSongMidiTrack* newTrack)
{
    track = newTrack;
    const double width = scrollView->getWidth();
    const double span = newTrack->visibleEnd - newTrack->visibleStart;
    // The scale comes from the range saved in the track: 800 pixels for 16 beats are 50 pixels per
    // beat. An empty range keeps the scale as it is.
    if (span > 0)
        setPixelsPerBeat(static_cast<float>(width / span));
    if (timeBar)
    {
        timeBar->setGridResolution(newTrack->gridResolution);
        timeBar->setStartNumber(newTrack->startNumber);
    }
    SongMidiTrackView::attachTrack(newTrack);
    updateTimeSignature();
    updateBlockImages();
    // The block rectangles were added after the marker and would cover it.
    raisePlayMarker();
    onBlockViewsCreated();
    showEmptyHint();
}

// Changes the zoom and places what depends on it. The scroll position is reset on the way, so a
// caller that wants a certain part in view goes through setVisibleArea, which scrolls afterwards.
void MVSongMidiTrackView::setPixelsPerBeat(double p)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(p > 0))
        return;
    // The times of visible recording rectangles are worked out from their pixels while the old
    // scale still holds. After beatPixels changes they could no longer be recovered.
    double recordTimes[2][2] = {};
    for (int i = 0; i < 2; ++i)
        if (recordingRects[i] && recordingRects[i]->isVisible())
        {
            recordTimes[i][0] = recordingRects[i]->getViewSize().left / beatPixels;
            recordTimes[i][1] = recordingRects[i]->getViewSize().right / beatPixels;
        }
    const double old = beatPixels;
    const int32_t oldOffset = scrollOffset();
    beatPixels = p;
    scrollView->resetScrollOffset();
    layoutContainer();
    if (timeBar)
        timeBar->setPixelsPerBeat(p);
    for (MidiDrumRect* rect : rects)
    {
        placeRect(*rect, false);
        rect->invalid();
    }
    for (int i = 0; i < 2; ++i)
        if (recordingRects[i] && recordingRects[i]->isVisible())
        {
            CRect r = recordingRects[i]->getViewSize();
            r.left = toPixel(recordTimes[i][0], p);
            r.right = toPixel(recordTimes[i][1], p);
            recordingRects[i]->setViewSize(r);
        }
    if (playMarker)
    {
        const int32_t x = static_cast<int32_t>(playMarker->getViewSize().left) + playMarker->halfWidth();
        const int32_t moved = static_cast<int32_t>((x - oldOffset) / old * p + 0.5);
        playMarker->setPosition(moved - playMarker->halfWidth());
    }
    // The markers take their edges from the selected rectangles, so they follow once those have
    // been placed at the new scale.
    if (dropMarkersShown())
        outlineSelection();
}

// Makes the beats from a to b fill the width of the scroll view. Without a track, with an end
// beyond the track length, or with a range that is empty or reversed it returns -1 and changes
// nothing. Callers that lengthen the track must therefore store the new length first.
int32_t MVSongMidiTrackView::setVisibleArea(double a, double b)
{
    if (!track || b > trackLength() || !(b > a))
        return -1;
    const double width = scrollView->getWidth();
    // Rounded through float just as in attachTrack, so that the same range gives the same number
    // and does not look like a change of zoom.
    const double p = static_cast<float>(width / (b - a));
    const double oldLength = track->visibleEnd - track->visibleStart;
    // Placing the rectangles anew is skipped when just the position changes. The container is
    // still laid out then, because the track length may have changed.
    if (std::fabs((b - a) - oldLength) > 1e-5 || std::fabs(p - beatPixels) > 1e-5)
        setPixelsPerBeat(p);
    else
        layoutContainer();
    const CRect c = scrollView->getContainerSize();
    // The offset may not go past the end of the container: with 1000 pixels of content in a view
    // of 800, a start at pixel 300 is held at 200. If the content is narrower than the view, the
    // limit turns negative and 0 is used.
    int32_t o = toPixel(a, beatPixels);
    o = std::min<int32_t>(o, static_cast<int32_t>(c.getWidth() - scrollView->getWidth()));
    scrollView->setScrollOffset(CPoint(std::max(0, o), 0));
    setPlayMarker(currentPlayHeadPosition);
    if (timeBar)
        timeBar->invalid();
    invalid();
    // The range is stored as it was asked for, not as the clamped scroll offset would give it, so
    // rounding to pixels does not add up over many scrolls.
    track->visibleStart = a;
    track->visibleEnd = b;
    return 0;
}

// Sets a new length within the allowed bounds but does not cut off blocks: if one ends later, the
// length becomes that end plus kTrackTail.
void MVSongMidiTrackView::setTrackLength(double length)
{
    if (!track)
        return;
    length = std::clamp(length, kMinTrackLength, kMaxTrackLength);
    if (length == trackLength())
        return;
    double lastEnd = 0.0;
    for (int32_t i = 0; i < track->containerCount(); ++i)
        if (MidiDrumContainer* block = track->drumBlockAt(i))
            lastEnd = std::max(lastEnd, block->getEndPosition());
    if (lastEnd > length)
        length = lastEnd + kTrackTail;
    track->trackLength.store(length, std::memory_order_relaxed);
    // A window that would hang over the new end is moved left at the same zoom. With 40 to 60
    // visible and a new length of 50 it becomes 30 to 50. If the track is shorter than the window,
    // it starts at 0 and the zoom changes.
    const double span = track->visibleEnd - track->visibleStart;
    if (length < track->visibleEnd)
        setVisibleArea(std::max(0.0, length - span), length);
    else
        setVisibleArea(track->visibleStart, track->visibleEnd);
    if (scrollBar)
    {
        // The miniature's scale depends on the track length, so it is rebuilt before the range
        // under its handle is read back.
        scrollBar->rebuild();
        scrollBar->setVisibleArea(-1, -1);
    }
}

// Adds kTrackGrowth, up to kMaxTrackLength, when the end of the track is less than
// kAutoScrollMargin beyond x. The x is in container pixels, not view pixels. One call takes one
// step, however far x lies outside; the result tells whether that step was taken.
bool MVSongMidiTrackView::ensureTrackLength(int32_t x)
{
    if (!track || toPixel(trackLength(), beatPixels) >= x + kAutoScrollMargin)
        return false;
    track->trackLength.store(std::min(kMaxTrackLength, trackLength() + kTrackGrowth), std::memory_order_relaxed);
    // The same range again: the aim is the side effect of widening the container to the new
    // length.
    setVisibleArea(track->visibleStart, track->visibleEnd);
    if (scrollBar)
    {
        scrollBar->rebuild();
        scrollBar->setVisibleArea(-1, -1);
    }
    return true;
}

// Keeps the container as wide as the track is long. The length itself is raised, not lowered, so
// that kTrackTail beats stay free behind the last block.
void MVSongMidiTrackView::layoutContainer()
{
    if (!track)
        return;
    double lastEnd = 0.0;
    for (int32_t i = 0; i < track->containerCount(); ++i)
        if (MidiDrumContainer* block = track->drumBlockAt(i))
            lastEnd = std::max(lastEnd, block->getEndPosition());
    if (track->containerCount() > 0 && lastEnd + kTrackTail > trackLength())
        track->trackLength.store(lastEnd + kTrackTail, std::memory_order_relaxed);
    const int32_t width = toPixel(trackLength(), beatPixels);
    CRect c = scrollView->getContainerSize();
    // Most calls change nothing, so the time bar and the marker are touched only when the width
    // differs.
    if (c.getWidth() != width)
    {
        c.right = c.left + width;
        scrollView->setContainerSize(c, true);
        if (timeBar)
        {
            CRect bar = timeBar->getViewSize();
            bar.right = bar.left + width;
            timeBar->setViewSize(bar);
            CRect area = bar;
            // The area that takes the mouse reaches 3 pixels below the drawn bar.
            area.bottom += 3;
            timeBar->setMouseableArea(area);
        }
        raisePlayMarker();
    }
}

// A resize keeps the zoom and the start and shows more or less at the right. At 50 pixels per
// beat, 600 pixels show 12 beats and 800 show 16. Where the track ends sooner, the range is cut
// there and setVisibleArea zooms in to fill the width.
void MVSongMidiTrackView::setViewSize(const CRect& rect, bool invalidate)
{
    SongMidiTrackView::setViewSize(rect, invalidate);
    if (track && beatPixels > 0)
    {
        const double start = track->visibleStart;
        double end = start + scrollView->getWidth() / beatPixels;
        if (end > trackLength())
            end = trackLength();
        setVisibleArea(start, end);
        if (scrollBar)
            scrollBar->rebuild();
    }
}

// Moves the drawn marker and nothing else; callers set currentPlayHeadPosition and the track's
// position themselves. Half the marker's width is taken off so that its middle is on the time.
void MVSongMidiTrackView::setPlayMarker(double t)
{
    if (!playMarker)
        return;
    playMarker->setPosition(toPixel(t, beatPixels) - playMarker->halfWidth());
    if (timeBar)
        timeBar->invalid();
}

void MVSongMidiTrackView::raisePlayMarker()
{
    if (playMarker)
        container()->bringToFront(playMarker);
}

void MVSongMidiTrackView::onPlayStateChanged(bool playing)
{
    if (!track)
        return;
    if (playing)
    {
        // The track's own position: handed back to the editor it would only
        // send the standalone program a second "play from here" as it starts.
        playStartPosition = track->getPlayHeadPosition();
        // A start behind the loop's end is reported to the track, by the same test that
        // onTimeBarMouseDown makes.
        if (track->isLoopActive())
            track->setRelocated(playStartPosition > track->getLoopEnd());
    }
    else
        hideInsertMarkers();
}

// Goes back to where playback began. If the head is there already, a second call goes on to the
// loop start, or to 0 without an active loop.
void MVSongMidiTrackView::returnToStart(bool defer)
{
    if (!track)
        return;
    double target = playStartPosition;
    // An exact comparison works because the position was assigned from this very value by the
    // previous call, not calculated again.
    if (currentPlayHeadPosition == target)
        target = track->isLoopActive() ? track->getLoopStart() : 0.0;
    // With defer the drawing is left to the next idle, which reads the position from the track.
    // The editor and the track get the new position at once either way.
    if (defer)
        updatePlayHeadNow = true;
    else
    {
        if (scrollBar && (target < track->visibleStart || target > track->visibleEnd))
            scrollBar->scrollTo(target);
        if (scrollBar)
            scrollBar->setPlayMarker(target);
        setPlayMarker(target);
        if (timeBar)
            timeBar->invalid();
    }
    currentPlayHeadPosition = target;
    if (editor)
        editor->setSongPosition(target);
    track->setPlayHeadPosition(target);
}

// Stored in the track as well as in the time bar, because attachTrack sets the bar up from the
// track.
void MVSongMidiTrackView::setStartNumber(int32_t n)
{
    if (track)
        track->startNumber = n;
    if (timeBar)
    {
        timeBar->setStartNumber(n);
        timeBar->invalid();
    }
}

void MVSongMidiTrackView::setGridResolution(int32_t grid)
{
    if (track)
        track->gridResolution = grid;
    if (timeBar)
    {
        timeBar->setGridResolution(grid);
        timeBar->invalid();
    }
}

void MVSongMidiTrackView::updateTimeSignature()
{
    if (track && timeBar)
        timeBar->setTimeSignature(track->numerator, track->denominator);
}

void MVSongMidiTrackView::showEmptyHint()
{
    if (emptyHint)
        emptyHint->setVisible(!track || track->containerCount() == 0);
}

// Shows the running take from its start to the play head. The first rectangle ends at the head;
// the second keeps the furthest right edge reached. If the head goes from pixel 400 back to 150,
// the first ends at 150 and the second still at 400.
void MVSongMidiTrackView::placeRecordingRects()
{
    if (!track || !recordingRects[0])
        return;
    const int32_t x = toPixel(track->getPlayHeadPosition(), beatPixels);
    const int32_t r = toPixel(std::max(0.0, track->getRecordingStart()), beatPixels);
    MidiDrumRect& first = *recordingRects[0];
    MidiDrumRect& second = *recordingRects[1];
    CRect a = first.getViewSize();
    CRect b = second.getViewSize();
    // The left edge is set when the take is first shown, and later only if the start moves further
    // left.
    if (r < a.left || !first.isVisible())
    {
        a.left = r;
        b.left = r;
    }
    // At least one pixel wide, also when the head is at the start of the take or before it.
    a.right = std::max<int>(a.left + 1, x);
    if (x > b.right)
        b.right = x;
    if (!first.isVisible())
    {
        container()->bringToFront(&first);
        first.setPixelsPerBeat(beatPixels);
        first.setVisible(true);
        first.drawBar = true;
        if (emptyHint)
            emptyHint->setVisible(false);
    }
    first.setViewSize(a);
    first.setMouseableArea(a);
    second.setViewSize(b);
    second.setMouseableArea(b);
    first.invalid();
    second.invalid();
}

// The regular tick: it carries out what other methods have asked for through flags, moves the play
// head and continues automatic scrolling. The recording is served first, since its end decides
// whether the blocks are rebuilt in this same call.
void MVSongMidiTrackView::idle()
{
    if (!track)
        return;
    track->recordingIdle();
    // A recording that ended (from the buttons, the host or a parameter) left
    // its take as a new block: its rectangle is made with the others.
    const bool recordingNow = track->isRecording();
    if (recordingSeen && !recordingNow)
        rebuildRequested = true;
    recordingSeen = recordingNow;
    if (rebuildRequested)
    {
        rebuildRequested = false;
        createBlockViews(-1, false);
    }
    // A stopped song whose position moved (the host relocated) shows it.
    if (!track->isPlaying() && track->getPlayHeadPosition() != currentPlayHeadPosition)
        updatePlayHeadNow = true;
    // A requested layout takes the place of the play-head update in this tick. updatePlayHeadNow
    // stays set, so a pending move is shown in the next one.
    if (relayoutRequested)
    {
        relayoutRequested = false;
        layoutContainer();
        if (scrollBar)
        {
            scrollBar->rebuild();
            scrollBar->setVisibleArea(-1, -1);
        }
    }
    else if ((track->isPlaying() && !track->isStopPending()) || updatePlayHeadNow)
    {
        const double position = track->getPlayHeadPosition();
        const int32_t x = toPixel(position, beatPixels);
        const int32_t width = static_cast<int32_t>(scrollView->getContainerSize().getWidth());
        // Playback within 100 pixels of the end asks for room 500 pixels ahead: in a container of
        // 2000 pixels, a head at 1950 asks for 2450. When the song follows the host, this is done
        // just for recording.
        if (x > width - 100 && (!editor || !editor->songFollowsHost() || track->isRecording()))
            ensureTrackLength(x + 500);
        if (track->isRecording())
            placeRecordingRects();
        else
            hideInsertMarkers();
        currentPlayHeadPosition = position;
        // Read again because ensureTrackLength may have widened the container since. The marker is
        // held at its right edge if the head has run past it.
        const int32_t containerWidth = static_cast<int32_t>(scrollView->getContainerSize().getWidth());
        if (playMarker)
            playMarker->setPosition(std::min(x, containerWidth) - playMarker->halfWidth());
        if (scrollBar && x != containerWidth)
            scrollBar->setPlayMarker(position);
        const int32_t onView = x + scrollOffset();
        // The view scrolls once the head has left it, not while it approaches the edge. Drags of
        // loops and grooves switch followPlayHead off so that playback does not pull the view away
        // from the pointer.
        if (followPlayHead && (onView < 0 || onView > scrollView->getWidth()))
        {
            if (scrollBar)
                scrollBar->scrollTo(position);
            onFollowScrolled();
        }
        updatePlayHeadNow = false;
    }
    stepAutoScroll();
}

// Sets the direction and starts the clock, so the first step comes after a full
// kAutoScrollPeriodMs and not at once.
void MVSongMidiTrackView::startAutoScrollLeft()
{
    autoScrollDirection = -1.f;
    lastAutoScrollMs = editor ? editor->milliseconds() : 0;
}

void MVSongMidiTrackView::startAutoScrollRight()
{
    autoScrollDirection = 1.f;
    lastAutoScrollMs = editor ? editor->milliseconds() : 0;
}

// Scrolls one step per period while a drag rests near an edge, then repeats the drag at the new
// position, since a pointer that stands still sends no mouse events. At either end of the track it
// does nothing but keeps the direction.
void MVSongMidiTrackView::stepAutoScroll()
{
    if (autoScrollDirection == 0.f || !track || !scrollBar)
        return;
    if ((track->visibleStart <= 0 && autoScrollDirection < 0) ||
        (track->visibleEnd >= trackLength() && autoScrollDirection > 0))
        return;
    const int32_t now = editor ? editor->milliseconds() : 0;
    if (now - lastAutoScrollMs <= kAutoScrollPeriodMs)
        return;
    const double span = track->visibleEnd - track->visibleStart;
    scrollBar->scrollTo(track->visibleStart + span * autoScrollDirection * kAutoScrollStep);
    lastAutoScrollMs = now;
    // The drag is continued as if the pointer were 20 pixels inside the edge that is being
    // scrolled towards. The time is worked out after scrollTo, because the offset has just
    // changed.
    const int32_t x = autoScrollDirection < 0 ? 20 : static_cast<int32_t>(getWidth()) - 20;
    const double t = snapTime((x - scrollOffset()) / beatPixels, 0);
    if (draggingPlayHead)
    {
        currentPlayHeadPosition = t;
        setPlayMarker(t);
        scrollBar->setPlayMarker(t);
    }
    else if ((draggingLoopStart || draggingLoopEnd) && timeBar)
    {
        if (draggingLoopStart)
            timeBar->setLoopStart(t);
        else
            timeBar->setLoopEnd(t);
    }
    else if (rubberBandActive)
        setRubberBand(rubberBandAnchor, lastPointer);
    else if ((resizingStart || resizingEnd || (dropOntoBlock && !draggingBrowserGroove)) && draggedRect)
    {
        // The rectangle's handler gets container coordinates, whereas the groove and loop drags
        // below take view coordinates and subtract the offset themselves.
        CPoint p(x - scrollOffset(), lastPointer.y);
        onRectMouseMoved(kLButton, *draggedRect, p);
    }
    else if (draggingBrowserGroove)
        dragBrowserGroove(draggedGroove, CPoint(x, lastPointer.y), nullptr);
    else if (draggedLoop)
        dragMidiLoop(CPoint(x, lastPointer.y), draggedLoop, true);
}

// Switches the loop and finds an area for it if the track has none. Switching off clears the range
// in the time bar but not in the track, so switching on again brings the old area back.
void MVSongMidiTrackView::setLoopOn(bool on)
{
    if (!track)
        return;
    if (on && track->getLoopStart() == track->getLoopEnd())
    {
        const double a = track->visibleStart;
        const double b = track->visibleEnd;
        double start = a;
        double end = b;
        bool found = false;
        // The loop starts at the first block that lies fully in view and runs to the last one that
        // ends in view. With 0 to 16 visible and blocks at 1 to 4, 5 to 9 and 14 to 20, it becomes
        // 1 to 9.
        for (MidiDrumRect* rect : rects)
        {
            const MidiContainer* block = rect->container;
            if (!block)
                continue;
            const double s = block->getStartPosition();
            const double e = block->getEndPosition();
            if (!found)
            {
                if (s >= a && e <= b)
                {
                    start = s;
                    end = e;
                    found = true;
                }
            }
            else if (e <= b)
                end = e;
        }
        // With no such block, an eighth of the view is left free at both sides: 0 to 16 gives 2 to
        // 14 before snapping.
        if (start == a && end == b)
        {
            const double w = b - a;
            start = snapTime(a + w / 8, 0);
            end = snapTime(b - w / 8, 0);
        }
        track->setLoopArea(start, end);
        if (timeBar)
            timeBar->setLoopRange(start, end);
    }
    else if (on && timeBar)
        timeBar->setLoopRange(track->getLoopStart(), track->getLoopEnd());
    else if (timeBar)
        timeBar->setLoopRange(0, 0);
    track->setLoopActive(on);
    invalid();
}

CMouseEventResult MVSongMidiTrackView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult MVSongMidiTrackView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult MVSongMidiTrackView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!rubberBandActive)
        return CViewContainer::onMouseMoved(where, buttons);
    const CPoint local = where - getViewSize().getTopLeft();
    lastPointer = local;
    setRubberBand(rubberBandAnchor, local);
    // The anchor is kept in container pixels and is compared here as a view position. The view
    // scrolls if the band is drawn towards the near edge or if its anchor is already out of view,
    // so a band begun in the margin and drawn inwards does not scroll.
    const int32_t a = static_cast<int32_t>(rubberBandAnchor.x) + scrollOffset();
    const int32_t w = static_cast<int32_t>(getWidth());
    if (local.x > w - kAutoScrollMargin && (a < local.x || a > w))
        startAutoScrollRight();
    else if (local.x < kAutoScrollMargin && (a > local.x || a < 0))
        startAutoScrollLeft();
    else
        stopAutoScroll();
    return kMouseEventHandled;
}

void MVSongMidiTrackView::setRubberBand(const CPoint& anchor, const CPoint& point)
{
    if (!rubberBand)
        return;
    // The anchor is kept in container coordinates, the pointer in view ones.
    const int px = point.x - scrollOffset();
    CRect r(std::min(anchor.x, px), std::min(anchor.y, point.y), std::max(anchor.x, px), std::max(anchor.y, point.y));
    // The band is held between the top of the blocks and 2 pixels above the bottom. A pointer
    // outside that strip could turn the rectangle over, so it keeps a height of at least one
    // pixel.
    r.top = std::max<int>(r.top, blockOffset);
    r.bottom = std::min<int>(r.bottom, getHeight() - 2);
    if (r.bottom <= r.top)
        r.bottom = r.top + 1;
    rubberBand->setViewSize(r);
    rubberBand->setMouseableArea(r);
    rubberBand->invalid();
}

// The area is in container coordinates, and touching edges count as a hit. Unless exclusive is
// set, blocks outside keep their selection. The last block touched becomes the current one.
void MVSongMidiTrackView::selectInRect(const CRect& area, bool exclusive)
{
    for (MidiDrumRect* rect : rects)
    {
        const CRect& r = rect->getViewSize();
        const bool touches = r.right >= area.left && r.left <= area.right && r.bottom >= area.top &&
                             r.top <= area.bottom;
        if (touches)
        {
            rect->setSelected(true);
            currentBlockIndex = rect->getIndex();
            if (track)
                track->selectContainer(currentBlockIndex);
        }
        else if (exclusive)
            rect->setSelected(false);
    }
    if (!exclusive)
        outlineSelection();
    updateBlockImages();
}

int32_t MVSongMidiTrackView::countSelectedBlocks() const
{
    return static_cast<int32_t>(std::count_if(rects.begin(), rects.end(), [](MidiDrumRect* r) { return r->isSelected(); }));
}

// Gives the block's index in the track. As rects is in track order, the first hit is the lowest
// index; lastSelectedBlockIndex walks backwards for the highest.
int32_t MVSongMidiTrackView::firstSelectedBlockIndex() const
{
    for (MidiDrumRect* r : rects)
        if (r->isSelected())
            return r->getIndex();
    return -1;
}

// Gives the outer rectangles of the selection, which are the same one for a single block. Blocks
// between them need not be selected. Returns false, with both null, if nothing is selected.
bool MVSongMidiTrackView::selectedRange(MidiDrumRect*& first, MidiDrumRect*& last) const
{
    const int32_t a = firstSelectedBlockIndex();
    const int32_t b = lastSelectedBlockIndex();
    first = last = nullptr;
    for (MidiDrumRect* r : rects)
    {
        if (r->getIndex() == a)
            first = r;
        if (r->getIndex() == b)
            last = r;
    }
    return a >= 0 && first && last;
}

int32_t MVSongMidiTrackView::lastSelectedBlockIndex() const
{
    for (auto it = rects.rbegin(); it != rects.rend(); ++it)
        if ((*it)->isSelected())
            return (*it)->getIndex();
    return -1;
}

MidiDrumContainer* MVSongMidiTrackView::currentBlock() const
{
    return track && currentBlockIndex >= 0 ? track->drumBlockAt(currentBlockIndex) : nullptr;
}

MidiDrumRect* MVSongMidiTrackView::currentBlockRect() const
{
    MidiDrumContainer* block = currentBlock();
    return block ? rectOf(block) : nullptr;
}

// Loops from the start of the first selected block to the end of the last, including unselected
// blocks between them. The area is set before setLoopOn, which would otherwise look for one by
// itself when the track has none.
void MVSongMidiTrackView::loopSelection()
{
    const int32_t first = firstSelectedBlockIndex();
    const int32_t last = lastSelectedBlockIndex();
    if (!track || first < 0)
        return;
    MidiDrumContainer* a = track->drumBlockAt(first);
    MidiDrumContainer* b = track->drumBlockAt(last);
    if (!a || !b)
        return;
    track->setLoopArea(a->getStartPosition(), b->getEndPosition());
    setLoopOn(true);
    if (editor)
        editor->updateLoopButton();
    if (currentPlayHeadPosition > a->getEndPosition() || currentPlayHeadPosition < a->getStartPosition())
    {
        currentPlayHeadPosition = a->getStartPosition();
        setPlayMarker(currentPlayHeadPosition);
        if (editor)
            editor->setSongPosition(currentPlayHeadPosition);
        track->setPlayHeadPosition(currentPlayHeadPosition);
    }
}

void MVSongMidiTrackView::deleteSelectedBlocks()
{
    if (!track)
        return;
    // Goes from the back because removeBlockView erases from rects and lowers the indices behind
    // the removed block; the ones still to be visited stay valid.
    for (int32_t i = static_cast<int32_t>(rects.size()) - 1; i >= 0; --i)
        if (rects[static_cast<size_t>(i)]->isSelected())
            track->removeContainer(rects[static_cast<size_t>(i)]->getIndex());
    for (MidiDrumRect* r : rects)
        r->setSelected(false);
    showEmptyHint();
    layoutContainer();
    if (scrollBar)
        scrollBar->rebuild();
}

void MVSongMidiTrackView::setPartTypeOfSelection(int type)
{
    for (MidiDrumRect* r : rects)
        if (r->isSelected() && r->container)
            r->container->type = type;
    updateBlockImages();
    if (scrollBar)
        scrollBar->rebuild();
}

// Adds one step per selected block. The second argument tells the first from those that follow:
// three blocks give false, true, true.
void MVSongMidiTrackView::recordUndoForSelectedBlocks(int selector, const std::string& description)
{
    auto* drumTrack = track;
    if (!drumTrack)
        return;
    bool first = true;
    for (MidiDrumRect* r : rects)
        if (r->isSelected())
        {
            drumTrack->addUndoStep(SongTrack::undoKind(r->getIndex(), selector), !first, description);
            first = false;
        }
}

// Hides the two recording rectangles. placeRecordingRects takes a hidden first one as the sign of
// a new take and sets its left edge anew.
void MVSongMidiTrackView::hideInsertMarkers()
{
    for (MidiDrumRect* r : recordingRects)
        if (r)
            r->setVisible(false);
}

// Drops the rectangle of a block that leaves the track. Links and the drag pointer are cleared
// before removeView, as the rectangle may not exist afterwards.
void MVSongMidiTrackView::removeBlockView(MidiContainer* block)
{
    auto it = std::find_if(rects.begin(), rects.end(), [block](MidiDrumRect* r) { return r->container == block; });
    if (it == rects.end())
        return;
    MidiDrumRect* rect = *it;
    const int32_t index = rect->getIndex();
    rect->container = nullptr;
    if (block->box == rect)
        block->box = nullptr;
    if (draggedRect == rect)
        draggedRect = nullptr;
    it = rects.erase(it);
    container()->removeView(rect, true);
    // The later blocks move up by one. After removing block 2 of five, 3 and 4 become 2 and 3; a
    // current block 3 becomes 2, and a current block 2 becomes none.
    for (; it != rects.end(); ++it)
        (*it)->setIndex((*it)->getIndex() - 1);
    if (currentBlockIndex == index)
        currentBlockIndex = -1;
    else if (currentBlockIndex > index)
        --currentBlockIndex;
    showEmptyHint();
    layoutContainer();
    if (track && track->isLoopActive())
        requestRelayout();
}

void MVSongMidiTrackView::setEditTool(int32_t tool)
{
    if (track)
        track->editTool = tool;
    updateBlockImages();
}

bool MVSongMidiTrackView::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    return onMouseWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool MVSongMidiTrackView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                  const CButtonState& buttons)
{
    return onMouseWheel(where, axis, distance, buttons);
}

bool MVSongMidiTrackView::onMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, float steps,
                                       const CButtonState& buttons)
{
    return wheelBy(where, axis, steps * kWheelPixelsPerStep, buttons);
}

// The vertical wheel zooms about the pointer, the horizontal one scrolls. It returns true even
// when it does nothing, so the event counts as handled.
bool MVSongMidiTrackView::wheelBy(const CPoint& where, const CMouseWheelAxis& axis, float distance,
                                  const CButtonState& /*buttons*/)
{
    if (!allowsWheelZoom() || distance == 0.f || !track || !scrollBar)
        return true;
    // The distance is cut to whole pixels first and then turned into beats, so a movement below
    // one pixel has no effect on the amount.
    const double d = static_cast<int32_t>(distance) / beatPixels;
    const CPoint local = where - getViewSize().getTopLeft();
    if (axis == kMouseWheelAxisY)
    {
        const double c = local.x - scrollOffset();
        const double time = c / beatPixels;
        // The bar zooms about the middle; the scroll below then puts the time under the pointer
        // back in its place. With 8 to 24 visible, the pointer at 12 and a new span of 8, the
        // start becomes 12 - 4 * 8 / 16 = 10, so the pointer is a quarter of the way in before and
        // after.
        const double fromStart = time - track->visibleStart;
        const double oldSpan = track->visibleEnd - track->visibleStart;
        scrollBar->zoom(distance > 0, -1.0, d);
        const double newSpan = track->visibleEnd - track->visibleStart;
        // Close to the beginning, within 50 pixels and 2 beats, the view goes to 0 instead, so
        // that zooming there keeps the start of the song in view.
        if (c < 50 && time < 2)
            scrollBar->scrollTo(0);
        else
            scrollBar->scrollTo(time - fromStart * newSpan / oldSpan);
    }
    else
    {
        scrollBar->scrollTo(track->visibleStart - d);
    }
    if (rubberBandActive)
    {
        // The anchor's pixel belongs to the old scale, so it is worked out again from the time
        // kept for it. The drags below are repeated for the same reason: the content has moved
        // under a resting pointer.
        rubberBandAnchor.x = toPixel(rubberBandAnchorTime, beatPixels);
        setRubberBand(rubberBandAnchor, local);
    }
    if (draggedLoop)
        dragMidiLoop(local, draggedLoop, true);
    else if (draggingBrowserGroove)
        dragBrowserGroove(draggedGroove, local, nullptr);
    if (dropMarkersShown())
        placeDropMarkers(local);
    return true;
}

// --- drop markers and groove drags ----------------------------------------------------------

void MVSongMidiTrackView::hideDropMarkers()
{
    for (StretchableRect* m : dropMarkers)
        if (m)
            m->setVisible(false);
    for (CView* v : {static_cast<CView*>(insertMarker), leftArrow, rightArrow})
        if (v)
            v->setVisible(false);
    draggedLoop = nullptr;
    invalid();
}

// A marker that is visible but fully transparent does not count as shown.
bool MVSongMidiTrackView::dropMarkersShown() const
{
    for (StretchableRect* m : dropMarkers)
        if (m && m->isVisible() && m->getAlphaValue() > 0.f)
            return true;
    return false;
}

void MVSongMidiTrackView::raiseDropMarkers()
{
    for (CView* v : {static_cast<CView*>(dropMarkers[0]), static_cast<CView*>(dropMarkers[1]),
                     static_cast<CView*>(insertMarker)})
        if (v)
            container()->bringToFront(v);
    // The arrows belong to this view and not to the scrolled container, so they stay at the edges
    // while the content moves.
    for (CView* v : {leftArrow, rightArrow})
        if (v)
            bringToFront(v);
}

// Only the left and right edges change, from the first selected block to the last; the height
// stays. Without a selection the markers keep their place.
void MVSongMidiTrackView::outlineSelection()
{
    MidiDrumRect* a = nullptr;
    MidiDrumRect* b = nullptr;
    if (!selectedRange(a, b))
        return;
    for (StretchableRect* m : dropMarkers)
        if (m)
        {
            CRect r = m->getViewSize();
            r.left = a->getViewSize().left;
            r.right = b->getViewSize().right;
            m->setViewSize(r);
            m->invalid();
        }
}

// Shows where a drop at this point would land: finds the time, snaps it and sizes the marker to
// the length of what is dragged. The point is in view coordinates. Returns true if the track was
// lengthened for it.
bool MVSongMidiTrackView::placeDropMarkers(const CPoint& where)
{
    if (!dropMarkers[0] || !track)
        return false;
    if (!dropMarkers[0]->isVisible())
        raiseDropMarkers();
    const double p = beatPixels;
    const int32_t x = static_cast<int32_t>(where.x) - grabOffset;
    double e = 0.0;
    if (draggedRect && draggedRect->container && draggedRect->container->getLength() != 0)
        e = draggedRect->container->getLength();
    else if (draggedLoop)
        e = draggedLoop->getRoundedLength();
    else if (draggedGrooveLoop)
        e = draggedGrooveLoop->getRoundedLength();
    const double f = (x - scrollOffset()) / p;
    // Both ends take part in snapping when the length is known and the end is in view. Otherwise
    // just the start goes to the grid. A length that is still unknown is then drawn as one beat.
    double h = (e > 0 && f + e < track->visibleEnd) ? snapBlockTime(f, e) : snapTime(f, 0);
    if (e == 0)
        e = 1;
    if (draggedRect && draggedRect->container)
    {
        // If snapping would move the block further than the pointer is from its left edge, the
        // block goes back to its own start. With a block at 1, the pointer at 1.6 and the dragged
        // edge at 1.2, a snap to 0 moves it by 1.2, more than 0.6, so it stays at 1.
        const double pointerFromLeft = (where.x - scrollOffset() - draggedRect->getViewSize().left) / p;
        if (std::fabs(f - h) > std::fabs(pointerFromLeft))
            h = draggedRect->container->getStartPosition();
    }
    const double m = std::max(0.0, h);
    CRect r = dropMarkers[0]->getViewSize();
    r.left = toPixel(m, p);
    r.right = toPixel(m + e, p);
    if (!track->getPreviewContainer())
    {
        if (draggedRect)
        {
            // Several selected blocks move as a group, so the marker covers the whole of it:
            // blocks at 4 to 8 and 10 to 12 dropped at 20 reach to 20 + 12 - 4 = 28.
            const int32_t first = firstSelectedBlockIndex();
            const int32_t last = lastSelectedBlockIndex();
            if (first >= 0)
                r.right = toPixel(m + track->drumBlockAt(last)->getEndPosition() -
                                      track->drumBlockAt(first)->getStartPosition(), p);
        }
        MidiContainer* at = track->findContainerAt(m);
        const MidiContainer* dragged = draggedRect ? draggedRect->container : nullptr;
        if (!at || at == dragged)
        {
            // A single item dropped on free space is drawn no longer than the gap: a length of 4
            // at time 8 with 2.5 beats free ends at 10.5. The dragged block's own space counts as
            // free, and at its own start it keeps its full length.
            if (!(draggedRect && countSelectedBlocks() != 1))
            {
                const double free = track->getFreeSpaceAfter(nullptr, m, dragged);
                if (free > 0 && toPixel(m + free, p) < r.right && !(at && at->getStartPosition() == m))
                    r.right = toPixel(m + free, p);
            }
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        dropMarkers[i]->setViewSize(r);
        dropMarkers[i]->setMouseableArea(r);
        dropMarkers[i]->setVisible(i == 0);
    }
    if (insertMarker)
    {
        CRect line = insertMarker->getViewSize();
        const int w = line.getWidth();
        line.left = toPixel(m, p);
        line.right = line.left + w;
        insertMarker->setViewSize(line);
        insertMarker->setVisible(true);
    }
    // The arrows point to a drop position that lies outside the visible part.
    const int32_t onView = toPixel(m, p) + scrollOffset();
    if (leftArrow)
        leftArrow->setVisible(onView < 0);
    if (rightArrow)
        rightArrow->setVisible(onView > scrollView->getWidth());
    return ensureTrackLength(static_cast<int32_t>(r.right));
}

// Takes a loop over as the dragged item and places the markers for it. The point is in view
// coordinates. Nothing happens while the track records.
void MVSongMidiTrackView::dragMidiLoop(const CPoint& where, MidiLoop* loop, bool autoScroll)
{
    if (!track || track->isRecording() || !loop)
        return;
    followPlayHead = false;
    draggingBrowserGroove = false;
    draggedLoop = loop;
    if (dropMarkers[0])
    {
        CRect r = dropMarkers[0]->getViewSize();
        r.right = r.left + static_cast<int>(loop->getRoundedLength() * beatPixels);
        dropMarkers[0]->setViewSize(r);
    }
    grabOffset = 0;
    lastPointer = where;
    placeDropMarkers(where);
    if (autoScroll)
    {
        // The visible range is saved once, while savedVisibleStart is still negative, so later
        // moves of the same drag do not overwrite it with a range that has already been scrolled.
        if (savedVisibleStart < 0)
        {
            savedVisibleStart = track->visibleStart;
            savedVisibleEnd = track->visibleEnd;
        }
        ensureTrackLength(static_cast<int32_t>(where.x) - scrollOffset());
        if (where.x > getWidth() - kAutoScrollMargin)
            startAutoScrollRight();
        else if (where.x < kAutoScrollMargin)
            startAutoScrollLeft();
        else
            stopAutoScroll();
    }
}

void MVSongMidiTrackView::dragBrowserGroove(const std::string& groove, const CPoint& where, MidiLoop* sharedLoop)
{
    if (!track)
        return;
    followPlayHead = false;
    draggingBrowserGroove = true;
    draggedGroove = groove;
    lastPointer = where;
    if (!dropOntoBlock)
    {
        // The new hold is taken before the old one is released. If the same loop comes again with
        // the next mouse move, its count does not drop to zero in between.
        if (sharedLoop)
            sharedLoop->addHolder();
        MidiLoopBase::releaseHolder(draggedGrooveLoop);
        draggedGrooveLoop = sharedLoop;
        if (dropMarkers[0])
        {
            CRect r = dropMarkers[0]->getViewSize();
            r.right = r.left + (sharedLoop ? toPixel(sharedLoop->length, beatPixels) : 20);
            dropMarkers[0]->setViewSize(r);
            dropMarkers[0]->setVisible(true);
        }
        grabOffset = 0;
    }
    placeDropMarkers(where);
    if (where.x < kAutoScrollMargin)
        startAutoScrollLeft();
    else if (where.x > getWidth() - kAutoScrollMargin)
        startAutoScrollRight();
    else
        stopAutoScroll();
}

void MVSongMidiTrackView::hideSplitLine()
{
    if (splitLine && splitLine->isVisible())
        splitLine->setVisible(false);
}

// Here x counts from the left edge of this view, so the scroll view's own left is taken off too.
// With that at 100, 300 pixels scrolled and 50 pixels per beat, x = 150 is (150 - 100 + 300) / 50
// = beat 7.
double MVSongMidiTrackView::timeAtPixel(int32_t x)
{
    const double c = (x - scrollView->getViewSize().left - scrollOffset()) / beatPixels;
    const MidiLoop* loop = draggedLoop ? draggedLoop : draggedGrooveLoop;
    if (loop)
    {
        const double length = loop->getRoundedLength();
        // The same choice as in placeDropMarkers: the end takes part in snapping only if it is in
        // view.
        if (track && track->visibleEnd > c + length)
            return snapBlockTime(c, length);
    }
    return snapTime(c, 0);
}

double MVSongMidiTrackView::timeAtFramePoint(const CPoint& framePoint)
{
    CPoint local = framePoint;
    frameToLocal(local);
    return timeAtPixel(static_cast<int32_t>(local.x - getViewSize().left));
}

// --- time bar (this layer's part) --------------------------------------------------------------

CMouseEventResult MVSongMidiTrackView::onTimeBarMouseDown(CPoint& where, double t, const CButtonState& buttons,
                                                          int32_t)
{
    if (!track)
        return kMouseEventHandled;
    const double s = snapTime(t, 0);
    // The double-click flag is taken out so that the exact comparisons below also match the second
    // click of a pair.
    const int32_t plain = buttons & ~kDoubleClick;
    if (plain == kRButton || plain == (kLButton | kControl | kApple))
    {
        CPoint p = where;
        if (timeBar)
            timeBar->localToFrame(p);
        showTimeBarMenu(p);
        // The menu takes over from here, so no move or release may be treated as a drag of the
        // play head.
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const int32_t x = toPixel(t, beatPixels) + scrollOffset();
    if (x < kAutoScrollMargin && !track->isPlaying())
        startAutoScrollLeft();
    else if (x > getWidth() - kAutoScrollMargin && !track->isPlaying())
        startAutoScrollRight();
    if ((buttons & kDoubleClick))
    {
        if (editor)
            editor->startStopPlayback();
        return kMouseEventHandled;
    }
    if (plain == kLButton)
    {
        // The press moves the head at once. dragAnchorTime is kept so that the release can tell a
        // plain click from a drag, and playStartPosition makes returnToStart come back to this
        // place.
        currentPlayHeadPosition = s;
        dragAnchorTime = s;
        playStartPosition = s;
        setPlayMarker(s);
        if (track->isLoopActive())
            track->setRelocated(s > track->getLoopEnd());
        if (scrollBar)
            scrollBar->setPlayMarker(s);
        if (editor)
            editor->setSongPosition(s);
        draggingPlayHead = true;
        track->setPlayHeadPosition(s);
    }
    return kMouseEventHandled;
}

void MVSongMidiTrackView::onTimeBarMouseUp(double time, const CButtonState&, int32_t)
{
    if (!track)
        return;
    stopAutoScroll();
    if (getFrame())
        getFrame()->setCursor(kCursorDefault);
    if (draggingPlayHead)
    {
        draggingPlayHead = false;
        const double s = snapTime(std::max(time, 0.0), 0);
        // After a click without movement nothing is sent, as the press has already set this
        // position. While playing, only the editor is given the new one and the track's position
        // is not set here.
        if (s != dragAnchorTime)
        {
            if (editor)
                editor->setSongPosition(s);
            if (!track->isPlaying())
                track->setPlayHeadPosition(s);
        }
        if (editor && editor->scrubOn() && s > dragAnchorTime)
            if (auto* block = dynamic_cast<MidiDrumContainer*>(track->findContainerAt(dragAnchorTime)))
            {
                // Previews the notes the drag passed over, in the block where it began. Event
                // times count from the block's Offset: with an Offset of 8, a drag from 9 to 10
                // plays events from 0.9 to 2, the 0.1 catching notes just ahead of the start.
                const double d = s - block->Offset;
                if (d > 0 && block->getPlayingLoop())
                    for (const MidiMessage& e : block->getPlayingLoop()->events)
                        if (e.time <= d && !e.isController() && e.time >= dragAnchorTime - block->Offset - 0.1)
                            editor->previewNote(e.data1, 0);
            }
    }
    else if (draggingLoopStart || draggingLoopEnd || draggingWholeLoop)
    {
        draggingLoopStart = draggingLoopEnd = draggingWholeLoop = false;
        // If the release snaps to the same line as the press, it was a click: the bar is set back
        // to the track's area. Otherwise the bar's range goes to the track, and a range dragged to
        // zero length is stored as -1, -1 in both.
        if (snapTime(time, 0) == snapTime(dragAnchorTime, 0) && timeBar)
            timeBar->setLoopRange(track->getLoopStart(), track->getLoopEnd());
        else if (timeBar)
        {
            if (timeBar->getLoopStart() == timeBar->getLoopEnd())
            {
                timeBar->setLoopRange(-1, -1);
                track->setLoopArea(-1, -1);
            }
            else
                track->setLoopArea(timeBar->getLoopStart(), timeBar->getLoopEnd());
        }
        if (timeBar)
        {
            timeBar->setLoopDrawing(track->isLoopActive());
            timeBar->invalid();
        }
    }
    if (editor)
        editor->updateLoopButton();
    // Following is switched on again whatever was dragged, so from the next idle a playing head
    // can scroll the view once more.
    followPlayHead = true;
}
