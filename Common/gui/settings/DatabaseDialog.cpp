/*
 * Builds a panel that reports the progress of a groove database task as a column of steps, and
 * turns it into an error view when the provider has a nonzero status. The base constructor creates
 * the views for both states, and later calls just show, hide, move or retitle them. refreshStatus
 * polls the provider on idle ticks: on a new phase setFinished rewrites the texts of the steps
 * passed, then setStep records the phase in lastStep, which updateProgress reads for the running
 * text. showError and clearError switch the error parts on and off. The variants at the end differ
 * mainly in the Layout they pass to the base; the settings variant also blocks the three step
 * methods when it has no steps.
 */
#include "gui/settings/DatabaseDialog.h"

#include <algorithm>

#include "gui/browser/BrowserTexts.h"
#include "gui/widgets/CHoverKickButton.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/browser/DatabaseProgressTexts.h"
#include "gui/widgets/LabelStyle.h"
#include "gui/widgets/CPictView.h"
#include "provider/GrooveDatabaseProgress.h"
#include "gui/settings/SettingsHost.h"
#include "gui/widgets/TextViews.h"

using namespace VSTGUI;

namespace {

// Light grey marks the running and the finished steps, the title and the error texts; the darker
// kGrey marks steps still to come.
const CColor kLightGrey = MakeCColor(0xC3, 0xC3, 0xC3);
const CColor kGrey = MakeCColor(0x7F, 0x7F, 0x7F);
constexpr const char* kRestoreHint = "Restoring the factory database may solve the problem.";
constexpr const char* kSupportText = "If the problem persists, please contact ";
constexpr const char* kSupportLinkText = "Brantwick Support";
// Distance from layout.top to the first step row, and to the spinner that lies on it.
constexpr int kStepsTop = 80;
constexpr int kRowHeight = 24;
constexpr int kWiderHint = 200;   // pixels added to the hint row for the hints that replace its text

// Rectangle of one frame of a picture whose frames are stacked vertically: a 16 x 32 image with 2
// frames at (10, 80) gives (10, 80, 26, 96). A null image gives an empty rectangle, and a frame
// count of 0 gives height 0 instead of a division by zero.
CRect imageRectAt(CBitmap* image, int x, int y, int frames)
{
    const int width = image != nullptr ? image->getWidth() : 0;
    const int height = image != nullptr && frames > 0 ? image->getHeight() / frames : 0;
    return CRect(x, y, x + width, y + height);
}

// The size index 3 has to agree with the font in textWidthOf, because the hint row is laid out
// from widths measured there.
LabelStyle dialogTextStyle(const CColor& colour)
{
    LabelStyle style;
    style.sizeIndex = 3;
    style.alignment = 0;
    style.antialias = 1;
    style.fontColor = colour;
    return style;
}

// The small offscreen context exists just to carry the font for measuring; nothing is drawn into
// it, so its size has no bearing on the result.
int textWidthOf(const std::string& text)
{
    COffscreenContext measure(10, 10);
    measure.setFont(LabelStyle::fontOfSizeIndex(3));
    return measure.getStringWidth(text);
}

// Accepts null, which callers rely on for cancelButton: it stays null in dialogs without a cancel
// button. The early return spares a repaint when nothing changes, as updateProgress calls this on
// every pass. Invalidating on both sides of the change means one of the two calls is made while
// the view is visible, whichever way it switches.
void setShown(CView* view, bool shown)
{
    if (view == nullptr || view->isVisible() == shown)
        return;
    view->invalid();
    view->setVisible(shown);
    view->invalid();
}

void setTextColour(CTextDisplay* text, const CColor& colour)
{
    LabelStyle style;
    style.fontColor = colour;
    text->setStyle(style);
    text->invalid();
}

}  // namespace

// --- the tables -----------------------------------------------------------------------------------------

std::vector<std::string> DatabaseDialog::stepTextsOf(int32_t kind)
{
    // The position in each list is the phase number that getProgressPhase reports, so the order
    // matters and has to match the tables in finishedText. A kind without a list gets no step rows
    // at all.
    switch (kind)
    {
    case kLoading:
        return {"Scanning for changes...", "Creating database", "Creating indexes", "Defragmenting", "Optimizing"};
    case kAddingUserMidi:
        return {"Counting files...", "Adding files...", "Creating database", "Defragmenting", "Optimizing"};
    case kRemovingUserMidi: return {"Removing files...", "Creating database", "Defragmenting", "Optimizing"};
    default: return {};
    }
}

