// The tag editing page of the main window (with "Conveniences"): opened over
// the browser page on what the selected folders or result rows carry, its
// edits written to a generated groove database (checked with the sqlite3
// program), the folder edit run by the provider's background job under its
// progress page, the page's requests carried out once at the next update,
// and the browser's tag requests of the periodic update.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LabelText.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/editor/main/ReadyProvider.h"
#include "tests/Common/database/OtherProcess.h"
#include "provider/SessionDatabaseMutex.h"
#include "gui/browser/AttributeTagsManagerView.h"
#include "gui/browser/SQLEditLabel.h"
#include "gui/browser/TagEditContainer.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "platform/vst2/VstKeyCodes.h"
#include "gui/browser/SQLLabel.h"
#include "gui/browser/SQLTagButton.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "gui/editor/main/TransferState.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

StateDatabase* stateDatabaseOf(const Mrv2MainEditor* editor);

namespace {

using namespace VSTGUI;

class TagEditPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = dir.file("midiDB");
        const auto made = editortest::makeGrooveDatabase(db, "--grooves 5 --libraries 1 --folders 1 --seed 9");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // Grooves 1001-1003 below "Rock" (1003 in its subfolder), 1004 in
        // "Rock Ballads", 1005 in "It's".
        ASSERT_EQ(editortest::sqliteAnswer(
                      db, "INSERT INTO PATHS(ID,Path) VALUES (901,'_MRV2MIDI_T/Rock/'),(902,'_MRV2MIDI_T/Rock Ballads/'),"
                          "(903,'_MRV2MIDI_T/It''s/'),(906,'_MRV2MIDI_T/Rock/Slow/');"
                          "INSERT INTO GENRE(ID,Name) VALUES (71,'Test A'),(72,'Test B');"
                          "INSERT INTO MIDIENTITY(ID,Name,PathID,Prio,GenreID) VALUES "
                          "(1001,'a',901,2,71),(1002,'b',901,2,71),(1003,'c',906,3,71),(1004,'d',902,5,72),"
                          "(1005,'e',903,4,72);"
                          "INSERT INTO TAGS(ID,Name,GroupID,IsFactory) VALUES (801,'T1',1,1),(802,'T2',1,1),(803,'T3',1,1);"
                          "INSERT INTO REL_ENT_TAGS(EntID,TagID,IsFactory) VALUES "
                          "(1001,801,1),(1002,801,0),(1003,802,0),(1004,803,1),(1005,802,1);"),
                  "");
        ASSERT_TRUE(host.loadEntry(&editortest::instrumentEntryWith<&createMrv2Editor>)) << host.error();
        host.dispatch(effOpen);
        editor()->setConveniences(true);
        bridge = std::make_unique<EditorProviderBridge>(editortest::bridgePartsOf(instrument()),
                                                        "MaroviaTagEditPageTest", true);
        provider = std::make_unique<editortest::ReadyProvider>(bridge.get());
        ASSERT_TRUE(provider->attachConnection(db));
        database()->grooveProvider = provider.get();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        idle();
        if (editor()->getModalPage())
            editor()->closeModalPage();
        page = editor()->tagEditor().page();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        host.dispatch(effEditClose);
        database()->grooveProvider = nullptr;
        // Its connection closes while the instrument's library still runs.
        provider.reset();
        bridge.reset();
        host.unload();
    }

    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    StateDatabase* database() const { return stateDatabaseOf(editor()); }
    EditorTagEditing& tags() const { return editor()->tagEditor(); }
    void idle() { host.dispatch(effEditIdle); }
    std::string sql(const std::string& statement) const { return editortest::sqliteAnswer(db, statement); }
    // The tag ids a groove carries, in order.
    std::string tagsOf(int groove) const
    {
        return sql("SELECT group_concat(TagID) FROM (SELECT TagID FROM REL_ENT_TAGS WHERE EntID=" +
                   std::to_string(groove) + " ORDER BY TagID);");
    }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }
    CPoint centreOf(CView* view) const { return editor()->frameRectOf(view).getCenter(); }
    SQLTagButton* tagButton(SQLEditLabel* label, const std::string& id) const
    {
        for (SQLTagButton* button : label->getButtons())
            if (button->getTagInfo().id == id)
                return button;
        return nullptr;
    }
    // The genre manager's control of a tag (name field: the id; remove: id + 2048).
    static CControl* managerControl(AttributeTagsManagerView* manager, int32_t tag)
    {
        CViewContainer* rows = manager->getList()->getScrollContainer();
        for (int32_t i = 0; i < rows->getNbViews(); ++i)
            if (auto* control = dynamic_cast<CControl*>(rows->getView(i)); control && control->getTag() == tag)
                return control;
        return nullptr;
    }
    // The manager's list scrolled by the wheel until the control is in sight, then clicked.
    void clickInList(AttributeTagsManagerView* manager, int32_t tag)
    {
        CControl* control = managerControl(manager, tag);
        ASSERT_NE(control, nullptr) << tag;
        const CRect list = editor()->frameRectOf(manager->getList());
        for (int i = 0; i < 200; ++i) {
            const CRect r = editor()->frameRectOf(control);
            if (r.top >= list.top && r.bottom <= list.bottom)
                break;
            window()->wheel(list.getCenter(), r.top < list.top ? 1.f : -1.f);
        }
        const CRect r = editor()->frameRectOf(control);
        ASSERT_TRUE(r.top >= list.top && r.bottom <= list.bottom) << "out of sight: " << tag;
        window()->click(r.getCenter());
    }
    // A right click on a tag button or a group's header, the menu's entry,
    // the old name erased and the new one typed and committed.
    void renameInPlace(CView* target, int32_t entry, const std::string& name)
    {
        ASSERT_NE(target, nullptr);
        backend.answerPopup(entry);
        const CRect r = editor()->frameRectOf(target);
        auto* label = dynamic_cast<SQLEditLabel*>(target);
        window()->click(label ? CPoint(r.left + 60, r.top + 5) : r.getCenter(), kRButton);
        for (int i = 0; i < 16; ++i)
            window()->key(0, VKEY_BACK);
        window()->typeText(name);
        window()->key(0, VKEY_RETURN);
    }
    void press(CControl* control)
    {
        control->setValue(1.f);
        static_cast<CControlListener*>(page)->valueChanged(control);
    }
    // The folder edit's job runs on its own thread: updates until its page
    // has gone (bounded).
    bool updateUntilTheFolderEditEnds()
    {
        for (int i = 0; i < 2000 && tags().isFolderEditRunning(); ++i) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !tags().isFolderEditRunning();
    }

    testsupport::TempDir dir;
    std::string db;
    Headless::Backend backend;
    testhost::TestHost host;
    std::unique_ptr<EditorProviderBridge> bridge;
    std::unique_ptr<editortest::ReadyProvider> provider;
    TagEditContainer* page = nullptr;
};

}  // namespace

