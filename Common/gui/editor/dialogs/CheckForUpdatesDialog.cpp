/*
 * Builds the update dialog's views, runs the check on a worker thread and turns its outcome into
 * one of three final displays. runUpdateCheck packs the installed items into a request and
 * startCheck hands it to the worker. idle then has to be called repeatedly: it polls the worker
 * and passes the outcome to showOutcome, which rebuilds the status row and adds a web button or
 * the update list where needed. createView has to come before startCheck, because a worker that
 * fails to start shows its failure at once and an outcome without a panel is not drawn. finished_
 * and worker_ together tell idle whether there is still something to wait for.
 */
#include "gui/editor/dialogs/CheckForUpdatesDialog.h"

#include "gui/widgets/SkinImages.h"
#include "gui/widgets/CHoverKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "online/OnlineEndpoints.h"
#include "gui/widgets/TextViews.h"

using namespace VSTGUI;

namespace {

// Left, top, right, bottom of the update list in the panel.
const CRect kUpdateListRect(47, 133, 421, 215);
// Also the wheel step of the list, so one notch moves by a whole line.
constexpr int kLineHeight = 16;   // px from one update line to the next

}  // namespace

// The far edges are the near edge plus the full size, not the centre plus a half, so an odd size
// loses no pixel: a 301 px wide image centred at 450 spans 300 to 601. Without an image the
// rectangle stays as it was.
void centerRectOnBitmap(CRect& rect, const CBitmap* image)
{
    if (image == nullptr)
        return;
    const int centreX = (rect.left + rect.right) / 2;
    const int centreY = (rect.top + rect.bottom) / 2;
    const int width = image->getWidth();
    const int height = image->getHeight();
    rect = CRect(centreX - width / 2, centreY - height / 2, centreX - width / 2 + width, centreY - height / 2 + height);
}

CheckForUpdatesDialog::CheckForUpdatesDialog(ShellOpener* editor, TextMeasurer* measurer, std::string versionText)
    : editor(editor), measurer_(measurer), versionText(std::move(versionText)), font_(getNamedFont("Arial", 12))
{
}

CheckForUpdatesDialog::~CheckForUpdatesDialog()
{
    // The stop request precedes the reset, so the worker has been asked to end before its object
    // is destroyed. idle or a failed start may have dropped the worker already, hence the test.
    if (worker_)
        worker_->requestStop();
    worker_.reset();
}

CView* CheckForUpdatesDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    // The backdrop's tint (one flat colour) covers the whole window, not only
    // the picture's own 64 pixels.
    backdrop = new CViewContainer(rect);
    const CBitmap* tint = skinImage("black_fade_bg.png");
    // One pixel of the picture gives the tint; a missing or empty picture falls back to a fixed,
    // partly transparent dark colour.
    backdrop->setBackgroundColor(tint && tint->getWidth() > 0 ? tint->getPixel(0, 0) : MakeCColor(10, 11, 13, 176));
    backdrop->setTransparency(false);
    CBitmap* panelImage = skinImage("check_for_updates_dialog.png");
    // The panel is a child of the backdrop, so its rectangle starts from 0, 0 and not from the
    // position of rect.
    CRect panelRect(0, 0, rect.width(), rect.height());
    centerRectOnBitmap(panelRect, panelImage);
    panel = new CViewContainer(panelRect, panelImage);
    backdrop->addView(panel);

    CBitmap* close = skinImage("btn_close3.png");
    const int closeWidth = close != nullptr ? close->getWidth() : 0;
    // The picture stacks three button states, so one state is a third of its height. A missing
    // picture gives a button of zero size.
    const int closeHeight = close != nullptr ? close->getHeight() / 3 : 0;
    panel->addView(
        new CHoverKickButton(CRect(414, 35, 414 + closeWidth, 35 + closeHeight), listener, kCloseTag, closeHeight, close));

    statusLabel = new CTextLabel(CRect(45, 145, 422, 161), "Checking for updates...");
    statusLabel->setFont(font_);
    statusLabel->setFontColor(textColor);
    statusLabel->setHoriAlign(kLeftText);
    statusLabel->setTransparency(true);
    panel->addView(statusLabel);

    CBitmap* connecting = skinImage("connecting.png");
    const int w = connecting != nullptr ? connecting->getWidth() : 0;
    const int h = connecting != nullptr ? connecting->getHeight() : 0;
    // The left edge of 120 is provisional: layoutStatusRow below replaces it, while the top of 132
    // stays.
    statusIcon = new CView(CRect(120, 132, 120 + w, 132 + h));
    statusIcon->setBackground(connecting);
    statusIcon->setTransparency(true);
    statusIcon->setMouseEnabled(false);
    panel->addView(statusIcon);
    layoutStatusRow();
    return backdrop;
}

