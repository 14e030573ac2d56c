// Text entry that works inside hosts which keep the keys while a plug-in
// window has the focus: on gaining the focus the editor leaves its parent
// and becomes a borderless top-level window of its own at the same place on
// the screen, which the window system feeds with keys; on losing it, it goes
// back into its parent at its old bounds. Message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qz {

class HackedTextEditor1 : public juce::TextEditor
{
public:
    explicit HackedTextEditor1(const juce::String& componentName = {}, juce::juce_wchar passwordCharacter = 0);

    void focusGained(juce::Component::FocusChangeType cause) override;
    void focusLost(juce::Component::FocusChangeType cause) override;

    // The parent the editor left for the desktop; null while it is inside it.
    juce::Component* getSavedParent() const noexcept { return savedParent.getComponent(); }

private:
    // Set while the editor moves itself: the move's own focus changes are
    // not the user's.
    bool moving = false;
    juce::Component::SafePointer<juce::Component> savedParent;
    juce::Rectangle<int> savedBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HackedTextEditor1)
};

struct TextEditorSettings
{
    juce::juce_wchar passwordCharacter = 0;
    juce::Font font;
    juce::BorderSize<int> border{1};
    std::map<int, juce::Colour> colours;
};

// Whether text entry in this host needs the desktop-hopping editor: every
// host but the Cakewalk, Sonar, Samplitude, Tracktion and Waveform ones,
// which feed keys to a plug-in's own text fields.
bool hostNeedsHackedTextEditor(juce::PluginHostType::HostType host) noexcept;

// The host this process runs in, read once and kept.
juce::PluginHostType::HostType getHostType();

// A plain juce::TextEditor or a HackedTextEditor1, as the host needs.
std::unique_ptr<juce::TextEditor> createTextEditor(const juce::String& componentName,
                                                   juce::juce_wchar passwordCharacter);
std::unique_ptr<juce::TextEditor> createTextEditor(const juce::String& componentName,
                                                   const TextEditorSettings& settings);
// The same for a given host.
std::unique_ptr<juce::TextEditor> createTextEditorForHost(juce::PluginHostType::HostType host,
                                                          const juce::String& componentName,
                                                          juce::juce_wchar passwordCharacter);

}  // namespace qz
