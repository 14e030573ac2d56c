// A groove database open in this process while another program (the sqlite3
// program here; another instance of ours in real use) opens, reads and closes
// the same file: every write of ours must survive, whatever else this process
// did with the file meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/Common/database/DatabaseTestSupport.h"
#include "foundation/FileSystem.h"
#include "database/SQLMidiConnection.h"

namespace {

// One write through the connection's pending run; its result code.
int addGenre(SQLConnection& connection, const std::string& name)
{
    connection.setPendingStatement("INSERT INTO GENRE(Name) VALUES(?)", {name});
    return connection.executePendingSql();
}

std::string genres(const std::string& file)
{
    return dbtest::sqliteValue(file, "SELECT group_concat(Name, ',') FROM (SELECT Name FROM GENRE WHERE Name LIKE "
                                     "'w%' ORDER BY Name)");
}

}  // namespace

TEST(OtherProgram, ReadingBesideOurConnectionsLosesNoWrite)
{
    // What this process does with the file between its first write and the
    // other program's read.
    struct Case
    {
        const char* name;
        bool keepsSecond;
        std::function<std::unique_ptr<SQLMidiConnection>(SQLMidiConnection&)> meanwhile;
    };
    const Case cases[] = {
        {"nothing", false, [](SQLMidiConnection&) { return nullptr; }},
        {"a second connection opened and kept", true,
         [](SQLMidiConnection& first) { return first.cloneConnection(0); }},
        {"a read-only connection opened and closed", false,
         [](SQLMidiConnection& first) {
             SQLMidiConnection reader(first.filePath(), nullptr);
             EXPECT_EQ(reader.open(1, 1, true), 0);
             reader.close();
             return nullptr;
         }},
        {"the file's existence checked", false,
         [](SQLMidiConnection& first) {
             EXPECT_TRUE(fileExists(first.filePath()));
             return nullptr;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string file = dir.file("user.db");
        {
            SQLMidiConnection connection(file, nullptr);
            ASSERT_EQ(connection.open(0, 0, true), 0);
            ASSERT_EQ(addGenre(connection, "w1"), 0);
            std::unique_ptr<SQLMidiConnection> second = c.meanwhile(connection);
            EXPECT_EQ(genres(file), "w1");
            ASSERT_EQ(addGenre(connection, "w2"), 0);
            if (second)
            {
                ASSERT_EQ(addGenre(*second, "w3"), 0);
                second->close();
            }
            EXPECT_EQ(genres(file), c.keepsSecond ? "w1,w2,w3" : "w1,w2");
            // The other program writes too, as a second instance of ours would.
            dbtest::sqliteCli(file, "INSERT INTO GENRE(Name) VALUES('w5')");
            ASSERT_EQ(addGenre(connection, "w4"), 0);
            connection.close();
        }
        EXPECT_EQ(genres(file), c.keepsSecond ? "w1,w2,w3,w4,w5" : "w1,w2,w4,w5");
        SQLMidiConnection fresh(file, nullptr);
        ASSERT_EQ(fresh.open(0, 0, true), 0);
        EXPECT_EQ(fresh.getSchemaVersion(), SQLConnection::kSchemaVersion);
        fresh.close();
        EXPECT_EQ(dbtest::sqliteValue(file, "PRAGMA integrity_check"), "ok");
    }
}