TEST_F(TagEditPage, OpensOverTheBrowserPageWithWhatTheFoldersCarry)
{
    CViewContainer* browser = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(page->isVisible());
    editor()->showPage(Mrv2MainEditor::kMixerPage);

    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    page = tags().page();
    ASSERT_NE(page, nullptr);
    // Below the browser row, 200 pixels short of the page's right edge, down
    // to where the song area begins (the song area lies over the page's
    // lower edge).
    const CRect browserPlace = browser->getViewSize();
    const int songTop = editor()->getSongArea().arrangerBackground->getViewSize().top;
    EXPECT_EQ(page->getViewSize(), CRect(0, 28, browserPlace.getWidth() - 200,
                                         std::min(browserPlace.getHeight(), songTop - browserPlace.top)));
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(editor()->getPageView(Mrv2MainEditor::kMixerPage)->isVisible());
    EXPECT_EQ(browser->getView(browser->getNbViews() - 1), page);   // on top of the page's views
    // Only the browser page's tab cannot be clicked.
    for (int32_t tab : {Mrv2MainEditor::kMixerPage, Mrv2MainEditor::kDrumsPage, Mrv2MainEditor::kBrowserPage,
                        Mrv2MainEditor::kSearchPage})
        EXPECT_EQ(editor()->getPageTab(tab)->getMouseableArea().isEmpty(), tab == Mrv2MainEditor::kBrowserPage) << tab;

    // What the grooves below "Rock" carry ("Rock Ballads" is another folder).
    EXPECT_EQ(page->getCheckedTagIds(), (std::vector<std::string> {"801", "802"}));
    EXPECT_EQ(std::string(page->getPriorityEdit()->getText()), "multi.");
    EXPECT_EQ(page->getGenreMenu()->getCurrentId(), 71);
    EXPECT_EQ(page->getGenreId(), "71");
    EXPECT_TRUE(tags().selection().tagIsFactory[0]);   // 801: one factory and one plain relation
    EXPECT_FALSE(tags().selection().tagIsFactory[1]);

    // Drawn: the page's colour over the browser page, whose own picture
    // shows right of it; the OK button at the strip's right end.
    idle();
    SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
    ASSERT_TRUE(picture);
    const CRect place = page->getFrameRect();
    const CColor pageColour = MakeCColor(35, 30, 27, 255);
    const std::vector<probe::Expect> probes = {
        {int(place.left) + 3, int(place.bottom) - 60, pageColour, 1, "the page's colour at its left edge"},
        {int(place.right) - 20, int(place.bottom) - 60, pageColour, 1, "the page's colour left of its scroll bar"},
        {int(place.left) + 300, int(place.bottom) - 60, pageColour, 1, "the page's colour inside"},
        {int(place.right) - 40 + 18, int(place.bottom) - 10, editortest::skinColour("ok_button.png"), 1, "OK"},
        {int(place.left) + 300, int(place.top) - 3,
         maineditortest::browserPageColour(editor()->getPageView(Mrv2MainEditor::kBrowserPage)->getFrameRect(),
                                           int(place.left) + 300, int(place.top) - 3),
         1, "the browser page above the page"},
    };
    EXPECT_TRUE(probe::probePixels(*picture, probes, "tag-edit-page"));

    // An empty folder: no tags, priority 0 and the genre 'Any'.
    tags().gatherForFolders({"_MRV2MIDI_T/Nothing Here"});
    EXPECT_TRUE(page->getCheckedTagIds().empty());
    EXPECT_EQ(std::string(page->getPriorityEdit()->getText()), "0");
    EXPECT_EQ(tags().selection().genre, sql("SELECT ID FROM GENRE WHERE Name='Any';"));

    // Cancel hides the page and writes nothing.
    const std::string before = sql("SELECT count(*), sum(TagID) FROM REL_ENT_TAGS;");
    press(page->getCancelButton());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(sql("SELECT count(*), sum(TagID) FROM REL_ENT_TAGS;"), before);
}

