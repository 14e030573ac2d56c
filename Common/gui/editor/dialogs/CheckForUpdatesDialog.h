// The update check's dialog: a connecting state while the worker asks the
// update service, then exactly one of "up to date", the list of updates with
// a button to the download page, or a failure with a button to the product
// page. The GUI thread never waits for the network: the dialog's idle call
// takes the outcome over once it arrived and half a second has passed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "gui/widgets/CDialog.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "online/UpdateCheck.h"

namespace VSTGUI {
class CBitmap;
class CScrollView;
class CTextLabel;
class CView;
class CViewContainer;
}
class CWebImage;
class LSScrollbarDrawer;
class ShellOpener;

// Measures text as the dialog's labels draw it (the editor's font engine).
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    virtual int textWidth(std::string_view text, const VSTGUI::CFontRef& font) = 0;
};

// Resizes the rectangle to the image's size around its old centre.
void centerRectOnBitmap(VSTGUI::CRect& rect, const VSTGUI::CBitmap* image);

class CheckForUpdatesDialog : public CDialog
{
public:
    static constexpr int32_t kCloseTag = 800;
    // The connecting state shows at least this long.
    static constexpr std::chrono::milliseconds kMinimumConnectingTime {500};

    CheckForUpdatesDialog(ShellOpener* editor, TextMeasurer* measurer, std::string versionText);
    ~CheckForUpdatesDialog() override;

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    // Closes on the close button's release; nothing else goes further.
    int32_t onControl(VSTGUI::CControl* control) override { return handleControl(control); }
    int32_t handleControl(VSTGUI::CControl* control);
    // Centres the status icon and the status text as one row.
    void layoutStatusRow();
    // Starts the check on its worker; the connecting state shows meanwhile.
    void startCheck(online::UpdateRequest request);
    // GUI idle: shows the outcome once it came and the minimum time passed;
    // true when it was shown by this call.
    bool idle();
    bool isFinished() const { return finished_; }

    VSTGUI::CTextLabel* getStatusLabel() const { return statusLabel; }
    VSTGUI::CView* getStatusIcon() const { return statusIcon; }
    VSTGUI::CScrollView* getUpdateList() const { return updateList; }
    CWebImage* getWebButton() const { return webButton_; }
    VSTGUI::CViewContainer* getPanel() const { return panel; }
    const std::string& getVersionText() const { return versionText; }
    // The outcome as shown (for the editor's log and tests).
    void showOutcome(const online::UpdateOutcome& outcome);

private:
    void moveIcon(int left, int top, const char* image);
    void addUpdateLine(const std::string& line);
    std::string productPage() const;

    ShellOpener* editor;
    TextMeasurer* measurer_;
    std::string versionText;
    VSTGUI::CColor textColor = VSTGUI::MakeCColor(232, 234, 237, 255);   // light text on the dark panel and well
    VSTGUI::CFontRef font_;
    VSTGUI::CViewContainer* backdrop = nullptr;
    VSTGUI::CViewContainer* panel = nullptr;
    VSTGUI::CTextLabel* statusLabel = nullptr;
    VSTGUI::CView* statusIcon = nullptr;
    VSTGUI::CScrollView* updateList = nullptr;
    std::unique_ptr<LSScrollbarDrawer> scrollbarDrawer;
    CWebImage* webButton_ = nullptr;
    std::vector<VSTGUI::CTextLabel*> lines_;
    std::unique_ptr<online::UpdateCheckThread> worker_;
    std::chrono::steady_clock::time_point started_;
    bool finished_ = false;
};

// The editor's call after it opened the dialog: the lists become the request.
void runUpdateCheck(CheckForUpdatesDialog& dialog, const std::vector<online::InstalledItem>& soundLibraries,
                    const std::vector<online::InstalledItem>& addOnPacks,
                    const std::vector<online::InstalledItem>& midiLibraries);
