// The instrument's editor in the product's skin (the images built into the
// program, not the tests' colour-coded skin), for the tests that look at its
// pages: the window is the instrument's own (the test host's headless frame)
// with a kit of four pieces, and MAROVIA_KEEP_PNG keeps the pictures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "platform/vstgui/view/CFrame.h"
#include "plugin/Zod2Idiz.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/editor/skin/MainEditorEntry.h"
#include "tests/Common/gui/editor/skin/TextContrast.h"
#include "tests/support/TestSupport.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tools/defaultkit/DefaultKit.h"
#include "foundation/Registry.h"

namespace skintest {

using namespace VSTGUI;

constexpr double kLeastContrast = 4.5;   // WCAG 2, level AA, for normal text

class EditorInProductSkin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (withDefaultKit) {
            // The kit a user gets, built as the install builds it.
            if (!std::filesystem::exists(defaultkit::kHydrogenKitFolder))
                GTEST_SKIP() << "hydrogen-data is not installed";
            std::string why;
            ASSERT_TRUE(defaultkit::buildDefaultKit(defaultkit::kHydrogenKitFolder, root.path(), &why)) << why;
            ASSERT_TRUE(registryWrite(1, "HomePath", root.path().c_str(), "SOFTWARE/Brantwick/Grandelle/Marovia"));
            ASSERT_TRUE(registryWrite(1, "AllowUnsignedLibraries", "1", "SOFTWARE/Brantwick/Marovia2"));
        } else {
            testkit::KitSpec spec;
            spec.pads = {"Kick", "Snare", "Hihat", "Ride"};
            spec.graphics = withKitPicture;
            ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
            if (!knobConf.empty())
                testsupport::writeFile(root.path() + "/MVX2_TestKit/knobconf", knobConf);
        }
        ASSERT_TRUE(host.loadEntry(mainEditorEntry)) << host.error();
        if (withGrooveLibrary) {
            // The groove library first, as the installer leaves it; then the
            // instrument that merges it.
            editortest::installGeneratedCoreLibrary(instrument()->getMidiLibraryPath());
            host.unload();
            ASSERT_TRUE(host.loadEntry(mainEditorEntry)) << host.error();
        }
        instrument()->setSetting("Conveniences", conveniences ? "1" : "0");
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        if (withGrooveLibrary) {
            // The generated library's merge takes seconds on a busy machine.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!editor()->getDatabase()->isDatabaseAvailable() && std::chrono::steady_clock::now() < giveUp)
                idle(1);
            ASSERT_TRUE(editor()->getDatabase()->isDatabaseAvailable()) << "the groove library's database";
        }
        idle(20);
        // The scratch home's missing groove library may bring up a notice.
        if (editor()->getModalPage())
            editor()->closeModalPage();
    }
    void TearDown() override
    {
        if (host.effect() && editor() && editor()->isEditorOpen())
            host.dispatch(effEditClose);
        editortest::GrooveFolders folders;
        if (withGrooveLibrary && host.effect())
            folders.midiLibrary = instrument()->getMidiLibraryPath();
        host.unload();
        if (withGrooveLibrary)
            editortest::removeGeneratedCoreLibrary(folders);
    }

    Zod2Idiz* instrument() const
    {
        return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    CFrame* frame() const { return editor()->getFrame(); }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(frame()); }
    void idle(int times)
    {
        for (int i = 0; i < times; ++i) {
            if (withGrooveLibrary)
                host.dispatch(effIdle);   // the provider's work between the editor's updates
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void click(int x, int y)
    {
        window()->mouseDown(CPoint(x, y), kLButton);
        window()->mouseUp(CPoint(x, y), kLButton);
        idle(5);
    }

    // The texts of root that read worse than the least contrast, one line each.
    std::string poorTexts(const std::string& page, CViewContainer* root)
    {
        const std::vector<skintest::TextOnPicture> texts = skintest::measureTexts(frame(), root);
        Headless::keepIfAsked(*window()->render(), "skin_" + page);
        std::ostringstream out;
        for (const skintest::TextOnPicture& t : texts) {
            if (t.ratio >= kLeastContrast)
                continue;
            out << page << ": \"" << t.text << "\" " << t.where << " ink (" << int(t.ink.red) << ", " << int(t.ink.green)
                << ", " << int(t.ink.blue) << ") on (" << int(t.background.red) << ", " << int(t.background.green) << ", "
                << int(t.background.blue) << "): " << t.ratio << ":1\n";
        }
        measured += texts.size();
        return out.str();
    }

    testsupport::TempDir root;
    Headless::Backend backend;
    testhost::TestHost host;
    size_t measured = 0;
    bool withKitPicture = false;   // the test kit's pad pictures (KitGraphics.h)
    bool conveniences = false;     // the instrument's developer setting
    bool withGrooveLibrary = false;   // a generated core groove library, merged before the editor shows
    bool withDefaultKit = false;      // the default kit instead of the test kit
    std::string knobConf;          // the kit's "knobconf", when given
};

// The pixels of two pictures of the window that differ in a rectangle.
inline int differingPixels(const CBitmap& a, const CBitmap& b, const CRect& area)
{
    int differ = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            differ += Headless::near(a.getPixel(x, y), b.getPixel(x, y), 3) ? 0 : 1;
    return differ;
}

// The pixels a view puts on the window in a rectangle: the window drawn with
// the view against the same drawn without it.
inline int drawnPixels(const Headless::HeadlessFrame& window, CView& view, const CRect& area)
{
    const auto with = window.render();
    view.setVisible(false);
    const auto without = window.render();
    view.setVisible(true);
    return differingPixels(*with, *without, area);
}

// The bounds of the pixels that differ by more than tolerance between two
// pictures of the window in a rectangle (where a text inks: drawn with it and
// without it); empty when none do.
inline CRect changedBounds(const CBitmap& a, const CBitmap& b, const CRect& area, int tolerance)
{
    CRect changed;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            if (!Headless::near(a.getPixel(x, y), b.getPixel(x, y), tolerance))
                changed = changed.isEmpty() ? CRect(x, y, x + 1, y + 1)
                                            : CRect(std::min<double>(changed.left, x), std::min<double>(changed.top, y),
                                                    std::max<double>(changed.right, x + 1),
                                                    std::max<double>(changed.bottom, y + 1));
    return changed;
}

// The developer's windows that "Conveniences" adds, as a user who turns it on meets them.
class ConveniencesInProductSkin : public EditorInProductSkin
{
protected:
    ConveniencesInProductSkin()
    {
        conveniences = true;
        withKitPicture = true;
    }
    void SetUp() override
    {
        EditorInProductSkin::SetUp();
        idle(20);
        dismissInsertPage();
    }
    // The developer's page of the scratch home's inserts, which the periodic update opens again.
    void dismissInsertPage()
    {
        for (int i = 0; i < 4 && editor()->getModalPage(); ++i)
            editor()->closeModalPage();
        ASSERT_EQ(editor()->getModalPage(), nullptr);
    }
    // The hidden zone in the window's bottom left corner shows the preset builder.
    void toggleBuilder()
    {
        window()->mouseDown(CPoint(5, 620), kLButton);
        window()->mouseUp(CPoint(5, 620), kLButton);
    }
    static CRect inWindow(CView* view)
    {
        const CRect r = view->getViewSize();
        CPoint topLeft = r.getTopLeft();
        view->localToFrame(topLeft);
        return CRect(topLeft.x, topLeft.y, topLeft.x + r.getWidth(), topLeft.y + r.getHeight());
    }
};

}  // namespace skintest
