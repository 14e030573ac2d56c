// Every page and dialog of the main editor, drawn in the product's skin: the
// texts that its views write keep a contrast of at least 4.5:1 (WCAG 2, AA)
// against the picture under their glyphs. The window is the instrument's own
// (the test host's headless frame) with a kit of four pieces; each page is
// opened as a user opens it, and MAROVIA_KEEP_PNG keeps the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AudioEffect.h"
#include "CFrame.h"
#include "CTextEdit.h"
#include "CheckForUpdatesDialog.h"
#include "EditorDatabase.h"
#include "EditorDialogs.h"
#include "EditorPages.h"
#include "HeadlessBackend.h"
#include "HeadlessFrame.h"
#include "KitGraphics.h"
#include "Knockseek.h"
#include "MRV2SettingsView.h"
#include "Mrv2Editor.h"
#include "Mrv2MainEditor.h"
#include "PixelProbes.h"
#include "AttributeTagsManagerView.h"
#include "CIdMenu.h"
#include "CParamDisplay.h"
#include "CTextLabel.h"
#include "PresetBuilder.h"
#include "PresetPages.h"
#include "SelectionButtons.h"
#include "SQLMidiDataProvider.h"
#include "TestHost.h"
#include "TestKit.h"
#include "TestSupport.h"
#include "TextContrast.h"
#include "VstOpcodes.h"
#include "Zod2Idiz.h"

