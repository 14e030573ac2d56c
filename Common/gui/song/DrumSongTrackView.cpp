// The drum song track view.
#include "gui/song/DrumSongTrackView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "songtrack/DrumSongTrack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "gui/song/SongScrollBar.h"
#include "gui/song/SongViewEditor.h"

using namespace VSTGUI;

DrumSongTrackView::DrumSongTrackView(const CRect& rect, SkinImageSource* source, SongViewEditor* songEditor,
                                     MidiDrumContainerListener* listener)
    : MVSongMidiTrackView(rect, 0, 0, source, songEditor), blockListener(listener)
{
    if (images)
    {
        noteDotImage = images->get("note_dot.png");
        // Takes a reference for the view itself, which the destructor gives back with forget().
        // The block rectangles are handed this same bitmap.
        noteDotImage->remember();
    }
}

DrumSongTrackView::~DrumSongTrackView()
{
    if (noteDotImage)
        noteDotImage->forget();
}

// Null both when there is no track and when the track is of another class, so callers test the
// result before using it.
DrumSongTrack* DrumSongTrackView::drumTrack() const
{
    return dynamic_cast<DrumSongTrack*>(track);
}

// The table is laid out look by look, with typesPerLook images in each. Were typesPerLook 10, type
// 3 in look 2 would be entry 23. A type outside the range is clamped to the nearest end, and an
// index past the table, or an empty table, falls back to a standard image.
CBitmap* DrumSongTrackView::blockImage(int type, int look) const
{
    const size_t i = static_cast<size_t>(std::clamp(type, 0, typesPerLook - 1) + look * typesPerLook);
    return i < blockImageTable.size() ? blockImageTable[i] : blockImages[1];
}

// Selection is tested before the MIDI edit mode, which is why a selected block keeps its selected
// look while the others are dimmed.
int DrumSongTrackView::lookOf(const MidiContainer& block, bool selected) const
{
    if (selected)
        return block.mute ? kLookSelectedMuted : kLookSelected;
    if (midiEditMode)
        return block.mute ? kLookDimmedMuted : kLookDimmed;
    return block.mute ? kLookMuted : kLookNormal;
}

void DrumSongTrackView::createBlockViews(int32_t index, bool animate)
{
    if (!track)
        return;
    // The first callback builds a rectangle for a block, the second places it. A rectangle that
    // was just created goes straight to its place even when animate is set, since it has no
    // earlier position to move from.
    forEachBlockRect(
        index,
        [&](MidiDrumContainer& block) {
            // Built with the unselected look; the pass over the rectangles further down sets the
            // image that fits the block's real state.
            auto* rect = new MidiDrumRect(nullptr, beatPixels, blockOffset - 2, getHeight() - blockOffset,
                                          blockImage(block.type, lookOf(block, false)), nullptr, images);
            rect->setNoteImage(noteDotImage);
            rect->setMargins(3, MidiDrumRect::kTopMargin, 3, MidiDrumRect::kBottomMargin);
            rect->setBlockListener(this);
            rect->showPropertiesButton = true;
            rect->attachContainer(&block);
            rect->setEditorListener(blockListener);
            // The rectangle keeps its own copy: a renamed or deleted block
            // leaves no dangling text.
            rect->setTooltipText(block.Name);
            return rect;
        },
        [&](MidiDrumRect& rect, bool created) { placeRect(rect, !created && animate); });
    for (MidiDrumRect* rect : rects)
    {
        const bool selected = rect->container && rect->container->isSelected();
        // Rebuilt rectangles (an undo replaces every block) look as their
        // block's state says: a selected block is never drawn dimmed.
        if (rect->container)
            rect->setBarImage(blockImage(rect->container->type, lookOf(*rect->container, selected)));
        // Highlights go to selected blocks, and an empty list is passed as null. What is passed is
        // the address of the view's own list, not a copy.
        rect->setNoteImages(selected && !noteHighlights.empty() ? &noteHighlights : nullptr);
        rect->darkLabelText = selected;
        // The qualified name calls StretchableRect's own version directly, without virtual
        // dispatch. The flag inherited from LoopGUIBox is a separate one and is set on the next
        // line so that both agree.
        rect->StretchableRect::setSelected(selected);
        rect->LoopGUIBox::selected = selected;
        rect->invalid();
    }
    // A current block that is already set is kept; the first selected one is taken just when there
    // is none.
    if (currentBlockIndex < 0)
        currentBlockIndex = firstSelectedBlockIndex();
    showEmptyHint();
    raisePlayMarker();
    if (scrollBar)
        scrollBar->rebuild();
    layoutContainer();
    invalid();
}

