// Carers bind one widget of a plug-in editor to the core: they copy a
// parameter's state (or the core's) into the widget whenever the core
// announces a change, and turn the user's actions on the widget into
// parameter changes, change gestures and undo points. A carer listens to its
// widget and to the core and owns neither; it must go before its widget, and
// the core must outlive it.
#pragma once

#include "effects/gui/ParameterAddress.h"
#include "effects/plugin/PluginCore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qz {

class PresetDirtyIndicator;
class SpriteComponent;

class PluginWidgetCarer : public PluginCore::Listener
{
public:
    explicit PluginWidgetCarer(PluginCore& core);
    ~PluginWidgetCarer() override;
    PluginWidgetCarer(const PluginWidgetCarer&) = delete;
    PluginWidgetCarer& operator=(const PluginWidgetCarer&) = delete;

    PluginCore& getCore() const noexcept { return core; }

    virtual void refresh() { updateWidget(); }
    virtual void updateWidget() = 0;

protected:
    PluginCore& core;
};

class SingleParameterWidgetCarer : public PluginWidgetCarer
{
public:
    SingleParameterWidgetCarer(PluginCore& core, const ParameterAddress& address);

    const ParameterAddress& getParameterAddress() const noexcept { return address; }
    void setParameterAddress(const ParameterAddress& newAddress);
    // An inactive carer skips the refresh after a state load.
    void setActive(bool isActive) { active = isActive; }
    bool isActive() const noexcept { return active; }

    virtual void parameterAddressChanged() { refresh(); }

    // Records an undo point labelled with the parameter's label, unless the
    // core records one itself at the end of each gesture.
    void pushUndoPoint(bool notify);

    void stateLoaded(PluginCore&, int reason) override;
    void parameterValueChanged(PluginCore&, const ParameterAddress& changed) override;
    void parameterSyncChanged(PluginCore&, const ParameterAddress& changed) override;

protected:
    bool hasParameter() const { return ! address.isNone(); }
    PluginSetup* setup() const { return core.getSetup(); }
    // The setup's step count; 0 with a log line when the parameter has none.
    int stepsFor(const char* action) const;
    // Sets the step index limited to the parameter's steps.
    void setStepIndex(int index, const char* action);

    ParameterAddress address;
    bool active = true;
};

class ParameterMenuCarerBase : public SingleParameterWidgetCarer, public juce::Button::Listener
{
public:
    ParameterMenuCarerBase(PluginCore& core, const ParameterAddress& address, juce::Button& button);
    ~ParameterMenuCarerBase() override;

    // Null: the button's look-and-feel.
    void setMenuLookAndFeel(juce::LookAndFeel* lookAndFeel) { menuLookAndFeel = lookAndFeel; }
    void setMenuTargetComponent(juce::Component* target) { menuTarget = target; }
    juce::Button& getButton() const noexcept { return button; }
    const juce::PopupMenu* getMenu() const noexcept { return menu.get(); }
    bool isMenuShowing() const noexcept { return menuPending; }

    virtual void fillMenu(juce::PopupMenu& menu) = 0;
    // Whether a value was set.
    virtual bool menuItemChosen(juce::PopupMenu& menu, int result) = 0;
    virtual juce::PopupMenu::Options getPopupMenuOptions();

    void buttonClicked(juce::Button*) override;
    // The menu shown last closed with this item id (0: dismissed).
    void menuClosed(int result);

private:
    juce::Button& button;
    std::unique_ptr<juce::PopupMenu> menu;
    juce::LookAndFeel* menuLookAndFeel = nullptr;   // not owned
    juce::Component* menuTarget = nullptr;          // not owned
    bool menuPending = false;
    // Tells the asynchronous menu result whether this carer still exists.
    std::shared_ptr<ParameterMenuCarerBase*> self;
};

class ParameterButtonCarerBase : public SingleParameterWidgetCarer,
                                 public juce::MouseListener,
                                 public juce::Button::Listener
{
public:
    ParameterButtonCarerBase(PluginCore& core, const ParameterAddress& address, juce::Button& button);
    ~ParameterButtonCarerBase() override;

    juce::Button& getButton() const noexcept { return button; }
    bool isGestureActive() const noexcept { return gestureActive; }

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void buttonClicked(juce::Button*) override = 0;

protected:
    juce::Button& button;
    bool gestureActive = false;
};

// A button that opens a menu of the parameter's steps.
class ParameterValueMenuCarer : public ParameterMenuCarerBase
{
public:
    using ParameterMenuCarerBase::ParameterMenuCarerBase;
    void updateWidget() override {}
    void fillMenu(juce::PopupMenu& menu) override;
    bool menuItemChosen(juce::PopupMenu& menu, int result) override;
};

// Each click steps to the next index, after the last back to the first.
class ParameterCycleCarer : public ParameterButtonCarerBase
{
public:
    using ParameterButtonCarerBase::ParameterButtonCarerBase;
    void updateWidget() override {}
    void buttonClicked(juce::Button*) override;
};

// An on/off parameter, or a stepped one with exactly two steps.
class ParameterSwitchCarer : public ParameterButtonCarerBase
{
public:
    using ParameterButtonCarerBase::ParameterButtonCarerBase;
    void setInverted(bool shouldInvert);
    bool isInverted() const noexcept { return inverted; }
    void updateWidget() override;
    void buttonClicked(juce::Button*) override;

private:
    bool inverted = false;
};