namespace {

using namespace VSTGUI;

constexpr double kLeastContrast = 4.5;   // WCAG 2, level AA, for normal text

Mrv2Editor* makeMainEditor(Zod2Idiz* instrument)
{
    return new Mrv2MainEditor(instrument);
}

// The instrument with the main editor (the factory is in force only while
// the instrument is made).
AEffect* mainEditorEntry(audioMasterCallback host)
{
    setEditorFactory(&makeMainEditor);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

class EditorInProductSkin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testkit::KitSpec spec;
        spec.pads = {"Kick", "Snare", "Hihat", "Ride"};
        spec.graphics = withKitPicture;
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        ASSERT_TRUE(host.loadEntry(mainEditorEntry)) << host.error();
        instrument()->setSetting("Conveniences", conveniences ? "1" : "0");
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        idle(20);
        // The scratch home's missing groove library may bring up a notice.
        if (editor()->getModalPage())
            editor()->closeModalPage();
    }
    void TearDown() override
    {
        if (editor() && editor()->isEditorOpen())
            host.dispatch(effEditClose);
        host.unload();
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
};

// The pixels of two pictures of the window that differ in a rectangle.
int differingPixels(const CBitmap& a, const CBitmap& b, const CRect& area)
{
    int differ = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            differ += Headless::near(a.getPixel(x, y), b.getPixel(x, y), 3) ? 0 : 1;
    return differ;
}

class TapPanelInProductSkin : public EditorInProductSkin
{
protected:
    TapPanelInProductSkin() { withKitPicture = true; }
};

TEST_F(EditorInProductSkin, ThePagesTextsStandOutFromTheirPictures)
{
    std::string poor;
    const struct
    {
        const char* name;
        int tabX;
    } pages[] = {{"drums", 205}, {"browser", 300}, {"search", 395}, {"mixer", 490}};
    for (const auto& page : pages) {
        click(page.tabX + 46, 9 + 18);
        if (editor()->getModalPage())
            editor()->closeModalPage();
        poor += poorTexts(page.name, frame());
    }
    EXPECT_GT(measured, 20u) << "the pages show their texts";
    EXPECT_EQ(poor, "");
}

TEST_F(EditorInProductSkin, TheSettingsWindowsTextsStandOutOnEveryTab)
{
    std::string poor;
    editor()->requestSettings(0);
    idle(10);
    MRV2SettingsView* settings = editor()->getSettingsWindow();
    ASSERT_NE(settings, nullptr);
    for (int32_t tab = 0; tab < 5; ++tab) {
        // The tab buttons: 85 px wide, 3 px apart from x = 247, in the row at y 192.
        click(247 + 88 * tab + 42, 204);
        poor += poorTexts("settings_" + std::to_string(tab), settings);
    }
    EXPECT_EQ(poor, "");
}

TEST_F(EditorInProductSkin, TheDialogsTextsStandOut)
{
    std::string poor;
    auto check = [&](const std::string& name, ModalPage* page) {
        editor()->openModalPage(page);
        idle(3);
        auto* view = dynamic_cast<CViewContainer*>(editor()->getModalView());
        ASSERT_NE(view, nullptr) << name;
        poor += poorTexts(name, view);
        editor()->closeModalPage();
        idle(2);
    };
    check("alert", new AlertDialog("The kit could not be loaded: its folder is missing."));
    check("question", new OkCancelDialog(113, 114, "Are you sure you want to remove selected folders from database?",
                                         "Remove folders", nullptr, nullptr, nullptr));
    check("restore_database", new RebuildDatabaseDialog());
    check("memory", new MemLimitPage(140, nullptr));
    check("sound_library", new SoundPromptPage(editor(), nullptr));
    // The update check's outcomes: a failure, and the list of updates.
    const auto plain = window()->render();
    for (const bool failed : {true, false}) {
        auto* updates = new CheckForUpdatesDialog(editor(), nullptr, "2.2.1");
        editor()->openModalPage(updates);
        idle(3);
        online::UpdateOutcome outcome;
        if (failed)
            outcome.message = "Couldn't initialize internet connection.";
        else
            outcome.lines = {"Marovia 2.2.2 is available", "Gm Rock Kit 1.1 is available"};
        updates->showOutcome(outcome);
        idle(2);
        auto* view = dynamic_cast<CViewContainer*>(editor()->getModalView());
        ASSERT_NE(view, nullptr);
        poor += poorTexts(failed ? "updates_failed" : "updates_listed", view);
        // Its tint dims the whole window round it, not only its picture's 64 px.
        const auto shown = window()->render();
        for (const CPoint at : {CPoint(120, 20), CPoint(450, 30), CPoint(880, 640), CPoint(10, 620)}) {
            const auto light = [&](const CBitmap& b) {
                const CColor c = b.getPixel(int(at.x), int(at.y));
                return c.red + c.green + c.blue;
            };
            EXPECT_LT(light(*shown), light(*plain)) << "not dimmed at (" << at.x << ", " << at.y << ")";
        }
        editor()->closeModalPage();
        idle(2);
    }
    editor()->openAboutPage();
    idle(3);
    auto* about = dynamic_cast<CViewContainer*>(editor()->getModalView());
    ASSERT_NE(about, nullptr);
    poor += poorTexts("about", about);
    editor()->closeModalPage();
    EXPECT_EQ(poor, "");
}

TEST_F(TapPanelInProductSkin, TheOpenPanelLeavesTheKitAndTheTopBarsControlsInSight)
{
    constexpr int kDrumsPageTop = 25;   // px: the drums page's place in the window
    click(205 + 46, 9 + 18);            // the drums tab
    const auto drums = window()->render();
    click(395 + 46, 9 + 18);            // the search tab, where a tapped search starts
    if (editor()->getModalPage())
        editor()->closeModalPage();
    idle(3);
    const auto search = window()->render();
    Knockseek* recorder = editor()->getDatabase()->provider()->getKnockseek();
    ASSERT_NE(recorder, nullptr);
    recorder->startTapping();
    ASSERT_TRUE(editor()->isKnockseekTapPanelOpen());
    backend.advance(1000);   // the browser slides out of the window
    idle(3);
    const auto tapping = window()->render();
    Headless::keepIfAsked(*drums, "tap_panel_drums_before");
    Headless::keepIfAsked(*tapping, "tap_panel_open");

    // The user taps on the drums: every pad shows as on the drums page.
    for (int p = 0; p < 4; ++p) {
        const int x = testkit::padLeft(p) + testkit::kPadSide / 2;
        const int y = kDrumsPageTop + testkit::padTop(p) + testkit::kPadSide / 2;
        EXPECT_TRUE(Headless::near(tapping->getPixel(x, y), drums->getPixel(x, y), 4))
            << "pad " << p << " at (" << x << ", " << y << "): " << Headless::describe(tapping->getPixel(x, y))
            << " under the panel, " << Headless::describe(drums->getPixel(x, y)) << " on the drums page";
    }
    // The panel's title and its close box keep off the preset display and
    // the main menu's button.
    EXPECT_EQ(differingPixels(*search, *tapping, CRect(612, 8, 798, 41)), 0) << "preset display";
    EXPECT_EQ(differingPixels(*search, *tapping, CRect(839, 15, 894, 34)), 0) << "main menu button";
    recorder->stopTapping();
    EXPECT_FALSE(editor()->isKnockseekTapPanelOpen());
}

TEST_F(EditorInProductSkin, TheSavePresetNameFieldLiesInItsWell)
{
    auto* page = new PresetNamePage(editor(), nullptr);
    editor()->openModalPage(page);
    idle(3);
    CTextEdit* field = page->getNameField();
    ASSERT_NE(field, nullptr);
    const auto empty = window()->render();
    CRect area = field->getViewSize();
    CPoint topLeft = area.getTopLeft(), bottomRight = area.getBottomRight();
    field->localToFrame(topLeft);
    field->localToFrame(bottomRight);
    area = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    // From within the field, the well's dark recess reaches past each of its edges.
    const int cx = int(area.left) + 12, cy = int(area.getCenter().y);   // clear of the centred cursor
    const CColor recess = empty->getPixel(cx, cy);
    EXPECT_LT(recess.red + recess.green + recess.blue, 3 * 0x28)
        << "the field's middle lies on the well: " << Headless::describe(recess) << " at " << cx << ", " << cy;
    // (The right edge is looked for from the field's right end, past the cursor.)
    auto reach = [&](int x, int dx, int dy) {
        int y = cy;
        while (Headless::near(empty->getPixel(x + dx, y + dy), recess, 6))
            x += dx, y += dy;
        return dx != 0 ? x : y;
    };
    EXPECT_LE(reach(cx, -1, 0), int(area.left));
    EXPECT_GE(reach(int(area.right) - 12, 1, 0), int(area.right) - 1);
    EXPECT_LE(reach(cx, 0, -1), int(area.top));
    EXPECT_GE(reach(cx, 0, 1), int(area.bottom) - 1);
    field->setText("My Rock");
    field->invalid();
    Headless::keepIfAsked(*window()->render(), "skin_save_preset");
    EXPECT_EQ(poorTexts("save_preset", dynamic_cast<CViewContainer*>(editor()->getModalView())), "");
    editor()->closeModalPage();
}

// The wordmark on the top bar ends before x 97, where the developer's Update
// and Export buttons ("Conveniences") stand: nothing of it lies under them.
TEST_F(EditorInProductSkin, TheWordmarkEndsLeftOfTheDevelopersButtons)
{
    const auto bar = window()->render();
    Headless::keepIfAsked(*bar, "skin_top_bar");
    const CColor ground = bar->getPixel(150, 6);
    const CRect ink = Headless::inkBounds(*bar, CRect(12, 4, 200, 42), ground, 24);
    ASSERT_FALSE(ink.isEmpty()) << "the wordmark";
    EXPECT_LE(ink.right, 94) << "the wordmark inks from x " << ink.left << " to " << ink.right;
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

// The panel's select buttons write the colours they are given (blue off,
// yellow on for the kit's pieces; the channels' own pairs): each caption
// reads at 4.5:1 on the ground its button draws, whole inside its button.
TEST_F(ConveniencesInProductSkin, ThePresetBuildersCaptionsReadOnTheirGroundsWholeInsideTheirButtons)
{
    click(205 + 46, 9 + 18);   // the drums page
    dismissInsertPage();
    const auto page = window()->render();
    toggleBuilder();
    Headless::keepIfAsked(*window()->render(), "skin_dev_after_click");
    CPresetBuilder* panel = editor()->getPresetBuilder();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    std::vector<CChooserButton*> buttons;
    for (int32_t i = 0; panel->instrumentButton(i); ++i)
        buttons.push_back(panel->instrumentButton(i));
    for (int32_t i = 0; i < panel->channelButtonCount(); ++i)
        buttons.push_back(panel->channelButtonAt(i));
    ASSERT_GT(buttons.size(), 36u) << "the pieces, the microphones, 16 buses and 16 outputs";
    // One of each kind on: a piece, a microphone, a bus.
    for (CChooserButton* b : {buttons[1], buttons[5], buttons[buttons.size() - 32]}) {
        b->setValue(1.0f);
        b->invalid();
    }
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "skin_dev_preset_builder");

    std::ostringstream poor;
    for (CChooserButton* b : buttons) {
        const std::string caption = b->getText();
        b->setText("");
        b->invalid();
        const auto bare = window()->render();
        b->setText(caption.c_str());
        b->invalid();
        const CRect r = inWindow(b);
        // Where the caption inks, from its button to 60 px past it.
        CRect look = r;
        look.right += 60;
        look.bound(CRect(0, 0, shown->getWidth(), shown->getHeight()));
        CRect ink;
        std::vector<CColor> ground;
        CColor strongest;
        int strongestDiff = 0;
        for (int y = int(look.top); y < int(look.bottom); ++y)
            for (int x = int(look.left); x < int(look.right); ++x) {
                const CColor a = shown->getPixel(x, y), c = bare->getPixel(x, y);
                const int diff = std::abs(a.red - c.red) + std::abs(a.green - c.green) + std::abs(a.blue - c.blue);
                if (diff <= 24)
                    continue;
                ink = ink.isEmpty() ? CRect(x, y, x + 1, y + 1) : CRect(std::min<double>(ink.left, x), std::min<double>(ink.top, y),
                                                                      std::max<double>(ink.right, x + 1),
                                                                      std::max<double>(ink.bottom, y + 1));
                ground.push_back(c);
                if (diff > strongestDiff)
                    strongestDiff = diff, strongest = a;
            }
        if (ground.size() < 6) {
            poor << "\"" << caption << "\" shows no caption\n";
            continue;
        }
        std::sort(ground.begin(), ground.end(),
                  [](const CColor& p, const CColor& q) { return p.red + p.green + p.blue < q.red + q.green + q.blue; });
        const CColor under = ground[ground.size() / 2];
        // Composited over black, as the window shows a picture that is not opaque.
        const auto opaque = [](const CColor& c) {
            return CColor(uint8_t(c.red * c.alpha / 255), uint8_t(c.green * c.alpha / 255),
                          uint8_t(c.blue * c.alpha / 255), 255);
        };
        const double ratio = skintest::contrastRatio(opaque(strongest), opaque(under));
        if (ratio < kLeastContrast)
            poor << "\"" << caption << "\" " << Headless::describe(strongest) << " on " << Headless::describe(under)
                 << ": " << ratio << ":1\n";
        // Whole: clear of its button's right edge and of the window's.
        if (ink.right > r.right - 1 || r.right > shown->getWidth())
            poor << "\"" << caption << "\" inks to x " << ink.right << ", its button ends at " << r.right << "\n";
    }
    EXPECT_EQ(poor.str(), "");

    // The panel's fields and menus show their texts whole (clear of their right edge), the look menu its longest name.
    panel->lookMenu()->setCurrentById(10);   // "Drum Specific2"
    panel->lookMenu()->invalid();
    std::ostringstream cut;
    const auto withTexts = window()->render();
    for (int32_t i = 0; i < panel->getNbViews(); ++i) {
        auto* display = dynamic_cast<CParamDisplay*>(panel->getView(i));
        if (!display || !display->isVisible())
            continue;
        const CColor ink = display->getFontColor();
        display->setFontColor(CColor(ink.red, ink.green, ink.blue, 0));
        const auto without = window()->render();
        display->setFontColor(ink);
        const CRect r = inWindow(display);
        CRect changed;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                if (!Headless::near(withTexts->getPixel(x, y), without->getPixel(x, y), 8))
                    changed = changed.isEmpty() ? CRect(x, y, x + 1, y + 1)
                                                : CRect(std::min<double>(changed.left, x), std::min<double>(changed.top, y),
                                                        std::max<double>(changed.right, x + 1),
                                                        std::max<double>(changed.bottom, y + 1));
        if (!changed.isEmpty() && changed.right >= r.right - 1)
            cut << display->getClassName() << " (" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom
                << "): its text inks from x " << changed.left << " to " << changed.right << "\n";
    }
    EXPECT_EQ(cut.str(), "");

    // No control of the panel lies over another.
    std::ostringstream overlaps;
    std::vector<CView*> controls;
    for (int32_t i = 0; i < panel->getNbViews(); ++i)
        if (CView* v = panel->getView(i); v->isVisible() && v->getViewSize().getWidth() > 0 && v->getViewSize().getHeight() > 0)
            controls.push_back(v);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            CRect a = controls[i]->getViewSize();
            if (!a.rectOverlap(controls[j]->getViewSize()))
                continue;
            const CRect b = controls[j]->getViewSize();
            overlaps << controls[i]->getClassName() << " (" << a.left << ", " << a.top << ")-(" << a.right << ", "
                     << a.bottom << ") and " << controls[j]->getClassName() << " (" << b.left << ", " << b.top << ")-("
                     << b.right << ", " << b.bottom << ")\n";
        }
    EXPECT_EQ(overlaps.str(), "");

