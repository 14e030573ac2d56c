#include "effects/gui/ProSlider.h"

namespace qz {
namespace {

// ctrl + alt swaps between absolute and velocity dragging, a user key the
// slider leaves off.
constexpr auto kVelocitySwapModifiers =
    static_cast<juce::ModifierKeys::Flags>(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

juce::MouseInputSource* firstMouseSource()
{
    return juce::Desktop::getInstance().getMouseSource(0);
}

}  // namespace

ProSlider::ProSlider(const juce::String& componentName) : juce::Slider(componentName)
{
    setVelocityModeParameters(1.0, 1, 0.0, false, kVelocitySwapModifiers);
    dragPixels = getMouseDragSensitivity();
}

ProSlider::ProSlider(const juce::String& componentName, const Settings& settings) : ProSlider(componentName)
{
    resetModifiers = settings.resetModifiers & ~kMouseButtonBits;
    snapSuspendModifiers = settings.snapSuspendModifiers;
    fineDragModifiers = settings.fineDragModifiers;
    hideMouseWhileDragging = settings.hideMouseWhileDragging;
    restoreMousePosition = settings.restoreMousePosition;
    inverted = settings.inverted;
    auto& properties = getProperties();
    for (int i = settings.properties.size(); --i >= 0;)
        properties.set(settings.properties.getName(i), *settings.properties.getVarPointerAt(i));
    setRange(settings.minimum, settings.maximum, settings.interval);
    setSliderStyle(static_cast<juce::Slider::SliderStyle>(settings.sliderStyle));
    setIncDecButtonsMode(static_cast<juce::Slider::IncDecButtonMode>(settings.incDecButtonMode));
    setSliderSnapsToMousePosition(settings.snapsToMousePosition);
    setTextBoxStyle(static_cast<juce::Slider::TextEntryBoxPosition>(settings.textBoxPosition),
                    settings.textBoxReadOnly, settings.textBoxWidth, settings.textBoxHeight);
    if (settings.lookAndFeel != nullptr)
        setLookAndFeel(settings.lookAndFeel);
    for (const auto& [id, colour] : settings.colours)
        setColour(id, colour);
    if (settings.dragPixels > 0)
        dragPixels = settings.dragPixels;
}

std::unique_ptr<ProSlider> ProSlider::create(const juce::String& componentName, const Settings& settings)
{
    return std::make_unique<ProSlider>(componentName, settings);
}

std::unique_ptr<ProSlider> ProSlider::createParameterSlider(const juce::String& componentName,
                                                            juce::Slider::Listener* listener,
                                                            juce::Slider::SliderStyle style, bool endlessDrag,
                                                            int steps, int dragPixels)
{
    auto slider = std::make_unique<ProSlider>(componentName);
    slider->setSliderStyle(style);
    slider->setHideMouseWhileDragging(endlessDrag, false);
    slider->setSliderSnapsToMousePosition(!endlessDrag);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider->setRange(0.0, 1.0, steps < 2 ? 0.0 : 1.0 / (steps - 1));
    slider->setResetModifiers(juce::ModifierKeys::ctrlModifier);
    slider->setSnapSuspendModifiers(juce::ModifierKeys::altModifier);
    if (dragPixels > 0)
        slider->setDragPixels(dragPixels);
    if (listener != nullptr)
        slider->addListener(listener);
    return slider;
}

void ProSlider::setDefaultValue(double value) noexcept
{
    defaultValue = value;
    resetEnabled = true;
}

void ProSlider::setResetModifiers(juce::ModifierKeys modifiers) noexcept
{
    resetModifiers = modifiers.getRawFlags() & ~kMouseButtonBits;
}

void ProSlider::setHideMouseWhileDragging(bool hide, bool restorePosition) noexcept
{
    hideMouseWhileDragging = hide;
    restoreMousePosition = restorePosition;
}

void ProSlider::setInverted(bool shouldBeInverted)
{
    inverted = shouldBeInverted;
    repaint();
}

void ProSlider::setDragSource(bool enabled, const juce::String& description, const juce::Image& image)
{
    dragSourceEnabled = enabled;
    dragDescription = description.isEmpty() ? getName() : description;
    dragImage = image;
}

void ProSlider::addSnapPoint(double value, double low, bool includeLow, double high, bool includeHigh)
{
    snapPoints.add({value, includeLow, low, includeHigh, high});
}

void ProSlider::addSnapPoint(double value, double width)
{
    addSnapPoint(value, value - width / 2.0, true, value + width / 2.0, true);
}

void ProSlider::clearSnapPoints()
{
    snapPoints.clear();
    snapPoints.minimiseStorageOverheads();
}

bool ProSlider::isDragSourceGesture(const juce::MouseEvent& event)
{
    return dragSourceEnabled && event.mods.isRightButtonDown()
           && juce::DragAndDropContainer::findParentDragContainerFor(this) != nullptr;
}

void ProSlider::mouseDown(const juce::MouseEvent& event)
{
    // The base would move a slider that jumps to the mouse at once.
    if (isEnabled() && isDragSourceGesture(event))
        return;
    juce::Slider::mouseDown(event);
}

void ProSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (isDragSourceGesture(event))
    {
        // Only a source that really drags can carry one (an event made up by
        // a program has none behind it).
        if (event.source.isDragging())
            juce::DragAndDropContainer::findParentDragContainerFor(this)->startDragging(
                dragDescription, this, juce::ScaledImage(dragImage.createCopy()), false, nullptr, &event.source);
        return;
    }
    const int held = event.mods.getRawFlags();
    snappingSuspended = (held & snapSuspendModifiers) != 0;
    const int sensitivity = (held & fineDragModifiers) != 0 ? dragPixels * kFineDragFactor : dragPixels;
    if (sensitivity != getMouseDragSensitivity() && sensitivity > 0)
        setMouseDragSensitivity(sensitivity);
    juce::Slider::mouseDrag(event);
}

void ProSlider::mouseUp(const juce::MouseEvent& event)
{
    if (isEnabled())
    {
        if (resetEnabled && !event.mouseWasDraggedSinceMouseDown() && event.mods.isLeftButtonDown()
            && (event.mods.getRawFlags() & ~kMouseButtonBits) == resetModifiers)
            setValue(defaultValue, juce::sendNotificationSync);
        if (hideMouseWhileDragging)
            if (auto* source = firstMouseSource())
                source->enableUnboundedMouseMovement(false, false);
    }
    juce::Slider::mouseUp(event);
}

void ProSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (isEnabled() && doubleClickResets && resetEnabled && event.mods.isLeftButtonDown())
        setValue(defaultValue, juce::sendNotificationAsync);
    juce::Slider::mouseDoubleClick(event);
}

