// The mixer page and the top bar's presets as a user meets them in the
// product's skin, every step through the window's own events: a preset
// loaded from the top bar and a project opened from the main menu show
// their mix on the strips at once; MIDI learn on a fader opens its menu at
// the pointer, greys the window round the fader while it waits and names the
// channel it bound; the preset pages read on their panels; the settings
// window lies whole over every page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/NamedMutex.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/mixer/CMixer.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/presets/PresetPages.h"
#include "gui/settings/MRV2SettingsView.h"
#include "gui/widgets/ValueEdits.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "plugin/MidiActionUser.h"
#include "tests/Common/gui/editor/ModalPageControls.h"
#include "tests/Common/gui/editor/skin/EditorInProductSkin.h"
#include "tools/testhost/WavWriter.h"

namespace {

using namespace VSTGUI;
using skintest::differingPixels;
using skintest::EditorInProductSkin;

constexpr int kTabY = 9 + 18;
constexpr int kMixerTabX = 490 + 46;

class MixerJourney : public EditorInProductSkin
{
protected:
    void SetUp() override
    {
        EditorInProductSkin::SetUp();
        click(kMixerTabX, kTabY);
        if (editor()->getModalPage())
            editor()->closeModalPage();
        idle(3);
        ASSERT_NE(editor()->getMixerView(), nullptr);
    }
    // The host's idle too: program requests are served there.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            host.dispatch(effIdle);
            idle(1);
        }
    }
    CMixer* mixer() const { return editor()->getMixerView(); }
    static CPoint centreOf(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    void clickView(CView* view)
    {
        const CPoint at = centreOf(editor()->frameRectOf(view));
        click(int(at.x), int(at.y));
    }
    CControl* muteOf(int strip) const { return mixer()->stripControl(kParamMixMute, strip); }
    // The entry of a menu with that title, -1 when none.
    static int32_t entryOf(const COptionMenu* menu, const std::string& title)
    {
        for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
            if (title == menu->getEntry(i)->getTitle())
                return i;
        return -1;
    }
    // Chooses in a menu of the window by a click on it, the pop-up answering
    // entry `index` of the sub-menus reached by `path`.
    void choose(CIdMenu* menu, int32_t index, std::vector<int32_t> path = {})
    {
        backend.answerPopup(index, std::move(path));
        const CRect r = menu->getMouseableArea();
        click(int(r.left + 10), int((r.top + r.bottom) / 2));
        settle();
    }
    // The top bar's "User Presets" menu inside the library preset menu.
    int32_t userPresetsEntry() const
    {
        return entryOf(editor()->getLibraryPresetMenu(), "User Presets");
    }
    void chooseUserCommand(const std::string& title)
    {
        const int32_t command = entryOf(editor()->getUserPresetMenu(), title);
        ASSERT_GE(command, 0) << title;
        choose(editor()->getLibraryPresetMenu(), command, {userPresetsEntry()});
    }
    // Saves the instrument's state as a user preset through Save As... and its name page.
    void saveUserPreset(const char* name)
    {
        chooseUserCommand("Save As...");
        auto* page = dynamic_cast<PresetNamePage*>(editor()->getModalPage());
        ASSERT_NE(page, nullptr) << "the name page";
        page->getNameField()->setText(name);
        clickView(buttonOfPage(1));
        ASSERT_EQ(editor()->getModalPage(), nullptr);
    }
    CView* buttonOfPage(int32_t tag) const { return editortest::modalPageControl(*editor(), tag); }
    void chooseMainMenu(const std::string& title)
    {
        const int32_t entry = entryOf(editor()->getMainMenu(), title);
        ASSERT_GE(entry, 0) << title;
        choose(editor()->getMainMenu(), entry);
    }
    // The strip's mute button drawn lit: most of its pixels differ from
    // those of the snare's button, which is off.
    bool muteLooksOn(int strip)
    {
        const auto shown = window()->render();
        const CRect lit = editor()->frameRectOf(muteOf(strip));
        const CRect off = editor()->frameRectOf(muteOf(1));
        int differ = 0;
        for (int y = 0; y < int(lit.getHeight()); ++y)
            for (int x = 0; x < int(lit.getWidth()); ++x)
                differ += Headless::near(shown->getPixel(int(lit.left) + x, int(lit.top) + y),
                                         shown->getPixel(int(off.left) + x, int(off.top) + y), 12)
                              ? 0
                              : 1;
        return differ > int(lit.getWidth() * lit.getHeight()) / 4;
    }
};

