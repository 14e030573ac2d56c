// The kit's controls under scripted mouse input: knobs in every knob mode
// and the stepped mode, buttons, sliders, and the edit reports that reach
// the listener and the frame's editor.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CKnob.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CSlider.h"
#include "tests/platform/vstgui/view/KitFixture.h"

namespace kittest {
namespace {

// The editor side of a frame: its knob mode, and the edits it hears of.
class StubEditor : public VSTGUIEditorInterface
{
public:
    int32_t getKnobMode() const override { return knobMode; }
    void beginEdit(int32_t tag) override { log.push_back("editor begin " + std::to_string(tag)); }
    void endEdit(int32_t tag) override { log.push_back("editor end " + std::to_string(tag)); }
    int32_t knobMode = kCircularMode;
    EventLog log;
};

class Listener : public CControlListener
{
public:
    explicit Listener(EventLog& log) : log(&log) {}
    void valueChanged(CControl* control) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "changed %d %.3f", control->getTag(), control->getValue());
        log->push_back(text);
    }
    void controlBeginEdit(CControl* control) override { log->push_back("begin " + std::to_string(control->getTag())); }
    void controlEndEdit(CControl* control) override { log->push_back("end " + std::to_string(control->getTag())); }
    int32_t controlModifierClicked(CControl* control, CButtonState buttons) override
    {
        log->push_back("modifier " + std::to_string(control->getTag()) + " " + std::to_string(buttons));
        return takeModifierClicks ? 1 : 0;
    }
    EventLog* log;
    bool takeModifierClicks = false;
};

class Controls : public KitTest
{
protected:
    Controls()
    {
        frame->forget();
        frame = new CFrame(CRect(0, 0, 400, 300), nullptr, &editor);
        window = Headless::Backend::of(frame);
    }
    StubEditor editor;
    Listener listener {log};
};

TEST_F(Controls, KnobDragsFollowTheKnobModeAndItsModifiers)
{
    struct Case
    {
        int32_t mode;
        CButtonState buttons;
        CPoint press;
        CPoint release;
        float expected;
    };
    // The knob covers (100, 100) to (160, 160); its centre is (130, 130).
    const Case cases[] = {
        {kLinearMode, kLButton, CPoint(130, 130), CPoint(130, 30), 0.7f},           // 100 px of 200 up
        {kLinearMode, kLButton, CPoint(130, 130), CPoint(230, 130), 0.7f},          // ... or right
        {kLinearMode, kLButton | kShift, CPoint(130, 130), CPoint(130, 30), 0.25f}, // ten times finer
        {kCircularMode, kLButton | kAlt, CPoint(130, 130), CPoint(130, 30), 0.7f},  // Alt: linear
        {kCircularMode, kLButton, CPoint(130, 100), CPoint(130, 100), 0.5f},        // straight up: half way
        {kCircularMode, kLButton, CPoint(100, 130), CPoint(100, 130), 1.f / 6.f},   // left: 45 of 270 degrees
        {kRelativCircularMode, kLButton, CPoint(100, 130), CPoint(130, 100), 0.2f + 1.f / 3.f},
        {kLinearMode, kRButton, CPoint(130, 130), CPoint(130, 30), 0.2f},           // not the left button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " buttons " << c.buttons);
        editor.knobMode = c.mode;
        auto* knob = new CKnob(CRect(100, 100, 160, 160), &listener, 7, nullptr, nullptr);
        knob->setValue(0.2f);
        frame->addView(knob);
        window->mouseDown(c.press, c.buttons);
        window->mouseMove(c.release, c.buttons);
        window->mouseUp(c.release, c.buttons);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-4f);
        frame->removeView(knob);
    }
}