// Text for a step that is over, looked up by the same index as stepTextsOf. Step 0 of kLoading is
// composed from the pack count, so 3 packs give "Finished initializing 3 MIDI packs". A negative
// step, a step past the end of the table or another kind gives an empty string.
std::string DatabaseDialog::finishedText(int32_t kind, int32_t step, int32_t packs)
{
    // The null in slot 0 is not read, since step 0 returns its composed text first; building a
    // std::string from it would be undefined behaviour. The limits 5, 5 and 4 below are the
    // lengths of these tables and must change with them.
    static const char* const kLoadingDone[] = {nullptr, "Finished creating database", "Finished creating indexes",
                                               "Finished defragmenting", "Finished optimizing"};
    static const char* const kAddingDone[] = {"Finished counting files", "Finished updating files",
                                              "Finished creating database", "Finished defragmenting",
                                              "Finished optimizing"};
    static const char* const kRemovingDone[] = {"Finished removing files", "Finished creating database",
                                                "Finished defragmenting", "Finished optimizing"};
    if (step < 0)
        return std::string();
    switch (kind)
    {
    case kLoading:
        if (step == 0)
            return "Finished initializing " + std::to_string(packs) + " MIDI pack" + (packs > 1 ? "s" : "");
        return step < 5 ? kLoadingDone[step] : std::string();
    case kAddingUserMidi: return step < 5 ? kAddingDone[step] : std::string();
    case kRemovingUserMidi: return step < 4 ? kRemovingDone[step] : std::string();
    default: return std::string();
    }
}

// Maps a provider status to the texts and switches of the full error view. For a status found in
// no row, known stays false and showFullError leaves the texts and positions as they are.
DatabaseDialog::ErrorView DatabaseDialog::fullErrorView(int32_t status)
{
    struct Row
    {
        int32_t statuses[3];   // 0 ends the list
        const char* title;
        const char* message;
        const char* hint;      // empty: the hint keeps its text
        bool hintShown, rebuildShown, wider, supportInHintPlace;
    };
    // The rebuild button is offered for statuses 1 and 2 alone, where the hint speaks of restoring
    // the database. The row for 3, 9 and 10 is the one that hides the hint, so the support line
    // moves up into its place.
    static const Row kRows[] = {
        {{1, 2, 0}, "MIDI Database Error", "The database containing search MIDI information is corrupt.", kRestoreHint,
         true, true, false, false},
        {{3, 9, 10}, "Unexpected Error",
         "Please close all instances of Marovia running on your computer and try again.", "", false, false, false, true},
        {{4, 0, 0}, "MIDI Database Error", "This Marovia is not the latest installed on this system.", "", true, false,
         true, false},
        {{5, 6, 0}, "MIDI Database Error", "Installation files are missing or unreadable.",
         "Try reinstalling the latest update of Marovia 2.", true, false, true, false},
        {{7, 8, 0}, "MIDI Database Error", "Mismatch of versions between database and plugin.",
         "Make sure that you are using the latest installed plugin", true, false, true, false},
        {{11, 0, 0}, "MIDI Files Error", "The folder containing Marovia 2 MIDI cannot be found.",
         "Try reinstalling Marovia 2.", true, false, true, false},
    };
    ErrorView view;
    for (const Row& row : kRows)
    {
        // Unused slots in statuses hold 0 and the search covers the whole array, so without the
        // test for 0 a status of "no error" would match the first row.
        if (status == 0 || std::find(std::begin(row.statuses), std::end(row.statuses), status) == std::end(row.statuses))
            continue;
        view.known = true;
        view.title = row.title;
        view.message = row.message;
        view.hint = row.hint;
        view.hintShown = row.hintShown;
        view.rebuildShown = row.rebuildShown;
        view.wider = row.wider;
        view.supportInHintPlace = row.supportInHintPlace;
        break;
    }
    return view;
}

// Title for the short view, which has no table of its own; a status not singled out here, known or
// not, gets the database title.
std::string DatabaseDialog::shortErrorTitle(int32_t status)
{
    if (status == 11)
        return "MIDI Files Error";
    if (status == 3)
        return "Unexpected Error";
    return "MIDI Database Error";
}

