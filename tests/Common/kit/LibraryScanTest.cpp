/*
 * Builds add-on folders on disk, scans them and compares the resulting library list, pack list and
 * core kit with what is expected. The Scan helper owns the containers that scanAddOnFolder fills,
 * so each test makes its folders first and constructs a Scan last. Further tests cover the choice
 * between the two core kit generations, the comparison of required versions and the reading of a
 * library's minimum version. The error log is captured where refused libraries have to leave a
 * message.
 */
#include "kit/LibraryScan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "tests/Common/kit/KitTestSupport.h"
#include "tools/librarytool/LibraryTool.h"
#include "kit/SoundLibrary.h"
#include "tests/support/TestSupport.h"
#include "kit/MVXName.h"

using namespace kittest;
using testsupport::TempDir;

namespace {

// Runs one scan and keeps everything it fills. The scan is called in the constructor's body, when
// the lists and the core library it receives by reference have already been built.
struct Scan
{
    MVXNameList libraries;
    MVXPackVector packs;
    SoundLibrary core {kCoreKitId, std::nullopt, 0, 1};
    LibraryScanResult result;

    explicit Scan(const std::string& folder) { result = scanAddOnFolder(folder, libraries, packs, core); }

    std::vector<std::string> displayNames() const
    {
        std::vector<std::string> names;
        for (const MVXName* entry : libraries.items())
            names.push_back(entry->displayName());
        return names;
    }
};

// Spoils a signed manifest without changing its length. XOR with 0x20 swaps the case of an ASCII
// letter, so 'i' (0x69) becomes 'I' (0x49). The file must not be empty, as the first byte is
// changed unchecked.
void flipFirstByte(const std::string& file)
{
    std::string text = testsupport::readFile(file);
    text[0] = static_cast<char>(text[0] ^ 0x20);
    testsupport::writeFile(file, text);
}

}  // namespace

// The add-on folder of an installation: the old core kit at the root, the new
// core kit without sounds of its own, add-ons of both generations, the
// percussion library, MIDI packs, and libraries whose manifests fail.
TEST(LibraryScan, ListsTheAddOnFolderAsTheInstrumentShowsIt)
{
    TempDir root;
    LogCapture log;
    // This file is what makes the root count as a core kit with sounds. Without it the new core
    // kit, which has none of its own, would not be listed.
    putFile(root.file("Sounds/soundstats"), "BWST");
    makeLibrary(root.file("MVX2_CoreKit"), "MVX2_CoreKit", "Core Kit 2 MVX", "version \"2.0.0\"\n");
    makeLibrary(root.file("MVX2_Zeta"), "MVX2_Zeta", "Zeta MVX", "secondname \"zeta\"\n");
    // The display name is tidied: the closing MVX goes, the double space shrinks and the words get
    // capitals, giving "Alpha Kit". Zeta's secondname is shown as written, in small letters.
    makeLibrary(root.file("MVX_Alpha"), "MVX_Alpha", "alpha kit  MVX");
    makeLibrary(root.file("MVX2_Newer"), "MVX2_Newer", "Newer", "requires MV 2.3\n");
    makeLibrary(root.file("MVXP_Marovia2_Percussion"), "MVXP_Marovia2_Percussion", "Percussion");
    makeLibrary(root.file("MMVX_Grooves"), "MMVX_Grooves", "Rock Grooves", "version \"1.1\"\n");
    makeLibrary(root.file("MMVX_Beats"), "MMVX_Beats", "Beats");
    makeLibrary(root.file("MVX_Unsigned"), "MVX_Unsigned", "Unsigned", {}, false);
    makeLibrary(root.file("MVX2_Tampered"), "MVX2_Tampered", "Tampered");
    // This has to come after makeLibrary, which signs the manifest as it stands; the signature on
    // disk then belongs to the earlier bytes.
    flipFirstByte(root.file("MVX2_Tampered/library.manifest"));
    // The name fits an add-on, but it is a plain file, so it must appear neither in the list nor
    // in the count.
    putFile(root.file("MVX_File"), "not a folder");

    Scan scan(root.path());
    // The instrument libraries are ordered by the name shown and the percussion library follows
    // them all, although "Percussion" would sort before "zeta".
    EXPECT_EQ(scan.displayNames(), (std::vector<std::string> {"Alpha Kit", "Core Kit 2", "Newer", "zeta", "Percussion"}));
    // The root's core kit does not count; the new core kit, Zeta, Newer and Alpha do.
    EXPECT_EQ(scan.result.found, 4);
    // The four ordinary libraries take indices 0 to 3, so the number of program groups and the
    // index of the percussion library are both 4.
    EXPECT_EQ(scan.result.programGroupCount, 4);
    EXPECT_EQ(scan.result.percussionLibrary, 4);
    EXPECT_TRUE(scan.result.newerVersionNeeded);

    // Two kits end up as one entry. It has the core kit's identifier and the new kit's folder as
    // its path, but the sounds come from the root and the version is 1.4.0, not the 2.0.0 of the
    // new manifest.
    const MVXName& core = *scan.libraries[1];
    EXPECT_EQ(core.identifier(), kCoreKitId);
    EXPECT_TRUE(core.borrowing);
    EXPECT_EQ(core.soundPath, root.path());
    EXPECT_EQ(core.pathName, root.file("MVX2_CoreKit"));
    EXPECT_EQ(core.versionText, "1.4.0");
    EXPECT_EQ(scan.core.folder, root.path());
    EXPECT_EQ(scan.core.productCount(), 1);
    EXPECT_NE(scan.core.product(0), nullptr);
    EXPECT_EQ(scan.core.product(1), nullptr);
    EXPECT_EQ(scan.core.mostDerived(), &scan.core);

    // In list order. The percussion library counts as second generation although its folder begins
    // with MVXP_ and not MVX2_.
    const bool secondGeneration[] = {false, true, true, true, true};
    for (size_t i = 0; i < scan.libraries.size(); ++i)
    {
        SCOPED_TRACE(scan.libraries[i]->identifier());
        EXPECT_EQ(scan.libraries[i]->index, static_cast<int>(i));
        EXPECT_TRUE(scan.libraries[i]->scanMark);
        EXPECT_EQ(scan.libraries[i]->secondGeneration, secondGeneration[i]);
    }
    EXPECT_EQ(findIndexByName(scan.libraries, "MVX2_Newer"), 2);
    // The lookup goes by identifier, and the new core kit is listed under kCoreKitId, so its
    // folder name finds nothing.
    EXPECT_EQ(findIndexByName(scan.libraries, "MVX2_CoreKit"), -1);
    EXPECT_EQ(findIndexByName(scan.libraries, ""), -1);

    // Packs are kept apart from the libraries and ordered by display name: "Beats" comes before
    // "Rock Grooves".
    ASSERT_EQ(scan.packs.size(), 2u);
    EXPECT_EQ(scan.packs[0]->displayName(), "Beats");
    EXPECT_EQ(scan.packs[1]->identifier(), "MMVX_Grooves");
    EXPECT_EQ(scan.packs[1]->versionText, "1.1");

    EXPECT_NE(log.errors().find("MVX_Unsigned' not listed: the manifest is not signed"), std::string::npos);
    EXPECT_NE(log.errors().find("MVX2_Tampered' not listed: signature does not match"), std::string::npos);
}

