// The preset panel's lists under drag and drop: bank and preset files from
// the desktop, rows dragged within a list, and the mark of where a drop
// lands, read back from the list's pixels.
#include "tests/effects/plugin/product/PresetPanelFixture.h"

#include <gtest/gtest.h>

namespace testproduct {
namespace {

constexpr int kRow = 22;   // the lists' row height, pixels
const juce::Colour kYellow(0xffffff00);

using Source = juce::DragAndDropTarget::SourceDetails;

juce::StringArray paths(std::initializer_list<juce::File> files)
{
    juce::StringArray list;
    for (const auto& file : files)
        list.add(file.getFullPathName());
    return list;
}

// The rows of the list's picture (by y) that hold the drop colour.
std::vector<int> markedRows(juce::Component& list)
{
    const juce::Image image = list.createComponentSnapshot(list.getLocalBounds(), true, 1.0f);
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(list.getWidth() / 2, y) == kYellow)
            rows.push_back(y);
    return rows;
}

TEST_F(PresetPanelTest, FileDragsAreTakenByExtension)
{
    auto& p = open();
    auto& banks = p.getBankList();
    auto& presets = p.getPresetList();
    ASSERT_TRUE(presets.hasFixedSlots());
    const struct
    {
        juce::StringArray files;
        bool bankList;
        bool presetList;
    } cases[] = {
        {{}, false, false},
        {{"/a/one.sxb", "/a/two.SXB"}, true, false},
        {{"/a/one.sxp"}, true, true},
        {{"/a/one.sxp", "/a/two.sxp"}, true, false},   // the preset list has fixed slots
        {{"/a/one.sxb", "/a/two.sxp"}, false, false},
        {{"/a/one.xml"}, false, false},
        {{"/a/noextension"}, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(banks.isInterestedInFileDrag(c.files), c.bankList) << c.files.joinIntoString(",");
        EXPECT_EQ(presets.isInterestedInFileDrag(c.files), c.presetList) << c.files.joinIntoString(",");
    }
    EXPECT_TRUE(banks.isInterestedInDragSource(Source({}, &banks, {})));
    EXPECT_FALSE(banks.isInterestedInDragSource(Source({}, &presets, {})));
}

TEST_F(PresetPanelTest, BankFilesDroppedBetweenBanksArriveThereInFileOrder)
{
    auto& p = open();
    manager->renameBank(2, "Third", false);
    manager->renameBank(3, "Fourth", false);
    const juce::File third = writeBankFile(2, "third.sxb");
    const juce::File fourth = writeBankFile(3, "fourth.sxb");
    const juce::File broken = scratch("broken.sxb");
    broken.replaceWithText("<bank name=\"x\"");

    // Below the middle of the first row: between the first and second bank.
    p.getBankList().filesDropped(paths({third, broken, fourth}), 10, kRow / 2 + 2);
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 1", "Third", "Fourth", "Bank 2", "Third", "Fourth"));
    EXPECT_EQ(p.asked, std::vector<std::string>{"message Invalid bank: broken.sxb does not contain a valid bank for "
                                                "this product"});
    EXPECT_EQ(p.getBankList().getDropIndex(), -1);
    EXPECT_EQ(presetNames(1)[1], "b2p1");
}

TEST_F(PresetPanelTest, DraggedBanksMoveToTheGapBelowTheirTarget)
{
    auto& p = open();
    auto& banks = p.getBankList();
    // Onto the upper half of its own row: nothing moves.
    banks.itemDropped(Source(0, &banks, {10, 5}));
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 1", "Bank 2", "Bank 3", "Bank 4"));
    // Below the middle of the third row: the gap after it.
    banks.itemDropped(Source(0, &banks, {10, 2 * kRow + 15}));
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 2", "Bank 3", "Bank 1", "Bank 4"));
    // Below the last row: the end.
    banks.itemDropped(Source(1, &banks, {10, 150}));
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 2", "Bank 1", "Bank 4", "Bank 3"));
    // Presets reorder the same way in their bank.
    banks.selectRow(0);
    auto& presets = p.getPresetList();
    presets.itemDropped(Source(0, &presets, {10, 3 * kRow + 15}));
    EXPECT_EQ(presetNames(0), juce::StringArray("b1p1", "-", "-", "b1p0", "-", "-", "-", "-"));
}

TEST_F(PresetPanelTest, TheDropMarkFollowsTheDragAndLeavesWithIt)
{
    auto& p = open();
    auto& banks = p.getBankList();
    banks.itemDragMove(Source(0, &banks, {10, kRow + 15}));
    EXPECT_EQ(banks.getDropIndex(), 2);
    // A bar 3 pixels high from one pixel above the third row.
    EXPECT_EQ(markedRows(banks), (std::vector<int>{2 * kRow - 1, 2 * kRow, 2 * kRow + 1}));
    banks.itemDragMove(Source(0, &banks, {10, 150}));
    EXPECT_EQ(banks.getDropIndex(), 4);
    EXPECT_EQ(markedRows(banks), (std::vector<int>{4 * kRow - 1, 4 * kRow, 4 * kRow + 1}));
    banks.itemDragExit(Source(0, &banks, {}));
    EXPECT_EQ(banks.getDropIndex(), -1);
    EXPECT_TRUE(markedRows(banks).empty());

    // A preset file over a fixed-slot list frames the slot under the mouse.
    p.getBankList().selectRow(0);
    auto& presets = p.getPresetList();
    const juce::StringArray file{"/a/one.sxp"};
    presets.fileDragMove(file, 10, 3 * kRow + 15);
    EXPECT_EQ(presets.getDropIndex(), 3);
    EXPECT_EQ(markedRows(presets), (std::vector<int>{3 * kRow, 4 * kRow - 1}));
    presets.fileDragExit(file);
    EXPECT_TRUE(markedRows(presets).empty());
}

TEST_F(PresetPanelTest, APresetFileDroppedOnAFilledSlotAsksBeforeReplacingIt)
{
    auto& p = open();
    p.getBankList().selectRow(1);
    const juce::File file = writePresetFile(3, 0, "other.sxp");
    auto& presets = p.getPresetList();
    p.answers = {false, true};
    presets.filesDropped(paths({file}), 10, 1 * kRow + 5);
    EXPECT_EQ(p.asked, std::vector<std::string>{"question Overwrite preset: The preset will be overwritten. "
                                                "Continue? [Yes/No]"});
    EXPECT_EQ(presetNames(1)[1], "b1p1");
    presets.filesDropped(paths({file}), 10, 1 * kRow + 5);
    EXPECT_EQ(presetNames(1)[1], "b3p0");
    // An empty slot takes it unasked; a file that is no preset is reported.
    p.asked.clear();
    presets.filesDropped(paths({file}), 10, 4 * kRow + 5);
    EXPECT_EQ(presetNames(1)[4], "b3p0");
    const juce::File notAPreset = writeBankFile(0, "bank.sxp");
    presets.filesDropped(paths({notAPreset}), 10, 5 * kRow + 5);
    EXPECT_EQ(p.asked, std::vector<std::string>{"message Invalid preset: bank.sxp does not contain a valid preset "
                                                "for this product"});
    EXPECT_TRUE(manager->isPresetSlotEmpty(1, 5));
}

TEST_F(PresetPanelTest, PresetFilesDroppedOnTheBankListMakeANewBank)
{
    auto& p = open();
    const juce::File a = writePresetFile(0, 0, "a.sxp");
    const juce::File b = writePresetFile(1, 1, "b.sxp");
    const juce::File c = writePresetFile(2, 0, "c.sxp");
    const juce::File bad = scratch("bad.sxp");
    bad.replaceWithText("not xml");

    p.getBankList().filesDropped(paths({a, b, c}), 10, 150);
    ASSERT_EQ(bankNames().size(), 5);
    EXPECT_EQ(bankNames()[4], "New bank");
    EXPECT_EQ(presetNames(4), juce::StringArray("b0p0", "b1p1", "b2p0", "-", "-", "-", "-", "-"));
    EXPECT_TRUE(p.asked.empty()) << "no name is asked";

    // After an invalid file the next one takes its slot, or the rest is dropped.
    p.answers = {true};
    p.getBankList().filesDropped(paths({a, bad, c}), 10, 5);
    EXPECT_EQ(bankNames()[0], "New bank");
    EXPECT_EQ(presetNames(0), juce::StringArray("b0p0", "b2p0", "-", "-", "-", "-", "-", "-"));
    EXPECT_EQ(p.asked, std::vector<std::string>{"question Invalid preset: \"" + bad.getFullPathName().toStdString()
                                                + "\"\ndoes not contain a valid preset for this product and will be "
                                                  "skipped [Continue with next file/Abort]"});
    p.answers = {false};
    p.getBankList().filesDropped(paths({bad, a}), 10, 5);
    EXPECT_EQ(presetNames(0), juce::StringArray("-", "-", "-", "-", "-", "-", "-", "-"));

    // More files than slots: the slots are filled, the rest left out.
    juce::StringArray nine;
    for (int i = 0; i < 9; ++i)
        nine.add(a.getFullPathName());
    p.getBankList().filesDropped(nine, 10, 5);
    EXPECT_EQ(manager->getNumPresets(0), 8);
    EXPECT_FALSE(manager->isPresetSlotEmpty(0, 7));
}

TEST_F(PresetPanelTest, WithoutFixedSlotsDroppedPresetFilesAreInsertedAtTheMark)
{
    start(0);
    auto& p = open();
    auto& presets = p.getPresetList();
    ASSERT_FALSE(presets.hasFixedSlots());
    p.getBankList().selectRow(1);
    ASSERT_EQ(presetNames(1), juce::StringArray("b1p0", "b1p1"));
    const juce::File a = writePresetFile(0, 0, "a.sxp");
    const juce::File c = writePresetFile(2, 1, "c.sxp");
    const juce::File bad = scratch("bad.sxp");
    bad.replaceWithText("<preset/>");

    EXPECT_TRUE(presets.isInterestedInFileDrag(paths({a, c})));
    // Between the two presets a bar marks the gap, not a slot.
    presets.fileDragMove(paths({a, c}), 10, kRow / 2 + 4);
    EXPECT_EQ(presets.getDropIndex(), 1);
    EXPECT_EQ(markedRows(presets), (std::vector<int>{kRow - 1, kRow, kRow + 1}));
    presets.filesDropped(paths({a, bad, c}), 10, kRow / 2 + 4);
    EXPECT_EQ(presetNames(1), juce::StringArray("b1p0", "b0p0", "b2p1", "b1p1"));
    EXPECT_EQ(presets.getModel()->getNumRows(), 4) << "the list shows the inserted presets";
    EXPECT_EQ(p.asked, std::vector<std::string>{"message Invalid preset: bad.sxp does not contain a valid preset "
                                                "for this product"});
    // Below the last row: after the last preset.
    presets.filesDropped(paths({a}), 10, 150);
    EXPECT_EQ(presetNames(1)[4], "b0p0");

    // The bank list takes any number of preset files into a new bank.
    p.getBankList().filesDropped(paths({c, a, c}), 10, 150);
    EXPECT_EQ(bankNames()[4], "New bank");
    EXPECT_EQ(presetNames(4), juce::StringArray("b2p1", "b0p0", "b2p1"));
}

}  // namespace
}  // namespace testproduct
