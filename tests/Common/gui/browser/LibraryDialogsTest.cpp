// The "Copy Tags..." and "Manage Library Versions..." dialogs on a groove
// database file of their own connection: menu choices and their refusals,
// version fields with their tags and writes (checked with the sqlite3
// program), the copy button's answers, a tag copy between two versions of a
// library, and both dialogs drawn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/SQLMidiConnection.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/browser/LibraryManager.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/browser/TagsManager.h"
#include "gui/widgets/CIdMenu.h"
#include "tests/support/TestSupport.h"

using namespace VSTGUI;

namespace {

// The dialog pictures "dialog_bg.png" and "dialog_list_bg.png" are 900 x 600: on a frame of that size
// the dialog's offsets are frame coordinates.
constexpr int kFrameWidth = 900;
constexpr int kFrameHeight = 600;
// The tags are handed to the dialogs' constructors, so findControl can look the buttons up by the
// same numbers.
constexpr int32_t kOkTag = 163;
constexpr int32_t kCancelTag = 164;
// The close button carries this number itself and the copy button carries it plus 2. Each version
// field has it plus 1 in the low 11 bits, with the library's ID above them.
constexpr int32_t kBaseTag = 165;

// Plays the editor's part for LibraryManager: it counts the requests for new versions and can
// change the database during the call, before the dialog fills its fields again.
class CountingVersionSource : public LibraryVersionSource
{
public:
    void updateLibraryVersions() override
    {
        ++calls;
        // Calling an empty std::function throws, so a test that only counts may leave write unset.
        if (write)
            write();
    }
    int calls = 0;
    std::function<void()> write;
};

class LibraryDialogsTest : public ::testing::Test
{
protected:
    LibraryDialogsTest()
    {
        // The backend member already exists here, because members are constructed before this body
        // runs. The frame must come before the lookup of its headless window.
        frame = new CFrame(CRect(0, 0, kFrameWidth, kFrameHeight), nullptr, nullptr);
        window = Headless::Backend::of(frame);
        file = dir.file("user.db");
        main = std::make_unique<SQLMidiConnection>(file, nullptr);
        // ASSERT_ macros return from the function and cannot be used in a constructor, so a failed
        // open is reported but the test body still runs.
        EXPECT_EQ(main->open(0, 0, true), 0) << main->lastError();
    }
    ~LibraryDialogsTest() override
    {
        // The dialogs are locals of the test bodies and are gone by now, while editorListener and
        // backend are members and outlive this call.
        frame->forget();
        main->close();
    }

    std::string sql(const std::string& text) const
    {
        return testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " "
                                       + testsupport::shellQuote("PRAGMA foreign_keys=ON;" + text))
            .output;
    }
    // The values are pasted into the statement, so name and version must not contain a single
    // quote, and id must be a number. ID 4 with the name Grooves gives the path 'Lib/4_@Grooves'.
    // A failed ASSERT_EQ leaves only this helper, not the calling test.
    void addLibrary(const std::string& id, const std::string& name, const std::string& version)
    {
        ASSERT_EQ(sql("INSERT INTO LIBRARY(ID, Name, FormattedName, Path, Version) VALUES(" + id + ", '" + name + "', '"
                      + name + "', 'Lib/" + id + "_@" + name + "', '" + version + "');"),
                  "");
    }
    // What the editor hands a dialog when it opens: the user connection with
    // its library list, which the dialog clones.
    SQLMidiConnection* userDatabase()
    {
        // The list is read at this moment, so libraries must be inserted before the dialog is
        // constructed. The fixture keeps ownership of the connection.
        main->libraries = main->getLibraries();
        return main.get();
    }
    CView* show(ModalPage& page)
    {
        CView* view = page.createView(CRect(0, 0, kFrameWidth, kFrameHeight), frame, &editorListener);
        frame->addView(view);
        return view;
    }
    // Sets the value and nothing more; the tests pass the control to onControl themselves and
    // check the answer.
    static void press(CControl* control, float value)
    {
        control->setValue(value);
    }

    // Members are destroyed in reverse order, so the directory with the database file outlives the
    // connection that uses it.
    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> main;
    Headless::Backend backend;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    // The editor's control listener, which the dialogs' controls report to.
    struct : CControlListener
    {
        void valueChanged(CControl* control) override { tags.push_back(control->getTag()); }
        std::vector<int32_t> tags;
    } editorListener;
};