// Repaints the rectangles that exist and creates none, so it must run after createBlockViews()
// when blocks were added. Selection is read from the rectangle here, while createBlockViews()
// reads it from the block.
void DrumSongTrackView::updateBlockImages()
{
    for (MidiDrumRect* rect : rects)
    {
        MidiContainer* block = rect->container;
        if (!block)
            continue;
        int look;
        if (!midiEditMode || rect->isSelected())
            look = rect->isSelected() ? (block->mute ? kLookSelectedMuted : kLookSelected)
                                      : (block->mute ? kLookMuted : kLookNormal);
        else
            look = kLookDimmed;
        rect->setBarImage(blockImage(block->type, look));
        rect->darkLabelText = rect->isSelected();
        rect->invalid();
    }
}

void DrumSongTrackView::setMidiEditMode(bool on)
{
    midiEditMode = on;
    updateBlockImages();
}

// Switches the track's loop and, if the track loops its selected blocks, first moves the loop area
// to the selection. The area runs from the start of the first selected block to the end of the
// last, so blocks 1 and 3 also enclose an unselected block 2.
void DrumSongTrackView::setLoopOn(bool on)
{
    if (!track)
        return;
    const int32_t first = firstSelectedBlockIndex();
    const int32_t last = lastSelectedBlockIndex();
    if (on && track->loopSelectedBlocks && first >= 0 && last >= 0)
        track->setLoopArea(track->drumBlockAt(first)->getStartPosition(), track->drumBlockAt(last)->getEndPosition());
    // An area whose start equals its end has nothing to loop, so the base class is called first to
    // deal with that case.
    if (on && track->getLoopStart() == track->getLoopEnd())
        MVSongMidiTrackView::setLoopOn(true);
    track->setLoopActive(on);
    // Leaves the time bar to idle(), which sees this flag and brings the drawing in line.
    loopDisplayDirty = true;
}

void DrumSongTrackView::idle()
{
    MVSongMidiTrackView::idle();
    // Cheap exit for the usual pass. While there is no track the flag stays set, so the update is
    // put off and not lost.
    if (!loopDisplayDirty || !track)
        return;
    if (timeBar)
    {
        timeBar->setLoopDrawing(track->isLoopActive());
        timeBar->invalid();
    }
    // Names the base version on purpose: the override above would take the loop area from the
    // selection once more.
    if (track->isLoopActive())
        MVSongMidiTrackView::setLoopOn(true);
    loopDisplayDirty = false;
}

// --- time bar ---------------------------------------------------------------------------------

bool DrumSongTrackView::pointerInLoopStrip() const
{
    if (!timeBar || !getFrame())
        return false;
    CPoint p;
    if (!getFrame()->getCurrentMouseLocation(p))
        return false;
    // The mouse location comes in frame coordinates and has to be converted before it can be
    // compared with the bar's rectangle. With the top at 10 and a strip 12 high, y 21 lies in the
    // strip and y 22 below it.
    timeBar->frameToLocal(p);
    return p.y - timeBar->getViewSize().top < timeBar->loopStripHeight();
}

// Decides at the press what a drag will change, by setting the dragging flags that
// onTimeBarMouseMoved() reads. A press inside the loop, or with the loop off, sets no flag, so it
// can still turn out to be a plain click.
CMouseEventResult DrumSongTrackView::onTimeBarMouseDown(CPoint& where, double time, const CButtonState& buttons,
                                                        int32_t tag)
{
    if (!track || track->isRecording())
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    const bool inStrip = timeBar && where.y - timeBar->getViewSize().top < timeBar->loopStripHeight();
    // Compares the whole button state, so a left press together with a modifier key goes to the
    // base class, as does a press below the strip.
    if (!inStrip || buttons != kLButton)
        return MVSongMidiTrackView::onTimeBarMouseDown(where, time, buttons, tag);
    // Both edges and the press are snapped the same way, so an edge is caught from any point that
    // snaps to its grid position. This is also why the exact comparisons of doubles below work.
    const double a = snapTime(timeBar->getLoopStart(), 0);
    const double b = snapTime(timeBar->getLoopEnd(), 0);
    const double d = snapTime(time, 0);
    if (track->isLoopActive())
    {
        if (getFrame())
        {
            if (d == a || d == b)
                getFrame()->setCursor(kCursorHSize);
            else if (d > timeBar->getLoopStart() && d < timeBar->getLoopEnd())
                getFrame()->setCursor(kCursorHand);
        }
        // The end is tested first, so it is the one grabbed when both edges snap to the same
        // position. A press outside the loop sets both flags, meaning that a new range is drawn
        // and its direction is still open.
        if (d == b)
            draggingLoopEnd = true;
        else if (d == a)
            draggingLoopStart = true;
        else if (d < a || d > b)
            draggingLoopStart = draggingLoopEnd = true;
    }
    // Keeps the time unsnapped, because onTimeBarMouseUp() compares it exactly with the release
    // time to tell a click from a drag.
    dragAnchorTime = time;
    followPlayHead = false;
    return kMouseEventHandled;
}

