/*
 * Checks the container format from its bytes up to the file systems that read it. Hand-built
 * containers go to ContainerDirectory, which must refuse the malformed ones with a fitting reason
 * and find paths in a sound one. The fixture then packs one folder and opens both the folder and
 * its container through GFileSystem, expecting the same listings, lookups and streams. The later
 * tests cover links, start folders, object lifetimes and damaged data, and end with the names that
 * ContainerWriter refuses. Nodes handed out by root(), findNode() and openNode() are released by
 * the caller, while nodes from next() are not.
 */
#include "sampledata/ByteOrder.h"
#include "sampledata/ContainerDirectory.h"
#include "tools/librarytool/ContainerWriter.h"
#include "sampledata/DLXFileSystem.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFileSystem.h"
#include "tools/librarytool/LibraryTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/support/TestSupport.h"

namespace {

// Builds container bytes record by record, independently of ContainerWriter,
// so that fixtures can hold what the writer would never produce.
struct RawRecord
{
    // Position of the parent in the record list: 0 for an entry directly below the root, kRoot for
    // the root itself.
    uint32_t parent;
    // 1 is a folder and 0 a file.
    uint8_t kind;
    std::string name;
    // Counted from the start of the container, not of the data area. With no user header the data
    // begins at 24, so offset 24 with size 5 covers "hello".
    uint64_t offset;
    uint64_t size;
};

// Lays the container out as a 24-byte header, the user header, the data and last the directory
// records. Nothing is checked here, so offsets, parents and names go in exactly as given. A
// countOverride of 0 means the real number of records.
std::vector<uint8_t> rawContainer(const std::vector<RawRecord>& records, const std::string& data = "hello world",
                                  const std::string& user = "", uint32_t countOverride = 0)
{
    std::vector<uint8_t> b;
    le::putTag(b, "bwfs");
    le::put16(b, 1);
    le::put16(b, 0);
    le::put32(b, uint32_t(user.size()));
    le::put32(b, countOverride ? countOverride : uint32_t(records.size()));
    // The directory offset follows from the sizes before it: the header fields take 4 + 2 + 2 + 4
    // + 4 + 8 = 24 bytes, so with no user header and the 11 bytes of "hello world" the directory
    // starts at 35.
    le::put64(b, 24 + user.size() + data.size());
    b.insert(b.end(), user.begin(), user.end());
    b.insert(b.end(), data.begin(), data.end());
    for (const auto& r : records) {
        le::put32(b, r.parent);
        b.push_back(r.kind);
        b.push_back(0);
        // The name is stored with its length and no terminator, which lets a fixture carry a NUL
        // inside a name.
        le::put16(b, uint16_t(r.name.size()));
        b.insert(b.end(), r.name.begin(), r.name.end());
        le::put64(b, r.offset);
        le::put64(b, r.size);
        le::put32(b, 0);
    }
    return b;
}

constexpr uint32_t kRoot = 0xFFFFFFFF;
const RawRecord kRootRecord{kRoot, 1, "", 0, 0};

}  // namespace

