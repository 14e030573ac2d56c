// marovia-settings: one value of a settings hive, read, written or deleted.
//
//   marovia-settings read   user|machine KEY NAME
//   marovia-settings write  user|machine KEY NAME TEXT
//   marovia-settings delete user|machine KEY NAME
//
// The hives are the program's own (MAROVIA_REGISTRY_DIR moves them, as for
// the program). Exit status 0 on success, 1 when the value is missing or the
// hive could not be written, 2 for a wrong command line.
#include "foundation/Log.h"
#include "foundation/Registry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: marovia-settings read|delete user|machine KEY NAME\n"
                         "       marovia-settings write user|machine KEY NAME TEXT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    if (argc < 5)
        return usage();
    const std::string command = argv[1];
    const std::string hive = argv[2];
    if (hive != "user" && hive != "machine")
        return usage();
    const int scope = hive == "user" ? 1 : 0;
    const char* key = argv[3];
    const char* name = argv[4];

    if (command == "read" && argc == 5) {
        const auto text = registryRead(scope, name, key);
        if (!text)
            return 1;
        std::printf("%s\n", text->c_str());
        return 0;
    }
    if ((command == "write" && argc == 6) || (command == "delete" && argc == 5)) {
        const char* text = command == "write" ? argv[5] : "";
        if (!registryWrite(scope, name, text, key)) {
            std::fprintf(stderr, "marovia-settings: the %s hive could not be written\n", hive.c_str());
            return 1;
        }
        return 0;
    }
    return usage();
}
