// Over random sequences of mouse, wheel, key and menu events on every widget
// of both editor contents, each gesture the core begins ends exactly once and
// no action records more than one undo point.
#include "tests/effects/plugin/x11/EditorFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace testproduct {
namespace {

class GestureBalance : public EditorTest, public testing::WithParamInterface<Core::Editor>
{
protected:
    std::vector<juce::Component*> targets()
    {
        if (GetParam() == Core::Editor::factories)
            return factory().boundWidgets();
        auto widgets = carers().boundWidgets();
        widgets.push_back(carers().undo.get());
        widgets.push_back(carers().redo.get());
        return widgets;
    }

    // A point inside the widget, away from its edges.
    juce::Point<float> somewhere(juce::Component& widget, std::mt19937& random)
    {
        std::uniform_int_distribution<int> x(2, juce::jmax(2, widget.getWidth() - 3));
        std::uniform_int_distribution<int> y(2, juce::jmax(2, widget.getHeight() - 3));
        return at(widget, {x(random), y(random)});
    }

    // The action's undo-point allowance: the factories' content leaves undo
    // points to the core, which records one at the end of every gesture, and
    // JUCE makes each wheel step and each click of a double click a gesture.
    int runAction(int action, juce::Component& widget, std::mt19937& random, std::string& description)
    {
        const auto point = somewhere(widget, random);
        const bool factories = GetParam() == Core::Editor::factories;
        description = widget.getName().toStdString() + " action " + std::to_string(action);
        switch (action)
        {
            case 0: click(point); return 1;
            case 1: click(point, juce::ModifierKeys::rightButtonModifier); return 1;
            case 2: doubleClick(point); return 2;
            case 3:
            {
                std::uniform_int_distribution<int> offset(-60, 60);
                drag(point, point + juce::Point<float>(static_cast<float>(offset(random)), 0.0f));
                return 1;
            }
            case 4:
            {
                std::uniform_int_distribution<int> steps(1, 3);
                const int count = steps(random);
                for (int i = 0; i < count; ++i)
                    wheel(point, i % 2 == 0 ? 0.05f : -0.03f);
                // Leaving ends the carers' wheel burst.
                move(at(*editor->getContent(), {300, 345}));
                return factories ? count : 1;
            }
            case 5:
            {
                if (widget.getWantsKeyboardFocus())
                    widget.grabKeyboardFocus();
                const int keys[] = {juce::KeyPress::returnKey, juce::KeyPress::spaceKey, juce::KeyPress::upKey};
                std::uniform_int_distribution<int> which(0, 2);
                key(juce::KeyPress(keys[which(random)]));
                return 1;
            }
            default:
            {
                // A press that opens a menu or popup, closed with or without a choice.
                click(point);
                pump(40);
                std::uniform_int_distribution<int> choice(0, 4);
                const int chosen = choice(random);
                if (auto* combo = dynamic_cast<juce::ComboBox*>(&widget); combo != nullptr && chosen > 0)
                    combo->setSelectedItemIndex(chosen - 1);
                if (! factories && &widget == carers().shapeMenu.get())
                    carers().shapeMenuCarer->menuClosed(chosen);
                juce::PopupMenu::dismissAllActiveMenus();
                return 1;
            }
        }
    }
};

TEST_P(GestureBalance, EveryGestureEndsOnceAndEveryActionRecordsAtMostOneUndoPoint)
{
    start(GetParam(), GetParam() == Core::Editor::factories);
    open();
    GestureRecorder recorder(*core);
    std::mt19937 random(20261218u);
    const auto widgets = targets();
    std::uniform_int_distribution<size_t> pickWidget(0, widgets.size() - 1);
    std::uniform_int_distribution<int> pickAction(0, 6);
    int actions = 0;
    for (int i = 0; i < 150; ++i)
    {
        auto* widget = widgets[pickWidget(random)];
        if (! widget->isShowing())
            continue;
        const int before = recorder.undoPoints;
        std::string description;
        const int allowance = runAction(pickAction(random), *widget, random, description);
        // Whatever menu the action left open is closed without a choice;
        // popups and menus close, and their gestures end, by messages.
        pump(20);
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE(pumpUntil([&] { return recorder.open.empty(); }, 2000)) << description;
        pump(20);
        EXPECT_LE(recorder.undoPoints - before, allowance) << description;
        ASSERT_TRUE(recorder.faults.empty()) << description << ": " << recorder.faults.front();
        ++actions;
    }
    EXPECT_GT(actions, 100);
    EXPECT_EQ(recorder.begins, recorder.ends);
    EXPECT_GT(recorder.begins, 50);
    EXPECT_GT(recorder.undoPoints, 20);
}

INSTANTIATE_TEST_SUITE_P(BothContents, GestureBalance,
                         testing::Values(Core::Editor::factories, Core::Editor::carers),
                         [](const testing::TestParamInfo<Core::Editor>& info) {
                             return info.param == Core::Editor::factories ? std::string("Properties")
                                                                          : std::string("Carers");
                         });

}  // namespace
}  // namespace testproduct