TEST_F(MixerJourney, AUserPresetLoadedFromTheTopBarShowsItsMixAndNameAtOnce)
{
    clickView(muteOf(0));
    ASSERT_EQ(muteOf(0)->getValue(), 1.f) << "the kick muted by its button";
    saveUserPreset("Muted Kick");
    clickView(muteOf(0));
    ASSERT_EQ(muteOf(0)->getValue(), 0.f);

    const int32_t muted = entryOf(editor()->getUserPresetMenu()->getSubMenu(0), "Muted Kick");
    ASSERT_GE(muted, 0);
    choose(editor()->getLibraryPresetMenu(), muted, {userPresetsEntry(), 0});
    // Still on the mixer page: its strips show the preset's mute, and the
    // preset display names the preset.
    ASSERT_NE(mixer(), nullptr);
    EXPECT_EQ(muteOf(0)->getValue(), 1.f);
    EXPECT_TRUE(muteLooksOn(0));
    const char* shown = editor()->getLibraryPresetMenu()->getDisplayText();
    EXPECT_STREQ(shown ? shown : "", "Muted Kick");
    Headless::keepIfAsked(*window()->render(), "journey_user_preset_loaded");
}

TEST_F(MixerJourney, AProjectOpenedFromTheMainMenuShowsItsMixAtOnce)
{
    const std::string project = root.file("muted kick.mrvp");
    clickView(muteOf(0));
    backend.answerFileDialog({project});
    chooseMainMenu("Save Project...");
    ASSERT_TRUE(std::filesystem::exists(project));
    clickView(muteOf(0));
    ASSERT_EQ(muteOf(0)->getValue(), 0.f);

    backend.answerFileDialog({project});
    chooseMainMenu("Load Project...");
    settle();
    ASSERT_NE(mixer(), nullptr);
    EXPECT_EQ(muteOf(0)->getValue(), 1.f);
    EXPECT_TRUE(muteLooksOn(0));
    // The page stays the mixer and its tab the lit one, as saved.
    EXPECT_TRUE(editor()->getPageView(Mrv2MainEditor::kMixerPage)->isVisible());
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kMixerPage);
}

