// Test helper: property files ("<PROPERTIES><VALUE name val/>…") written by
// hand and read back by Python's own XML and JSON readers, independent of JUCE.
#pragma once

#include <string>

// Writes a property file holding the given VALUE elements.
void writePropertiesFile(const std::string& path, const std::string& valueElements);

// Every stored value as "name=text" lines sorted by name; with asJson each
// text is decoded as JSON and re-encoded by Python ("name=json").
std::string storedProperties(const std::string& path, bool asJson);