int32_t CheckForUpdatesDialog::handleControl(CControl* control)
{
    // The button reports value 0 on release; the press before it carries another value and leaves
    // the dialog open.
    if (control != nullptr && control->getTag() == kCloseTag && control->getValue() == 0.f)
        return kClose;
    return kKeepOpen;
}

void CheckForUpdatesDialog::layoutStatusRow()
{
    // Both views come from createView; before it there is nothing to lay out.
    if (statusLabel == nullptr || statusIcon == nullptr)
        return;
    const int w = statusIcon->getWidth();
    const int t = measurer_ != nullptr ? measurer_->textWidth(statusLabel->getText(), font_) : 0;
    CRect icon = statusIcon->getViewSize();
    // Icon and text are centred in 373 px that start at x = 40. With a 28 px icon and 165 px of
    // text the icon goes to (373 - 28 - 165) / 2 + 40 = 130 and the label starts at 130 + 28 + 9 =
    // 167. Without a measurer the text counts as 0 px wide.
    const int left = (373 - w - t) / 2 + 40;
    icon.moveTo(left, icon.top);
    statusIcon->setViewSize(icon);
    CRect label = statusLabel->getViewSize();
    label.left = icon.left + w + 9;
    statusLabel->setViewSize(label);
}

void CheckForUpdatesDialog::startCheck(online::UpdateRequest request)
{
    // Taken before the worker starts, so the minimum display time includes the check itself.
    started_ = std::chrono::steady_clock::now();
    finished_ = false;
    worker_ = std::make_unique<online::UpdateCheckThread>(std::move(request));
    worker_->setName("UpdateCheck");
    if (!worker_->start())
    {
        // With the worker gone and finished_ set by showOutcome, later idle calls return false and
        // the failure stays on display.
        worker_.reset();
        online::UpdateOutcome failed;
        failed.message = "Couldn't initialize internet connection.";
        showOutcome(failed);
    }
}

bool CheckForUpdatesDialog::idle()
{
    if (finished_ || !worker_ || !worker_->isDone())
        return false;
    // An answer after 120 ms waits for the first idle call at 500 ms or later; one after 3 s shows
    // at the next call. The worker keeps the outcome meanwhile.
    if (std::chrono::steady_clock::now() - started_ < kMinimumConnectingTime)
        return false;
    // The outcome is shown before the worker that holds it is destroyed.
    showOutcome(worker_->outcome());
    worker_.reset();
    return true;
}

std::string CheckForUpdatesDialog::productPage() const
{
    std::string page;
    online::endpointValue(online::kProductPage, page);
    return page;
}

void CheckForUpdatesDialog::moveIcon(int left, int top, const char* image)
{
    CBitmap* bitmap = skinImage(image);
    const int w = bitmap != nullptr ? bitmap->getWidth() : 0;
    const int h = bitmap != nullptr ? bitmap->getHeight() : 0;
    // The icon takes the new picture's full size, so pictures of different sizes are neither cut
    // nor padded; a missing one leaves an empty rectangle.
    statusIcon->setViewSize(CRect(left, top, left + w, top + h));
    statusIcon->setBackground(bitmap);
}

