// The popup that names the web-shop pack an online groove belongs to, shows
// the pack's picture and links to its page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"

class BrowserPageServices;
class Label;
class OnlinePackLookup;
struct MidiEntityInfo;
class SQLiteMidiBrowserPanel;

namespace VSTGUI {
class CKickButton;
}

class WebshopPopup : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    // Tags of the two buttons.
    static constexpr int32_t kGoToWebshopTag = 0;
    static constexpr int32_t kCloseTag = 1;
    // The background image's shadow, pixels: the mouse area lies inside it.
    static constexpr int kInsetLeft = 7, kInsetTop = 13, kInsetRight = 9, kInsetBottom = 9;
    // The band the pack picture is drawn in, pixels from the popup's top.
    static constexpr int kPictureTop = 56, kPictureBottom = 146;

    // results: the groove provider's result rows, which the row numbers index.
    WebshopPopup(SQLiteMidiBrowserPanel* browser, const std::vector<MidiEntityInfo>* results, const VSTGUI::CRect& size,
                 VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, OnlinePackLookup* catalogue,
                 BrowserPageServices* services);
    ~WebshopPopup() override;

    // Fills the popup for a result row and fits it: nothing for a row that
    // does not exist.
    void showForRow(int64_t row);
    int64_t getRow() const { return row; }
    bool isShown() const { return shown; }
    void setShown(bool state) { shown = state; }

    // The pack id of a row names a folder only when it is made of letters,
    // digits, '-' and '_'.
    static bool isSafePackId(const std::string& id);

    void valueChanged(VSTGUI::CControl* control) override;

    Label* getPackLabel() const { return packLabel; }
    VSTGUI::CView* getPicture() const { return picture; }
    VSTGUI::CView* getBackgroundView() const { return backgroundView; }
    VSTGUI::CKickButton* getWebshopButton() const { return webshopButton; }
    VSTGUI::CKickButton* getCloseButton() const { return closeButton; }

    CLASS_METHODS_NOCOPY(WebshopPopup, CViewContainer)

private:
    // The row's pack id: the folder of its library in the catalogue.
    std::string packIdOfRow(int64_t index) const;

    Label* packLabel = nullptr;
    SQLiteMidiBrowserPanel* browser;
    int64_t row = -1;
    bool shown = false;
    const std::vector<MidiEntityInfo>* results;
    int32_t baseWidth;
    OnlinePackLookup* catalogue;
    BrowserPageServices* services;
    VSTGUI::CView* backgroundView = nullptr;
    Label* caption = nullptr;
    VSTGUI::CView* picture = nullptr;
    VSTGUI::CKickButton* webshopButton = nullptr;
    VSTGUI::CKickButton* closeButton = nullptr;
};
