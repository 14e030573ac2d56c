// The picture both backends draw: the filter columns and the result list of
// a small fixture in a 900 x 420 frame, and the probes that check it (every
// skin frame and nine-part piece has its own test colour).
#pragma once

#include <string>
#include <vector>

#include "tests/Common/gui/browser/BrowserFixture.h"
#include "gui/browser/BrowserTheme.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "tests/Common/gui/widgets/SkinColours.h"

namespace browsertest {

// The area the scene is laid out for. The filter columns take x 0 to 500 and y 0 to 190, the
// result list takes the full width from y 200 down. Several probe points in buildBrowserScene are
// fixed numbers in this space, so another size means moving them too.
inline const CRect kSceneSize(0, 0, 900, 420);

// Fills the provider, puts both browsers on the frame and returns the probes to check once the
// frame is drawn. The provider must hold no columns or rows beforehand, because the selection and
// the cell rectangles address them by fixed index.
inline std::vector<Headless::PixelExpect> buildBrowserScene(CFrame* frame, ModelProvider& provider,
                                                            FakePanel& panel, SQLiteDataBrowserHelper& helper)
{
    provider.addFilterColumn(kFilterLibrary, "Library", {"Alpha Grooves", "Avenue Beats", "Blue Session"});
    FilterColumn& type =
        provider.addFilterColumn(kFilterTagGroup, "Type", {"Beat", "Fill", "Straight", "Swing", "Soft Hits"});
    provider.addFilterColumn(kFilterSign, "Sign", {"4/4", "3/4", "6/8"});
    // Entries 0 and 2 are Beat and Straight; the cell rectangles below look them up again as rows
    // 0 and 2 of column 1.
    type.entries[0]->selected = true;
    type.entries[2]->excluded = true;
    panel.filterWidth = 500;
    auto* filters = new ColumnBrowser(CRect(0, 0, 500, 190), frame, &helper, 648, 8);
    frame->addView(filters);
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
    // The id is read back from the row selected above, so that index and id name the same result.
    provider.setSelectedEntityId(provider.rows()[1].entityId);
    panel.resultWidth = 900;
    auto* results = new FadrelDataBrowser(CRect(0, 200, 900, 420), frame, &helper, 908, 8);
    frame->addView(results);
    panel.results = results;
    helper.headerMouseUp(CPoint(), kLButton, 8, results);   // sorted by Tempo, the last column
    results->layout();

    const CRect beat = filters->getCellRect(0, 1);
    const CRect straight = filters->getCellRect(2, 1);
    // Result cells are measured from the top of their view, which lies at y 200, so they are
    // shifted down by 200 to reach frame coordinates. The filter view starts at y 0 and needs no
    // shift.
    CRect selectedName = results->getCellRect(1, 2);
    selectedName.offset(0, 200);
    CRect plainName = results->getCellRect(3, 2);
    plainName.offset(0, 200);
    CRect tempoHeader = results->getCellRect(0, 8);
    return {
        {260, 10, skinColour("column_header_bg.png", 0), 1, "filter header"},
        {433, 16, skinColour("filterCountButt.png", 0), 1, "count badge of Type"},
        {beat.right - 30, beat.bottom - 3, skinColour("tag_marker.png", 4), 1, "selected tag"},
        {straight.right - 30, straight.bottom - 3, skinColour("anti_tag_marker.png", 4), 1, "excluded tag"},
        {straight.right - 30, straight.top, skinColour("tag_separator.png", 4), 1, "separator above Straight"},
        {beat.right - 30, beat.top, browsertheme::kListBackground, 1, "first tag right below the header"},
        {selectedName.right - 4, (selectedName.top + selectedName.bottom) / 2,
         skinColour("selected_search_row_middle.png", 0), 1, "selected row"},
        {plainName.right - 4, (plainName.top + plainName.bottom) / 2, browsertheme::kListBackground, 1, "plain row"},
        {tempoHeader.left + 60, 200 + 18, skinColour("column_header_bg_selected.png", 0), 1, "sorted header"},
    };
}

}  // namespace browsertest
