/*
 * Creates its child views once and refits them to each result row that showForRow is given. The
 * row's libraryPath is the pack id, used both to look the pack up in the catalogue and to name the
 * folder of its picture. showForRow stores the row number, and the web-shop button looks the pack
 * up again from it when clicked. The result rows, browser, catalogue and services are plain
 * pointers that the popup does not delete.
 */
#include "gui/browser/WebshopPopup.h"

#include <algorithm>

#include "gui/browser/BrowserPanelServices.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "online/CataloguePack.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "gui/widgets/Label.h"
#include "database/MidiEntityInfo.h"
#include "foundation/Log.h"
#include "gui/widgets/CPictView.h"
#include "gui/widgets/SkinDrawing.h"

using namespace VSTGUI;

namespace {

// The popup's caption colour.
const CColor kDarkText = MakeCColor(40, 40, 40);
// The background's fixed end pieces, pixels.
constexpr int kEndPiece = 50;

// A picture stretched horizontally: its ends kept, its middle repeated.
class StretchedBackground : public CView
{
public:
    StretchedBackground(const CRect& size, CBitmap* image) : CView(size) { setBackground(image); }
    void draw(CDrawContext* context) override
    {
        CBitmap* image = getBackground();
        // The outer 50 pixels at the left and right keep their shape, so the popup can grow wider
        // without distorting its ends.
        if (image != nullptr && image->getWidth() > 0)
            drawBitmapNinePart(image, context, getViewSize(), NinePartMargins {kEndPiece, 0, kEndPiece, 0});
        setDirty(false);
    }
    CLASS_METHODS_NOCOPY(StretchedBackground, CView)
};

// The caller holds the reference to the new image and must call forget once a view has taken it.
CBitmap* loadButtonImage(const char* name)
{
    return new CBitmap(CResourceDescription(name));
}

}  // namespace

WebshopPopup::WebshopPopup(SQLiteMidiBrowserPanel* browserPanel, const std::vector<MidiEntityInfo>* resultRows,
                           const CRect& size, CFrame* frame, CBitmap* background, OnlinePackLookup* packCatalogue,
                           BrowserPageServices* pageServices)
    : CViewContainer(size, frame),
      browser(browserPanel),
      results(resultRows),
      baseWidth(size.getWidth()),
      catalogue(packCatalogue),
      services(pageServices)
{
    setTransparency(true);
    setMouseableArea(CRect(size.left + kInsetLeft, size.top + kInsetTop, size.right - kInsetRight,
                           size.bottom - kInsetBottom));
    const int width = size.getWidth();
    // Child rectangles count from the popup's own corner, hence the start at 0, 0, while the mouse
    // area above is in the parent's coordinates.
    backgroundView = new StretchedBackground(CRect(0, 0, width, size.getHeight()), background);
    addView(backgroundView);

    caption = new Label(CRect(20, 20, 185, 35), "This MIDI is part of", kLeftText);
    caption->setFont(kNormalFontSmall);
    caption->setFontColor(kDarkText);
    caption->setTransparency(true);
    addView(caption);

    packLabel = new Label(CRect(20, 35, 185, 52), "", kLeftText);
    packLabel->setFont(getNamedFont("Arial", 12, kBoldFace));
    packLabel->setFontColor(kDarkText);
    packLabel->setTransparency(true);
    addView(packLabel);

    picture = new CPictView(CRect(20, kPictureTop, 110, kPictureBottom));
    addView(picture);

    CBitmap* goImage = loadButtonImage("btn_go_to_webshop.png");
    // The image holds two button states one above the other, so the button is half as high as the
    // image; the close image below holds three.
    const int goHeight = goImage->getHeight() / 2;
    webshopButton = new CKickButton(CRect(10, 147, 10 + goImage->getWidth(), 147 + goHeight), this, kGoToWebshopTag,
                                    goImage);
    addView(webshopButton);
    goImage->forget();

    CBitmap* closeImage = loadButtonImage("btn_close4.png");
    const int closeWidth = closeImage->getWidth();
    const int closeHeight = closeImage->getHeight() / 3;
    closeButton = new CKickButton(CRect(width - closeWidth - 14, 18, width - 14, 18 + closeHeight), this, kCloseTag,
                                  closeImage);
    addView(closeButton);
    closeImage->forget();
}

WebshopPopup::~WebshopPopup() = default;

