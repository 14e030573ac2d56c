// Installed sound libraries for instrument tests: manifests signed with a key
// of the tests' own (trusted for the whole test program), library texts, and
// an instrument pointed at an add-on folder.
#pragma once

#include "foundation/Registry.h"
#include "tools/testkit/TestKit.h"

#include <string>
#include <vector>

namespace libfixture {

// One pad of a fixture kit: its sample pattern (a pad of the kit spec), the
// position and articulation it plays, and its key.
struct KitPad
{
    std::string pattern;
    std::string position;
    std::string articulation;
    int key = 0;
};

// Writes folder/library.manifest ("id", "name", then moreLines) and signs it.
// Answers the folder.
std::string makeLibrary(const std::string& folder, const std::string& id, const std::string& name,
                        const std::string& moreLines = {});
// A signed sound library with a synthetic kit (every cell its own tone):
// positions and drums as the pads say (one drum per position, named
// "<position> <drumSuffix>"), one pad configuration, the microphones of the
// spec. Answers the library folder.
std::string makeKitLibrary(const std::string& addOnFolder, const std::string& id, const std::string& name,
                           const testkit::KitSpec& spec, const std::vector<KitPad>& pads,
                           const std::string& drumSuffix, const std::string& moreManifest = {});
// Creates the file and its folders.
void putFile(const std::string& path, const std::string& text);

// A setting under the program's key for the life of the object.
class Setting
{
public:
    Setting(const char* name, const char* value) : name_(name) { registryWrite(1, name, value); }
    ~Setting() { registryWrite(1, name_, nullptr); }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    const char* name_;
};

}  // namespace libfixture
