// marovia-groovelib: builds the groove database of a groove library folder.
//
//   marovia-groovelib --library FOLDER --database FILE [--version TEXT] [--work FOLDER]
//   marovia-groovelib --render FOLDER
//
// --library   a folder laid out as <genre>/<style>/<part>/<groove>.mid (see
//             GrooveLibrary.h); its name is the library's name
// --database  the midiDB to write; its favourites file goes beside it
// --version   the library's version (default: the default library's)
// --work      where the scratch databases go (default: a temporary folder)
// --render    renders the default library's MIDI files (Debian's mma styles
//             and hydrogen-data's demo songs) into FOLDER and stops
// Prints what the database holds and the files it left out; exit status 0
// on success. The database layer's own messages go to the error log.
#include <cstdio>
#include <string>

#include "tools/groovelib/GrooveLibrary.h"

namespace {

constexpr const char* kUsage =
    "usage: marovia-groovelib --library FOLDER --database FILE [--version TEXT] [--work FOLDER]\n"
    "       marovia-groovelib --render FOLDER\n";

}  // namespace

int main(int argc, char** argv)
{
    groovelib::BuildOptions options;
    std::string render;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--library" && hasValue)
            options.libraryFolder = argv[++i];
        else if (arg == "--database" && hasValue)
            options.databasePath = argv[++i];
        else if (arg == "--version" && hasValue)
            options.version = argv[++i];
        else if (arg == "--work" && hasValue)
            options.workFolder = argv[++i];
        else if (arg == "--render" && hasValue)
            render = argv[++i];
        else if (arg == "-h" || arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        } else {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    std::string error;
    if (!render.empty()) {
        if (!groovelib::renderDefaultGrooves(MAROVIA_GROOVE_RENDERER, render, error)) {
            std::fprintf(stderr, "marovia-groovelib: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (options.libraryFolder.empty() || options.databasePath.empty()) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    groovelib::BuildReport report;
    if (!groovelib::buildLibraryDatabase(options, report, error)) {
        std::fprintf(stderr, "marovia-groovelib: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %s", options.databasePath.c_str(), groovelib::describe(report).c_str());
    return 0;
}