TEST(ContainerDirectory, RejectsFixturesThatCouldEscapeOrLie)
{
    struct Fixture
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;   // part of the logged reason
    };
    // The file's range, 24 to 29, lies inside the data area, so the name is the only thing left to
    // reject.
    auto withFile = [](std::string name) {
        return rawContainer({kRootRecord, {0, 0, std::move(name), 24, 5}});
    };
    // Parents are record numbers: in "parent cycle" record 1 names 2 and record 2 names 1, so
    // neither leads to the root. In "size wrapping around" the 64-bit sum of 30 and the largest
    // size wraps to 29, which is below the data's end at 35; a check that only compares the sum
    // would accept it.
    const Fixture fixtures[] = {
        {"name ..", withFile(".."), "invalid name"},
        {"name .", withFile("."), "invalid name"},
        {"name with /", withFile("a/b"), "invalid name"},
        {"absolute name", withFile("/etc"), "invalid name"},
        {"name with backslash", withFile("..\\x"), "invalid name"},
        {"drive name", withFile("C:"), "invalid name"},
        {"name with NUL", withFile(std::string("a\0b", 3)), "invalid name"},
        {"empty name", withFile(""), "invalid name"},
        {"offset past the end", rawContainer({kRootRecord, {0, 0, "a", 24, 500}}), "outside the data area"},
        {"offset into the header", rawContainer({kRootRecord, {0, 0, "a", 3, 5}}), "outside the data area"},
        {"size wrapping around", rawContainer({kRootRecord, {0, 0, "a", 30, ~uint64_t(0)}}), "outside the data area"},
        {"parent cycle", rawContainer({kRootRecord, {2, 1, "a", 0, 0}, {1, 1, "b", 0, 0}}), "cycle"},
        {"own parent", rawContainer({kRootRecord, {1, 1, "a", 0, 0}}), "cycle"},
        {"parent is a file", rawContainer({kRootRecord, {0, 0, "a", 24, 1}, {1, 0, "b", 25, 1}}), "parent is a file"},
        {"duplicate names", rawContainer({kRootRecord, {0, 0, "a", 24, 1}, {0, 0, "a", 25, 1}}), "duplicate"},
        {"duplicate in another case", rawContainer({kRootRecord, {0, 1, "Kick", 0, 0}, {0, 0, "KICK", 25, 1}}),
         "duplicate"},
        {"count beyond the file", rawContainer({kRootRecord}, "x", "", 5000), "beyond the file"},
        {"count zero", rawContainer({kRootRecord}, "x", "", 0xFFFFFFFF), "out of range"},
        {"root is a file", rawContainer({{kRoot, 0, "", 0, 0}}), "root"},
        {"second root", rawContainer({kRootRecord, {kRoot, 1, "b", 0, 0}}), "cycle"},
        {"folder with data", rawContainer({kRootRecord, {0, 1, "a", 24, 3}}), "folder with data"},
        {"unknown kind", rawContainer({kRootRecord, {0, 7, "a", 24, 3}}), "unknown kind"},
    };
    for (const auto& f : fixtures) {
        MemoryByteSource source(f.bytes);
        ContainerDirectory dir;
        std::string reason;
        EXPECT_FALSE(dir.read(source, reason)) << f.what;
        // Matching the reason shows that the fixture failed for its own defect and not for another
        // one met earlier.
        EXPECT_NE(reason.find(f.reason), std::string::npos) << f.what << ": " << reason;
        EXPECT_FALSE(dir.valid()) << f.what;
    }

    // Damaged headers.
    const auto good = rawContainer({kRootRecord, {0, 0, "a", 28, 5}}, "hello world", "user");
    struct HeaderDamage
    {
        const char* what;
        // Byte position in the header: 0 tag, 4 version, 6 flags, 8 user header length, 16
        // directory offset.
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const HeaderDamage damages[] = {
        {"magic", 0, {'b', 'w', 'f', 'x'}},
        {"version", 4, {2, 0}},
        {"flags", 6, {1, 0}},
        {"user header beyond the file", 8, {0xff, 0xff, 0, 0}},
        {"directory offset past the end", 16, {0xff, 0xff, 0xff, 0}},
        {"directory inside the header", 16, {4, 0, 0, 0}},
    };
    for (const auto& d : damages) {
        // A fresh copy each time, so that one damage doesn't hide behind the one before it.
        auto bytes = good;
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + long(d.at));
        MemoryByteSource source(bytes);
        ContainerDirectory dir;
        std::string reason;
        EXPECT_FALSE(dir.read(source, reason)) << d.what;
    }
    // Cut short anywhere: never accepted, never read past the end.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // The directory stands last, so every cut loses at least part of a record.
        MemoryByteSource source(std::span<const uint8_t>(good.data(), cut));
        ContainerDirectory dir;
        std::string reason;
        EXPECT_FALSE(dir.read(source, reason)) << "cut at " << cut;
    }
    // The uncut bytes must still be accepted, otherwise the rejections above would prove nothing.
    MemoryByteSource source(good);
    ContainerDirectory dir;
    std::string reason;
    ASSERT_TRUE(dir.read(source, reason)) << reason;
    EXPECT_EQ(std::string(dir.userHeader().begin(), dir.userHeader().end()), "user");
}

