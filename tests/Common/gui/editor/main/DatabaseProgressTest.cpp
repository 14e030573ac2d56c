// The groove database's progress in the main editor window: with the
// developer setting "Conveniences", the insert progress page of a user MIDI
// job and the scan progress page of a library scan, their lines as the
// periodic update writes them and their closing; the status cover over the
// browser page's user MIDI panel, shown while the database cannot be used,
// in the kind of the running job, with its error form and cancel button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/ModalPageControls.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/editor/main/BlockEditing.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/widgets/LabelText.h"
#include "gui/widgets/TextViews.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/editor/main/ReadyProvider.h"
#include "database/SQLMidiConnection.h"
#include "tests/support/TestSupport.h"
#include "tools/testhost/TestHost.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

class DatabaseProgressInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.loadEntry(&editortest::instrumentEntryWith<&createMrv2Editor>)) << host.error();
        host.dispatch(effOpen);
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        idle();
        if (editor()->getModalPage())
            editor()->closeModalPage();
    }
    void TearDown() override
    {
        database()->grooveProvider = nullptr;
        host.dispatch(effEditClose);
        host.unload();
    }

    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    StateDatabase* database() const { return stateDatabaseOf(editor()); }
    void idle() { host.dispatch(effEditIdle); }
    std::string line(ModalPage* page, int32_t n) const
    {
        auto* dialog = dynamic_cast<ModalInfoCancelDialog*>(page);
        const LabelText* label = dialog ? dialog->lineLabel(n) : nullptr;
        return label ? label->getText() : "(no line)";
    }
    CControl* pageControl(int32_t tag) const { return editortest::modalPageControl(*editor(), tag); }
    // A user MIDI job that asks for its dialog: the covers take its kind.
    DatabaseDialog* startAddingUserMidi()
    {
        database()->setUserMidiImport(true);
        database()->requestDialog(DatabaseDialog::kAddingUserMidi);
        idle();
        return editor()->getBrowserCover();
    }
    // The provider the cover reads (and the groove panel the window makes with it).
    void giveProvider()
    {
        bridge = std::make_unique<EditorProviderBridge>(editortest::bridgePartsOf(instrument()),
                                                        "MaroviaDatabaseProgressTest", false);
        provider = std::make_unique<editortest::ReadyProvider>(bridge.get());
        database()->grooveProvider = provider.get();
        idle();
    }

    Headless::Backend backend;
    testhost::TestHost host;
    std::unique_ptr<EditorProviderBridge> bridge;
    std::unique_ptr<editortest::ReadyProvider> provider;
};

