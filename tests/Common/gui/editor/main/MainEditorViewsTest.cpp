// The main editor's one-time initialisation and its view tree: the
// parameter table and host slots, the tree built alike at every opening, a
// background wider than the window, the library preset menu from program
// names, the main menu, the transport, the loading meter, the browser slides
// on the injected clock, and the window drawn on the colour-coded skin.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <map>
#include <sstream>
#include <typeinfo>

#include "plugin/ActionBinding.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/mixer/CMixer.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CSlider.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/view/CVuMeter.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/GroovePaths.h"
#include "gui/editor/params/EditorParameters.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "tools/testkit/KitGraphics.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "plugin/MLParameterBase.h"
#include "gui/widgets/DragSymbol.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "plugin/ParamAction.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

// Set by a test before it opens the editor. It is at file scope because the editor is made by a
// plain factory function, which has no way to take a test's own data. Empty means the base class's
// answer is used; the fixture empties it before and after each test so no choice carries over.
std::string gLibraryFolder;
// The position in this list is the program index, so names appear in the order given here. An
// empty list does not mean "no programs": it hands the question back to the base class.
std::vector<std::string> gProgramNames;

// The editor on a library folder and program names the test chooses.
class SkinnedEditor : public Mrv2MainEditor
{
public:
    using Mrv2MainEditor::Mrv2MainEditor;
    // Asked by the editor through the virtual call, so a test changes the library without
    // installing one.
    std::string soundLibraryFolder() const override
    {
        return gLibraryFolder.empty() ? Mrv2MainEditor::soundLibraryFolder() : gLibraryFolder;
    }
    // With test names set, indices 0 to size - 1 get a name and any other index gets nullopt; with
    // seven names, index 7 has none. The base class is not asked in that case, so real program
    // names never mix with the test's.
    std::optional<std::string> libraryProgramName(int32_t index) override
    {
        if (gProgramNames.empty())
            return Mrv2MainEditor::libraryProgramName(index);
        // The sign is tested before the cast, since size_t of a negative index would be a huge
        // number.
        if (index < 0 || size_t(index) >= gProgramNames.size())
            return std::nullopt;
        return gProgramNames[size_t(index)];
    }
};

// The signature has to match the template parameter of entryWithEditor exactly, return type
// included, which is why it returns the base pointer and not SkinnedEditor.
Mrv2Editor* makeSkinnedEditor(Zod2Idiz* instrument)
{
    return new SkinnedEditor(instrument);
}

// A plain entry function that host.loadEntry can call. The factory is in force only during that
// call, so a test that unloads the instrument has to load it again through this entry to get a
// SkinnedEditor.
constexpr auto skinnedEntry = &maineditortest::entryWithEditor<&makeSkinnedEditor>;
using maineditortest::skinColour;

// Every view of a container, depth first.
void collectViews(CViewContainer* container, std::vector<CView*>& views)
{
    // A container is put in the list before its own children, so the order follows the tree: a box
    // with two buttons, then a label, gives box, button, button, label. The container passed in is
    // not listed itself.
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        views.push_back(view);
        if (auto* inner = dynamic_cast<CViewContainer*>(view))
            collectViews(inner, views);
    }
}

// One line per view: class, tag, rectangle, visibility and image size.
std::string dumpTree(CFrame* frame)
{
    std::vector<CView*> views;
    // The frame is not among the views, so its own size and background are not part of the text.
    collectViews(frame, views);
    std::ostringstream out;
    for (CView* view : views) {
        const CRect r = view->getViewSize();
        // The dynamic type's name as the compiler spells it, so the text is fit for comparing two
        // trees of one run, not for storing. The class name can still be searched for in it, as
        // the test does with "DragSymbol".
        out << typeid(*view).name() << ' ';
        if (auto* control = dynamic_cast<CControl*>(view))
            out << control->getTag() << ' ';
        out << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << (view->isVisible() ? " v" : " h");
        // The image's size is written and not its address, so a tree that loads its images again
        // still gives the same text.
        if (CBitmap* image = view->getBackground())
            out << ' ' << image->getWidth() << 'x' << image->getHeight();
        out << '\n';
    }
    return out.str();
}

// Finds hidden views too, and the first one in tree order when several controls share a tag. Null
// therefore means that no control with this tag was built, not that it is invisible.
CView* viewWithTag(CFrame* frame, int32_t tag)
{
    std::vector<CView*> views;
    collectViews(frame, views);
    for (CView* view : views)
        if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == tag)
            return view;
    return nullptr;
}

