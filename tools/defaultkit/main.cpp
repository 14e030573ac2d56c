// marovia-defaultkit: builds the default kit (GMRockKit of hydrogen-data) as
// a sound library in an add-on folder, or, with --picture, draws the kit
// picture of a library that exists already (one made from another Hydrogen
// kit, for example) from the kit positions of its setup.
#include <cstdio>
#include <string>

#include "tools/defaultkit/DefaultKit.h"
#include "tools/defaultkit/KitArt.h"
#include "foundation/Log.h"

namespace {

constexpr const char* kUsage =
    "usage: marovia-defaultkit [--hydrogen KITFOLDER] ADDON_FOLDER\n"
    "       marovia-defaultkit --picture LIBRARY_FOLDER\n";

int drawPicture(const std::string& library)
{
    std::string error;
    const std::vector<kitart::KitPiece> pieces = kitart::piecesOfLibrary(library, &error);
    kitart::KitPictureReport report;
    if (pieces.empty() || !kitart::writeKitPicture(library, pieces, &error, &report)) {
        std::fprintf(stderr, "marovia-defaultkit: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s/GraphicsV2: %d of %zu positions drawn, %d pictures\n", library.c_str(), report.pieces,
                pieces.size(), report.files);
    if (!report.keptAside.empty())
        std::printf("  the library's own picture is kept in %s\n", report.keptAside.c_str());
    for (const std::string& name : report.leftOut)
        std::printf("  left out (no room on the stage, or a name no file can carry): %s\n", name.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    std::string hydrogen = defaultkit::kHydrogenKitFolder;
    std::string folder;
    std::string picture;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hydrogen" && i + 1 < argc)
            hydrogen = argv[++i];
        else if (arg == "--picture" && i + 1 < argc)
            picture = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && folder.empty())
            folder = arg;
        else {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    if (!picture.empty() && folder.empty())
        return drawPicture(picture);
    if (folder.empty() || !picture.empty()) {
        std::fprintf(stderr, "%s", kUsage);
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
