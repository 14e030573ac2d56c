/*
 * Checks that a StringList keeps an empty first item through splitting, joining, writing and
 * reading back, and that its editing and search calls work on the same items.
 */
#include "foundation/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

TEST(StringList, SplitAndJoinRoundTrip)
{
    const struct
    {
        const char* text;
        std::vector<std::string> items;
        const char* joined;
    } cases[] = {
        {"Rock/Fills/1", {"Rock", "Fills", "1"}, "Rock/Fills/1"},
        {"/Rock", {"", "Rock"}, "/Rock"},          // a leading separator: one empty first item
        {"a//b/", {"a", "b"}, "a/b"},              // other empty pieces are dropped
        {"/", {""}, "/"},                          // joins to nothing: the separator alone
        {"", {}, ""},
    };
    for (const auto& c : cases)
    {
        const StringList list(c.text, '/');
        EXPECT_EQ(list.items(), c.items) << c.text;
        // The joined text may differ from the input: "a//b/" becomes "a/b", as a dropped piece
        // leaves no separator behind.
        EXPECT_EQ(list.join('/'), c.joined) << c.text;
    }
}

// An empty first item survives writing and reading back.
TEST(StringList, WriteThenReadTokensKeepsEmptyItems)
{
    StringList parts("/Rock/Say \"Hi\"", '/');
    TextStream out;
    parts.write(out, "path");
    // Each item is quoted, so the empty one still has a token to stand for it.
    EXPECT_EQ(out.text(), "path \"\" \"Rock\" \"Say \"\"Hi\"\"\"\n");

    ConfigFile text(out.text(), "List");
    ReaderContext ctx(text);
    std::string line;
    ASSERT_TRUE(ctx.readLine(line));
    ctx.setLine(line);
    StringList back;
    // The lists can only be equal if the keyword "path" is not taken as an item.
    back.readTokens(ctx);
    EXPECT_EQ(back, parts);
    EXPECT_EQ(back.join('/'), "/Rock/Say \"Hi\"");
}

TEST(StringList, EditingAndSearching)
{
    StringList list;
    list.insertBack("b");
    list.insertFront("a");
    list.insertBack("c");
    EXPECT_EQ(list.join(','), "a,b,c");
    EXPECT_EQ(list.indexOf("c"), 2);
    EXPECT_EQ(list.indexOf("C"), -1);
    StringList copy;
    copy = list;
    EXPECT_EQ(copy, list);
    // Changing the copy must leave the original alone, which the inequality below shows.
    copy[1] = "x";
    EXPECT_NE(copy, list);
    list.clear();
    EXPECT_TRUE(list.empty());
}
