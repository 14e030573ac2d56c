/*
 * Builds a small library folder with documents, a script and links, then asks for the help target
 * of each kind of entry. Items are addressed by their index in the library's entry, and the answer
 * carries a kind, a resolved target and a working folder. A refusal gives the kind none and writes
 * a reason to the log, which is captured from before the first request.
 */
#include "kit/HelpTarget.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "tests/Common/kit/KitTestSupport.h"
#include "kit/MVXName.h"

using namespace kittest;
using testsupport::TempDir;

// Help items come from downloaded libraries: only https pages and plain files
// inside the library folder may be opened.
TEST(HelpTarget, OpensOnlySecurePagesAndPlainFilesOfTheLibrary)
{
    TempDir dir;
    LogCapture log;
    const std::string library = dir.file("MVX_Help");
    putFile(library + "/Docs/manual.pdf", "%PDF");
    putFile(library + "/Docs/install.sh", "#!/bin/sh\n");
    ::chmod((library + "/Docs/install.sh").c_str(), 0755);
    putFile(dir.file("outside.txt"), "secret");
    // Two links inside the library: this one leads out and must be refused, the next stays inside
    // and must be followed.
    std::filesystem::create_symlink(dir.file("outside.txt"), library + "/Docs/link.txt");
    std::filesystem::create_symlink(library + "/Docs/manual.pdf", library + "/Docs/inner-link.pdf");

    MVXName entry("MVX_Help", std::string("Help"));
    entry.pathName = library;
    struct Row
    {
        const char* target;
        HelpTarget::Kind kind;
        const char* refusal;
    };
    // The scheme is matched without regard to case, so HTTPS passes. A path that climbs with "..",
    // is absolute or holds a backslash is turned down by its form; for the others the file itself
    // decides, by its place, type and execute permission.
    const Row rows[] = {
        {"https://example.com/manual", HelpTarget::Kind::webPage, ""},
        {"HTTPS://example.com/Manual", HelpTarget::Kind::webPage, ""},
        {"http://example.com/manual", HelpTarget::Kind::none, "only https addresses are opened"},
        {"file:///etc/passwd", HelpTarget::Kind::none, "only https addresses are opened"},
        {"https://example.com/a b", HelpTarget::Kind::none, "the address holds blanks or control characters"},
        {"Docs/manual.pdf", HelpTarget::Kind::libraryFile, ""},
        {"Docs/inner-link.pdf", HelpTarget::Kind::libraryFile, ""},
        {"Docs/install.sh", HelpTarget::Kind::none, "the file is executable"},
        {"Docs/link.txt", HelpTarget::Kind::none, "the file lies outside the library folder"},
        {"../outside.txt", HelpTarget::Kind::none, "not a file of the library folder"},
        {"/etc/passwd", HelpTarget::Kind::none, "not a file of the library folder"},
        {"Docs\\manual.pdf", HelpTarget::Kind::none, "not a file of the library folder"},
        {"Docs", HelpTarget::Kind::none, "not a regular file"},
        {"Docs/missing.pdf", HelpTarget::Kind::none, "no such file"},
    };
    // Rows and help items share their order, so index i means the same in both.
    for (const Row& row : rows)
        entry.helpItems.push_back({row.target, row.target});
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.target);
        const HelpTarget target = helpTargetToOpen(entry, static_cast<int>(i));
        EXPECT_EQ(target.kind, row.kind);
        if (row.kind == HelpTarget::Kind::libraryFile)
        {
            // Both accepted files give the same path: a link is resolved to the file it points at,
            // so what was checked is what gets opened.
            EXPECT_EQ(target.target, std::filesystem::canonical(library + "/Docs/manual.pdf").string());
            EXPECT_EQ(target.workingFolder, std::filesystem::canonical(library).string());
        }
        // The log gathers the messages of all rows, hence the search for the full sentence with
        // the target's name in it.
        if (*row.refusal)
        {
            EXPECT_NE(log.errors().find("Help target '" + std::string(row.target) + "' of library 'MVX_Help' refused: "
                                        + row.refusal),
                      std::string::npos)
                << log.errors();
        }
    }
    // One before the first and one past the last index give none and don't reach into the list.
    EXPECT_EQ(helpTargetToOpen(entry, -1).kind, HelpTarget::Kind::none);
    EXPECT_EQ(helpTargetToOpen(entry, static_cast<int>(std::size(rows))).kind, HelpTarget::Kind::none);
}
