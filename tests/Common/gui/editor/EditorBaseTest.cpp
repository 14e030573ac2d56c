// The editor base in an instrument linked into the test program, hosted by
// the test host on the headless backend: opening and building, idle, tags,
// modal pages, the floating tooltip, knob modes, file dialogs, drops and
// the host's keys and wheel.
#include <gtest/gtest.h>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/view/CDragContainer.h"
#include "gui/editor/CDropFrame.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/editor/OttTextLabel.h"
#include "tests/Common/gui/editor/TestEditor.h"
#include "tools/testhost/TestHost.h"
#include "platform/vst2/VstFileType.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;
using editortest::ScriptedPage;
using editortest::TestEditor;

// One instrument with the test editor in the test host, not yet started.
class EditorInHost : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the tests
    // may use host.effect() without checking it first.
    void SetUp() override { ASSERT_TRUE(host.loadEntry(editortest::testEditorEntry)) << host.error(); }
    void TearDown() override { host.unload(); }

    Zod2Idiz* instrument() const
    {
        // The object field of an AEffect is an untyped pointer, so it is taken back to AudioEffect
        // first and checked by dynamic_cast after that. A direct static_cast to Zod2Idiz would
        // skip both the base adjustment and the check.
        return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    TestEditor* editor() const { return dynamic_cast<TestEditor*>(instrument()->getEditor()); }
    // Looked up again on each call, because every opening makes a new frame. Closing leaves
    // getFrame() null, so call this only between an opening and its close.
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }
    bool openThroughHost() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }

    // Declared before the host, so it is constructed first and destroyed last, and the host and
    // its editor have a backend for their whole life.
    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(EditorInHost, OpeningTwiceBuildsOnceAndTwentyRoundsLeaveNothingBehind)
{
    ASSERT_NE(editor(), nullptr);
    EXPECT_NE(host.effect()->flags & effFlagsHasEditor, 0);
    ASSERT_TRUE(openThroughHost());   // the first opening initialises the instrument
    EXPECT_TRUE(instrument()->isInitialized());
    // Opening an editor that is already open succeeds, but the build count below must stay at 1.
    EXPECT_TRUE(openThroughHost());
    EXPECT_EQ(editor()->builds, 1);
    EXPECT_TRUE(editor()->isBuilt());
    EXPECT_EQ(editor()->getFrame()->getNbViews(), editortest::kViewCount);
    host.dispatch(effEditIdle);
    host.dispatch(effEditIdle);
    // Two idle dispatches give exactly two passes, so neither of the two openings counts as one.
    EXPECT_EQ(editor()->getIdleCount(), 2);
    for (int round = 0; round < 20; ++round) {
        // Each round must lose the frame at the close and build a new one at the opening, so a
        // view kept from an earlier round would point into a deleted frame.
        host.dispatch(effEditClose);
        EXPECT_EQ(editor()->getFrame(), nullptr);
        EXPECT_FALSE(editor()->isEditorOpen());
        ASSERT_TRUE(openThroughHost());
        host.dispatch(effEditIdle);
    }
    // One build from the first opening and one for each of the 20 rounds: 1 + 20 = 21.
    EXPECT_EQ(editor()->builds, 21);
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, AnEditorOpenedBeforeTheInstrumentIsReadyBuildsOnceItIs)
{
    ASSERT_FALSE(instrument()->isInitialized());
    // Opened directly and not through effEditOpen, because the host's opcode would initialise the
    // instrument on the way and the waiting state would never be seen.
    ASSERT_TRUE(editor()->open(nullptr));
    EXPECT_TRUE(editor()->isEditorOpen());
    EXPECT_FALSE(editor()->isBuilt());
    // The frame exists already but holds no views; being open and being built are separate states.
    EXPECT_EQ(editor()->getFrame()->getNbViews(), 0);
    editor()->idle();
    EXPECT_EQ(editor()->getIdleCount(), 0);   // idle passes count only when built

    instrument()->Initialized();   // calls buildViewsIfPending
    EXPECT_EQ(editor()->builds, 1);
    // With the views built, nothing is pending any more, so this call and the two updates after it
    // must leave the build count at 1.
    editor()->buildViewsIfPending();
    editor()->updateAllViews();   // the notifications after a state or a kit load
    editor()->refreshKitDisplay();
    EXPECT_EQ(editor()->builds, 1);
    EXPECT_EQ(editor()->getFrame()->getNbViews(), editortest::kViewCount);
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, ControlsReachTheEditorWithTheirTagSplit)
{
    ASSERT_TRUE(openThroughHost());
    struct Case
    {
        int32_t tag;
        editortest::ControlReport expected;
    };
    // The split these cases show: the low 11 bits are id, the next 7 index1, the next 7 index2 and
    // the top 7, read as signed, index3. 0x02040801 has bits 25, 18, 11 and 0 set, so each part is
    // 1. With only the sign bit set, index3 is -64, the lowest value it can hold.
    const Case cases[] = {
        {0x02040801, {1, 1, 1, 1}},
        {makeTag(68, 3, 0, -1), {68, 3, 0, -1}},                 // index3 -1: the tag is negative
        {int32_t(0xfe000000u) | (127 << 18) | (5 << 11) | 2047, {2047, 5, 127, -1}},
        {int32_t(0x80000000u), {0, 0, 0, -64}},
    };
    for (const Case& c : cases) {
        editor()->button->setTag(c.tag);
        // Cleared for each case, so that front() is the first report of this click and not one
        // left from the tag before.
        editor()->reports.clear();
        window()->click(CPoint(20, 15));
        ASSERT_FALSE(editor()->reports.empty()) << c.tag;
        const auto& r = editor()->reports.front();
        EXPECT_EQ(r.id, c.expected.id) << std::hex << c.tag;
        EXPECT_EQ(r.index1, c.expected.index1) << std::hex << c.tag;
        EXPECT_EQ(r.index2, c.expected.index2) << std::hex << c.tag;
        EXPECT_EQ(r.index3, c.expected.index3) << std::hex << c.tag;
    }
    // A pending idle command holds every report back.
    editor()->reports.clear();
    // No idle runs between this post and the click, so the command is still waiting when the
    // button reports.
    editor()->postIdleCommand(7);
    window()->click(CPoint(20, 15));
    EXPECT_TRUE(editor()->reports.empty());
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, ModalPagesCloseOnBitTwoPassOnBitOneAndOneAtATime)
{
    ASSERT_TRUE(openThroughHost());
    bool firstDeleted = false;
    // The editor owns a page once it is opened. The page notes its deletion in the flag, so the
    // flag has to outlive the page and the test reads the flag, not the pointer, after a close.
    auto* first = new ScriptedPage(ModalPage::kKeepOpen, &firstDeleted);
    editor()->openModalPage(first);
    EXPECT_EQ(editor()->getFrame()->getModalView(), first->container);
    // The page keeps the change to itself: nothing reaches the editor.
    window()->click(CPoint(120, 120));
    EXPECT_GE(first->calls, 1);
    EXPECT_TRUE(editor()->reports.empty());

    bool secondDeleted = false;
    auto* second = new ScriptedPage(ModalPage::kPassOn | ModalPage::kClose, &secondDeleted);
    editor()->openModalPage(second);
    // Only one page can be open: opening the second deleted the first, and the pointer first must
    // not be used from here on.
    EXPECT_TRUE(firstDeleted);
    // Answer 3: the page closes inside its own button's report (the kit
    // keeps the button alive until it returns) and the change still goes on.
    window()->click(CPoint(120, 120));
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    EXPECT_EQ(editor()->getFrame()->getModalView(), nullptr);
    ASSERT_FALSE(editor()->reports.empty());
    EXPECT_EQ(editor()->reports[0].id, 1);
    EXPECT_EQ(editor()->getFrame()->getNbViews(), editortest::kViewCount);   // the page's view left the frame
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, APageClosedWithItsFieldPendingLeavesNoFocus)
{
    ASSERT_TRUE(openThroughHost());
    auto* page = new ScriptedPage(ModalPage::kClose, nullptr);
    editor()->openModalPage(page);
    // The field belongs to the page. If closing the page left it pending, the next idle would give
    // the focus to a deleted view.
    editor()->setPendingTextEdit(page->field);
    editor()->closeModalPage();
    EXPECT_EQ(editor()->getPendingTextEdit(), nullptr);
    host.dispatch(effEditIdle);
    EXPECT_EQ(editor()->getFrame()->getFocusView(), nullptr);

    // While the page is shown the next idle opens its field for typing.
    auto* shown = new ScriptedPage(ModalPage::kClose, nullptr);
    editor()->openModalPage(shown);
    editor()->setPendingTextEdit(shown->field);
    host.dispatch(effEditIdle);
    // Setting the pending field does not focus it at once; the idle pass above takes it up.
    EXPECT_EQ(editor()->getFrame()->getFocusView(), shown->field);
    EXPECT_TRUE(shown->field->isOpenForTyping());
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, TheFloatingTooltipLivesSixHundredMillisecondsAfterItsLastRefresh)
{
    ASSERT_TRUE(openThroughHost());
    editor()->showTooltip(CPoint(200, 50), "12 dB");
    ASSERT_NE(editor()->getTooltipLabel(), nullptr);
    // The backend's clock moves only by these calls. The refresh comes at 400 ms and the next
    // check 590 ms later, which is 990 ms after the first showing, so the label can only be alive
    // if the refresh restarted its time.
    backend.advance(400);
    editor()->showTooltip(CPoint(200, 50), "13 dB");   // refreshed: same point, new text
    EXPECT_STREQ(editor()->getTooltipLabel()->getText(), "13 dB");
    backend.advance(590);
    host.dispatch(effEditIdle);
    EXPECT_NE(editor()->getTooltipLabel(), nullptr);
    // 590 + 20 = 610 ms since the refresh, past the limit of 600; the label goes at the idle that
    // follows, not by the clock alone.
    backend.advance(20);
    host.dispatch(effEditIdle);
    EXPECT_EQ(editor()->getTooltipLabel(), nullptr);
    EXPECT_EQ(editor()->getFrame()->getNbViews(), editortest::kViewCount);

    // Above a view: 28 px over its top, centred; never above y 8.
    editor()->showTooltipNumber(editor()->anchor, 42);
    ASSERT_NE(editor()->getTooltipLabel(), nullptr);
    EXPECT_STREQ(editor()->getTooltipLabel()->getText(), "42");
    const CRect placed = editor()->getTooltipLabel()->getViewSize();
    // The label's top lies 8 above the point it is given. The point is at y 72, which is 28 over
    // an anchor top of 100, so the label starts at 64.
    EXPECT_EQ(placed.top, 72 - 8);
    EXPECT_EQ((placed.left + placed.right) / 2, 120);
    editor()->hideTooltip();
    // The button takes clicks at y 15, so 28 above its top would be negative and the limit of 8
    // applies.
    editor()->showTooltipAtView(editor()->button, "top");
    EXPECT_EQ(editor()->getTooltipLabel()->getViewSize().top, 0);   // y 8 - 8
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, ATooltipWiderThanItsParentStaysInsideIt)
{
    ASSERT_TRUE(openThroughHost());
    auto* narrow = new CViewContainer(CRect(300, 300, 500, 400));
    editor()->getFrame()->addView(narrow);
    const std::string text(50, 'W');
    // The point and the label's rectangle are in the parent's own coordinates, so the bounds below
    // are 0 and its width of 200, not 300 and 500 in the frame.
    editor()->showTooltip(CPoint(190, 50), text.c_str(), narrow);
    const CRect placed = editor()->getTooltipLabel()->getViewSize();
    EXPECT_GE(placed.left, 0);
    EXPECT_LE(placed.right, 200);
    // A short text near the right edge moves left to fit.
    editor()->showTooltip(CPoint(195, 20), "abc", narrow);
    const CRect shortOne = editor()->getTooltipLabel()->getViewSize();
    EXPECT_LE(shortOne.right, 200);
    // The label moves only as far as it must; one pushed back to the left edge would fail here.
    EXPECT_GT(shortOne.left, 100);
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, KnobModeTakesTheUsersDigitOverTheHostsMode)
{
    struct Case
    {
        const char* stored;
        int32_t hostMode;
        int32_t expected;
    };
    // A stored 0 to 2 wins over the host: "0" beats host mode 2, and "2" beats host mode 0. "3" is
    // outside that range, so the host's 2 stays.
    const Case cases[] = {
        {"3", 2, 2}, {"10", 1, 1}, {"0", 2, 0}, {"2", 0, 2}, {"", 1, 1}, {nullptr, 0, 0},
    };
    TestEditor* e = editor();
    for (const Case& c : cases) {
        // The user's mode is static and is shared by all editors, so without this reset a case
        // could pass on the choice loaded by the case before it.
        EditorBase35::userKnobMode = -1;
        instrument()->setSetting("KnobMode", c.stored);
        EXPECT_TRUE(e->setKnobMode(c.hostMode));
        e->loadKnobMode();
        EXPECT_EQ(e->getKnobMode(), c.expected) << (c.stored ? c.stored : "(none)");
    }
    EXPECT_TRUE(e->setKnobMode(1));
    EXPECT_FALSE(e->setKnobMode(4));
    EXPECT_FALSE(e->setKnobMode(-1));
    EditorBase35::userKnobMode = -1;
    // With the user's choice cleared the host's mode shows through, and it is still 1: the refused
    // 4 and -1 changed nothing.
    EXPECT_EQ(e->getKnobMode(), 1);
    // The host's opcode reaches it too.
    host.dispatch(effSetEditKnobMode, 0, 0);
    EXPECT_EQ(e->getKnobMode(), 0);

    EditorBase35::userKnobMode = 1;
    e->saveKnobMode();
    EXPECT_EQ(instrument()->getSetting("KnobMode").value_or(""), "1");
    EditorBase35::userKnobMode = -1;
    e->saveKnobMode();
    // -1 means no choice by the user, and saving it removes the setting instead of storing "-1".
    EXPECT_FALSE(instrument()->getSetting("KnobMode").has_value());
    // The static outlives this fixture, and the opcode above left it at 0; later tests in the same
    // program would start from that value.
    EditorBase35::hostKnobMode = 2;
}