// The id becomes part of a folder path, so separators and dots must not pass: "pack_01" is
// accepted, "../x" and "a/b" are not.
bool WebshopPopup::isSafePackId(const std::string& id)
{
    // all_of is true for an empty range, so the empty id has to be refused separately; it would
    // name the parent folder itself.
    if (id.empty())
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Does no checks: results must be set and the index must lie within it, which both callers test
// first.
std::string WebshopPopup::packIdOfRow(int64_t index) const
{
    return (*results)[static_cast<size_t>(index)].libraryPath;
}

void WebshopPopup::showForRow(int64_t index)
{
    if (results == nullptr || index < 0 || index >= static_cast<int64_t>(results->size()))
        return;
    // Remembered for the web-shop button, which has no row of its own.
    row = index;
    const std::string packId = packIdOfRow(index);
    std::string name, secondText, address;
    // A pack that is not found leaves the label blank instead of showing the name from the row
    // before.
    if (catalogue == nullptr || !catalogue->findPack(packId, name, secondText, address))
        name.clear();
    packLabel->setText(name.c_str());

    // The name's width in the label's font.
    COffscreenContext measure(8, 8);
    // Text can only be measured in a drawing context. Nothing is drawn in this one, so its small
    // size does not matter.
    measure.setFont(packLabel->getFont());
    const int textWidth = measure.getStringWidth(name);
    CRect labelRect = packLabel->getViewSize();
    labelRect.setWidth(textWidth + 5);
    packLabel->setViewSize(labelRect, false);
    packLabel->setMouseableArea(labelRect);

    CRect rect = getViewSize();
    // With the label at x 20, a name 300 pixels wide needs 340. The minimum is the width from
    // construction, not the current one, so the popup shrinks again after a long name.
    rect.setWidth(std::max(labelRect.left + textWidth + 20, baseWidth));
    if (CViewContainer* parent = getParentView())
    {
        // The shadow may hang over the parent's lower edge: in a parent 600 high the limit is 609,
        // and a popup ending at 630 moves up by 21.
        const int limit = parent->getHeight() + kInsetBottom;
        if (rect.bottom > limit)
            rect.offset(0, limit - rect.bottom);
    }
    CViewContainer::setViewSize(rect, false);
    invalid();
    setMouseableArea(CRect(rect.left + kInsetLeft, rect.top + kInsetTop, rect.right - kInsetRight,
                           rect.bottom - kInsetBottom));
    const int width = rect.getWidth();
    backgroundView->setViewSize(CRect(0, 0, width, rect.getHeight()), false);
    backgroundView->setMouseableArea(backgroundView->getViewSize());

    // The pack's picture; an id that names no plain folder gets none.
    CBitmap* image = nullptr;
    // The check must come before the path is built from the id.
    if (isSafePackId(packId))
    {
        const std::string folder = services != nullptr
                                       ? services->getDataFolder() + "/OnlineMidi/Database/" + packId
                                       : std::string();
        image = new CBitmap(CResourceDescription("box.png"), folder.c_str());
    }
    else
    {
        logError("Web-shop popup: the pack id '%s' names no folder\n", packId.c_str());
    }
    const int contentWidth = width - kInsetLeft - kInsetRight;
    const int imageWidth = image != nullptr ? image->getWidth() : 0;
    const int imageHeight = image != nullptr ? image->getHeight() : 0;
    // Centres the picture between the shadow insets: at width 220 the content is 204 wide, and an
    // image of 90 starts at 7 + 57 = 64.
    const int left = kInsetLeft + (contentWidth - imageWidth) / 2;
    const int band = kPictureBottom - kPictureTop;
    // The band is 90 high. An image 60 high is centred from 71 to 131; one of 90 or more gets the
    // whole band, 56 to 146.
    const int top = imageHeight >= band ? kPictureTop : kPictureTop + (band - imageHeight) / 2;
    const int bottom = imageHeight >= band ? kPictureBottom : top + imageHeight;
    picture->setViewSize(CRect(left, top, left + imageWidth, bottom), false);
    // A null image removes the picture of the row shown before.
    picture->setBackground(image);
    if (image != nullptr)
        image->forget();

    // Both buttons are placed again for the new width and keep their heights in the popup. Their
    // mouse areas have to follow, or clicks would still count at the old places.
    CRect go = webshopButton->getViewSize();
    go.moveTo(kInsetLeft + (contentWidth - go.getWidth()) / 2, go.top);
    webshopButton->setViewSize(go, false);
    webshopButton->setMouseableArea(go);
    CRect close = closeButton->getViewSize();
    close.moveTo(width - kInsetRight - 5 - close.getWidth(), close.top);
    closeButton->setViewSize(close, false);
    closeButton->setMouseableArea(close);
    invalid();
}

void WebshopPopup::valueChanged(CControl* control)
{
    // A kick button also reports its return to 0 after a click; acting on the raised value alone
    // makes one click count once.
    if (control == nullptr || control->getValue() <= 0.5f)
        return;
    if (control->getTag() == kGoToWebshopTag)
    {
        // The result rows belong to someone else and may have become fewer since showForRow, so
        // the stored row is tested again.
        if (results == nullptr || row < 0 || row >= static_cast<int64_t>(results->size()))
            return;
        std::string name, secondText, address;
        // The catalogue keeps https pages only; an address from elsewhere is
        // no page of a pack either.
        if (catalogue != nullptr && catalogue->findPack(packIdOfRow(row), name, secondText, address)
            && services != nullptr && online::isPackPageAddress(address))
            services->openUrl(address);
    }
    else if (control->getTag() == kCloseTag && browser != nullptr)
    {
        // The browser does the hiding; the shown flag is not touched here.
        browser->hideWebshopPopup();
    }
}
