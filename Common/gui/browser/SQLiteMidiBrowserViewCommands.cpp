// The groove browser panel's commands: its controls, the result context menu,
// and the Knockseek drop zone with its menu, paste and pattern block.
#include <algorithm>

#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/MenuChoice.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/CPosView.h"
#include "platform/vstgui/view/CSlider.h"
#include "gui/widgets/browser/ColumnBrowser.h"
#include "gui/browser/GrooveBrowserBridge.h"
#include "rhythmsearch/Knockseek.h"
#include "foundation/Log.h"
#include "gui/browser/MidiDragRect.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "gui/song/MidiDrumRect.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/browser/VerticalDivider.h"
#include "gui/browser/WebshopPopup.h"

using namespace VSTGUI;

namespace {

// The pieces of a '/' separated path.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound is inclusive because start can equal the size after a trailing slash; find and
    // substr accept that position, and the empty last part ends the loop.
    while (start <= path.size())
    {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty parts are dropped, so "/Rock//Fills/" gives "Rock" and "Fills", and an empty path
        // gives an empty list.
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Joining and splitting again, rather than copying the entries, divides an entry that itself holds
// a '/' and drops empty ones.
std::vector<std::string> partsOf(const StringList& list)
{
    return splitPath(list.join('/'));
}

// A right click is the right button alone, or the left button with kApple held. Left and right
// together count as neither, and a double click is judged like a single one.
bool isRightClick(CButtonState buttons)
{
    const CButtonState plain = buttons & ~kDoubleClick;
    return (plain & (kLButton | kRButton | kMButton)) == kRButton
           || ((plain & kLButton) && (plain & kApple) && !(plain & kRButton));
}

}  // namespace

// --- controls ------------------------------------------------------------------------------------------

void SQLiteMidiBrowserView::valueChanged(CControl* control)
{
    const int32_t tag = control->getTag();
    // Most cases act on a nonzero value alone, so a button that also reports its return to 0 does
    // not run its command a second time.
    const bool pressed = control->getValue() != 0.f;
    switch (tag)
    {
    case kClearAllTag:
        if (pressed && provider->isDatabaseAvailable())
        {
            // The running search is cancelled before the reset, so that it does not go on working
            // for filters that are about to be cleared.
            provider->cancelKnockseekSearch(false);
            provider->resetResultsAndRequery(true);
        }
        break;
    case kExcludeMenuTag: dataSource->onExcludeMenuChoice(); break;
    // Where the menu gives no choice the handler still runs, with kNoMenuId as the id. The two
    // column menus below skip their call instead.
    case kResultMenuTag: onResultMenu(chosenMenuId(control).value_or(kNoMenuId)); break;
    case kSearchOptionsTag:
        if (pressed)
        {
            dataSource->setResultInsertPosition(2);
            popupSearchOptionsMenu();
            // The button is put back by hand once the menu call returns. setValue does not call
            // valueChanged, so this does not re-enter the switch, and invalid is needed to get the
            // new state drawn.
            control->setValue(0.f);
            control->invalid();
        }
        break;
    case kFilterColumnsMenuTag:
        if (const auto id = chosenMenuId(control))
            dataSource->onFilterColumnsMenuChoice(*id);
        break;
    case kResultColumnsMenuTag:
        if (const auto id = chosenMenuId(control))
            dataSource->onResultColumnsMenuChoice(*id);
        break;
    case kHistoryBackTag:
        if (pressed)
            provider->historyBack();
        break;
    case kHistoryForwardTag:
        if (pressed)
            provider->historyForward();
        break;
    case kKnockseekTag:
        if (pressed)
        {
            Knockseek* recorder = provider->getKnockseek();
            // A press while tapping is under way changes nothing, so the taps recorded so far are
            // not started over.
            if (recorder != nullptr && !recorder->isTapping())
                recorder->startTapping();
        }
        break;
    case kPasteMenuTag: pasteFromClipboard(chosenMenuId(control).value_or(kNoMenuId)); break;
    case kDropZoneMenuTag: onDropZoneMenu(chosenMenuId(control).value_or(kNoMenuId)); break;
    case kDropZonePlayTag:
        // Play is a toggle with three outcomes: switched off it stops the preview, switched on
        // without notes it springs back to off, and otherwise the preview starts.
        if (!pressed)
        {
            bridge->stopPatternPreview();
        }
        else if (!patternHasEvents())
        {
            control->setValue(0.f);
            control->invalid();
        }
        else
        {
            // A fresh copy of the loop also resets the block's end and its play cursor.
            MidiContainer* current = pattern();
            // patternHasEvents was true to get here, so both the container and its loop exist and
            // need no further test.
            MidiLoop* loop = current->getLoop();
            std::unique_ptr<MidiLoop> copy = loop->copyRange(0.0, loop->getRoundedLength());
            // The copy is finished before the container's loop is replaced, because loop points to
            // the one being replaced. release gives up ownership here, and from then on the
            // container holds the copy.
            current->setMidiLoop(copy.release());
            bridge->startPatternPreview();
        }
        break;
    case kDropZoneClearTag:
        if (pressed)
            dropKnockseekPattern();
        break;
    case kDividerTag:
        // The tag alone does not prove the type, so a control that is no VerticalDivider is
        // ignored.
        if (auto* bar = dynamic_cast<VerticalDivider*>(control))
            provider->setBrowserHeight(bar->getPosition());
        break;
    case kOnlineTag: provider->setOnlineSearchMode(control->getValue() > 0.5f); break;
    case kReopenTag:
        if (pressed)
            reopenDatabases();
        break;
    case kCancelImportTag:
        if (pressed && provider->isUserMidiThreadRunning())
        {
            // The cancel is only requested here. The button is hidden at once so that it can't be
            // pressed again, while updateImportStatus goes on showing the progress until the
            // import thread has ended.
            provider->cancelUserMidiImport();
            control->invalid();
            control->setVisible(false);
        }
        break;
    case kOriginalTempoTag:
        bridge->setOriginalTempoPreview(control->getValue() > 0.f);
        updateInfoText();
        break;
    case kTempoFactorTag:
        if (pressed)
        {
            CFrame* frame = getFrame();
            // Ctrl with the click resets the factor directly instead of opening the menu. Without
            // a frame the key state can't be read and the menu is opened.
            const bool ctrl = frame != nullptr && (frame->getCurrentMouseButtons() & kControl);
            if (ctrl)
                bridge->resetTempoFactor();
            else
                bridge->openTempoFactorMenu();
            control->setValue(0.f);
            control->invalid();
            updateTempoFactorImage();
            updateInfoText();
        }
        break;
    case kVelocityTag:
    {
        // Maps the slider's 0 to 1 onto -127 to 127, with 0.5 as no change. The cast drops the
        // fraction: 0.75 gives 63.5 and so 63.
        const int velocity = static_cast<int>(control->getValue() * 254.f - 127.f);
        // The slider is set back to the whole step that was taken, so that it shows the value in
        // use: 63 puts it at 190 / 254, about 0.748.
        control->setValue(static_cast<float>(velocity + 127) / 254.f);
        control->invalid();
        bridge->setPreviewVelocity(velocity);
        updateInfoText();
        break;
    }
    case kResetPreviewTag:
        if (pressed)
        {
            bridge->setPreviewVelocity(0);
            bridge->resetTempoFactor();
            bridge->setOriginalTempoPreview(false);
            // Setting the controls' values does not send valueChanged, so the bridge calls above
            // have to do the real reset and these lines only bring the display into line.
            originalTempoButton->setValue(0.f);
            originalTempoButton->invalid();
            // Read back from the bridge rather than assumed, so the slider shows what is really in
            // force; a velocity of 0 puts it at 127 / 254, the middle.
            velocitySlider->setValue(static_cast<float>(bridge->getPreviewVelocity() + 127) / 254.f);
            velocitySlider->invalid();
            updateTempoFactorImage();
            updateInfoText();
        }
        break;
    default: break;
    }
}

// --- the result context menu ------------------------------------------------------------------------------

void SQLiteMidiBrowserView::onResultMenu(int32_t id)
{
    switch (id)
    {
    case kSearchWithTags:
    {
        // The row is checked against the current results before it is used as an index; no
        // selection, or a row beyond the end, leaves the search as it is.
        const int row = provider->getSelectedRow();
        const std::vector<MidiEntityInfo>& rows = provider->getResults();
        if (row < 0 || row >= static_cast<int>(rows.size()))
            return;
        const std::string path = bridge->getGrooveKey(row);
        int minimum = 0, maximum = 0;
        if (!progresstext::tagSearchTempoRange(rows[static_cast<size_t>(row)].tempo, minimum, maximum))
        {
            // A tempo that reads as no positive number would give the range
            // 0 to 0 and hide every groove: search without one.
            logDebug("Search with Tags: tempo '%s' of the groove gives no tempo range\n",
                     rows[static_cast<size_t>(row)].tempo.c_str());
            // Cleared again because the failed call may have written to them; the search then gets
            // 0 and 0 as its tempo limits.
            minimum = maximum = 0;
        }
        provider->searchWithTagsOf(path, provider->getPreviewLoop(), minimum, maximum);
        break;
    }
    case kSearchWithKnockseek:
        // In this and the following cases the selection is made first, because the path, name,
        // loop and tempo read afterwards are those of the selected groove.
        provider->selectResult(true);
        provider->cancelKnockseekSearch(false);
        provider->searchKnockseekWithSelection();
        break;
    case kShowInBrowser:
    {
        provider->selectResult(true);
        // The provider's path is translated by the bridge before it is split, since the file
        // browser wants its own form of the path. The Songwright case below splits the provider's
        // path untranslated.
        const std::string path = bridge->toBrowserPath(provider->getSelectedPath());
        bridge->showInFileBrowser(splitPath(path), "", false);
        break;
    }
    case kUseWithSongwright:
        provider->selectResult(true);
        bridge->useWithSongwright(provider->getPreviewLoop(), provider->getPreviewTempo(),
                                  splitPath(provider->getSelectedPath()), provider->getSelectedName(), true);
        break;
    case kCopy:
    {
        provider->selectResult(true);
        const MidiLoop* loop = provider->getPreviewLoop();
        // A selected groove may have no preview loop; the clipboard then keeps what it held.
        if (loop == nullptr)
            return;
        // The velocity change below goes into a copy, so the provider's preview loop keeps its own
        // velocities and a second copy does not add the offset twice.
        std::unique_ptr<MidiLoop> copy = loop->copyRange(0.0, loop->getRoundedLength());
        // The clipboard gets the groove as it is previewed: the slider's offset is applied to the
        // notes, with 0 and 127 given as the limits.
        copy->offsetVelocities(bridge->getPreviewVelocity(), 0, 127);
        StringList parts;
        parts.split(provider->getSelectedPath(), '/');
        std::unique_ptr<MidiDrumContainer> block(makeBlockOf(*copy, parts));
        block->Name.clear();
        // The block is destroyed at the end of this case, so the bridge has to take over what it
        // needs during the call and must not keep the reference.
        bridge->copyToClipboard(*block);
        break;
    }
    case kAddToUserMidi:
        provider->selectResult(true);
        // The flag is set for exactly the length of the call. An early return added between the
        // two lines would leave the helper believing that an add is still in progress.
        dataSource->setAddInProgress(true);
        bridge->addSelectionToUserMidi();
        dataSource->setAddInProgress(false);
        break;
    case kEditTags: bridge->editTagsOfSelection(); break;
    case kRemoveFromDatabase:
        // The removal is tied to the conveniences switch here as well, so choosing the entry
        // without it does nothing.
        if (bridge->isConveniencesEnabled())
            bridge->removeSelectionFromDatabase();
        break;
    default: break;
    }
}

// Builds a block around two separate copies of the loop, one to play and one as the groove, so the
// passed loop stays the caller's. The returned block belongs to the caller; both callers put it
// into a unique_ptr at once.
MidiDrumContainer* SQLiteMidiBrowserView::makeBlockOf(const MidiLoop& loop, const StringList& pathParts)
{
    auto* playing = new MidiLoop(loop.numerator, loop.denominator, 24, 8);
    playing->copyFrom(loop);
    auto* groove = new MidiLoop(loop.numerator, loop.denominator, 24, 8);
    groove->copyFrom(loop);
    auto* block = new MidiDrumContainer(bridge->getBlockListener(), playing, groove, bridge->getPieceVendor());
    // The block ends at the loop's rounded length; a caller that wants another range or a name
    // sets it on the result, as the drop zone's copy does.
    block->EndTime = loop.getRoundedLength();
    block->setBrowserPathParts(pathParts);
    // Rebuilt last, after the end and the path are in place; code that changes the range later has
    // to rebuild again.
    block->rebuildLoop();
    return block;
}

// --- the drop zone -----------------------------------------------------------------------------------------

MidiContainer* SQLiteMidiBrowserView::pattern() const
{
    MidiContainer* current = provider->getKnockseekPattern();
    // A container without a loop counts as no pattern, so callers that get a pointer may use
    // getLoop without a test of their own.
    return current != nullptr && current->getLoop() != nullptr ? current : nullptr;
}

// Not the same as having a pattern: one with an empty loop exists, but has nothing to play, and
// the zone then shows the empty label.
bool SQLiteMidiBrowserView::patternHasEvents() const
{
    MidiContainer* current = pattern();
    return current != nullptr && !current->getLoop()->events.empty();
}

// The length in beats used for drawing, seeking and the playhead. A container without a positive
// length falls back on its loop's rounded length, and no pattern gives 0, so callers must guard
// their divisions.
double SQLiteMidiBrowserView::patternLength() const
{
    MidiContainer* current = pattern();
    if (current == nullptr)
        return 0.0;
    const double length = current->getLength();
    return length > 0.0 ? length : current->getLoop()->getRoundedLength();
}

// Draws the pattern from a private copy, so the view does not depend on the provider's container,
// which can be replaced at any time. The first call creates the view; later calls give the same
// view a new copy.
void SQLiteMidiBrowserView::refreshPatternBlock()
{
    MidiContainer* current = pattern();
    if (current == nullptr)
        return;
    const MidiLoop& loop = *current->getLoop();
    auto* playing = new MidiLoop(loop.numerator, loop.denominator, 24, 8);
    playing->copyFrom(loop);
    auto* groove = new MidiLoop(loop.numerator, loop.denominator, 24, 8);
    groove->copyFrom(loop);
    DrumBlockPtr copy(new MidiDrumContainer(bridge->getBlockListener(), playing, groove, bridge->getPieceVendor()));
    const double length = patternLength();
    // The visible part starts at 0 in the block area.
    copy->StartTime = current->StartTime;
    copy->EndTime = current->StartTime + length;
    // A pattern that starts at beat 4 and is 8 long runs from 4 to 12 in the copy, and the offset
    // of -4 brings its start back to 0.
    copy->Offset = -current->StartTime;
    copy->Name = current->Name;
    if (patternBlock == nullptr)
    {
        CBitmap* bar = image("dropzone_block.png");
        // The scale makes a pattern of any length fill the same width: 8 beats get half the pixels
        // per beat that 4 beats get. A length of 0 would divide by zero and takes a scale of 1
        // instead.
        patternBlock = new MidiDrumRect(copy.get(), length > 0.0 ? kPatternBlockWidth / length : 1.0, 0,
                                        blockArea->getViewSize().getHeight(), bar, bar, &images);
        patternBlock->setMargins(4, MidiDrumRect::kTopMargin, 4, MidiDrumRect::kBottomMargin);
        patternBlock->dotAlpha = 255;
        patternBlock->showPropertiesButton = false;
        patternBlock->showPartType = false;
        patternBlock->showCutMarks = false;
        patternBlock->showTransformLabel = false;
        patternBlock->setNoteImages(&blobBitmaps);
        // The block is only a picture of the pattern, so it must not catch mouse presses meant for
        // the drop zone.
        patternBlock->setMouseEnabled(false);
        // Inserted before the playhead in the view order, so that the playhead is drawn on top of
        // the notes.
        blockArea->addView(patternBlock, playhead);
    }
    else
    {
        // The view keeps a plain pointer, so it has to be moved to the new container while the
        // previous one still exists.
        patternBlock->attachContainer(copy.get());
    }
    // This takes over the new copy and lets go of the previous one. Done before attachContainer,
    // it would leave the view pointing to a container that is gone.
    patternCopy = std::move(copy);
    // Set on every refresh, because a view that already existed still has the scale of the pattern
    // before.
    patternBlock->setPixelsPerBeat(length > 0.0 ? kPatternBlockWidth / length : 1.0);
    patternBlock->update(false);
    patternBlock->redraw();
}

// Brings the whole zone into line with the provider's pattern. With show set but no pattern,
// everything is hidden just as with show off, so callers need not test for a pattern first.
void SQLiteMidiBrowserView::updateKnockseekDropZone(bool show)
{
    const bool exists = pattern() != nullptr;
    if (show && exists)
    {
        provider->showResultColumnById(-1, -1);
        // Has to come before blockShown is worked out, since the first refresh is what creates
        // patternBlock.
        refreshPatternBlock();
        dropHover->setVisible(false);
        dropDragging->setVisible(false);
    }
    else
    {
        provider->hideResultColumnById(-1);
    }
    const bool blockShown = patternBlock != nullptr && show && exists;
    if (patternBlock != nullptr)
    {
        // Marked for redraw while still visible, so that the area is repainted when the block goes
        // away.
        patternBlock->invalid();
        patternBlock->setVisible(blockShown);
    }
    emptyPatternLabel->setVisible(show && exists && !patternHasEvents());
    dragRect->setVisible(blockShown);
    dropZoneClear->setVisible(blockShown);
    dropZonePlay->setVisible(blockShown);
    filterBar->invalid();
    // Showing or hiding the column changes the browser's layout. The step is left out as long as
    // the helper or the browser does not exist.
    if (dataSource != nullptr && resultBrowser != nullptr)
        resultBrowser->layout(true);
}

void SQLiteMidiBrowserView::refreshDropZoneLabels()
{
    // A drag over the panel hides this label, so it is worked out afresh here from the pattern
    // itself.
    emptyPatternLabel->setVisible(pattern() != nullptr && !patternHasEvents());
    if (dropHover->isVisible())
        dropHover->setVisible(false);
    invalid();
}

// Clears only the picture for a drag outside the zone; the hover picture is hidden by
// refreshDropZoneLabels.
void SQLiteMidiBrowserView::hideDropZoneDragHighlight()
{
    if (dropDragging->isVisible())
    {
        dropDragging->invalid();
        dropDragging->setVisible(false);
    }
}

// Takes a point in frame coordinates. The dragging picture's rectangle stands for the zone, and it
// is used whether or not the picture is visible.
bool SQLiteMidiBrowserView::isOverDropZone(const CPoint& where)
{
    CPoint local = where;
    dropDragging->frameToLocal(local);
    return dropDragging->getViewSize().pointInside(local);
}

// Follows a drag and shows one of two pictures, hover inside the zone and dragging outside it.
// Outside, nothing is switched again once the dragging picture is up.
void SQLiteMidiBrowserView::updateDropZoneDragHighlight(const CPoint& where)
{
    if (isOverDropZone(where))
    {
        emptyPatternLabel->setVisible(false);
        dropDragging->setVisible(false);
        dropHover->setVisible(true);
    }
    else if (!dropDragging->isVisible())
    {
        emptyPatternLabel->setVisible(false);
        dropHover->setVisible(false);
        dropDragging->setVisible(true);
    }
    filterBar->invalid();
}

// Only the display follows here. Setting the button's value does not reach valueChanged, so the
// preview is neither started nor stopped by it.
void SQLiteMidiBrowserView::setDropZonePlaying(bool on)
{
    playhead->setVisible(on);
    dropZonePlay->setValue(on ? 1.f : 0.f);
    playhead->invalid();
    dropZonePlay->invalid();
}

void SQLiteMidiBrowserView::setDropZonePlayPosition(double beats)
{
    const double length = patternLength();
    // Beat 6 of 8 gives 0.75; a position past the end stays at 1, and without a length the
    // playhead rests at 0.
    const double fraction = length > 0.0 ? std::clamp(beats / length, 0.0, 1.0) : 0.0;
    playhead->setValue(static_cast<float>(fraction));
    playhead->invalid();
}

void SQLiteMidiBrowserView::resetDropZonePlayer()
{
    playhead->setVisible(false);
    dropZonePlay->setValue(0.f);
    playhead->invalid();
    dropZonePlay->invalid();
}

CMouseEventResult SQLiteMidiBrowserView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (isRightClick(buttons))
    {
        // Converted in a copy, because the base class below still needs the point in the panel's
        // own coordinates.
        CPoint inBar = where;
        localToFrame(inBar);
        if (isOverDropZone(inBar))
        {
            popupDropZoneMenu(inBar);
            // The menu has taken the click, so no move or release is wanted for it. A right click
            // outside the zone goes on to the child views.
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    return CViewContainer::onMouseDown(where, buttons);
}

// The point must be in frame coordinates, as in onMouseDown, since it is passed on to the menu
// unchanged. A press that is no right click starts a drag, provided there is a pattern.
void SQLiteMidiBrowserView::onDropZoneMouseDown(const CPoint& where, const CButtonState& buttons)
{
    if (isRightClick(buttons))
    {
        popupDropZoneMenu(where);
        return;
    }
    if (MidiContainer* current = pattern())
        bridge->startPatternDrag(*current);
}

void SQLiteMidiBrowserView::endDropZoneDrag()
{
    dragRect->setDragging(false);
}

void SQLiteMidiBrowserView::seekDropZonePreview(const CPoint& where)
{
    // In the space of the block's own rectangle.
    CView* reference = patternBlock != nullptr ? static_cast<CView*>(patternBlock) : blockArea;
    CPoint local = where;
    reference->frameToLocal(local);
    const CRect block = reference->getViewSize();
    // The pattern spans kPatternBlockWidth pixels; the block itself reaches
    // one pixel past the pattern's end.
    const double x = std::clamp(static_cast<double>(local.x - block.left), 0.0, kPatternBlockWidth);
    // A click in the middle of the block with a pattern of 8 beats seeks to beat 4. The clamp
    // above keeps clicks beside the block at the start or the end.
    bridge->setPreviewPlayPosition(x / kPatternBlockWidth * patternLength());
}

void SQLiteMidiBrowserView::popupDropZoneMenu(const CPoint& where)
{
    std::vector<std::pair<int32_t, std::string>> pieces;
    if (PieceVendor* vendor = bridge->getPieceVendor())
    {
        for (size_t i = 0; i < vendor->pieceCount(); ++i)
            if (PieceParser* piece = vendor->getPiece(static_cast<int64_t>(i)))
                pieces.emplace_back(static_cast<int32_t>(i), piece->name());
    }
    // Opened even with no pieces, because the menu has entries that do not depend on a kit.
    openDropZoneMenu(where, pieces);
}

void SQLiteMidiBrowserView::onDropZoneMenu(int32_t id)
{
    MidiContainer* current = pattern();
    switch (id)
    {
    case kDropZoneCopy:
    {
        if (current == nullptr)
            return;
        auto* playing = new MidiLoop(4, 4, 24, 8);
        auto* groove = new MidiLoop(4, 4, 24, 8);
        std::unique_ptr<MidiDrumContainer> block(
            new MidiDrumContainer(bridge->getBlockListener(), playing, groove, bridge->getPieceVendor()));
        std::unique_ptr<MidiDrumContainer> source(makeBlockOf(*current->getLoop(), current->browserPathParts));
        source->Name = current->Name;
        source->StartTime = current->StartTime;
        source->EndTime = current->EndTime > current->StartTime ? current->EndTime : source->EndTime;
        // The contents are assigned to a block of its own, whose loop is then rebuilt; the 4/4
        // loops it was created with are only a start.
        block->assignFrom(*source);
        block->rebuildLoop();
        bridge->copyToClipboard(*block);
        break;
    }
    case kDropZoneSongwright:
        // A pattern brings no preview tempo of its own as a result does, so -1.0 is passed in its
        // place.
        if (current != nullptr)
            bridge->useWithSongwright(current->getLoop(), -1.0, partsOf(current->browserPathParts), current->Name,
                                      true);
        break;
    case kDropZoneRemove:
        // The preview is stopped while the pattern it plays is still there.
        if (bridge->isPatternPreviewPlaying())
            bridge->stopPatternPreview();
        dropKnockseekPattern();
        break;
    default: break;
    }
}

// The pattern is one of the search's filters: without it the badge counts
// one fewer and the results are searched again under the other filters.
void SQLiteMidiBrowserView::dropKnockseekPattern()
{
    // Has to come first: the drop zone update asks pattern() what to show, and the new query must
    // run without this filter.
    provider->setKnockseekPattern(nullptr);
    updateKnockseekDropZone(false);
    provider->resetResultsAndRequery(true);
}

// Turns the clipboard's groove, or one kit piece of it, into a new pattern and searches with it. A
// negative index means the whole groove. The clipboard block itself is not changed.
void SQLiteMidiBrowserView::pasteFromClipboard(int32_t pieceIndex)
{
    MidiDrumContainer* clip = bridge->getClipboardBlock();
    // An empty clipboard, or a block without a loop, leaves the present pattern and results alone.
    if (clip == nullptr || clip->getLoop() == nullptr)
        return;
    PieceVendor* vendor = bridge->getPieceVendor();
    const PieceParser* piece = nullptr;
    if (pieceIndex >= 0)
    {
        // An index the piece list does not hold pastes the whole groove.
        if (vendor != nullptr && static_cast<size_t>(pieceIndex) < vendor->pieceCount())
            piece = vendor->getPiece(pieceIndex);
        if (piece == nullptr)
            logError("Paste: kit piece %d is not in the piece list; the whole groove is pasted\n", pieceIndex);
    }
    const double end = clip->EndTime > clip->StartTime ? clip->EndTime : clip->getLoop()->getRoundedLength();
    // Only the block's visible range is taken: one that runs from beat 4 to 12 contributes those 8
    // beats.
    std::unique_ptr<MidiLoop> cut = clip->getLoop()->copyRange(clip->StartTime, end);
    double length = cut->getRoundedLength();
    if (piece != nullptr)
    {
        // Only that piece comes from the clipboard; the pattern keeps the others.
        piece->filterLoop(*cut, -1);
        if (MidiContainer* current = pattern())
        {
            // The present pattern is copied before the piece is taken out, so it stays whole until
            // the search below receives the new one.
            MidiLoop rest(current->getLoop()->numerator, current->getLoop()->denominator, 24, 8);
            rest.copyFrom(*current->getLoop());
            piece->removeFromLoop(rest, 0.0, -1.0);
            cut->mergeFrom(rest);
            // The longer of the two counts: a pasted bar of 4 beats over a kept pattern of 8 gives
            // 8, so the kept notes are not cut off.
            length = std::max(length, rest.getRoundedLength());
        }
    }
    auto* groove = new MidiLoop(cut->numerator, cut->denominator, 24, 8);
    groove->copyFrom(*cut);
    auto* playing = new MidiLoop(cut->numerator, cut->denominator, 24, 8);
    playing->copyFrom(*cut);
    std::unique_ptr<MidiDrumContainer> block(
        new MidiDrumContainer(bridge->getBlockListener(), playing, groove, vendor));
    block->EndTime = length;
    block->Name = clip->Name;
    block->browserPathParts = clip->browserPathParts;
    if (piece != nullptr)
        block->setAccentsOn(false);
    // Runs after the end, the path and the accents are set, so the rebuilt loop takes them into
    // account.
    block->rebuildLoop();
    // The block is still owned here and is freed on return, so the provider has to copy what it
    // keeps during this call.
    provider->startKnockseekSearch(block.get(), true, true);
}