TEST_F(EditorInHost, FileSelectorOffersDosAndUnixExtensionsAndCancelsEmpty)
{
    ASSERT_TRUE(openThroughHost());
    const VstFileType types[] = {
        VstFileType("MIDI file", "Midi", "mid", "midi"),
        VstFileType("Wave", "WAVE", "wav", "wav"),
        VstFileType("No extension", "TEXT", "", "txt"),
    };
    // The answer is queued before the call, because the selector returns its result directly and
    // leaves no moment to answer in between.
    backend.answerFileDialog({"/tmp/a.mid"});
    auto chosen = editor()->runFileSelector("Import", 0, types, 3, "/tmp");
    EXPECT_EQ(chosen, std::vector<std::string>({"/tmp/a.mid"}));
    ASSERT_EQ(backend.fileDialogs().size(), 1u);
    const auto& record = backend.fileDialogs().back();
    EXPECT_EQ(record.title, "Import");
    EXPECT_EQ(record.initialDirectory, "/tmp");
    // Three types give three entries, but not one each: the MIDI type gives mid and midi, the Wave
    // type names wav twice and gives it once, and the type called "No extension" gives none.
    ASSERT_EQ(record.extensions.size(), 3u);
    EXPECT_EQ(record.extensions[0].extension, "mid");
    EXPECT_EQ(record.extensions[1].extension, "midi");
    EXPECT_EQ(record.extensions[1].description, "MIDI file");
    EXPECT_EQ(record.extensions[2].extension, "wav");

    backend.cancelFileDialog();
    // Style 3 asks for a folder and needs no file types; a cancelled dialog comes back as an empty
    // list.
    EXPECT_TRUE(editor()->runFileSelector("Folder", 3, nullptr, 0, nullptr).empty());
    EXPECT_TRUE(backend.fileDialogs().back().style == CFileSelector::kSelectDirectory);
    const size_t dialogs = backend.fileDialogs().size();
    EXPECT_TRUE(editor()->runFileSelector("Bad", 4, nullptr, 0, nullptr).empty());
    EXPECT_EQ(backend.fileDialogs().size(), dialogs);   // no dialog for other styles
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, DropsGoToTheViewsFirstThenToTheEditor)
{
    ASSERT_TRUE(openThroughHost());
    ASSERT_NE(dynamic_cast<CDropFrame*>(editor()->getFrame()), nullptr);
    // No view of the test editor takes files at this point, so the drop falls through to the
    // editor's own handler.
    EXPECT_TRUE(window()->dropFiles(CPoint(300, 300), {"/etc/hosts"}));
    ASSERT_EQ(editor()->globalDrops.size(), 1u);
    EXPECT_EQ(editor()->globalDrops[0], CPoint(300, 300));
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, TheHostsWheelAndKeysReachTheFrame)
{
    ASSERT_TRUE(openThroughHost());
    struct WheelView : CView
    {
        using CView::CView;
        bool onWheel(const CPoint&, const float& distance, const CButtonState&) override
        {
            turned += distance;
            // True marks the turn as used, which the host sees as the answer 1 of its dispatch.
            return true;
        }
        int32_t onKeyDown(VstKeyCode& key) override
        {
            keys.push_back(key.character);
            return 1;
        }
        float turned = 0;
        std::vector<int32_t> keys;
    };
    // Covers the whole frame and is added last, so it lies on top wherever the mouse is. The frame
    // owns it after addView.
    auto* view = new WheelView(CRect(0, 0, 1024, 768));
    editor()->getFrame()->addView(view);
    // The wheel message below carries a distance but no position, so the mouse has to be over the
    // view beforehand.
    window()->mouseMove(CPoint(500, 500));
    EXPECT_EQ(host.dispatch(effVendorSpecific, vstFourCC("stCA"), vstFourCC("Whee"), nullptr, 2.0f), 1);
    EXPECT_FLOAT_EQ(view->turned, 2.0f);
    // Keys go to the view with the focus, not to the one under the mouse.
    editor()->getFrame()->setFocusView(view);
    EXPECT_EQ(host.dispatch(effEditKeyDown, 'q', 0, nullptr, 0.0f), 1);
    EXPECT_EQ(view->keys, std::vector<int32_t>({'q'}));
    host.dispatch(effEditClose);
}

