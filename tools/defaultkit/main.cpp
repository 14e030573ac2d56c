// marovia-defaultkit: builds the default kit (GMRockKit of hydrogen-data) as
// a sound library in an add-on folder.
#include <cstdio>
#include <string>

#include "DefaultKit.h"
#include "Log.h"

int main(int argc, char** argv)
{
    setConsoleMode(true);
    std::string hydrogen = defaultkit::kHydrogenKitFolder;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hydrogen" && i + 1 < argc)
            hydrogen = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && folder.empty())
            folder = arg;
        else {
            std::fprintf(stderr, "usage: marovia-defaultkit [--hydrogen KITFOLDER] ADDON_FOLDER\n");
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: marovia-defaultkit [--hydrogen KITFOLDER] ADDON_FOLDER\n");
        return 2;
    }
    std::string error;
    if (!defaultkit::buildDefaultKit(hydrogen, folder, &error)) {
        std::fprintf(stderr, "marovia-defaultkit: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s/%s\n", folder.c_str(), defaultkit::kLibraryId);
    return 0;
}