// --- construction ---------------------------------------------------------------------------------------

DatabaseDialog::DatabaseDialog(DatabaseDialogHost* host, GrooveDatabaseProgress* grooveProvider, const CRect& size,
                               CFrame* frame, CBitmap* background, int32_t taskKind, int32_t cancel,
                               int32_t rebuild, const Layout& variant)
    : CViewContainer(size, frame, background),
      editor(host),
      provider(grooveProvider),
      kind(taskKind),
      cancelTag(cancel),
      rebuildTag(rebuild),
      layout(variant)
{
    // Without a picture of its own the dialog lets whatever lies behind it show through.
    if (background == nullptr)
        setTransparency(true);
    const int width = size.getWidth();
    CControlListener* listener = editor != nullptr ? editor->getControlListener() : nullptr;

    // A title in the layout wins over the one chosen by kind. updateProgress may still replace it
    // through setTitle once packs are being merged.
    const std::string heading = !layout.title.empty() ? layout.title
                                : kind == kAddingUserMidi || kind == kRemovingUserMidi
                                    ? "Updating MIDI Information"
                                    : "Loading MIDI Information";
    LabelStyle titleStyle = dialogTextStyle(kLightGrey);
    titleStyle.sizeIndex = layout.titleSizeIndex;
    titleStyle.textFace = 1;
    // Every vertical position below is counted from this offset, so a variant moves the whole
    // content down by changing layout.top alone.
    const int down = layout.top;
    title = new CTextDisplay(CRect(layout.textLeft, down + 30, width - layout.rightMargin, down + 30 + kRowHeight),
                             this, titleStyle, 18, 18, 0, 0, nullptr);
    setDisplayText(title, heading.c_str());
    addView(title);

    CBitmap* icon = image("install_status_icon.png");
    CBitmap* spinner = image("loading_animation.png");
    const int spinnerSize = spinner->getWidth();
    const std::vector<std::string> steps = layout.steps ? stepTextsOf(kind) : std::vector<std::string>();
    // Rows lie stepPitch apart: with a pitch of 32 the third row starts at down + 80 + 64.
    // stepIcons and stepTexts are filled in pairs, and updateProgress uses one index for both, so
    // they must stay the same length.
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const int top = down + kStepsTop + static_cast<int>(i) * layout.stepPitch;
        // No listener, tag -1 and no mouse input: the on/off button serves as a two-frame picture,
        // off for an open step and on for a finished one.
        auto* stepIcon = new COnOffButton(imageRectAt(icon, layout.stepsLeft, top, 2), nullptr, -1, icon);
        stepIcon->setMouseEnabled(false);
        addView(stepIcon);
        stepIcons.push_back(stepIcon);
        const int textLeft = static_cast<int>(stepIcon->getViewSize().right) + 10;
        auto* text = new CTextDisplay(CRect(textLeft, top, width - layout.rightMargin, top + 20), this,
                                      dialogTextStyle(i == 0 ? kLightGrey : kGrey), 16, 16, 0, 0, nullptr);
        setDisplayText(text, steps[i].c_str());
        addView(text);
        stepTexts.push_back(text);
        // A loading dialog starts with its first line alone, because a scan may find nothing to
        // do. updateProgress reveals the other rows when there are packs to merge.
        if (kind == kLoading && i > 0)
        {
            stepIcon->setVisible(false);
            text->setVisible(false);
        }
    }
    int spinnerLeft = layout.stepsLeft;
    // With no step icons to lie on, the spinner can stand in the middle: a width of 300 and a 20
    // pixel spinner give a left edge of 140.
    if (steps.empty() && layout.centredWaiting)
        spinnerLeft = (width - spinnerSize) / 2;
    const int spinnerTop = down + kStepsTop;
    // The width serves as the height too, because the animation consists of square frames stacked
    // vertically; refreshStatus counts the frames on the same assumption.
    animation = new CAnimKnob(CRect(spinnerLeft, spinnerTop, spinnerLeft + spinnerSize, spinnerTop + spinnerSize),
                              nullptr, -1, spinner);
    animation->setMouseEnabled(false);
    addView(animation);

    // Otherwise cancelButton stays null. The test for step texts is needed because the button is
    // placed below the last of them, and back() on an empty vector is undefined.
    if (layout.withCancel && (kind == kAddingUserMidi || kind == kRemovingUserMidi) && !stepTexts.empty())
    {
        CBitmap* cancelImage = image("cancel_update_btn.png");
        const CRect last = stepTexts.back()->getViewSize();
        cancelButton = new CKickButton(
            imageRectAt(cancelImage, static_cast<int>(last.left), static_cast<int>(last.bottom) + layout.cancelGap, 2),
            listener, cancelTag, cancelImage);
        addView(cancelButton);
    }

    CBitmap* line = image("cover-generic_separator_line.png");
    separator = new CPictView(CRect(40, down + 60, 40 + line->getWidth(), down + 60 + line->getHeight()));
    separator->setBackground(line);
    separator->setMouseEnabled(false);
    separator->setVisible(false);
    addView(separator);

    CBitmap* triangle = image("warning_triangle.png");
    const CRect titleRect = title->getViewSize();
    // The sign's right edge touches the title's left edge, so layout.textLeft has to leave room
    // for the picture's width.
    warning = new CPictView(CRect(titleRect.left - triangle->getWidth(), titleRect.top,
                                  titleRect.left, titleRect.top + triangle->getHeight()));
    warning->setBackground(triangle);
    warning->setMouseEnabled(false);
    warning->setVisible(false);
    addView(warning);

    message = new CTextDisplay(CRect(layout.textLeft, down + 70, width - layout.rightMargin, down + 110), this,
                               dialogTextStyle(kLightGrey), 16, 16, 0, 0, nullptr);
    message->setVisible(false);
    addView(message);

    CBitmap* dot = image("cover-generic_list_dot.png");
    CBitmap* rebuildImage = image("rebuild_db_butt.png");
    // The column is sized for kRestoreHint; the longer or shorter hints of other errors rely on
    // the extra kWiderHint that showFullError adds.
    const int hintWidth = textWidthOf(kRestoreHint) + 4;
    const int rebuildWidth = rebuildImage->getWidth();
    // Kept as the unchanged base size, from which showFullError works out the row anew for each
    // error. The width is 14 for the dot, the hint, a gap of 8 and the button: a hint of 300 and a
    // button of 80 make 402.
    hintRowRect = CRect(layout.textLeft, down + 120, layout.textLeft + 14 + hintWidth + 8 + rebuildWidth, down + 160);
    // The row groups dot, hint and button so that they can be shown or hidden together. Its
    // children are placed relative to the row, hence coordinates starting at 0.
    hintRow = new CViewContainer(hintRowRect, frame);
    hintRow->setTransparency(true);
    auto* hintDot = new CPictView(CRect(0, 8, dot->getWidth(), 8 + dot->getHeight()));
    hintDot->setBackground(dot);
    hintRow->addView(hintDot);
    hint = new CTextDisplay(CRect(14, 0, 14 + hintWidth, kRowHeight), hintRow, dialogTextStyle(kLightGrey), 16, 16,
                            0, 0, nullptr);
    setDisplayText(hint, kRestoreHint);
    hintRow->addView(hint);
    rebuildButton =
        new CKickButton(imageRectAt(rebuildImage, 14 + hintWidth + 8, 0, 2), listener, rebuildTag, rebuildImage);
    hintRow->addView(rebuildButton);
    hintRow->setVisible(false);
    addView(hintRow);

    // Measured so that the link begins exactly where the plain text ends and the two read as one
    // sentence.
    const int supportWidth = textWidthOf(kSupportText);
    supportRow = new CViewContainer(CRect(layout.textLeft, down + 170, width - 20, down + 170 + kRowHeight), frame);
    supportRow->setTransparency(true);
    auto* supportDot = new CPictView(CRect(0, 8, dot->getWidth(), 8 + dot->getHeight()));
    supportDot->setBackground(dot);
    supportRow->addView(supportDot);
    LabelStyle supportStyle;
    supportStyle.sizeIndex = 3;
    supportStyle.alignment = kLeftText;
    supportStyle.fontColor = kLightGrey;
    addLabel(supportRow, CRect(14, 0, 14 + supportWidth, kRowHeight), kSupportText, supportStyle);
    supportLink = new CWebLink(CRect(14 + supportWidth, 0, 14 + supportWidth + textWidthOf(kSupportLinkText) + 4,
                                     kRowHeight),
                               kSupportLinkText, kSupportAddress, editor != nullptr ? editor->getShellOpener() : nullptr);
    supportLink->setFont(LabelStyle::fontOfSizeIndex(3));
    supportLink->setTransparency(true);
    supportRow->addView(supportLink);
    supportRow->setVisible(false);
    addView(supportRow);
}

