// Dropped data is untrusted: which lines of a text/uri-list become paths.
#include <gtest/gtest.h>

#include "platform/vstgui/view/CDragContainer.h"
#include "platform/vstgui/x11/DropData.h"

namespace {

using VSTGUI::kDragFile;
using VSTGUI::kDragText;
using VSTGUI::X11::DroppedItem;

// The second argument, "studio", stands for this machine's own host name, so the rows can tell a
// local host from a foreign one without depending on where the test runs.
TEST(DropData, OnlyLocalFileUrisBecomePathsAndBrokenOnesAreDropped)
{
    struct Case
    {
        const char* list;
        // Compared by count and order as well as content. An empty vector means the line gives no
        // item at all, unlike a foreign host or another scheme, which comes back unchanged as
        // text.
        std::vector<DroppedItem> items;
    };
    const Case cases[] = {
        {"file:///tmp/a%20b.mid\r\n", {{kDragFile, "/tmp/a b.mid"}}},
        {"file://localhost/tmp/x.wav", {{kDragFile, "/tmp/x.wav"}}},
        {"file://LOCALHOST/tmp/x.wav", {{kDragFile, "/tmp/x.wav"}}},
        {"file://studio/tmp/y", {{kDragFile, "/tmp/y"}}},                 // this machine's name
        {"file://otherhost/tmp/y", {{kDragText, "file://otherhost/tmp/y"}}},
        {"file://localhostx/tmp/y", {{kDragText, "file://localhostx/tmp/y"}}},
        {"file:/tmp/z", {{kDragFile, "/tmp/z"}}},
        {"FILE:///tmp/Z", {{kDragFile, "/tmp/Z"}}},
        {"file:///tmp/%E2%82%AC.mid", {{kDragFile, "/tmp/\xE2\x82\xAC.mid"}}},
        {"file:///tmp/q.mid?x=1#part", {{kDragFile, "/tmp/q.mid"}}},
        {"https://example.org/groove\r\n", {{kDragText, "https://example.org/groove"}}},
        {"# a comment\r\nfile:///a\n\nfile:///b", {{kDragFile, "/a"}, {kDragFile, "/b"}}},
        {"file:///tmp/bad%00name.mid", {}},                              // a NUL
        {"file:///tmp/bad%zz.mid", {}},                                  // not an escape
        {"file:///tmp/cut%2", {}},
        {"file:relative.mid", {}},
        {"file://", {}},
        {"file:///tmp/a%2F..%2Fb", {{kDragFile, "/tmp/a/../b"}}},       // a path, never opened here
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VSTGUI::X11::readUriList(c.list, "studio"), c.items) << c.list;

    // A NUL byte inside the list ends nothing but its own line.
    const std::string withNul("file:///a\0b\r\nfile:///c", 22);
    // The explicit length counts 9 + 1 + 1 + 2 + 9 = 22 bytes; without it the string would stop at
    // the NUL and hold only the first URI. The damaged line must vanish whole, not be shortened to
    // /a.
    EXPECT_EQ(VSTGUI::X11::readUriList(withNul, "studio"), (std::vector<DroppedItem> {{kDragFile, "/c"}}));
}

TEST(DropData, TooManyItemsAreCutAtTheLimit)
{
    std::string list;
    // The same URI every time, so the count below also shows that duplicates are not merged.
    for (size_t i = 0; i < VSTGUI::X11::kMaxDropItems + 10; ++i)
        list += "file:///f\r\n";
    EXPECT_EQ(VSTGUI::X11::readUriList(list, "").size(), VSTGUI::X11::kMaxDropItems);
}

TEST(DropData, Latin1SelectionsBecomeUtf8EvenWhereTheBytesLookLikeUtf8)
{
    // Each byte from 0x80 up becomes two: E9 is binary 11 101001, giving C3 (110 00011) and A9 (10
    // 101001).
    EXPECT_EQ(VSTGUI::X11::latin1ToUtf8("caf\xE9 \xFF"), "caf\xC3\xA9 \xC3\xBF");
    // "\xC3\xA9" in a STRING is two Latin-1 characters, not one UTF-8 sequence.
    EXPECT_EQ(VSTGUI::X11::latin1ToUtf8("\xC3\xA9"), "\xC3\x83\xC2\xA9");
    EXPECT_EQ(VSTGUI::X11::latin1ToUtf8("plain"), "plain");
}

TEST(DropData, FileUrisOfPathsReadBackToTheSamePath)
{
    // The percent sign itself must be escaped, or the reader would take "%.m" for a broken escape
    // and drop the line.
    EXPECT_EQ(VSTGUI::X11::fileUri("/tmp/a,b c%.mid"), "file:///tmp/a%2Cb%20c%25.mid");
    // The last path needs its # and ? escaped, since the reader cuts a URI at a bare query or
    // fragment.
    for (const char* path : {"/tmp/plain.mid", "/home/drum mer/Grooves, slow/\"x\" $(y).mid", "/tmp/\xC3\xBC\xE2\x82\xAC",
                             "/tmp/back\\slash#hash?q"}) {
        EXPECT_EQ(VSTGUI::X11::readUriList(VSTGUI::X11::fileUri(path) + "\r\n", "host"),
                  (std::vector<DroppedItem> {{kDragFile, path}}))
            << path;
    }
}

}  // namespace
