// Test helper: answers JUCE's modal alert windows as they come, by pressing
// one of their buttons, and records what each showed.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <initializer_list>
#include <vector>

// Answers the modal alert windows as they come, by pressing one of their
// buttons; records what each showed.
class AlertAnswerer : private juce::Timer
{
public:
    struct Answer
    {
        juce::String button;
        juce::String typed;   // put into the "name" editor first, when set
    };
    struct Seen
    {
        juce::String title;
        juce::StringArray buttons;
        juce::String editorText;   // the "name" editor's text as shown
        bool onScreen = false;
        juce::Rectangle<int> screenBounds;
    };

    explicit AlertAnswerer(std::initializer_list<Answer> answers) : answers(answers) { startTimer(30); }
    ~AlertAnswerer() override { stopTimer(); }

    std::vector<Seen> seen;

private:
    void timerCallback() override
    {
        auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        // An alert already answered carries a mark: the next alert may well be
        // made at the address of the one deleted before it, so the address
        // alone cannot tell them apart.
        static const juce::Identifier kAnswered("alertAnswererAnswered");
        if (alert == nullptr || answers.empty() || alert->getProperties().contains(kAnswered))
            return;
        alert->getProperties().set(kAnswered, true);
        Seen shown;
        shown.title = alert->getName();
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child))
                shown.buttons.add(button->getButtonText());
        if (auto* editor = alert->getTextEditor("name"))
        {
            shown.editorText = editor->getText();
            if (answers.front().typed.isNotEmpty())
                editor->setText(answers.front().typed);
        }
        shown.onScreen = alert->isShowing() && alert->isOnDesktop();
        shown.screenBounds = alert->getScreenBounds();
        seen.push_back(shown);
        alert->triggerButtonClick(answers.front().button);
        answers.pop_front();
    }

    std::deque<Answer> answers;
};