// The two generations of the core kit, each case as the list shows it.
TEST(LibraryScan, CoreKitGenerations)
{
    struct Row
    {
        const char* what;
        bool rootSounds;
        bool rootManifestSingleProgram;
        bool newKit;
        const char* newSounds;   // "", "folder" or "container"
        std::vector<std::string> expected;   // display names
        bool borrowing;
        int found;
    };
    // The count and the list can differ: a new kit with no sounds to use is found (1) but not
    // listed, while an old kit alone gives 0 for both.
    const Row rows[] = {
        {"old beside a new kit without sounds", true, false, true, "", {"Core Kit 2"}, true, 1},
        {"a new kit without sounds alone", false, false, true, "", {}, false, 1},
        {"a new kit with sounds replaces the old", true, false, true, "folder", {"Core Kit 2"}, false, 1},
        {"a new kit with sounds in its container", false, false, true, "container", {"Core Kit 2"}, false, 1},
        {"the old kit alone is not listed", true, false, false, "", {}, false, 0},
        {"a single-program old kit names the new one", true, true, true, "", {"Classic Core"}, true, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        TempDir root;
        LogCapture log;
        if (row.rootSounds)
            putFile(root.file("Sounds/soundstats"), "BWST");
        if (row.rootManifestSingleProgram)
            makeLibrary(root.path(), kCoreKitId, "Classic Core", "singleprogram\n");
        if (row.newKit)
        {
            const std::string folder = root.file("MVX2_CoreKit");
            std::string lines = "version \"2.0.0\"\n";
            if (std::string(row.newSounds) == "folder")
                putFile(folder + "/Sounds/soundstats", "BWST");
            if (std::string(row.newSounds) == "container")
            {
                // The sounds are packed from a separate folder that is deleted at the end of this
                // block. The kit can then find them only inside Core.bwfs, never as loose files.
                TempDir content;
                putFile(content.file("Sounds/soundstats"), "BWST");
                std::filesystem::create_directories(folder);
                ASSERT_TRUE(librarytool::packFolder(content.path(), folder + "/Core.bwfs", {}));
                lines += "container \"Core.bwfs\"\n";
            }
            // Called last because it signs the manifest: the container line must already be among
            // the lines, or the signed text would not name the container.
            makeLibrary(folder, "MVX2_CoreKit", "Core Kit 2", lines);
        }
        Scan scan(root.path());
        EXPECT_EQ(scan.displayNames(), row.expected);
        EXPECT_EQ(scan.result.found, row.found);
        // Rows that expect no library have no entry 0 to look at.
        if (!row.expected.empty())
        {
            const MVXName& kit = *scan.libraries[0];
            EXPECT_EQ(kit.identifier(), kCoreKitId);
            EXPECT_EQ(kit.borrowing, row.borrowing);
            EXPECT_EQ(kit.versionText, row.borrowing ? "1.4.0" : "2.0.0");
            // The setting is taken from the manifest at the root, even though the entry stands for
            // the new kit, whose own manifest doesn't have it.
            EXPECT_EQ(kit.singleProgram, row.rootManifestSingleProgram);
            EXPECT_EQ(kit.soundPath, row.borrowing ? root.path() : root.file("MVX2_CoreKit"));
        }
    }
}

TEST(LibraryScan, EmptyFolderFindsNothing)
{
    Scan scan("");
    EXPECT_EQ(scan.libraries.size(), 0u);
    EXPECT_EQ(scan.result.found, 0);
    // No percussion library is -1, since 0 is a valid index.
    EXPECT_EQ(scan.result.percussionLibrary, -1);
}

TEST(LibraryScan, NeedsNewerVersionComparesEveryRequirementOfThePrefix)
{
    struct Row
    {
        const char* line;
        bool newer;
    };
    const Row rows[] = {{"", false},           {"requires MV 2.2.1\n", false}, {"requires MV 2.2\n", false},
                        {"requires MV 2.3\n", true}, {"requires MV 2.2.1.1\n", true}, {"requires MV 2.10\n", true},
                        {"requires XX 9.0\n", false}, {"requires mv 9.0\n", false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.line);
        TempDir root;
        makeLibrary(root.file("MVX_A"), "MVX_A", "A", row.line);
        MVXNameList list;
        // Fills the list directly instead of through a full scan, so that the result depends on
        // this one library's requirement alone.
        addLibraryFolders(list, root.path(), "MVX_*");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(needsNewerVersion(list, kProductPrefix, kProgramVersion), row.newer);
    }
}

// "Aversion": its first line when the file holds 1 to 31 bytes, an empty text
// for another size, "1.0.0" when there is none; in a folder and in a container.
TEST(LibraryScan, ReadLibraryMinVersion)
{
    struct Row
    {
        const char* what;
        // No value means that the file is not created at all, which differs from an empty string:
        // that creates a file of 0 bytes. The first reads as "1.0.0", the second as an empty text.
        std::optional<std::string> content;
        std::string version;
    };
    // The size limit applies to the whole file, not to its first line: 5 + 26 = 31 characters come
    // back complete, and 32 give nothing. A file that starts with a line break has a permitted
    // size but an empty first line.
    const Row rows[] = {
        {"absent", std::nullopt, "1.0.0"},
        {"0 bytes", std::string(), ""},
        {"1 byte", std::string("7"), "7"},
        {"31 bytes", std::string("1.2.3") + std::string(26, 'x'), std::string("1.2.3") + std::string(26, 'x')},
        {"32 bytes", std::string(32, '1'), ""},
        {"CR LF", std::string("2.1.0\r\nsecond line\r\n"), "2.1.0"},
        {"LF", std::string("2.1.1\nsecond"), "2.1.1"},
        {"line break first", std::string("\n3.0"), ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string library = dir.file("Lib");
        std::filesystem::create_directories(library);
        // Gives every row some other content, so that the folder to be packed is not empty when
        // "Aversion" is absent.
        putFile(library + "/Grooves/a.mid", "MThd");
        if (row.content)
            testsupport::writeFile(library + "/Aversion", *row.content);

        GFileSystem* folder = openFileSystem(library);
        ASSERT_TRUE(folder->valid());
        EXPECT_EQ(readLibraryMinVersion(*folder), row.version);
        GFSRef::release(folder);

        librarytool::PackOptions options;
        options.userHeader = {'M', 'I', 'D', 'I', 0, 1};
        ASSERT_TRUE(librarytool::packFolder(library, dir.file("Lib.bwfs"), options));
        // The leading "&" asks for the file to be opened as a container; the plain path above
        // opened a folder. Both must give the same version.
        GFileSystem* container = openFileSystem("&" + dir.file("Lib.bwfs"));
        ASSERT_TRUE(container->valid());
        EXPECT_EQ(readLibraryMinVersion(*container), row.version);
        GFSRef::release(container);
    }
}
