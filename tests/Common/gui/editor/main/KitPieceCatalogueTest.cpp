// The editor's kit-piece catalogue check: the built-in fall-back, a library
// vendor adapted once to the three pads in front, a vendor note the kit
// cannot play, "(nomatch)" and note 0 never tested, and an empty catalogue.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/editor/main/KitPieceCatalogue.h"
#include "kit/KitPieceProvider.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "tests/support/TestSupport.h"

namespace {

// Name and own notes of the first count pieces.
std::vector<std::pair<std::string, std::vector<int>>> head(const PieceVendor& vendor, size_t count)
{
    std::vector<std::pair<std::string, std::vector<int>>> out;
    for (size_t i = 0; i < count && i < vendor.pieceCount(); ++i)
        out.push_back({vendor.getPiece(int64_t(i))->name(), vendor.getPiece(int64_t(i))->notes()});
    return out;
}

int everyNotePlays(int)
{
    return 0;
}

TEST(KitPieceCatalogue, AnUnmatchedLibraryKeepsGmExtendedAsItIs)
{
    KitPieceCatalogue catalogue;
    catalogue.load({});
    const auto check = catalogue.check("No Such Library", everyNotePlays);
    ASSERT_TRUE(check.fits);
    ASSERT_NE(check.vendor, nullptr);
    EXPECT_TRUE(check.fallback);
    EXPECT_FALSE(check.adapted);
    EXPECT_EQ(check.vendor->productName(), "GM Extended");
    const auto first = head(*check.vendor, 4);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].first, "(nomatch)");
    EXPECT_EQ(first[1], (std::pair<std::string, std::vector<int>> {"One Shot Pad", {1}}));
    EXPECT_EQ(first[2], (std::pair<std::string, std::vector<int>> {"Shaker Pad", {2}}));
    EXPECT_EQ(first[3], (std::pair<std::string, std::vector<int>> {"Tambourine Pad", {3}}));
}

TEST(KitPieceCatalogue, AnOlderLibraryVendorGetsThePadsInFrontOnce)
{
    testsupport::TempDir library;
    testsupport::writeFile(library.path() + "/instrumentgroups",
                           "Product \"Test Kit\"\n"
                           "name \"Kick\" {\n note 36\n}\n"
                           "name \"One Shot Pad\" {\n prio 10\n note 1\n note 40\n}\n"
                           "name \"Shaker Pad\" {\n prio 10\n note 2\n}\n");
    KitPieceCatalogue catalogue;
    catalogue.load({{"Other", ""}, {"Test Kit", library.path()}});
    const auto first = catalogue.check("Test Kit", everyNotePlays);
    ASSERT_TRUE(first.fits);
    ASSERT_NE(first.vendor, nullptr);
    EXPECT_FALSE(first.fallback);
    EXPECT_TRUE(first.adapted);
    using Piece = std::pair<std::string, std::vector<int>>;
    // The emptied "Shaker Pad" is gone; the old one-shot piece keeps note 40 under its new name.
    const std::vector<Piece> expected {{"One Shot Pad", {1}}, {"Shaker Pad", {2}}, {"Tambourine Pad", {3}},
                                       {"Kick", {36}},        {"One Shot (MVX)", {40}}};
    EXPECT_EQ(head(*first.vendor, 10), expected);
    EXPECT_EQ(first.vendor->getPiece(0)->prio(), KitPieceCatalogue::kPadPriority);
    // A second check finds it adapted and changes nothing.
    const auto second = catalogue.check("Test Kit", everyNotePlays);
    EXPECT_TRUE(second.fits);
    EXPECT_FALSE(second.adapted);
    EXPECT_EQ(head(*second.vendor, 10), expected);
}

