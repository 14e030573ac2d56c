// The editor's user MIDI folder work reaching the real groove database
// provider: a generated groove database with a user library of the test's
// own, opened by the provider, the editor's own user MIDI rows in place of
// the recording stand-in; files moved, renamed and removed, a folder
// renamed and removed, a written groove imported, all read back with the
// sqlite3 program.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "tests/Common/gui/browser/GroovePanelFixture.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "gui/editor/main/KitPieceCatalogue.h"
#include "gui/editor/main/KitPieces.h"
#include "database/SQLMidiConnection.h"

namespace {

using namespace transfertest;

class UserMidiRowsInDatabase : public TransferEditor
{
protected:
    void SetUp() override
    {
        TransferEditor::SetUp();
        if (HasFatalFailure())
            return;
        editor()->setUserMidiRows(nullptr);   // the product's rows, over the provider
        root = editor()->getUserMidiFolder();
        for (const char* sub : {"Rock/Slow", "Rock Ballads", "Jazz"})
            std::filesystem::create_directories(root + "/" + sub);
        for (const char* file : {"Rock/Funk.mid", "Rock/Gone.mid", "Rock/Slow/Deep.mid", "Rock Ballads/Calm.mid"})
            testsupport::writeFile(root + "/" + file, "MThd");

        db = dbFolder.file("user.db");
        const auto made = testsupport::runCommand(
            std::string(testsupport::kPython) + " " +
            testsupport::shellQuote(std::string(MAROVIA_SOURCE_DIR) + "/tests/Common/database/data/make_groove_db.py") +
            " " + testsupport::shellQuote(db) + " --grooves 6 --libraries 1 --folders 1 --seed 4");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // The user library (no version) and its four grooves, stored as the
        // editor names their folders.
        const std::string rows =
            "INSERT INTO LIBRARY(ID,Name,FormattedName,Version,Path) VALUES (90,'User MIDI','User MIDI',''," +
            quoted(root) + ");"
            "INSERT INTO PATHS(ID,Path) VALUES (91," + quoted(folder("Rock")) + "),(92," + quoted(folder("Rock/Slow")) +
            "),(93," + quoted(folder("Rock Ballads")) + ");"
            "INSERT INTO FILENAMES(ID,Name) VALUES (81,'Funk.mid'),(82,'Gone.mid'),(83,'Deep.mid'),(84,'Calm.mid');"
            "INSERT INTO MIDIENTITY(ID,Name,FilenameID,PathID,LibraryID) VALUES (501,'Funk',81,91,90),"
            "(502,'Gone',82,91,90),(503,'Deep',83,92,90),(504,'Calm',84,93,90);";
        ASSERT_EQ(editortest::sqliteAnswer(db, rows), "");

        bridge = std::make_unique<EditorProviderBridge>(editortest::bridgePartsOf(instrument()),
                                                        "MaroviaUserMidiRowsTest", false);
        editor()->kitPieces().loadKitPieceCatalogue();
        bridge->setKitPieceProvider(editor()->kitPieces().getCatalogue().getProvider());
        provider = std::make_unique<paneltest::PanelProvider>(bridge.get());
        ASSERT_TRUE(provider->attachConnection(db));
        SQLMidiConnection* user = provider->getUserConnection();
        ASSERT_EQ(user->rebuildFullText(), 0);
        user->libraries = user->getLibraries();
        stateDatabaseOf(editor())->grooveProvider = provider.get();
        stateDatabaseOf(editor())->user = user;
    }
    void TearDown() override
    {
        if (editor()) {
            stateDatabaseOf(editor())->grooveProvider = nullptr;
            stateDatabaseOf(editor())->user = nullptr;
        }
        // The provider's connections go before the instrument, whose page
        // cache holds their pages.
        provider.reset();
        TransferEditor::TearDown();
    }
    std::string folder(const std::string& sub) { return editor()->portableFolder(root + "/" + sub); }
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    // The folder, file and groove name of a groove, as the sqlite3 program reads them.
    std::string rowOf(int id)
    {
        return editortest::sqliteAnswer(db, "SELECT PATHS.Path||'|'||FILENAMES.Name||'|'||MIDIENTITY.Name FROM MIDIENTITY"
                                            " JOIN PATHS ON PATHS.ID=PathID JOIN FILENAMES ON FILENAMES.ID=FilenameID"
                                            " WHERE MIDIENTITY.ID=" + std::to_string(id) + ";");
    }

