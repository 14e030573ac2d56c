// The drums page's piece views of one opening (see KitPieceViews.h).
#include "gui/editor/main/KitPieceViews.h"

#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "plugin/KitPositionQueries.h"

// Both members are references to pointers held elsewhere, so a layout made anew or a query pointer
// turned null is seen here at the next call; both pointers must outlive this object.
KitPieceViews::KitPieceViews(KitPositionQueries* const& kitPositions, const std::unique_ptr<KitLayout>& kitLayout)
    : kitPositions(kitPositions), kitLayout(kitLayout)
{
}

CDrumPad* KitPieceViews::getPieceView(int32_t piece) const
{
    const int32_t positions = kitPositions ? kitPositions->kitPositionCount() : 0;
    if (piece < 0)
        return nullptr;
    // With 10 positions, piece 3 gives layout pad 3 and piece 11 gives percussion view 1. Without
    // a layout, piece 3 ends below with n = -7 and gives null.
    if (kitLayout && piece < positions) {
        const auto& pads = kitLayout->pads();
        return size_t(piece) < pads.size() ? pads[size_t(piece)] : nullptr;
    }
    const int32_t n = piece - positions;
    return n >= 0 && size_t(n) < percussionViews.size() ? percussionViews[size_t(n)] : nullptr;
}

CPict* KitPieceViews::notLoadedFlashOf(const CDrumPad* view) const
{
    // The two vectors run in parallel: flash i lies over view i.
    for (size_t i = 0; view && i < notLoadedFlashViews.size(); ++i)
        if (notLoadedFlashViews[i] == view)
            return notLoadedFlashes[i];
    return nullptr;
}

void KitPieceViews::forgetViews()
{
    percussionViews.clear();
    percussionSwitches.clear();
    notLoadedFlashes.clear();
    notLoadedFlashViews.clear();
    hihatSlider = nullptr;
    openHihatButton = closedHihatButton = nullptr;
    popupDrumsBackground = nullptr;
    drumChooser = nullptr;
    closePlayStyleButton = nullptr;
    accentNoteMenu = instrumentMenu = articulationMenu = nullptr;
    midiEditPopup = nullptr;
    leadingSign = accentSign = nullptr;
    propertiesView = nullptr;
    lastPressedPieceView = nullptr;
}

void KitPieceViews::servePropertiesPanel()
{
    // The exchange takes the note out even while the panel is hidden, so a note played before the
    // panel opens is not learned afterwards.
    const int32_t note = incomingNote.exchange(-1, std::memory_order_acq_rel);
    if (!propertiesView || !propertiesView->isVisible())
        return;
    if (note >= 0)
        propertiesView->setIncomingNote(note);
    propertiesView->idleUpdate();
}
