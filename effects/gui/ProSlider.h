// The framework's parameter slider: a juce::Slider with reset to a default
// value, snap points, fine dragging, an endless drag under a hidden cursor,
// inversion, a hit area, and an optional drag-and-drop source on the right
// button. Message thread only.
#pragma once

#include "effects/gui/SettableHitArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qz {

class ProSlider : public juce::Slider, public SettableHitArea
{
public:
    // A value range that pulls the values inside it to one value.
    struct SnapPoint
    {
        double value = 0.0;
        bool includeLow = true;
        double low = 0.0;
        bool includeHigh = true;
        double high = 0.0;

        bool contains(double x) const noexcept
        {
            return (low < x && x < high) || (includeLow && x == low) || (includeHigh && x == high);
        }
    };

    struct Settings
    {
        double minimum = 0.0, maximum = 1.0, interval = 0.0;
        int sliderStyle = juce::Slider::LinearHorizontal;
        int incDecButtonMode = juce::Slider::incDecButtonsNotDraggable;
        bool hideMouseWhileDragging = false;
        bool restoreMousePosition = false;
        bool snapsToMousePosition = true;
        bool inverted = false;
        int resetModifiers = 0;         // juce::ModifierKeys flags
        int snapSuspendModifiers = 0;
        int fineDragModifiers = 0;
        int dragPixels = 0;             // pixels for the full range; used when above 0
        int textBoxPosition = juce::Slider::NoTextBox;
        bool textBoxReadOnly = true;
        int textBoxWidth = 0, textBoxHeight = 0;
        juce::LookAndFeel* lookAndFeel = nullptr;   // not owned
        std::map<int, juce::Colour> colours;
        juce::NamedValueSet properties;
    };

    // Mouse travel to fine dragging: the fine modifier makes the full range
    // this many times longer.
    static constexpr int kFineDragFactor = 10;

    explicit ProSlider(const juce::String& componentName = {});
    ProSlider(const juce::String& componentName, const Settings& settings);

    static std::unique_ptr<ProSlider> create(const juce::String& componentName, const Settings& settings);
    // A 0 ... 1 parameter slider in `steps` steps (continuous below 2) without
    // a text box: ctrl-click resets, alt suspends snapping; an endless drag
    // hides the cursor and does not jump to the mouse.
    static std::unique_ptr<ProSlider> createParameterSlider(const juce::String& componentName,
                                                            juce::Slider::Listener* listener,
                                                            juce::Slider::SliderStyle style, bool endlessDrag,
                                                            int steps, int dragPixels);

    // Also enables reset.
    void setDefaultValue(double value) noexcept;
    double getDefaultValue() const noexcept { return defaultValue; }
    void setResetEnabled(bool enabled) noexcept { resetEnabled = enabled; }
    bool isResetEnabled() const noexcept { return resetEnabled; }
    void setDoubleClickResets(bool resets) noexcept { doubleClickResets = resets; }
    // The mouse-button bits are dropped.
    void setResetModifiers(juce::ModifierKeys modifiers) noexcept;
    int getResetModifiers() const noexcept { return resetModifiers; }
    void setSnapSuspendModifiers(int modifiers) noexcept { snapSuspendModifiers = modifiers; }
    void setFineDragModifiers(int modifiers) noexcept { fineDragModifiers = modifiers; }
    void setHideMouseWhileDragging(bool hide) noexcept { hideMouseWhileDragging = hide; }
    void setHideMouseWhileDragging(bool hide, bool restorePosition) noexcept;
    bool isHidingMouseWhileDragging() const noexcept { return hideMouseWhileDragging; }
    void setInverted(bool shouldBeInverted);
    bool isInverted() const noexcept { return inverted; }
    void setDragPixels(int pixels) noexcept { dragPixels = pixels; }
    int getDragPixels() const noexcept { return dragPixels; }
    // An empty description stands for the component's name.
    void setDragSource(bool enabled, const juce::String& description, const juce::Image& image);
    bool isDragSource() const noexcept { return dragSourceEnabled; }

    void addSnapPoint(double value, double low, bool includeLow, double high, bool includeHigh);
    // Both ends included.
    void addSnapPoint(double value, double width);
    void clearSnapPoints();
    int getNumSnapPoints() const noexcept { return snapPoints.size(); }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void startedDragging() override;
    void stoppedDragging() override;
    double proportionOfLengthToValue(double proportion) override;
    double valueToProportionOfLength(double value) override;
    double snapValue(double attemptedValue, juce::Slider::DragMode dragMode) override;

private:
    // A right-button gesture on a drag source inside a drag container: it
    // drags the description, never the value.
    bool isDragSourceGesture(const juce::MouseEvent& event);

    static constexpr int kMouseButtonBits = juce::ModifierKeys::allMouseButtonModifiers;

    juce::Array<SnapPoint> snapPoints;
    bool snappingSuspended = false;
    int snapSuspendModifiers = 0;
    double defaultValue = 0.0;
    bool resetEnabled = false;
    bool doubleClickResets = false;
    int resetModifiers = 0;
    int fineDragModifiers = 0;
    int dragPixels = 0;
    bool hideMouseWhileDragging = false;
    bool restoreMousePosition = false;
    juce::Point<float> savedMousePosition;
    bool inverted = false;
    bool dragSourceEnabled = false;
    juce::String dragDescription;
    juce::Image dragImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProSlider)
};

}  // namespace qz
