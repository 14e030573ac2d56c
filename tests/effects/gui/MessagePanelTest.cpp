// The message panel's layout, measured with a typeface of fixed advance.
#include "effects/gui/ComponentContainer.h"
#include "effects/gui/PluginDialog.h"

#include "tests/effects/gui/FixedAdvanceFont.h"
#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing of its own; the tests take only the message-loop set-up, which JUCE components rely
// on.
class MessagePanel : public MessageLoopTest
{
};

TEST_F(MessagePanel, LabelAndButtonAreSizedFromTheLines)
{
    const auto font = fixedAdvanceFont(15.0f);
    // 200 pixels for 20 letters make 10 per letter. The sizes expected below are worked out from
    // that, so the test stops here if the font differs.
    ASSERT_FLOAT_EQ(font.getStringWidthFloat(juce::String::repeatedString("a", 20)), 200.0f);

    // The longest line sets the width, 200 x 1.025 = 205, and the number of lines the height, 2 x
    // 15 x 1.3 = 39. "\r\n" counts as one line break, and it does not matter which line is the
    // longer.
    struct Case
    {
        juce::String text;
        int labelWidth, labelHeight;
    };
    const Case cases[] = {
        {juce::String::repeatedString("a", 20) + "\n" + juce::String::repeatedString("b", 10), 205, 39},
        {juce::String::repeatedString("a", 10) + "\r\n" + juce::String::repeatedString("b", 20), 205, 39},
        {"one line", 82, 20},   // 80 × 1.025 = 82, 15 × 1.3 = 19.5 rounds to 20
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto label = qz::createMessageLabel(c.text, font, juce::Justification::centred);
        EXPECT_EQ(label->getName(), "messageLabel");
        EXPECT_EQ(label->getWidth(), c.labelWidth);
        EXPECT_EQ(label->getHeight(), c.labelHeight);
        // Both start as true, so the false expected for self can only come from the label.
        bool self = true, children = true;
        label->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self);
    }

    const auto panel = qz::createMessagePanel(cases[0].text, font, juce::Justification::centredLeft);
    // A cast to a reference throws when the type is wrong, so the test ends here instead of going
    // on with a null pointer.
    auto& container = dynamic_cast<qz::ComponentContainer&>(*panel);
    EXPECT_EQ(panel->getName(), "panel");
    // The label of 205 x 39 with 10 pixels around it gives 10 + 205 + 10 = 225. The height adds
    // the 30-pixel button and a gap: 10 + 39 + 10 + 30 + 10 = 99.
    EXPECT_EQ(panel->getWidth(), 225);
    EXPECT_EQ(panel->getHeight(), 99);
    auto* label = container.getChild<juce::Label>("messageLabel");
    auto* button = container.getChild<qz::PluginDialog::ExitModalStateButton>("OK");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(10, 10, 205, 39));
    EXPECT_EQ(label->getJustificationType(), juce::Justification::centredLeft);
    // Centred below the label: (225 - 50) / 2 = 87.5, cut to 87, and 10 + 39 + 10 = 59 for the
    // top.
    EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(87, 59, 50, 30));
    EXPECT_EQ(button->getButtonText(), "OK");
    EXPECT_EQ(button->getResult(), 0);
}

TEST_F(MessagePanel, ModalIdsAreProperties)
{
    juce::Component window;
    // A window without an id reads as -1, so it matches no other number.
    EXPECT_FALSE(qz::hasModalId(&window, -2));
    EXPECT_TRUE(qz::hasModalId(&window, -1));   // read with the default -1
    qz::setModalId(window, 7);
    EXPECT_TRUE(qz::hasModalId(&window, 7));
    EXPECT_FALSE(qz::hasModalId(&window, 8));
    // A null window is allowed and has no id.
    EXPECT_FALSE(qz::hasModalId(nullptr, 7));
}

} // namespace
