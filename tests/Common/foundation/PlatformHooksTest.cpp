#include "foundation/Clipboard.h"
#include "foundation/StringCipher.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringCipherTest, EndpointIdsResolveOnlyThroughTheTable)
{
    clearEndpoints();
    const std::string id = "catalogueQueryPrefix";
    std::string out = "stale";
    EXPECT_FALSE(decryptToString(reinterpret_cast<const uint8_t*>(id.data()), id.size(), out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(decryptToString(nullptr, 0, out));

    setEndpoint(id, "https://catalogue.example/query?");
    EXPECT_TRUE(decryptToString(reinterpret_cast<const uint8_t*>(id.data()), id.size(), out));
    EXPECT_EQ(out, "https://catalogue.example/query?");
    // Only the whole id counts: a prefix of it is another, unknown endpoint.
    EXPECT_FALSE(decryptToString(reinterpret_cast<const uint8_t*>(id.data()), id.size() - 1, out));
    clearEndpoints();
}

TEST(GuiHooksTest, ClipboardAndDragAnswerZeroUntilABackendIsRegistered)
{
    EXPECT_EQ(copyTextToClipboard("text", nullptr), 0);
    EXPECT_EQ(startFileDrag("/tmp/groove.mid"), 0);

    std::string copied, dragged;
    setClipboardBackend([&](std::string_view text, void*) {
        copied = std::string(text);
        return 1;
    });
    setDragBackend([&](std::string_view path) {
        dragged = std::string(path);
        return 2;   // dropped as a move
    });
    EXPECT_EQ(copyTextToClipboard("Groove 12", nullptr), 1);
    EXPECT_EQ(copied, "Groove 12");
    EXPECT_EQ(startFileDrag("/tmp/groove.mid"), 2);
    EXPECT_EQ(dragged, "/tmp/groove.mid");

    setClipboardBackend(nullptr);
    setDragBackend(nullptr);
    EXPECT_EQ(copyTextToClipboard("text", nullptr), 0);
}
