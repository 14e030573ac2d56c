// The leading-instrument and accent signs over the kit: where they stand at
// a piece, which piece lies under a point, and what pressing, dragging and
// dropping a sign changes in the selected song blocks (one undo step from
// the press to the drop).
#include <cmath>
#include <limits>

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/song/DrumSongTrackView.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/EditorBase.h"
#include "gui/editor/main/EditorChangers.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/SongAreaViews.h"
#include "sampler/PadView.h"
#include "kit/PadEntry.h"
#include "gui/editor/popups/SmallEditorViews.h"

using namespace VSTGUI;

// Gives the sign's rectangle in the coordinates of the piece rectangle passed in. With sign
// coordinates the place is counted from the piece's top left corner and corrected by the anchor;
// without them the sign is centred across the piece, the accent below its top edge and the leading
// sign above it. Only the place is computed: the size is the sign's own, with the width cut to
// whole pixels.
CRect KitPieces::signRect(const CRect& piece, const CRect& sign, const CPoint& anchor, bool accent, bool hasFirst,
                          const CPoint& first, bool hasSecond, const CPoint& second)
{
    const int32_t width = int32_t(sign.getWidth());
    const int32_t half = width / 2;
    CPoint at;
    if (hasFirst) {
        const CPoint& place = accent && hasSecond ? second : first;
        // The half width is taken off twice, not the width once, and for odd widths this differs:
        // a sign 31 wide has a half of 15, so 30 is subtracted.
        at.x = piece.left + place.x + anchor.x - half - half;
        at.y = piece.top + place.y - anchor.y;
        // Both signs share the one coordinate here, so the accent sign is moved by
        // kAccentSecondRow to keep it from standing exactly on the leading sign.
        if (accent && !hasSecond)
            at.y += kAccentSecondRow;
    } else {
        // The sum of the edges is cut to an integer before halving, so the place stays on whole
        // pixels. A piece from 100 to 161 has its centre at 130, and a sign 31 wide starts at 115.
        at.x = int32_t(piece.left + piece.right) / 2 - half;
        at.y = piece.top + (accent ? kAccentBelow : -kLeadingAbove);
    }
    return CRect(at.x, at.y, at.x + width, at.y + sign.getHeight());
}

// The offset from drums page to chooser coordinates. Added to a piece's rectangle it gives the
// place for a sign; subtracted from a mouse point it leads back to the piece views, as dragging
// and dropping do.
CPoint KitPieces::kitOrigin() const
{
    CViewContainer* page = drumsPage();
    if (!page || !views.drumChooser)
        return CPoint();
    // While Edit Play Style is open the piece views stand in the chooser itself.
    if (window.kitLayout && !window.kitLayout->pads().empty() && window.kitLayout->pads().front()
        && views.drumChooser->isChild(window.kitLayout->pads().front()))
        return CPoint();
    // With the page at (10, 60) and the chooser at (0, 40) the offset is (10, 20), so a piece at
    // (5, 5) on the page lies at (15, 25) in the chooser.
    return page->getViewSize().getTopLeft() - views.drumChooser->getViewSize().getTopLeft();
}

// Moves a sign to a piece without touching the song blocks or the remembered pieces; moveSignTo
// does that part. A null sign means the accent sign if it is in hand and the leading sign
// otherwise. A negative piece or an empty kit layout leaves the sign as it is.
void KitPieces::showBlockSign(int32_t piece, bool animate, LeadingInstrumentSign* sign)
{
    if (piece < 0 || !window.kitLayout || window.kitLayout->pads().empty())
        return;
    if (!sign)
        sign = views.accentSign && views.accentSign->isInHand() ? views.accentSign : views.leadingSign;
    if (!sign)
        return;
    sign->setVisible(true);
    sign->invalid();
    const auto& pads = window.kitLayout->pads();
    // The list may hold null entries and the piece may lie past its end. Both give no view, and
    // the sign is hidden instead of staying over the wrong piece.
    CDrumPad* view = size_t(piece) < pads.size() ? pads[size_t(piece)] : nullptr;
    if (!view) {
        sign->setVisible(false);
        return;
    }
    const bool accent = sign == views.accentSign;
    CRect pieceRect = view->getViewSize();
    pieceRect.offset(kitOrigin().x, kitOrigin().y);
    const CRect target = signRect(pieceRect, sign->getViewSize(), sign->getAnchor(), accent, view->hasSignCoords(),
                                  view->signCoords(), view->hasSignCoords2(), view->signCoords2());
    // The glide needs the frame's animator. Without a frame the sign jumps to its target even when
    // animation was asked for.
    if (animate && window.songEditor.getFrame()) {
        window.songEditor.getFrame()->getAnimator()->addAnimation(
            sign, accent ? "Accent Sign Animation" : "Leading Sign Animation", new Animation::ViewSizeAnimation(target),
            new Animation::LinearTimingFunction(kSignMoveTime));
    } else {
        // Marked before and after the move, so that both the area it leaves and the one it enters
        // are redrawn.
        sign->invalid();
        sign->setViewSize(target);
        sign->setMouseableArea(target);
        sign->invalid();
    }
}

