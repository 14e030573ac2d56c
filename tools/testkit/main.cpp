// marovia-testkit: writes a small synthetic drum kit for tests.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "tools/testkit/TestKit.h"

namespace {

// Cuts at commas and drops empty parts, so "Kick,,Snare," gives just Kick and Snare. Blanks around
// a part are kept. The loop also runs with start equal to the text's size, which happens after a
// trailing comma; the search then finds nothing and ends it.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t cut = text.find(',', start);
        const std::string part = text.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        if (!part.empty())
            parts.push_back(part);
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    return parts;
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    if (argc < 2) {
        std::fputs("usage: marovia-testkit <folder> [--pads Kick,Snare] [--mics Kick,Snare,OH,Room]\n"
                   "       [--layers N] [--takes N] [--rate R] [--frames F] [--bits 16|24]\n"
                   "       [--packed] [--archive] [--container] [--own-folders] [--addon IDENTIFIER]\n"
                   "--own-folders: a pad's samples only under its own and the shared microphones\n"
                   "--addon: the kit becomes the add-on library IDENTIFIER inside <folder>, and the\n"
                   "settings (XDG_CONFIG_HOME) name <folder> as the libraries' home\n",
                   stderr);
        return 2;
    }
    testkit::KitSpec spec;
    std::string addon;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // True when another argument follows. An option that needs a value but stands last matches
        // no branch that takes one, so it ends in the unknown-option exit instead of reading past
        // argv.
        const bool value = i + 1 < argc;
        if (a == "--pads" && value) {
            spec.pads = split(argv[++i]);
        } else if (a == "--mics" && value) {
            // The given list replaces the default microphones as a whole. The bleed delay doubles
            // from name to name, so four microphones get 10, 20, 40 and 80 frames.
            spec.mics.clear();
            uint32_t delay = 10;
            for (const auto& name : split(argv[++i])) {
                spec.mics.push_back({name, 0.4f, delay});
                delay *= 2;
            }
        } else if (a == "--layers" && value) {
            // atoi turns text that is no number into 0, which the range check after the loop
            // rejects for layers and takes.
            spec.layers = std::atoi(argv[++i]);
        } else if (a == "--takes" && value) {
            spec.takes = std::atoi(argv[++i]);
        } else if (a == "--rate" && value) {
            spec.rate = uint32_t(std::atoi(argv[++i]));
        } else if (a == "--frames" && value) {
            spec.frames = uint32_t(std::atoi(argv[++i]));
        } else if (a == "--bits" && value) {
            spec.bits = std::atoi(argv[++i]);
        } else if (a == "--packed") {
            spec.packedWaves = true;
        } else if (a == "--archive") {
            spec.soundArchive = true;
        } else if (a == "--container") {
            spec.container = true;
        } else if (a == "--own-folders") {
            spec.ownFoldersOnly = true;
        } else if (a == "--addon" && value) {
            addon = argv[++i];
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    // Checked once all options are read, so their order doesn't matter. Each layer has one letter,
    // hence at most 26. A list such as "," leaves pads or mics empty and is refused here.
    if (spec.layers < 1 || spec.layers > 26 || spec.takes < 1 || spec.takes > 99 || spec.pads.empty() ||
        spec.mics.empty() || (spec.bits != 16 && spec.bits != 24)) {
        std::fputs("invalid kit\n", stderr);
        return 2;
    }
    // The identifier also serves as the library's display name. Exit code 1 means writing failed,
    // 2 that the arguments were wrong.
    if (!addon.empty())
        return testkit::installAddOnLibrary(argv[1], spec, addon, addon) ? 0 : 1;
    return testkit::makeTestKit(argv[1], spec) ? 0 : 1;
}
