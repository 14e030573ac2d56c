#include "effects/runtime/DataFolders.h"

#include "foundation/Log.h"
#include "effects/runtime/MessageBoxes.h"
#include "foundation/KnownFolders.h"

#include <cstdlib>

namespace qz {
namespace {

bool isWritableFolder(const juce::File& folder)
{
    return folder.isDirectory() && folder.hasWriteAccess();
}

}  // namespace

bool ensureFolder(const juce::File& folder, const juce::String& applicationName)
{
    if (isWritableFolder(folder))
        return true;
    if (folder.getFullPathName().isEmpty())
    {
        logError("A data folder has no path\n");
        return false;
    }

    if (folder.existsAsFile())
    {
        const juce::String title = applicationName.isEmpty() ? juce::String("Warning!") : applicationName + " alert!";
        const juce::String message = "The following path must be a folder, but it appears to be a file instead:\n"
                                     + folder.getFullPathName()
                                     + "\nDelete the file and create the folder in its place?";
        if (! getMessageBoxes().showOkCancel(title, message))
            return false;
        if (! folder.deleteFile())
            logError("Cannot delete the file '%s'\n", folder.getFullPathName().toRawUTF8());
    }

    if (! folder.exists())
    {
        const juce::Result created = folder.createDirectory();
        if (created.failed())
            logError("Cannot create the folder '%s': %s\n", folder.getFullPathName().toRawUTF8(),
                     created.getErrorMessage().toRawUTF8());
    }
    return isWritableFolder(folder);
}

bool copyIfTargetMissing(const juce::File& source, const juce::File& target)
{
    if (target.exists() || ! source.exists())
        return false;
    return source.copyFileTo(target);
}

bool moveIfTargetMissing(const juce::File& source, const juce::File& target, bool deleteSourceWhenTargetExists)
{
    if (target.exists())
    {
        if (deleteSourceWhenTargetExists)
            source.deleteRecursively();
        return false;
    }
    if (! source.exists())
        return false;
    return source.moveFileTo(target);
}

juce::File userHomeFolder()
{
    return juce::File(juce::String::fromUTF8(homeFolder().c_str()));
}

juce::String userLanguageCode()
{
    juce::String locale;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
        {
            locale = juce::String::fromUTF8(value);
            break;
        }
    }
    // "de_AT.UTF-8@euro": the language is what comes before territory,
    // code set and modifier.
    const juce::String language = locale.upToFirstOccurrenceOf("_", false, false)
                                      .upToFirstOccurrenceOf(".", false, false)
                                      .upToFirstOccurrenceOf("@", false, false)
                                      .toLowerCase();
    const bool letters = language.length() >= 2 && language.length() <= 3
                         && language.containsOnly("abcdefghijklmnopqrstuvwxyz");
    return letters ? language : juce::String("en");
}

}  // namespace qz