TEST(ContainerDirectory, PathsAreWalkedByNameNeverBuiltFromThem)
{
    const auto bytes = rawContainer({kRootRecord, {0, 1, "Configs", 0, 0}, {1, 0, "uberconfig", 24, 5}});
    MemoryByteSource source(bytes);
    ContainerDirectory dir;
    std::string reason;
    ASSERT_TRUE(dir.read(source, reason)) << reason;
    // The result is a record number: 0 the root, 1 "Configs", 2 "uberconfig", and -1 when nothing
    // is found. Either slash separates names, and extra slashes are skipped. "." and ".." are not
    // resolved, so a path using them fails even where it would lead back to an existing entry.
    EXPECT_EQ(dir.findPath("Configs/uberconfig"), 2);
    EXPECT_EQ(dir.findPath("configs\\UBERCONFIG"), 2);
    EXPECT_EQ(dir.findPath("/Configs//uberconfig/"), 2);
    EXPECT_EQ(dir.findPath("Configs/../Configs/uberconfig"), -1);
    EXPECT_EQ(dir.findPath("Configs/./uberconfig"), -1);
    EXPECT_EQ(dir.findPath(""), 0);
    EXPECT_EQ(dir.findPath("nothing"), -1);
}

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(dir.file("lib/Configs"));
        fs::create_directories(dir.file("lib/Sounds/Kick/OH"));
        testsupport::writeFile(dir.file("lib/Configs/uberconfig"), "name \"Kit\"\n");
        testsupport::writeFile(dir.file("lib/Sounds/Kick/OH/KickA1.wav"), std::string(100000, 'x'));
        testsupport::writeFile(dir.file("lib/Sounds/Kick/OH/KickB1.wav"), "b");
        testsupport::writeFile(dir.file("lib/Aversion"), "2.2.0\n");
        librarytool::PackOptions options;
        // Six bytes, the length that userHeaderLength() is compared with later.
        options.userHeader = {'M', 'I', 'D', 'I', 0, 7};
        librarytool::PackReport report;
        ASSERT_TRUE(librarytool::packFolder(dir.file("lib"), dir.file("lib.bwfs"), options, &report));
        EXPECT_EQ(report.files, 4u);
        // Configs, Sounds, Kick and OH; the root is not counted.
        EXPECT_EQ(report.folders, 4u);
    }

    // Everything below the root as "path/" and "path size", via the listing.
    static std::set<std::string> walk(GFileSystem& fs)
    {
        std::set<std::string> seen;
        // Folders still to be listed, each held by a reference that is released once its listing
        // is done. The file system keeps a single listing position, so subfolders wait here
        // instead of being listed in the middle of their parent's listing.
        std::vector<GFSNode*> folders{fs.root()};
        while (!folders.empty()) {
            GFSNode* folder = folders.back();
            folders.pop_back();
            EXPECT_TRUE(fs.list(folder, "*", 0));
            for (const GFSNode* n = fs.next(); n != nullptr; n = fs.next()) {
                // name(), isFolder() and isFile() describe the entry that next() returned last.
                EXPECT_EQ(fs.name(), n->name());
                EXPECT_EQ(fs.isFolder(), n->isFolder());
                EXPECT_EQ(fs.isFile(), !n->isFolder());
                if (n->isFolder()) {
                    seen.insert(n->path() + "/");
                    // The listed node is not kept; findNode() gives one that this walk owns and
                    // releases later.
                    folders.push_back(fs.findNode(n->path() + "/"));
                } else {
                    seen.insert(n->path() + " " + std::to_string(n->size()));
                }
            }
            folder->release();
        }
        return seen;
    }

    testsupport::TempDir dir;
};