// The vectors hold plain pointers to child views, so they are emptied before removeAll releases
// those views. The pictures come last: the dialog gives up its own references once the views that
// draw them have been removed.
DatabaseDialog::~DatabaseDialog()
{
    stepIcons.clear();
    stepTexts.clear();
    removeAll(true);
    for (CBitmap* picture : images)
        picture->forget();
}

// Each call creates a new bitmap, even for a name used before, and the dialog keeps the creation
// reference until its destructor. Callers, derived constructors included, must not forget the
// result themselves.
CBitmap* DatabaseDialog::image(const char* name)
{
    auto* picture = new CBitmap(CResourceDescription(name));
    images.push_back(picture);
    return picture;
}

// --- accessors -------------------------------------------------------------------------------------------

const std::string& DatabaseDialog::getTitleText() const
{
    return title->getText();
}

// An index past the last step yields a static empty string, so the returned reference stays valid
// in that case too.
const std::string& DatabaseDialog::getStepText(size_t i) const
{
    static const std::string none;
    return i < stepTexts.size() ? stepTexts[i]->getText() : none;
}

const std::string& DatabaseDialog::getMessageText() const
{
    return message->getText();
}

const std::string& DatabaseDialog::getHintText() const
{
    return hint->getText();
}

CView* DatabaseDialog::getTitleView() const
{
    return title;
}

