// What the reader reports for each state of the groove databases, and what
// the database dialog shows for each code.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "provider/DatabaseStatus.h"
#include "rhythmsearch/Knockseek.h"
#include "rhythmsearch/MidiNow.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/Registry.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/support/TestSupport.h"

using namespace providertest;

namespace {

// One row of the status table. The setup function prepares files and paths on the fake bridge,
// then the test starts the reader and compares what the provider reports with the remaining
// fields.
struct StatusCase
{
    const char* name;
    // Runs before the provider is constructed, so a row may also redirect the bridge's paths, as
    // the unwritable folder row does.
    std::function<void(FakeBridge&)> setup;
    // Sets kNoMidiLibrary before the reader starts, to show which code survives: 11 stays with a
    // good core, but a missing core turns it into 5.
    bool setStatus11;
    int status;
    // Reported beside the status, not through it: with a core at 3 and a user database at 5 the
    // status is 7 and this flag is also true.
    bool databaseNewer;
    // errorText: "*" any message of the failing open, else exactly this.
    const char* errorText;
};

// Version 4 is the one the reader accepts: the rows below expect 7 for a core at 3 and 8 for a
// core at 5.
void coreSchema(FakeBridge& bridge, int version)
{
    makeGrooveDatabase(bridge.coreDatabasePath(), version);
}

class ProviderStatus : public ::testing::TestWithParam<StatusCase>
{
protected:
    // Cleared on both sides of a case, because a row may write a setting such as IntegrityCheck
    // that must not reach the next case.
    void SetUp() override { clearProviderSettings(); }
    void TearDown() override { clearProviderSettings(); }
};

TEST_P(ProviderStatus, ReaderReportsTheDatabaseState)
{
    const StatusCase& c = GetParam();
    FakeBridge bridge;
    FakeFactoryTagInterface tags;
    c.setup(bridge);
    // Declared after the bridge and the tags, so it is destroyed before the objects whose
    // addresses it was given.
    SQLMidiDataProvider provider(&bridge, &tags);
    if (c.setStatus11)
        provider.setStatus(dbstatus::kNoMidiLibrary);
    ASSERT_TRUE(provider.startDatabaseReader());
    // Ready means that the reader has finished, not that the databases are good: the failing rows
    // wait for the same flag. The results below are read after this point because the reader works
    // in the background.
    ASSERT_TRUE(waitFor([&] { return provider.isDatabaseReady(); }));

    EXPECT_EQ(provider.getStatus(), c.status);
    EXPECT_EQ(provider.isDatabaseFailed(), c.status != 0);
    EXPECT_EQ(provider.isDatabaseNewer(), c.databaseNewer);
    EXPECT_EQ(provider.hasDatabaseFailed(), c.status != 0 || c.databaseNewer);
    // Converted to std::string because comparing two char pointers would compare addresses. A row
    // with an empty text demands that no message was left behind.
    if (std::string(c.errorText) == "*")
        EXPECT_NE(provider.getErrorText(), "");
    else
        EXPECT_EQ(provider.getErrorText(), c.errorText);
    provider.stopThreads();
}

// The core check replaces status 11 but not its text.
const char* const kNoLibraryText = "No MIDI library was found.\nContact support for help.";

const StatusCase kStatusCases[] = {
    {"corrupt_user_database_checked",
     [](FakeBridge& b) {
         // A good core, so that status 1 can come from the user database alone.
         coreSchema(b, 4);
         makeCorruptDatabase(b.userDatabasePath());
         registryWrite(1, "IntegrityCheck", "1");
     },
     false, 1, false, "*"},
    {"newer_user_database_and_older_core",
     [](FakeBridge& b) {
         // Two problems in one run. The core at 3 gives status 7, but the core_schema_3 row shows
         // that it leaves no text, so the message expected here belongs to the newer user
         // database.
         coreSchema(b, 3);
         makeGrooveDatabase(b.userDatabasePath(), 5);
     },
     false, 7, true, "*"},
    {"missing_core", [](FakeBridge&) {}, false, 5, false, ""},
    {"core_is_not_a_database",
     [](FakeBridge& b) {
         std::filesystem::create_directories(std::filesystem::path(b.coreDatabasePath()).parent_path());
         // The file exists but cannot be read as a database, which must give 6 and not the 5 of an
         // absent core.
         testsupport::writeFile(b.coreDatabasePath(), "this is no database, only a text long enough to have a header\n");
     },
     false, 6, false, ""},
    {"core_schema_3", [](FakeBridge& b) { coreSchema(b, 3); }, false, 7, false, ""},
    {"core_schema_5", [](FakeBridge& b) { coreSchema(b, 5); }, false, 8, false, ""},
    {"user_database_folder_unwritable",
     [](FakeBridge& b) {
         coreSchema(b, 4);
         // A folder below a regular file cannot be made, even by root.
         testsupport::writeFile(b.root.file("blocker"), "x");
         b.writeable = b.root.file("blocker") + "/writeable";
     },
     false, 9, false, "*"},
    {"no_midi_library_with_good_core", [](FakeBridge& b) { coreSchema(b, 4); }, true, 11, false, kNoLibraryText},
    {"no_midi_library_with_missing_core", [](FakeBridge&) {}, true, 5, false, kNoLibraryText},
    {"good_databases", [](FakeBridge& b) { coreSchema(b, 4); }, false, 0, false, ""},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, ProviderStatus, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Spells out the expected texts instead of taking them from the code under test, so a changed or
// swapped entry shows up here.
TEST(ProviderStatusDialog, EachFailureCodeHasItsDialogText)
{
    struct Row
    {
        int code;
        const char* title;
        const char* message;
        const char* hint;
    };
    const char* corrupt = "The database containing search MIDI information is corrupt.";
    const char* restore = "Restoring the factory database may solve the problem.";
    const char* close = "Please close all instances of Marovia running on your computer and try again.";
    const Row rows[] = {
        {1, "MIDI Database Error", corrupt, restore},
        {2, "MIDI Database Error", corrupt, restore},
        {3, "Unexpected Error", close, ""},
        {4, "MIDI Database Error", "This Marovia is not the latest installed on this system.", ""},
        {5, "MIDI Database Error", "Installation files are missing or unreadable.", ""},
        {6, "MIDI Database Error", "Installation files are missing or unreadable.", ""},
        {7, "MIDI Database Error", "Mismatch of versions between database and plugin.", ""},
        {8, "MIDI Database Error", "Mismatch of versions between database and plugin.", ""},
        {9, "Unexpected Error", close, ""},
        {10, "Unexpected Error", close, ""},
        {11, "MIDI Files Error", "The folder containing Marovia 2 MIDI cannot be found.", ""},
    };
    for (const Row& row : rows)
    {
        const dbstatus::DialogText* text = dbstatus::dialogTextFor(row.code);
        // Fatal, because the lines below dereference the pointer.
        ASSERT_NE(text, nullptr) << row.code;
        EXPECT_STREQ(text->title, row.title) << row.code;
        EXPECT_STREQ(text->message, row.message) << row.code;
        // A row without a hint needs an empty string, not a null pointer: EXPECT_STREQ treats the
        // two as different.
        EXPECT_STREQ(text->hint, row.hint) << row.code;
    }
    // Code 0 is the good state and has no dialog; 12 and -1 lie just outside the range 1 to 11 and
    // must give null as well.
    EXPECT_EQ(dbstatus::dialogTextFor(0), nullptr);
    EXPECT_EQ(dbstatus::dialogTextFor(12), nullptr);
    EXPECT_EQ(dbstatus::dialogTextFor(-1), nullptr);
}

TEST(ProviderLifecycle, StopThreadsWithoutThreadsReturnsAtOnce)
{
    FakeBridge bridge;
    SQLMidiDataProvider provider(&bridge, nullptr);
    EXPECT_EQ(provider.getStatus(), 0);
    // Loading is already reported before a reader was started, so this value does not prove that a
    // thread is running.
    EXPECT_TRUE(provider.isDatabaseLoading());
    EXPECT_EQ(provider.getBrowserHeight(), 166);
    // The scoring engine asks the editor about the kit.
    EXPECT_EQ(provider.getMidiNow().kitListener, static_cast<MidiDrumContainerListener*>(&bridge));
    ASSERT_NE(provider.getKnockseek(), nullptr);
    EXPECT_FALSE(provider.getKnockseek()->isTapping());
    const auto start = std::chrono::steady_clock::now();
    provider.stopThreads();
    // The bound shows that stopping does not wait for a worker that was never started.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(bridge.called("takeDatabaseMutex"));
}

} // namespace
