// The editor's modal dialog pages: the progress page with Cancel, the
// OK/Cancel question and its restore-database form, the alert, the notices
// of a later version and of a path for the 64-bit program, the audio export
// form and the About page with its version list. Each answers a click with
// the page bits: 1 passes it on to the editor's dispatcher, 2 closes the page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CDialog.h"
#include "gui/widgets/ShellOpener.h"
#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI {
class COnOffButton;
}
class LabelText;
class CMultiLineLabel;

// The tags the pages use themselves.
enum DialogTag : int32_t
{
    kDialogOk = 800,       // OK, close, export, use anyway
    kDialogCancel = 801,   // cancel, back, close
    kDialogCopy = 802,
    kDialog16Bit = 38,
    kDialog24Bit = 39,
};

// Kick buttons report 1 when pressed and 0 when released.
bool releasedControl(const VSTGUI::CControl* control);

// Progress lines with OK and Cancel.
class ModalInfoCancelDialog : public CDialog
{
public:
    static constexpr const char* kCancelling = "Cancelling... Please wait";

    ModalInfoCancelDialog(int32_t okTag, int32_t cancelTag, int32_t lineCount);
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    // OK is ignored; any other tag closes the page and is passed on (Cancel
    // first shows that it is cancelling).
    int32_t onControl(VSTGUI::CControl* control) override;
    // Nothing for a line that does not exist.
    void setLine(const char* text, int32_t line);
    const LabelText* lineLabel(int32_t line) const;

private:
    std::vector<LabelText*> lines;
    int32_t lineCount;
    int32_t okTag, cancelTag;
    BitmapCache images;
};

// A question with OK and Cancel; every click goes to the dispatcher.
class OkCancelDialog : public CDialog
{
public:
    // An empty rectangle (bottom not below top) selects the default box; a
    // negative left edge centres a box of width right - left.
    OkCancelDialog(int32_t okTag, int32_t cancelTag, std::string message, std::string title,
                   VSTGUI::CBitmap* background = nullptr, VSTGUI::CBitmap* okImage = nullptr,
                   VSTGUI::CBitmap* cancelImage = nullptr, VSTGUI::CRect messageRect = {});
    ~OkCancelDialog() override;
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl*) override { return kPassOn; }
    // The message box and the title line as placed in the container.
    const VSTGUI::CRect& messageBox() const { return placedMessage; }
    int32_t titleLine() const { return textTop; }

protected:
    int32_t okTag, cancelTag;
    std::string message, title;
    VSTGUI::CBitmap* background;
    VSTGUI::CBitmap* okImage;
    VSTGUI::CBitmap* cancelImage;
    VSTGUI::CRect messageRect;
    VSTGUI::CRect placedMessage;
    BitmapCache images;
};

// Restores the factory groove database (tags 176 and 177).
class RebuildDatabaseDialog : public OkCancelDialog
{
public:
    RebuildDatabaseDialog(int32_t okTag = 176, int32_t cancelTag = 177);
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
};


// What the notices and the export form ask of the editor.
class DialogEditorCalls
{
public:
    virtual ~DialogEditorCalls() = default;
    virtual void applyChosenSoundPath() {}
    virtual void startAudioExport(int32_t /*bits*/) {}
    virtual void openWebPage(const std::string& /*address*/) {}
};

// A notice that acts through the editor.
class EditorNoticeDialog : public CDialog
{
protected:
    explicit EditorNoticeDialog(DialogEditorCalls* editor) : editor(editor) { bottomInset = 235; }
    // The picture centred horizontally with its top edge at top.
    void addPictureAt(VSTGUI::CBitmap* image, int32_t top);

    DialogEditorCalls* editor;
    BitmapCache images;
};

// A groove pack needs a later version of the instrument.
class RequireUpdateDialog : public EditorNoticeDialog
{
public:
    static constexpr const char* kSiteAddress = "https://www.marovia.example/";
    explicit RequireUpdateDialog(DialogEditorCalls* editor) : EditorNoticeDialog(editor) {}
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;
};

// A sound-library path only the 64-bit program uses reliably.
class ReallySetPathDialog : public EditorNoticeDialog
{
public:
    explicit ReallySetPathDialog(DialogEditorCalls* editor);
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;
};

// A message with OK; closes on the release of OK only.
class AlertDialog : public EditorNoticeDialog
{
public:
    explicit AlertDialog(std::string message);
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;
    const std::string& getMessage() const { return message; }

private:
    std::string message;
};

// The bit depth of an audio export.
class ExportWaveDialog : public CDialog
{
public:
    explicit ExportWaveDialog(DialogEditorCalls* editor);
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;
    VSTGUI::COnOffButton* choice(int32_t tag) const { return tag == kDialog16Bit ? bits16 : bits24; }

private:
    DialogEditorCalls* editor;
    VSTGUI::COnOffButton* bits16 = nullptr;
    VSTGUI::COnOffButton* bits24 = nullptr;
    BitmapCache images;
};

// The About page: links, the version list and its copy button.
class AboutDialog : public ModalPage, private ShellOpener
{
public:
    struct Library
    {
        std::string name;
        std::optional<std::string> version;
        bool hidden = false;
    };
    struct Versions
    {
        std::string versionText;                      // "Version 2.2.1 (build 27019) [64-bit VST]"
        std::optional<std::string> standaloneHost;    // the host program's version, inside it
        std::optional<std::string> standaloneBuild;
        std::vector<Library> ownLibraries;            // the instrument's list
        std::vector<Library> addOnLibraries;
        std::vector<Library> midiLibraries;           // display names
    };
    struct Line
    {
        std::string text;
        std::string copy;     // empty: the text
        bool heading = false;
        bool gap = false;
    };
    static constexpr const char* kSiteAddress = "https://www.marovia.example/";
    static constexpr const char* kDisclaimerAddress = "https://www.marovia.example/trademarks";

    AboutDialog(DialogEditorCalls* editor, Versions versions);
    ~AboutDialog() override;
    // The lines of the version list in order.
    static std::vector<Line> versionLines(const Versions& versions);
    // What the copy button puts on the clipboard.
    static std::string copyText(const std::vector<Line>& lines);
    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;
    const std::string& lastCopied() const { return copied; }

private:
    // The page's links open through the editor.
    bool shellOpen(const char* target, const char* workingFolder) override;

    DialogEditorCalls* editor;
    Versions versions;
    std::string copied;
    BitmapCache images;
};
