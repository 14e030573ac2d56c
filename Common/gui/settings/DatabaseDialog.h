// The cover the editor lays over the places that need the groove database
// while a database task runs: the task's steps (finished ones ticked, the
// running one animated), live counters, a cancel button for the tasks that
// can be cancelled, and, once the provider reports a failure, an error view
// with title, message, hint, rebuild button and support link. It only reads
// the provider's progress fields and reports button presses to the editor.
// Four variants, one per place: the search page, the MIDI edit popup, the
// browser page and the settings window's MIDI libraries page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/view/CViewContainer.h"

class CTextDisplay;
class CWebLink;
class DatabaseDialogHost;
class GrooveDatabaseProgress;

namespace VSTGUI {
class CAnimKnob;
class CControl;
class CKickButton;
class COnOffButton;
}

class DatabaseDialog : public VSTGUI::CViewContainer
{
public:
    enum Kind : int32_t
    {
        kLoading = 0,           // library scan, merge of packs, indexing
        kAddingUserMidi = 1,
        kRemovingUserMidi = 2,
        kWaiting = 3,           // without steps (the databases reopen)
    };
    // The commands the editor handles for the buttons.
    static constexpr int32_t kCancelAddTag = 47;
    static constexpr int32_t kCancelRemoveTag = 178;
    static constexpr int32_t kRebuildTag = 175;
    static constexpr int32_t kCloseTag = 105;
    // The status is redrawn at most once per this many milliseconds.
    static constexpr int32_t kRefreshMs = 60;
    static constexpr const char* kSupportAddress = "https://www.brantwick.com/support/faq";

    // What the error view shows for a status code (full form).
    struct ErrorView
    {
        bool known = false;            // the table has the status: title and message change
        std::string title;
        std::string message;
        bool hintShown = true;
        std::string hint;              // empty: the hint keeps its text
        bool rebuildShown = true;
        bool wider = false;            // the hint row 200 pixels wider
        bool supportInHintPlace = false;
    };
    static ErrorView fullErrorView(int32_t status);
    static std::string shortErrorTitle(int32_t status);
    static std::vector<std::string> stepTextsOf(int32_t kind);
    // The text of a finished step (0-based) of a kind; packs counts the
    // loading task's packs.
    static std::string finishedText(int32_t kind, int32_t step, int32_t packs);

    // Where the variants differ.
    struct Layout
    {
        bool fullErrorView = true;
        bool withCancel = true;        // a cancel button for kinds 1 and 2
        int stepPitch = 40;            // pixels between step rows
        int cancelGap = 10;            // cancel top below the last step text's bottom (negative: above)
        bool centredWaiting = false;   // kind 3: the animation centred
        std::string title;             // empty: the kind's title
        bool steps = true;             // the kind's steps are shown
        int textLeft = 70;             // left edge of title, message, hint and support rows (pixels)
        int stepsLeft = 70;            // left edge of the step icons and the animation (pixels)
        int rightMargin = 40;          // the texts end this far inside the right edge (pixels)
        int top = 0;                   // every row this far lower (pixels)
        int titleSizeIndex = 5;        // the title's font (LabelStyle size index), bold
    };

    ~DatabaseDialog() override;
    DatabaseDialog(const DatabaseDialog&) = delete;
    DatabaseDialog& operator=(const DatabaseDialog&) = delete;

    // The owner's idle call: at most every 60 ms the provider's step, the
    // animation and the live texts; forced, the live texts in any case.
    void refreshStatus(bool force);
    virtual void showError();
    virtual void clearError();
    virtual void setStep(int32_t step);
    virtual void setFinished(int32_t step);
    virtual void updateProgress();
    void setStepsVisible(bool visible);

