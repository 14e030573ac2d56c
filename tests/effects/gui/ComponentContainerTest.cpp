// The container's tree of named children: registration, paths, lookup,
// removal, destruction and the setters on children found by path.
#include "effects/gui/ComponentContainer.h"

#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

namespace {

using qz::ComponentContainer;

// A child that reports its own deletion.
struct Tracked : juce::Component
{
    Tracked(const juce::String& name, std::vector<juce::String>& deletedNames) : juce::Component(name), deleted(deletedNames) {}
    ~Tracked() override { deleted.push_back(getName()); }
    std::vector<juce::String>& deleted;
};

juce::String pathOf(const juce::Component& component)
{
    return component.getProperties()[ComponentContainer::pathProperty].toString();
}

class ComponentContainerTest : public MessageLoopTest
{
};

TEST_F(ComponentContainerTest, FindsRegisteredChildrenByExactPath)
{
    ComponentContainer panel("panel", true, true);
    auto* banks = new juce::Component("banks");
    auto* list = new juce::ListBox("list");
    auto* twin = new juce::Label("list");
    ASSERT_TRUE(panel.addComponent(banks));
    ASSERT_TRUE(panel.addComponent(list, true, "banks"));
    ASSERT_TRUE(panel.addComponent(twin, false, "banks"));

    EXPECT_EQ(banks->getParentComponent(), &panel);
    EXPECT_EQ(list->getParentComponent(), banks);
    EXPECT_TRUE(list->isVisible());
    // The second child of one name stays a JUCE child, unregistered.
    EXPECT_EQ(twin->getParentComponent(), banks);
    EXPECT_FALSE(twin->isVisible());
    EXPECT_TRUE(pathOf(*twin).isEmpty());
    EXPECT_EQ(panel.findNode("banks/list")->getComponent(), list);
    EXPECT_EQ(pathOf(*list), "banks/list");

    struct Case
    {
        const char* path;
        juce::Component* expected;
    };
    const Case cases[] = {
        {"banks", banks}, {"banks/list", list}, {"Banks/list", nullptr}, {"banks/List", nullptr},
        {"/banks", nullptr}, {"banks/", nullptr}, {"", nullptr}, {"list", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const auto* node = panel.findNode(c.path);
        EXPECT_EQ(node != nullptr ? node->getComponent() : nullptr, c.expected);
        EXPECT_EQ(panel.contains(c.path), c.expected != nullptr);
    }
    // Searching anywhere finds "list" below "banks".
    EXPECT_EQ(panel.findNodeAnywhere("list")->getComponent(), list);
    EXPECT_EQ(panel.findNodeAnywhere("nothing"), nullptr);

    // Typed lookup casts, or answers null and false.
    juce::ListBox* asList = nullptr;
    EXPECT_TRUE(panel.tryGetChild("banks/list", &asList));
    EXPECT_EQ(asList, list);
    juce::Label* asLabel = reinterpret_cast<juce::Label*>(banks);
    EXPECT_FALSE(panel.tryGetChild("banks/list", &asLabel));
    EXPECT_EQ(asLabel, nullptr);
    EXPECT_FALSE(panel.tryGetChild<juce::Label>("missing", nullptr));
    EXPECT_EQ(panel.getChild<juce::Component>("banks"), banks);
    delete twin;
}

TEST_F(ComponentContainerTest, AnEmptyNameIsReachedThroughALeadingSeparator)
{
    ComponentContainer panel("panel", true, true);
    auto* unnamed = new juce::Component();
    auto* below = new juce::Component("x");
    panel.addComponent(unnamed);
    panel.addComponent(below, true, "");   // an empty parent path is the container itself
    EXPECT_EQ(below->getParentComponent(), &panel);
    EXPECT_EQ(panel.findNode("")->getComponent(), unnamed);
    // "/" is two empty names: the unnamed child has no unnamed child.
    juce::Component nested("y");
    EXPECT_FALSE(panel.addComponent(&nested, true, "/"));
    EXPECT_EQ(panel.removeComponent("", false, false), unnamed);
    EXPECT_EQ(panel.findNode(""), nullptr);
    EXPECT_EQ(panel.removeComponent("", true, true), nullptr);   // never the container itself
    delete unnamed;
}

TEST_F(ComponentContainerTest, RemovingHandsBackAnUnregisteredComponent)
{
    std::vector<juce::String> deleted;
    ComponentContainer panel("panel", true, true);
    auto* a = new Tracked("a", deleted);
    auto* b = new Tracked("b", deleted);
    panel.addComponent(a);
    panel.addComponent(b, true, "a");

    std::unique_ptr<juce::Component> removed(panel.removeComponent("a", false, false));
    ASSERT_EQ(removed.get(), a);
    EXPECT_EQ(a->getParentComponent(), nullptr);
    EXPECT_FALSE(a->getProperties().contains(ComponentContainer::pathProperty));
    // The child below keeps its stored path, but the tree no longer knows it.
    EXPECT_EQ(pathOf(*b), "a/b");
    EXPECT_EQ(b->getParentComponent(), a);
    EXPECT_FALSE(panel.contains("a/b"));
    EXPECT_FALSE(panel.contains("a"));
    EXPECT_EQ(panel.removeComponent("a", true, true), nullptr);
    EXPECT_TRUE(deleted.empty());
    removed.reset();
    EXPECT_EQ(deleted, (std::vector<juce::String>{"a"}));   // b is a's JUCE child only
    delete b;
}

TEST_F(ComponentContainerTest, DeletesRegisteredChildrenBottomUpLastNameFirst)
{
    std::vector<juce::String> deleted;
    {
        ComponentContainer panel("panel", true, true);
        panel.addComponent(new Tracked("a", deleted));
        panel.addComponent(new Tracked("c", deleted));
        panel.addComponent(new Tracked("b", deleted), true, "a");
        panel.addComponent(new Tracked("d", deleted), true, "c");

        // Removing with sub-components deletes what lies below.
        EXPECT_EQ(panel.removeComponent("c", true, true), nullptr);
        EXPECT_EQ(deleted, (std::vector<juce::String>{"d", "c"}));
        EXPECT_EQ(panel.getNumChildComponents(), 1);
    }
    EXPECT_EQ(deleted, (std::vector<juce::String>{"d", "c", "b", "a"}));

    // Without the flags the children outlive the container.
    deleted.clear();
    auto* kept = new Tracked("kept", deleted);
    {
        ComponentContainer panel("panel", false, false);
        panel.addComponent(kept);
    }
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(kept->getParentComponent(), nullptr);
    delete kept;
}

TEST_F(ComponentContainerTest, SliderStepsSetTheInterval)
{
    struct Case
    {
        int steps;
        double minimum, maximum, interval;
    };
    const Case cases[] = {{0, 0, 1, 0}, {1, 0, 1, 0}, {2, 0, 1, 1}, {5, 0, 1, 0.25}, {5, -10, 10, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.steps);
        ComponentContainer panel("panel", true, true);
        auto* slider = new juce::Slider("gain");
        slider->setRange(c.minimum, c.maximum, 0.1);
        panel.addComponent(slider);
        ASSERT_TRUE(panel.setSliderSteps("gain", c.steps));
        EXPECT_EQ(slider->getMinimum(), c.minimum);
        EXPECT_EQ(slider->getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ(slider->getInterval(), c.interval);
    }
}

TEST_F(ComponentContainerTest, SettersReachTheTypedChild)
{
    ComponentContainer panel("panel", true, true);
    auto* slider = new juce::Slider("s");
    auto* label = new juce::Label("l");
    auto* toggle = new juce::ToggleButton("t");
    panel.addComponent(slider);
    panel.addComponent(label);
    panel.addComponent(toggle);

    EXPECT_TRUE(panel.setSliderValue("s", 0.5, juce::dontSendNotification));
    EXPECT_EQ(slider->getValue(), 0.5);
    EXPECT_TRUE(panel.setLabelText("l", "hello"));
    EXPECT_EQ(label->getText(), "hello");
    EXPECT_TRUE(panel.setButtonToggleState("t", true));
    EXPECT_TRUE(toggle->getToggleState());
    EXPECT_TRUE(panel.setChildEnabled("l", false));
    EXPECT_FALSE(label->isEnabled());
    EXPECT_TRUE(panel.setChildVisible("l", false));
    EXPECT_FALSE(label->isVisible());
}

TEST_F(ComponentContainerTest, CallsOnMissingOrMistypedPathsChangeNothingAndAreLogged)
{
    ComponentContainer panel("panel", true, true);
    auto* label = new juce::Label("l");
    panel.addComponent(label);
    clearErrorLog();

    auto orphan = std::make_unique<juce::Component>("orphan");
    EXPECT_FALSE(panel.addComponent(orphan.get(), true, "nowhere"));
    EXPECT_EQ(orphan->getParentComponent(), nullptr);
    EXPECT_FALSE(orphan->getProperties().contains(ComponentContainer::pathProperty));
    EXPECT_EQ(panel.getNumChildComponents(), 1);
    EXPECT_NE(errorLogText().find("nowhere"), std::string::npos);

    EXPECT_FALSE(panel.setSliderValue("l", 1.0));       // a label is no slider
    EXPECT_FALSE(panel.setSliderSteps("missing", 5));
    EXPECT_FALSE(panel.setButtonToggleState("l", true));
    EXPECT_FALSE(panel.setLabelText("missing", "x"));
    EXPECT_FALSE(panel.setChildEnabled("missing", false));
    EXPECT_FALSE(panel.setChildVisible("missing", false));
    EXPECT_EQ(panel.removeComponent("missing", true, true), nullptr);
    const std::string log = errorLogText();
    EXPECT_NE(log.find("the component at \"l\" is no slider"), std::string::npos);
    EXPECT_NE(log.find("setChildVisible ignored, no component at \"missing\""), std::string::npos);
}

TEST_F(ComponentContainerTest, PaintsThroughItsDelegate)
{
    struct Fill : qz::PaintableWithDelegate::Delegate
    {
        void paint(juce::Component& component, juce::Graphics& g) override
        {
            painted = &component;
            g.fillAll(juce::Colours::red);
        }
        juce::Component* painted = nullptr;
    } fill;
    ComponentContainer panel("panel", true, true);
    panel.setBounds(0, 0, 4, 4);
    EXPECT_EQ(panel.createComponentSnapshot(panel.getLocalBounds()).getPixelAt(1, 1).getAlpha(), 0);
    panel.setPaintDelegate(&fill);
    EXPECT_EQ(panel.createComponentSnapshot(panel.getLocalBounds()).getPixelAt(1, 1), juce::Colours::red);
    EXPECT_EQ(fill.painted, &panel);
}

} // namespace