// Loads a new instrument for each test but leaves the editor closed, so a test can still choose
// settings, library folder and program names before it calls open(). The accessors below look
// everything up again on each call, which keeps them right after a reload.
class MainEditorViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptied before the instrument is loaded, so its editor starts with the base class's
        // library and names.
        gLibraryFolder.clear();
        gProgramNames.clear();
        ASSERT_TRUE(host.loadEntry(skinnedEntry)) << host.error();
        instrument()->setSetting("Conveniences", "0");   // settings outlive the instrument
    }
    void TearDown() override
    {
        // The instrument goes first, so no living editor sees the folder and names change under
        // it.
        host.unload();
        gLibraryFolder.clear();
        gProgramNames.clear();
    }
    // Gives the test a fresh instrument under another value of the setting. The setting is written
    // between loading and opening, so it is in place when the views are built.
    void reload(const char* conveniences)
    {
        host.unload();
        ASSERT_TRUE(host.loadEntry(skinnedEntry)) << host.error();
        instrument()->setSetting("Conveniences", conveniences);
    }

    Zod2Idiz* instrument() const
    {
        // The effect stores its object as an untyped pointer to AudioEffect, so it is first cast
        // back to exactly that type. Only from there can dynamic_cast find the instrument; a cast
        // straight from the untyped pointer to Zod2Idiz could give a wrong address. Valid only
        // while an instrument is loaded.
        return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    // Passes no parent window, since the frame is drawn by the headless backend. A non-zero answer
    // counts as opened.
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    void close() { host.dispatch(effEditClose); }
    // Belongs to the open window, so the tests use it between open() and close() only and ask
    // again after a second opening.
    CFrame* frame() const { return editor()->getFrame(); }

    // Declared before the host because members are destroyed in reverse order: the backend and its
    // clock outlive the host and any window it still holds.
    Headless::Backend backend;
    testhost::TestHost host;
};

// --- the parameter table ------------------------------------------------------------------------

TEST_F(MainEditorViews, InitializationRegistersTheTableAndBindsTheTenHostSlotsToTheRelay)
{
    ASSERT_TRUE(open());   // the first opening opens the instrument, which initialises the editor
    std::vector<int32_t> ids;
    instrument()->registry().forEach([&](int32_t id, const MLParameterBase&) { ids.push_back(id); });
    // Sorted so the comparison does not depend on the order in which the registry visits its
    // parameters.
    std::sort(ids.begin(), ids.end());
    // Built in ascending order: 1 to 27, then six single ids, 33 in all. Comparing whole lists
    // catches a missing id as well as an extra one.
    std::vector<int32_t> expected;
    for (int32_t id = 1; id <= 27; ++id)
        expected.push_back(id);
    for (int32_t id : {29, 51, 52, 54, 55, 107})
        expected.push_back(id);
    EXPECT_EQ(ids, expected);

    MLParameterBase* master = editor()->findParameter(107);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->plainName(), "Master Volume");
    // The master volume's position 24/36 is 0 dB: it writes a gain of 1.0, while the top of the
    // range is 12 dB higher.
    EXPECT_FLOAT_EQ(master->defaultPosition(), 24.f / 36.f);
    MLParameterBase* relay = editor()->findParameter(29);
    ASSERT_NE(relay, nullptr);
    ASSERT_EQ(instrument()->hostBindings.count(), 10);
    // All ten slots point to the same parameter, so the action's first index is the one thing
    // checked here that tells them apart: slot 3 carries ix1 = 3, and ix2 stays 0.
    for (int32_t slot = 0; slot < 10; ++slot) {
        const ActionBinding* binding = instrument()->hostBindings.binding(slot);
        ASSERT_NE(binding, nullptr) << slot;
        EXPECT_EQ(binding->parameter, relay) << slot;
        EXPECT_EQ(binding->parameterId, 29) << slot;
        ASSERT_NE(binding->action, nullptr) << slot;
        EXPECT_EQ(binding->action->ix1, slot);
        EXPECT_EQ(binding->action->ix2, 0);
    }
    for (const char* kind : {"basic", "mics", "micsrel", "spads"})
        EXPECT_NE(instrument()->prototypes().find(kind), nullptr) << kind;
    // The master volume fader takes its default from parameter 107.
    EXPECT_FLOAT_EQ(editor()->getVolumeSlider()->getDefaultValue(), 24.f / 36.f);
    // Initialising again changes nothing (the registry refuses taken ids).
    editor()->BasicInitialize();
    size_t count = 0;
    instrument()->registry().forEach([&](int32_t, const MLParameterBase&) { ++count; });
    EXPECT_EQ(count, expected.size());
    close();
}

TEST_F(MainEditorViews, RegisteredValueFunctionsWriteAndShowWhatTheTableSays)
{
    ASSERT_TRUE(open());
    struct Case
    {
        int32_t id;
        float position;
        double value;   // what the parameter writes; NAN: not checked
        const char* text;
    };
    // The pitch row worked through: the range is 27 semitones each way, so 0.75 lies half way up
    // the upper half, at 13.5 semitones. That is 13.5 / 12 = 1.125 octaves, a ratio of 2^1.125,
    // shown as 1 octave and 1.5 semitones. In the first row position 0 writes exactly 0 and reads
    // "Off", although -36 dB would be a gain of about 0.016.
    const Case cases[] = {
        {18, 0.f, 0.0, "Off"},                        // dB -36..0 with unit
        {18, 1.f, 1.0, "0.0 dB"},
        {8, 0.75f, std::pow(2.0, 1.125), " 1:01.5"},  // pitch: 2 octaves 3 semitones each way
        {12, 1.f, 0.0, nullptr},                      // release at its default: none
        {107, 24.f / 36.f, 1.0, "0.0"},               // master volume without unit
    };
    for (const Case& c : cases) {
        MLParameterBase* parameter = editor()->findParameter(c.id);
        ASSERT_NE(parameter, nullptr) << c.id;
        const float value = parameter->function().toValue(c.position);
        EXPECT_NEAR(value, c.value, 1e-4) << c.id << " at " << c.position;
        // A case without a text checks the written value alone. The text is formatted from the
        // value just computed, not from the position, so both functions are tested as a pair.
        if (c.text) {
            char text[64] = {};
            parameter->function().formatText(text, value);
            EXPECT_STREQ(text, c.text) << c.id << " at " << c.position;
        }
    }
    EXPECT_FLOAT_EQ(editor()->findParameter(12)->defaultPosition(), 1.f);
    close();
}

