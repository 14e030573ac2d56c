/*
 * Builds the views of three modal pages, for export progress, choosing the sound library folder
 * and running out of memory, and answers their controls. EditorBase35 calls createView when a page
 * opens and onControl for each accepted report while it is shown; the returned flags decide
 * whether the page closes and whether the editor sees the report too. Controls are told apart by
 * tag or by their value, and button pictures hold their states stacked vertically, so a button is
 * only a fraction of its picture high.
 */
#include "gui/editor/EditorPages.h"

#include <algorithm>

#include "gui/widgets/SkinImages.h"
#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/CDelHoverKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CVuMeter.h"
#include "gui/editor/EditorBase.h"
#include "gui/widgets/LabelStyle.h"
#include "gui/editor/SongEditorCalls.h"
#include "gui/widgets/TextViews.h"

using namespace VSTGUI;

namespace {

// The memory page's message, in the container's coordinates.
constexpr int kMemoryMessageTop = 289;
// Together with the top this leaves 102 px for the message; the retry button's position is derived
// from this edge, so it follows when the edge moves.
constexpr int kMemoryMessageBottom = 391;
constexpr int kMemoryButtonGap = 4;   // px between the message and the retry button under it

}  // namespace

// --- ProgressDialog ------------------------------------------------------------------------------

CView* ProgressDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, skinImage("export_background.png"));
    // Set before the bar and the button are placed, since the positions below are worked out from
    // these insets.
    bottomInset = 38;
    centreOffset = 0;
    nextButtonRight = container->getWidth() - rightInset;
    CBitmap* bar = skinImage("export_bar.png");
    // In a container of 400 x 200 a bar of 300 x 20 starts at x = 50 + 2 = 52 and ends at y = 200
    // - 38 - 36 = 126, so its top is at 106.
    const int left = (container->getWidth() - bar->getWidth()) / 2 + 2 + centreOffset;
    const int bottom = container->getHeight() - bottomInset - 36;
    progressBar = new CVuMeter(CRect(left, bottom - bar->getHeight(), left + bar->getWidth(), bottom), bar, nullptr,
                               bar->getWidth(), kHorizontal);
    progressBar->setValue(0.f);
    container->addView(progressBar);
    addCentredButton(skinImage("dialog_cancel_butt.png"), kCancelTag, listener);
    return container;
}

int32_t ProgressDialog::onControl(CControl* control)
{
    // Aborted at the press; the page stays until the export loop closes it.
    if (control && control->getValue() != 0.f && editor)
        editor->abortExport();
    return kKeepOpen;
}

void ProgressDialog::setExportProgress(float fraction)
{
    // Progress may be reported before createView has made the bar; it is then dropped.
    if (!progressBar)
        return;
    // Capped above only: 1.3 shows as a full bar, while a negative fraction is passed on as it is.
    progressBar->setValue(std::min(fraction, 1.0f));
    progressBar->invalid();
}

// --- SoundPromptPage ------------------------------------------------------------------------------------

CView* SoundPromptPage::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    CBitmap* image = skinImageById(kBackgroundId);
    const int width = image->getWidth();
    const int height = image->getHeight();
    // The container is just as big as its picture, centred in the window: 400 px in a width of
    // 1024 starts at 312. Being smaller than the window, it can get a veil from makeModalSurround.
    const int left = (rect.left + rect.right) / 2 - width / 2;
    const int top = (rect.top + rect.bottom) / 2 - height / 2;
    auto* container = new CViewContainer(CRect(left, top, left + width, top + height), image);
    CBitmap* browse = skinImage("btn_browse.png");
    const int buttonLeft = width / 2 - browse->getWidth() / 2;
    // The picture stacks two states, so a quarter of its height is half a button: the button's
    // centre lies 5 px above the middle of the page.
    const int buttonTop = height / 2 - browse->getHeight() / 4 - 5;
    const int state = browse->getHeight() / 2;
    container->addView(new CDelKickButton(CRect(buttonLeft, buttonTop, buttonLeft + browse->getWidth(), buttonTop + state),
                                          listener, kBrowseTag, state, browse));
    return container;
}

