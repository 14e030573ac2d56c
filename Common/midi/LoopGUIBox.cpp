// Binding between a groove block and its bar.
#include "midi/LoopGUIBox.h"

#include "midi/MidiContainer.h"

void LoopGUIBox::setSelected(bool value)
{
    selected = value;
    if (container && container->isSelected() != value)
        container->setSelected(value);
    redraw();
}

void LoopGUIBox::attachContainer(MidiContainer* newContainer)
{
    if (newContainer == container)
        return;
    container = newContainer;
    if (container) {
        container->box = this;
        name = container->Name;
        // Setting the name again lets the block redraw its (new) box.
        container->setName(container->Name);
        redraw();
        update(true);
    }
    selected = container ? container->isSelected() : false;
}

void LoopGUIBox::setName(const std::string& text)
{
    name = text;
    if (container)
        container->setName(text);
    redraw();
}
