// The database status cover: the pace of its refresh, the step and counter
// texts of each task, the rollback, and the error views by status code.
#include <gtest/gtest.h>

#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/settings/DatabaseDialog.h"
#include "tests/Common/gui/settings/SettingsFixture.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/widgets/TextViews.h"

using namespace VSTGUI;
using namespace settingstest;

namespace {

// Holds at most one dialog at a time in a headless frame. The provider supplies progress, packs
// and status codes, and the fake host supplies the clock and records the commands that buttons
// send. A test sets these first, then calls refresh or showError and reads the dialog's views.
class DatabaseDialogTest : public ::testing::Test
{
protected:
    DatabaseDialogTest()
    {
        frame = new CFrame(CRect(0, 0, 700, 500), nullptr, nullptr);
        window = Headless::Backend::of(frame);
        editor.provider = &provider;
    }
    // The dialog leaves the frame while the provider and the fake host it was given still exist,
    // because members are destroyed only after this body has run.
    ~DatabaseDialogTest() override
    {
        if (dialog != nullptr)
            frame->removeView(dialog);
        frame->forget();
    }
    // Replaces the current dialog with one of the given variant. The earlier dialog is given up
    // here, so a pointer from a previous call must not be used after the next one.
    template <class Variant>
    Variant* make(int32_t kind, int32_t cancelTag = DatabaseDialog::kCancelAddTag)
    {
        if (dialog != nullptr)
            frame->removeView(dialog);
        // The null is the cover picture: only the drawn test needs one, and it builds its dialog
        // itself.
        auto* made = new Variant(&editor, &provider, CRect(0, 0, 675, 452), frame,
                                 nullptr, kind, cancelTag, DatabaseDialog::kRebuildTag);
        dialog = made;
        frame->addView(dialog);
        return made;
    }
    // The idle call at a tick count.
    void refresh(int32_t ticks, bool force = false)
    {
        // The dialog reads its time from the fake host, so the tick has to be set before the call.
        editor.ticks = ticks;
        dialog->refreshStatus(force);
    }

    // Declared first, so the backend exists before the constructor creates the frame and is the
    // last member to be destroyed.
    Headless::Backend backend;
    SettingsProvider provider;
    FakeSettingsHost editor;
    CFrame* frame = nullptr;
    Headless::HeadlessFrame* window = nullptr;
    DatabaseDialog* dialog = nullptr;
};

}  // namespace

TEST_F(DatabaseDialogTest, TheFirstRefreshOnlyStoresTheTickAndABackwardTickResetsIt)
{
    // The provider is already at step 1 while the new dialog is at step 0. Until a refresh is
    // really carried out, getLastStep stays 0, which shows which calls were skipped.
    make<DatabaseDialog_SearchTab>(DatabaseDialog::kAddingUserMidi);
    provider.setProgress(1, 200, 50);
    refresh(1000);
    EXPECT_EQ(dialog->getLastTick(), 1000);
    EXPECT_EQ(dialog->getLastStep(), 0);
    EXPECT_EQ(dialog->getStepText(0), "Counting files...");
    // Forced, the live texts follow at once (still the counting step).
    refresh(1010, true);
    EXPECT_EQ(dialog->getStepText(0), "Counting files (200)");
    // The forced call updates the text but leaves the stored tick alone, so it does not shift the
    // pace of the ordinary refreshes.
    EXPECT_EQ(dialog->getLastTick(), 1000);
    // A tick count that went back: only the tick is stored.
    refresh(500);
    EXPECT_EQ(dialog->getLastTick(), 500);
    EXPECT_EQ(dialog->getLastStep(), 0);
    // Not more than 60 ms later: nothing.
    refresh(560);
    // The tick stored last is 500. At 560 exactly 60 ms have passed, which is still too few; 561
    // makes 61 and the refresh runs.
    EXPECT_EQ(dialog->getLastStep(), 0);
    refresh(561);
    EXPECT_EQ(dialog->getLastStep(), 1);
    EXPECT_EQ(dialog->getLastTick(), 561);
    EXPECT_EQ(dialog->getStepText(0), "Finished counting files");
    // 50 of 200 files gives 25%.
    EXPECT_EQ(dialog->getStepText(1), "Adding: 25% of 200 files");
}

