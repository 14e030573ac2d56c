// Installed sound libraries for instrument tests: manifests signed with a key
// of the tests' own (trusted for the whole test program), library texts, and
// an instrument pointed at an add-on folder.
#pragma once

#include <string>

namespace libfixture {

// Writes folder/library.manifest ("id", "name", then moreLines) and signs it.
// Answers the folder.
std::string makeLibrary(const std::string& folder, const std::string& id, const std::string& name,
                        const std::string& moreLines = {});
// Creates the file and its folders.
void putFile(const std::string& path, const std::string& text);

}  // namespace libfixture
