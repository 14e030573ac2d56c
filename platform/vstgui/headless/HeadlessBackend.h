// The headless backend of the widget kit: frames without a display, for
// tests. While a Backend object lives, every frame created gets a headless
// platform frame (HeadlessFrame) that paints into an in-memory picture and
// takes injected events; the kit's clock is the backend's, moved only by
// advance(), which runs due timers and the host's idle (animations, tooltip
// delays, posted work, repaints) on the way. Pop-up menus and file dialogs
// answer from a script; clipboard, file drags, shell calls and cursors are
// recorded (the clipboard and drag recorders are also the backends of
// copyTextToClipboard and startFileDrag).
//
// One backend at a time, on the thread that runs the test.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/vstgui/view/CFileSelector.h"
#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI {
class CFrame;
class COptionMenu;
}

namespace VSTGUI::Headless {

class HeadlessFrame;

struct PopupRecord
{
    std::vector<std::string> titles;   // the entries of the top menu
    CPoint where;                      // frame space
};

struct FileDialogRecord
{
    CFileSelector::Style style;
    std::string title;
    std::string initialDirectory;
    std::vector<CFileSelector::Extension> extensions;
    bool multiple;
};

struct ShellOpenRecord
{
    std::string target;
    std::string workingFolder;
};

struct CursorRecord
{
    CCursorType type = kCursorDefault;
    bool image = false;         // an image cursor (type is then not used)
    CPoint hotSpot;
    int imageWidth = 0;
    int imageHeight = 0;
};

class Backend
{
public:
    static constexpr uint32_t kDefaultIdlePeriod = 10;   // ms between the host's idle calls

    // Installs the backend; the clock starts at startTicks.
    explicit Backend(uint32_t startTicks = 0);
    // Uninstalls it; frames still alive go on detached.
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    static Backend* current();
    // The headless platform of a frame (null when it has another).
    static HeadlessFrame* of(CFrame* frame);

    // --- the clock -------------------------------------------------------------------
    uint32_t now() const { return clock; }
    // Sets the clock (it wraps at 2^32) without running anything.
    void setNow(uint32_t ticks) { clock = ticks; }
    // Moves the clock on by ms: due timers fire at their times, the host's idle
    // runs every idle period and once at the end.
    void advance(uint32_t ms);
    void setIdlePeriod(uint32_t ms) { idlePeriod = ms > 0 ? ms : 1; }
    // Runs the host's idle of every frame now.
    void idleAll();

    // --- scripted answers --------------------------------------------------------------
    // The next pop-up chooses entry index, inside the sub-menus reached by the
    // entries of submenuPath ({2}, 5: entry 5 of the sub-menu at entry 2).
    void answerPopup(int32_t index, std::vector<int32_t> submenuPath = {});
    void cancelPopup();
    // Called while a pop-up is open, before it answers (a test may look at
    // the window then).
    void setPopupObserver(std::function<void(COptionMenu* menu)> observer) { popupObserver = std::move(observer); }
    // The next file dialog answers these paths, or is cancelled.
    void answerFileDialog(std::vector<std::string> paths);
    void cancelFileDialog();
    // What file drags out answer (a drop effect).
    void setDragEffect(int32_t effect) { dragEffect = effect; }
    // What opening a URL or revealing a file answers.
    void setShellResult(bool result) { shellResult = result; }

    // --- recorders -------------------------------------------------------------------
    const std::vector<PopupRecord>& popups() const { return popupRecords; }
    const std::vector<FileDialogRecord>& fileDialogs() const { return fileDialogRecords; }
    const std::vector<std::string>& clipboardTexts() const { return clipboardRecords; }
    const std::vector<std::string>& fileDrags() const { return dragRecords; }
    const std::vector<ShellOpenRecord>& shellOpens() const { return shellRecords; }
    const std::vector<std::string>& reveals() const { return revealRecords; }
    const std::vector<CursorRecord>& cursors() const { return cursorRecords; }
    bool isCursorVisible() const { return cursorVisible; }

    const std::vector<HeadlessFrame*>& frames() const { return frameList; }
    std::thread::id guiThread() const { return owner; }

private:
    friend class HeadlessFrame;

    struct PopupScript
    {
        bool cancel;
        int32_t index;
        std::vector<int32_t> path;
    };
    struct FileScript
    {
        bool cancel;
        std::vector<std::string> paths;
    };

    void attach(HeadlessFrame* frame);
    void detach(HeadlessFrame* frame);
    bool isAttached(const HeadlessFrame* frame) const;

    uint32_t clock;
    uint32_t idlePeriod = kDefaultIdlePeriod;
    uint32_t sinceIdle = 0;
    std::thread::id owner = std::this_thread::get_id();
    std::vector<HeadlessFrame*> frameList;

    std::deque<PopupScript> popupScript;
    std::function<void(COptionMenu*)> popupObserver;
    std::deque<FileScript> fileScript;
    int32_t dragEffect = 1;
    bool shellResult = true;
    bool cursorVisible = true;

    std::vector<PopupRecord> popupRecords;
    std::vector<FileDialogRecord> fileDialogRecords;
    std::vector<std::string> clipboardRecords;
    std::vector<std::string> dragRecords;
    std::vector<ShellOpenRecord> shellRecords;
    std::vector<std::string> revealRecords;
    std::vector<CursorRecord> cursorRecords;
};

}  // namespace VSTGUI::Headless