TEST_F(MixerJourney, MidiLearnOnAFaderOpensAtThePointerShowsItIsArmedAndNamesTheChannel)
{
    auto* field = dynamic_cast<CValEdit*>(mixer()->stripControl(kParamMixVol, 1));
    ASSERT_NE(field, nullptr);
    CControl* fader = field->linkedSlider();
    ASSERT_NE(fader, nullptr);
    const CRect place = editor()->frameRectOf(fader);
    const CPoint at(place.left + place.getWidth() / 2 - 3, place.top + place.getHeight() / 2);
    const auto before = window()->render();

    backend.answerPopup(0);   // "MIDI Learn", the first entry while nothing is learnt
    window()->mouseDown(at, kRButton);
    window()->mouseUp(at, kRButton);
    idle(3);
    ASSERT_FALSE(backend.popups().empty());
    EXPECT_EQ(backend.popups().back().where, at) << "the learn menu opens at the pointer";
    ASSERT_TRUE(instrument()->learning());
    // Armed: the window is veiled round the fader, the fader itself shows as it was.
    const auto armed = window()->render();
    Headless::keepIfAsked(*armed, "journey_learn_armed");
    const CRect away(60, 520, 200, 600);
    EXPECT_GT(differingPixels(*before, *armed, away), away.getWidth() * away.getHeight() * 9 / 10)
        << "the window is not veiled while learning";
    // The learned fader's handle is drawn over the veil; its neighbour's is veiled.
    const auto unchanged = [&](const CRect& area) {
        return int(area.getWidth() * area.getHeight()) - differingPixels(*before, *armed, area);
    };
    auto* kick = dynamic_cast<CValEdit*>(mixer()->stripControl(kParamMixVol, 0));
    ASSERT_NE(kick, nullptr);
    EXPECT_GT(unchanged(place), 500) << "the fader is veiled too";
    EXPECT_LT(unchanged(editor()->frameRectOf(kick->linkedSlider())), 50);

    // Controller 7 moved on channel 1 is taken; the veil goes.
    testhost::RenderPlan plan;
    plan.frames = 4096;
    for (const int value : {40, 60, 90})
        plan.midi.push_back({int64_t(value) * 20, {0xb0, 7, uint8_t(value)}});
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    idle(3);
    EXPECT_FALSE(instrument()->learning());
    EXPECT_LT(differingPixels(*before, *window()->render(), away), away.getWidth() * away.getHeight() / 20);

    // "Remove" names the binding's channel.
    std::vector<std::string> removable;
    backend.setPopupObserver([&](COptionMenu* menu) {
        const int32_t remove = entryOf(menu, "Remove");
        for (int32_t i = 0; remove >= 0 && i < menu->getSubMenu(remove)->getNbEntries(); ++i)
            removable.push_back(menu->getSubMenu(remove)->getEntry(i)->getTitle());
    });
    backend.cancelPopup();
    window()->mouseDown(at, kRButton);
    window()->mouseUp(at, kRButton);
    backend.setPopupObserver(nullptr);
    EXPECT_EQ(removable,
              (std::vector<std::string> {MidiActionUser::slotLabel(7) + "    " + " - Channel Snare Channel Volume"}));
}

TEST_F(MixerJourney, ThePresetPagesReadOnTheirPanelsAndTheNamePageSaysWhatToType)
{
    chooseUserCommand("Save As...");
    auto* box = dynamic_cast<CViewContainer*>(editor()->getModalView());
    ASSERT_NE(box, nullptr);
    idle(2);
    const std::vector<skintest::TextOnPicture> named = skintest::measureTexts(frame(), box);
    bool captioned = false;
    for (const skintest::TextOnPicture& text : named)
        captioned |= text.text == PresetNamePageBase::kNameCaption;
    EXPECT_TRUE(captioned) << "the name page has no caption";
    EXPECT_EQ(poorTexts("preset_name_page", box), "");
    clickView(buttonOfPage(0));   // Cancel

    saveUserPreset("Doomed");
    chooseUserCommand("Delete");
    box = dynamic_cast<CViewContainer*>(editor()->getModalView());
    ASSERT_NE(box, nullptr);
    idle(2);
    // Both lines must be seen at all (a text too faint to tell from its
    // ground is not measured) and read well.
    std::vector<std::string> seen;
    for (const skintest::TextOnPicture& text : skintest::measureTexts(frame(), box))
        seen.push_back(text.text);
    EXPECT_EQ(seen, (std::vector<std::string> {"Do you want to remove preset", "Doomed?"}));
    EXPECT_EQ(poorTexts("preset_delete_page", box), "");
    clickView(buttonOfPage(0));
}

// The settings window lies whole over every page, also when the page moves
// up by itself while it is open: with the Songwright open, the mixer page
// comes forward when the Songwright reopens after the groove database was
// away (another instance of the instrument held it, as with two tracks of it
// in one host). The window's picture where the settings lie must be the
// settings window's own.
class SettingsOverPages : public EditorInProductSkin
{
protected:
    SettingsOverPages() { withGrooveLibrary = true; }