TEST_F(FileSystemTest, ContainerAndFolderListAndStreamTheSame)
{
    GFileSystem* folder = openFileSystem(dir.file("lib"));
    // The leading "&" asks for a container.
    GFileSystem* container = openFileSystem("&" + dir.file("lib.bwfs"));
    ASSERT_TRUE(folder->valid());
    ASSERT_TRUE(container->valid());
    EXPECT_EQ(folder->kind(), GFileSystem::kFolder);
    EXPECT_EQ(container->kind(), GFileSystem::kContainer);
    const std::set<std::string> expected = {"Configs/", "Sounds/", "Sounds/Kick/", "Sounds/Kick/OH/",
                                            "Aversion 6", "Configs/uberconfig 11",
                                            "Sounds/Kick/OH/KickA1.wav 100000", "Sounds/Kick/OH/KickB1.wav 1"};
    // The set is sorted, so the order in which either kind lists its entries doesn't matter.
    EXPECT_EQ(walk(*folder), expected);
    EXPECT_EQ(walk(*container), expected);

    for (GFileSystem* fs : {folder, container}) {
        // Pattern listing, case-insensitive lookup, streams with seek.
        GFSNode* oh = fs->findNode("sounds/KICK/oh/");
        ASSERT_NE(oh, nullptr);
        // "?" stands for one character: "KickA1.wav" matches and "KickB1.wav" does not.
        fs->list(oh, "*A?.wav");
        const GFSNode* a = fs->next();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->name(), "KickA1.wav");
        EXPECT_EQ(fs->next(), nullptr);
        GFSStream* stream = fs->openStream(a);
        ASSERT_NE(stream, nullptr);
        char buf[10];
        // Five bytes remain of the 100000, so a read of 10 returns 5 and the next one returns 0 at
        // the end.
        EXPECT_TRUE(stream->seek(99995));
        EXPECT_EQ(stream->read(buf, 10), 5u);
        EXPECT_EQ(stream->read(buf, 10), 0u);
        fs->closeStream(stream);
        oh->release();

        std::vector<uint8_t> text;
        EXPECT_TRUE(fs->readFile("Configs/uberconfig", text));
        EXPECT_EQ(std::string(text.begin(), text.end()), "name \"Kit\"\n");
        // Refused by the folder too, although the disk has a file at that path.
        EXPECT_FALSE(fs->readFile("Configs/../Aversion", text));
        EXPECT_EQ(fs->openNode("nothing"), nullptr);
        EXPECT_EQ(fs->findNode("Aversion"), nullptr);   // a file is no folder
    }
    EXPECT_TRUE(static_cast<DLXFileSystem*>(container)->isMidiLibrary());
    EXPECT_EQ(static_cast<DLXFileSystem*>(container)->userHeaderLength(), 6u);
    delete folder;
    delete container;
}

TEST_F(FileSystemTest, AFolderListsLinksAsTheirTargetsAndLeavesDanglingOnesOut)
{
    namespace fs = std::filesystem;
    const std::string oh = dir.file("lib/Sounds/Kick/OH");
    // The target is relative to the link's own folder, so KickC1.wav is listed under its own name
    // with KickA1.wav's 100000 bytes.
    fs::create_symlink("KickA1.wav", oh + "/KickC1.wav");
    fs::create_symlink("missing.wav", oh + "/KickD1.wav");
    GFileSystem* folder = openFileSystem(dir.file("lib"));
    ASSERT_TRUE(folder->valid());
    GFSNode* node = folder->findNode("Sounds/Kick/OH/");
    ASSERT_NE(node, nullptr);
    std::set<std::string> listed;
    // The lower-case pattern matches "KickA1.wav": patterns ignore case as lookups do.
    folder->list(node, "kick*");
    for (const GFSNode* n = folder->next(); n != nullptr; n = folder->next())
        listed.insert(n->name() + " " + std::to_string(n->size()));
    EXPECT_EQ(listed, (std::set<std::string>{"KickA1.wav 100000", "KickB1.wav 1", "KickC1.wav 100000"}));
    node->release();
    delete folder;
}

