// The KITPIECES table the provider fills when it opens the user database.
#include <filesystem>

#include <gtest/gtest.h>

#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/support/TestSupport.h"

using namespace providertest;

namespace {

// KITPIECES names as Python's sqlite3 module reads them, one per line, sorted.
std::string storedNames(const std::string& database)
{
    // The script prints the names joined by newlines and print adds one more at the end, so the
    // names A and B come back as "A\nB\n". The SELECT has no DISTINCT: a name stored twice shows
    // up as two lines.
    const auto result = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import sqlite3,sys\nc=sqlite3.connect(sys.argv[1])\n"
                                "print('\\n'.join(sorted(r[0] for r in c.execute('SELECT name FROM KITPIECES'))))") +
        " " + testsupport::shellQuote(database));
    // Not an ASSERT, because that returns without a value and cannot stand in a function returning
    // a string. After a failure the caller still gets whatever was printed.
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
}

// The mapping as JSON: [name, note count, children...] trees.
void dumpPiece(const PieceParser* piece, std::string& out)
{
    // The name goes in without JSON escaping. A quote or backslash in a piece name would make
    // json.load fail, which the caller notices by the exit code.
    out += "[\"" + piece->name() + "\"," + std::to_string(piece->noteCount()) + ",[";
    for (size_t i = 0; i < piece->childCount(); ++i)
    {
        if (i > 0)
            out += ",";
        dumpPiece(piece->child(i), out);
    }
    out += "]]";
}

using ProviderKitPieces = ProviderFixture;

// The vendor's pieces are dumped as JSON and a Python walk collects the expected names from them,
// so the provider's own way of gathering names is not used to judge itself.
TEST_F(ProviderKitPieces, DefaultMappingFillsTheTableWithPiecesThatHaveNotes)
{
    const PieceVendor* vendor = bridge.kitPieces.getVendor(0);
    ASSERT_NE(vendor, nullptr);
    std::string json = "[";
    for (size_t i = 0; i < vendor->pieceCount(); ++i)
    {
        if (i > 0)
            json += ",";
        dumpPiece(vendor->getPiece(static_cast<int64_t>(i)), json);
    }
    json += "]";
    testsupport::writeFile(bridge.root.file("mapping.json"), json);
    // Independent expectation: every name of a piece with notes, at any depth, once.
    const auto expected = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import json,sys\nnames=set()\ndef walk(p):\n"
                                "    if p[1] > 0 and p[0]: names.add(p[0])\n"
                                "    for c in p[2]: walk(c)\n"
                                "for p in json.load(open(sys.argv[1])): walk(p)\nprint('\\n'.join(sorted(names)))") +
        " " + testsupport::shellQuote(bridge.root.file("mapping.json")));
    ASSERT_EQ(expected.exitCode, 0);

    SQLMidiDataProvider provider(&bridge, nullptr);
    ASSERT_EQ(provider.openDatabases(bridge.userDatabasePath(), true), 0);
    const std::string first = storedNames(bridge.userDatabasePath());
    EXPECT_EQ(first, expected.output);
    // Reopening queues every name again; none appears twice.
    provider.reopenUserDatabase();
    // Both lists are sorted and end alike, so plain string equality also rules out added, lost and
    // repeated names.
    EXPECT_EQ(storedNames(bridge.userDatabasePath()), first);
}

// "Toms" has children but no note of its own and is left out, while its child is listed. "Kick"
// occurs in both files with different notes, 36 and 35, and still gives one row. The quotes in
// "Tom 'Floor'" must survive the insert.
TEST_F(ProviderKitPieces, InstrumentGroupsBelowTheLibraryFolder)
{
    namespace fs = std::filesystem;
    const std::string lib = bridge.midiLibrary + "/Rock Library";
    fs::create_directories(lib + "/Sub");
    testsupport::writeFile(lib + "/instrumentgroups",
                           "Product \"Rock\"\n"
                           "name \"Toms\" {\n name \"Tom 'Floor'\" {\n  note 41\n }\n}\n"
                           "name \"Kick\" {\n note 36\n}\n");
    testsupport::writeFile(lib + "/Sub/instrumentgroups", "Product \"Rock2\"\nname \"Kick\" {\n note 35\n}\n"
                                                         "name \"Cowbell\" {\n note 56\n}\n");
    // "Sub/.svn" lies in a new folder Sub directly below the MIDI library, not in Rock
    // Library/Sub.
    for (const char* hidden : {"MY MIDIFILES", ".svn", "Sub/.svn"})
    {
        fs::create_directories(bridge.midiLibrary + "/" + hidden);
        testsupport::writeFile(bridge.midiLibrary + "/" + hidden + "/instrumentgroups",
                               "Product \"Hidden\"\nname \"Hidden Piece\" {\n note 60\n}\n");
    }
    // A link back up the tree: followed, the walk would never end.
    fs::create_directory_symlink(bridge.midiLibrary, lib + "/Sub/loop");

    // Set before the databases are opened, since the opening is what fills the table.
    bridge.conveniences = true;
    SQLMidiDataProvider provider(&bridge, nullptr);
    ASSERT_EQ(provider.openDatabases(bridge.userDatabasePath(), true), 0);
    EXPECT_EQ(storedNames(bridge.userDatabasePath()), "Cowbell\nKick\nTom 'Floor'\n");
}

} // namespace