CView* DatabaseDialog::getMessageView() const
{
    return message;
}

// --- the idle refresh ----------------------------------------------------------------------------------

void DatabaseDialog::refreshStatus(bool force)
{
    // Expects to be called repeatedly from idle time. A lastTick of 0 stands for "not started":
    // the first call just starts the interval, so the first poll comes more than kRefreshMs later.
    const int32_t now = editor != nullptr ? editor->getIdleTicks() : 0;
    if (lastTick == 0)
        lastTick = now;
    if (now - kRefreshMs > lastTick)
    {
        const int32_t step = provider != nullptr ? provider->getProgressPhase() : 0;
        if (step != lastStep)
        {
            // The finished texts come first and setStep second; updateProgress then runs with the
            // new lastStep, so the running text goes to the right row in the same pass.
            setFinished(step);
            setStep(step);
        }
        const int frames = animation->getWidth() > 0 && animation->getBackground() != nullptr
                               ? animation->getBackground()->getHeight() / animation->getWidth()
                               : 1;
        if (frames > 1)
        {
            // Wraps to frame 0 after the last one. The knob takes a value from 0 to 1, so with 12
            // frames the step from frame 3 to 4 sets 4/11, and frame 11 is followed by 0.
            const int next = (animation->currentFrame() + 1) % frames;
            animation->setValue(static_cast<float>(next) / static_cast<float>(frames - 1));
            animation->invalid();
        }
        updateProgress();
        lastTick = now;
    }
    else if (now < lastTick)
    {
        // The tick counter has gone back, for instance after a wrap. Without a new start here the
        // refresh would stall until the counter passed the old value again.
        lastTick = now;
    }
    else if (force)
    {
        // A forced call within the interval brings the texts up to date but moves neither the step
        // nor the spinner, and leaves lastTick alone, so the regular rhythm is kept.
        updateProgress();
    }
}

// Moves the spinner onto a step's icon, keeping its size. Both the old and the new place are
// invalidated, or the old picture would remain on screen. The mouseable area is set along with the
// view size to keep the two equal. An index without an icon is ignored.
void DatabaseDialog::placeAnimationOn(size_t icon)
{
    if (icon >= stepIcons.size())
        return;
    const CRect target = stepIcons[icon]->getViewSize();
    CRect place = animation->getViewSize();
    place.moveTo(target.left, target.top);
    animation->invalid();
    animation->setViewSize(place);
    animation->setMouseableArea(place);
    animation->invalid();
}