TEST_F(MainEditorViews, InitializationMakesTheUserMidiFolderAndFlagsAMissingMidiLibrary)
{
    // Set before the first opening, because that is when the editor initialises.
    instrument()->setSetting("alwaysLoopSelected", "1x");   // only the first character counts
    ASSERT_TRUE(open());
    EXPECT_TRUE(std::filesystem::is_directory(editor()->getUserMidiFolder())) << editor()->getUserMidiFolder();
    EXPECT_NE(editor()->getUserMidiFolder().find("User MIDI"), std::string::npos);
    EXPECT_NE(editor()->getUserTreeProvider(), nullptr);
    EXPECT_TRUE(editor()->isAlwaysLoopSelected());
    EXPECT_FALSE(editor()->getDatabaseMutexName().empty());
    ASSERT_NE(editor()->getDatabase(), nullptr);
    EXPECT_TRUE(editor()->getDatabase()->isReaderStarted());
    close();

    // From here on no editor is needed, only the folder test. "MY MIDIFILES" and ".svn" do not
    // count as library folders, so a folder holding just these two gives the same answer as an
    // empty one; a single other folder beside them turns the answer to true.
    testsupport::TempDir midi;
    EXPECT_FALSE(GroovePaths::hasLibrarySubfolders(midi.path()));
    std::filesystem::create_directories(midi.file("MY MIDIFILES"));
    std::filesystem::create_directories(midi.file(".svn"));
    EXPECT_FALSE(GroovePaths::hasLibrarySubfolders(midi.path()));
    std::filesystem::create_directories(midi.file("Rock Pack"));
    EXPECT_TRUE(GroovePaths::hasLibrarySubfolders(midi.path()));
}

// --- view construction ----------------------------------------------------------------------

TEST_F(MainEditorViews, TwoOpeningsBuildTheSameTreeAndReuseTheDrawers)
{
    ASSERT_TRUE(open());
    const std::string first = dumpTree(frame());
    // These are compared by address after the second opening: the editor has to hand out the very
    // same drawers and images, whereas the views need only look alike in the text dump. The null
    // checks matter, since two null pointers would also compare equal.
    IScrollbarDrawer* list = editor()->getListScrollbarDrawer();
    IScrollbarDrawer* horizontal = editor()->getHorizontalScrollbarDrawer();
    CBitmap* option = editor()->getDrumOptionImage();
    CBitmap* notLoaded = editor()->getPadNotLoadedImage();
    CBitmap* unloaded = editor()->getDrumOptionUnloadedImage();
    ASSERT_NE(notLoaded, nullptr);
    ASSERT_NE(unloaded, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(option, nullptr);
    close();
    ASSERT_TRUE(open());
    EXPECT_EQ(dumpTree(frame()), first);
    EXPECT_EQ(editor()->getListScrollbarDrawer(), list);
    EXPECT_EQ(editor()->getHorizontalScrollbarDrawer(), horizontal);
    EXPECT_EQ(editor()->getDrumOptionImage(), option);
    EXPECT_EQ(editor()->getPadNotLoadedImage(), notLoaded);
    EXPECT_EQ(editor()->getDrumOptionUnloadedImage(), unloaded);
    EXPECT_NE(first.find("DragSymbol"), std::string::npos);
    // The drag symbols are part of the tree from the start and stay hidden while nothing is
    // dragged.
    EXPECT_FALSE(editor()->getGrooveDragSymbol()->isVisible());
    EXPECT_FALSE(editor()->getKitPieceDragSymbol()->isVisible());
    close();
}

TEST_F(MainEditorViews, WithoutALibraryTheDrumsPageCoversTheWindowAndNoLayoutMeansNoPads)
{
    // Created before the first opening so that it catches the lines of both.
    LogCapture log;
    ASSERT_TRUE(open());
    // With no background picture the page takes the window from its top edge, 900 by 665. With a
    // picture, as in the next test, the same size starts 25 px down.
    EXPECT_EQ(editor()->getPageView(Mrv2MainEditor::kDrumsPage)->getViewSize(), CRect(0, 0, 900, 665));
    EXPECT_EQ(editor()->getContentWidth(), 900);
    EXPECT_EQ(editor()->getContentHeight(), 665);
    EXPECT_TRUE(editor()->doesBackgroundFitWindow());
    EXPECT_EQ(frame()->getBackground(), nullptr);
    EXPECT_TRUE(editor()->getKitPads().empty());
    close();
    ASSERT_TRUE(open());
    close();
    // One line per opening.
    const std::string errors = log.errors();
    // Each search starts one character after the last hit, so a line is counted once and the loop
    // ends at npos.
    size_t lines = 0;
    for (size_t at = errors.find("No KitLayout available\n"); at != std::string::npos;
         at = errors.find("No KitLayout available\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << errors;
}

TEST_F(MainEditorViews, ABackgroundWiderThanTheWindowIsSharedByTheFrameAndTheDrumsPage)
{
    testsupport::TempDir library;
    std::filesystem::create_directories(library.file("GraphicsV2"));
    // The picture has to be on disk, and the folder chosen, before open(), as the editor takes its
    // background at the opening. At 1002 by 700 it is larger than the window both ways.
    maineditortest::writeZonedBackground(library.file("GraphicsV2/background.png"), 1002, 700);
    gLibraryFolder = library.path();
    ASSERT_TRUE(open());
    CViewContainer* drums = editor()->getPageView(Mrv2MainEditor::kDrumsPage);
    EXPECT_EQ(drums->getViewSize(), CRect(0, 25, 900, 690));
    ASSERT_NE(drums->getBackground(), nullptr);
    // Frame and page show one picture without a seam: the page starts 25 px down, so its offset is
    // the frame's 4 plus 25 = 29. The horizontal offset is 101 for both, as both start at the left
    // edge.
    EXPECT_EQ(drums->getBackOffset(), CPoint(101, 29));
    EXPECT_EQ(frame()->getBackOffset(), CPoint(101, 4));
    EXPECT_EQ(editor()->getContentWidth(), 1002);
    EXPECT_EQ(editor()->getContentHeight(), 700);
    EXPECT_FALSE(editor()->doesBackgroundFitWindow());

    auto* window = Headless::Backend::of(frame());
    ASSERT_NE(window, nullptr);
    // The picture's columns past 101 and rows past 29 are (40, 40, 120); its
    // first 101 columns are redder and its first 29 rows greener.
    const CColor inside = MakeCColor(40, 40, 120, 255);
    // A window point maps to the picture by adding the frame's offset (101, 4), so (600, 300)
    // shows (701, 304). At (150, 10) the point lies above the page, so the frame itself draws it,
    // from picture row 14, inside the green zone of 29 rows. A page without its offset would show
    // the red zone at x = 30.
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{600, 300, inside, 2, "drums page: image point (701, 304)"},
                                    {30, 400, inside, 2, "drums page left edge: image column 131"},
                                    {150, 10, MakeCColor(40, 200, 120, 255), 2, "frame: image point (251, 14)"}},
                                   "main_editor_wide_background"));
    close();
}

