// The accent sign over the kit while a song block is edited: it stands over
// the piece that plays the block's opening hit (its first accent), or over
// the crash (note 49) when the block's accents are off, and glides there
// while the Edit Play Style panel is shown. A sign held for more than 500 ms
// opens the instrument popup for the first selected piece.
#include "gui/editor/main/KitPieces.h"

#include <algorithm>

#include "gui/editor/main/BlockEditing.h"
#include "midi/Accent.h"
#include "midi/DrumBlockQuery.h"
#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/song/DrumSongTrackView.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/main/KitNoteListener.h"
#include "rhythmsearch/MidiNow.h"
#include "gui/editor/EditorBase.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/SongAreaViews.h"
#include "kit/Position.h"
#include "gui/editor/popups/SmallEditorViews.h"
#include "plugin/KitPositionQueries.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kCrashNote = 49;

}  // namespace

// The two references are reset before anything else, so a caller can read them after any return.
// They are filled only when the piece comes from the block's own first accent; the crash and the
// substitute cymbal leave them at 0 and false. The answer is -1 without a kit, for an accent note
// the kit can't place, or when no piece plays the crash note.
int32_t KitPieces::accentInstrumentOf(const DrumBlockQuery* block, int32_t& articulation, bool& openingHit) const
{
    articulation = 0;
    openingHit = false;
    const KitPositionQueries* kit = window.kitPositions;
    if (!kit)
        return -1;
    // The order of the tests matters: a null block stops the chain before playsAccents, and an
    // empty accent list stops it before front(), which is undefined on an empty vector.
    const Accent* first =
        block && block->playsAccents() && !block->getAccents().empty() ? &block->getAccents().front() : nullptr;
    // An accent whose note is 0 or less counts as no accent and falls through to the crash. A note
    // above 0 stays in this branch, so one the kit can't place ends in -1 and not at the crash.
    if (first && first->note > 0) {
        int32_t pad = -1, position = -1;
        kit->drumOfKey(first->note, &pad, &position);
        const Position* found = position >= 0 ? kit->kitPositionAt(position) : nullptr;
        // The pad is checked against this position's own entries, because the caller uses it as an
        // articulation index. With 3 entries, pads 0 to 2 pass and 3 is refused.
        if (found && position < positionCount() && pad >= 0 && size_t(pad) < found->padEntries.size()) {
            articulation = pad;
            openingHit = true;
            return position;
        }
        return -1;
    }
    const int32_t crash = songBlockListener().instrumentOfNote(kCrashNote);
    const CDrumPad* crashView = crash >= 0 ? views.getPieceView(crash) : nullptr;
    // A crash that isn't found has no view, so the search below is skipped and -1 is returned.
    if (crashView && crashView->isBlackened()) {
        // The crash sits out: the first playing piece with a cymbal's name.
        for (int32_t piece = 0; piece < positionCount(); ++piece) {
            const CDrumPad* view = views.getPieceView(piece);
            const Position* position = kit->kitPositionAt(piece);
            if (view && !view->isBlackened() && position && isCymbalPieceName(position->shownText()))
                return piece;
        }
    }
    // Reached with a blackened crash too, when no other cymbal is playing: the sign then stands
    // over the crash all the same.
    return crash;
}

// Hiding goes through here as well: with show false the placing is skipped, and accentPiece, the
// sign's place and its opening-hit state keep their last values.
void KitPieces::placeAccentSign(bool show)
{
    if (!views.accentSign)
        return;
    bool openingHit = false;
    if (show) {
        if (views.drumChooser)
            views.drumChooser->bringToFront(views.accentSign);
        // Another kind of track view makes this cast null. The block is then null too, and
        // accentInstrumentOf falls back to the crash.
        auto* track = dynamic_cast<DrumSongTrackView*>(window.songArea.songTrackView);
        const MidiDrumContainer* current = track ? track->currentBlock() : nullptr;
        const DrumBlockQuery* block = current ? &queryOf(*current) : nullptr;
        int32_t articulation = 0;
        const int32_t piece = accentInstrumentOf(block, articulation, openingHit);
        CDrumPad* view = piece >= 0 ? views.getPieceView(piece) : nullptr;
        if (view && piece < positionCount()) {
            // Remembered for the other sign methods: a click puts the accent sign back at this
            // piece, and switching the opening hit on takes its note from it.
            accentPiece = piece;
            views.accentSign->setVisible(true);
            CRect pieceRect = view->getViewSize();
            // The piece's rectangle is relative to the drums page while the sign lies in the
            // chooser, so it is shifted first. kitOrigin answers zero while the pieces stand in
            // the chooser themselves.
            pieceRect.offset(kitOrigin().x, kitOrigin().y);
            const CRect target =
                signRect(pieceRect, views.accentSign->getViewSize(), views.accentSign->getAnchor(), true,
                         view->hasSignCoords(), view->signCoords(), view->hasSignCoords2(), view->signCoords2());
            // The animator belongs to the frame, so a window without one gets the direct move even
            // while the panel is shown.
            const bool panelShown = views.midiEditPopup && views.midiEditPopup->isVisible();
            if (panelShown && window.songEditor.getFrame()) {
                // showBlockSign uses the same animation name for this sign, so a new glide
                // replaces one still running and the two don't pull the sign to different places.
                window.songEditor.getFrame()->getAnimator()->addAnimation(
                    views.accentSign, "Accent Sign Animation", new Animation::ViewSizeAnimation(target),
                    new Animation::LinearTimingFunction(kSignMoveTime));
            } else {
                // The old area is marked for redrawing before the sign leaves it. The mouse area
                // is kept apart from the view size, so it has to be moved too or clicks would
                // still land at the former place.
                views.accentSign->invalid();
                views.accentSign->setViewSize(target);
                views.accentSign->setMouseableArea(target);
            }
            // The selection is the articulation plus one, which leaves 0 free for a block without
            // an opening hit of its own: articulation 2 is passed as 3.
            if (views.accentNoteMenu)
                buildArticulationMenu(piece, openingHit ? articulation + 1 : 0, views.accentNoteMenu);
        }
    }
    views.accentSign->invalid();
    views.accentSign->setVisible(show);
    views.accentSign->invalid();
    if (show)
        views.accentSign->setOpeningHit(openingHit);
    // The views that stay above the signs.
    for (CView* keep : {static_cast<CView*>(views.closePlayStyleButton), static_cast<CView*>(views.midiEditPopup)})
        if (keep && keep->getParentView() == views.drumChooser)
            views.drumChooser->bringToFront(keep);
}

// Works as a poll: startSignHold notes the start, and this compares it with the current ticks.
// instrumentPopupShown limits the opening to once until hideInstrumentPopups clears it.
void KitPieces::serveSignHold()
{
    if (!signHoldStarted || instrumentPopupShown)
        return;
    if (window.songEditor.currentTicks() - signHoldTime <= kSignHoldTime)
        return;
    instrumentPopupShown = true;
    // A selected piece goes first. Without one the popup takes the piece of the sign in hand, and
    // leadingPiece also serves when no sign is held.
    popupPiece = firstSelectedPieceIndex();
    if (popupPiece < 0)
        popupPiece = signInHand() == views.accentSign ? accentPiece : leadingPiece;
    for (LeadingInstrumentSign* sign : {views.leadingSign, views.accentSign})
        if (sign)
            sign->setMenuButtonState(true);
    // In the Edit Play Style mode the block editing shows the popup itself.
    (*window.blockEdits).placeInstrumentPopup();
}
