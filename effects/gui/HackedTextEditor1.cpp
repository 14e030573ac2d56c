#include "effects/gui/HackedTextEditor1.h"

namespace qz {

HackedTextEditor1::HackedTextEditor1(const juce::String& componentName, juce::juce_wchar passwordCharacter)
    : juce::TextEditor(componentName, passwordCharacter)
{
}

void HackedTextEditor1::focusGained(juce::Component::FocusChangeType cause)
{
    if (moving)
        return;
    juce::TextEditor::focusGained(cause);
    if (isOnDesktop() || getParentComponent() == nullptr)
        return;
    savedParent = getParentComponent();
    savedBounds = getBounds();
    const juce::ScopedValueSetter<bool> guard(moving, true);
    // Leaves the parent for a top-level window at the same screen position.
    addToDesktop(0, nullptr);
    grabKeyboardFocus();
}

void HackedTextEditor1::focusLost(juce::Component::FocusChangeType cause)
{
    if (moving)
        return;
    if (isOnDesktop())
    {
        const juce::ScopedValueSetter<bool> guard(moving, true);
        if (savedParent != nullptr)
        {
            // Also takes the editor off the desktop.
            savedParent->addChildComponent(this, -1);
            setBounds(savedBounds);
        }
        else
        {
            removeFromDesktop();
        }
        savedParent = nullptr;
    }
    juce::TextEditor::focusLost(cause);
}

bool hostNeedsHackedTextEditor(juce::PluginHostType::HostType host) noexcept
{
    using Host = juce::PluginHostType;
    switch (host)
    {
    case Host::CakewalkSonar8:
    case Host::CakewalkSonarGeneric:
    case Host::CakewalkByBandlab:
    case Host::MagixSamplitude:
    case Host::Tracktion3:
    case Host::TracktionGeneric:
    case Host::TracktionWaveform:
        return false;
    default:
        return true;
    }
}

juce::PluginHostType::HostType getHostType()
{
    static const juce::PluginHostType::HostType host = juce::PluginHostType().type;
    return host;
}

std::unique_ptr<juce::TextEditor> createTextEditorForHost(juce::PluginHostType::HostType host,
                                                          const juce::String& componentName,
                                                          juce::juce_wchar passwordCharacter)
{
    if (hostNeedsHackedTextEditor(host))
        return std::make_unique<HackedTextEditor1>(componentName, passwordCharacter);
    return std::make_unique<juce::TextEditor>(componentName, passwordCharacter);
}

std::unique_ptr<juce::TextEditor> createTextEditor(const juce::String& componentName,
                                                   juce::juce_wchar passwordCharacter)
{
    return createTextEditorForHost(getHostType(), componentName, passwordCharacter);
}

std::unique_ptr<juce::TextEditor> createTextEditor(const juce::String& componentName,
                                                   const TextEditorSettings& settings)
{
    auto editor = createTextEditor(componentName, settings.passwordCharacter);
    editor->setFont(settings.font);
    editor->setBorder(settings.border);
    for (const auto& [id, colour] : settings.colours)
        editor->setColour(id, colour);
    return editor;
}

}  // namespace qz