TEST_F(DatabaseProgressInWindow, TheInsertPageCountsTheInsertsAndClosesWhenTheUserDatabaseIsFree)
{
    // Without the developer setting a user MIDI job opens no page.
    editor()->setConveniences(false);
    database()->setUserMidiImport(true);
    database()->requestDialog(DatabaseDialog::kAddingUserMidi);
    idle();
    EXPECT_EQ(editor()->getInsertProgressPage(), nullptr);

    editor()->setConveniences(true);
    database()->requestDialog(DatabaseDialog::kAddingUserMidi);
    idle();
    ModalPage* page = editor()->getInsertProgressPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(editor()->getModalPage(), page);
    const struct
    {
        int32_t toInsert, inserting;
        const char* line;
    } steps[] = {{0, 0, ""}, {200, 0, "Inserts to do: 200"}, {200, 50, "Inserting: 50 of 200"},
                 {200, 200, "Inserting: 200 of 200"}};
    for (const auto& s : steps) {
        database()->jobProgress.toInsert = s.toInsert;
        database()->jobProgress.inserting = s.inserting;
        idle();
        EXPECT_EQ(line(page, 0), s.line) << s.inserting;
    }
    idle();
    EXPECT_EQ(editor()->getInsertProgressPage(), page) << "the job still writes";
    database()->setUserMidiImport(false);
    idle();
    EXPECT_EQ(editor()->getInsertProgressPage(), nullptr);
    EXPECT_EQ(editor()->getModalPage(), nullptr);

    // Cancel closes the page at once and the window forgets it.
    database()->setUserMidiImport(true);
    database()->requestDialog(DatabaseDialog::kAddingUserMidi);
    idle();
    ASSERT_NE(editor()->getInsertProgressPage(), nullptr);
    CControl* cancel = pageControl(Mrv2MainEditor::kInsertCancelTag);
    ASSERT_NE(cancel, nullptr);
    const CRect button = cancel->getFrameRect();
    Headless::Backend::of(editor()->getFrame())
        ->click(CPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    EXPECT_EQ(editor()->getInsertProgressPage(), nullptr);
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    database()->setUserMidiImport(false);
}

TEST_F(DatabaseProgressInWindow, TheScanPageShowsWhatTheScanWorksOnInThirtyEightCharacters)
{
    editor()->setConveniences(true);
    database()->setState(StateDatabase::State::kLoading);
    database()->jobProgress.scanning = true;
    database()->jobProgress.scanText = "01_@MAROVIA_2_GROOVES/Rock/Verse Groove 12.mid";   // 46 characters
    database()->jobProgress.scanCounter = 7;
    idle();
    ModalPage* page = editor()->getScanProgressPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(line(page, 1), "") << "drawn once before its lines follow";
    idle();
    EXPECT_EQ(line(page, 1), "01_@MAROVIA_2_GROOVES/Rock/Verse Groov...");
    EXPECT_EQ(line(page, 2), "Inserts to do: 7");
    database()->jobProgress.scanText = "01_@MAROVIA_2_GROOVES/Rock/Verse 1.mid";   // 38: shown whole
    idle();
    EXPECT_EQ(line(page, 1), "01_@MAROVIA_2_GROOVES/Rock/Verse 1.mid");
    database()->jobProgress.toInsert = 9;
    database()->jobProgress.inserting = 3;
    idle();
    EXPECT_EQ(line(page, 0), "Scan Completed.");
    EXPECT_EQ(line(page, 1), "");
    EXPECT_EQ(line(page, 2), "Inserting: 3 of 9 entries");

    database()->jobProgress = {};
    database()->setState(StateDatabase::State::kUsable);
    idle();
    EXPECT_EQ(editor()->getScanProgressPage(), nullptr);
    EXPECT_EQ(editor()->getModalPage(), nullptr);
}

// A start whose database fails to open: the scan page that the loading start
// opened closes by itself, and it has no buttons, which it would only ignore.
TEST_F(DatabaseProgressInWindow, TheScanPageClosesWhenTheDatabaseFailsAndShowsNoButtons)
{
    editor()->setConveniences(true);
    database()->setState(StateDatabase::State::kLoading);
    database()->jobProgress.scanning = true;
    idle();
    ASSERT_NE(editor()->getScanProgressPage(), nullptr);
    auto* box = dynamic_cast<CViewContainer*>(editor()->getModalView());
    ASSERT_NE(box, nullptr);
    int buttons = 0;
    for (int32_t i = 0; i < box->getNbViews(); ++i)
        buttons += dynamic_cast<CKickButton*>(box->getView(i)) != nullptr;
    EXPECT_EQ(buttons, 0);
    database()->jobProgress = {};
    database()->setState(StateDatabase::State::kFailed);
    idle();
    EXPECT_EQ(editor()->getScanProgressPage(), nullptr);
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    database()->setState(StateDatabase::State::kUsable);
}

TEST_F(DatabaseProgressInWindow, TheBrowserPagesCoverShowsWhileTheDatabaseCannotBeUsed)
{
    giveProvider();
    DatabaseDialog* cover = editor()->getBrowserCover();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(editor()->getUserMidiPanel()->isChild(cover));
    EXPECT_FALSE(cover->isVisible());

    struct Case
    {
        const char* what;
        int32_t page;
        StateDatabase::State state;
        int32_t job;       // the user MIDI job asking for its dialog; -1 none
        bool shown;
        int32_t kind;
        bool cancel;       // its cancel button is seen
    };
    const Case cases[] = {
        {"usable", Mrv2MainEditor::kBrowserPage, StateDatabase::State::kUsable, -1, false, 0, false},
        {"loading, drums page", Mrv2MainEditor::kDrumsPage, StateDatabase::State::kLoading, -1, false, 0, false},
        {"loading", Mrv2MainEditor::kBrowserPage, StateDatabase::State::kLoading, -1, true, 0, false},
        {"adding user MIDI", Mrv2MainEditor::kBrowserPage, StateDatabase::State::kUsable,
         DatabaseDialog::kAddingUserMidi, true, DatabaseDialog::kAddingUserMidi, true},
        {"removing user MIDI", Mrv2MainEditor::kBrowserPage, StateDatabase::State::kUsable,
         DatabaseDialog::kRemovingUserMidi, true, DatabaseDialog::kRemovingUserMidi, true},
        {"usable again", Mrv2MainEditor::kBrowserPage, StateDatabase::State::kUsable, -1, false,
         DatabaseDialog::kRemovingUserMidi, false},
    };
    for (const Case& c : cases) {
        editor()->showPage(c.page);
        database()->setState(c.state);
        database()->setUserMidiImport(c.job == DatabaseDialog::kAddingUserMidi);
        database()->setUserMidiRemoval(c.job == DatabaseDialog::kRemovingUserMidi);
        if (c.job >= 0)
            database()->requestDialog(c.job);
        idle();
        cover = editor()->getBrowserCover();
        ASSERT_NE(cover, nullptr) << c.what;
        EXPECT_EQ(cover->isVisible(), c.shown) << c.what;
        EXPECT_EQ(cover->getKind(), c.kind) << c.what;
        EXPECT_EQ(cover->isVisible() && cover->getCancelButton() && cover->getCancelButton()->isVisible(), c.cancel)
            << c.what;
    }

    // A failed database: the error form, cleared when it works again.
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    provider->setStatus(5);
    database()->setState(StateDatabase::State::kFailed);
    idle();
    // The first failure turns the window to the search page, whose covers
    // then follow; back on the browser page its cover shows the failure.
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kSearchPage);
    EXPECT_FALSE(cover->isVisible());
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    idle();
    ASSERT_TRUE(cover->isVisible());
    ASSERT_NE(cover->getWarning(), nullptr);
    EXPECT_TRUE(cover->getWarning()->isVisible());
    provider->setStatus(0);
    database()->setState(StateDatabase::State::kUsable);
    idle();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_FALSE(cover->getWarning()->isVisible());
}