    int32_t getKind() const { return kind; }
    int32_t getLastTick() const { return lastTick; }
    int32_t getLastStep() const { return lastStep; }
    const std::string& getTitleText() const;
    const std::string& getStepText(size_t i) const;
    const std::string& getMessageText() const;
    const std::string& getHintText() const;
    size_t stepCount() const { return stepTexts.size(); }
    CTextDisplay* getStepView(size_t i) const { return i < stepTexts.size() ? stepTexts[i] : nullptr; }
    VSTGUI::COnOffButton* getStepIcon(size_t i) const { return i < stepIcons.size() ? stepIcons[i] : nullptr; }
    VSTGUI::CAnimKnob* getAnimation() const { return animation; }
    VSTGUI::CKickButton* getCancelButton() const { return cancelButton; }
    VSTGUI::CKickButton* getRebuildButton() const { return rebuildButton; }
    VSTGUI::CView* getWarning() const { return warning; }
    VSTGUI::CView* getSeparator() const { return separator; }
    VSTGUI::CView* getMessageView() const;
    VSTGUI::CView* getTitleView() const;
    VSTGUI::CViewContainer* getHintRow() const { return hintRow; }
    VSTGUI::CViewContainer* getSupportRow() const { return supportRow; }
    CWebLink* getSupportLink() const { return supportLink; }

    CLASS_METHODS_NOCOPY(DatabaseDialog, CViewContainer)

protected:

    DatabaseDialog(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider, const VSTGUI::CRect& size,
                   VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, int32_t kind, int32_t cancelTag,
                   int32_t rebuildTag, const Layout& layout);
    void setTitle(const std::string& text);
    void showShortError();
    // The provider's status; unless 0, the steps give way to the warning.
    int32_t beginErrorView();
    void showFullError();
    bool hasSteps() const { return !stepTexts.empty(); }
    void placeAnimationOn(size_t icon);

    VSTGUI::CBitmap* image(const char* name);

    CTextDisplay* title = nullptr;
    std::vector<VSTGUI::COnOffButton*> stepIcons;
    std::vector<CTextDisplay*> stepTexts;
    VSTGUI::CAnimKnob* animation = nullptr;
    DatabaseDialogHost* editor;
    GrooveDatabaseProgress* provider;
    int32_t lastTick = 0;
    int32_t lastStep = 0;
    int32_t kind;
    int32_t cancelTag;
    int32_t rebuildTag;
    VSTGUI::CKickButton* cancelButton = nullptr;
    VSTGUI::CView* separator = nullptr;
    VSTGUI::CView* warning = nullptr;
    CTextDisplay* message = nullptr;
    CTextDisplay* hint = nullptr;
    VSTGUI::CKickButton* rebuildButton = nullptr;
    VSTGUI::CViewContainer* hintRow = nullptr;
    VSTGUI::CViewContainer* supportRow = nullptr;
    CWebLink* supportLink = nullptr;
    Layout layout;
    VSTGUI::CRect hintRowRect;
    std::vector<VSTGUI::CBitmap*> images;   // one reference each
};

// Over the search page: the full error view.
class DatabaseDialog_SearchTab : public DatabaseDialog
{
public:
    DatabaseDialog_SearchTab(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider, const VSTGUI::CRect& size,
                             VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, int32_t kind, int32_t cancelTag,
                             int32_t rebuildTag);
};

// Over the MIDI edit popup: the full error view and a close button.
class DatabaseDialog_EditPlaystyle : public DatabaseDialog
{
public:
    DatabaseDialog_EditPlaystyle(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider,
                                 const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background,
                                 int32_t kind, int32_t cancelTag, int32_t rebuildTag, int32_t closeTag);
    VSTGUI::CControl* getCloseButton() const { return closeButton; }

private:
    VSTGUI::CControl* closeButton = nullptr;
};

// Over the groove browser page: the short error view.
class DatabaseDialog_BrowserTab : public DatabaseDialog
{
public:
    DatabaseDialog_BrowserTab(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider, const VSTGUI::CRect& size,
                              VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, int32_t kind, int32_t cancelTag,
                              int32_t rebuildTag);
};

// Over the settings window's MIDI libraries page: steps only for kinds 1
// and 2, the animation alone otherwise; the short error view.
class DatabaseDialog_Settings : public DatabaseDialog
{
public:
    static constexpr const char* kTitle = "Locked during MIDI information update";

    DatabaseDialog_Settings(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider, const VSTGUI::CRect& size,
                            VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, int32_t kind, int32_t cancelTag,
                            int32_t rebuildTag);
    void setStep(int32_t step) override;
    void setFinished(int32_t step) override;
    void updateProgress() override;

private:
    bool withSteps() const { return kind == kAddingUserMidi || kind == kRemovingUserMidi; }
};