// Steps before the given one are done, the given one is running. With step 2 of 5, icons 0 and 1
// switch on, texts 0 to 2 turn light and the spinner moves to icon 2. Step 5 switches on all five
// icons and, having no icon of its own, hides the spinner; a negative step hides it as well.
void DatabaseDialog::setStep(int32_t step)
{
    lastStep = step;
    for (size_t i = 0; i < stepIcons.size(); ++i)
    {
        stepIcons[i]->setValue(static_cast<int32_t>(i) < step ? 1.f : 0.f);
        stepIcons[i]->invalid();
    }
    for (size_t i = 0; i < stepTexts.size() && static_cast<int32_t>(i) <= step; ++i)
        setTextColour(stepTexts[i], kLightGrey);
    if (step >= 0 && static_cast<size_t>(step) < stepIcons.size())
        placeAnimationOn(static_cast<size_t>(step));
    else
        setShown(animation, false);
}

// Rewrites every step before the given one, not just the latest, so phases that passed between two
// polls get their finished text too.
void DatabaseDialog::setFinished(int32_t step)
{
    if (kind != kLoading && kind != kAddingUserMidi && kind != kRemovingUserMidi)
        return;
    const int32_t packs = provider != nullptr ? provider->getLibrariesToMerge() : 0;
    for (size_t i = 0; i < stepTexts.size() && static_cast<int32_t>(i) < step; ++i)
        setDisplayText(stepTexts[i], finishedText(kind, static_cast<int32_t>(i), packs).c_str());
}

void DatabaseDialog::updateProgress()
{
    if (provider == nullptr || stepTexts.empty())
        return;
    // A cancelled task collapses to its first row, with the spinner back on it and no cancel
    // button. The return keeps the counting texts below from overwriting the rollback message.
    if (provider->isOperationCancelled() && (kind == kAddingUserMidi || kind == kRemovingUserMidi))
    {
        setDisplayText(stepTexts[0], "Rolling back installation...");
        stepIcons[0]->setValue(0.f);
        stepIcons[0]->invalid();
        for (size_t i = 1; i < stepTexts.size(); ++i)
        {
            setShown(stepTexts[i], false);
            setShown(stepIcons[i], false);
        }
        setShown(animation, true);
        placeAnimationOn(0);
        setShown(cancelButton, false);
        return;
    }
    switch (kind)
    {
    case kLoading:
    {
        const int32_t packs = provider->getLibrariesToMerge();
        // Step 0 keeps changing while it runs, so its text is rebuilt on each pass; from step 1 on
        // the finished text is left in place, unless it is empty.
        if (lastStep == 0 || stepTexts[0]->getText().empty())
        {
            if (provider->isScanningForChanges())
            {
                for (size_t i = 0; i < stepTexts.size(); ++i)
                {
                    if (i > 0)
                        setShown(stepTexts[i], false);
                    setShown(stepIcons[i], false);
                }
            }
            else if (packs > 0)
            {
                const int32_t done = provider->getLibrariesMerged();
                setTitle("Updating MIDI Information");
                // The pack in progress is one past those merged: 2 merged of 5 reads "3/5". The
                // min keeps the count at "5/5" when all five are merged but the phase has not
                // moved on yet.
                const std::string text = "Initializing MIDI pack " + std::to_string(std::min(done + 1, packs)) + "/"
                                         + std::to_string(packs) + ": " + provider->getCurrentLibraryName();
                setDisplayText(stepTexts[0], text.c_str());
            }
        }
        // Undoes the hiding done by the constructor and the scan: with packs to merge, all the
        // steps are going to matter.
        if (packs > 0)
        {
            for (size_t i = 0; i < stepTexts.size(); ++i)
            {
                setShown(stepTexts[i], true);
                setShown(stepIcons[i], true);
            }
        }
        break;
    }
    case kAddingUserMidi:
    {
        // The count serves twice, as the running number in step 0 and as the total against which
        // step 1 reports the added files.
        const int counted = provider->getCountedFileCount();
        if (lastStep == 0)
            setDisplayText(stepTexts[0], progresstext::countingFiles(counted).c_str());
        else if (lastStep == 1 && stepTexts.size() > 1)
            setDisplayText(stepTexts[1], progresstext::addingFiles(provider->isImportRemovingFiles(),
                                                                   provider->getAddedFileCount(), counted)
                                             .c_str());
        // Index 4 is "Optimizing", the last step of this kind; from there on cancelling is no
        // longer offered.
        if (lastStep >= 4)
            setShown(cancelButton, false);
        break;
    }
    default: break;
    }
}