TEST_F(TagEditPage, EditingTheTagsOfRockLeavesRockBalladsAlone)
{
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    page = tags().page();
    page->showTagState({"801", "803"});   // 803 on, 802 off
    press(page->getOkButton());
    // The provider's job writes; its page is the modal page until it ends.
    auto* progress = dynamic_cast<ModalInfoCancelDialog*>(editor()->getModalPage());
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(tags().progressPage(), progress);
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(updateUntilTheFolderEditEnds());
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    for (int groove : {1001, 1002, 1003})
        EXPECT_EQ(tagsOf(groove), "801,803") << groove;
    EXPECT_EQ(tagsOf(1004), "803");   // "Rock Ballads"
    EXPECT_EQ(tagsOf(1005), "802");   // "It's"
    // Added relations are factory ones; the plain one stays as it was.
    EXPECT_EQ(sql("SELECT group_concat(IsFactory) FROM (SELECT IsFactory FROM REL_ENT_TAGS WHERE TagID=803 "
                  "ORDER BY EntID);"),
              "1,1,1,1");
    EXPECT_EQ(sql("SELECT IsFactory FROM REL_ENT_TAGS WHERE EntID=1002 AND TagID=801;"), "0");

    // A folder with an apostrophe is a folder like any other.
    tags().gatherForFolders({"_MRV2MIDI_T/It's"});
    EXPECT_EQ(page->getCheckedTagIds(), std::vector<std::string> {"802"});
    EXPECT_EQ(std::string(page->getPriorityEdit()->getText()), "4");
    page->showTagState({"801"});
    press(page->getOkButton());
    ASSERT_TRUE(updateUntilTheFolderEditEnds());
    EXPECT_EQ(tagsOf(1005), "801");
    EXPECT_EQ(tagsOf(1004), "803");
}