// Expects the point in the coordinates of the piece views, which is why callers take kitOrigin off
// first. A pad directly hit in the chooser wins; otherwise the pad with the nearest centre is
// taken, however far away it is. So a sign dragged outside the kit still finds a piece.
int32_t KitPieces::findPieceAt(const CPoint& where) const
{
    if (!window.kitLayout)
        return -1;
    // Null entries are dropped, so an index in this list is not a piece index. The results go back
    // through pieceOfView for that reason.
    std::vector<CDrumPad*> pads;
    for (CDrumPad* pad : window.kitLayout->pads())
        if (pad)
            pads.push_back(pad);
    if (pads.empty())
        return -1;
    // A kit pad the chooser holds at the point (the piece views stand in it
    // while the play style is edited).
    if (views.drumChooser)
        if (CView* hit = views.drumChooser->findPadAt(where))
            for (CDrumPad* view : pads)
                if (view == hit)
                    return pieceOfView(view);
    const CDrumPad* nearest = pads.front();
    double best = std::numeric_limits<double>::max();
    for (const CDrumPad* view : pads) {
        const CRect r = view->getViewSize();
        const double dx = double(where.x - (r.left + int32_t(r.getWidth()) / 2));
        const double dy = double(where.y - (r.top + int32_t(r.getHeight()) / 2));
        // For a point at (90, 50) and centres at (50, 50) and (150, 50) the distances are 40 and
        // 60, and the first pad is taken. On equal distances the earlier pad stays, since only a
        // smaller one replaces it.
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
            best = distance;
            nearest = view;
        }
    }
    return pieceOfView(nearest);
}

LeadingInstrumentSign* KitPieces::signInHand() const
{
    if (views.accentSign && views.accentSign->isInHand())
        return views.accentSign;
    if (views.leadingSign && views.leadingSign->isInHand())
        return views.leadingSign;
    return nullptr;
}

// Prepares what the drag relies on: the blocks' state to start each move from, the undo step, and
// a kit with no piece left selected from before.
void KitPieces::onBlockSignPressed(LeadingInstrumentSign* sign, const CPoint&)
{
    const bool accent = sign == views.accentSign;
    auto* track = dynamic_cast<DrumSongTrackView*>(window.songArea.songTrackView);
    if (track) {
        // moveSignTo restores this snapshot on each move of the leading sign, so it has to be
        // taken before the first replacement.
        track->snapshotSelection();
        track->recordUndoForSelectedBlocks(accent ? kUndoOpeningHit : kUndoPowerHand,
                                           accent ? kOpeningHitUndo : kPowerHandUndo);
    }
    const int32_t current = accent ? accentPiece : leadingPiece;
    if (views.drumChooser)
        views.drumChooser->bringToFront(sign);
    // onBlockSignDragged passes over a piece that is already selected, so an old selection would
    // make the drag ignore that piece.
    for (int32_t piece = 0; piece < pieceTotal(); ++piece)
        if (CDrumPad* view = views.getPieceView(piece); view && view->isSelected())
            view->setSelected(false);
    if (current >= 0 && current < pieceTotal() && views.instrumentMenu) {
        checkInstrumentEntryAlone(current, true);
        applyInstrumentMenuSelection();
    }
}

// The note comes from the piece's first articulation. If that has no pad view, neither the blocks
// nor the remembered piece change. Without a drum track the remembered piece is still updated, so
// the sign has a place to return to.
void KitPieces::moveSignTo(LeadingInstrumentSign* sign, int32_t piece)
{
    const Record record = currentRecord(piece);
    if (record.articulations.empty() || !record.articulations.front() || !record.articulations.front()->view)
        return;
    const PadEntry& first = *record.articulations.front();
    const int32_t note = first.view->key();
    auto* track = dynamic_cast<DrumSongTrackView*>(window.songArea.songTrackView);
    if (sign == views.accentSign) {
        // Setting the accent note overwrites the one from the previous move, so no snapshot is
        // needed here as it is for the leading sign.
        if (track)
            track->setAccentNoteOfSelection(note);
        accentPiece = piece;
    } else {
        leadingPiece = piece;
        if (track) {
            // Every move starts again from the blocks as they were at the press.
            track->restoreSnapshot(-1);
            track->replaceNoteInSelection(note, 0, false, first.articulation);
        }
    }
}