// Runs for hovering as well as for dragging. The cursor is updated first; then the drag mode is
// settled if the press left it open, and without a drag the method returns before it changes any
// range.
void DrumSongTrackView::onTimeBarMouseMoved(double time, const CButtonState& buttons, int32_t)
{
    if (!track || track->isRecording() || !timeBar)
        return;
    const double t = snapTime(time, 0);
    const bool inStrip = pointerInLoopStrip();
    const bool loopOn = track->isLoopActive();
    if (getFrame())
    {
        if (!inStrip || !loopOn)
            getFrame()->setCursor(kCursorDefault);
        else if (t == snapTime(timeBar->getLoopStart(), 0) || t == snapTime(timeBar->getLoopEnd(), 0))
            getFrame()->setCursor(kCursorHSize);
        else if (t > timeBar->getLoopStart() && t < timeBar->getLoopEnd())
        {
            if (!draggingLoopStart && !draggingLoopEnd)
                getFrame()->setCursor(kCursorHand);
        }
        else if (!draggingLoopStart && !draggingLoopEnd && !draggingWholeLoop)
            getFrame()->setCursor(kCursorDefault);
    }
    const bool held = (buttons & kAllMouseButtons) != 0;
    // The drag of the whole loop starts with the first move, not with the press, so a click inside
    // the loop does not count as a drag.
    if (held && !draggingLoopStart && !draggingLoopEnd && !draggingPlayHead && loopOn &&
        time > track->getLoopStart() && time < track->getLoopEnd())
        draggingWholeLoop = true;
    if (held && !draggingPlayHead && !draggingWholeLoop && !loopOn && !draggingLoopStart && !draggingLoopEnd)
        draggingLoopStart = draggingLoopEnd = true;
    if (!draggingPlayHead && !draggingLoopStart && !draggingLoopEnd && !draggingWholeLoop)
        return;
    // Keeps the dragged position within the track, from 0 to its length. The cursor tests above
    // and the auto scroll below use the unlimited t.
    const double limited = std::clamp(t, 0.0, trackLength());
    if (draggingPlayHead)
    {
        currentPlayHeadPosition = limited;
        setPlayMarker(limited);
        if (scrollBar)
            scrollBar->setPlayMarker(limited);
    }
    else if (draggingWholeLoop)
    {
        // The start is worked out from the track's loop, while the drag moves the time bar's
        // range, so movements do not add up. With a loop from 4 to 8 and a press at 5, moving to 7
        // gives 4 + 7 - 5 = 6 and the range 6 to 10. A start below 0 is held at 0, with the length
        // kept.
        const double length = track->getLoopEnd() - track->getLoopStart();
        double start = snapTime(track->getLoopStart() + time - dragAnchorTime, 0);
        if (start < 0)
            start = 0;
        timeBar->setLoopRange(start, start + length);
    }
    else if (draggingLoopStart && draggingLoopEnd)
    {
        // The first move settles the direction by clearing one flag. From an anchor at 4, moving
        // to 6 gives 4 to 6 and goes on dragging the end; moving to 2 gives 2 to 4 and goes on
        // dragging the start.
        timeBar->setLoopDrawing(true);
        timeBar->invalid();
        const double anchor = snapTime(dragAnchorTime, 0);
        if (limited > dragAnchorTime)
        {
            timeBar->setLoopRange(anchor, limited);
            draggingLoopStart = false;
        }
        else
        {
            timeBar->setLoopRange(limited, anchor);
            draggingLoopEnd = false;
        }
    }
    else if (draggingLoopStart)
    {
        if (limited <= timeBar->getLoopEnd())
            timeBar->setLoopStart(limited);
        else
        {
            // Passing the end swaps the roles: the old end becomes the start.
            draggingLoopStart = false;
            draggingLoopEnd = true;
            timeBar->setLoopRange(timeBar->getLoopEnd(), limited);
        }
    }
    else if (draggingLoopEnd)
    {
        // A negative start means that the bar has no start yet, so the point of the press is used
        // before the end is compared with it.
        if (timeBar->getLoopStart() < 0)
            timeBar->setLoopStart(dragAnchorTime);
        if (limited >= timeBar->getLoopStart())
            timeBar->setLoopEnd(limited);
        else
        {
            // Passing the start swaps the roles: the old start becomes the end.
            draggingLoopEnd = false;
            draggingLoopStart = true;
            timeBar->setLoopRange(limited, timeBar->getLoopStart());
        }
    }
    // Converts beats to a rounded pixel in the visible part of the view. Close to an edge the view
    // scrolls along with the drag, but not during playback: then neither branch is taken and a
    // running auto scroll is stopped.
    const int32_t x = static_cast<int32_t>(t * beatPixels + 0.5) + scrollOffset();
    if (x < kAutoScrollMargin && !track->isPlaying())
        startAutoScrollLeft();
    else if (x > getWidth() - kAutoScrollMargin && !track->isPlaying())
        startAutoScrollRight();
    else
        stopAutoScroll();
    timeBar->invalid();
}

