// marovia-skingen: writes the skin images of a table as PNG files named by
// their resource names (upper-cased file names, numbers).
//   marovia-skingen --fonts REGULAR BOLD TABLE FOLDER
//                          the product's skin: every image drawn as what it
//                          shows (rows marked "test" are left out)
//   marovia-skingen --test TABLE FOLDER
//                          the colour-coded test skin of every row, for the
//                          tests that tell frames apart by one pixel
//   marovia-skingen --list TABLE
//                          every resource name with its size and frames
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/skingen/SkinArt.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"

#include <cairo.h>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: marovia-skingen --fonts REGULAR BOLD TABLE FOLDER | marovia-skingen --test TABLE FOLDER | "
                 "marovia-skingen --list TABLE\n");
    return 2;
}

skingen::SkinTable readTable(const char* path)
{
    skingen::SkinTable table = skingen::readSkinTable(path);
    for (const std::string& error : table.errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    return table;
}

int list(const char* path)
{
    const skingen::SkinTable table = readTable(path);
    if (!table.ok())
        return 1;
    for (const skingen::SkinRow& row : table.rows)
        std::printf("%s %d %d %d\n", row.resource.c_str(), row.width, row.height, row.frames);
    return 0;
}

int writeTestSkin(const char* path, const std::string& folder)
{
    const skingen::SkinTable table = readTable(path);
    if (!table.ok())
        return 1;
    int failures = 0;
    for (const skingen::SkinRow& row : table.rows) {
        std::string error;
        if (!skingen::writeSkinPng(row, folder + "/" + row.resource, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int writeProductSkin(const skingen::ArtFonts& fonts, const char* path, const std::string& folder)
{
    const skingen::SkinTable table = readTable(path);
    if (!table.ok())
        return 1;
    int failures = 0;
    {
        const skingen::ArtPainter painter(fonts);
        if (!painter.ok()) {
            std::fprintf(stderr, "%s\n", painter.error().c_str());
            return 1;
        }
        for (const skingen::SkinRow& row : table.rows) {
            if (!skingen::ArtPainter::inProduct(row))
                continue;
            std::string error;
            if (!painter.writePng(row, folder + "/" + row.resource, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int status = 0;
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
        status = list(argv[2]);
    else if (argc == 4 && std::strcmp(argv[1], "--test") == 0)
        status = writeTestSkin(argv[2], argv[3]);
    else if (argc == 6 && std::strcmp(argv[1], "--fonts") == 0)
        status = writeProductSkin({argv[2], argv[3]}, argv[4], argv[5]);
    else
        return usage();
    cairo_debug_reset_static_data();
    return status;
}
