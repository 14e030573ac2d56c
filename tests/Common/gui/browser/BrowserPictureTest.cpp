// The filter columns and the result list drawn by the headless backend from
// a small fixture, probed at known places for the skin's test colours (every
// frame and nine-part piece has its own colour).
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "BrowserTheme.h"
#include "HeadlessFrame.h"
#include "PixelProbes.h"
#include "SkinColours.h"

using namespace VSTGUI;
using namespace browsertest;

namespace {

using BrowserPictureTest = HelperTest;

}  // namespace

TEST_F(BrowserPictureTest, FilterColumnsAndResultsShowTheirMarks)
{
    auto* big = new CFrame(CRect(0, 0, 900, 420), nullptr, nullptr);
    big->setBackgroundColor(kBlackCColor);
    Headless::HeadlessFrame* picture = Headless::Backend::of(big);

    provider.addFilterColumn(kFilterLibrary, "Library", {"Alpha Grooves", "Avenue Beats", "Blue Session"});
    FilterColumn& type = provider.addFilterColumn(kFilterTagGroup, "Type", {"Beat", "Fill", "Straight", "Swing",
                                                                            "Soft Hits"});
    provider.addFilterColumn(kFilterSign, "Sign", {"4/4", "3/4", "6/8"});
    type.entries[0]->selected = true;
    type.entries[2]->excluded = true;
    panel.filterWidth = 500;
    auto* filters = new ColumnBrowser(CRect(0, 0, 500, 190), big, &helper, 648, 8);
    big->addView(filters);
    panel.filters = filters;

    const char* names[] = {"rock#verse a", "funk groove", "shuffle fill", "waltz", "blues ending"};
    const char* tempos[] = {"120", "96", "132", "88", "70"};
    for (int i = 0; i < 5; ++i)
    {
        MidiEntityInfo& row = provider.addResult(names[i]);
        row.tempo = tempos[i];
        row.timeSigName = i == 3 ? "3/4" : "4/4";
        row.length = "16";
        row.headerName = "family " + std::to_string(i);
        row.powerHandName = "Hi-Hat";
        row.normalizedIntensity = 0.2 * (i + 1);
        row.favorite = i == 1 ? "1" : "0";
    }
    provider.setSelectedRow(1);
    provider.setSelectedEntityId(provider.rows()[1].entityId);
    panel.resultWidth = 900;
    auto* results = new FadrelDataBrowser(CRect(0, 200, 900, 420), big, &helper, 908, 8);
    big->addView(results);
    panel.results = results;
    helper.headerMouseUp(CPoint(), kLButton, 8, results);   // sort by Tempo (position 8)
    results->layout();

    const CRect typeHeader(160, 0, 440, 21);
    const CRect beat = filters->getCellRect(0, 1);
    const CRect straight = filters->getCellRect(2, 1);
    CRect selectedName = results->getCellRect(1, 2);
    selectedName.offset(0, 200);
    CRect plainName = results->getCellRect(3, 2);
    plainName.offset(0, 200);
    const int middleOfFifth = (selectedName.top + selectedName.bottom) / 2;
    const std::vector<Headless::PixelExpect> probes {
        {260, 10, skinColour("column_header_bg.png", 0), 1, "filter header"},
        {typeHeader.right - 7, 16, skinColour("filterCountButt.png", 0), 1, "count badge of Type"},
        {beat.right - 30, beat.bottom - 3, skinColour("tag_marker.png", 4), 1, "selected tag"},
        {straight.right - 30, straight.bottom - 3, skinColour("anti_tag_marker.png", 4), 1, "excluded tag"},
        {straight.right - 30, straight.top, skinColour("tag_separator.png", 4), 1, "separator above Straight"},
        {beat.right - 30, beat.top, browsertheme::kListBackground, 1, "no separator above the first tag"},
        {selectedName.right - 4, middleOfFifth, skinColour("selected_search_row_middle.png", 0), 1, "selected row"},
        {plainName.right - 4, (plainName.top + plainName.bottom) / 2, browsertheme::kListBackground, 1, "plain row"},
    };
    const Headless::ProbeReport report = picture->probe(probes, "browser columns");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    Headless::keepIfAsked(*picture->render(), "browser-columns");
    big->forget();
}
