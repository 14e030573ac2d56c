// marovia-skingen: writes the colour-coded skin of a table as PNG files named
// by their resource names (upper-cased file names, numbers).
//   marovia-skingen TABLE FOLDER   write every image of the table into FOLDER
//   marovia-skingen --list TABLE   print every resource name with its size
#include <cstdio>
#include <cstring>
#include <string>

#include "SkinPainter.h"
#include "SkinTable.h"

#include <cairo.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: marovia-skingen TABLE FOLDER | marovia-skingen --list TABLE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool list = argc == 3 && std::strcmp(argv[1], "--list") == 0;
    if (!list && argc != 3)
        return usage();
    const skingen::SkinTable table = skingen::readSkinTable(list ? argv[2] : argv[1]);
    for (const std::string& error : table.errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!table.ok())
        return 1;
    if (list) {
        for (const skingen::SkinRow& row : table.rows)
            std::printf("%s %d %d %d\n", row.resource.c_str(), row.width, row.height, row.frames);
        return 0;
    }
    const std::string folder = argv[2];
    int failures = 0;
    for (const skingen::SkinRow& row : table.rows) {
        std::string error;
        if (!skingen::writeSkinPng(row, folder + "/" + row.resource, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
        }
    }
    cairo_debug_reset_static_data();
    return failures == 0 ? 0 : 1;
}