bool ProSlider::hitTest(int x, int y)
{
    return juce::Slider::hitTest(x, y) && hitAreaContains(x, y);
}

void ProSlider::startedDragging()
{
    juce::Slider::startedDragging();
    auto* source = firstMouseSource();
    if (source == nullptr || !hideMouseWhileDragging)
        return;
    source->enableUnboundedMouseMovement(true, false);
    savedMousePosition = getLocalPoint(nullptr, source->getScreenPosition());
}

void ProSlider::stoppedDragging()
{
    juce::Slider::stoppedDragging();
    auto* source = firstMouseSource();
    if (source == nullptr || !hideMouseWhileDragging)
        return;
    source->enableUnboundedMouseMovement(false, false);
    if (restoreMousePosition)
        source->setScreenPosition(localPointToGlobal(savedMousePosition));
}

double ProSlider::proportionOfLengthToValue(double proportion)
{
    return juce::Slider::proportionOfLengthToValue(inverted ? 1.0 - proportion : proportion);
}

double ProSlider::valueToProportionOfLength(double value)
{
    const double proportion = juce::Slider::valueToProportionOfLength(value);
    return inverted ? 1.0 - proportion : proportion;
}

double ProSlider::snapValue(double attemptedValue, juce::Slider::DragMode dragMode)
{
    if (snapPoints.isEmpty() || (dragMode != juce::Slider::notDragging && snappingSuspended))
        return attemptedValue;
    // Values arrive from single-precision parameters: a value lying on the
    // edge of a point must be judged as the parameter will hold it.
    const double single = static_cast<double>(static_cast<float>(attemptedValue));
    for (const auto& point : snapPoints)
        if (point.contains(single))
            return point.value;
    return attemptedValue;
}

}  // namespace qz