// Searches depth first and returns the first control with the tag, or nullptr when there is none.
// Buttons inside nested containers are found too.
CControl* findControl(CViewContainer* container, int32_t tag)
{
    for (int32_t i = 0; i < container->getNbViews(); ++i)
    {
        CView* view = container->getView(i);
        if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == tag)
            return control;
        // A view that is a control with another tag still gets here, so a control that is also a
        // container has its children searched.
        if (auto* inner = dynamic_cast<CViewContainer*>(view))
            if (CControl* found = findControl(inner, tag))
                return found;
    }
    return nullptr;
}

}  // namespace

TEST_F(LibraryDialogsTest, WithOneLibraryBothMenusChooseItAndOkRefusesTheSameLibrary)
{
    addLibrary("4", "Grooves", "1.0");
    TagsManager dialog(userDatabase(), kOkTag, kCancelTag);
    show(dialog);
    // The menus answer with database IDs, not positions: the only entry stands first, yet its ID
    // is 4.
    EXPECT_EQ(dialog.getFromMenu()->getCurrentId(), 4);
    EXPECT_EQ(dialog.getToMenu()->getCurrentId(), 4);
    CControl* ok = findControl(dialog.getContainer(), kOkTag);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(dialog.onControl(ok), ModalPage::kKeepOpen);
    EXPECT_STREQ(dialog.getStatusLabel()->getText(), "Error: Same library!");
    // Cancel and anything else go on to the editor, which closes the dialog.
    EXPECT_EQ(dialog.onControl(findControl(dialog.getContainer(), kCancelTag)), ModalPage::kPassOn);
}

TEST_F(LibraryDialogsTest, TagsCopyOntoTheCorrespondingGroovesOfTheOtherLibrary)
{
    // Two versions of one library with a groove in the same folder each, and
    // a third library without a counterpart.
    ASSERT_EQ(sql("INSERT INTO GENRE(Name) VALUES('Rock'), ('Jazz');"
                  "INSERT INTO LIBRARY(ID, Name, FormattedName, Path, Version) VALUES"
                  " (1, 'Grooves v1', 'Grooves v1', 'Lib/01_@Grooves v1', '1'),"
                  " (2, 'Grooves v2', 'Grooves v2', 'Lib/01_@Grooves v2', '2'),"
                  " (3, 'Other', 'Other', 'Lib/02_@Other', '1');"
                  "INSERT INTO PATHS(ID, Path) VALUES (1, 'Lib/01_@Grooves v1/Verse/'),"
                  " (2, 'Lib/01_@Grooves v2/Verse/'), (3, 'Lib/02_@Other/Fills/');"
                  "INSERT INTO FILENAMES(ID, Name) VALUES (1, '1.mid');"
                  "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, GenreID, Prio) VALUES"
                  " (1, '1.mid', 1, 1, 1, (SELECT ID FROM GENRE WHERE Name='Jazz'), 5),"
                  " (2, '1.mid', 1, 2, 2, (SELECT ID FROM GENRE WHERE Name='Rock'), 1),"
                  " (3, '1.mid', 1, 3, 3, (SELECT ID FROM GENRE WHERE Name='Rock'), 1);"
                  "INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) SELECT 1, ID, 0 FROM TAGS"
                  " WHERE Name IN ('Beat', 'Straight');"),
              "");
    // The rows above were inserted with plain SQL from outside, so the full text data is rebuilt
    // through the connection before the dialog works on them.
    ASSERT_EQ(main->rebuildFullText(), 0);
    // Gives one line per groove: ID, tags, genre and priority. The inner SELECT sorts the tag
    // names to keep the line stable. Without coalesce a groove with no tags would make the whole
    // concatenation NULL; with it, groove 2 reads "2: Rock 1".
    const std::string query = "SELECT M.ID || ':' || coalesce((SELECT group_concat(Name) FROM (SELECT T.Name FROM"
                              " REL_ENT_TAGS A JOIN TAGS T ON T.ID = A.TagID WHERE A.EntID = M.ID ORDER BY T.Name)),"
                              " '') || ' ' || G.Name || ' ' || M.Prio FROM MIDIENTITY M JOIN GENRE G ON"
                              " G.ID = M.GenreID ORDER BY M.ID;";
    ASSERT_EQ(sql(query), "1:Beat,Straight Jazz 5\n2: Rock 1\n3: Rock 1\n");

    TagsManager dialog(userDatabase(), kOkTag, kCancelTag);
    show(dialog);
    ASSERT_EQ(dialog.getFromMenu()->getNbEntries(), 3);
    CControl* ok = findControl(dialog.getContainer(), kOkTag);
    // Grooves v1 onto Other: no groove corresponds, nothing changes.
    dialog.getFromMenu()->setCurrentById(1);
    // Groove 1 lies in "Verse/" and groove 3 in "Fills/", so the shared file name 1.mid is not
    // enough for a match.
    dialog.getToMenu()->setCurrentById(3);
    EXPECT_EQ(dialog.onControl(ok), ModalPage::kKeepOpen);
    EXPECT_STREQ(dialog.getStatusLabel()->getText(), "Error: Libraries dont match!");
    EXPECT_EQ(sql(query), "1:Beat,Straight Jazz 5\n2: Rock 1\n3: Rock 1\n");

    // The refusal left the dialog open, so the same dialog continues with another target. This
    // time OK is passed on, and groove 2 takes over tags, genre and priority while the source and
    // groove 3 stay as they were.
    dialog.getToMenu()->setCurrentById(2);
    EXPECT_EQ(dialog.onControl(ok), ModalPage::kPassOn);
    EXPECT_EQ(sql(query), "1:Beat,Straight Jazz 5\n2:Beat,Straight Jazz 5\n3: Rock 1\n");
    EXPECT_EQ(sql("PRAGMA foreign_key_check; PRAGMA integrity_check;"), "ok\n");
}