TEST_F(MainEditorViews, ConveniencesAloneAddTheirViewsAndTheirMenuEntries)
{
    struct Case
    {
        const char* conveniences;
        int32_t baseCount;
        const char* firstEntry;
    };
    // The two extra entries go in front of the menu, so the base count is also the index of the
    // first regular entry: 0 without conveniences, 2 with them.
    for (const Case& c : {Case {"0", 0, "About Marovia"}, Case {"1", 2, "Logging"}}) {
        reload(c.conveniences);
        ASSERT_TRUE(open());
        EXPECT_EQ(editor()->getMainMenuBaseCount(), c.baseCount) << c.conveniences;
        ASSERT_NE(editor()->getMainMenu(), nullptr);
        EXPECT_STREQ(editor()->getMainMenu()->getEntry(0)->getTitle(), c.firstEntry);
        ASSERT_NE(editor()->getKitPresetMenu(), nullptr);
        EXPECT_EQ(editor()->getKitPresetMenu()->isVisible(), c.baseCount != 0) << c.conveniences;
        // The kit preset menu exists in both cases and is merely hidden, but the controls with
        // these tags are not built at all, hence the test for null.
        if (c.baseCount == 0) {
            for (int32_t tag : {63, 64, 65, 66, 71, 85, 124, 126, 35, 144})
                EXPECT_EQ(viewWithTag(frame(), tag), nullptr) << tag;
        }
        close();
    }
}

TEST_F(MainEditorViews, TheMainMenuListsItsEntriesAndSubmenusInOrder)
{
    ASSERT_TRUE(open());
    CIdMenu* menu = editor()->getMainMenu();
    // Separators are entries with an index of their own, so they are kept in the list as "-". That
    // is why the submenus are fetched below at 11 for "Settings" and 13 for "Advanced".
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle());
    const std::vector<std::string> expected = {"About Marovia", "About Sound Libraries", "Operation Manual",
                                               "Online Support", "-", "Check for Updates", "-", "Load Project...",
                                               "Save Project...", "Set as Default Project", "-", "Settings", "-",
                                               "Advanced"};
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(menu->getTag(), 72);
    EXPECT_EQ(menu->getViewSize(), CRect(839, 15, 894, 34));
    COptionMenu* settings = menu->getSubMenu(11);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->getNbEntries(), 5);
    EXPECT_STREQ(settings->getEntry(4)->getTitle(), "Sound Engine...");
    COptionMenu* advanced = menu->getSubMenu(13);
    ASSERT_NE(advanced, nullptr);
    EXPECT_STREQ(advanced->getEntry(0)->getTitle(), "Restore Factory MIDI Database...");
    // The same object, not a copy: what the editor puts in its libraries menu appears in the main
    // menu.
    EXPECT_EQ(menu->getSubMenu(1), editor()->getAboutLibrariesMenu());
    close();
}

// --- presets --------------------------------------------------------------------------------

