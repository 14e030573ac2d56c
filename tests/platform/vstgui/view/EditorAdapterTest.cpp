// The editor adapter under the VST2 editor opcodes: the host opens, sizes,
// idles, types into and closes an editor whose frame is headless.
#include <gtest/gtest.h>

#include "platform/vstgui/view/AEffGUIEditor.h"
#include "platform/vst2/AudioEffectX.h"
#include "platform/vstgui/view/CKnob.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/platform/vstgui/view/KitFixture.h"
#include "platform/vst2/VstKeyCodes.h"
#include "platform/vst2/VstOpcodes.h"

namespace kittest {
namespace {

// Plays the host of an effect whose callback answers zero to whatever it asks, and sends editor
// opcodes through the effect's dispatcher. Opening makes the test editor build its frame with a
// text field, a knob and a view that logs its own deletion, and the tests look at these through
// the editor's pointers. Those pointers are good until the close opcode, which releases the frame.
// Keys and clock ticks that come later have to cope with an editor that has no frame.
intptr_t silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}

class TestEditor : public AEffGUIEditor
{
public:
    TestEditor(AudioEffect* effect, EventLog& log) : AEffGUIEditor(effect), log(&log)
    {
        // ERect runs top, left, bottom, right, so this is 120 high and 300 wide, the size of the
        // frame made in open().
        rect = {0, 0, 120, 300};
    }
    bool open(void* ptr) override
    {
        AEffGUIEditor::open(ptr);
        setFrame(new CFrame(CRect(0, 0, 300, 120), ptr, this));
        field = new CTextEdit(CRect(10, 10, 110, 30), nullptr, 1, "Kit");
        knob = new CKnob(CRect(150, 10, 200, 60), nullptr, 2, nullptr, nullptr);
        knob->setValue(0.5f);
        // The frame owns the views from here on; field and knob are plain pointers for the tests
        // and dangle after the close.
        frame->addView(field);
        frame->addView(knob);
        frame->addView(new RecordingView(CRect(0, 90, 20, 110), "marker", *log));
        return true;
    }
    EventLog* log;
    CTextEdit* field = nullptr;
    CKnob* knob = nullptr;
};

class Synth : public AudioEffectX
{
public:
    Synth() : AudioEffectX(&silentHost, 1, 2) {}
};

class EditorAdapter : public ::testing::Test
{
protected:
    // Declared first and so destroyed last: a view still writes to the log from its destructor.
    EventLog log;
    Headless::Backend backend;
    Synth effect;
};

TEST_F(EditorAdapter, TheHostsEditorCallsReachTheFrameAndItsViews)
{
    auto* editor = new TestEditor(&effect, log);
    effect.setEditor(editor);
    int hostWindow = 0;
    ASSERT_EQ(effect.dispatcher(effEditOpen, 0, 0, &hostWindow, 0.f), 1);
    CFrame* frame = editor->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getSystemWindow(), &hostWindow);
    ERect* rect = nullptr;
    ASSERT_EQ(effect.dispatcher(effEditGetRect, 0, 0, &rect, 0.f), 1);
    EXPECT_EQ(rect->right, 300);

    // Idle runs posted work; keys go to the focus view.
    bool ran = false;
    frame->post([&] { ran = true; });
    effect.dispatcher(effEditIdle, 0, 0, nullptr, 0.f);
    EXPECT_TRUE(ran);
    frame->setFocusView(editor->field);
    EXPECT_EQ(effect.dispatcher(effEditKeyDown, '2', 0, nullptr, 0.f), 1);
    // Return has to come before the text is checked, since typed characters reach getText() at the
    // commit.
    EXPECT_EQ(effect.dispatcher(effEditKeyDown, 0, VKEY_RETURN, nullptr, 0.f), 1);
    EXPECT_STREQ(editor->field->getText(), "Kit2");
    EXPECT_EQ(effect.dispatcher(effEditKeyDown, 0, VKEY_HELP, nullptr, 0.f), 0);

    // The host's wheel turns the view under the pointer.
    Headless::Backend::of(frame)->mouseMove(CPoint(170, 30));
    // onWheel() takes no position, so the move to (170, 30), inside the knob, must come first; one
    // step then raises 0.5 to 0.6.
    EXPECT_TRUE(editor->onWheel(1.f));
    EXPECT_FLOAT_EQ(editor->knob->getValue(), 0.6f);

    // The knob mode: only the kit's three.
    EXPECT_EQ(effect.dispatcher(effSetEditKnobMode, 0, kLinearMode, nullptr, 0.f), 1);
    EXPECT_EQ(frame->getKnobMode(), kLinearMode);
    EXPECT_EQ(effect.dispatcher(effSetEditKnobMode, 0, 7, nullptr, 0.f), 0);
    EXPECT_EQ(frame->getKnobMode(), kLinearMode);
    effect.dispatcher(effSetEditKnobMode, 0, kCircularMode, nullptr, 0.f);

    // Closing releases the frame and every view in it.
    effect.dispatcher(effEditClose, 0, 0, nullptr, 0.f);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(log.back(), "marker deleted");
    EXPECT_TRUE(backend.frames().empty());
    EXPECT_EQ(effect.dispatcher(effEditKeyDown, 'x', 0, nullptr, 0.f), 0);
}

TEST_F(EditorAdapter, TheHeadlessClockDrivesTheEditorsIdle)
{
    auto* editor = new TestEditor(&effect, log);
    effect.setEditor(editor);
    effect.dispatcher(effEditOpen, 0, 0, nullptr, 0.f);
    int runs = 0;
    editor->getFrame()->post([&] { ++runs; });
    backend.advance(Headless::Backend::kDefaultIdlePeriod);
    EXPECT_EQ(runs, 1);
    effect.dispatcher(effEditClose, 0, 0, nullptr, 0.f);
    // No assertion follows: the step passes if the tick does not touch the released frame.
    backend.advance(100);   // no frame left to idle
}

}  // namespace
}  // namespace kittest
