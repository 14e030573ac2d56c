// The editor a framework plug-in hands to its host: owns the content the core
// creates, takes the content's size whenever the content changes it, and
// paints an opaque background behind it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace qz {

class PluginCore;

class PluginEditorComponent : public juce::AudioProcessorEditor, private juce::ComponentListener
{
public:
    explicit PluginEditorComponent(PluginCore& core);
    ~PluginEditorComponent() override;

    juce::Component* getContent() const noexcept { return content.get(); }

    // A slot the product may fill; kept until the editor goes.
    void setCallback(std::function<void()> function) { callback = std::move(function); }
    const std::function<void()>& getCallback() const noexcept { return callback; }

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    // Takes the content's right and bottom edges as its own size.
    void followContent();

    std::unique_ptr<juce::Component> content;
    // Raised while the editor sizes itself, so that resized() can tell its
    // own steps from a host's.
    int resizeNesting = 0;
    std::function<void()> callback;
};

}  // namespace qz