    testsupport::TempDir dbFolder;
    std::string db, root;
    std::unique_ptr<EditorProviderBridge> bridge;
    std::unique_ptr<paneltest::PanelProvider> provider;
};

}  // namespace

TEST_F(UserMidiRowsInDatabase, MovesRenamesAndRemovalsOfFilesReachTheUserDatabase)
{
    EXPECT_TRUE(editor()->userMidiRows().canAddUserMidi());
    EXPECT_TRUE(editor()->userMidiRows().isUserLibraryPath(root + "/"));
    EXPECT_FALSE(editor()->userMidiRows().isUserLibraryPath(root + "/Rock"));

    // A move: the row follows the file, with the new folder's name as its header.
    ASSERT_EQ(editor()->moveUserFiles(root + "/Rock", root + "/Jazz", {"Funk.mid"}), 1);
    EXPECT_EQ(rowOf(501), folder("Jazz") + "|Funk.mid|Funk");
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT HEADER.Name FROM MIDIENTITY JOIN HEADER ON HEADER.ID=HeaderID"
                                           " WHERE MIDIENTITY.ID=501;"),
              "Jazz");
    // A rename in place: file and groove name.
    ASSERT_TRUE(editor()->renameUserFile(root + "/Jazz", "Funk.mid", "Groovy"));
    EXPECT_EQ(rowOf(501), folder("Jazz") + "|Groovy.mid|Groovy");
    // The search documents follow the groove.
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT count(*) FROM ent_fts WHERE docid=501;"), "1");

    // A removal takes the groove and its document, and nothing else.
    ASSERT_EQ(editor()->removeUserFiles(root + "/Rock", {"Gone.mid"}), 1);
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT count(*) FROM MIDIENTITY WHERE ID=502;"), "0");
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT count(*) FROM ent_fts WHERE docid=502;"), "0");
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT count(*) FROM MIDIENTITY WHERE LibraryID=90;"), "3");
    EXPECT_FALSE(provider->requeries.empty());   // the results are asked again
}

TEST_F(UserMidiRowsInDatabase, AFolderRenameRepointsItsRowsAndAFolderRemovalTakesOnlyItsOwn)
{
    editor()->folderRenamed(root + "/Rock Ballads", root + "/Ballads");
    EXPECT_EQ(rowOf(504), folder("Ballads") + "|Calm.mid|Calm");

    // "Rock" and "Rock/Slow" go; the other library's grooves stay.
    const std::string others = editortest::sqliteAnswer(db, "SELECT count(*) FROM MIDIENTITY WHERE LibraryID<>90;");
    ASSERT_TRUE(editor()->removeUserFolder(root + "/Rock"));
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT group_concat(ID) FROM MIDIENTITY WHERE LibraryID=90;"), "504");
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT count(*) FROM MIDIENTITY WHERE LibraryID<>90;"), others);
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT count(*) FROM ent_fts WHERE docid IN (501,502,503);"), "0");
    EXPECT_FALSE(std::filesystem::exists(root + "/Rock"));
}

TEST_F(UserMidiRowsInDatabase, AWrittenGrooveIsImportedAndNothingIsWrittenWhileTheDatabaseIsBusy)
{
    const std::unique_ptr<MidiLoop> groove = beatGroove(4);
    const std::string written = editor()->writeLoopAsMidi("Verse", root + "/Jazz", "Rock/Verse", groove.get(), 100.f, {});
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT PATHS.Path||'|'||FILENAMES.Name||'|'||LIBRARY.Name FROM MIDIENTITY"
                                           " JOIN PATHS ON PATHS.ID=PathID JOIN FILENAMES ON FILENAMES.ID=FilenameID"
                                           " JOIN LIBRARY ON LIBRARY.ID=LibraryID WHERE FILENAMES.Name='Verse.mid';"),
              folder("Jazz") + "|Verse.mid|User MIDI");

    // A user MIDI job holds the database: nothing is asked of it, the rows stay.
    provider->startImport(1, 10, 0);
    EXPECT_FALSE(editor()->userMidiRows().canAddUserMidi());
    EXPECT_FALSE(editor()->userMidiRows().deleteUserFile(folder("Rock Ballads"), "Calm.mid"));
    EXPECT_NE(editor()->userMidiRows().execute("DELETE FROM PATHS", {}), 0);
    provider->endImport();
    EXPECT_EQ(rowOf(504), folder("Rock Ballads") + "|Calm.mid|Calm");
}