    bool waitForDatabase(bool available, int seconds)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (editor()->getDatabase()->isDatabaseAvailable() != available && std::chrono::steady_clock::now() < giveUp)
            idle(1);
        idle(10);
        return editor()->getDatabase()->isDatabaseAvailable() == available;
    }
    static int32_t entryOf(const COptionMenu* menu, const std::string& title)
    {
        for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
            if (title == menu->getEntry(i)->getTitle())
                return i;
        return -1;
    }
    CControl* controlIn(CViewContainer* container, int32_t tag)
    {
        for (int i = 0; container && i < container->getNbViews(); ++i) {
            CView* view = container->getView(i);
            if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == tag)
                return control;
            if (CControl* inner = controlIn(dynamic_cast<CViewContainer*>(view), tag))
                return inner;
        }
        return nullptr;
    }
};

TEST_F(SettingsOverPages, TheSettingsWindowLiesWholeOverEveryPage)
{
    CControl* songwright = editor()->getSongArea().songwrightButton;
    ASSERT_NE(songwright, nullptr);
    const CRect button = editor()->frameRectOf(songwright);
    click(int(button.left + button.getWidth() / 2), int(button.top + button.getHeight() / 2));
    idle(40);   // the panel's slide
    ASSERT_EQ(songwright->getValue(), 1.f) << "the Songwright did not open";

    CIdMenu* menu = editor()->getMainMenu();
    const int32_t settingsEntry = entryOf(menu, "Settings");
    ASSERT_GE(settingsEntry, 0);
    const struct
    {
        const char* name;
        int tabX;
    } pages[] = {{"drums", 205}, {"browser", 300}, {"search", 395}, {"mixer", 490}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        click(page.tabX + 46, 9 + 18);
        if (editor()->getModalPage())
            editor()->closeModalPage();
        backend.answerPopup(0, {settingsEntry});   // "General..."
        const CRect menuArea = menu->getMouseableArea();
        click(int(menuArea.left + 10), int(menuArea.top + menuArea.getHeight() / 2));
        idle(5);
        MRV2SettingsView* settings = editor()->getSettingsWindow();
        ASSERT_NE(settings, nullptr);

        // Another instance takes the groove database for a while.
        NamedMutex other;
        other.setName(Mrv2MainEditor::kDatabaseMutexName, false);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!other.tryCreate() && std::chrono::steady_clock::now() < giveUp)
            idle(1);
        ASSERT_TRUE(other.isHeld());
        EXPECT_TRUE(waitForDatabase(false, 10));
        other.close();
        EXPECT_TRUE(waitForDatabase(true, 60));
        ASSERT_EQ(editor()->getSettingsWindow(), settings);

        const auto shown = window()->render();
        Headless::keepIfAsked(*shown, std::string("settings_over_") + page.name);
        // The window veils the editor round its card; the card (where its
        // tabs, pages and buttons lie) is opaque, and drawn alone it must
        // look as in the window.
        const auto alone = window()->renderView(settings);
        const CRect whole = editor()->frameRectOf(settings);
        CRect card;
        for (int i = 0; i < settings->getNbViews(); ++i)
            if (settings->getView(i)->isVisible()) {
                const CRect r = editor()->frameRectOf(settings->getView(i));
                card = card.isEmpty() ? r : card.unite(r);
            }
        ASSERT_FALSE(card.isEmpty());
        int differ = 0;
        for (int y = int(card.top); y < int(card.bottom); ++y)
            for (int x = int(card.left); x < int(card.right); ++x)
                differ += Headless::near(shown->getPixel(x, y), alone->getPixel(x - int(whole.left), y - int(whole.top)), 3)
                              ? 0
                              : 1;
        EXPECT_LT(differ, int(card.getWidth() * card.getHeight()) / 100) << "pixels of the settings window covered";

        CControl* cancel = controlIn(settings, MRV2SettingsView::kCancelTag);
        ASSERT_NE(cancel, nullptr);
        const CRect place = editor()->frameRectOf(cancel);
        click(int(place.left + place.getWidth() / 2), int(place.top + place.getHeight() / 2));
        ASSERT_EQ(editor()->getSettingsWindow(), nullptr);
    }
}