// A release in the strip at exactly the time of the press, strictly inside the loop and with no
// drag flag set, is a click that toggles the loop. Any other release goes to the base class.
void DrumSongTrackView::onTimeBarMouseUp(double time, const CButtonState& buttons, int32_t tag)
{
    if (!track)
        return;
    if (pointerInLoopStrip() && !draggingLoopStart && !draggingLoopEnd && !draggingWholeLoop && !draggingPlayHead &&
        time == dragAnchorTime && time > track->getLoopStart() && time < track->getLoopEnd())
    {
        // Calls this class's version, so switching on may first move the loop area to the selected
        // blocks. The editor's button is refreshed afterwards to show the new state.
        setLoopOn(!track->isLoopActive());
        if (editor)
            editor->updateLoopButton();
        followPlayHead = true;
        return;
    }
    MVSongMidiTrackView::onTimeBarMouseUp(time, buttons, tag);
}

void DrumSongTrackView::onTimeBarExit(CPoint& where, const CButtonState&)
{
    // Resets the cursor when the pointer left to the side. Leaving upwards or downwards within the
    // scroll view's width keeps the cursor as it is.
    if (!(where.x > 0 && where.x < scrollView->getWidth()) && getFrame())
        getFrame()->setCursor(kCursorDefault);
}

// --- grooves dropped as blocks -------------------------------------------------------------------