    // The page beneath shows through veiled: its pads darker where no control lies over them.
    for (int p = 1; p < 3; ++p) {
        const int x = testkit::padLeft(p) + testkit::kPadSide / 2;
        const int y = 25 + testkit::padTop(p) + testkit::kPadSide / 2;
        const CColor before = page->getPixel(x, y), after = shown->getPixel(x, y);
        EXPECT_LT(after.red + after.green + after.blue, (before.red + before.green + before.blue) / 2)
            << "pad " << p << " at (" << x << ", " << y << "): " << Headless::describe(before) << " on the page, "
            << Headless::describe(after) << " under the panel";
    }
}

// The developer's kit preset menu stands where it hides nothing: the page tabs
// look the same with it as without it, and under it lies bare ground.
TEST_F(ConveniencesInProductSkin, TheKitPresetMenuHidesNeitherTheTabsNorAnythingElse)
{
    click(300 + 46, 9 + 18);   // the browser page, whose tab it lay over
    dismissInsertPage();
    CIdMenu* kits = editor()->getKitPresetMenu();
    ASSERT_NE(kits, nullptr);
    ASSERT_TRUE(kits->isVisible());
    const auto shown = window()->render();
    kits->setVisible(false);
    const auto hidden = window()->render();
    kits->setVisible(true);
    Headless::keepIfAsked(*shown, "skin_dev_kit_menu");
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(differingPixels(*shown, *hidden, CRect(205 + 95 * tab, 9, 295 + 95 * tab, 43)), 0) << "tab " << tab;
    const CRect place = inWindow(kits);
    EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= shown->getWidth() && place.bottom <= shown->getHeight());
    EXPECT_GT(differingPixels(*shown, *hidden, place), 100) << "the menu shows";
    const CColor ground = hidden->getPixel(int(place.left), int(place.top));
    EXPECT_TRUE(Headless::inkBounds(*hidden, place, ground, 12).isEmpty())
        << "something lies under the menu: " << Headless::describe(ground) << " at its corner";
}