TEST_F(Controls, SteppedKnobsKeepToWholeStepsAndTheirPressPoint)
{
    editor.knobMode = kLinearMode;
    auto* knob = new CAnimKnob(CRect(0, 0, 61, 61), &listener, 142, 80, 61, nullptr);
    knob->setWheelInc(0.1f);
    knob->setSteppedMode(true);
    frame->addView(knob);
    knob->setValue(0.37f);
    knob->bounceValue();
    EXPECT_FLOAT_EQ(knob->getValue(), 0.4f);

    knob->setValue(0.2f);
    window->mouseDown(CPoint(30, 30));
    std::vector<float> seen;
    for (const int dy : {4, 8, 14, 20, 26, 34}) {   // raw values 0.22 .. 0.37
        window->mouseMove(CPoint(30, 30 - dy), kLButton);
        seen.push_back(std::round(knob->getValue() * 10.f) / 10.f);
    }
    window->mouseUp(CPoint(30, -4));
    EXPECT_EQ(seen, (std::vector<float> {0.2f, 0.2f, 0.3f, 0.3f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.4f);
    // One wheel step is one step.
    window->wheel(CPoint(30, 30), 1.f);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    // The film strip shows frame round(0.5 * 79), or counts from its end.
    EXPECT_EQ(knob->currentFrame(), 40);
    knob->setValue(0.1f);
    knob->setInverseBitmap(true);
    EXPECT_EQ(knob->currentFrame(), 71);   // round(0.9 * 79)
}

TEST_F(Controls, EditsReachTheListenerAndTheFramesEditorOnce)
{
    editor.knobMode = kLinearMode;
    auto* knob = new CKnob(CRect(0, 0, 40, 40), &listener, 9, nullptr, nullptr);
    knob->setValue(0.f);
    frame->addView(knob);
    window->mouseDown(CPoint(20, 20));
    window->mouseMove(CPoint(20, 0), kLButton);
    window->mouseUp(CPoint(20, 0));
    EXPECT_EQ(log, (EventLog {"begin 9", "changed 9 0.100", "end 9"}));
    EXPECT_EQ(editor.log, (EventLog {"editor begin 9", "editor end 9"}));

    // Control with the left button resets to the default, inside one edit,
    // once the listener has let the modifier click pass.
    log.clear();
    backend.advance(1000);   // not a double click
    knob->setDefaultValue(0.5f);
    window->click(CPoint(20, 20), kLButton | kControl);
    EXPECT_EQ(log, (EventLog {"modifier 9 34", "begin 9", "changed 9 0.500", "end 9"}));
}

TEST_F(Controls, KickButtonsReportReleasesInsideAndOnOffButtonsToggle)
{
    auto* kick = new CKickButton(CRect(0, 0, 40, 20), &listener, 1, nullptr);
    auto* toggle = new COnOffButton(CRect(100, 0, 140, 20), &listener, 2, nullptr);
    frame->addView(kick);
    frame->addView(toggle);

    window->mouseDown(CPoint(10, 10));
    EXPECT_EQ(kick->getValue(), 1.f);
    window->mouseMove(CPoint(60, 10), kLButton);   // off the button: released look
    EXPECT_EQ(kick->getValue(), 0.f);
    window->mouseMove(CPoint(20, 10), kLButton);
    window->mouseUp(CPoint(20, 10));
    backend.advance(1000);
    window->mouseDown(CPoint(10, 10));
    window->mouseUp(CPoint(70, 10));               // released elsewhere: no press reported
    EXPECT_EQ(entriesOf(log, "changed 1"), (EventLog {"changed 1 1.000", "changed 1 0.000", "changed 1 0.000"}));

    window->click(CPoint(120, 10));
    window->click(CPoint(120, 10), kRButton);      // only the left button toggles
    backend.advance(1000);
    window->click(CPoint(120, 10));
    EXPECT_EQ(entriesOf(log, "changed 2"), (EventLog {"changed 2 1.000", "changed 2 0.000"}));

    // A listener that takes modifier clicks keeps the button as it is.
    listener.takeModifierClicks = true;
    backend.advance(1000);
    window->click(CPoint(120, 10), kLButton | kAlt);
    EXPECT_EQ(toggle->getValue(), 0.f);
    EXPECT_EQ(log.back(), "modifier 2 " + std::to_string(kLButton | kAlt));
}

TEST_F(Controls, SlidersPlaceTheHandleByValueAndFollowTheDrag)
{
    // A 10 px handle travelling 110 px (100 px for its left edge) from x = 5.
    auto handle = owned(new CBitmap(10, 20));
    auto* slider = new CHorizontalSlider(CRect(0, 0, 120, 20), &listener, 3, CPoint(5, 0), 110, handle.get(), nullptr);
    slider->setValue(0.5f);
    frame->addView(slider);
    EXPECT_EQ(slider->handleRect(), CRect(55, 0, 65, 20));
    window->mouseDown(CPoint(58, 10));             // on the handle: grabbed where pressed
    window->mouseMove(CPoint(78, 10), kLButton);
    window->mouseUp(CPoint(78, 10));
    EXPECT_NEAR(slider->getValue(), 0.7f, 1e-5f);
    window->click(CPoint(10, 10));                 // off the handle: it jumps there
    EXPECT_NEAR(slider->getValue(), 0.f, 1e-5f);

    auto* fader = new CVerticalSlider(CRect(200, 0, 220, 120), &listener, 4, CPoint(0, 0), 120, handle.get(), nullptr);
    fader->setValue(1.f);
    frame->addView(fader);
    EXPECT_EQ(fader->handleRect(), CRect(200, 0, 210, 20));   // the maximum at the top
    fader->setValue(0.f);
    EXPECT_EQ(fader->handleRect(), CRect(200, 100, 210, 120));
}

}  // namespace
}  // namespace kittest
