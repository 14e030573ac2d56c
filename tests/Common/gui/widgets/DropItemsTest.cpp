// Dropped items: existing paths, our own temporary files, and hosts' audio
// regions as "<vst-xml" texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vstgui/view/CDragContainer.h"
#include "gui/widgets/DropItems.h"
#include "foundation/KnownFolders.h"
#include "tests/support/TestSupport.h"

namespace {

using VSTGUI::CDragContainer;

// Feeds hand-built drags to readDropItems, compares the items that come out, then releases items
// and looks at the disk. This helper wraps a region's fields in the XML declaration and the
// vst-xml element; the table below shows that a text lacking either one yields no item. A dragged
// path has to exist to become an item, whereas the file named in a region does not. Whether an
// item may be deleted is decided when it is read and checked again by releaseDropItem.
std::string region(const std::string& inner)
{
    return "<?xml version=\"1.0\"?><vst-xml>" + inner + "</vst-xml>";
}

TEST(DropItems, PathsAndRegionsBecomeItemsAsTheirTypeSays)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("a.wav"), "x");
    struct Case
    {
        const char* name;
        int32_t type;
        std::string data;
        bool expectItem;
        std::string path;
        // The end is one past the last sample position. An <end> of 199 is inclusive in the text
        // and becomes 200, while start 100 with length 50 gives 150. Numbers are read up to the
        // first character that does not fit, so "-7xyz" is -7 and "abc" is 0, which the inclusive
        // rule turns into 1.
        int32_t start, end;
    };
    const Case cases[] = {
        {"existing file", VSTGUI::kDragFile, dir.file("a.wav"), true, dir.file("a.wav"), 0, 0},
        {"existing folder", VSTGUI::kDragFile, dir.path(), true, dir.path(), 0, 0},
        {"missing file", VSTGUI::kDragFile, dir.file("gone.wav"), false, "", 0, 0},
        {"start and end", VSTGUI::kDragText,
         region("<filename>/x/a.wav</filename><start>100</start><end>199</end>"), true, "/x/a.wav", 100, 200},
        {"start and length", VSTGUI::kDragUnicodeText,
         region("<filename>/x/a.wav</filename><start>100</start><length>50</length>"), true, "/x/a.wav", 100, 150},
        {"no range", VSTGUI::kDragText, region("<filename>b.wav</filename>"), true, "b.wav", 0, 0},
        {"digits then text", VSTGUI::kDragText,
         region("<filename>c</filename><start>-7xyz</start><end>abc</end>"), true, "c", -7, 1},
        {"no vst-xml", VSTGUI::kDragText, "<?xml version=\"1.0\"?><filename>a</filename>", false, "", 0, 0},
        {"not xml", VSTGUI::kDragText, "<vst-xml><filename>a</filename></vst-xml>", false, "", 0, 0},
        {"empty name", VSTGUI::kDragText, region("<filename></filename>"), false, "", 0, 0},
        {"close before open", VSTGUI::kDragText, region("</filename>a<filename>"), false, "", 0, 0},
        {"other type", 7, dir.file("a.wav"), false, "", 0, 0},
    };
    for (const Case& c : cases) {
        CDragContainer drag;
        drag.addItem(c.type, c.data);
        const DropItemList list = readDropItems(&drag);
        // Stops the test on a wrong count, since front() below needs a non-empty list.
        ASSERT_EQ(list.size(), c.expectItem ? 1u : 0u) << c.name;
        if (!c.expectItem)
            continue;
        EXPECT_EQ(list.front().path, c.path) << c.name;
        EXPECT_EQ(list.front().start, c.start) << c.name;
        EXPECT_EQ(list.front().end, c.end) << c.name;
        EXPECT_EQ(list.front().kind, DropItem::kPlainFile) << c.name;
    }
    // A container without items and a null pointer both give an empty list.
    CDragContainer empty;
    EXPECT_TRUE(readDropItems(&empty).empty());
    EXPECT_TRUE(readDropItems(nullptr).empty());
}

TEST(DropItems, OnlyOurOwnTemporaryFilesAreEverDeleted)
{
    testsupport::TempDir dir;
    const std::string temp = dir.file("temp");
    std::filesystem::create_directories(temp);
    // The temporary folder is shared by the whole process, so the old path is kept and put back at
    // the end.
    const std::string previous = tempFolderPath();
    setTempFolderPath(temp);
    testsupport::writeFile(temp + "/groove.mid", "MThd");
    testsupport::writeFile(dir.file("outside.mid"), "MThd");
    // The link lies inside the temporary folder but its target does not, so its location alone
    // must not make it ours.
    std::filesystem::create_symlink(dir.file("outside.mid"), temp + "/link.mid");

    CDragContainer drag;
    drag.addItem(VSTGUI::kDragTempFile, temp + "/groove.mid");
    drag.addItem(VSTGUI::kDragTempFile, "/etc/hosts");
    drag.addItem(VSTGUI::kDragTempFile, temp + "/link.mid");
    // This path begins with the temporary folder's name yet leads out of it, so comparing prefixes
    // would not be enough.
    drag.addItem(VSTGUI::kDragTempFile, temp + "/../outside.mid");
    const DropItemList list = readDropItems(&drag);
    ASSERT_EQ(list.size(), 4u);
    std::vector<int32_t> kinds;
    for (const DropItem& item : list)
        kinds.push_back(item.kind);
    // All four paths become items, in the order they were added; the difference lies in the kind,
    // and just the real file inside the folder is marked for deletion.
    EXPECT_EQ(kinds, std::vector<int32_t>({DropItem::kDeleteAfterUse, DropItem::kPlainFile, DropItem::kPlainFile,
                                          DropItem::kPlainFile}));
    for (const DropItem& item : list)
        releaseDropItem(item);
    EXPECT_FALSE(std::filesystem::exists(temp + "/groove.mid"));
    EXPECT_TRUE(std::filesystem::exists("/etc/hosts"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("outside.mid")));
    // The link itself stays as well, not just the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(temp + "/link.mid"));

    // An item claimed as ours by hand is checked again before deleting.
    EXPECT_FALSE(releaseDropItem(DropItem {"/etc/hosts", 0, 0, DropItem::kDeleteAfterUse}));
    EXPECT_TRUE(std::filesystem::exists("/etc/hosts"));
    setTempFolderPath(previous);
}

}  // namespace