TEST_F(DatabaseDialogTest, LoadingNamesThePackBeingMergedAndCountsThemWhenFinished)
{
    struct Case
    {
        int packs, merged;
        bool scanning;
        const char* running;
        const char* finished;
    };
    // The running text names the pack after those already merged, held to the number of packs: 2
    // merged of 3 reads 3/3, and 3 merged of 3 reads 3/3 as well, not 4/3. The finished text uses
    // the plural only from two packs on, so zero reads "0 MIDI pack". With no packs the scanning
    // text stays, even though the scan is over.
    const Case cases[] = {
        {1, 0, false, "Initializing MIDI pack 1/1: Funk Grooves", "Finished initializing 1 MIDI pack"},
        {3, 2, false, "Initializing MIDI pack 3/3: Funk Grooves", "Finished initializing 3 MIDI packs"},
        {3, 3, false, "Initializing MIDI pack 3/3: Funk Grooves", "Finished initializing 3 MIDI packs"},
        {0, 0, false, "Scanning for changes...", "Finished initializing 0 MIDI pack"},
    };
    for (const Case& c : cases)
    {
        make<DatabaseDialog_SearchTab>(DatabaseDialog::kLoading);
        EXPECT_EQ(dialog->getTitleText(), "Loading MIDI Information");
        EXPECT_FALSE(dialog->getStepView(1)->isVisible());
        // While the scan has found nothing yet only the first step shows.
        provider.setPacks(0, 0, "", true);
        provider.setProgress(0, 0, 0);
        // A new dialog's first refresh only stores the tick; the second, 100 ms later, is the one
        // that writes the texts.
        refresh(100);
        refresh(200);
        EXPECT_EQ(dialog->getStepText(0), "Scanning for changes...");
        EXPECT_FALSE(dialog->getStepIcon(0)->isVisible());
        provider.setPacks(c.packs, c.merged, "Funk Grooves", false);
        refresh(300);
        EXPECT_EQ(dialog->getStepText(0), c.running) << c.packs << " " << c.merged;
        // The later rows and the "Updating" title appear only once there is a pack to merge; with
        // none the dialog keeps its loading form.
        EXPECT_EQ(dialog->getStepView(4)->isVisible(), c.packs > 0);
        EXPECT_EQ(dialog->getTitleText(), c.packs > 0 ? "Updating MIDI Information" : "Loading MIDI Information");
        // Moving on to step 1 is what makes the dialog write the finished text of step 0.
        provider.setProgress(1, 0, 0);
        refresh(400);
        EXPECT_EQ(dialog->getStepText(0), c.finished);
    }
}

