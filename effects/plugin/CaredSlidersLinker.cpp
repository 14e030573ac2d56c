/*
 * Turns the movement of one slider into parameter changes for the other entries. The slider being
 * dragged becomes the master, and the normalized values of all entries are captured as start
 * values. Later changes are computed from those start values or from the master's value, not from
 * the last result. masterIndex marks a running drag; the value callback compares it with the link
 * condition each time, so linking can begin or end in the middle of a drag.
 */
#include "effects/plugin/CaredSlidersLinker.h"

#include "effects/plugin/ParameterWidgetCarers.h"
#include "effects/plugin/PluginCore.h"
#include "effects/plugin/PluginSetup.h"

namespace qz {

CaredSlidersLinker::~CaredSlidersLinker()
{
    // The other parameters' gestures end with the drag that began them.
    endLinkedDrag();
    // The entries hold plain pointers, so the carers and their sliders must still exist when the
    // linker goes.
    for (auto& entry : entries)
        entry.carer->getSlider().removeListener(this);
}

void CaredSlidersLinker::setLinkParameter(PluginCore* core, const ParameterAddress& address)
{
    linkCore = core;
    linkAddress = address;
}

void CaredSlidersLinker::setLinkModifiers(int modifierFlags)
{
    // Mouse buttons are stripped here and in isLinkActive, because a button is down during a drag
    // and would spoil the exact comparison.
    linkModifiers = juce::ModifierKeys(modifierFlags).withoutMouseButtons().getRawFlags();
}

void CaredSlidersLinker::addSliderCarer(ParameterSliderCarer& carer)
{
    for (const auto& entry : entries)
        if (entry.carer == &carer)
            return;
    carer.getSlider().addListener(this);
    entries.push_back({&carer, -1.0f});
}

bool CaredSlidersLinker::isLinkActive() const
{
    if (linkCore != nullptr && ! linkAddress.isNone())
        if (auto* setup = linkCore->getSetup(); setup != nullptr && setup->getParameterBoolValue(linkAddress))
            return true;
    // With Shift set, holding Shift and Alt does not link. Zero is ruled out first, since it would
    // match whenever no key is held.
    return linkModifiers != 0
           && juce::ModifierKeys::currentModifiers.withoutMouseButtons().getRawFlags() == linkModifiers;
}

int CaredSlidersLinker::indexOf(const juce::Slider* slider) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (&entries[i].carer->getSlider() == slider)
            return static_cast<int>(i);
    return -1;
}

void CaredSlidersLinker::beginLinkedDrag(const juce::Slider* master)
{
    const int index = indexOf(master);
    if (isLinkedDragRunning() || index < 0)
        return;
    const auto& masterAddress = entries[static_cast<size_t>(index)].carer->getParameterAddress();
    for (auto& entry : entries)
    {
        auto& core = entry.carer->getCore();
        const auto& address = entry.carer->getParameterAddress();
        auto* setup = core.getSetup();
        entry.startValue = setup != nullptr ? setup->getParameterNormalizedValue(address) : 0.0f;
        if (address != masterAddress)
            core.beginParameterGesture(address, true);
    }
    masterIndex = index;
}

void CaredSlidersLinker::endLinkedDrag()
{
    if (! isLinkedDragRunning())
        return;
    const auto masterAddress = entries[static_cast<size_t>(masterIndex)].carer->getParameterAddress();
    for (auto& entry : entries)
    {
        entry.startValue = -1.0f;
        // The same address test as in beginLinkedDrag, so the gestures begun there are the ones
        // ended here.
        if (entry.carer->getParameterAddress() != masterAddress)
            entry.carer->getCore().endParameterGesture(entry.carer->getParameterAddress(), true);
    }
    masterIndex = -1;
}

void CaredSlidersLinker::sliderDragStarted(juce::Slider* slider)
{
    if (isLinkActive())
        beginLinkedDrag(slider);
}

void CaredSlidersLinker::sliderDragEnded(juce::Slider*) { endLinkedDrag(); }

void CaredSlidersLinker::sliderValueChanged(juce::Slider* slider)
{
    // Pressing or releasing the modifiers during a drag switches linking.
    const bool active = isLinkActive();
    if (active && ! isLinkedDragRunning())
        beginLinkedDrag(slider);
    else if (! active && isLinkedDragRunning())
        endLinkedDrag();
    if (! isLinkedDragRunning())
        return;

    const auto& master = entries[static_cast<size_t>(masterIndex)];
    const float value = static_cast<float>(master.carer->getSlider().getValue());
    const float delta = value - master.startValue;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (static_cast<int>(i) == masterIndex)
            continue;
        const auto& entry = entries[i];
        // Example: the master goes from 0.4 to 0.6 and this entry began at 0.7. sameValue gives
        // 0.6, invertedValue 0.4, sameOffset 0.9 and mirroredOffset 0.5.
        float result = entry.startValue;
        switch (linkMode)
        {
            case sameValue: result = value; break;
            case invertedValue: result = 1.0f - value; break;
            case sameOffset: result = entry.startValue + delta; break;
            case mirroredOffset: result = entry.startValue - delta; break;
            default: break;
        }
        // Clamping loses no offset, because the next result starts from startValue again: from
        // 0.7, a delta of 0.4 gives 1.0, and going back to 0.1 gives 0.8.
        entry.carer->getCore().setParameterNormalizedValue(entry.carer->getParameterAddress(),
                                                           juce::jlimit(0.0f, 1.0f, result), true);
    }
}

}  // namespace qz