TEST_F(LibraryDialogsTest, VersionFieldsCarryTheirLibrariesAndStoreTheTextAsTyped)
{
    addLibrary("3", "Alpha", "1.0");
    addLibrary("9", "Beta", "2.0");
    addLibrary("2", "Gamma", "0.5");
    addLibrary("130", "Late", "7");
    LibraryManager dialog(userDatabase(), nullptr, kBaseTag);
    show(dialog);
    // Ordered by formatted name: Alpha (3), Beta (9), Gamma (2), Late (130).
    const auto& fields = dialog.getVersionFields();
    ASSERT_EQ(fields.size(), 4u);
    // A tag is the library ID times 2048 plus kBaseTag + 1: for Alpha 3 * 2048 + 166 = 6310, for
    // Late 130 * 2048 + 166 = 266406.
    const std::pair<int32_t, const char*> expected[] = {{6310, "1.0"}, {18598, "2.0"}, {4262, "0.5"}, {266406, "7"}};
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_EQ(fields[i]->getTag(), expected[i].first) << i;
        EXPECT_STREQ(fields[i]->getText(), expected[i].second) << i;
        // Rows are 17 pixels apart and fields 16 high, so the second one spans 17 to 33. These are
        // coordinates within the list, not the frame.
        EXPECT_EQ(fields[i]->getViewSize(), CRect(255, 17 * static_cast<int>(i), 315, 17 * static_cast<int>(i) + 16));
    }
    // Library 130's tag reads as library 2 in the routing bits; its field
    // still writes library 130.
    EXPECT_EQ((fields[3]->getTag() >> 11) & 127, 2);
    fields[3]->setText("8 'beta'");
    EXPECT_EQ(dialog.onControl(fields[3]), ModalPage::kKeepOpen);
    // The quote would end a string literal if the text were pasted into the statement. The query
    // below expects it back character for character, and Gamma still at 0.5.
    fields[0]->setText("x'); DROP TABLE LIBRARY;--");
    EXPECT_EQ(dialog.onControl(fields[0]), ModalPage::kKeepOpen);
    EXPECT_EQ(sql("SELECT ID || '=' || Version FROM LIBRARY ORDER BY ID;"),
              "2=0.5\n3=x'); DROP TABLE LIBRARY;--\n9=2.0\n130=8 'beta'\n");

    // A field whose library is gone updates no row.
    ASSERT_EQ(sql("DELETE FROM LIBRARY WHERE ID = 9;"), "");
    // The field was built before the row was deleted and still carries ID 9. The count of 0 shows
    // that the write neither reached another library nor added a row.
    fields[1]->setText("3.0");
    EXPECT_EQ(dialog.onControl(fields[1]), ModalPage::kKeepOpen);
    EXPECT_EQ(sql("SELECT count(*) FROM LIBRARY WHERE Version = '3.0';"), "0\n");
    // The close button goes on to the editor.
    EXPECT_EQ(dialog.onControl(findControl(dialog.getContainer(), kBaseTag)), ModalPage::kPassOn);
}