int32_t SoundPromptPage::onControl(CControl* control)
{
    // Acts when the value is back at 0, so the report of a press does not open the dialog.
    if (!control || control->getValue() != 0.f || !editor)
        return kKeepOpen;
    // Style 3 picks a folder. An empty result, as after a cancel, keeps the page open so that the
    // user can try again.
    const auto chosen = editor->runFileSelector("Sound Library Path", 3, nullptr, 0, nullptr);
    if (chosen.empty())
        return kKeepOpen;
    if (calls)
        calls->setSoundLibraryPath(chosen.front());
    return kClose;
}

// --- MemLimitPage ------------------------------------------------------------------------------------------

MemLimitPage::MemLimitPage(int32_t retryTag, SongEditorCalls* plug) : retryTag(retryTag), plug(plug)
{
    // Layout values that createView relies on, so they are set before it is called; the bottom
    // inset is replaced there before the retry button is placed.
    textTop = 232;
    bottomInset = 235;
    textColour = colorFromWord(0xffc3c3c3);
}

CView* MemLimitPage::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, skinImage("dialog_bg.png"));
    addText("Not enough memory!", false);

    LabelStyle rowStyle;
    rowStyle.font = getNamedFont("Tahoma", 12);
    rowStyle.alignment = kCenterText;
    rowStyle.antialias = 1;
    rowStyle.fontColor = colorFromWord(0xff151719);
    // Centred on the editor's rectangle, in the container's coordinates.
    const int messageLeft = (rect.left + rect.right) / 2 - 356 / 2 - container->getViewSize().left;
    auto* message = new CTextDisplay(CRect(messageLeft, kMemoryMessageTop, messageLeft + 356, kMemoryMessageBottom),
                                     container, rowStyle, 16, 15, 0, 0, nullptr);
    message->setText("You are running a 32-bit version of Marovia. Because of this there is a limit to the total "
                     "amount of sounds Marovia instances can load.\n\nPlease unload drums or other instances of "
                     "Marovia and try again.");
    container->addView(message);

    CBitmap* sign = skinImage("exclamation_symbol.png");
    auto* signView = new CView(CRect(300, 227, 300 + sign->getWidth(), 227 + sign->getHeight()));
    signView->setBackground(sign);
    // Decoration only, so it takes no mouse input.
    signView->setMouseEnabled(false);
    container->addView(signView);

    CBitmap* close = skinImage("btn_close.png");
    // This picture stacks three states, not two, so the button's height is a third of it.
    const int third = close->getHeight() / 3;
    container->addView(new CDelHoverKickButton(CRect(630, 225, 630 + close->getWidth(), 225 + third), listener,
                                               kCloseTag, third, close));
    // The retry button goes under the message: at the usual bottom inset it
    // would cover the message's last line.
    CBitmap* retry = skinImage("retry_butt.png");
    // Turns the wanted top edge into an inset from below. With a container 768 high and a retry
    // picture of 60, two states of 30, it is 768 - 391 - 4 - 30 = 343: the button ends at 425 and
    // starts at 395, 4 px under the message.
    bottomInset = container->getHeight() - kMemoryMessageBottom - kMemoryButtonGap - retry->getHeight() / 2;
    addCentredButton(retry, retryTag, listener);
    return container;
}

int32_t MemLimitPage::onControl(CControl* control)
{
    if (!control || control->getValue() != 0.f)
        return kKeepOpen;
    if (control->getTag() == retryTag)
        return !plug || plug->soundsFitInMemory() ? kClose | kPassOn : kKeepOpen;
    if (control->getTag() == kCloseTag)
        return kClose;
    return kKeepOpen;
}