// The default kit's mixes, as a user reaches them: the top bar's preset
// display lists them under the library, its next button steps to the next,
// and each is heard: one snare hit rendered under each mix, sox measuring
// the tail 0.5-1 s after it ("Studio" adds a short room, "Room" a longer
// and louder one), the kit's ten knobs kept whichever mix is in force.
class DefaultKitMixes : public MixerJourney
{
protected:
    DefaultKitMixes() { withDefaultKit = true; }

    // Peak and tail of a snare hit, in dB.
    std::pair<double, double> snareHit(const std::string& name)
    {
        testhost::RenderPlan plan;
        plan.frames = 2 * 44100;
        constexpr int64_t kAt = 4096;
        plan.midi.push_back({kAt, {0x99, 38, 110}});
        testhost::RenderResult result;
        // Rendered as a host bounces, offline: the instrument then waits for
        // the kit's samples. A busy machine's loader may not have streamed
        // them all yet, and the hit would sound another take's tail.
        host.setOffline(true);
        EXPECT_TRUE(host.render(plan, result)) << host.error();
        host.setOffline(false);
        std::string error;
        const std::string wav = root.file(name + ".wav");
        EXPECT_TRUE(testhost::writeWavFile(wav, {result.outputs.at(0)}, 44100.0, error)) << error;
        return {testsupport::decibels(testsupport::soxFigure(wav, 0, plan.frames, "Maximum amplitude")),
                testsupport::decibels(testsupport::soxFigure(wav, kAt + 22050, 22050, "RMS     amplitude"))};
    }
    std::string shownPreset() const
    {
        const char* text = editor()->getLibraryPresetMenu()->getDisplayText();
        return text ? text : "";
    }
};

TEST_F(DefaultKitMixes, TheKitsMixesAreTheTopBarsPresetsAndEachIsHeard)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    CIdMenu* presets = editor()->getLibraryPresetMenu();
    COptionMenu* library = presets->getSubMenu(0);
    ASSERT_NE(library, nullptr);
    std::vector<std::string> listed;
    for (int32_t i = 0; i < library->getNbEntries(); ++i)
        listed.push_back(library->getEntry(i)->getTitle());
    EXPECT_EQ(listed, (std::vector<std::string> {"Dry", "Studio", "Room", "Raw Tweaks"}));
    EXPECT_EQ(shownPreset(), "Dry");   // the mix the kit loads with

    std::map<std::string, std::pair<double, double>> heard;
    heard["Dry"] = snareHit("Dry");
    for (const char* mix : {"Studio", "Room"}) {
        click(798 + 14, 26 + 7);   // the next-preset button
        settle();
        EXPECT_EQ(shownPreset(), mix);
        heard[mix] = snareHit(mix);
        EXPECT_EQ(instrument()->presetKnobs().knob(0).name, "Kick") << "the kit's knobs went with " << mix;
    }
    choose(presets, 0, {0});   // "Dry" from the menu
    EXPECT_EQ(shownPreset(), "Dry");
    const auto dryAgain = snareHit("Dry again");
    for (const auto& [mix, figures] : heard)
        std::printf("%-7s peak %.1f dBFS, tail 0.5-1 s %.1f dB\n", mix.c_str(), figures.first, figures.second);
    EXPECT_GT(heard["Studio"].second, heard["Dry"].second + 6.0);
    EXPECT_GT(heard["Room"].second, heard["Studio"].second + 3.0);
    EXPECT_LT(dryAgain.second, heard["Studio"].second - 6.0) << "the room stayed after Dry was chosen";
    for (const auto& [mix, figures] : heard)
        EXPECT_LT(figures.first, -0.5) << mix << " clips";
}

}  // namespace
