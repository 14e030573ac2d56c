// The Songwright as a user opens it, through a real X server: the instrument
// on a test kit with a generated groove library and a factory song
// structure, its editor opened by the test host in a top-level window on a
// private Xvfb with the Songwright closed (as every new instance starts), a
// click on the Songwright button, a groove dropped on the panel's drop area,
// and the screenshot of the window: every suggestion list shows its rows or
// its own "missing" picture and the structures list its header and rows, in
// the room the panel opened to. A session that ends with the panel open
// starts the next one with it open, lists and all.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "plugin/ProductFolders.h"
#include "gui/widgets/LabelSelector.h"
#include "gui/song/MidiDrumRect.h"
#include "midi/MidiLoop.h"
#include "gui/widgets/CPict.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "foundation/PathUtil.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/songwright/SongwrightLists.h"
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

CRect songwrightFrameRect(const CView* view)
{
    CRect r = view->getViewSize();
    CPoint corner = r.getTopLeft();
    view->localToFrame(corner);
    return CRect(corner.x, corner.y, corner.x + r.getWidth(), corner.y + r.getHeight());
}

bool clickSongwrightAt(const CRect& r)
{
    return xtest::xdotool({"mousemove", "--sync", std::to_string(int(r.getCenter().x)),
                           std::to_string(int(r.getCenter().y))}) &&
           xtest::xdotool({"click", "1"});
}

// Pixels of the rectangle within `tolerance` of the colour.
int songwrightPixelsNear(const CBitmap& picture, const CRect& r, const CColor& colour, int tolerance)
{
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(int(picture.getHeight()), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(int(picture.getWidth()), int(r.right)); ++x)
            n += probe::near(picture.getPixel(x, y), colour, tolerance);
    return n;
}

constexpr CColor kSongwrightRowText = MakeCColor(195, 195, 195, 255);     // the lists' row text
constexpr CColor kSongwrightHeaderText = MakeCColor(230, 105, 20, 255);   // the structures' group headers
constexpr int kSongwrightRowHeight = 20;                                   // px

class SongwrightWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.ok()) << xvfb.error();
        editortest::usePrivateRuntimeFolder(runtime);
        Mrv2MainEditor::setDatabaseFactory(nullptr);   // the real groove database provider
        x11 = X11::Backend::acquire();
        // The kit, so that the song track has its kit pieces, then the groove
        // library and a factory structure, which the next instrument finds.
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_TRUE(testkit::installAddOnLibrary(kit.path(), testkit::KitSpec {}, "MVX2_SongKit", "Song Kit"));
        testsupport::writeFile(kit.path() + "/MVX2_SongKit/instrumentgroups",
                               "Product \"MVX2_SongKit\"\n"
                               "name \"(nomatch)\" {\n  prio 10\n  note 0\n}\n"
                               "name \"Kick\" {\n  prio 1\n  note 36\n}\n"
                               "name \"Snare\" {\n  prio 1\n  note 38\n}\n");
        ASSERT_TRUE(reload()) << host.error();
        instrument()->setSetting("BrowserExpanded", "1");   // a new instance: the Songwright closed
        editortest::installGeneratedCoreLibrary(instrument()->getMidiLibraryPath());
        const std::string songs = Mrv2Songwright::factoryFolderOf(ProductFolders::writeableComPath());
        std::filesystem::create_directories(songs + "/Rock");
        testsupport::writeFile(songs + "/Rock/Verse Chorus.mvs", "TrackName \"Verse Chorus\"\nTrackLength 800\n");
        ASSERT_TRUE(reload()) << host.error();
    }
    void TearDown() override
    {
        editortest::GrooveFolders folders;
        if (host.effect() != nullptr) {
            folders.midiLibrary = instrument()->getMidiLibraryPath();
            instrument()->setSetting("BrowserExpanded", "1");
        }
        if (host.editorOpen())
            host.closeEditor();
        host.unload();
        editortest::removeGeneratedCoreLibrary(folders);
        editortest::forgetInstalledKit();
        useStateDatabase();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    SongwrightGUI* panel() const { return editor()->getSongwright()->getPanel(); }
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
    bool openWindow()
    {
        if (!host.openEditor())
            return false;
        if (!runUntil([&] { return editor()->getDatabase()->isDatabaseAvailable(); }))
            return false;
        host.runEditor(200);
        while (editor()->getModalPage())
            editor()->closeModalPage();   // a notice of the kit's first opening
        return true;
    }
    // Every list shows what it holds: rows, or its "missing" picture.
    bool listsFilled() const
    {
        for (int k = 0; k < SongwrightModel::kKindCount; ++k) {
            SongPartView* list = panel()->partList(k);
            if (list->list().entryCount() == 0 && !list->missingPicture()->isVisible())
                return false;
        }
        return panel()->structureList()->list().entryCount() > 0;
    }
    // What a user sees of the opened panel.
    void expectListsDrawn(const std::string& shot)
    {
        ASSERT_TRUE(host.screenshotEditor(shots.file(shot + ".png"))) << host.error();
        const SharedPointer<CBitmap> picture = editortest::readPng(shots.file(shot + ".png"));
        ASSERT_TRUE(picture);
        Headless::keepIfAsked(*picture, shot);
        const CRect room = editor()->getArrangerRect();
        EXPECT_EQ(songwrightFrameRect(panel()), room) << "the panel fills the room it opened to";
        int listsWithRows = 0;
        for (int k = 0; k < SongwrightModel::kKindCount; ++k) {
            SongPartView* list = panel()->partList(k);
            const CRect area = songwrightFrameRect(list);
            SCOPED_TRACE(SongwrightGUI::captionOf(k));
            ASSERT_GE(area.getHeight(), 3 * kSongwrightRowHeight) << "the list has the panel's height";
            EXPECT_GE(area.top, room.top);
            EXPECT_LE(area.bottom, room.bottom);
            if (list->list().entryCount() > 0) {
                // The first row's text in the row colour, inside the list.
                ++listsWithRows;
                const CRect row(area.left, area.top, area.right, area.top + kSongwrightRowHeight);
                EXPECT_GT(songwrightPixelsNear(*picture, row, kSongwrightRowText, 40), 10) << "no row text drawn";
            } else {
                // The list's own picture, where the list puts it, as the skin draws it.
                CPict* missing = list->missingPicture();
                ASSERT_TRUE(missing->isVisible());
                const CRect at = songwrightFrameRect(missing);
                CBitmap* image = missing->getBackground();
                ASSERT_NE(image, nullptr);
                // A narrow list shows the part of the picture that fits it,
                // left of its scroll bar and not under the panel's close button.
                const CRect close = songwrightFrameRect(panel()->hideButton());
                int same = 0, opaque = 0;
                for (int y = 0; y < image->getHeight() && at.top + y < area.bottom; y += 2)
                    for (int x = 0; x < image->getWidth() && at.left + x < area.right - 8; x += 2) {
                        const CColor c = image->getPixel(x, y);
                        if (c.alpha < 250 || close.pointInside(CPoint(at.left + x, at.top + y)))
                            continue;
                        ++opaque;
                        same += probe::near(picture->getPixel(int(at.left) + x, int(at.top) + y), c, 6);
                    }
                ASSERT_GT(opaque, 0);
                EXPECT_GT(same * 10, opaque * 9) << "the missing picture is not where the list shows it";
            }
        }
        // The structures: the factory group's header in its orange, then its row.
        SongWizardView* structures = panel()->structureList();
        const CRect area = songwrightFrameRect(structures);
        ASSERT_GE(area.getHeight(), 3 * kSongwrightRowHeight);
        const CRect header(area.left, area.top, area.right, area.top + kSongwrightRowHeight);
        const CRect item(area.left, area.top + kSongwrightRowHeight, area.right, area.top + 2 * kSongwrightRowHeight);
        EXPECT_GT(songwrightPixelsNear(*picture, header, kSongwrightHeaderText, 40), 10) << "\"Song Structures\" is not drawn";
        EXPECT_GT(songwrightPixelsNear(*picture, item, kSongwrightRowText, 40), 10) << "the structure's row is not drawn";
        std::printf("%s: %d of 7 suggestion lists with rows\n", shot.c_str(), listsWithRows);
    }

    xtest::Xvfb xvfb {1280, 800};
    testsupport::TempDir runtime;
    testsupport::TempDir kit;
    testsupport::TempDir shots;
    std::shared_ptr<X11::Backend> x11;
    testhost::TestHost host;
};

}  // namespace

