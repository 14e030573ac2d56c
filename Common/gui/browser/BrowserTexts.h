// The text setter of the browser's and the database dialog's status texts.
#pragma once

class CTextDisplay;

// Copies the text into the display, marks its lines for a new layout and
// redraws it. A null display is ignored; a null text empties it.
void setDisplayText(CTextDisplay* textView, const char* text);
