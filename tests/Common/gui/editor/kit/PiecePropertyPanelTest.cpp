// The properties panel's drum source list and mapping panel over a scripted
// host: the library menu without the percussion library, the rows of the
// previewed library, the previous and next buttons acting on the release and
// stopping at the ends, a library change that finds no drum taking the
// first, the rows of the mapping panel with their tooltips, and a flash of a
// scrolled-out row lighting the glow.
#include <gtest/gtest.h>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/TextButtons.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/CPict.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "tests/Common/gui/editor/kit/QuietPanelHost.h"
#include "gui/widgets/StretchableRect.h"

namespace {

using namespace VSTGUI;

class ScriptedHost : public paneltest::QuietPanelHost
{
public:
    std::vector<std::string> libraryNames() override { return {"Kit", "Percussion", "Vintage"}; }
    int32_t percussionLibrary() override { return 1; }
    int32_t selectedLibrary() override { return 0; }
    int32_t kitPositionCount() override { return 4; }
    std::optional<std::vector<DrumOffer>> libraryDrums(int32_t library) override
    {
        if (library == 0)
            return std::vector<DrumOffer> {{"Kick", std::nullopt, "Kick", {"Beater"}},
                                           {"Snare", std::nullopt, "Snare", {"Sticks", "Brushes"}},
                                           {"Snare B", std::nullopt, "Snare", {"Hot Rods"}}};
        if (library == 2)
            return std::vector<DrumOffer> {{"Bongo", std::nullopt, "Bongo", {"Hands"}}};
        return std::nullopt;
    }
    SlotChoice pieceSlot(int32_t) override { return {}; }
    SlotChoice previewSlot() override { return preview; }
    int32_t positionVariant(int32_t) override { return 0; }
    std::string playingDrumText(int32_t) override { return "Snare"; }
    bool setPreviewDrum(int32_t, int32_t library, int32_t drum) override
    {
        previews.push_back({library, drum});
        preview = SlotChoice {library < 0 ? 0 : library, drum, 0};
        return true;
    }
    void setPreviewSlotVariant(int32_t variant) override { preview.variant = variant; }
    void applyPreviewVariant(bool, int32_t variant, bool) override
    {
        preview.variant = variant;
        variants.push_back(variant);
    }
    std::vector<MappingCandidate> mappingCandidates(int32_t) override { return candidates; }

    SlotChoice preview;
    std::vector<std::pair<int32_t, int32_t>> previews;
    std::vector<int32_t> variants;
    std::vector<MappingCandidate> candidates;
};

class Panel : public ::testing::Test
{
protected:
    Panel()
    {
        panel.setPieceIndex(1);
        panel.setPieceGroupName("Snare");
        panel.pieceGroups().readString("Snare\nKick\n");
        panel.loadPieceSource();
    }
    std::vector<std::string> rowTexts() const
    {
        std::vector<std::string> texts;
        for (const DrumRow& row : panel.drumRows())
            texts.push_back((row.header ? "#" : "") + row.text);
        return texts;
    }
    void press(int32_t tag, float value)
    {
        CKickButton button(CRect(0, 0, 10, 10), nullptr, tag, nullptr);
        button.setValue(value);
        panel.valueChanged(&button);
    }
    int32_t currentRow() const
    {
        LSEntry* current = panel.getDrumList()->getCurrent();
        return current ? current->getIndex() : -1;
    }

    Headless::Backend backend;
    BitmapCache images;
    ScriptedHost host;
    PiecePropertyView panel {nullptr, &host, nullptr, images};
};

TEST_F(Panel, TheLibraryMenuLeavesThePercussionLibraryOutAndTheListShowsTheCompatibleDrums)
{
    CIdMenu* menu = panel.getLibraryMenu();
    ASSERT_EQ(menu->getNbIds(), 2);
    EXPECT_EQ(menu->getId(0), 0);
    EXPECT_EQ(menu->getId(1), 2);
    EXPECT_EQ(rowTexts(), std::vector<std::string>({"None", "#Snare", "Sticks", "Brushes", "#Snare B", "Hot Rods"}));
    // The preview holds the piece's own drum and variant: that row is chosen and titles the panel.
    EXPECT_EQ(currentRow(), 2);
    EXPECT_STREQ(panel.getTitleLine(0)->getText(), "Sticks");
}

TEST_F(Panel, ThePreviousAndNextButtonsActOnTheReleasePassHeadersAndStopAtTheEnds)
{
    press(PiecePropertyView::kTagNextDrum, 1.f);
    EXPECT_TRUE(host.variants.empty());
    press(PiecePropertyView::kTagNextDrum, 0.f);
    EXPECT_EQ(currentRow(), 3);
    press(PiecePropertyView::kTagNextDrum, 0.f);   // over the "Snare B" header
    EXPECT_EQ(currentRow(), 5);
    EXPECT_EQ(host.previews.back(), std::make_pair(0, 2));   // the other drum went into the preview
    const size_t auditions = host.variants.size();
    press(PiecePropertyView::kTagNextDrum, 0.f);   // past the end: nothing
    EXPECT_EQ(currentRow(), 5);
    EXPECT_EQ(host.variants.size(), auditions);
}

TEST_F(Panel, ALibraryWithoutTheDrumOrAFittingOneGivesItsFirstDrum)
{
    host.previews.clear();
    panel.getLibraryMenu()->setCurrentById(2);
    panel.libraryChanged();
    ASSERT_FALSE(host.previews.empty());
    EXPECT_EQ(host.previews.front(), std::make_pair(2, 0));
}

TEST_F(Panel, MappingRowsCarryTheirTextsAsTooltipsAndAScrolledOutRowLightsTheGlow)
{
    for (int32_t i = 0; i < 20; ++i) {
        MappingCandidate c;
        c.articulation = i;
        c.padNote = 30 + i;
        c.sound = MappingSound {"Pad " + std::to_string(i), 30 + i, true};
        c.rowName = "Art " + std::to_string(i);
        c.notes = {30 + i};
        c.columnNote = 30 + i;
        host.candidates.push_back(c);
    }
    panel.showMapping(true, false);
    ASSERT_EQ(panel.mappingRowTexts().size(), 20u);
    EXPECT_EQ(panel.mappingRowTexts()[2], "Art 2, note G#0");   // key names until the key button is on
    EXPECT_EQ(panel.getRowNameButtons()[2]->getTooltipText(), panel.mappingRowTexts()[2]);
    // Row 19 lies below the visible part: the downward glow lights, the bar stays dark.
    panel.flashArticulationRow(19);
    EXPECT_EQ(panel.getGlow(false)->getAlphaValue(), 1.f);
    EXPECT_EQ(panel.getHighlight()->getAlphaValue(), 0.f);
    // Scrolled down, row 0 lies above: the upward glow.
    panel.getMappingScroll()->setScrollOffset(CPoint(0, 10000));   // as far as it goes
    panel.flashArticulationRow(0);
    EXPECT_EQ(panel.getGlow(true)->getAlphaValue(), 1.f);
    // A visible row moves the bar.
    panel.flashArticulationRow(19);
    EXPECT_EQ(panel.getHighlight()->getAlphaValue(), 1.f);
    EXPECT_EQ(panel.getHighlight()->getViewSize().top, 17 * 19);
}

}  // namespace