void DrumSongTrackView::insertLoopAt(MidiLoop* loop, double x, const std::string& name, const std::string& fileName,
                                     const StringList& pathParts, bool selectNew, int type)
{
    DrumSongTrack* drum = drumTrack();
    if (!drum || !loop)
        return;
    // Tidies the loop that was passed in, not a copy, and does so before the test for emptiness: a
    // loop made up of nothing but unmatched notes is then rejected as well.
    loop->tidyRecordedEvents();
    drum->removeUnmatchedNotes(*loop);
    if (loop->events.empty())
    {
        // A loop without references has no other holder, so a rejected one is deleted here; a
        // referenced one is left to those who hold it.
        if (loop->refCount.load(std::memory_order_relaxed) == 0)
            delete loop;
        return;
    }
    // The block gets two loops: the one passed in and this copy, cut to the rounded length. After
    // release() this method no longer owns the copy.
    std::unique_ptr<MidiLoop> groove = loop->copyRange(0, loop->getRoundedLength());
    auto* block = new MidiDrumContainer(blockListener, loop, groove.release(), drum->getPieceVendor());
    if (!block->getPlayingLoop() || block->getPlayingLoop()->events.empty())
    {
        delete block;
        return;
    }
    // Placed after both rejections, so a drop that inserts nothing leaves no undo step, and before
    // the track changes, so the step holds the earlier state.
    drum->addUndoStep(SongTrack::undoKind(-1, 0), false, "Insert MIDI Loop");
    block->notifyGui = false;
    block->FileName = fileName;
    block->Name = name;
    block->Offset = x;
    const std::string joined = pathParts.join('/');
    const std::string browser = editor ? editor->browserPath(joined) : joined;
    block->setBrowserPathParts(StringList(browser, '/'));
    // Type 8 leaves the choice to setTypeFromName(); another value is stored as given.
    if (type == 8)
    {
        block->setTypeFromName(std::string());
        if (block->type == 6)
        {
            block->clearAccents();
            block->bakePlayingLoop();
        }
    }
    else
        block->type = type;
    block->detectLeadingInstrument(true);
    block->refreshTransformLabels();
    // If the drop point is free but the gap is too short, the block is trimmed to fit. Type 6
    // loses its beginning and the others lose their end. For a block from 0 to 4 dropped at 10
    // with 1.5 beats free, type 6 gets StartTime 2.5 and Offset 7.5, so it still starts at 10;
    // another type gets EndTime 1.5.
    if (!drum->findContainerAt(x))
    {
        const double free = drum->getFreeSpaceAfter(nullptr, x, nullptr);
        if (free > 0 && free < block->getLength())
        {
            if (block->type == 6)
            {
                block->StartTime = block->EndTime - free;
                block->Offset = x - block->StartTime;
            }
            else
                block->EndTime = block->StartTime + free;
        }
    }
    const int32_t before = currentBlockIndex;
    drum->SongTrack::insertContainer(block, drum->dropMode);
    // The block that now follows the new one is rebuilt too, because its predecessor has changed.
    // The lookup at the end position may find the new block itself, hence the comparison.
    if (auto* after = dynamic_cast<MidiDrumContainer*>(drum->findContainerAt(block->getEndPosition())))
        if (after != block)
            after->rebuildLoop();
    block->rebuildLoop();
    // Has to come before rectOf(), as the new block has no rectangle until the views are built.
    createBlockViews(-1, false);
    if (MidiDrumRect* rect = rectOf(block))
        rect->setNoteImages(noteHighlights.empty() ? nullptr : &noteHighlights);
    if (selectNew)
        selectBlock(drum->indexOf(block), false);
    else
        selectBlock(before, false);
    updateBlockImages();
    layoutContainer();
    hideDropMarkers();
    invalid();
}

void DrumSongTrackView::insertLoopAtPlayHead(MidiLoop* loop, const std::string& fileName, const std::string& name)
{
    // The middle of the marker, divided by the pixels per beat, gives the position: a left edge at
    // 195 with a half width of 5 and 50 pixels per beat is beat 4. Without a marker the stored
    // play head position is used.
    const double x = playMarker ? (playMarker->getViewSize().left + playMarker->halfWidth()) / beatPixels
                                : currentPlayHeadPosition;
    insertLoopAt(loop, x, name, fileName, StringList(), true, 8);
}

// --- edits on the selection ------------------------------------------------------------------------

void DrumSongTrackView::copySelectedBlocks()
{
    DrumSongTrack* drum = drumTrack();
    const int32_t first = firstSelectedBlockIndex();
    const int32_t last = lastSelectedBlockIndex();
    if (!drum)
        return;
    drum->clearClipboard();
    // Copies the whole range from the first to the last selected block, including unselected ones
    // in between. A negative first index means no selection; the loop then does not run and the
    // clipboard stays cleared.
    for (int32_t i = first; i >= 0 && i <= last; ++i)
        if (MidiDrumContainer* block = drum->drumBlockAt(i))
            drum->appendToClipboard(*block, false);
    onClipboardFilled();
}

void DrumSongTrackView::removeKitPieceFromSelection(int piece)
{
    DrumSongTrack* drum = drumTrack();
    const int32_t first = firstSelectedBlockIndex();
    const int32_t last = lastSelectedBlockIndex();
    if (!drum || first < 0)
        return;
    // Every block of the range changes, so every one gets its undo entry
    // (not only the selected ones): undo brings all of them back.
    for (int32_t i = first; i <= last; ++i)
        drum->addBlockUndoStep(i, 6, i != first, "Remove kit piece");
    for (int32_t i = first; i <= last; ++i)
        if (MidiDrumContainer* block = drum->drumBlockAt(i))
        {
            // The largest double serves as the upper limit, so the range has no practical end and
            // covers the whole block.
            block->removeEventsInRange(piece, 0.0, std::numeric_limits<double>::max());
            block->rebuildLoop();
            if (MidiDrumRect* rect = rectOf(block))
                rect->redraw();
        }
}

