// The standalone program's own preferences: string values of the current
// user's settings hive under the program's preferences key (set once at
// start-up, "SOFTWARE/Brantwick/Marovia/Host64"). Integers are stored as
// decimal text; writing an empty text deletes the value. Without a key set,
// nothing is read (every value is missing) and nothing is written.
#pragma once

#include <string>

// The process-wide key the functions below use (UTF-8, "/" between key names).
void setPreferencesKey(const std::string& key);
std::string preferencesKey();

// The text, empty when missing.
std::string prefsReadString(const std::string& name);
// The value as a base-10 integer; 0 when missing or not a number.
int prefsReadInt(const std::string& name);
// False (and value 0) when missing or not a number.
bool prefsReadIntChecked(const std::string& name, int& value);
// Stores the text; an empty text deletes the value. False when the hive
// could not be written.
bool prefsWriteString(const std::string& name, const std::string& text);
bool prefsWriteInt(const std::string& name, int value);
bool prefsDelete(const std::string& name);