TEST_F(SongwrightWindow, OpenedFromClosedTheSongwrightShowsItsListsAndTheNextSessionOpensWithThem)
{
    ASSERT_TRUE(openWindow());
    ASSERT_FALSE(editor()->isSongwrightOpen());
    ASSERT_EQ(songwrightFrameRect(panel()).getHeight(), 0) << "a new instance starts with the panel closed";

    // The user opens the Songwright with its button.
    CControl* button = editor()->getSongArea().songwrightButton;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(clickSongwrightAt(songwrightFrameRect(button)));
    ASSERT_TRUE(runUntil([&] { return songwrightFrameRect(panel()) == editor()->getArrangerRect(); }))
        << "the panel did not open";
    EXPECT_TRUE(editor()->isSongwrightOpen());

    // A groove dropped on the drop area becomes the source; the lists fill.
    auto groove = std::make_unique<MidiLoop>(4, 4);
    for (int beat = 0; beat < 8; ++beat) {
        groove->addNote(beat, beat % 2 ? 38 : 36, 100, 0.1, 0);
        groove->addNote(beat + 0.5, 36, 80, 0.1, 0);
    }
    groove->sortEvents();
    groove->length = 8.0;
    groove->lengthFinal = 1;
    editor()->groovePeers().setSongwrightSource(*groove, 120.0, "Rock/Verse/01.mid", "Verse Groove");
    ASSERT_TRUE(runUntil([&] { return !editor()->getSongwright()->getModel().isLoading() && listsFilled(); }))
        << "the suggestions never showed";
    host.runEditor(300);
    ASSERT_NE(panel()->sourceBlockView(), nullptr);
    EXPECT_TRUE(panel()->sourceBlockView()->isVisible());
    expectListsDrawn("songwright_opened_from_closed");

    // The session ends with the panel open; the next instance starts with it open.
    host.closeEditor();
    ASSERT_EQ(instrument()->getSetting("BrowserExpanded").value_or(""), "0");
    ASSERT_TRUE(reload()) << host.error();
    ASSERT_TRUE(openWindow());
    EXPECT_TRUE(editor()->isSongwrightOpen());
    ASSERT_TRUE(runUntil([&] { return songwrightFrameRect(panel()) == editor()->getArrangerRect(); }));
    editor()->groovePeers().setSongwrightSource(*groove, 120.0, "Rock/Verse/01.mid", "Verse Groove");
    ASSERT_TRUE(runUntil([&] { return !editor()->getSongwright()->getModel().isLoading() && listsFilled(); }));
    host.runEditor(300);
    expectListsDrawn("songwright_next_session");
}
