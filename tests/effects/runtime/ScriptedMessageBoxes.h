// Test helper: message boxes that answer from a script and record what they
// were asked, installed for the helper's lifetime.
#pragma once

#include "effects/runtime/MessageBoxes.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedMessageBoxes : public qz::MessageBoxes
{
public:
    struct Shown
    {
        std::string title;
        std::string message;
    };

    ScriptedMessageBoxes() { qz::setMessageBoxes(this); }
    ~ScriptedMessageBoxes() override { qz::setMessageBoxes(nullptr); }

    // The answers of the next OK/Cancel boxes, in order; Cancel once they run out.
    void answer(std::initializer_list<bool> okAnswers) { answers.insert(answers.end(), okAnswers); }

    bool showOkCancel(const juce::String& title, const juce::String& message) override
    {
        shown.push_back({ title.toStdString(), message.toStdString() });
        if (answers.empty())
            return false;
        const bool ok = answers.front();
        answers.pop_front();
        return ok;
    }

    void showMessage(const juce::String& title, const juce::String& message) override
    {
        shown.push_back({ title.toStdString(), message.toStdString() });
    }

    std::vector<Shown> shown;

private:
    std::deque<bool> answers;
};