TEST_F(TagEditPage, CancellingTheFolderEditsProgressPageWritesNothing)
{
    // Another instance holds the groove database: the job waits for it.
    SessionDatabaseMutex elsewhere("MaroviaTagEditPageTest");
    ASSERT_TRUE(elsewhere.take([] { return false; }, [] {}));
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    page = tags().page();
    page->showTagState({"803"});
    press(page->getOkButton());
    ASSERT_NE(editor()->getModalPage(), nullptr);
    ASSERT_TRUE(provider->isJobRunning());
    // Cancel (127), clicked: the page closes itself and the job stops.
    CControl* cancel = maineditortest::modalControl(editor()->getModalView(), Mrv2MainEditor::kInsertCancelTag);
    ASSERT_NE(cancel, nullptr);
    const CRect button = cancel->getFrameRect();
    Headless::Backend::of(editor()->getFrame())
        ->click(CPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    EXPECT_EQ(tags().progressPage(), nullptr);
    elsewhere.release();
    ASSERT_TRUE(updateUntilTheFolderEditEnds());
    EXPECT_FALSE(provider->isJobRunning());
    EXPECT_EQ(tagsOf(1001), "801");
    EXPECT_EQ(tagsOf(1003), "802");
}

TEST_F(TagEditPage, AFolderEditWhoseJobCannotStartKeepsThePageAndItsEdits)
{
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    page = tags().page();
    page->showTagState({"803"});
    // Another job runs (the library walk, held back by another instance's
    // hold on the groove database): OK writes nothing and the page stays.
    SessionDatabaseMutex elsewhere("MaroviaTagEditPageTest");
    ASSERT_TRUE(elsewhere.take([] { return false; }, [] {}));
    ASSERT_NE(provider->startJob(0), nullptr);
    press(page->getOkButton());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    EXPECT_FALSE(tags().isFolderEditRunning());
    EXPECT_EQ(page->getCheckedTagIds(), std::vector<std::string> {"803"});
    idle();
    EXPECT_EQ(tagsOf(1001), "801");
    EXPECT_EQ(tagsOf(1003), "802");

    // The walk stopped, OK writes the same edits.
    provider->setJobEnabled(false);
    provider->stopBackgroundExecute();
    elsewhere.release();
    for (int i = 0; i < 2000 && provider->isJobRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(provider->isJobRunning());
    EXPECT_EQ(tagsOf(1001), "801");
    press(page->getOkButton());
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(updateUntilTheFolderEditEnds());
    for (int groove : {1001, 1002, 1003})
        EXPECT_EQ(tagsOf(groove), "803") << groove;
    EXPECT_EQ(tagsOf(1004), "803");
    EXPECT_EQ(tagsOf(1005), "802");
}

TEST_F(TagEditPage, ResultRowsTakeTheirEditsAndAnUnchangedPriorityOrGenreIsNotWritten)
{
    for (const char* id : {"1001", "1002", "1003"})
        provider->addResult(id, std::string("groove ") + id);
    provider->setMultiSelection({0, 1, 2});
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    // The search page's "Edit Tags...".
    ASSERT_NE(editor()->getGrooveServices(), nullptr);
    editor()->getGrooveServices()->editTagsOfSelection();
    page = tags().page();
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
    EXPECT_EQ(std::string(page->getPriorityEdit()->getText()), "multi.");   // 2, 2 and 3

    // Accepted unchanged: the tags are written, priorities and genres stay.
    page->showTagState({"802"});
    press(page->getOkButton());
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    for (int groove : {1001, 1002, 1003})
        EXPECT_EQ(tagsOf(groove), "802") << groove;
    EXPECT_EQ(sql("SELECT group_concat(Prio) FROM (SELECT Prio FROM MIDIENTITY WHERE ID IN (1001,1002,1003) ORDER BY ID);"),
              "2,2,3");
    EXPECT_EQ(tagsOf(1004), "803");

    // Two of them, now both at 2: a shared priority.
    provider->setMultiSelection({0, 1});
    tags().gatherForResults();
    EXPECT_EQ(std::string(page->getPriorityEdit()->getText()), "2");
    page->getPriorityEdit()->setText("7");
    page->getGenreMenu()->setCurrentById(72);
    press(page->getOkButton());
    EXPECT_EQ(sql("SELECT group_concat(Prio || ':' || GenreID) FROM (SELECT Prio, GenreID FROM MIDIENTITY "
                  "WHERE ID IN (1001,1002,1003) ORDER BY ID);"),
              "7:72,7:72,3:71");

    // No selection: nothing opens.
    provider->setMultiSelection({});
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    tags().gatherForResults();
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kSearchPage);
}

TEST_F(TagEditPage, ThePagesRequestsAreCarriedOutOnceAtTheNextUpdate)
{
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    page = tags().page();
    const std::string group = "1";
    // A new tag: at the next update, once however often it was asked.
    page->newTagInGroup(group);
    page->newTagInGroup(group);
    EXPECT_EQ(sql("SELECT count(*) FROM TAGS WHERE Name='New Tag';"), "0");
    idle();
    EXPECT_EQ(sql("SELECT count(*) || ':' || max(IsFactory) FROM TAGS WHERE Name='New Tag' AND GroupID=1;"), "1:1");
    idle();
    EXPECT_EQ(sql("SELECT count(*) FROM TAGS WHERE Name='New Tag';"), "1");

    // A new group comes at once, with its first tag; the page shows it.
    press(page->getNewGroupButton(EditorTagEditing::kColumns - 1));   // the last column's
    EXPECT_EQ(sql("SELECT TAGS.Name FROM TAGS JOIN TAGGROUP ON TAGGROUP.ID=TAGS.GroupID WHERE TAGGROUP.Name='New Group';"),
              "New Tag");
    EXPECT_NE(page->findEditLabel(sql("SELECT ID FROM TAGGROUP WHERE Name='New Group';")), nullptr);

    // Renames are data, however they are spelled: typed into the page's
    // in-place editor that a tag's and a group's menus open.
    SQLEditLabel* feel = page->findEditLabel(group);
    ASSERT_NE(feel, nullptr);
    ASSERT_NO_FATAL_FAILURE(renameInPlace(tagButton(feel, "801"), 0, "Rock'n'Roll\"; DROP TABLE TAGS; --"));
    EXPECT_EQ(sql("SELECT Name FROM TAGS WHERE ID=801;"), "Rock'n'Roll\"; DROP TABLE TAGS; --");
    ASSERT_NO_FATAL_FAILURE(renameInPlace(feel, 0, "Feel's"));
    EXPECT_EQ(sql("SELECT Name FROM TAGGROUP WHERE ID=1;"), "Feel's");

    // A deletion from the tag's menu: at the next update.
    backend.answerPopup(1);   // "Delete Tag"
    window()->click(centreOf(tagButton(feel, "803")), kRButton);
    EXPECT_EQ(sql("SELECT count(*) FROM TAGS WHERE ID=803;"), "1");
    idle();
    EXPECT_EQ(sql("SELECT count(*) FROM TAGS WHERE ID=803;"), "0");

    // Genres, in the manager that "Manage Genres..." opens: one new genre per
    // click, renamed, and one deleted (its grooves go to 'Any').
    CIdMenu* genres = page->getGenreMenu();
    int32_t manage = -1;
    for (int32_t i = 0; i < genres->getNbEntries(); ++i)
        if (genres->getEntry(i)->getTitle() == std::string("Manage Genres..."))
            manage = i;
    ASSERT_GE(manage, 0);
    backend.answerPopup(manage);
    window()->click(centreOf(genres));
    AttributeTagsManagerView* manager = page->getAttributeManager();
    ASSERT_TRUE(manager->isVisible());
    ASSERT_NO_FATAL_FAILURE(clickInList(manager, AttributeTagsManagerView::kNewTag));
    EXPECT_EQ(sql("SELECT count(*) FROM GENRE WHERE Name='New Genre';"), "1");
    const std::string genre = sql("SELECT ID FROM GENRE WHERE Name='New Genre';");
    ASSERT_FALSE(genre.empty());
    idle();   // the manager and the page's genre list follow at the update
    ASSERT_NO_FATAL_FAILURE(clickInList(manager, std::stoi(genre)));
    for (int i = 0; i < 12; ++i)
        window()->key(0, VKEY_BACK);
    window()->typeText("Nu Groove's");
    window()->key(0, VKEY_RETURN);
    EXPECT_EQ(sql("SELECT Name FROM GENRE WHERE ID=" + genre + ";"), "Nu Groove's");
    bool listed = false;
    for (int32_t i = 0; i < genres->getNbEntries(); ++i)
        listed |= genres->getId(i) == std::stoi(genre);
    EXPECT_TRUE(listed);
    ASSERT_NO_FATAL_FAILURE(clickInList(manager, 72 + 2048));   // the remove button of 'Test B'
    EXPECT_EQ(sql("SELECT count(*) FROM GENRE WHERE ID=72;"), "0");
    EXPECT_EQ(sql("SELECT GenreID FROM MIDIENTITY WHERE ID=1004;"), sql("SELECT ID FROM GENRE WHERE Name='Any';"));
}

TEST_F(TagEditPage, RenamesThatMeetAnotherProgramsWriteLockAreWrittenOnceItLetsGo)
{
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    page = tags().page();
    // Another instance holds the file's write lock for longer than the
    // editor waits (a quarter of a second).
    dbtest::OtherProcess other([&](const std::function<void()>& ready) { return dbtest::holdWriteLock(db, 1500, ready); });
    other.go();
    ASSERT_TRUE(other.waitReady(std::chrono::seconds(10)));
    SQLEditLabel* label = page->findEditLabel("1");
    ASSERT_NE(label, nullptr);
    ASSERT_NO_FATAL_FAILURE(renameInPlace(label, 0, "Feel"));
    ASSERT_NO_FATAL_FAILURE(renameInPlace(tagButton(label, "801"), 0, "Steady"));
    ASSERT_EQ(other.wait(std::chrono::seconds(10)), 0);

    // Kept and retried: both names arrive without another edit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string names;
    while (std::chrono::steady_clock::now() < end
           && (names = sql("SELECT (SELECT Name FROM TAGGROUP WHERE ID=1) || ':' || (SELECT Name FROM TAGS WHERE ID=801);"))
                  != "Feel:Steady")
    {
        idle();
        provider->idle(0, 0);   // the provider's step on the window's thread
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(names, "Feel:Steady");
}

TEST_F(TagEditPage, TheUpdateServesTheBrowsersTagRequests)
{
    tags().requestTagRename("802", "Renamed");
    EXPECT_EQ(sql("SELECT Name FROM TAGS WHERE ID=802;"), "T2");
    idle();
    EXPECT_EQ(sql("SELECT Name FROM TAGS WHERE ID=802;"), "Renamed");
    EXPECT_TRUE(tags().takeTagRenameDone());
    EXPECT_FALSE(tags().takeTagRenameDone());

    // The page's two lists become the provider's tags to add and to remove.
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    page = tags().page();
    page->showTagState({"801"});
    tags().requestTagAdd();
    tags().requestTagRemove();
    idle();
    EXPECT_EQ(provider->getPendingAddTagIds(), std::vector<std::string> {"801"});
    const std::vector<std::string>& removed = provider->getPendingRemoveTagIds();
    EXPECT_NE(std::find(removed.begin(), removed.end(), "802"), removed.end());
    EXPECT_EQ(std::find(removed.begin(), removed.end(), "801"), removed.end());
    EXPECT_TRUE(tags().takeTagRenameDone());

    // Groups handed over as the tags to add or remove: their tags, in order.
    TagGroupInfo a {{{"801", "T1", true}, {"802", "T2", true}}, "1", "Type", true};
    TagGroupInfo b {{{"803", "T3", true}}, "2", "Other", false};
    page->getListener()->onAssignGroupTags({a, b});
    page->getListener()->onUnassignGroupTags({b});
    EXPECT_EQ(provider->getPendingAddTagIds(), (std::vector<std::string> {"801", "802", "803"}));
    EXPECT_EQ(provider->getPendingRemoveTagIds(), std::vector<std::string> {"803"});
}

TEST_F(TagEditPage, WithTheWindowClosedOnlyTheBrowserPageIsChosen)
{
    host.dispatch(effEditClose);
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
    EXPECT_EQ(tags().page(), nullptr);
    EXPECT_EQ(tags().selection().priority, "multi.");
    // The next opening shows the browser page, the tag page hidden.
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    idle();
    EXPECT_TRUE(editor()->getPageView(Mrv2MainEditor::kBrowserPage)->isVisible());
    ASSERT_NE(tags().page(), nullptr);
    EXPECT_FALSE(tags().page()->isVisible());
}

// Every tag group of the database shows on the page, in columns wide enough
// for it: each header and tag chip lies inside its column and writes its
// text whole inside itself (the factory "Type" group's "Double Time" and
// "Play Style (0 / 4)" among them). Groups past the last column go on under
// the first ones, and the next group's button waits where it will go.
TEST_F(TagEditPage, EveryGroupShowsItsHeaderAndTagsWholeInsideItsColumn)
{
    ASSERT_EQ(sql("INSERT INTO TAGGROUP(Name,IsFactory) VALUES ('Feel',0),('Dynamics',0),('Section',0),('Kit Pieces',0);"
                  "INSERT INTO TAGS(Name,GroupID,IsFactory) SELECT 'Laid Back',ID,0 FROM TAGGROUP WHERE Name='Feel';"
                  "INSERT INTO TAGS(Name,GroupID,IsFactory) SELECT 'Medium Hits',ID,0 FROM TAGGROUP WHERE Name='Dynamics';"
                  "INSERT INTO TAGS(Name,GroupID,IsFactory) SELECT 'Pre-Chorus',ID,0 FROM TAGGROUP WHERE Name='Section';"
                  "INSERT INTO TAGS(Name,GroupID,IsFactory) SELECT 'Cowbell',ID,0 FROM TAGGROUP WHERE Name='Kit Pieces';"),
              "");
    const int groups = std::stoi(sql("SELECT count(*) FROM TAGGROUP;"));
    ASSERT_GT(groups, EditorTagEditing::kColumns) << "groups past the last column";
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    page = tags().page();
    ASSERT_NE(page, nullptr);
    idle();
    Headless::HeadlessFrame* window = Headless::Backend::of(editor()->getFrame());
    const SharedPointer<CBitmap> shown = window->render();
    ASSERT_TRUE(shown);
    Headless::keepIfAsked(*shown, "tag_edit_page");

    std::ostringstream faults;
    int labels = 0;
    bool doubleTime = false;
    const CRect pagePlace = page->getFrameRect();
    for (int c = 0; c < page->getColumnCount(); ++c) {
        const CRect column = page->getColumnView(c)->getFrameRect();
        if (column.right > pagePlace.right)
            faults << "column " << c << " ends at x " << column.right << ", past the page at " << pagePlace.right << "\n";
        for (SQLLabel* label : page->getLabels(c)) {
            ++labels;
            Label* header = label->getHeader();
            const CRect h = header->getFrameRect();
            const int need = measureStringWidth(*header->getFont(), label->getHeaderText());
            if (h.left < column.left || h.right > column.right || need > h.getWidth())
                faults << "header \"" << label->getHeaderText() << "\" needs " << need << " px of " << h.getWidth()
                       << " at x " << h.left << " in column " << c << " (" << column.left << " to " << column.right
                       << ")\n";
            for (SQLTagButton* chip : label->getButtons()) {
                const std::string name = chip->getTagInfo().name;
                doubleTime |= name == "Double Time";
                CRect r = chip->getFrameRect();
                if (r.left < column.left || r.right > column.right)
                    faults << "chip \"" << name << "\" from x " << r.left << " to " << r.right << " leaves column " << c
                           << " (" << column.left << " to " << column.right << ")\n";
                // Its name's ink, drawn and taken away again, lies inside the chip clear of its rims
                // (the page scrolled to it first: it is shorter while the Songwright is open).
                CScrollView* scroll = page->getScrollView();
                const CRect seen = scroll->getFrameRect();
                if (r.bottom > seen.bottom || r.top < seen.top) {
                    const CPoint at = scroll->getScrollOffset();
                    scroll->setScrollOffset(CPoint(at.x, std::max<double>(0, at.y + r.bottom - seen.bottom + 4)));
                    r = chip->getFrameRect();
                }
                const SharedPointer<CBitmap> withName = window->render();
                chip->setText("");
                chip->invalid();
                const SharedPointer<CBitmap> bare = window->render();
                chip->setText(name.c_str());
                chip->invalid();
                CRect wide = r;
                wide.left -= 20;
                wide.right += 40;
                CRect ink;
                for (int y = int(wide.top); y < int(wide.bottom); ++y)
                    for (int x = std::max(0, int(wide.left)); x < std::min(int(withName->getWidth()), int(wide.right)); ++x)
                        if (!Headless::near(withName->getPixel(x, y), bare->getPixel(x, y), 24))
                            ink = ink.isEmpty() ? CRect(x, y, x + 1, y + 1)
                                                : CRect(std::min<double>(ink.left, x), std::min<double>(ink.top, y),
                                                        std::max<double>(ink.right, x + 1),
                                                        std::max<double>(ink.bottom, y + 1));
                if (ink.isEmpty() || ink.left < r.left + 2 || ink.right > r.right - 2)
                    faults << "chip \"" << name << "\" (" << r.left << " to " << r.right << ") inks from x " << ink.left
                           << " to " << ink.right << "\n";
                const int text = measureStringWidth(*chip->getFont(), name);
                if (text > r.getWidth() - 4)
                    faults << "chip \"" << name << "\" needs " << text << " px of " << r.getWidth() << "\n";
            }
        }
    }
    EXPECT_EQ(faults.str(), "");
    EXPECT_TRUE(doubleTime) << "the factory Type group";
    EXPECT_EQ(labels, groups) << "every group shown";
    // The next group goes under the first ones of column groups % columns: its button waits there.
    const int next = groups % EditorTagEditing::kColumns;
    CKickButton* newGroup = page->getNewGroupButton(next);
    EXPECT_TRUE(newGroup->isVisible());
    int bottom = 0;
    for (SQLLabel* label : page->getLabels(next))
        bottom = std::max(bottom, int(label->getViewSize().bottom));
    EXPECT_EQ(int(newGroup->getViewSize().top), bottom);

    // The scroll bar along the page's right edge shows only with groups out of sight.
    CScrollbar* bar = page->getScrollView()->getVerticalScrollbar();
    ASSERT_NE(bar, nullptr);
    const bool overflows =
        page->getScrollView()->getContainerSize().getHeight() > page->getScrollView()->getViewSize().getHeight();
    const CRect barPlace = bar->getFrameRect();
    bar->setVisible(false);
    page->invalid();
    const SharedPointer<CBitmap> withoutBar = window->render();
    bar->setVisible(true);
    page->invalid();
    const SharedPointer<CBitmap> withBar = window->render();
    int drawn = 0;
    for (int y = int(barPlace.top); y < int(barPlace.bottom); ++y)
        for (int x = int(barPlace.left); x < int(barPlace.right); ++x)
            drawn += !Headless::near(withBar->getPixel(x, y), withoutBar->getPixel(x, y), 3);
    if (overflows)
        EXPECT_GT(drawn, 20) << "no scroll bar with groups out of sight";
    else
        EXPECT_EQ(drawn, 0) << "a scroll bar with nothing to scroll";
}

// Where the browser page's lists end: 8 px above the page's bottom, or 8 px
// above the song area where that lies over the page's foot.
namespace {
int listsBottom(Mrv2MainEditor& editor, CViewContainer* browser)
{
    const CRect page = browser->getViewSize();
    const int songTop = editor.getSongArea().arrangerBackground->getViewSize().top;
    return std::min(page.getHeight(), songTop - page.top) - Mrv2MainEditor::kBrowserListGap;
}
}  // namespace

TEST_F(TagEditPage, TheLibraryListEndsEightPixelsAboveTheBrowserPagesBottomOrTheSongArea)
{
    CViewContainer* browser = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    CView* list = editor()->getLibraryListArea();
    ASSERT_NE(list, nullptr);
    const CRect before = list->getViewSize();
    // With "Conveniences" the developer layout stays.
    editor()->layoutBrowserArea(false);
    EXPECT_EQ(list->getViewSize(), before);
    editor()->setConveniences(false);
    editor()->layoutBrowserArea(false);
    EXPECT_EQ(list->getViewSize().top, before.top);
    EXPECT_EQ(list->getViewSize().bottom, listsBottom(*editor(), browser));
    editor()->setConveniences(true);
}

TEST_F(TagEditPage, TheTagToolsRowLiesAtTheTopAndComesToTheFrontWithThePage)
{
    const BrowserPageViews& v = editor()->transferState().browserViews;
    ASSERT_NE(v.tagEditButton, nullptr);
    ASSERT_NE(v.updateDatabaseButton, nullptr);
    ASSERT_NE(v.exportTagsButton, nullptr);
    // From (44, 0) one after the other, one state of their pictures high.
    EXPECT_EQ(v.tagEditButton->getViewSize(), CRect(44, 0, 97, 44));
    EXPECT_EQ(v.updateDatabaseButton->getViewSize(), CRect(97, 0, 150, 44));
    EXPECT_EQ(v.exportTagsButton->getViewSize(), CRect(150, 0, 201, 44));
    EXPECT_EQ(v.tagEditButton->getTag(), 63);
    EXPECT_EQ(v.updateDatabaseButton->getTag(), 64);
    EXPECT_EQ(v.exportTagsButton->getTag(), 65);
    EXPECT_FALSE(v.tagEditButton->isVisible());
    EXPECT_TRUE(v.updateDatabaseButton->isVisible());
    EXPECT_TRUE(v.exportTagsButton->isVisible());

    // Opening the page brings them to the front of the frame, in this order.
    CFrame* frame = editor()->getFrame();
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    editor()->bringViewToFront(editor()->getPageView(Mrv2MainEditor::kBrowserPage));
    tags().gatherForFolders({"_MRV2MIDI_T/Rock"});
    const int32_t count = frame->getNbViews();
    ASSERT_GE(count, 3);
    EXPECT_EQ(frame->getView(count - 3), v.tagEditButton);
    EXPECT_EQ(frame->getView(count - 2), v.updateDatabaseButton);
    EXPECT_EQ(frame->getView(count - 1), v.exportTagsButton);
    idle();
    SharedPointer<CBitmap> picture = Headless::Backend::of(frame)->render();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {{97 + 26, 22, editortest::skinColour("updateDatabaseButton.png"), 1, "update"},
                                    // (right of its face's own caption, "Export", which the button writes)
                                    {150 + 47, 40, editortest::skinColour("exportButton.png"), 1, "export"}},
                                   "tag-tools-row"));

    // The database update is the dispatcher's rebuild: its page says so.
    v.updateDatabaseButton->setValue(1.f);
    static_cast<CControlListener*>(editor())->valueChanged(v.updateDatabaseButton);
    auto* rebuild = dynamic_cast<ModalInfoCancelDialog*>(editor()->getModalPage());
    ASSERT_NE(rebuild, nullptr);
    ASSERT_NE(rebuild->lineLabel(0), nullptr);
    EXPECT_STREQ(rebuild->lineLabel(0)->getText(), "Rebuilding Database");
    editor()->closeModalPage();
}

