// The test kit's pictures and layout text.
#include "tools/testkit/KitGraphics.h"

#include <filesystem>
#include <fstream>

#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"

namespace testkit {

namespace {

// A shape of radius r inside the pad's square: the skin generator's margin.
skingen::SkinRow shape(const std::string& file, int radius, int frames = 1, int ringWidth = 0)
{
    // The first parameter is the margin between the shape and the edge of the square: radius 36 in
    // a side of 80 leaves 40 - 36 = 4 pixels. A strip stacks its frames downwards, so three frames
    // are 240 pixels high. A ring width of 0 selects the filled disc.
    skingen::SkinRow row;
    row.resource = skingen::resourceName(file);
    row.width = kPadSide;
    row.height = kPadSide * frames;
    row.frames = frames;
    row.kind = ringWidth > 0 ? skingen::Kind::Ring : skingen::Kind::AlphaShape;
    row.parameters[0] = kPadSide / 2 - radius;
    row.parameters[1] = ringWidth;
    return row;
}

}  // namespace

bool writeKitGraphics(const std::string& kitFolder, const std::vector<std::string>& positions, std::string* error)
{
    const std::string folder = kitFolder + "/GraphicsV2";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string message;
    bool ok = !ec;
    // After the first failure, the folder's included, no further picture is drawn, so a later
    // picture cannot overwrite the message of the one that failed.
    auto write = [&](const skingen::SkinRow& row, const std::string& file) {
        ok = ok && skingen::writeSkinPng(row, folder + "/" + file, message);
    };
    std::string layout = "# The test kit's picture\nversioncolor 300 20 30\nHihatSliderCoords 410 15\n";
    for (int p = 0; p < static_cast<int>(positions.size()); ++p) {
        const std::string& name = positions[size_t(p)];
        auto put = [&](const std::string& suffix, int radius, int frames = 1, int ring = 0) {
            write(shape(name + suffix, radius, frames, ring), name + suffix);
        };
        put("-hilite.png", 36);
        put(".png", 30, kPadStripFrames);
        put("-select.png", 38);
        // The index alone picks the file names, so three positions in a row cover the variants:
        // unloaded with inactive, grey with black, then grey with inactive and the pedal pictures.
        put(p % 3 == 0 ? "-unloaded.png" : "-grey.png", 34);
        put(p % 3 == 1 ? "-black.png" : "-inactive.png", 32);
        put("-Hit.png", 24);
        put("-Rim.png", 34, 1, 8);
        if (p % 3 == 2) {
            put("-animation1.png", 30, kPadStripFrames);
            put("-animation2.png", 30, kPadStripFrames);
            put("-animation4.png", 30, kPadStripFrames);
            put("-animation1-hilite.png", 20);
        }
        // Position 5 stands in the second column and second row, so its line holds 120 120 after
        // the name. The flags below must join the same line before it is ended.
        layout += "\"" + name + "\" " + std::to_string(padLeft(p)) + " " + std::to_string(padTop(p)) + " 40 50 6";
        if (p == 0)
            layout += " AnimOnTop";
        if (p == 1)
            layout += " SelectionOnTop";
        layout += "\n";
    }
    if (!positions.empty()) {
        const std::string& first = positions[0];
        layout += "Velocity \"" + first + "\" Rim 0.5\nPropCoords \"" + first + "\" 12 14\nSignCoords \"" + first
            + "\" 5 6 7 8\n";
    }
    std::ofstream out(folder + "/KitLayout", std::ios::binary);
    out << layout;
    out.close();
    // Tested after close, so that a failed open, write or final flush all show up here. The layout
    // is attempted even when a picture has failed.
    if (!out) {
        ok = false;
        message = "cannot write " + folder + "/KitLayout";
    }
    if (!ok && error)
        *error = message.empty() ? "cannot create " + folder : message;
    return ok;
}

}  // namespace testkit
