// What the main editor's tests share: the colour a skin image is drawn in
// by the skin generator, an instrument entry that builds the instrument
// with a chosen editor class, a background picture in three zones, and the
// button of a modal page that answers with a tag.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "platform/vst2/AudioEffect.h"
#include "plugin/Mrv2Editor.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "tests/support/TestSupport.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace maineditortest {

using editortest::skinColour;

// The plug-in entry with the editor factory in force only while the
// instrument is made.
template <Mrv2Editor* (*Factory)(Zod2Idiz*)>
AEffect* entryWithEditor(audioMasterCallback host)
{
    setEditorFactory(Factory);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

// The control of a modal page (the editor's modal view) that answers with
// tag; null when it has none.
inline VSTGUI::CControl* modalControl(VSTGUI::CView* page, int32_t tag)
{
    auto* box = dynamic_cast<VSTGUI::CViewContainer*>(page);
    for (int32_t i = 0; box && i < box->getNbViews(); ++i)
        if (auto* control = dynamic_cast<VSTGUI::CControl*>(box->getView(i)); control && control->getTag() == tag)
            return control;
    return nullptr;
}

// What the window shows on the drums page around the content: the page
// tabs with the drums tab lit, the follow-host button at (500, 605), loop,
// stop, play and record at rest, and the main menu button.
inline std::vector<VSTGUI::Headless::PixelExpect> drumsPageFrameProbes(int tolerance)
{
    return {
        {205 + 46, 9 + 18, skinColour("drums_tab.png", 1), tolerance, "drums tab lit"},
        {300 + 46, 9 + 18, skinColour("browser_tab.png", 0), tolerance, "browser tab"},
        {395 + 46, 9 + 18, skinColour("search_tab.png", 0), tolerance, "search tab"},
        {490 + 46, 9 + 18, skinColour("mixer_tab.png", 0), tolerance, "mixer tab"},
        {500 + 25, 605 + 21, skinColour("btn_follow_host.png", 1), tolerance, "follow host at (500, 605)"},
        {233 + 4, 603 + 12, skinColour("loop_button.png", 0), tolerance, "loop"},
        {271 + 4, 603 + 12, skinColour("stop_button.png", 0), tolerance, "stop"},
        {309 + 4, 603 + 12, skinColour("play_button.png", 0), tolerance, "play"},
        {347 + 45, 603 + 40, skinColour("record_button.png", 0), tolerance, "record"},
        {839 + 27, 15 + 9, skinColour("menu_button.png", 0), tolerance, "main menu"},
    };
}

// The colour-coded skin's colour of the browser page's nine-part picture
// ("browser_bg2.png", borders 100, 100, 200, 100 px) at a frame point:
// its part there, parts counted row by row from the top left.
inline VSTGUI::CColor browserPageColour(const VSTGUI::CRect& page, int x, int y)
{
    const int localX = x - int(page.left);
    const int localY = y - int(page.top);
    const int column = localX < 100 ? 0 : localX >= int(page.getWidth()) - 200 ? 2 : 1;
    const int row = localY < 100 ? 0 : localY >= int(page.getHeight()) - 100 ? 2 : 1;
    return skinColour("browser_bg2.png", row * 3 + column);
}

// The colours of writeZonedBackground's zones.
inline const VSTGUI::CColor kZoneShown {40, 40, 120, 255};     // right of column 101, below row 29
inline const VSTGUI::CColor kZoneLeft {200, 40, 120, 255};     // the left 101 columns
inline const VSTGUI::CColor kZoneTop {40, 200, 120, 255};      // the top 29 rows

// A PNG of width x height (written by python, not by our drawing code) whose
// left 101 columns and top 29 rows differ, so the part a view shows gives
// away its offset.
inline void writeZonedBackground(const std::string& path, int width, int height)
{
    ASSERT_TRUE(testsupport::writePngByPython(path, width, height, false,
                                              "(200 if x<101 else 40, 200 if y<29 else 40, 120)"));
}

}  // namespace maineditortest