// The spinner follows the rows, since it lies on one of their icons.
void DatabaseDialog::setStepsVisible(bool visible)
{
    for (CTextDisplay* text : stepTexts)
        setShown(text, visible);
    for (COnOffButton* icon : stepIcons)
        setShown(icon, visible);
    setShown(animation, visible);
}

// updateProgress calls this on every pass while packs are merged, so an unchanged title is left
// alone.
void DatabaseDialog::setTitle(const std::string& text)
{
    if (title->getText() != text)
        setDisplayText(title, text.c_str());
}

// --- errors ----------------------------------------------------------------------------------------------

void DatabaseDialog::showError()
{
    if (layout.fullErrorView)
        showFullError();
    else
        showShortError();
}

// Common start of both error views: clears away the progress parts and shows the warning sign. A
// result of 0 means no provider or no error, with nothing changed, and the caller must stop there.
int32_t DatabaseDialog::beginErrorView()
{
    const int32_t status = provider != nullptr ? provider->getStatus() : 0;
    if (status == 0)
        return 0;
    setStepsVisible(false);
    setShown(cancelButton, false);
    setShown(warning, true);
    return status;
}

void DatabaseDialog::showFullError()
{
    const int32_t status = beginErrorView();
    if (status == 0)
        return;
    const ErrorView view = fullErrorView(status);
    // This default holds for a status the table does not know: the hint row appears with whatever
    // text it has.
    bool hintShown = true;
    if (view.known)
    {
        setTitle(view.title);
        setDisplayText(message, view.message.c_str());
        // An empty hint means "keep the present text", not "show nothing"; hiding is the task of
        // hintShown.
        if (!view.hint.empty())
            setDisplayText(hint, view.hint.c_str());
        hintShown = view.hintShown;
        setShown(rebuildButton, view.rebuildShown);
        // Starts from the stored rectangle, not the row's present size, so showing a wide error
        // twice does not widen the row twice.
        CRect row = hintRowRect;
        CRect text = hint->getViewSize();
        if (view.wider)
        {
            row.right += kWiderHint;
            // Recovers the hint's original width from the row: 402 - 14 - 8 - 80 = 300, then 200
            // more. The 14 and 8 are the offsets used in the constructor and have to change
            // together with them.
            text.right = text.left + (hintRowRect.getWidth() - 14 - 8 - rebuildButton->getWidth()) + kWiderHint;
        }
        hintRow->setViewSize(row);
        hintRow->setMouseableArea(row);
        hint->setViewSize(text);
        CRect support = supportRow->getViewSize();
        // Either takes over the place of the hidden hint row or lies 10 pixels below it, which is
        // down + 170, the position the constructor gave it.
        support.moveTo(support.left, view.supportInHintPlace ? hintRowRect.top : hintRowRect.bottom + 10);
        supportRow->setViewSize(support);
        supportRow->setMouseableArea(support);
    }
    title->invalid();
    message->invalid();
    setShown(message, true);
    setShown(separator, true);
    setShown(hintRow, hintShown);
    setShown(supportRow, true);
}

// For panels too small for the full view: title, sign and one line that refers to the Search tab.
// The separator, hint row and support row are not shown.
void DatabaseDialog::showShortError()
{
    const int32_t status = beginErrorView();
    if (status == 0)
        return;
    setTitle(shortErrorTitle(status));
    setDisplayText(message, "See Search tab for more info.");
    setShown(message, true);
}

void DatabaseDialog::clearError()
{
    // The warning sign is the mark that an error is on display, as beginErrorView shows it for
    // both views. The step rows are not brought back here; that takes setStepsVisible.
    if (!warning->isVisible() || warning->getAlphaValue() <= 0.f)
        return;
    for (CView* view : {separator, warning, static_cast<CView*>(message), static_cast<CView*>(hint),
                        static_cast<CView*>(rebuildButton), static_cast<CView*>(hintRow),
                        static_cast<CView*>(supportRow)})
        setShown(view, false);
}

// --- the variants ----------------------------------------------------------------------------------------

namespace {

// The defaults of Layout unchanged, shared by the search tab and the play style editor; a change
// to those defaults also reaches the other layouts wherever they set no value.
DatabaseDialog::Layout searchLayout()
{
    return {};
}

}  // namespace