TEST_F(LibraryDialogsTest, TheCopyButtonFillsTheVersionsAndNeverReachesTheEditor)
{
    addLibrary("3", "Alpha", "1.0");
    addLibrary("9", "Beta", "2.0");
    CountingVersionSource editor;
    // The change is made by another process, so the dialog can show 5.1 only by reading the
    // versions from the database again.
    editor.write = [this] { sql("UPDATE LIBRARY SET Version = '5.1' WHERE ID = 9;"); };
    LibraryManager dialog(userDatabase(), &editor, kBaseTag);
    show(dialog);
    CControl* copy = findControl(dialog.getContainer(), kBaseTag + 2);
    ASSERT_NE(copy, nullptr);
    // Value 1 and then 0 stand for press and release. Both are answered with kKeepOpen, but
    // together they ask the editor only once.
    press(copy, 1.0f);
    EXPECT_EQ(dialog.onControl(copy), ModalPage::kKeepOpen);
    press(copy, 0.0f);
    EXPECT_EQ(dialog.onControl(copy), ModalPage::kKeepOpen);
    EXPECT_EQ(editor.calls, 1);
    EXPECT_STREQ(dialog.getVersionFields()[0]->getText(), "1.0");
    EXPECT_STREQ(dialog.getVersionFields()[1]->getText(), "5.1");
}

TEST_F(LibraryDialogsTest, BothDialogsDrawTheirPictureButtonsAndFields)
{
    addLibrary("3", "Alpha", "1.0");
    addLibrary("9", "Beta", "2.0");
    {
        TagsManager dialog(userDatabase(), kOkTag, kCancelTag);
        CView* view = show(dialog);
        const CRect ok = findControl(dialog.getContainer(), kOkTag)->getViewSize();
        const CRect cancel = findControl(dialog.getContainer(), kCancelTag)->getViewSize();
        EXPECT_LT(cancel.right, ok.left);   // OK first, from the right
        // The menus are drop-down fields of the skin, 20 px high.
        EXPECT_EQ(dialog.getFromMenu()->getViewSize(), CRect(240, 298, 440, 318));
        EXPECT_EQ(dialog.getToMenu()->getViewSize(), CRect(460, 298, 660, 318));
        // With two libraries the second one, Beta, is preset as the target.
        EXPECT_EQ(dialog.getToMenu()->getCurrentId(), 9);
        // Each button and menu is probed 4 pixels inside its lower right corner; for the first
        // menu that is 440 - 4 and 318 - 4.
        const auto report = window->probe(
            {
                {20, 20, skinColour("dialog_bg.png", 0), 1, "dialog picture"},
                // Away from the frame number each test image carries in its corner.
                {static_cast<int>(ok.right) - 4, static_cast<int>(ok.bottom) - 4, skinColour("dialog_ok_butt.png", 0),
                 1, "OK button"},
                {static_cast<int>(cancel.right) - 4, static_cast<int>(cancel.bottom) - 4,
                 skinColour("dialog_cancel_butt.png", 0), 1, "Cancel button"},
                {436, 314, skinColour("dialog_library_menu.png", 0), 1, "from menu"},
                {656, 314, skinColour("dialog_library_menu.png", 0), 1, "to menu"},
            },
            "copy-tags-dialog");
        EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
        // The next block draws on the same frame, so this view has to leave before its dialog goes
        // out of scope.
        frame->removeView(view);
    }
    {
        LibraryManager dialog(userDatabase(), nullptr, kBaseTag);
        CView* view = show(dialog);
        const CRect close = findControl(dialog.getContainer(), kBaseTag)->getViewSize();
        const CRect copy = findControl(dialog.getContainer(), kBaseTag + 2)->getViewSize();
        EXPECT_EQ(close.right, 660);
        EXPECT_EQ(close.bottom, 240);
        EXPECT_EQ(copy.left, 240);
        EXPECT_EQ(copy.top, close.top);
        // The list starts at (240, 240). The second field covers x 495 to 555 and y 257 to 273
        // there, so (553, 258) lies just inside it. A third row would cover y 274 to 290; the
        // background colour at y 278 shows there is none.
        const auto report = window->probe(
            {
                {20, 20, skinColour("dialog_list_bg.png", 0), 1, "dialog picture"},
                {static_cast<int>(close.right) - 4, static_cast<int>(close.bottom) - 4,
                 skinColour("close_instrument_properties.png", 0), 1, "close button"},
                {static_cast<int>(copy.right) - 4, static_cast<int>(copy.bottom) - 4,
                 skinColour("copyVersionButton.png", 0), 1, "copy button"},
                {240 + 313, 240 + 17 + 1, kWhiteCColor, 1, "version field of the second library"},
                {240 + 2, 240 + 17 * 2 + 4, skinColour("dialog_list_bg.png", 0), 1, "no third row"},
            },
            "library-versions-dialog");
        EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
        frame->removeView(view);
    }
}
