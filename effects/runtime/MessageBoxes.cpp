#include "effects/runtime/MessageBoxes.h"

#include "foundation/Log.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {
namespace {

class NativeMessageBoxes final : public MessageBoxes
{
public:
    bool showOkCancel(const juce::String& title, const juce::String& message) override
    {
        if (! canShow(title, message))
            return false;
        return juce::NativeMessageBox::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, title, message,
                                                       nullptr, nullptr);
    }

    void showMessage(const juce::String& title, const juce::String& message) override
    {
        if (canShow(title, message))
            juce::NativeMessageBox::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message, nullptr);
    }

private:
    // A modal box needs the message thread and a screen to appear on.
    static bool canShow(const juce::String& title, const juce::String& message)
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        const bool usable = manager != nullptr && manager->isThisTheMessageThread()
                            && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        if (! usable)
            logError("No display for the message box \"%s\": %s\n", title.toRawUTF8(),
                     message.replace("\n", " ").toRawUTF8());
        return usable;
    }
};

MessageBoxes* installed = nullptr;

}  // namespace

MessageBoxes& getMessageBoxes()
{
    static NativeMessageBoxes native;
    return installed != nullptr ? *installed : native;
}

void setMessageBoxes(MessageBoxes* boxes)
{
    installed = boxes;
}

}  // namespace qz
