// Right-click controls in a headless frame: a right click reports once with
// the flag raised and changes nothing; the parameter-bound field reads typed
// text through its parameter; the drag handle stops at its track's ends.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/editor/params/RightClickControls.h"
#include "platform/vst2/VstKeyCodes.h"

namespace {

using namespace VSTGUI;

struct Heard
{
    int32_t tag;
    float value;
    bool rightClick;
};

class Listener : public CControlListener
{
public:
    void valueChanged(CControl* control) override
    {
        const CRCControl* rc = rightClickOf(control);
        heard.push_back({control->getTag(), control->getValue(), rc && rc->rightClick});
        if (rc && rc->rightClick)
            control->setValue(0.9f);   // whatever the listener does, the value comes back
    }
    std::vector<Heard> heard;
};

// A dB parameter of -36..+12 with its default at 0 dB.
class Gain : public MLParameterBase
{
public:
    Gain() : MLParameterBase("Channel Volume", std::make_shared<const dBPFunc>(-36.0f, 12.0f, false))
    {
        setDefaultPosition(0.75f);
    }
    void setValue(float v, const Index&, int32_t) override { value = v; }
    float getValue(const Index&) const override { return value; }
    float value = 1.0f;
};

class RightClickFrame : public ::testing::Test
{
protected:
    RightClickFrame()
    {
        frame = new CFrame(CRect(0, 0, 300, 200), nullptr, nullptr);
        window = Headless::Backend::of(frame);
    }
    ~RightClickFrame() override { frame->forget(); }

    Headless::Backend backend;
    BitmapCache skin;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    Listener listener;
};

TEST_F(RightClickFrame, RightClickReportsOnceAndLeavesTheValue)
{
    auto* slider = new CRCHorizontalSlider(CRect(10, 10, 110, 28), &listener, 6, CPoint(), 100, skin.get("138"),
                                           nullptr);
    slider->setValue(0.3f);
    slider->setDefaultValue(0.5f);
    frame->addView(slider);
    for (CButtonState buttons : {CButtonState(kRButton), CButtonState(kLButton | kApple)}) {
        listener.heard.clear();
        EXPECT_EQ(window->mouseDown(CPoint(40, 15), buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        window->mouseUp(CPoint(40, 15), buttons);
        ASSERT_EQ(listener.heard.size(), 1u) << buttons;
        EXPECT_TRUE(listener.heard[0].rightClick);
        EXPECT_EQ(listener.heard[0].value, 0.3f);
        EXPECT_EQ(slider->getValue(), 0.3f);
        EXPECT_EQ(slider->getDefaultValue(), 0.5f);
        EXPECT_FALSE(slider->rightClick);
        EXPECT_EQ(slider->clickX, 30);
        EXPECT_EQ(slider->clickY, 5);
    }
    EXPECT_TRUE(slider->isTypeOf("CRCHorizontalSlider"));
    EXPECT_TRUE(slider->isTypeOf("CSlider"));

    auto* knob = new CRCAnimKnob(CRect(150, 10, 214, 74), &listener, 29, skin.get("knob_reverb.png"));
    knob->setValue(0.4f);
    frame->addView(knob);
    listener.heard.clear();
    window->mouseDown(CPoint(180, 40), kRButton);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(knob->getValue(), 0.4f);
    std::unique_ptr<CBaseObject> copy(knob->newCopy());
    EXPECT_TRUE(copy->isTypeOf("CRCAnimKnob"));
}

TEST_F(RightClickFrame, OnOffButtonIgnoresNearlyTransparentPixels)
{
    // kit_test_alpha.png: transparent margins of 4 pixels around an opaque body.
    auto* button = new CRCCtrlOnOffButton(CRect(10, 10, 50, 50), &listener, 3, skin.get("kit_test_alpha.png"));
    frame->addView(button);
    EXPECT_FALSE(button->hitTest(CPoint(11, 11)));
    EXPECT_TRUE(button->hitTest(CPoint(30, 30)));
    window->click(CPoint(30, 30));
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_TRUE(button->isTypeOf("CCtrlOnOffButton"));
}

TEST_F(RightClickFrame, ParameterFieldReadsTypedTextAndReportsRightClicksOfItsSlider)
{
    Gain gain;
    auto* edit = new CRCEdit(CRect(10, 100, 60, 113), &listener, 1, nullptr, &gain);
    EXPECT_EQ(edit->getDefaultValue(), 0.75f);
    EXPECT_EQ(edit->getWheelInc(), gain.stepSize());
    frame->addView(edit);
    window->click(CPoint(30, 105));
    for (int i = 0; i < 16; ++i)
        window->key(0, VKEY_BACK);
    window->typeText("-12");
    window->key(0, VKEY_RETURN);
    EXPECT_NEAR(edit->getValue(), 0.5f, 1e-5f);   // -12 dB of -36..+12
    window->renderView(edit);
    EXPECT_STREQ(edit->getText(), "-12.0");

    auto* fader = new CRCVerticalSlider(CRect(100, 20, 131, 150), nullptr, 5, CPoint(), 130, skin.get("139"),
                                        nullptr);
    frame->addView(fader);
    edit->linkSlider(fader);
    listener.heard.clear();
    window->mouseDown(CPoint(115, 60), kRButton);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].tag, 1);   // reported as the field's own right click
    EXPECT_TRUE(listener.heard[0].rightClick);
    EXPECT_NEAR(edit->getValue(), 0.5f, 1e-5f);

    listener.heard.clear();
    EXPECT_EQ(window->mouseDown(CPoint(30, 105), kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_TRUE(listener.heard[0].rightClick);
    EXPECT_FALSE(edit->isOpenForTyping());
}

TEST_F(RightClickFrame, DragHandleStopsAtTheEndsOfItsTrack)
{
    Gain gain;
    auto* edit = new CRCEdit(CRect(0, 0, 11, 18), &listener, 1, nullptr, &gain);
    // A horizontal track 100 wide for a handle of 11 x 18 (image 138).
    auto* handle = new CRCDragValue(CRect(20, 150, 120, 168), skin.get("138"), edit);
    frame->addView(handle);
    window->mouseDown(CPoint(25, 155), kLButton);
    window->mouseMove(CPoint(500, 155), kLButton);
    EXPECT_EQ(handle->getViewSize().right, 120);
    EXPECT_EQ(edit->getValue(), 1.0f);
    window->mouseMove(CPoint(-500, 155), kLButton);
    EXPECT_EQ(handle->getViewSize().left, 20);
    EXPECT_EQ(edit->getValue(), 0.0f);
    window->mouseUp(CPoint(-500, 155), kLButton);
}

}  // namespace
