/*
 * Hosts the content the core creates and keeps the two sizes in step both ways. A content that
 * moves or resizes makes the editor take its right and bottom edges, while a resize from the host
 * is handed on to the content. A nesting counter tells the two cases apart.
 */
#include "effects/plugin/PluginEditorComponent.h"

#include "effects/plugin/PluginCore.h"
#include "effects/gui/PluginDialog.h"
#include "effects/gui/ScopedCounter.h"

namespace qz {

PluginEditorComponent::PluginEditorComponent(PluginCore& core) : juce::AudioProcessorEditor(core)
{
    // Dialogs of an earlier editor would float over nothing.
    exitAllModals(0);
    content = core.createEditorContent();
    if (content == nullptr)
        return;
    addAndMakeVisible(*content);
    followContent();
    content->addComponentListener(this);
}

PluginEditorComponent::~PluginEditorComponent()
{
    if (content != nullptr)
        content->removeComponentListener(this);
    exitAllModals(0);
    content.reset();
}

void PluginEditorComponent::followContent()
{
    // setSize calls resized() before it returns; the raised count stops that call from setting the
    // content's bounds again.
    const ScopedCounter<int> nesting(resizeNesting);
    setSize(content->getRight(), content->getBottom());
}

void PluginEditorComponent::componentMovedOrResized(juce::Component& component, bool, bool)
{
    if (&component == content.get())
        followContent();
}

void PluginEditorComponent::resized()
{
    const bool fromOutside = resizeNesting == 0;
    const ScopedCounter<int> nesting(resizeNesting);
    if (fromOutside && content != nullptr)
        content->setBounds(getLocalBounds());
}

void PluginEditorComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xFF0000FFu)); }

}  // namespace qz