// The titles of a menu's entries; a submenu as "title{...}".
std::string menuTree(const COptionMenu* menu)
{
    // Works down the menu recursively, with a space between entries of one level. A menu with A, a
    // separator and B holding C reads "A - B{C}", and an empty submenu reads "B{}".
    std::string out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const CMenuItem* item = menu->getEntry(i);
        if (!out.empty())
            out += ' ';
        out += item->isSeparator() ? std::string("-") : std::string(item->getTitle());
        if (const COptionMenu* sub = menu->getSubMenu(i))
            out += "{" + menuTree(sub) + "}";
    }
    return out;
}

TEST_F(MainEditorViews, TheLibraryPresetMenuIsATreeOfTheProgramNames)
{
    // Set before the opening, which builds the menu. The names cover these rules: a "#" is shown
    // as "/", "Base/Kit" stays one title, neighbours with the same leading parts share a submenu,
    // and the last name has more parts than the menu has levels. The first name counts towards the
    // seven but adds no entry of its own to the expected tree.
    gProgramNames = {"MVPRST00006a",
                     "Base/Kit/Brushes/Ballad",
                     "Jazz#Swing/Brushes/Ballad",
                     "Jazz#Swing/Brushes/Waltz",
                     "Rock/Brushes/Slow",
                     "Jazz#Swing/Brushes/Late",
                     "A/B/C/D/E/F"};
    ASSERT_TRUE(open());
    EXPECT_EQ(editor()->getLibraryPresetCount(), 7);
    CIdMenu* menu = editor()->getLibraryPresetMenu();
    const std::string tree = menuTree(menu);
    // A new first component clears the deeper levels: the second "Jazz/Swing"
    // and its "Brushes" are new submenus; five components keep the rest in the title.
    EXPECT_EQ(tree.substr(0, tree.find("User Presets{") + 13),
              "Base/Kit{Brushes{Ballad}} Jazz/Swing{Brushes{Ballad Waltz}} Rock{Brushes{Slow}} "
              "Jazz/Swing{Brushes{Late}} A{B{C{D{E/F}}}} - User Presets{");
    EXPECT_EQ(menu->getSubMenu(menu->getNbEntries() - 1), editor()->getUserPresetMenu());
    EXPECT_EQ(menu->getTag(), 77);
    EXPECT_EQ(menu->getMouseableArea(), CRect(612, 15, 796, 40));
    close();
}

// Needs no fixture, as the title is worked out by a static function. The cases place the plug-in's
// own version at 2.2.1 or later and before 2.2.10: a library asking for 2.2.1 or 2.1 gives no
// line, nor does one that names no version, while 2.2.10 and 2.3 do.
TEST(LibraryRequirement, OnlyANewerRequiredVersionShowsATitleLine)
{
    EXPECT_EQ(Mrv2MainEditor::requirementTitle(std::nullopt), "");
    EXPECT_EQ(Mrv2MainEditor::requirementTitle(std::string("2.2.1")), "");
    EXPECT_EQ(Mrv2MainEditor::requirementTitle(std::string("2.1")), "");
    EXPECT_EQ(Mrv2MainEditor::requirementTitle(std::string("2.3")), "-TRequires Marovia 2.3");
    EXPECT_EQ(Mrv2MainEditor::requirementTitle(std::string("2.2.10")), "-TRequires Marovia 2.2.10");
}

TEST_F(MainEditorViews, TheLoadingMeterOpensOnTheLastFrameOfItsFade)
{
    ASSERT_TRUE(open());
    CVuMeter* meter = editor()->getLoadingMeter();
    CAnimKnob* fade = editor()->getLoadingFade();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->getViewSize(), CRect(611, 11, 797, 41));
    EXPECT_FALSE(meter->isVisible());   // a library loaded before the opening: the fade's last frame
    EXPECT_TRUE(fade->isVisible());
    // Value 1 is the end of the fade; the drawn window test below looks for it as image 9 of the
    // fade's picture.
    EXPECT_FLOAT_EQ(fade->getValue(), 1.f);

    close();
}

// --- transport -----------------------------------------------------------------------------

