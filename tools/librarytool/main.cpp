// marovia-librarytool: builds and checks library files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/librarytool/LibraryTool.h"
#include "foundation/Log.h"

namespace {

int usage()
{
    std::fputs("usage:\n"
               "  marovia-librarytool pack <folder> <container> [--midi] [--header TEXT]\n"
               "                      [--convert] [--packing 0|1|2] [--bits 0|16|24|32]\n"
               "  marovia-librarytool wav2bwpw <in.wav> <out.bwpw> [--packing 0|1|2] [--bits 0|16|24|32]\n"
               "  marovia-librarytool list <container>\n"
               "  marovia-librarytool verify <container>\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    librarytool::PackOptions options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--midi") {
            options.userHeader.assign({'M', 'I', 'D', 'I', 0});
        } else if (a == "--header" && hasValue) {
            const std::string& text = args[++i];
            options.userHeader.insert(options.userHeader.end(), text.begin(), text.end());
        } else if (a == "--convert") {
            options.convertWaves = true;
        } else if (a == "--packing" && hasValue) {
            options.packing = std::atoi(args[++i].c_str());
        } else if (a == "--bits" && hasValue) {
            options.bits = std::atoi(args[++i].c_str());
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            positional.push_back(a);
        }
    }

    if (command == "pack" && positional.size() == 2) {
        librarytool::PackReport report;
        const bool ok = librarytool::packFolder(positional[0], positional[1], options, &report);
        for (const auto& s : report.skipped)
            std::fprintf(stderr, "skipped %s\n", s.c_str());
        std::printf("%zu files, %zu folders, %zu converted\n", report.files, report.folders, report.converted);
        return ok ? 0 : 1;
    }
    if (command == "wav2bwpw" && positional.size() == 2)
        return librarytool::convertWaveToPacked(positional[0], positional[1], options.packing, options.bits) ? 0 : 1;
    if (command == "list" && positional.size() == 1) {
        std::vector<std::string> lines;
        if (!librarytool::listContainer(positional[0], lines))
            return 1;
        for (const auto& line : lines)
            std::printf("%s\n", line.c_str());
        return 0;
    }
    if (command == "verify" && positional.size() == 1) {
        std::vector<std::string> problems;
        const bool ok = librarytool::verifyContainer(positional[0], problems);
        for (const auto& p : problems)
            std::fprintf(stderr, "%s\n", p.c_str());
        std::printf(ok ? "ok\n" : "damaged\n");
        return ok ? 0 : 1;
    }
    return usage();
}
