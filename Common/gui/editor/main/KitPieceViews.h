// The drums page's piece views of one opening, as the kit pieces build them:
// the percussion pads and their switches, the hi-hat slider with the open and
// closed buttons, the block-editing background with the drum chooser, the
// instrument, articulation and accent menus, the MIDI edit popup, the
// not-loaded flashes, the leading-instrument and accent signs and the
// instrument properties panel. The frame owns every view; the pointers are
// valid between building the views and closing the window, and are used on
// the GUI thread only, except the incoming note the audio thread stores.
//
// Pieces are numbered as the kit shows them: kit positions 0 to n - 1 (the
// kit layout's pads), then the percussion pieces n to n + 2.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace VSTGUI {
class CKickButton;
class COnOffButton;
class CView;
class CViewContainer;
}  // namespace VSTGUI
class CDrumPad;
class CHihatSlider;
class CIdMenu;
class CPict;
class DrumChooserView;
class HitCOnOffButton;
class KitLayout;
class KitPositionQueries;
class LeadingInstrumentSign;
class PiecePropertyView;

struct KitPieceViews
{
    // The instrument's kit queries (null once the editor shut down) give the
    // kit positions' count; the kit layout, made at every opening, holds their pads.
    KitPieceViews(KitPositionQueries* const& kitPositions, const std::unique_ptr<KitLayout>& kitLayout);
    KitPieceViews(const KitPieceViews&) = delete;
    KitPieceViews& operator=(const KitPieceViews&) = delete;

    // The view of a kit position or a percussion piece; none without it.
    CDrumPad* getPieceView(int32_t piece) const;
    // The not-loaded flash over a piece view; none when it has no flash.
    CPict* notLoadedFlashOf(const CDrumPad* view) const;
    // The window closes: every view pointer goes (the frame owns the views).
    void forgetViews();

    // Audio thread: the last incoming note (0-127) or controller (128 +
    // number), kept in an atomic; the idle pass hands it to the panel.
    void setIncomingNote(int32_t value) { incomingNote.store(value, std::memory_order_release); }
    // The idle pass: the incoming note to the properties panel while it
    // shows (notes are learned only then), and the panel's own update.
    void servePropertiesPanel();

    std::vector<CDrumPad*> percussionViews;
    std::vector<HitCOnOffButton*> percussionSwitches;
    CHihatSlider* hihatSlider = nullptr;
    VSTGUI::COnOffButton* openHihatButton = nullptr;
    VSTGUI::COnOffButton* closedHihatButton = nullptr;
    CPict* popupDrumsBackground = nullptr;
    DrumChooserView* drumChooser = nullptr;
    VSTGUI::CKickButton* closePlayStyleButton = nullptr;
    CIdMenu* accentNoteMenu = nullptr;
    VSTGUI::CViewContainer* midiEditPopup = nullptr;
    CIdMenu* instrumentMenu = nullptr;
    CIdMenu* articulationMenu = nullptr;
    std::vector<CPict*> notLoadedFlashes;
    std::vector<const CDrumPad*> notLoadedFlashViews;  // the piece view under each flash
    LeadingInstrumentSign* leadingSign = nullptr;
    LeadingInstrumentSign* accentSign = nullptr;
    PiecePropertyView* propertiesView = nullptr;
    // The piece view pressed last, which the arrow keys move on the drums
    // page with "Conveniences" on.
    VSTGUI::CView* lastPressedPieceView = nullptr;

private:
    KitPositionQueries* const& kitPositions;
    const std::unique_ptr<KitLayout>& kitLayout;
    std::atomic<int32_t> incomingNote{-1};
};