// Stretches or squeezes the notes of the selected blocks by a factor while the blocks keep their
// place and length on the track. A factor of 0 or less is ignored.
void DrumSongTrackView::changeTempoOfSelection(double factor)
{
    DrumSongTrack* drum = drumTrack();
    if (!drum || factor <= 0)
        return;
    bool first = true;
    for (MidiDrumRect* rect : rects)
        if (rect->isSelected())
        {
            // Two steps of different kinds are recorded per block, and just the very first of the
            // whole edit passes false. All of them are recorded before the second loop changes any
            // block.
            drum->addBlockUndoStep(rect->getIndex(), 6, !first, "Change Tempo on MIDI");
            drum->addBlockUndoStep(rect->getIndex(), 1, true, "Change Tempo on MIDI");
            first = false;
        }
    for (MidiDrumRect* rect : rects)
    {
        auto* block = dynamic_cast<MidiDrumContainer*>(rect->container);
        if (!rect->isSelected() || !block || !block->getPlayingLoop())
            continue;
        const double length = block->getLength();
        // Takes the part of the loop between the block's StartTime and EndTime and shifts it to
        // begin at 0, so the scaling does not move its first beat.
        std::unique_ptr<MidiLoop> copy = block->getPlayingLoop()->copyRange(block->StartTime, block->EndTime);
        copy->shiftTime(-block->StartTime);
        copy->scaleTime(factor);
        // A factor below 1 leaves a gap at the end, which repeating fills: 4 beats at 0.5 shrink
        // to 2 and are then repeated up to 4.
        if (factor < 1)
            copy->repeatToLength(length);
        copy->length = length;
        copy->lengthFinal = 1;
        // Must be read before StartTime is reset, since the start position depends on both. Offset
        // 7.5 with StartTime 2.5 becomes Offset 10 with StartTime 0, and the block stays at beat
        // 10.
        block->Offset = block->getStartPosition();
        block->StartTime = 0;
        block->RealEndTime = length;
        block->EndTime = length;
        block->setGrooveLoop(copy.release());
        // The accents were set for the old timing, so they are removed and switched off, and the
        // leading instrument is detected afresh from the new groove.
        block->clearAccents();
        block->setAccentsOn(false);
        block->detectLeadingInstrument(true);
        block->rebuildLoop();
        rect->redraw();
    }
}

void DrumSongTrackView::changeArticulationOfSelection(int piece, int articulationNote)
{
    DrumSongTrack* drum = drumTrack();
    if (!drum)
        return;
    // Recorded before the loop below changes the blocks, so that undo finds their earlier state.
    recordUndoForSelectedBlocks(8, "Change Instrument Articulation");
    for (MidiDrumRect* rect : rects)
        if (auto* block = dynamic_cast<MidiDrumContainer*>(rect->container); block && rect->isSelected())
            block->setInstrumentArticulation(articulationNote, piece);
    requestRebuild();
}

void DrumSongTrackView::replaceNoteInSelection(int note, int articulation, bool throughMapping,
                                               const std::string& articulationName)
{
    if (!blockListener)
        return;
    const int piece = blockListener->instrumentOfNote(note);
    // False for a note that belongs to no piece and for note numbers of 0 or less, so unset notes
    // in a transform cannot match.
    auto samePiece = [&](int n) { return piece >= 0 && n > 0 && blockListener->instrumentOfNote(n) == piece; };
    for (MidiDrumRect* rect : rects)
    {
        auto* block = dynamic_cast<MidiDrumContainer*>(rect->container);
        // Accepts either flag, because the rectangle and its block each keep a selected state of
        // their own.
        if (!block || !(rect->isSelected() || block->isSelected()))
            continue;
        int target = note;
        // With throughMapping the first transform that touches the same piece supplies the target,
        // and its replacement note goes before its groove note. If note 38 is mapped to 40 within
        // one piece, the target is 40. Without a match it stays the given note.
        if (throughMapping)
            for (const KitPieceTransform& t : block->transforms)
            {
                if (samePiece(t.replacementNote))
                    target = t.replacementNote;
                else if (samePiece(t.grooveNote))
                    target = t.grooveNote;
                else
                    continue;
                break;
            }
        block->setPowerhandNote(target, 0, articulation != 0, articulationName);
    }
    requestRebuild();
}