TEST_F(MainEditorViews, TheTransportStandsWhereItsMouseAreasChainAndPlayAnimates)
{
    ASSERT_TRUE(open());
    struct Case
    {
        int32_t tag;
        CRect rect;
        CRect mouse;
    };
    // The buttons are 49 px wide but stand 38 px apart, so each picture covers 11 px of the one
    // before. From the second button on, the mouse area therefore starts 8 px inside the picture,
    // for example at 279 instead of 271, while the first button keeps its whole rectangle.
    const Case cases[] = {
        {54, CRect(233, 603, 282, 650), CRect(233, 603, 282, 650)},
        {52, CRect(271, 603, 320, 650), CRect(279, 603, 320, 650)},
        {51, CRect(309, 603, 358, 650), CRect(317, 603, 358, 650)},
        {55, CRect(347, 603, 396, 650), CRect(355, 603, 396, 650)},
    };
    for (const Case& c : cases) {
        CControl* button = editor()->getTransportButton(c.tag);
        ASSERT_NE(button, nullptr) << c.tag;
        EXPECT_EQ(button->getViewSize(), c.rect) << c.tag;
        EXPECT_EQ(button->getMouseableArea(), c.mouse) << c.tag;
    }
    CAnimKnob* animation = editor()->getPlayAnimation();
    EXPECT_EQ(animation->getViewSize(), CRect(315, 609, 352, 641));
    EXPECT_FALSE(animation->isVisible());
    CView* tap = viewWithTag(frame(), 146);
    ASSERT_NE(tap, nullptr);
    EXPECT_FALSE(tap->isVisible());
    EXPECT_EQ(tap->getViewSize().left, 388 + 227 - 63);

    // The song is started on the track itself, past the editor, so the button and the animation
    // can change only when the idle call looks at the track. The same holds for each step below:
    // first the clock or the track moves, then an idle call shows it.
    instrument()->songTrack->setPlaying(true);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(animation->isVisible());
    EXPECT_EQ(editor()->getTransportButton(51)->getValue(), 1.f);
    // One frame lasts 50 on the injected clock, and the value is frame / 20. Five frames give
    // 5/20.
    backend.advance(50 * 5);
    host.dispatch(effEditIdle);
    EXPECT_NEAR(animation->getValue(), 5.f / 20.f, 1e-4);
    // Sixteen more frames make 21, and since the frames run from 0 to 20, the 21st step is frame 0
    // again.
    backend.advance(50 * 16);   // 21 frames, then round again
    host.dispatch(effEditIdle);
    EXPECT_NEAR(animation->getValue(), 0.f, 1e-4);
    // The qualified name calls the base class's function directly and not an override.
    instrument()->songTrack->SongTrack::setPlaying(false);   // as the audio thread ends a stop
    host.dispatch(effEditIdle);
    EXPECT_FALSE(animation->isVisible());
    EXPECT_EQ(editor()->getTransportButton(51)->getValue(), 0.f);

    // The master volume fader writes the mixer's gain through parameter 107.
    CHorizontalSlider* volume = editor()->getVolumeSlider();
    // Setting the value does not tell the editor, so valueChanged is called by hand, as the
    // control would after a mouse move. The top of the range is +12 dB, a gain of about 3.98.
    volume->setValue(1.f);
    editor()->valueChanged(volume);
    EXPECT_NEAR(instrument()->getMixer().masterGain.load(), std::pow(10.0, 12.0 / 20.0), 1e-3);
    // The bottom of the fader is silence and not just a low level, so the gain is compared with
    // exactly 0.
    volume->setValue(0.f);
    editor()->valueChanged(volume);
    EXPECT_EQ(instrument()->getMixer().masterGain.load(), 0.f);

    // The loop parameter and the loop button show the song's loop flag.
    MLParameterBase* loop = editor()->findParameter(54);
    ASSERT_NE(loop, nullptr);
    instrument()->songTrack->setLoopArea(0.0, 4.0);
    // Off is tried before on, so the flag found set afterwards must come from the second call.
    loop->setValue(0.f, ParamIndex {}, 0);
    EXPECT_FALSE(instrument()->songTrack->isLoopActive());
    loop->setValue(1.f, ParamIndex {}, 0);
    EXPECT_TRUE(instrument()->songTrack->isLoopActive());
    // No idle call has run since the parameter was set, so the button has to follow the parameter
    // at once.
    EXPECT_EQ(editor()->getTransportButton(54)->getValue(), 1.f);
    close();
}

// --- pages ----------------------------------------------------------------------------------

TEST_F(MainEditorViews, TheShownPagesTabHasNoClickAreaAndTheOthersTheirWholeRectangle)
{
    ASSERT_TRUE(open());
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    // An empty area keeps clicks from the tab already lit; an on/off button would otherwise switch
    // itself off. The area has to come back when another page is shown, which is why the other
    // three tabs are checked too.
    for (int32_t page = 0; page < 4; ++page) {
        COnOffButton* tab = editor()->getPageTab(page);
        if (page == Mrv2MainEditor::kBrowserPage)
            EXPECT_TRUE(tab->getMouseableArea().isEmpty()) << page;
        else
            EXPECT_EQ(tab->getMouseableArea(), tab->getViewSize()) << page;
    }
    close();
}

TEST_F(MainEditorViews, ShrinkingTheBrowserTwiceSlidesOnceAndEndsAtItsTarget)
{
    ASSERT_TRUE(open());
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    CViewContainer* browser = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    const CRect start = browser->getViewSize();
    ASSERT_EQ(start.top, 44);
    editor()->restoreBrowser();   // in place: nothing
    EXPECT_EQ(frame()->getAnimator()->getAnimationCount(), 0u);
    editor()->shrinkBrowser();
    // Three views slide together, and all three are compared with the target further down: the
    // browser page, its frame and the search page.
    EXPECT_EQ(frame()->getAnimator()->getAnimationCount(), 3u);
    backend.advance(100);
    host.dispatch(effEditIdle);
    const int midway = browser->getViewSize().top;
    EXPECT_LT(midway, 44);
    editor()->shrinkBrowser();   // under way: not started again
    EXPECT_EQ(frame()->getAnimator()->getAnimationCount(), 3u);
    // With the 100 already passed this makes 350, enough for the whole slide. Had the second call
    // started it again from the middle, the views would not have arrived yet.
    backend.advance(250);
    host.dispatch(effEditIdle);
    CRect target = start;
    // The page starts at 44 and moves up by 447 + 44 = 491, so its top ends at -447.
    target.offset(0, -447 - 44);
    EXPECT_EQ(browser->getViewSize(), target);
    EXPECT_EQ(editor()->getBrowserFrame()->getViewSize(), target);
    EXPECT_EQ(editor()->getPageView(Mrv2MainEditor::kSearchPage)->getViewSize(), target);
    // While the browser is shrunk the drums tab is hidden but the search tab stays, and restoring
    // brings the drums tab back.
    EXPECT_FALSE(editor()->getPageTab(Mrv2MainEditor::kDrumsPage)->isVisible());
    EXPECT_TRUE(editor()->getPageTab(Mrv2MainEditor::kSearchPage)->isVisible());

    editor()->restoreBrowser();
    backend.advance(350);
    host.dispatch(effEditIdle);
    EXPECT_EQ(browser->getViewSize(), start);
    EXPECT_TRUE(editor()->getPageTab(Mrv2MainEditor::kDrumsPage)->isVisible());
    close();
}

