#include "gui/browser/BrowserTexts.h"

#include "gui/widgets/TextViews.h"

void setDisplayText(CTextDisplay* textView, const char* text)
{
    if (textView == nullptr)
        return;
    textView->setText(text != nullptr ? text : "");
    textView->setLayoutNeeded();
    textView->invalid();
}
