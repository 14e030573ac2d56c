// Folder and file helpers of the plug-in framework: folders that must exist
// and be writable, copies and moves that never overwrite, the user's home
// folder and language.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// True when the folder exists as a directory with write access, creating it
// (with its parents) when nothing is there. A regular file in its place is
// deleted only when the user answers OK to a warning box titled
// applicationName + " alert!" ("Warning!" without a name).
bool ensureFolder(const juce::File& folder, const juce::String& applicationName);

// False when the target exists or the source does not; else the copy's result.
bool copyIfTargetMissing(const juce::File& source, const juce::File& target);

// When the target exists: deletes the source if asked, false. When only the
// source exists: the move's result. Else false.
bool moveIfTargetMissing(const juce::File& source, const juce::File& target, bool deleteSourceWhenTargetExists);

juce::File userHomeFolder();

// The two-letter ISO 639 code of the user's locale for messages (LC_ALL,
// LC_MESSAGES, then LANG, as the C library chooses), lower case; "en" for the
// C and POSIX locales or when none is set.
juce::String userLanguageCode();

}  // namespace qz