DatabaseDialog_SearchTab::DatabaseDialog_SearchTab(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider,
                                                   const CRect& size, CFrame* frame, CBitmap* background, int32_t kind,
                                                   int32_t cancelTag, int32_t rebuildTag)
    : DatabaseDialog(editor, provider, size, frame, background, kind, cancelTag, rebuildTag, searchLayout())
{
}

// The search layout plus a close button, which reports closeTag to the host's listener. The button
// and its picture are released by the base destructor.
DatabaseDialog_EditPlaystyle::DatabaseDialog_EditPlaystyle(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider,
                                                           const CRect& size, CFrame* frame, CBitmap* background,
                                                           int32_t kind, int32_t cancelTag, int32_t rebuildTag,
                                                           int32_t closeTag)
    : DatabaseDialog(editor, provider, size, frame, background, kind, cancelTag, rebuildTag, searchLayout())
{
    CBitmap* close = image("btn_close.png");
    const int width = close->getWidth();
    // The close picture holds three stacked frames, unlike the two of the other buttons.
    const int height = close->getHeight() / 3;
    // Keeps 8 pixels free at the right and the top: a dialog 400 wide with a 16 pixel button
    // places it from 376 to 392.
    const int right = size.getWidth() - 8;
    closeButton = new CHoverKickButton(CRect(right - width, 8, right, 8 + height),
                                       editor != nullptr ? editor->getControlListener() : nullptr, closeTag, close);
    closeButton->setTooltipText("Close Edit Play Style");
    addView(closeButton);
}

namespace {

DatabaseDialog::Layout browserLayout()
{
    DatabaseDialog::Layout layout;
    layout.fullErrorView = false;
    // The user MIDI panel is about 200 pixels wide and its toggle rides on
    // its top left corner: the rows start lower, the title in the normal
    // size, the warning sign, the title and the message near the panel's
    // left edge, the steps nearer still.
    layout.textLeft = 36;
    // Together with top = 30 below, this puts the first step at (12, 110) and the title at y = 60.
    layout.stepsLeft = 12;
    layout.rightMargin = 6;
    layout.top = 30;
    layout.titleSizeIndex = 4;
    return layout;
}

// The kind is needed here because only the two user MIDI tasks list their steps; the others show
// the title over a centred spinner.
DatabaseDialog::Layout settingsLayout(int32_t kind)
{
    DatabaseDialog::Layout layout;
    layout.fullErrorView = false;
    layout.stepPitch = 32;
    // Negative, so the button overlaps the last text's rectangle: a row at 208 ends at 228 and the
    // button starts at 223.
    layout.cancelGap = -5;
    layout.centredWaiting = true;
    layout.steps = kind == DatabaseDialog::kAddingUserMidi || kind == DatabaseDialog::kRemovingUserMidi;
    layout.title = DatabaseDialog_Settings::kTitle;
    return layout;
}

}  // namespace

DatabaseDialog_BrowserTab::DatabaseDialog_BrowserTab(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider,
                                                     const CRect& size, CFrame* frame, CBitmap* background,
                                                     int32_t kind, int32_t cancelTag, int32_t rebuildTag)
    : DatabaseDialog(editor, provider, size, frame, background, kind, cancelTag, rebuildTag, browserLayout())
{
}

DatabaseDialog_Settings::DatabaseDialog_Settings(DatabaseDialogHost* editor, GrooveDatabaseProgress* provider,
                                                 const CRect& size, CFrame* frame, CBitmap* background, int32_t kind,
                                                 int32_t cancelTag, int32_t rebuildTag)
    : DatabaseDialog(editor, provider, size, frame, background, kind, cancelTag, rebuildTag, settingsLayout(kind))
{
}

// The guard matters for the spinner: with no step icons the base method would find no place for it
// and hide it, leaving the waiting view empty. lastStep stays unchanged then, so refreshStatus may
// call this again on each poll, to no effect.
void DatabaseDialog_Settings::setStep(int32_t step)
{
    if (withSteps())
        DatabaseDialog::setStep(step);
}

void DatabaseDialog_Settings::setFinished(int32_t step)
{
    if (withSteps())
        DatabaseDialog::setFinished(step);
}

void DatabaseDialog_Settings::updateProgress()
{
    if (withSteps())
        DatabaseDialog::updateProgress();
}