class ParameterSyncSwitchCarer : public ParameterButtonCarerBase
{
public:
    using ParameterButtonCarerBase::ParameterButtonCarerBase;
    void setInverted(bool shouldInvert);
    bool isInverted() const noexcept { return inverted; }
    void updateWidget() override;
    void buttonClicked(juce::Button*) override;

private:
    bool inverted = false;
};

// One button of a radio group, standing for one step.
class ParameterRadioCarer : public ParameterButtonCarerBase
{
public:
    ParameterRadioCarer(PluginCore& core, const ParameterAddress& address, int radioIndex, juce::Button& button);
    void setRadioIndex(int index);
    int getRadioIndex() const noexcept { return radioIndex; }
    // A click on the button whose step is already set sets this index instead.
    void setSecondClickValue(bool enable, int index);
    void updateWidget() override;
    void buttonClicked(juce::Button*) override;

private:
    int radioIndex;
    bool secondClickEnabled = false;
    int secondClickIndex = 0;
};

// Sets the parameter to one value in the form its kind takes.
class SetParameterButtonCarer : public ParameterButtonCarerBase
{
public:
    SetParameterButtonCarer(PluginCore& core, const ParameterAddress& address, const juce::var& value,
                            juce::Button& button);
    void updateWidget() override {}
    void buttonClicked(juce::Button*) override;

private:
    const juce::var value;
};

class ParameterSpriteCarer : public SingleParameterWidgetCarer
{
public:
    ParameterSpriteCarer(PluginCore& core, const ParameterAddress& address, SpriteComponent& sprite);
    void updateWidget() override;

private:
    SpriteComponent& sprite;
};

class ParameterSyncSpriteCarer : public SingleParameterWidgetCarer
{
public:
    ParameterSyncSpriteCarer(PluginCore& core, const ParameterAddress& address, SpriteComponent& sprite);
    void updateWidget() override;

private:
    SpriteComponent& sprite;
};

class ParameterDisplayCarer : public SingleParameterWidgetCarer
{
public:
    ParameterDisplayCarer(PluginCore& core, const ParameterAddress& address, juce::Label& label);
    void setWithUnit(bool shouldShowUnit);
    bool isWithUnit() const noexcept { return withUnit; }
    void updateWidget() override;

private:
    juce::Label& label;
    bool withUnit = true;
};

class ParameterSliderCarer : public SingleParameterWidgetCarer,
                             public juce::Slider::Listener,
                             public juce::MouseListener,
                             public juce::Timer
{
public:
    ParameterSliderCarer(PluginCore& core, const ParameterAddress& address, juce::Slider& slider);
    ~ParameterSliderCarer() override;

    juce::Slider& getSlider() const noexcept { return slider; }
    bool isWheelGestureActive() const noexcept { return wheelGestureActive; }

    void updateWidget() override;
    void parameterAddressChanged() override;
    void parameterSyncChanged(PluginCore& core, const ParameterAddress& changed) override;

    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override;
    void timerCallback() override;

    // A burst of wheel steps ends this long after its last step.
    static constexpr int kWheelGestureMs = 1500;

private:
    void configureRange();
    void endWheelGesture();

    juce::Slider& slider;
    bool wheelGestureActive = false;
};

class ParameterComboCarer : public SingleParameterWidgetCarer,
                            public juce::ComboBox::Listener,
                            public juce::MouseListener,
                            private juce::Timer
{
public:
    ParameterComboCarer(PluginCore& core, const ParameterAddress& address, juce::ComboBox& combo);
    ~ParameterComboCarer() override;

    bool isGestureActive() const noexcept { return gestureActive; }

    void updateWidget() override;
    void parameterAddressChanged() override;
    void comboBoxChanged(juce::ComboBox*) override;
    void mouseDown(const juce::MouseEvent&) override;

    // How often an open popup is looked at, in milliseconds.
    static constexpr int kPopupCheckMs = 50;

private:
    void fillItems();
    void timerCallback() override;
    void endGesture(bool recordUndoPoint);

    juce::ComboBox& combo;
    bool gestureActive = false;
};

class UndoRedoButtonCarer : public PluginWidgetCarer, public juce::Button::Listener
{
public:
    UndoRedoButtonCarer(PluginCore& core, juce::Button& button, bool isRedo);
    ~UndoRedoButtonCarer() override;

    void updateWidget() override;
    void buttonClicked(juce::Button*) override;
    void undoHistoryChanged(PluginCore&) override { refresh(); }
    void stateLoaded(PluginCore&, int) override { refresh(); }

private:
    juce::Button& button;
    const bool isRedo;
};

class CurrentPresetNameDisplayCarer : public PluginWidgetCarer
{
public:
    CurrentPresetNameDisplayCarer(PluginCore& core, juce::Label& label);
    void updateWidget() override;
    void stateLoaded(PluginCore&, int) override { refresh(); }
    void presetNameChanged(PluginCore&) override { refresh(); }

private:
    juce::Label& label;
};

class CurrentPresetDirtyIndicatorCarer : public PluginWidgetCarer
{
public:
    CurrentPresetDirtyIndicatorCarer(PluginCore& core, juce::Component& indicator);
    void updateWidget() override;
    void dirtyChanged(PluginCore&) override { refresh(); }

private:
    juce::Component& indicator;
};

}  // namespace qz
