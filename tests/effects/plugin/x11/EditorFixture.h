// Test fixture: the test product's editor in a window on the test's own Xvfb,
// driven by mouse, wheel and key events handed to the window's peer, so that
// JUCE dispatches them as it dispatches the display's own. Event times come
// from a clock of the test's own.
#pragma once

#include "tests/effects/plugin/product/CoreFixture.h"
#include "effects/plugin/PluginEditorComponent.h"
#include "effects/runtime/PresetManager.h"
#include "tests/effects/plugin/product/ProductEditors.h"
#include "tests/effects/plugin/x11/ProgramXvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace testproduct {

// Gestures and undo points as the core announces them. A gesture begun twice
// or ended without a begin is recorded as a fault.
class GestureRecorder : public qz::PluginCore::Listener
{
public:
    explicit GestureRecorder(qz::PluginCore& observed) : core(observed) { core.addListener(this); }
    ~GestureRecorder() override { core.removeListener(this); }

    void gestureBegun(qz::PluginCore&, const qz::ParameterAddress& address) override
    {
        ++begins;
        if (! open.insert(key(address)).second)
            faults.push_back("begun twice: " + key(address));
    }
    void gestureEnded(qz::PluginCore&, const qz::ParameterAddress& address) override
    {
        ++ends;
        if (open.erase(key(address)) == 0)
            faults.push_back("ended without a begin: " + key(address));
    }
    void undoHistoryChanged(qz::PluginCore&) override { ++undoPoints; }

    static std::string key(const qz::ParameterAddress& address)
    {
        return std::to_string(address.effectHandle) + ";" + address.parameterName.toStdString();
    }

    qz::PluginCore& core;
    std::set<std::string> open;
    std::vector<std::string> faults;
    int begins = 0;
    int ends = 0;
    int undoPoints = 0;
};

class EditorTest : public CoreTest
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(programXvfb().display().empty()) << "Xvfb could not be started";
        qz::PluginSimpleEditorContent::resetOncePerProcessMessages();
        // An installation with its factory presets: no alert blocks the editor.
        ASSERT_TRUE(qz::PresetManager::createDatabase(factoryFile()));
    }
    void TearDown() override
    {
        close();
        core.reset();
        // Dismissed windows are deleted by messages.
        pump(30);
    }

    juce::File factoryFile() const
    {
        return juce::File(juce::String(folder.path())).getChildFile("shared/Brantwick/Consolio/factory-presets.db");
    }

    // A core whose editor shows the given content; undo points recorded by
    // the core itself at the ends of gestures, or by the carers.
    void start(Core::Editor kind, bool automaticUndoPoints)
    {
        close();
        core.reset();
        core = makeCore(Core::defaultOptions().withAutomaticUndoPoints(automaticUndoPoints));
        core->editor = kind;
    }

    void open()
    {
        close();
        editor.reset(dynamic_cast<qz::PluginEditorComponent*>(core->createEditor()));
        ASSERT_NE(editor, nullptr);
        // The display's own pointer stays off the window: its crossing
        // events would move JUCE's mouse source away from the test's.
        ASSERT_EQ(std::system("xdotool mousemove 1020 765"), 0);
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pump(80);
    }

    void close()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
    }

    FactoryEditorContent& factory() { return *dynamic_cast<FactoryEditorContent*>(editor->getContent()); }
    CarerEditorContent& carers() { return *dynamic_cast<CarerEditorContent*>(editor->getContent()); }
    qz::PluginSetup& setup() { return *core->getSetup(); }

    // The point of a component, in the editor's coordinates.
    juce::Point<float> at(juce::Component& component, juce::Point<int> local)
    {
        return editor->getLocalPoint(&component, local).toFloat();
    }
    juce::Point<float> centre(juce::Component& component)
    {
        return at(component, component.getLocalBounds().getCentre());
    }

    void mouse(juce::Point<float> position, juce::ModifierKeys mods)
    {
        now += 20;
        editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, now);
    }
    void move(juce::Point<float> position) { mouse(position, {}); }
    void press(juce::Point<float> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        move(position);
        mouse(position, button);
    }
    void release(juce::Point<float> position) { mouse(position, {}); }
    // A click at least a double-click time after the last one.
    void click(juce::Point<float> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        now += 1000;
        press(position, button);
        release(position);
        pump(10);
    }
    void doubleClick(juce::Point<float> position)
    {
        now += 1000;
        press(position);
        release(position);
        press(position);
        release(position);
        pump(10);
    }
    void drag(juce::Point<float> from, juce::Point<float> to)
    {
        now += 1000;
        press(from);
        mouse(from + (to - from) * 0.5f, juce::ModifierKeys::leftButtonModifier);
        mouse(to, juce::ModifierKeys::leftButtonModifier);
        release(to);
        pump(10);
    }
    void wheel(juce::Point<float> position, float deltaY)
    {
        move(position);
        now += 20;
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        editor->getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, position, now, details);
    }
    void key(const juce::KeyPress& keyPress) { editor->getPeer()->handleKeyPress(keyPress); }

    std::unique_ptr<Core> core;
    std::unique_ptr<qz::PluginEditorComponent> editor;
    juce::int64 now = juce::Time::currentTimeMillis();
};

}  // namespace testproduct
