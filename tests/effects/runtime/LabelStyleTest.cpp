// Labels made from a style, height and animated bounds helpers, and bus
// layouts as text and compared.
#include "effects/runtime/BusesLayouts.h"
#include "effects/runtime/LabelStyle.h"

#include "tests/effects/runtime/MessageLoop.h"

namespace {

using Layout = juce::AudioProcessor::BusesLayout;

// Each set is written with a comma after it, the last one too, and an empty list leaves a single
// blank between the braces.
TEST(BusesLayouts, DescribedSetBySetAndComparedSetBySet)
{
    Layout stereo;
    stereo.inputBuses.add(juce::AudioChannelSet::stereo());
    stereo.outputBuses.add(juce::AudioChannelSet::stereo());
    EXPECT_EQ(qz::describeBusesLayout(stereo), "IN = { Stereo, }, OUT = { Stereo, }");
    EXPECT_EQ(qz::describeBusesLayout(Layout()), "IN = { }, OUT = { }");

    Layout twoOutputs = stereo;
    twoOutputs.outputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_EQ(qz::describeBusesLayout(twoOutputs), "IN = { Stereo, }, OUT = { Stereo, Mono, }");

    // Both layouts have one input and two outputs; only the second output differs, stereo against
    // mono, so comparing the number of buses would not tell them apart.
    Layout otherOutput = twoOutputs;
    otherOutput.outputBuses.getReference(1) = juce::AudioChannelSet::stereo();
    Layout swapped;
    swapped.inputBuses = stereo.outputBuses;
    swapped.outputBuses = twoOutputs.inputBuses;

    // The copy is a separate object, so equality has to come from the contents.
    EXPECT_TRUE(qz::busesLayoutsEqual(twoOutputs, Layout(twoOutputs)));
    EXPECT_FALSE(qz::busesLayoutsEqual(twoOutputs, otherOutput)) << "one output set differs";
    EXPECT_FALSE(qz::busesLayoutsEqual(stereo, twoOutputs)) << "a bus more";
    // Each of these two holds a single stereo bus, on opposite sides. A comparison that pooled
    // inputs and outputs would call them equal.
    Layout inputOnly;
    inputOnly.inputBuses = stereo.inputBuses;
    Layout outputOnly;
    outputOnly.outputBuses = stereo.outputBuses;
    EXPECT_FALSE(qz::busesLayoutsEqual(inputOnly, outputOnly)) << "inputs never match outputs";
}

// juce::ComponentAnimator moves components from a timer, which fires only while messages are
// dispatched; the base class provides pump and pumpUntil for that.
class LabelHelpers : public MessageLoopTest
{
};

// A default style is checked first, then one that sets its fields to other values, so a field that
// createLabel did not pass on would show.
TEST_F(LabelHelpers, ALabelTakesEveryPartOfItsStyle)
{
    const qz::LabelStyle plain;
    auto label = qz::createLabel("level", "-6 dB", plain);
    EXPECT_EQ(label->getName(), "level");
    EXPECT_EQ(label->getText(), "-6 dB");
    // 33 is JUCE's left (1) plus verticallyCentred (32).
    EXPECT_EQ(label->getJustificationType().getFlags(), 33);
    EXPECT_FALSE(label->isEditableOnSingleClick());
    EXPECT_FALSE(label->isEditableOnDoubleClick());
    EXPECT_EQ(label->getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_EQ(label->getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ(&label->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

    // The style and the label only point at this object, so it is declared before the label and
    // outlives it.
    juce::LookAndFeel_V2 lookAndFeel;
    qz::LabelStyle styled;
    styled.justification = juce::Justification::centred;
    styled.font = juce::Font(23.0f, juce::Font::bold);
    styled.minimumHorizontalScale = 0.5f;
    styled.editable = true;
    styled.border = juce::BorderSize<int>(1, 2, 3, 4);
    // The third id is a bare number and not one of Label's constants: colours must be passed on
    // whatever their id.
    styled.colours = { { juce::Label::textColourId, juce::Colours::red },
                       { juce::Label::backgroundColourId, juce::Colours::blue },
                       { 0x20000001, juce::Colours::green } };
    styled.lookAndFeel = &lookAndFeel;
    auto named = qz::createLabel("only a name", styled);
    EXPECT_TRUE(named->getText().isEmpty());
    EXPECT_EQ(named->getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_TRUE(named->isEditableOnSingleClick());
    EXPECT_TRUE(named->isEditableOnDoubleClick());
    EXPECT_EQ(named->getFont(), styled.font);
    EXPECT_EQ(named->getBorderSize(), juce::BorderSize<int>(1, 2, 3, 4));
    EXPECT_EQ(named->getMinimumHorizontalScale(), 0.5f);
    for (const auto& [id, colour] : styled.colours)
    {
        // findColour falls back on the look-and-feel when the label has no colour of its own, so a
        // match alone would not prove that the style's colour was set.
        EXPECT_TRUE(named->isColourSpecified(id)) << std::hex << id;
        EXPECT_EQ(named->findColour(id), colour) << std::hex << id;
    }
    EXPECT_EQ(&named->getLookAndFeel(), &lookAndFeel);
    // Detaches the label from the borrowed look-and-feel before either is destroyed.
    named->setLookAndFeel(nullptr);
}

TEST_F(LabelHelpers, HeightChangesKeepTheWidthAndPosition)
{
    juce::Component component;
    // Four different numbers, so a mix-up of position, width and height cannot go unnoticed.
    component.setBounds(10, 20, 120, 30);
    qz::setHeightKeepingWidth(component, 45);
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(10, 20, 120, 45));
}

TEST_F(LabelHelpers, AnimatedBoundsStartOnlyWhenTheDestinationChanges)
{
    juce::Component parent;
    parent.setSize(400, 400);
    juce::Component component;
    parent.addAndMakeVisible(component);
    component.setBounds(0, 0, 50, 50);
    // ComponentAnimator also moves a component towards a final alpha. Starting at something other
    // than 1 shows that the helper hands it the component's own value.
    component.setAlpha(0.5f);
    juce::ComponentAnimator animator;
    const juce::Rectangle<int> target(200, 100, 50, 50);

    qz::setBoundsAnimated(component, target, true, &animator, 200, false, 1.0, 1.0);
    ASSERT_TRUE(animator.isAnimating(&component));
    EXPECT_EQ(animator.getComponentDestination(&component), target);
    pump(60);
    // Heading there already: a second call must not restart with 10 s.
    qz::setBoundsAnimated(component, target, true, &animator, 10000, false, 1.0, 1.0);
    // The limit lies between the two durations: the first animation, 200 ms, is long over by 3000,
    // while one restarted with 10000 ms would still be running.
    EXPECT_TRUE(pumpUntil([&] { return ! animator.isAnimating(&component); }, 3000))
        << "the animation was restarted";
    EXPECT_EQ(component.getBounds(), target);
    EXPECT_NEAR(component.getAlpha(), 0.5f, 1.0f / 255.0f);  // kept as 8 bits

    // Without animate: cancelled where it stands, the bounds set at once.
    qz::setBoundsAnimated(component, { 0, 0, 50, 50 }, true, &animator, 10000, false, 1.0, 1.0);
    // With 10000 ms to go the component is still on its way here, so the next call has a running
    // animation to cancel.
    pump(30);
    // Differs in position and size from both the old target and the new one, so neither can pass
    // for it.
    const juce::Rectangle<int> now(5, 5, 80, 80);
    qz::setBoundsAnimated(component, now, false, &animator, 0, false, 1.0, 1.0);
    EXPECT_FALSE(animator.isAnimating(&component));
    EXPECT_EQ(component.getBounds(), now);
    // Gives a leftover animation step the chance to run; the bounds must not move again after the
    // cancel.
    pump(60);
    EXPECT_EQ(component.getBounds(), now);
}

}  // namespace