void DrumSongTrackView::setAccentNoteOfSelection(int note)
{
    for (MidiDrumRect* rect : rects)
    {
        auto* block = dynamic_cast<MidiDrumContainer*>(rect->container);
        if (!block || !(rect->isSelected() || block->isSelected()))
            continue;
        // A negative note ends the loop before any block is changed.
        if (note < 0)
            break;
        block->setAccentNote(0, note);
    }
    requestRebuild();
}

void DrumSongTrackView::moveAccentOfCurrent(double time)
{
    MidiDrumContainer* block = currentBlock();
    DrumSongTrack* drum = drumTrack();
    if (!block || !drum)
        return;
    // Works on the current block alone, whatever else is selected, and on its first accent, index
    // 0.
    drum->addBlockUndoStep(currentBlockIndex, 9, false, "Move Accent");
    block->setAccentTime(0, time);
    requestRebuild();
}

int DrumSongTrackView::commonPartTypeOfSelection() const
{
    if (currentBlockIndex < 0)
        return -1;
    // -2 stands for "no selected block seen yet" and is kept apart from the result -1. Types 3 and
    // 3 give 3, types 3 and 5 give -1, and no selected block ends at -2, which is returned as -1.
    int type = -2;
    for (MidiDrumRect* rect : rects)
        if (rect->isSelected() && rect->container)
        {
            if (type == -2)
                type = rect->container->type;
            else if (type != rect->container->type)
                return -1;
        }
    return type < 0 ? -1 : type;
}

void DrumSongTrackView::refreshAllBlocks()
{
    // Also ends the solo of selected instruments: every block plays all of
    // its instruments again.
    for (MidiDrumRect* rect : rects)
        if (auto* block = dynamic_cast<MidiDrumContainer*>(rect->container))
        {
            // Read before enableAllInstruments() clears it. A count of 0 means that no restriction
            // is set, so such a block without transforms needs no rebuild and is skipped.
            const bool soloed = block->enabledInstrumentCount() != 0;
            block->enableAllInstruments();
            if (block->transforms.empty() && !soloed)
                continue;
            if (!block->transforms.empty())
                block->revalidatePowerhand();
            block->rebuildLoop();
            rect->redraw();
        }
}

// Selected blocks get the given pieces. The others have their transforms checked again if they
// have any, and both kinds are rebuilt.
void DrumSongTrackView::applyPieceSettingToSelection(const std::vector<int>& pieces)
{
    for (MidiDrumRect* rect : rects)
    {
        auto* block = dynamic_cast<MidiDrumContainer*>(rect->container);
        if (!block)
            continue;
        if (rect->isSelected() || block->isSelected())
            block->setEnabledInstruments(pieces);
        else if (!block->transforms.empty())
            block->revalidatePowerhand();
        block->rebuildLoop();
        rect->redraw();
    }
}

// Limits the selected blocks to the given pieces and lets the others play in full, so moving the
// selection also moves the solo. refreshAllBlocks() ends it.
void DrumSongTrackView::soloPiecesOfSelection(const std::vector<int>& pieces)
{
    for (MidiDrumRect* rect : rects)
    {
        auto* block = dynamic_cast<MidiDrumContainer*>(rect->container);
        if (!block)
            continue;
        // A copy, not a reference, since the calls below change the block's list. Comparing the
        // two saves the rebuild of blocks that stay as they were.
        const std::vector<bool> before = block->enabledInstruments;
        if (rect->isSelected() || block->isSelected())
            block->setEnabledInstruments(pieces);
        else
            block->enableAllInstruments();
        if (block->enabledInstruments == before)
            continue;
        block->rebuildLoop();
        rect->redraw();
    }
}

// Updates the transforms' labels and redraws; what the blocks play does not change, so no loop is
// rebuilt.
void DrumSongTrackView::refreshBlockPieceNames()
{
    for (MidiDrumRect* rect : rects)
        if (auto* block = dynamic_cast<MidiDrumContainer*>(rect->container))
        {
            block->refreshTransformLabels();
            rect->redraw();
        }
}

// Covers the blocks of all rectangles, selected or not. restoreTransforms() is the counterpart and
// goes through the same rectangles.
void DrumSongTrackView::saveTransforms()
{
    for (MidiDrumRect* rect : rects)
        if (auto* block = dynamic_cast<MidiDrumContainer*>(rect->container))
            block->saveAndResetTransforms();
}

