// A tapped rhythm search as a user sees it, through a real X server: the
// instrument on a test kit and a generated groove library, its editor opened
// by the test host with effEditOpen in a top-level window on a private Xvfb,
// the search page with the groove browser panel, a click on the panel's
// Knockseek button, notes the host sends while the tap loop plays, "Stop
// Knockseek", and the screenshot of the window: the tapped pattern's
// notes in the drop zone where its beats fall, and the results ranked by the
// rhythm search with the "Matching" column.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "plugin/ProductFolders.h"
#include "kit/KitPieceProvider.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "midi/MidiContainer.h"
#include "gui/song/MidiDrumRect.h"
#include "midi/MidiLoop.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorDatabase.h"
#include "foundation/PathUtil.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "tests/Common/gui/editor/main/TapTake.h"
#include "provider/SQLMidiDataProvider.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "tests/platform/vstgui/x11/XServer.h"
#include "plugin/Zod2Idiz.h"

void useStateDatabase();

namespace {

using namespace VSTGUI;

CRect rectInFrame(const CView* view)
{
    CRect r = view->getViewSize();
    CPoint corner = r.getTopLeft();
    view->localToFrame(corner);
    return CRect(corner.x, corner.y, corner.x + r.getWidth(), corner.y + r.getHeight());
}

// A click of the first button at the centre of the rectangle (window pixels),
// through the X server.
bool clickAt(const CRect& r)
{
    return xtest::xdotool({"mousemove", "--sync", std::to_string(int(r.getCenter().x)),
                           std::to_string(int(r.getCenter().y))}) &&
           xtest::xdotool({"click", "1"});
}

// A bar's hits: 32nd-note positions (0-31) and the notes played there.
using Hits = std::vector<std::pair<int, int>>;

// Gives a groove of the database the hit patterns of one 4/4 bar in both of
// its bars, written by sqlite3: per kit piece of the mapping the positions
// of the notes it holds, the bar's first 32nd the highest of 32 bits, and
// their count; the lead group is the kick's.
void writeBarRhythm(const std::string& database, const std::string& entity, const PieceVendor& mapping,
                    const Hits& hits, int leadGroup)
{
    constexpr int kGroups = 26;
    std::string sql = "UPDATE MIDINOW_MAT SET Length=32, LeadIx=" + std::to_string(leadGroup);
    int64_t leadPattern = 0;
    for (int g = 0; g < kGroups; ++g) {
        int64_t pattern = 0;
        const PieceParser* piece = size_t(g) < mapping.pieceCount() ? mapping.getPiece(g) : nullptr;
        for (const auto& [position, note] : hits)
            if (piece != nullptr && piece->containsNote(note, false))
                pattern |= int64_t(1) << (31 - position);
        const int count = __builtin_popcountll(uint64_t(pattern));
        if (g == leadGroup)
            leadPattern = pattern;
        for (const char* bar : {"first", "sec"})
            sql += std::string(",") + bar + "Count" + std::to_string(g) + "=" + std::to_string(count) + "," + bar +
                   "Patt" + std::to_string(g) + "=" + std::to_string(pattern);
    }
    const std::string lead = std::to_string(__builtin_popcountll(uint64_t(leadPattern)));
    sql += ",firstPHCount=" + lead + ",secPHCount=" + lead + ",firstPHPatt=" + std::to_string(leadPattern) +
           ",secPHPatt=" + std::to_string(leadPattern) + " WHERE EntID=" + entity + ";";
    ASSERT_EQ(editortest::sqliteAnswer(database, sql), "");
}

class TappedSearchWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.ok()) << xvfb.error();
        editortest::usePrivateRuntimeFolder(runtime);
        Mrv2MainEditor::setDatabaseFactory(nullptr);   // the real groove database provider
        x11 = X11::Backend::acquire();
    }
    void TearDown() override
    {
        editortest::GrooveFolders folders;
        if (host.effect() != nullptr)
            folders.midiLibrary = instrument()->getMidiLibraryPath();
        if (host.editorOpen())
            host.closeEditor();
        host.unload();
        editortest::removeGeneratedCoreLibrary(folders);
        editortest::forgetInstalledKit();
        useStateDatabase();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    SQLMidiDataProvider* provider() const { return editor()->getDatabase()->provider(); }
    template <class Condition>
    bool runUntil(Condition condition)
    {
        for (int i = 0; i < 500 && !condition(); ++i)
            host.runEditor(testhost::TestHost::kEditorIdleMs);
        return condition();
    }
    bool reload()
    {
        host.unload();
        return host.loadEntry(editortest::mainEditorEntry) && host.start();
    }

    xtest::Xvfb xvfb {1280, 800};
    testsupport::TempDir runtime;
    testsupport::TempDir kit;
    testsupport::TempDir shots;
    std::shared_ptr<X11::Backend> x11;
    testhost::TestHost host;
};

}  // namespace