TEST_F(MainEditorViews, TheUserMidiToggleStopsThreePixelsBeforeThePageEdge)
{
    ASSERT_TRUE(open());
    CViewContainer* browser = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    const int pageWidth = int(browser->getViewSize().getWidth());
    struct Case
    {
        int32_t x;
        int toggleLeft;   // -1: pushed against the right end
    };
    // At x = 600 the toggle sits 2 px further right, at 602. The second x lies beyond the page, so
    // the toggle is held with its right edge 3 px inside the page.
    for (const Case& c : {Case {600, 602}, Case {pageWidth + 1, -1}}) {
        editor()->placeUserMidiPanel(c.x);
        const CRect toggle = editor()->getUserMidiToggle()->getViewSize();
        if (c.toggleLeft >= 0) {
            EXPECT_EQ(toggle.left, c.toggleLeft) << c.x;
        } else {
            EXPECT_EQ(toggle.right, pageWidth - 3) << c.x;
        }
        // The button and the slide are placed from the toggle, so they stop with it: for x = 600
        // they give 602 - 5 = 597 and 602 - 228 = 374. The panel and the file tree follow x
        // itself, even when the toggle is held back; the tree's right edge is then x - 2.
        EXPECT_EQ(editor()->getBrowserOptionsButton()->getViewSize().right, toggle.left - 5) << c.x;
        EXPECT_EQ(editor()->getBrowserTopSlide()->getViewSize().left, toggle.left - 228) << c.x;
        EXPECT_EQ(editor()->getUserMidiPanel()->getViewSize().left, c.x);
        EXPECT_EQ(editor()->getUserFileTreeRect().right, c.x + 1 - 3);
    }
    close();
}

// --- kit pads ------------------------------------------------------------------------------