// A kit without percussion pads: its key map has no notes 1 to 3. The pads
// the first check puts in front are the percussion pads' and fail no later
// check (every opening of the window checks again).
TEST(KitPieceCatalogue, ThePadsPutInFrontFailNoLaterCheckOfAKitWithoutPercussion)
{
    testsupport::TempDir library;
    testsupport::writeFile(library.path() + "/instrumentgroups",
                           "Product \"Test Kit\"\n"
                           "name \"(nomatch)\" {\n note 0\n}\n"
                           "name \"Kick\" {\n note 36\n}\n"
                           "name \"Conga\" {\n note 70\n}\n");
    std::set<int> asked;
    auto kitIndexOfNote = [&](int note) {
        asked.insert(note);
        return note == 36 || note == 70 ? 0 : -1;
    };
    KitPieceCatalogue catalogue;
    catalogue.load({{"Test Kit", library.path()}});
    for (int round = 0; round < 3; ++round) {
        asked.clear();
        const auto check = catalogue.check("Test Kit", kitIndexOfNote);
        EXPECT_TRUE(check.fits) << round;
        EXPECT_EQ(check.adapted, round == 0) << round;
        EXPECT_EQ(asked, (std::set<int> {36, 70})) << round;
    }
    // Pads the library names itself are its own: their notes count.
    testsupport::writeFile(library.path() + "/instrumentgroups",
                           "Product \"Test Kit\"\n"
                           "name \"One Shot Pad\" {\n note 1\n}\n"
                           "name \"Kick\" {\n note 36\n}\n");
    KitPieceCatalogue fresh;
    fresh.load({{"Test Kit", library.path()}});
    asked.clear();
    EXPECT_FALSE(fresh.check("Test Kit", kitIndexOfNote).fits);
    EXPECT_EQ(asked, (std::set<int> {1}));
}

TEST(KitPieceCatalogue, OnlyNotesOutsideNoMatchAndAboveZeroMustHaveAPiece)
{
    testsupport::TempDir library;
    testsupport::writeFile(library.path() + "/instrumentgroups",
                           "Product \"Test Kit\"\n"
                           "name \"(nomatch)\" {\n note 0\n note 99\n}\n"
                           "name \"Kick\" {\n note 0\n note 36\n}\n"
                           "name \"Toms\" {\n name \"Tom 1\" {\n  note 48\n }\n}\n");
    std::set<int> asked;
    std::set<int> playable {36, 48};
    auto kitIndexOfNote = [&](int note) {
        asked.insert(note);
        return playable.count(note) ? 1 : -1;
    };
    KitPieceCatalogue catalogue;
    catalogue.load({{"Test Kit", library.path()}});
    EXPECT_TRUE(catalogue.check("Test Kit", kitIndexOfNote).fits);
    EXPECT_EQ(asked, (std::set<int> {36, 48}));   // neither 0 nor the "(nomatch)" notes
    // A child's note that no piece plays fails the check, and the tracks lose the vendor.
    playable.erase(48);
    const auto failed = catalogue.check("Test Kit", kitIndexOfNote);
    EXPECT_FALSE(failed.fits);
    EXPECT_FALSE(failed.noCatalogue);
    EXPECT_EQ(failed.vendor, nullptr);
}

TEST(KitPieceCatalogue, AnEmptyCatalogueFailsWithoutAVendorToHandOut)
{
    KitPieceCatalogue catalogue;
    const auto unloaded = catalogue.check("Test Kit", everyNotePlays);
    EXPECT_FALSE(unloaded.fits);
    EXPECT_TRUE(unloaded.noCatalogue);
    // A catalogue without vendors: index 0 names nothing and is never dereferenced.
    catalogue.load({}, "no_such_list");
    ASSERT_TRUE(catalogue.isLoaded());
    EXPECT_EQ(catalogue.getProvider()->getVendor(0), nullptr);
    const auto empty = catalogue.check("Test Kit", everyNotePlays);
    EXPECT_FALSE(empty.fits);
    EXPECT_TRUE(empty.noCatalogue);
    EXPECT_EQ(empty.vendor, nullptr);
}

}  // namespace
