// The framework's own modal window for plug-in editors, which cannot rely on
// the host's message boxes: placed over the editor in the light theme, it
// stays reachable when the user clicks elsewhere and closes through the
// component modal state. Also the message panel, modal ids and closing of
// modal windows in bulk. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class PluginDialog : public juce::DocumentWindow
{
public:
    // Closes the current modal window with its result.
    class ExitModalStateButton : public juce::TextButton
    {
    public:
        ExitModalStateButton(const juce::String& text, int result);
        int getResult() const { return result; }

    protected:
        void clicked() override;

    private:
        int result;
    };

    static inline const juce::Colour backgroundColour{90, 90, 90};
    // Clicks elsewhere within this long after opening only raise the dialog (ms).
    static constexpr juce::int64 settleTimeMs = 1000;

    PluginDialog(const juce::String& title, int titleBarButtons);

    void inputAttemptWhenModal() override;
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    void closeButtonPressed() override { exitModalState(0); }

    // When the dialog was shown (juce::Time::currentTimeMillis); 0 before.
    juce::int64 getOpenTime() const { return openTime; }
    void setOpenTime(juce::int64 milliseconds) { openTime = milliseconds; }

private:
    juce::int64 openTime = 0;
};

inline const juce::Identifier modalIdProperty{"qz_modalId"};

// Shows the panel (owned by the dialog from now on) in a modal dialog over the
// associated component; the dialog deletes itself when dismissed and then
// calls the callback (owned, may be null). Answers the dialog.
PluginDialog* showDialog(const juce::String& title, int titleBarButtons, juce::Component* contentPanel, int modalId,
                         juce::Component* associatedComponent, juce::ModalComponentManager::Callback* callback);
// A text with an OK button, in the theme's alert font.
PluginDialog* showMessage(const juce::String& title, const juce::String& message, juce::Justification justification,
                          int modalId, juce::Component* associatedComponent);
// The panel that showMessage shows: the label and an OK button that ends the
// modal state with 0. Owned by the caller.
std::unique_ptr<juce::Component> createMessagePanel(const juce::String& message, const juce::Font& font,
                                                    juce::Justification justification);
// A label sized to its lines: 1.3 line heights each, 1.025 × the widest line.
std::unique_ptr<juce::Label> createMessageLabel(const juce::String& text, const juce::Font& font,
                                                juce::Justification justification);

void setModalId(juce::Component& window, int id);
bool hasModalId(const juce::Component* component, int id);

// Ends the first currently modal component's modal state with the result.
void exitCurrentModal(int result);
// Ends every modal state, innermost first.
void exitAllModals(int result);

} // namespace qz