TEST_F(TagEditPage, TheLibraryListFollowsTheAnimatedCollapseAndExpand)
{
    // The file browser page's own animation runs without "Conveniences".
    editor()->setConveniences(false);
    editor()->setBrowserCollapsed(false, false);
    CViewContainer* browser = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    CView* list = editor()->getLibraryListArea();
    ASSERT_NE(list, nullptr);
    Animation::Animator* animator = editor()->getFrame()->getAnimator();
    struct Case
    {
        bool collapse;
        const char* animation;
        CRect place;
    };
    for (const Case& c : {Case {true, "Collapse Browser Area", editor()->getBrowserRectShort()},
                          Case {false, "Expand Browser Area", editor()->getBrowserRectFull()}}) {
        const CRect listBefore = list->getViewSize();
        editor()->setBrowserCollapsed(c.collapse, true);
        EXPECT_TRUE(animator->hasAnimation(browser, c.animation)) << c.animation;
        backend.advance(400);
        EXPECT_EQ(browser->getViewSize(), c.place) << c.animation;
        EXPECT_EQ(list->getViewSize().top, listBefore.top) << c.animation;
        EXPECT_EQ(list->getViewSize().bottom, listsBottom(*editor(), browser)) << c.animation;
    }
    editor()->setConveniences(true);
}