TEST_F(DatabaseProgressInWindow, TheCoversCancelButtonStopsTheJobAndGoes)
{
    giveProvider();
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    DatabaseDialog* cover = startAddingUserMidi();
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->isVisible());
    CKickButton* cancel = cover->getCancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->getTag(), DatabaseDialog::kCancelAddTag);

    // The cover drawn over the user MIDI panel, slid into the browser page:
    // its picture fills the panel, the groove browser beside it stays.
    editor()->placeUserMidiPanel(Mrv2MainEditor::kWindowWidth - 222);
    SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
    ASSERT_TRUE(picture);
    const CRect panel = editor()->getUserMidiPanel()->getFrameRect();
    const CRect place = cover->getFrameRect();
    EXPECT_EQ(place.getTopLeft(), panel.getTopLeft());
    CRect shown = place;
    shown.bound(panel);
    shown.bound(editor()->getPageView(Mrv2MainEditor::kBrowserPage)->getFrameRect());
    ASSERT_GT(shown.getWidth(), 20);
    ASSERT_GT(shown.getHeight(), 20);
    const CColor coverColour = editortest::skinColour(Mrv2MainEditor::kBrowserCoverPicture);
    const std::vector<Headless::PixelExpect> probes = {
        {int(shown.right) - 3, int(shown.top) + 250, coverColour, 1, "cover at the panel's right edge"},
        {int(shown.left) + 3, int(shown.top) + 250, coverColour, 1, "cover at the panel's left edge"},
        {int(panel.left) - 40, int(shown.top) + 250,
         maineditortest::browserPageColour(editor()->getPageView(Mrv2MainEditor::kBrowserPage)->getFrameRect(),
                                           int(panel.left) - 40, int(shown.top) + 250),
         1, "the groove browser left of the panel"},
    };
    const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "browser-cover");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    Headless::keepIfAsked(*picture, "browser-cover");

    // Without a running job of the provider's the press changes nothing;
    // while one runs it is cancelled and the button goes.
    cancel->setValue(1.f);
    static_cast<CControlListener*>(editor())->valueChanged(cancel);
    EXPECT_TRUE(cancel->isVisible());
    provider->startImport(0, 0, 0);
    static_cast<CControlListener*>(editor())->valueChanged(cancel);
    EXPECT_FALSE(cancel->isVisible());
    provider->endImport();
    database()->setUserMidiImport(false);
}