void KitPieces::onBlockSignDragged(LeadingInstrumentSign* sign, const CPoint& where)
{
    const int32_t piece = findPieceAt(where - kitOrigin());
    // The hold starts with the first drag call during which neither sign has a drag target.
    // serveSignHold measures the time from there.
    if (!signHoldStarted && !(views.leadingSign && views.leadingSign->hasDragTarget())
        && !(views.accentSign && views.accentSign->hasDragTarget()) && sign && sign->isDragging())
        startSignHold();
    if (piece < 0) {
        setPieceSelection(nullptr, false);
        return;
    }
    CDrumPad* view = views.getPieceView(piece);
    // The mouse sends many moves within one piece. Testing the selection lets the click and the
    // block change happen once on entering a piece, and again only after the sign has been over
    // another one.
    if (view && !view->isSelected()) {
        onKitPieceClicked(piece, 0, kLeftButton, view, false, -1);
        setPieceSelection(view, false);
        checkInstrumentEntryAlone(piece, false);
        moveSignTo(sign, piece);
    }
}

void KitPieces::onBlockSignDropped(LeadingInstrumentSign* sign, const CPoint& where)
{
    // Cleared before the early return, so the hold also ends when there are no positions.
    signHoldStarted = false;
    if (positionCount() <= 0)
        return;
    int32_t piece = findPieceAt(where - kitOrigin());
    // A drop always needs a piece to stand at, so a failed search ends at the first one.
    if (piece < 0)
        piece = 0;
    // This may repeat the last drag move for the same piece. For the leading sign the snapshot is
    // restored first, so the note is not replaced on top of an earlier replacement.
    moveSignTo(sign, piece);
    if (sign == views.accentSign) {
        showBlockSign(piece, false, views.accentSign);
        views.accentSign->setOpeningHit(true);
    } else {
        showBlockSign(piece, false, views.leadingSign);
    }
    checkInstrumentEntryAlone(piece, false);
}

// A press without a drag ends the hold and puts the sign back exactly at the piece remembered for
// it, without a glide.
void KitPieces::onBlockSignClicked(LeadingInstrumentSign* sign)
{
    signHoldStarted = false;
    showBlockSign(sign == views.accentSign ? accentPiece : leadingPiece, false, sign);
}

void KitPieces::startSignHold()
{
    // Dragging calls this repeatedly. Keeping the first start time lets the hold run out; a new
    // one on each move would keep postponing the popup.
    if (signHoldStarted)
        return;
    signHoldStarted = true;
    signHoldTime = window.songEditor.currentTicks();
}

// The popup has two sources: the flag set by a held sign in serveSignHold, and the block editing's
// own popup. Either one counts.
bool KitPieces::isInstrumentPopupVisible() const
{
    return instrumentPopupShown || (*window.blockEdits).isInstrumentPopupVisible();
}

void KitPieces::hideInstrumentPopups()
{
    instrumentPopupShown = false;
    signHoldStarted = false;
    popupPiece = -1;
    // Also puts the signs' menu buttons back.
    (*window.blockEdits).hideInstrumentPopups();
}

void KitPieces::onSignMenuButton(LeadingInstrumentSign* sign, bool)
{
    (*window.blockEdits).scheduleInstrumentPopup();
    const int32_t piece = sign == views.accentSign ? accentPiece : leadingPiece;
    setPieceSelection(views.getPieceView(piece), false);
    if (piece >= 0)
        showInstrumentEntry(piece);
}

void KitPieces::onSignOpeningHit(LeadingInstrumentSign* sign, bool on)
{
    window.changers->stopChangerThreads();
    auto* track = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
    if (!on) {
        // The selected blocks stop playing their opening hit (one undo step).
        if (track)
            track->setAccentsOnSelection(false, true);
        sign->setOpeningHit(false);
    } else {
        // Only a piece with a playable note can open the block.
        int32_t note = -1;
        // The first articulation with a key above 0 gives the note: keys 0, 0 and 38 give 38. If
        // none has one, note stays -1 and the blocks are left alone.
        const Record record = currentRecord(accentPiece);
        for (const PadEntry* entry : record.articulations)
            if (entry && entry->view && entry->view->key() > 0) {
                note = entry->view->key();
                break;
            }
        if (note > 0 && track) {
            track->setAccentsOnSelection(true, true);
            track->setAccentNoteOfSelection(note);
        }
        // The sign shows what really happened: without a playable note or a song track it goes
        // back to off, although it was switched on.
        sign->setOpeningHit(note > 0 && track);
    }
    BlockEditing& edits = (*window.blockEdits);
    edits.selectInstrumentMenuEntry();
    edits.refreshPiecesUsedBySelection();
}
