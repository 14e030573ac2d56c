// The framework's modal message boxes behind one process-wide interface:
// JUCE's native boxes on a display, a script in tests.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // A modal warning box with OK and Cancel and no parent component; true
    // when the user answered OK.
    virtual bool showOkCancel(const juce::String& title, const juce::String& message) = 0;
    // A modal warning box with OK and no parent component; returns when the
    // user closed it.
    virtual void showMessage(const juce::String& title, const juce::String& message) = 0;
};

// The boxes in use: the ones set with setMessageBoxes, else JUCE's native
// boxes. Where no display or message loop exists, those log the message and
// answer Cancel, so that nothing is deleted without a person's consent.
MessageBoxes& getMessageBoxes();

// Replaces the boxes (referenced, not owned); null restores JUCE's.
void setMessageBoxes(MessageBoxes* boxes);

}  // namespace qz