TEST_F(EditorInHost, ShellOpensGoThroughTheKitsCheckedCall)
{
    ASSERT_TRUE(openThroughHost());
    EXPECT_TRUE(editor()->shellOpen("https://example.org/x", nullptr));
    EXPECT_FALSE(editor()->shellOpen("javascript:alert(1)", nullptr));
    EXPECT_FALSE(editor()->shellOpen("$(rm -rf ~)", "/tmp"));
    // One record for three calls: a refused target does not reach the backend at all.
    ASSERT_EQ(backend.shellOpens().size(), 1u);
    EXPECT_EQ(backend.shellOpens()[0].target, "https://example.org/x");
    EXPECT_TRUE(editor()->showFileInExplorer("/etc/hosts"));
    EXPECT_FALSE(editor()->showFileInExplorer("/no/such/file"));
    // The path that does not exist was turned down before the backend was asked, so only
    // /etc/hosts counts, and that file must exist on the test machine.
    EXPECT_EQ(backend.reveals().size(), 1u);

    // The scripted effect is what dragFileOut returns, and the dragging flag must be down again
    // once it has returned.
    backend.setDragEffect(1);
    EXPECT_EQ(editor()->dragFileOut("/etc/hosts"), 1);
    EXPECT_FALSE(editor()->isDraggingOut());
    EXPECT_EQ(backend.fileDrags(), std::vector<std::string>({"/etc/hosts"}));
    host.dispatch(effEditClose);
}

}  // namespace
