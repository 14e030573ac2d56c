// The text of a label, for code that only changes and reads what a label
// shows: a progress line, a status line, a title. Label implements it; the
// container it was added to owns the view.
#pragma once

class LabelText
{
public:
    // Any thread. Null clears the text.
    virtual void setText(const char* text) = 0;
    // GUI thread.
    virtual const char* getText() const = 0;

protected:
    // A label is forgotten as a view, never deleted through its text.
    ~LabelText() = default;
};