TEST_F(MainEditorViews, TheLibrarysKitLayoutPlacesItsPadsOnTheDrumsPage)
{
    testsupport::TempDir root;
    testkit::KitSpec spec;
    spec.graphics = true;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
    // The instrument made by SetUp was loaded before the library was installed, so it is replaced
    // by one that starts with the library in place.
    host.unload();
    ASSERT_TRUE(host.loadEntry(skinnedEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();   // the instrument opens with the library
    LogCapture log;
    ASSERT_TRUE(open());
    // No test folder is set here, so this is the base class's own answer, and it shows that the
    // installed library was found.
    ASSERT_FALSE(editor()->soundLibraryFolder().empty());
    ASSERT_EQ(editor()->getKitPads().size(), spec.pads.size()) << log.errors();
    for (size_t p = 0; p < spec.pads.size(); ++p) {
        const CRect pad = editor()->getKitPads()[p]->getViewSize();
        EXPECT_EQ(pad.left, testkit::padLeft(int(p))) << spec.pads[p];
        EXPECT_EQ(pad.top, testkit::padTop(int(p))) << spec.pads[p];
        EXPECT_EQ(pad.getWidth(), testkit::kPadSide) << spec.pads[p];
    }
    EXPECT_EQ(log.errors().find("No KitLayout available"), std::string::npos);
    // Drawn where the layout puts them: the drums page starts 25 px down.
    auto* window = Headless::Backend::of(frame());
    ASSERT_NE(window, nullptr);
    const auto picture = window->render();
    Headless::keepIfAsked(*picture, "main_editor_kit_pads");
    // A point on the page away from the pads serves as the reference: a pad counts as drawn when
    // its centre differs clearly from it.
    const CColor empty = picture->getPixel(450, 400);
    for (size_t p = 0; p < spec.pads.size(); ++p) {
        const int x = testkit::padLeft(int(p)) + testkit::kPadSide / 2;
        // Pad positions count from the page's corner and pixels from the window's, hence the 25.
        // Half the side is added to probe the middle of the pad.
        const int y = 25 + testkit::padTop(int(p)) + testkit::kPadSide / 2;
        EXPECT_FALSE(probe::near(picture->getPixel(x, y), empty, 8)) << spec.pads[p] << " at " << x << "," << y;
    }
    close();
}

// --- the window as drawn --------------------------------------------------------------------

TEST_F(MainEditorViews, TheDrumsPageWindowShowsItsTabsTransportAndVolume)
{
    ASSERT_TRUE(open());
    auto* window = Headless::Backend::of(frame());
    ASSERT_NE(window, nullptr);
    // Tabs and transport at rest (their upper states), the master volume
    // handle at 0 dB, the loading fade's last frame, the MIDI lamps out.
    const int handleLeft = 705 + int(std::lround(105.0 * 24.0 / 36.0));
    // Tolerance 0: the colours have to match exactly.
    std::vector<probe::Expect> probes = maineditortest::drumsPageFrameProbes(0);
    probes.push_back({handleLeft + 2, 621 + 8, skinColour("vol_fader_small.png", 0), 0, "volume handle at 0 dB"});
    probes.push_back({611 + 93, 11 + 15, skinColour("loading_bar_big_fade_animation.png", 9), 0,
                      "loading fade, last frame"});
    probes.push_back({852 + 13, 615 + 3, skinColour("midi_led.png", 0), 0, "MIDI in lamp out"});
    EXPECT_TRUE(probe::probePixels(*window->render(), probes, "main_editor_drums_window"));
    close();
}

// What the transport and the MIDI input change, as drawn: the play button's
// playing frame while the song plays (probed below the song view, which
// overlaps the buttons' top edge), its resting frame after the stop; the
// MIDI input lamp lit after an event and out once its hold has passed.
TEST_F(MainEditorViews, ThePlayButtonAndTheMidiLampShowTheirStatesAsDrawn)
{
    ASSERT_TRUE(open());
    auto* window = Headless::Backend::of(frame());
    ASSERT_NE(window, nullptr);
    // Both expectations look at the same point and differ only in the image of the button's strip,
    // so one cannot pass in place of the other. The lamp's pair below works the same way.
    const probe::Expect playing {309 + 4, 603 + 12, skinColour("play_button.png", 1), 0, "play, playing"};
    const probe::Expect resting {309 + 4, 603 + 12, skinColour("play_button.png", 0), 0, "play, resting"};
    const probe::Expect lampLit {852 + 13, 615 + 3, skinColour("midi_led.png", 1), 0, "MIDI in lamp lit"};
    const probe::Expect lampOut {852 + 13, 615 + 3, skinColour("midi_led.png", 0), 0, "MIDI in lamp out"};

    // Started through the editor this time, where the transport test drives the track directly.
    editor()->setSongPlaying(true, false);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(probe::probePixels(*window->render(), {playing}, "main_editor_playing"));
    editor()->setSongPlaying(false, false);
    // No audio is processed in this test, so the stop asked for above has to be completed by hand
    // before the idle call.
    instrument()->songTrack->SongTrack::setPlaying(false);   // as the audio thread ends the stop
    host.dispatch(effEditIdle);
    EXPECT_TRUE(probe::probePixels(*window->render(), {resting}, "main_editor_stopped"));

    // Status 0x90 is a note-on on the first MIDI channel, here for note 36. The lamp is drawn lit
    // after the next idle call.
    editor()->showMidiInput(0x90, 36);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(probe::probePixels(*window->render(), {lampLit}, "main_editor_midi_in"));
    // The clock moves on by 3300 in three steps, with an idle call after each so the editor can
    // act on the time that has passed.
    for (int i = 0; i < 3; ++i) {
        backend.advance(1100);
        host.dispatch(effEditIdle);
    }
    EXPECT_TRUE(probe::probePixels(*window->render(), {lampOut}, "main_editor_midi_in_out"));
    close();
}

// The mixer page as drawn: its strips stand on the page once it is shown.
TEST_F(MainEditorViews, TheMixerPageDrawsItsStripsWhenShown)
{
    testsupport::TempDir root;
    testkit::KitSpec spec;
    spec.graphics = true;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
    // Loaded anew for the same reason as in the kit pad test: the mixer's strips come from a
    // library that was not there when SetUp ran.
    host.unload();
    ASSERT_TRUE(host.loadEntry(skinnedEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_TRUE(open());
    auto* window = Headless::Backend::of(frame());
    ASSERT_NE(window, nullptr);
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    CMixer* mixer = editor()->getMixerView();
    ASSERT_NE(mixer, nullptr);
    ASSERT_EQ(mixer->stripCount(), 4);
    // An idle call runs between showing the page and drawing it, so pending updates are in the
    // picture.
    host.dispatch(effEditIdle);
    const auto picture = window->render();
    Headless::keepIfAsked(*picture, "main_editor_mixer_page");
    // Each strip's container draws its strip background over the page's own picture.
    for (int32_t strip = 0; strip < mixer->stripCount(); ++strip) {
        CViewContainer* container = mixer->strips()[size_t(strip)].container;
        ASSERT_NE(container, nullptr);
        // The point is half way across the strip and 150 px down in the strip's own coordinates.
        // localToFrame changes it in place to window coordinates, which the picture needs.
        CPoint where(container->getViewSize().getWidth() / 2, 150);
        container->localToFrame(where);
        const CColor drawn = picture->getPixel(int(where.x), int(where.y));
        // Checks only that something other than the page's picture is drawn there, not which
        // colour the strip has. A strip that is missing or drawn elsewhere would let the page's
        // colour through.
        EXPECT_FALSE(probe::near(drawn, skinColour("mixer_bg.png", 0), 8)) << "strip " << strip;
    }
    close();
}

}  // namespace