// The cover over the user MIDI panel slid into the browser page, while user
// MIDI is added and once the database failed: the whole cover and each of
// its texts lie inside the panel, none cut at the page's right edge, none
// under the panel's toggle.
TEST_F(DatabaseProgressInWindow, TheBrowserCoverAndItsTextsFitTheUserMidiPanel)
{
    giveProvider();
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    editor()->placeUserMidiPanel(Mrv2MainEditor::kWindowWidth - 222);
    const CColor coverColour = editortest::skinColour(Mrv2MainEditor::kBrowserCoverPicture);
    auto checkWhole = [&](DatabaseDialog* cover, const std::vector<CView*>& parts, const char* name) {
        SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
        ASSERT_TRUE(picture);
        Headless::keepIfAsked(*picture, name);
        CRect seen = editor()->getUserMidiPanel()->getFrameRect();
        seen.bound(editor()->getPageView(Mrv2MainEditor::kBrowserPage)->getFrameRect());
        const CRect place = cover->getFrameRect();
        EXPECT_GE(place.left, seen.left);
        EXPECT_LE(place.right, seen.right) << "the cover runs past the page's edge";
        EXPECT_LE(place.bottom, seen.bottom) << "the cover runs past the panel's foot";
        const CPoint origin = place.getTopLeft();
        // The user MIDI toggle rides on the panel's left edge, over the cover.
        const CRect toggle = editor()->frameRectOf(editor()->getUserMidiToggle());
        for (CView* part : parts) {
            ASSERT_NE(part, nullptr);
            ASSERT_TRUE(part->isVisible());
            CRect area = part->getViewSize();
            area.offset(origin.x, origin.y);
            SCOPED_TRACE(testing::Message() << name << ": the view at " << area.left << ", " << area.top);
            EXPECT_GE(area.left, seen.left);
            EXPECT_LE(area.right, seen.right);
            CRect underToggle = area;
            EXPECT_TRUE(underToggle.bound(toggle).isEmpty()) << "under the toggle";
            auto* text = dynamic_cast<CTextDisplay*>(part);
            if (!text)
                continue;
            // Every line of the text has a row of its view: no line is cut
            // short with "...".
            const size_t rows = size_t(area.getHeight()) / size_t(text->getLineSpacing());
            EXPECT_LE(text->getLines().size(), std::max<size_t>(rows, 1)) << "\"" << text->getText() << "\" wrapped";
            // The ink ends inside the view and inside the page: the words are
            // whole, not cut at the view's or the page's edge.
            CRect inArea = area;
            inArea.bound(seen);
            ASSERT_GT(inArea.getWidth(), 0);
            const CRect ink = Headless::inkBounds(*picture, inArea, coverColour, 8);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_LT(ink.right, inArea.right - 1) << "cut at " << inArea.right;
        }
    };

    // Adding user MIDI: the title and every step.
    DatabaseDialog* cover = startAddingUserMidi();
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->isVisible());
    ASSERT_EQ(cover->getTitleText(), "Updating MIDI Information");
    std::vector<CView*> parts {cover->getTitleView()};
    for (size_t i = 0; i < cover->stepCount(); ++i)
        parts.push_back(cover->getStepView(i));
    checkWhole(cover, parts, "browser-cover-adding");
    database()->setUserMidiImport(false);

    // Failed: the warning, the title and the message.
    provider->setStatus(5);
    database()->setState(StateDatabase::State::kFailed);
    idle();
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    idle();
    cover = editor()->getBrowserCover();
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->isVisible());
    ASSERT_EQ(cover->getTitleText(), "MIDI Database Error");
    checkWhole(cover, {cover->getWarning(), cover->getTitleView(), cover->getMessageView()}, "browser-cover-failed");
    provider->setStatus(0);
    database()->setState(StateDatabase::State::kUsable);
}

}  // namespace