TEST_F(FileSystemTest, StartFolderAndAutomaticChoice)
{
    // Paths still count from the library's root after a start folder is entered, so the root node
    // reads "Sounds/Kick" and not "".
    GFileSystem* fs = openFileSystem("&" + dir.file("lib.bwfs"), "Sounds/Kick");
    ASSERT_TRUE(fs->valid());
    GFSNode* root = fs->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->path(), "Sounds/Kick");
    root->release();
    // The entered folder's listing outlives the folder node it was made from.
    ASSERT_TRUE(fs->listEntered());
    const GFSNode* child = fs->next();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->path(), "Sounds/Kick/OH");
    EXPECT_EQ(fs->next(), nullptr);
    delete fs;

    // A failed open still returns an object, which carries the error and has to be deleted like
    // any other.
    fs = openFileSystem(dir.file("lib"), "Nowhere");
    EXPECT_FALSE(fs->valid());
    EXPECT_EQ(fs->error(), GFileSystem::kErrorNoStartFolder);
    EXPECT_FALSE(fs->listEntered());
    delete fs;

    fs = openFileSystemAuto(dir.file("lib.bwfs"));
    EXPECT_EQ(fs->kind(), GFileSystem::kContainer);
    EXPECT_TRUE(fs->valid());
    delete fs;
    // A missing path gives an invalid folder file system, an ordinary file an invalid container
    // one; kind() therefore doesn't tell whether the open succeeded.
    fs = openFileSystemAny(dir.file("missing"));
    EXPECT_EQ(fs->kind(), GFileSystem::kFolder);
    EXPECT_FALSE(fs->valid());
    delete fs;
    fs = openFileSystemAny(dir.file("lib/Aversion"));   // a file that is no container
    EXPECT_EQ(fs->kind(), GFileSystem::kContainer);
    EXPECT_FALSE(fs->valid());
    delete fs;
}

TEST_F(FileSystemTest, StreamsOutliveTheirFileSystemAndCorruptionIsCaught)
{
    GFileSystem* fs = openFileSystem("&" + dir.file("lib.bwfs"));
    GFSNode* node = fs->openNode("Aversion");
    GFSStream* stream = fs->openStream(node);
    // Both the node and the file system are gone before the first read, so the stream must hold on
    // to whatever it reads from.
    node->release();
    delete fs;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(stream->readAll(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2.2.0\n");
    stream->release();

    // Flip one byte of the big sample's data: its CRC no longer matches.
    auto container = testsupport::readBytes(dir.file("lib.bwfs"));
    // A run of 100 finds the start of the sample's data and not a stray "x" in a name. 5000 bytes
    // further on is still well inside its 100000 bytes.
    const std::string run(100, 'x');
    const auto at = std::search(container.begin(), container.end(), run.begin(), run.end());
    ASSERT_NE(at, container.end());
    *(at + 5000) = 'y';
    testsupport::writeBytes(dir.file("bad.bwfs"), container);
    DLXFileSystem bad(dir.file("bad.bwfs"));
    // The directory is untouched, so opening succeeds; the damage shows only when that file is
    // read, and the other files stay readable.
    ASSERT_TRUE(bad.valid());
    EXPECT_FALSE(bad.readFile("Sounds/Kick/OH/KickA1.wav", bytes));
    EXPECT_TRUE(bad.readFile("Aversion", bytes));
    std::vector<std::string> problems;
    EXPECT_FALSE(librarytool::verifyContainer(dir.file("bad.bwfs"), problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("KickA1.wav"), std::string::npos);
    // The assignment empties the list before the call, so the problem found above isn't carried
    // over.
    EXPECT_TRUE(librarytool::verifyContainer(dir.file("lib.bwfs"), problems = {}));
}

TEST(ContainerWriter, RefusesNamesTheReaderWouldReject)
{
    testsupport::TempDir dir;
    ContainerWriter writer(dir.file("x.bwfs"), {});
    const uint8_t byte = 1;
    EXPECT_FALSE(writer.addFile("a/../b", {&byte, 1}));
    EXPECT_FALSE(writer.addFile("c:", {&byte, 1}));
    EXPECT_TRUE(writer.addFile("Kick", {&byte, 1}));
    EXPECT_FALSE(writer.addFile("KICK", {&byte, 1}));
    // "Kick" is already a file and can't have entries below it.
    EXPECT_FALSE(writer.addFolder("Kick/sub"));
    // Refused entries don't spoil the writer: it finishes with "Kick" alone, and the result opens.
    EXPECT_TRUE(writer.finish());
    DLXFileSystem fs(dir.file("x.bwfs"));
    EXPECT_TRUE(fs.valid());
}