void CheckForUpdatesDialog::addUpdateLine(const std::string& text)
{
    // The first line creates the field, the list and the heading; later lines only append to them.
    if (updateList == nullptr)
    {
        CBitmap* field = skinImage("updates_info_field.png");
        auto* fieldView = new CView(CRect(44, 132, 44 + (field ? field->getWidth() : 0), 132 + (field ? field->getHeight() : 0)));
        fieldView->setBackground(field);
        fieldView->setMouseEnabled(false);
        // Added before the list, so the field is drawn behind it.
        panel->addView(fieldView);

        CBitmap* thumb = skinImage("versions_scroll_vertical.png");
        const int barWidth = (thumb != nullptr ? thumb->getWidth() : 0) + 4;
        updateList = new CScrollView(kUpdateListRect, CRect(0, 0, kUpdateListRect.width(), 0), nullptr,
                                     CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, barWidth);
        updateList->setWheelStep(kLineHeight);
        scrollbarDrawer = std::make_unique<LSScrollbarDrawer>(nullptr, thumb, 4, 4, 0);
        if (CScrollbar* bar = updateList->getVerticalScrollbar())
        {
            // The bar gets a plain pointer; the dialog's scrollbarDrawer member owns the drawer
            // and has to keep it while the bar can draw.
            bar->setDrawer(scrollbarDrawer.get());
            bar->setInsets(CRect(0, 2, 0, 2));
            bar->setMinScrollerLength(10);
        }
        panel->addView(updateList);

        moveIcon(37, 79, "new_version_available.png");
        statusLabel->setViewSize(CRect(119, 91, 419, 107));
        statusLabel->setText("A new update is available:");
    }
    // lines_ does not hold the new label yet, so its size is the label's index: the third line
    // gets 2 + 16 * 2 = 34 as its top and 49 as its bottom.
    const int top = 2 + kLineHeight * static_cast<int>(lines_.size());
    auto* line = new CTextLabel(CRect(2, top, kUpdateListRect.width() + 2, top + 15), text.c_str());
    line->setFont(font_);
    line->setFontColor(textColor);
    line->setHoriAlign(kLeftText);
    line->setTransparency(true);
    updateList->addView(line);
    lines_.push_back(line);
    // The heading turns to the plural with the second line.
    if (lines_.size() > 1)
        statusLabel->setText("New updates are available:");
}

void CheckForUpdatesDialog::showOutcome(const online::UpdateOutcome& outcome)
{
    // Set even when there is no panel, so that idle does not take the same outcome again.
    finished_ = true;
    if (panel == nullptr)
        return;
    // A failure message takes precedence: lines that came with it are not shown.
    if (!outcome.message.empty())
    {
        const CRect icon = statusIcon->getViewSize();
        moveIcon(static_cast<int>(icon.left), static_cast<int>(icon.top), "no_connection.png");
        statusLabel->setText(outcome.message.c_str());
        // Needs the new icon and text in place, since it measures both. The label's left edge that
        // it sets is also where the button below lines up.
        layoutStatusRow();
        CRect label = statusLabel->getViewSize();
        label.top = 134;
        label.bottom = 150;
        statusLabel->setViewSize(label);
        CBitmap* button = skinImage("check_web_page_for_updates.png");
        const int left = static_cast<int>(label.left);
        webButton_ = new CWebImage(CRect(left, 162, left + (button ? button->getWidth() : 0), 162 + (button ? button->getHeight() : 0)),
                                   button, productPage().c_str(), editor);
        panel->addView(webButton_);
    }
    else if (outcome.lines.empty())
    {
        statusLabel->setText("Your Marovia software and libraries are up to date!");
        moveIcon(90, 136, "you_have_the_latest_version.png");
        // Replaces the icon's left edge of 90 by the centred one; the top of 136 remains.
        layoutStatusRow();
    }
    else
    {
        for (const std::string& line : outcome.lines)
            addUpdateLine(line);
        // The list was created with height 0 and takes its height from the last label. Five lines
        // end at 81 px and fit the 82 px view; a sixth ends at 97 and has to be scrolled to.
        updateList->setContainerSize(CRect(0, 0, kUpdateListRect.width(), lines_.back()->getViewSize().bottom));
        CBitmap* button = skinImage("go_to_download_page.png");
        // The page named by the outcome wins; the general product page is the fallback.
        const std::string page = outcome.downloadPage.empty() ? productPage() : outcome.downloadPage;
        webButton_ = new CWebImage(CRect(172, 229, 172 + (button ? button->getWidth() : 0), 229 + (button ? button->getHeight() : 0)),
                                   button, page.c_str(), editor);
        panel->addView(webButton_);
    }
    panel->invalid();
}

void runUpdateCheck(CheckForUpdatesDialog& dialog, const std::vector<online::InstalledItem>& soundLibraries,
                    const std::vector<online::InstalledItem>& addOnPacks,
                    const std::vector<online::InstalledItem>& midiLibraries)
{
    // The request takes copies of the lists, so the worker does not depend on the caller's vectors
    // after this returns.
    online::UpdateRequest request;
    request.versionText = dialog.getVersionText();
    request.soundLibraries = soundLibraries;
    request.addOnPacks = addOnPacks;
    request.midiLibraries = midiLibraries;
    dialog.startCheck(std::move(request));
}
