#include "effects/gui/PluginDialog.h"

#include "effects/gui/ComponentContainer.h"
#include "effects/gui/SnowWhiteTheme.h"

namespace qz {

namespace {

// The message panel's OK button (pixels) and margins.
constexpr int buttonWidth = 50;
constexpr int buttonHeight = 30;
constexpr int margin = 10;

} // namespace

PluginDialog::ExitModalStateButton::ExitModalStateButton(const juce::String& text, int result_)
    : juce::TextButton(text), result(result_)
{
}

void PluginDialog::ExitModalStateButton::clicked()
{
    exitCurrentModal(result);
}

PluginDialog::PluginDialog(const juce::String& title, int titleBarButtons)
    : juce::DocumentWindow(title, backgroundColour, titleBarButtons, true)
{
    setLookAndFeel(&getSnowWhiteTheme());
    setUsingNativeTitleBar(true);
}

void PluginDialog::inputAttemptWhenModal()
{
    juce::Component::inputAttemptWhenModal();
    if (openTime != 0 && juce::Time::currentTimeMillis() - openTime >= settleTimeMs && isOnDesktop())
    {
        auto& desktop = juce::Desktop::getInstance();
        const auto mouse = desktop.getMainMouseSource().getScreenPosition().roundToInt();
        if (auto* under = desktop.findComponentAt(mouse))
        {
            const auto window = under->getTopLevelComponent()->getScreenBounds();
            const auto mine = getScreenBounds();
            if (!window.isEmpty() && !mine.isEmpty() && window.intersects(mine))
            {
                toFront(true);
                return;
            }
            setTopLeftPosition(window.getCentreX() - getWidth() / 2, window.getCentreY() - getHeight() / 2);
        }
    }
    toFront(true);
}

PluginDialog* showDialog(const juce::String& title, int titleBarButtons, juce::Component* contentPanel, int modalId,
                         juce::Component* associatedComponent, juce::ModalComponentManager::Callback* callback)
{
    auto* dialog = new PluginDialog(title, titleBarButtons);
    dialog->setContentOwned(contentPanel, true);
    dialog->setResizable(false, false);
    // A plug-in's dialog must stay above the host's windows; a standalone
    // program's need not.
    dialog->setAlwaysOnTop(juce::JUCEApplicationBase::getInstance() == nullptr);
    dialog->centreAroundComponent(associatedComponent, dialog->getWidth(), dialog->getHeight());
    setModalId(*dialog, modalId);
    dialog->enterModalState(true, callback, true);
    dialog->setOpenTime(juce::Time::currentTimeMillis());
    return dialog;
}

std::unique_ptr<juce::Label> createMessageLabel(const juce::String& text, const juce::Font& font,
                                                juce::Justification justification)
{
    juce::StringArray lines;
    lines.addLines(text);
    const int height = juce::roundToInt(font.getHeight() * 1.3f * float(lines.size()));
    int width = 0;
    for (const auto& line : lines)
        width = juce::jmax(width, juce::roundToInt(font.getStringWidthFloat(line) * 1.025f));
    auto label = std::make_unique<juce::Label>("messageLabel", text);
    label->setFont(font);
    label->setInterceptsMouseClicks(false, false);
    label->setSize(width, height);
    label->setJustificationType(justification);
    return label;
}

std::unique_ptr<juce::Component> createMessagePanel(const juce::String& message, const juce::Font& font,
                                                    juce::Justification justification)
{
    auto label = createMessageLabel(message, font, justification);
    auto button = std::make_unique<PluginDialog::ExitModalStateButton>("OK", 0);
    button->setSize(buttonWidth, buttonHeight);
    const int w = label->getWidth();
    const int h = label->getHeight();
    auto panel = std::make_unique<ComponentContainer>("panel", true, true);
    panel->setSize(w + 2 * margin, h + buttonHeight + 3 * margin);
    label->setTopLeftPosition(margin, margin);
    button->setTopLeftPosition((w - buttonWidth + 2 * margin) / 2, margin + h + margin);
    panel->addComponent(label.release());
    panel->addComponent(button.release());
    return panel;
}

PluginDialog* showMessage(const juce::String& title, const juce::String& message, juce::Justification justification,
                          int modalId, juce::Component* associatedComponent)
{
    auto panel = createMessagePanel(message, getSnowWhiteTheme().getAlertWindowFont(), justification);
    return showDialog(title, 0, panel.release(), modalId, associatedComponent, nullptr);
}

void setModalId(juce::Component& window, int id)
{
    window.getProperties().set(modalIdProperty, id);
}

bool hasModalId(const juce::Component* component, int id)
{
    return component != nullptr && int(component->getProperties().getWithDefault(modalIdProperty, -1)) == id;
}

void exitCurrentModal(int result)
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent(0))
        modal->exitModalState(result);
}

void exitAllModals(int result)
{
    while (juce::Component::getNumCurrentlyModalComponents() > 0)
    {
        const int before = juce::Component::getNumCurrentlyModalComponents();
        exitCurrentModal(result);
        // A component that will not leave would otherwise hold this loop.
        if (juce::Component::getNumCurrentlyModalComponents() >= before)
            break;
    }
}

} // namespace qz