TEST_F(DatabaseDialogTest, AStepJumpWritesEveryPassedFinishedTextAndTheCancelGoesAtStepFour)
{
    make<DatabaseDialog_SearchTab>(DatabaseDialog::kAddingUserMidi);
    ASSERT_NE(dialog->getCancelButton(), nullptr);
    EXPECT_EQ(dialog->getCancelButton()->getTag(), DatabaseDialog::kCancelAddTag);
    // The dialog goes from step 0 straight to step 2, so the finished texts of rows 0 and 1 must
    // both be written by one refresh.
    provider.setProgress(2, 10, 10);
    refresh(100);
    refresh(200);
    EXPECT_EQ(dialog->getStepText(1), "Finished updating files");
    EXPECT_EQ(dialog->getStepText(2), "Creating database");
    EXPECT_TRUE(dialog->getCancelButton()->isVisible());
    // Step 3 is never reported. Its row must still end with "Finished defragmenting", since the
    // refresh goes through every row between the old step and the new one.
    provider.setProgress(4, 10, 10);
    refresh(300);
    const char* const done[] = {"Finished counting files", "Finished updating files", "Finished creating database",
                                "Finished defragmenting"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(dialog->getStepText(i), done[i]) << i;
    EXPECT_EQ(dialog->getStepText(4), "Optimizing");
    // Icon value 1 marks a finished row and 0 an unfinished one: at step 4, rows 0 to 3 are
    // finished and row 4 is running.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(dialog->getStepIcon(i)->getValue(), i < 4 ? 1.f : 0.f) << i;
    // The animation covers the running step's icon, and the cancel button is gone.
    EXPECT_EQ(dialog->getAnimation()->getViewSize().getTopLeft(), dialog->getStepIcon(4)->getViewSize().getTopLeft());
    EXPECT_FALSE(dialog->getCancelButton()->isVisible());
    // The rows are numbered 0 to 4, so step 5 lies past the last one: its finished text is written
    // and there is no running row left for the animation to cover.
    provider.setProgress(5, 10, 10);
    refresh(400);
    EXPECT_EQ(dialog->getStepText(4), "Finished optimizing");
    EXPECT_FALSE(dialog->getAnimation()->isVisible());
}

TEST_F(DatabaseDialogTest, TheAddingStepCountsAndACancelledTaskRollsBack)
{
    make<DatabaseDialog_BrowserTab>(DatabaseDialog::kAddingUserMidi);
    struct Case
    {
        int counted, added;
        const char* text;
    };
    // The percentage is cut, not rounded: 3 of 8 is 37.5 and reads 37%. Nothing added yet gives
    // the preparing text, and a count of zero gives an empty text, so nothing is divided by zero.
    const Case cases[] = {{200, 50, "Adding: 25% of 200 files"}, {200, 0, "Preparing insertion..."},
                          {0, 5, ""}, {8, 3, "Adding: 37% of 8 files"}};
    int32_t ticks = 100;
    provider.setProgress(1, 0, 0);
    // This first refresh only stores the tick. Each later one comes 100 ms after the last, which
    // is more than the 60 ms the dialog waits for.
    refresh(ticks);
    for (const Case& c : cases)
    {
        provider.setProgress(1, c.counted, c.added);
        refresh(ticks += 100);
        EXPECT_EQ(dialog->getStepText(1), c.text) << c.counted << " " << c.added;
    }

    // A job that is running but no longer enabled is how the dialog recognises a cancelled task.
    // The provider's step is still 1 here, so the rollback has to take precedence over the
    // ordinary step texts.
    provider.startJob(1);
    provider.setJobEnabled(false);
    refresh(ticks += 100);
    EXPECT_EQ(dialog->getStepText(0), "Rolling back installation...");
    // Row 0 had already finished. The rollback reuses it as the running row, so its icon goes back
    // to 0 and the animation moves over it, while the other rows are hidden.
    EXPECT_EQ(dialog->getStepIcon(0)->getValue(), 0.f);
    for (size_t i = 1; i < dialog->stepCount(); ++i)
        EXPECT_FALSE(dialog->getStepView(i)->isVisible()) << i;
    EXPECT_FALSE(dialog->getCancelButton()->isVisible());
    EXPECT_EQ(dialog->getAnimation()->getViewSize().getTopLeft(), dialog->getStepIcon(0)->getViewSize().getTopLeft());
    // Ends the job started above before the fixture is taken down.
    provider.stopJob();
}

// Needs no fixture, because both error lookups are static and work from the status code alone.
TEST(DatabaseDialogTables, TheFullErrorViewOfEachStatus)
{
    struct Case
    {
        int status;
        const char* title;
        const char* message;
        bool hint;
        bool rebuild;
        bool wider;
        bool supportInHintPlace;
    };
    // In every row either the hint is shown or the support row takes its place, never both. Only
    // the two corrupt-database codes, 1 and 2, offer a rebuild, and only codes with a hint but no
    // rebuild, 4 to 8 and 11, ask for the wider row.
    const Case cases[] = {
        {1, "MIDI Database Error", "The database containing search MIDI information is corrupt.", true, true, false, false},
        {2, "MIDI Database Error", "The database containing search MIDI information is corrupt.", true, true, false, false},
        {3, "Unexpected Error", "Please close all instances of Marovia running on your computer and try again.", false,
         false, false, true},
        {4, "MIDI Database Error", "This Marovia is not the latest installed on this system.", true, false, true, false},
        {5, "MIDI Database Error", "Installation files are missing or unreadable.", true, false, true, false},
        {6, "MIDI Database Error", "Installation files are missing or unreadable.", true, false, true, false},
        {7, "MIDI Database Error", "Mismatch of versions between database and plugin.", true, false, true, false},
        {8, "MIDI Database Error", "Mismatch of versions between database and plugin.", true, false, true, false},
        {9, "Unexpected Error", "Please close all instances of Marovia running on your computer and try again.", false,
         false, false, true},
        {10, "Unexpected Error", "Please close all instances of Marovia running on your computer and try again.", false,
         false, false, true},
        {11, "MIDI Files Error", "The folder containing Marovia 2 MIDI cannot be found.", true, false, true, false},
    };
    for (const Case& c : cases)
    {
        const DatabaseDialog::ErrorView view = DatabaseDialog::fullErrorView(c.status);
        EXPECT_TRUE(view.known);
        EXPECT_EQ(view.title, c.title) << c.status;
        EXPECT_EQ(view.message, c.message) << c.status;
        EXPECT_EQ(view.hintShown, c.hint) << c.status;
        EXPECT_EQ(view.rebuildShown, c.rebuild) << c.status;
        EXPECT_EQ(view.wider, c.wider) << c.status;
        EXPECT_EQ(view.supportInHintPlace, c.supportInHintPlace) << c.status;
    }
    // Code 12 is the first past the table. The full view marks it as unknown, while the short
    // title below still falls back to "MIDI Database Error".
    EXPECT_FALSE(DatabaseDialog::fullErrorView(12).known);
    // The short view: 9 and 10 are database errors there.
    const std::pair<int, const char*> shortTitles[] = {{1, "MIDI Database Error"}, {3, "Unexpected Error"},
                                                       {9, "MIDI Database Error"}, {10, "MIDI Database Error"},
                                                       {11, "MIDI Files Error"}, {12, "MIDI Database Error"}};
    for (const auto& [status, title] : shortTitles)
        EXPECT_EQ(DatabaseDialog::shortErrorTitle(status), title) << status;
}

TEST_F(DatabaseDialogTest, TheErrorViewsShowTheirRowsAndClearErrorHidesThem)
{
    struct Case
    {
        int status;
        const char* hint;
        bool hintRow, rebuild;
    };
    // Status 3 expects a hint text although its row is hidden: the text is set whether or not the
    // row shows.
    const Case cases[] = {{1, "Restoring the factory database may solve the problem.", true, true},
                          {3, "Restoring the factory database may solve the problem.", false, false},
                          {4, "Restoring the factory database may solve the problem.", true, false},
                          {11, "Try reinstalling Marovia 2.", true, false}};
    for (const Case& c : cases)
    {
        // A new dialog for each case starts from the original layout, so the widening and moving
        // done for one status cannot carry over to the next.
        make<DatabaseDialog_SearchTab>(DatabaseDialog::kLoading);
        // Taken before showError, which may widen the hint row. The checks below compare against
        // this original place.
        const CRect hintRow = dialog->getHintRow()->getViewSize();
        provider.setStatusCode(c.status);
        dialog->showError();
        EXPECT_TRUE(dialog->getWarning()->isVisible());
        EXPECT_EQ(dialog->getWarning()->getViewSize().right, 70);
        EXPECT_TRUE(dialog->getMessageView()->isVisible());
        EXPECT_TRUE(dialog->getSeparator()->isVisible());
        EXPECT_FALSE(dialog->getAnimation()->isVisible());
        EXPECT_FALSE(dialog->getStepView(0)->isVisible());
        EXPECT_EQ(dialog->getHintRow()->isVisible(), c.hintRow) << c.status;
        EXPECT_EQ(dialog->getRebuildButton()->isVisible(), c.rebuild) << c.status;
        EXPECT_EQ(dialog->getHintText(), c.hint) << c.status;
        EXPECT_TRUE(dialog->getSupportRow()->isVisible());
        if (!c.hintRow) {
            EXPECT_EQ(dialog->getSupportRow()->getViewSize().top, hintRow.top) << "the support row takes its place";
        }
        // Of the codes tried here, 4 and 11 are the ones marked wider in the full error table;
        // their hint row grows by 200.
        if (c.status == 4 || c.status == 11) {
            EXPECT_EQ(dialog->getHintRow()->getViewSize().getWidth(), hintRow.getWidth() + 200);
        }
        EXPECT_EQ(dialog->getSupportLink()->getLink(), DatabaseDialog::kSupportAddress);
        // All five views are checked, including those that were hidden already, so clearError must
        // give the same result whichever status was shown.
        dialog->clearError();
        for (CView* view : {dialog->getWarning(), dialog->getMessageView(), dialog->getSeparator(),
                            static_cast<CView*>(dialog->getHintRow()), static_cast<CView*>(dialog->getSupportRow())})
            EXPECT_FALSE(view->isVisible());
    }

    // Status 0 shows nothing; the short form titles 9 as a database error.
    make<DatabaseDialog_BrowserTab>(DatabaseDialog::kLoading);
    provider.setStatusCode(0);
    dialog->showError();
    EXPECT_FALSE(dialog->getWarning()->isVisible());
    // The browser tab uses the short form: it gives a title and points to the Search tab, without
    // the hint and support rows.
    provider.setStatusCode(9);
    dialog->showError();
    EXPECT_EQ(dialog->getTitleText(), "MIDI Database Error");
    EXPECT_EQ(dialog->getMessageText(), "See Search tab for more info.");
    EXPECT_FALSE(dialog->getHintRow()->isVisible());
    EXPECT_FALSE(dialog->getSupportRow()->isVisible());
    // The provider still reports status 9. The search tab uses the full view, so the same code is
    // now titled "Unexpected Error".
    make<DatabaseDialog_SearchTab>(DatabaseDialog::kLoading);
    dialog->showError();
    EXPECT_EQ(dialog->getTitleText(), "Unexpected Error");
}

TEST_F(DatabaseDialogTest, TheVariantsPlaceTheirStepsButtonsAndTitles)
{
    auto* settings = make<DatabaseDialog_Settings>(DatabaseDialog::kAddingUserMidi);
    EXPECT_EQ(settings->getTitleText(), DatabaseDialog_Settings::kTitle);
    ASSERT_EQ(settings->stepCount(), 5u);
    // Rows are 32 apart in this variant and 40 in the search tab further down.
    EXPECT_EQ(settings->getStepIcon(1)->getViewSize().top - settings->getStepIcon(0)->getViewSize().top, 32);
    const CRect last = settings->getStepView(4)->getViewSize();
    // The button starts 5 above the bottom of the last row, so the two overlap slightly. In the
    // search tab it starts 10 below that row instead.
    EXPECT_EQ(settings->getCancelButton()->getViewSize().top, last.bottom - 5);
    EXPECT_EQ(settings->getCancelButton()->getViewSize().left, last.left);

    for (int32_t kind : {DatabaseDialog::kLoading, DatabaseDialog::kWaiting})
    {
        auto* waiting = make<DatabaseDialog_Settings>(kind, 0);
        EXPECT_EQ(waiting->stepCount(), 0u);
        EXPECT_EQ(waiting->getCancelButton(), nullptr);
        const CRect spinner = waiting->getAnimation()->getViewSize();
        // Left plus right is twice the centre, so it should equal the dialog's width of 675. The
        // tolerance of 1 covers whole-pixel placing: a spinner 40 wide, say, at 317 gives 317 +
        // 357 = 674.
        EXPECT_NEAR(spinner.left + spinner.right, 675, 1) << "centred";
        // Step 3 is reported to a dialog without any rows. The refresh must cope with that and
        // leave the spinner running.
        provider.setProgress(3, 0, 0);
        refresh(100);
        refresh(200);
        EXPECT_TRUE(waiting->getAnimation()->isVisible());
    }

    auto* search = make<DatabaseDialog_SearchTab>(DatabaseDialog::kRemovingUserMidi, DatabaseDialog::kCancelRemoveTag);
    // Removing has four steps where adding has five, so the last row, below which the cancel
    // button is placed, is number 3.
    EXPECT_EQ(search->stepCount(), 4u);
    EXPECT_EQ(search->getStepIcon(1)->getViewSize().top - search->getStepIcon(0)->getViewSize().top, 40);
    EXPECT_EQ(search->getCancelButton()->getTag(), DatabaseDialog::kCancelRemoveTag);
    EXPECT_EQ(search->getCancelButton()->getViewSize().top, search->getStepView(3)->getViewSize().bottom + 10);
    EXPECT_EQ(search->getTitleText(), "Updating MIDI Information");
    // This call passes the default cancel tag and still gets no button, so in the search tab it is
    // the kind of task that decides, not the tag.
    EXPECT_EQ(make<DatabaseDialog_SearchTab>(DatabaseDialog::kLoading)->getCancelButton(), nullptr);
    EXPECT_EQ(make<DatabaseDialog_SearchTab>(DatabaseDialog::kWaiting)->getTitleText(), "Loading MIDI Information");

    // This variant takes a close tag as an extra argument, so make cannot build it and its steps
    // are done by hand. The old dialog has to leave the frame before the member is pointed at the
    // new one.
    auto* popup = new DatabaseDialog_EditPlaystyle(&editor, &provider, CRect(0, 0, 600, 400), frame, nullptr,
                                                   DatabaseDialog::kLoading, 0, DatabaseDialog::kRebuildTag,
                                                   DatabaseDialog::kCloseTag);
    frame->removeView(dialog);
    dialog = popup;
    frame->addView(dialog);
    ASSERT_NE(popup->getCloseButton(), nullptr);
    // The button's right edge is 8 inside the popup's width of 600.
    EXPECT_EQ(popup->getCloseButton()->getViewSize().right, 592);
    EXPECT_EQ(popup->getCloseButton()->getTooltipText(), "Close Edit Play Style");
    // The buttons report to the editor.
    popup->getCloseButton()->setValue(1.f);
    // The listener is called by hand, as a click would do after setting the value. The recorded
    // list must hold the close tag alone, so none of the dialogs made earlier in this test may
    // have sent a command.
    popup->getCloseButton()->getListener()->valueChanged(popup->getCloseButton());
    EXPECT_EQ(editor.commands, std::vector<int32_t> {DatabaseDialog::kCloseTag});
}

TEST_F(DatabaseDialogTest, TheDrawnErrorFormShowsItsWarningTextsAndButtons)
{
    CBitmap* cover = new CBitmap(CResourceDescription("cover-generic.png"));
    auto* drawn = new DatabaseDialog_SearchTab(&editor, &provider, CRect(0, 0, 675, 452), frame, cover,
                                               DatabaseDialog::kLoading, 0, DatabaseDialog::kRebuildTag);
    // Drops the reference the test got when it created the bitmap; the dialog keeps the picture
    // for as long as it needs it.
    cover->forget();
    dialog = drawn;
    frame->addView(dialog);
    // Status 1 shows the hint row together with the rebuild button, so every part probed below is
    // on the screen.
    provider.setStatusCode(1);
    dialog->showError();
    // Both places are read after showError, so the probes follow the layout as it is drawn. The
    // warning's view size serves as a frame position because the dialog sits at the frame's
    // origin; for the rebuild button the frame rectangle is asked for directly.
    const CRect warning = dialog->getWarning()->getViewSize();
    const CRect rebuild = dialog->getRebuildButton()->getFrameRect();
    // Each row gives a point, the colour expected there and a name for the failure text. The
    // warning is probed inside its triangle and the button 4 in from its lower right corner.
    const auto report = window->probe(
        {
            {600, 420, skinColour("cover-generic.png", 0), 1, "cover"},
            {static_cast<int>(warning.left) + 15, static_cast<int>(warning.top) + 13, skinColour("warning_triangle.png", 0),
             1, "warning"},
            {static_cast<int>(rebuild.right) - 4, static_cast<int>(rebuild.bottom) - 4,
             skinColour("rebuild_db_butt.png", 0), 1, "rebuild button"},
            {45, 61, skinColour("cover-generic_separator_line.png", 0), 1, "separator"},
        },
        "database-dialog-error");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
}