void DrumSongTrackView::restoreTransforms()
{
    for (MidiDrumRect* rect : rects)
        if (auto* block = dynamic_cast<MidiDrumContainer*>(rect->container))
            block->restoreTransforms();
}

// Stores one entry per rectangle, whether it is selected or not, and an empty one where there is
// no drum block. restoreSnapshot() pairs entries and rectangles by index, so the rectangles must
// not be rebuilt in another order between the two calls.
void DrumSongTrackView::snapshotSelection()
{
    snapshot.clear();
    const int pieces = blockListener ? blockListener->instrumentCount() : 0;
    for (MidiDrumRect* rect : rects)
    {
        auto* block = dynamic_cast<MidiDrumContainer*>(rect->container);
        Snapshot s;
        if (block)
        {
            // A pending amount change counts as made.
            if (block->amountOffset != 0.0)
            {
                // The offset is taken off the intensity and then cleared, so it cannot count
                // twice: 0.6 with an offset of 0.1 is stored as 0.5.
                const int piece = block->amountOffsetInstrument;
                block->setIntensity(block->getIntensity(piece) - block->amountOffset, piece);
                block->amountOffset = 0.0;
            }
            s.start = block->getStartPosition();
            s.leadingPiece = block->transforms.empty() ? -1 : block->transforms.front().grooveInstrument;
            // A copy of its own, so later changes to the block's loop do not reach the snapshot.
            if (block->moreLessLoop)
                s.moreLess = block->moreLessLoop->copyRange(0, block->RealEndTime);
            s.moreLessValue = block->MoreLess;
            s.transforms = block->transforms;
            for (int p = 0; p < pieces; ++p)
            {
                s.amounts.push_back(block->getIntensity(p));
                s.velocities.push_back(block->getInstrumentVelocity(p));
            }
        }
        snapshot.push_back(std::move(s));
    }
}

// Puts the selected blocks back to the snapshot, except for the amount and velocity of
// exceptPiece, which keep their present values. An index that matches no piece restores them all.
void DrumSongTrackView::restoreSnapshot(int exceptPiece)
{
    for (size_t i = 0; i < rects.size() && i < snapshot.size(); ++i)
    {
        auto* block = dynamic_cast<MidiDrumContainer*>(rects[i]->container);
        if (!block || !(rects[i]->isSelected() || block->isSelected()))
            continue;
        const Snapshot& s = snapshot[i];
        if (s.moreLess)
        {
            // The block gets a fresh copy and the snapshot keeps its own, so the same snapshot can
            // be restored several times.
            block->moreLessLoop = std::make_unique<MidiLoop>();
            block->moreLessLoop->copyFrom(*s.moreLess);
        }
        else
            block->moreLessLoop.reset();
        block->MoreLess = s.moreLessValue;
        block->transforms = s.transforms;
        for (size_t p = 0; p < s.amounts.size(); ++p)
            if (static_cast<int>(p) != exceptPiece)
            {
                block->setIntensity(s.amounts[p], static_cast<int>(p));
                block->setInstrumentVelocity(s.velocities[p], static_cast<int>(p));
            }
    }
}

// Tells whether a piece had an amount other than 0.5 in the snapshot although the stored more/less
// loop holds no note of it. The block is found by its start position, which must be exactly the
// value stored, and the first match decides.
bool DrumSongTrackView::pieceSettingUnused(int piece, double blockStart) const
{
    for (const Snapshot& s : snapshot)
    {
        if (s.start != blockStart)
            continue;
        if (piece < 0 || static_cast<size_t>(piece) >= s.amounts.size())
            return false;
        // Compares with a tolerance, as the amount may have been through arithmetic. An amount of
        // 0.5 gives false without looking at the notes.
        if (std::fabs(s.amounts[static_cast<size_t>(piece)] - 0.5) < 1e-9)
            return false;
        // Without a stored loop, or without a listener to assign notes to pieces, no note can be
        // found for the piece, so the answer is true.
        if (!s.moreLess || !blockListener)
            return true;
        for (const MidiMessage& e : s.moreLess->events)
            if (e.isNoteOn() && blockListener->instrumentOfNote(e.data1) == piece)
                return false;
        return true;
    }
    return false;
}