TEST_F(TappedSearchWindow, HostNotesTappedInTheWindowShowInTheDropZoneAndRankTheResults)
{
    // The kit (so that the instrument takes host notes), then the groove
    // library below its folder, which the next instrument's reader opens.
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_TRUE(testkit::installAddOnLibrary(kit.path(), testkit::KitSpec {}, "MVX2_TapKit", "Tap Kit"));
    // Its kit-piece layout, from which the song (and the drop zone) name
    // the notes.
    testsupport::writeFile(kit.path() + "/MVX2_TapKit/instrumentgroups",
                           "Product \"MVX2_TapKit\"\n"
                           "name \"(nomatch)\" {\n  prio 10\n  note 0\n}\n"
                           "name \"Kick\" {\n  prio 1\n  note 36\n}\n"
                           "name \"Snare\" {\n  prio 1\n  note 38\n}\n");
    ASSERT_TRUE(reload()) << host.error();
    editortest::installGeneratedCoreLibrary(instrument()->getMidiLibraryPath());
    // Three 4/4 grooves of the library play the rhythm the host will tap
    // (kick on 1&, 3&, snare on 2& and 4, where the recorder's clean-up puts
    // the host's last note, a 16th later), and with that snare a 32nd and a
    // 16th late.
    const std::string database = appendPathComponent(
        ProductFolders::writeableComPath(), std::string("Database/") + SQLMidiDataProvider::kCoreLibraryFolder + "/midiDB");
    std::vector<std::string> chosen;
    {
        std::istringstream ids(
            editortest::sqliteAnswer(database, "SELECT EntID FROM MIDINOW_MAT WHERE Length=32 "
                                               "ORDER BY EntID LIMIT 3;"));
        for (std::string id; std::getline(ids, id);)
            chosen.push_back(id);
    }
    ASSERT_EQ(chosen.size(), 3u);
    KitPieceProvider catalogue;
    ASSERT_TRUE(catalogue.readVendorList());
    const PieceVendor& mapping = *catalogue.getVendor(0);
    const int kickGroup = mapping.indexOfPieceByNote(36);
    ASSERT_GE(kickGroup, 0);
    const Hits tapped {{4, 36}, {12, 38}, {20, 36}, {24, 38}};
    writeBarRhythm(database, chosen[0], mapping, tapped, kickGroup);
    writeBarRhythm(database, chosen[1], mapping, {{4, 36}, {12, 38}, {20, 36}, {25, 38}}, kickGroup);
    writeBarRhythm(database, chosen[2], mapping, {{4, 36}, {12, 38}, {20, 36}, {26, 38}}, kickGroup);
    ASSERT_TRUE(reload()) << host.error();

    ASSERT_TRUE(host.openEditor()) << host.error();
    ASSERT_TRUE(runUntil([&] { return provider()->isDatabaseUsable(); }))
        << "status " << editor()->getDatabase()->getErrorState();
    while (editor()->getModalPage())
        editor()->closeModalPage();   // a notice of the kit's first opening
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(runUntil([&] { return !provider()->getResults().empty(); }));
    const auto& columns = provider()->getVisibleResultColumns();
    auto matching = [&] {
        return std::find_if(columns.begin(), columns.end(),
                            [](const ResultColumn* c) { return c->title == "Matching"; });
    };
    EXPECT_EQ(matching(), columns.end()) << "no rhythm, no score";

    // The user presses Knockseek; the groove player plays the tap loop.
    CView* knockseek = panel->getControl(SQLiteMidiBrowserView::kKnockseekTag);
    ASSERT_NE(knockseek, nullptr);
    ASSERT_TRUE(clickAt(rectInFrame(knockseek)));
    ASSERT_TRUE(runUntil([&] { return provider()->getKnockseek()->isTapping(); }));
    ASSERT_TRUE(editor()->isTapCaptureOn());
    // The tap panel's grid: "None" leaves the taps to the scoring engine's
    // clean-up, a grid re-quantises them; the take below runs on 1/8.
    KnockseekPanel* tapPanel = editor()->getKnockseekPanel();
    ASSERT_NE(tapPanel, nullptr);
    CIdMenu* gridMenu = tapPanel->getGridMenu();
    for (const int32_t id : {0, 7, 2})
    {
        gridMenu->setCurrentById(id);
        ASSERT_TRUE(tapPanel->command(gridMenu, KnockseekPanel::kTagGrid, 0.f));
        EXPECT_EQ(provider()->getKnockseekState(), id);
        EXPECT_EQ(provider()->isKnockseekQuantizeTaps(), id != 0) << "grid " << id;
    }

    // Two seconds at 120 beats per minute with notes on beats 0.5, 1.5, 2.5
    // and 3.25 of the bar.
    const testhost::RenderPlan plan = taptake::tappedBarPlan();
    testhost::RenderResult rendered;
    ASSERT_TRUE(host.render(plan, rendered)) << host.error();
    host.runEditor(100);

    // "Stop Knockseek" through the window's dispatcher: the test skin's
    // tap panel is a disc that lets clicks through its corners, where the
    // button lies.
    ASSERT_TRUE(taptake::pressStopKnockseek(*editor()));
    ASSERT_TRUE(runUntil([&] { return !provider()->getKnockseek()->isTapping(); }));
    MidiContainer* pattern = provider()->getKnockseekPattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(provider()->isKnockseekFromTaps());
    ASSERT_TRUE(runUntil([&] {
        const auto& rows = provider()->getResults();
        return !rows.empty() && rows.front().matchScore > 0.0f;
    }));
    // The browser, which slid out of the window for the tap panel, is back.
    CView* search = editor()->getPageView(Mrv2MainEditor::kSearchPage);
    ASSERT_TRUE(runUntil(
        [&] { return !editor()->isSliding() && rectInFrame(search).top == Mrv2MainEditor::kBrowserTop; }));
    host.runEditor(200);

    // The results: ranked by the rhythm search, best first, the grooves
    // written with the tapped rhythm ahead of the library's random ones.
    const std::vector<MidiEntityInfo>& rows = provider()->getResults();
    ASSERT_EQ(rows.size(), 3u) << "the library's random rhythms lie too far";
    EXPECT_EQ(rows[0].entityId, chosen[0]);
    EXPECT_EQ(rows[0].name,
              editortest::sqliteAnswer(database, "SELECT Name FROM MIDIENTITY WHERE ID=" + chosen[0] + ";"));
    EXPECT_FLOAT_EQ(rows[0].matchScore, 100.0f);
    EXPECT_EQ(std::set<std::string>({rows[1].entityId, rows[2].entityId}),
              std::set<std::string>({chosen[1], chosen[2]}));
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i].matchScore, 0.0f) << i;
        EXPECT_LT(rows[i].matchScore, rows[0].matchScore) << i;
    }
    ASSERT_NE(matching(), columns.end());
    const int scoreColumn = int(matching() - columns.begin());

    const std::string shot = shots.file("tapped_search.png");
    ASSERT_TRUE(host.screenshotEditor(shot)) << host.error();
    const auto picture = editortest::readPng(shot);
    Headless::keepIfAsked(*picture, "tapped_search_window");

    // The drop zone: the block at its place, a note picture where each tapped
    // note's beat falls on its 146 pixels.
    MidiDrumRect* block = panel->getPatternBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(block->isVisible());
    const CRect blockRect = rectInFrame(block);
    const CRect dropArea = rectInFrame(panel->getFilterBar());
    EXPECT_EQ(blockRect.left - dropArea.left, SQLiteMidiBrowserView::kPatternLeft);
    EXPECT_EQ(blockRect.getWidth(), 147);   // and the bar's pixel past the end
    std::vector<double> beats;
    for (const MidiMessage& e : pattern->getLoop()->events)
        if (e.isNoteOn())
            beats.push_back(e.time - pattern->StartTime);
    EXPECT_EQ(beats.size(), 4u);
    const double pixelsPerBeat = 146.0 / (pattern->EndTime - pattern->StartTime);
    const CColor blob = editortest::skinColour("midi_blob.png");
    // Whether a note picture lies in the columns [from, to) of the block.
    auto noteBetween = [&](int from, int to) {
        for (int x = std::max(from, int(blockRect.left)); x < std::min(to, int(blockRect.right)); ++x)
            for (int y = int(blockRect.top); y < int(blockRect.bottom); ++y)
                if (probe::near(picture->getPixel(x, y), blob, 8))
                    return true;
        return false;
    };
    for (size_t i = 0; i < beats.size(); ++i) {
        const int x = int(blockRect.left) + int(beats[i] * pixelsPerBeat + 0.5);
        EXPECT_TRUE(noteBetween(x - 3, x + 8)) << "no note at beat " << beats[i] << ", x " << x;
        if (i > 0 && beats[i] - beats[i - 1] >= 1.0) {
            const int gap = int(blockRect.left) + int((beats[i - 1] + beats[i]) / 2 * pixelsPerBeat + 0.5);
            EXPECT_FALSE(noteBetween(gap - 1, gap + 2)) << "a note between beats " << beats[i - 1] << " and "
                                                         << beats[i];
        }
    }

    // The "Matching" header and the first rows' scores are drawn in their
    // column: ink on the cell's own background.
    FadrelDataBrowser* list = panel->getResultBrowser();
    const CRect grid = rectInFrame(list->getGridView());
    const CRect gridSize = list->getGridView()->getViewSize();
    auto cellInFrame = [&](int row) {
        CRect r = list->getCellRect(row, scoreColumn);
        r.offset(grid.left - gridSize.left, grid.top - gridSize.top);
        return r;
    };
    auto inkIn = [&](const CRect& area) {
        const CColor ground = picture->getPixel(int(area.left) + 1, int(area.top) + 1);
        return !probe::inkBounds(*picture, CRect(area.left + 2, area.top + 1, area.right - 1, area.bottom - 1),
                                 ground, 40)
                    .isEmpty();
    };
    const CRect header = rectInFrame(list->getHeader());
    const CRect firstCell = cellInFrame(0);
    EXPECT_TRUE(inkIn(CRect(firstCell.left, header.top, firstCell.right, header.bottom))) << "header";
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(inkIn(cellInFrame(row))) << "row " << row;
    EXPECT_TRUE(probe::near(picture->getPixel(395 + 46, 9 + 18), editortest::skinColour("search_tab.png", 1), 2))
        << "the search tab is lit";
    EXPECT_TRUE(host.closeEditor());
}