namespace {

using namespace VSTGUI;

// The intensity column sorts by the second intensity while grooves preview
// in their own tempo, and back when they follow the song.
TEST_F(DatabaseProgressInWindow, TheIntensitySortFollowsTheOriginalTempoPreview)
{
    giveProvider();
    ASSERT_NE(editor()->getGrooveServices(), nullptr);
    testsupport::TempDir dir;
    SQLMidiConnection user(dir.file("user.db"), nullptr);
    database()->user = &user;
    const struct
    {
        const char* what;
        bool originalTempo;
        StateDatabase::State state;
        int column, descending;
        int expectedColumn, expectedDescending;
    } cases[] = {
        {"intensity in the groove's tempo", true, StateDatabase::State::kUsable, 4, 1, 5, 0},
        {"second intensity in the song's tempo", false, StateDatabase::State::kUsable, 5, 1, 4, 1},
        {"intensity in the song's tempo", false, StateDatabase::State::kUsable, 4, 0, 4, 0},
        {"second intensity in the groove's tempo", true, StateDatabase::State::kUsable, 5, 1, 5, 1},
        {"tempo column", true, StateDatabase::State::kUsable, 3, 1, 3, 1},
        {"database loading", true, StateDatabase::State::kLoading, 4, 1, 4, 1},
    };
    for (const auto& c : cases) {
        editor()->getGrooveServices()->setOriginalTempoPreview(c.originalTempo);
        database()->setState(c.state);
        user.setSortOrder(c.column, c.descending);
        idle();
        EXPECT_EQ(user.getSortColumn(), c.expectedColumn) << c.what;
        EXPECT_EQ(user.getSortDescending(), c.expectedDescending) << c.what;
    }
    // The setting outlives the editor: back to the song's tempo.
    editor()->getGrooveServices()->setOriginalTempoPreview(false);
    database()->setState(StateDatabase::State::kUsable);
    database()->user = nullptr;
}

// The search page's cover over the search page and the Edit Play Style
// cover over block editing, both in the frame, while the database cannot be
// used; the Edit Play Style cover's close button leaves block editing.
TEST_F(DatabaseProgressInWindow, TheSearchAndPlayStyleCoversShowWhileTheDatabaseCannotBeUsed)
{
    giveProvider();
    DatabaseDialog* search = editor()->getSearchCover();
    DatabaseDialog* playStyle = editor()->getPlayStyleCover();
    ASSERT_NE(search, nullptr);
    ASSERT_NE(playStyle, nullptr);
    CFrame* frame = editor()->getFrame();
    EXPECT_TRUE(frame->isChild(search));
    EXPECT_TRUE(frame->isChild(playStyle));
    EXPECT_EQ(search->getFrameRect().getTopLeft(), CPoint(12, 44));
    EXPECT_EQ(playStyle->getFrameRect().getTopLeft(), CPoint(0, 0));
    EXPECT_FALSE(search->isVisible());
    EXPECT_FALSE(playStyle->isVisible());

    struct Case
    {
        const char* what;
        int32_t page;
        StateDatabase::State state;
        bool searchShown;
    };
    const Case cases[] = {
        {"usable", Mrv2MainEditor::kSearchPage, StateDatabase::State::kUsable, false},
        {"loading, drums page", Mrv2MainEditor::kDrumsPage, StateDatabase::State::kLoading, false},
        {"loading", Mrv2MainEditor::kSearchPage, StateDatabase::State::kLoading, true},
        {"locked elsewhere", Mrv2MainEditor::kSearchPage, StateDatabase::State::kLockedElsewhere, true},
        {"failed", Mrv2MainEditor::kSearchPage, StateDatabase::State::kFailed, true},
        {"usable again", Mrv2MainEditor::kSearchPage, StateDatabase::State::kUsable, false},
    };
    for (const Case& c : cases) {
        editor()->showPage(c.page);
        database()->setState(c.state);
        idle();
        EXPECT_EQ(editor()->getSearchCover()->isVisible(), c.searchShown) << c.what;
        EXPECT_FALSE(editor()->getPlayStyleCover()->isVisible()) << c.what;
    }

    // Block editing while the database loads: the Edit Play Style cover,
    // drawn over the frame with the search page's cover under it.
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    database()->setState(StateDatabase::State::kLoading);
    idle();
    ASSERT_TRUE(search->isVisible());
    editor()->blockEditing().openBlockEditing();
    ASSERT_TRUE(editor()->isBlockEditing());
    idle();
    EXPECT_TRUE(playStyle->isVisible());
    EXPECT_TRUE(search->isVisible()) << "left as it was while the Edit Play Style cover is wanted";
    SharedPointer<CBitmap> picture = Headless::Backend::of(frame)->render();
    ASSERT_TRUE(picture);
    const CRect playPlace = playStyle->getFrameRect();
    const CRect searchPlace = search->getFrameRect();
    ASSERT_GT(searchPlace.right, playPlace.right + 20);
    ASSERT_GT(searchPlace.bottom, playPlace.bottom + 20);
    const CColor playColour = editortest::skinColour(Mrv2MainEditor::kPlayStyleCoverPicture);
    const CColor searchColour = editortest::skinColour(Mrv2MainEditor::kSearchCoverPicture);
    const std::vector<Headless::PixelExpect> probes = {
        {int(playPlace.left) + 3, int(playPlace.top) + 3, playColour, 1, "Edit Play Style cover, top left"},
        // Where the two overlap the Edit Play Style cover lies on top.
        {int(playPlace.right) - 30, int(playPlace.bottom) - 3, playColour, 1, "Edit Play Style cover over the other"},
        {int(searchPlace.right) - 3, int(searchPlace.bottom) - 3, searchColour, 1, "search cover, bottom right"},
        {int(searchPlace.right) - 3, int(searchPlace.top) + 3, searchColour, 1, "search cover, top right"},
    };
    const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "search-play-style-covers");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    Headless::keepIfAsked(*picture, "search-play-style-covers");

