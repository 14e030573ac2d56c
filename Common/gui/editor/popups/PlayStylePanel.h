// The "Edit Play Style" panel over the kit picture: while it is open the
// kit-piece views live in it (so that they select the pieces to edit) and
// go back to the kit container when it closes; the instrument popup is
// placed under the power-hand or accent sign and opens only after the sign's
// menu button has been held; the header image marks the part type of the
// block being played.
#pragma once

#include <cstdint>
#include <vector>

namespace VSTGUI {
class CView;
class CViewContainer;
struct CRect;
}

class PlayStylePanel
{
public:
    static constexpr uint32_t kPopupDelay = 500;      // ms a sign's menu button is held before the popup opens
    static constexpr int32_t kAccentPopupDrop = 44;    // px below the accent sign's top
    static constexpr int32_t kPowerhandPopupDrop = 27; // px below the power-hand sign's top
    static constexpr int32_t kPopupLeftOfRight = 60;   // px left of the sign's right edge
    static constexpr int32_t kFirstHeaderImage = 330;
    static constexpr int32_t kBackgroundImage = 330;   // 900 x 495, headed "Edit Play Style"
    static constexpr uint8_t kPanelAlpha = 192;

    // panel and kit are not owned; closeButton stays in the panel when it closes.
    PlayStylePanel(VSTGUI::CViewContainer* panel, VSTGUI::CViewContainer* kit, VSTGUI::CView* closeButton,
                   VSTGUI::CView* backdrop);

    // Opens (moving the piece views in) or closes (moving them back). Opening
    // an open panel or closing a closed one does nothing. Answers whether it changed.
    bool show(bool on);
    bool isOpen() const { return open; }
    // Only these views of the kit container move (the kit page holds more
    // than the piece views); none given: every child moves.
    void setPieceViews(std::vector<VSTGUI::CView*> views) { pieceViews = std::move(views); }
    int32_t movedViews() const { return moves; }

    // Where the instrument popup goes under a sign (frame coordinates).
    static VSTGUI::CRect placeInstrumentPopup(const VSTGUI::CRect& sign, const VSTGUI::CRect& popup, bool accentMode,
                                              int32_t frameWidth);

    // The header image of a part type (intro 330 ... outro 337), -1 for another type.
    static int32_t headerImageOfPart(int32_t partType);

    // The menu button of a sign was touched at `now` (ms).
    void scheduleInstrumentPopup(uint32_t now);
    // The idle pass: true once (the pending flag clears) when more than the
    // delay has passed and the popup is not yet visible.
    bool instrumentPopupDue(uint32_t now, bool popupVisible);
    void cancelInstrumentPopup() { popupPending = false; }
    bool isPopupPending() const { return popupPending; }

private:
    void moveChildren(VSTGUI::CViewContainer* from, VSTGUI::CViewContainer* to, bool keepClose);
    void moveViews(const std::vector<VSTGUI::CView*>& views, VSTGUI::CViewContainer* from, VSTGUI::CViewContainer* to);

    VSTGUI::CViewContainer* panel;
    VSTGUI::CViewContainer* kit;
    VSTGUI::CView* closeButton;
    VSTGUI::CView* backdrop;
    std::vector<VSTGUI::CView*> pieceViews;
    std::vector<VSTGUI::CView*> movedIn;   // the views the last opening moved
    bool open = false;
    int32_t moves = 0;
    bool popupPending = false;
    uint32_t popupRequested = 0;
};
