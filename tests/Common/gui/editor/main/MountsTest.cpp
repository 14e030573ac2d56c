// The main editor's mounted user MIDI folders, kept in the writeable
// folder's "Mounts" and shown as groove browser folders, and the export of
// the user groove database's libraries into one database file each, read
// back with the sqlite3 program.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vst2/AudioEffect.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "plugin/ProductFolders.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "foundation/PathUtil.h"
#include "database/SQLMidiConnection.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "plugin/Zod2Idiz.h"

namespace {

namespace fs = std::filesystem;

class MountsOfTheEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.loadEntry(&editortest::instrumentEntryWith<&createMrv2Editor>)) << host.error();
        std::error_code ignored;
        fs::remove_all(Mrv2MainEditor::mountsFolder(), ignored);   // mounts other tests stored
        editor()->loadMounts();
    }
    void TearDown() override
    {
        // While the instrument runs: its writeable folder holds the mounts.
        std::error_code ignored;
        if (host.effect())
            fs::remove_all(Mrv2MainEditor::mountsFolder(), ignored);
        host.unload();
    }

    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }

    VSTGUI::Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(MountsOfTheEditor, AMountIsStoredReadBackAndShownAsABrowserFolder)
{
    testsupport::TempDir folder;
    fs::create_directories(folder.file("Grooves"));
    ASSERT_EQ(editor()->getMounts().size(), 0u);
    ASSERT_TRUE(editor()->addUserFolder(folder.file("Grooves") + "/"));
    ASSERT_EQ(editor()->getMounts().size(), 1u);
    EXPECT_EQ(editor()->getMounts()[0].name, "Grooves");
    EXPECT_EQ(editor()->getMounts()[0].id, 1);
    EXPECT_FALSE(fs::is_empty(Mrv2MainEditor::mountsFolder()));   // one file per mount

    // Read again from the folder: the same mount, once, still a browser folder.
    editor()->loadMounts();
    ASSERT_EQ(editor()->getMounts().size(), 1u);
    EXPECT_EQ(editor()->getMounts()[0].name, "Grooves");
    EXPECT_EQ(editor()->getMounts()[0].type, "Drums");
    EXPECT_TRUE(editor()->isMountedPath(folder.file("Grooves")));
    int shown = 0;
    for (const GrooveBase::Folder& entry : editor()->folders)
        shown += entry.name == "Grooves";
    EXPECT_EQ(shown, 1);
    std::string resolved;
    void* payload = nullptr;
    editor()->folderTree.resolve("Grooves/Rock", resolved, &payload);
    EXPECT_EQ(resolved, editor()->getMounts()[0].path + "/Rock");
    EXPECT_EQ(payload, &editor()->getMounts()[0]);
}

TEST_F(MountsOfTheEditor, EachListedLibraryIsExportedIntoItsOwnDatabase)
{
    testsupport::TempDir dir;
    SQLMidiConnection user(dir.file("user.db"), nullptr);
    ASSERT_EQ(user.open(0, 0, true), 0);
    user.queueLibraryUpsert("LibA", "1.0");
    ASSERT_EQ(user.runPendingSql(false), 0);

    const fs::path library = instrument()->getMidiLibraryPath();
    fs::create_directories(library / "LibA");
    fs::create_directories(library / "LibB");   // not in the database
    testsupport::writeFile((library / "readme.txt").string(), "not a folder");

    EXPECT_EQ(editor()->exportLibraryDatabases(user), 1);
    EXPECT_FALSE(editor()->isLibraryExportRunning());
    const fs::path databases = fs::path(ProductFolders::writeableDocPath()) / "Database";
    const std::string exported = (databases / "LibA" / "midiDB").string();
    ASSERT_TRUE(fs::exists(exported));
    const auto paths = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(exported)
                                               + " 'select Path from LIBRARY'");
    EXPECT_EQ(paths.output, "LibA\n");
    EXPECT_FALSE(fs::exists(databases / "LibB"));
    user.close();
}

}  // namespace