    // Its close button leaves block editing; the cover goes at the next update.
    auto* dialog = dynamic_cast<DatabaseDialog_EditPlaystyle*>(playStyle);
    ASSERT_NE(dialog, nullptr);
    CControl* close = dialog->getCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getTag(), DatabaseDialog::kCloseTag);
    close->setValue(1.f);
    static_cast<CControlListener*>(editor())->valueChanged(close);
    EXPECT_FALSE(editor()->isBlockEditing());
    idle();
    EXPECT_FALSE(playStyle->isVisible());
    EXPECT_TRUE(search->isVisible());

    // The search panel's notice that the databases reopen: all three covers
    // are made again in the waiting kind, and the shown one shows again.
    editor()->getGrooveServices()->showDatabaseCover(DatabaseDialog::kWaiting, true);
    for (DatabaseDialog* cover : {editor()->getSearchCover(), editor()->getPlayStyleCover(), editor()->getBrowserCover()}) {
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->getKind(), DatabaseDialog::kWaiting);
    }
    EXPECT_FALSE(frame->isChild(search)) << "the old cover left the frame";
    idle();
    EXPECT_TRUE(editor()->getSearchCover()->isVisible());
    database()->setState(StateDatabase::State::kUsable);
}

// A cover that shows while an alert is open goes under it, and the alert
// stays the frame's modal view: closing the window releases it once.
TEST_F(DatabaseProgressInWindow, ACoverShownUnderAnOpenAlertLeavesItTheModalPage)
{
    giveProvider();
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    editor()->showAlert("A notice");
    CView* alert = editor()->getModalView();
    ASSERT_NE(alert, nullptr);
    database()->setState(StateDatabase::State::kLoading);
    idle();
    ASSERT_TRUE(editor()->getSearchCover()->isVisible());
    CFrame* frame = editor()->getFrame();
    EXPECT_EQ(frame->getModalView(), alert);
    EXPECT_EQ(frame->getView(frame->getNbViews() - 1), alert) << "the alert lies on top";
    host.dispatch(effEditClose);
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    database()->setState(StateDatabase::State::kUsable);
}

// A corrupt database: the search page's cover shows the error with its
// rebuild button, which asks whether to rebuild.
TEST_F(DatabaseProgressInWindow, TheSearchCoversRebuildButtonAsksWhetherToRebuild)
{
    giveProvider();
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    if (editor()->getModalPage())
        editor()->closeModalPage();   // the failed database's prompt comes once
    provider->setStatus(1);
    database()->setErrorState(1);
    database()->setState(StateDatabase::State::kFailed);
    idle();
    if (editor()->getModalPage())
        editor()->closeModalPage();
    idle();
    DatabaseDialog* search = editor()->getSearchCover();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->isVisible());
    ASSERT_NE(search->getWarning(), nullptr);
    EXPECT_TRUE(search->getWarning()->isVisible());
    CKickButton* rebuild = search->getRebuildButton();
    ASSERT_NE(rebuild, nullptr);
    EXPECT_TRUE(rebuild->isVisible());
    EXPECT_EQ(rebuild->getTag(), DatabaseDialog::kRebuildTag);
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    rebuild->setValue(1.f);
    static_cast<CControlListener*>(editor())->valueChanged(rebuild);
    EXPECT_NE(dynamic_cast<RebuildDatabaseDialog*>(editor()->getModalPage()), nullptr);
    editor()->closeModalPage();
    provider->setStatus(0);
    database()->setErrorState(0);
    database()->setState(StateDatabase::State::kUsable);
}

}  // namespace