// The top of the paper on the card of "dialog_list_bg.png" in a window's picture:
// the first light row from y = from down, in the column x.
int paperTop(const CBitmap& picture, int x, int from)
{
    for (int y = from; y < int(picture.getHeight()); ++y) {
        const CColor c = picture.getPixel(x, y);
        if (c.red + c.green + c.blue > 3 * 150)
            return y;
    }
    return -1;
}

// The texts in the header band of a card, from top to the paper's y 240.
std::vector<CTextLabel*> headerTitles(CViewContainer* card, int top)
{
    std::vector<CTextLabel*> titles;
    for (int32_t i = 0; i < card->getNbViews(); ++i)
        if (auto* label = dynamic_cast<CTextLabel*>(card->getView(i)); label && label->getText() && *label->getText()
            && label->getViewSize().top >= top && label->getViewSize().bottom <= 240)
            titles.push_back(label);
    return titles;
}

// The library versions manager (Conveniences' database menu) and the genre
// list of the tag page: each has a title that reads in its header, and its
// list starts on the paper, below the header.
TEST_F(ConveniencesInProductSkin, TheManagersHaveTitlesAndTheirListsStartBelowTheirHeaders)
{
    editor()->databaseMenuChosen(3);
    auto* versions = dynamic_cast<CViewContainer*>(editor()->getModalView());
    ASSERT_NE(versions, nullptr);
    const auto shown = window()->render();
    const int top = int(inWindow(versions).top);   // the picture's place in the window
    EXPECT_LE(paperTop(*shown, 600, top + 210), top + 240) << "the rows start at y 240 of the picture";
    EXPECT_EQ(headerTitles(versions, 204).size(), 1u);
    EXPECT_EQ(poorTexts("dev_library_versions", versions), "");
    editor()->closeModalPage();

    // The genres' list as the tag page holds it: a container that shows it from its y 217.
    auto* page = new CViewContainer(CRect(0, 73, 900, 298));
    page->setTransparency(true);
    frame()->addView(page);
    auto* genres = new AttributeTagsManagerView(CPoint(-60, -217), frame(), nullptr, 0);
    page->addView(genres);
    genres->setValues({{"1", "Any"}, {"2", "Ballad"}, {"3", "Blues"}, {"4", "Caribbean"}, {"5", "Country"}});
    genres->setVisible(true);
    frame()->invalid();
    const auto list = window()->render();
    Headless::keepIfAsked(*list, "skin_dev_genres");
    // The list's top at 244 on the picture: 73 - 217 + 244 in the window.
    EXPECT_LE(paperTop(*list, 540, 73), 73 - 217 + 244) << "the first genre starts at y 100";
    EXPECT_EQ(headerTitles(genres, 217).size(), 1u) << "a title where the page shows the header";
    EXPECT_EQ(poorTexts("dev_genres", genres), "");
    frame()->removeView(page);
}

}  // namespace
