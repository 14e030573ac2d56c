#include "tools/defaultkit/DefaultKit.h"

#include <filesystem>
#include <system_error>

#include "foundation/BufferedFile.h"
#include "tools/defaultkit/KitArt.h"
#include "tools/librarytool/LibraryTool.h"
#include "foundation/StringUtil.h"

namespace defaultkit {

namespace {

std::string inQuotes(const std::string& text)
{
    return "\"" + escapeQuotes(text) + "\"";
}

bool writeText(const std::string& path, const std::string& text)
{
    BufferedFile* file = fileOpen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    const bool ok = fileWrite(text.data(), 1, text.size(), file) == text.size();
    return fileClose(file) == 0 && ok;
}

}  // namespace

std::string manifestText()
{
    return std::string("# The default kit, built from hydrogen-data's GMRockKit (GPL).\n") + "id " + inQuotes(kLibraryId) +
           "\nname \"GM Rock Kit\"\nversion \"" + kKitVersion + "\"\n"
           "product \"GMRockKit\" \"Sounds\" 1 1 0 0 0 0 0 0\n";
}

std::string setupText()
{
    std::string text = "name \"GM Rock Kit\"\ndescription \"A sampled five-piece rock kit\"\npadconfig \"pads\"\n";
    std::string position, drum;
    for (const Articulation& a : mappingTable()) {
        if (position != a.position) {
            if (!position.empty())
                text += "  }\n}\n";
            position = a.position;
            drum.clear();
            text += "position " + inQuotes(position) + " {\n";
        }
        if (drum != a.drum) {
            if (!drum.empty())
                text += "  }\n";
            drum = a.drum;
            text += "  drum " + inQuotes(drum) + " {\n";
        }
        text += "    pad " + inQuotes(a.articulation) + " " + inQuotes(a.pad) + "\n";
    }
    if (!position.empty())
        text += "  }\n}\n";
    return text;
}

std::string micConfText()
{
    // Hydrogen's recordings are each normalised to full scale: with every
    // fader at -6 dB (0.5) the grooves of mma's library peak below -1 dBFS
    // (the loudest, 8beat1, at about -1.6 dBFS).
    std::string text = "samplerate 44100\n";
    for (const Microphone& mic : microphones())
        text += "mic {\nname " + inQuotes(mic.name) + "\npan " + std::to_string(mic.pan).substr(0, 4) +
                "\nvolume " + std::string(kMicVolume) + "\n}\n";
    return text;
}

std::string padConfigText()
{
    std::string text = "padconfversion \"1\"\nmastervolume 1\n";
    for (const Articulation& a : mappingTable()) {
        text += "pad {\n name " + inQuotes(a.pad) + "\n filename " + inQuotes(a.pad) + "\n";
        if (a.keys[0] != 0)
            text += " key " + std::to_string(a.keys[0]) + "\n";
        text += " usemic " + inQuotes(a.mic) + "\n closemic " + inQuotes(a.mic) + "\n" + a.padLines + "}\n";
    }
    // The further General MIDI keys of a pad.
    for (const Articulation& a : mappingTable()) {
        if (a.keys[0] == 0 || a.keys[1] == 0)
            continue;
        text += "alias " + inQuotes(a.pad);
        for (int key : a.keys)
            if (key != 0)
                text += " " + std::to_string(key);
        text += "\n";
    }
    return text;
}

std::string samplerPresetConfText()
{
    // A preset of this form (it names its mix, no "preset" line) brings its
    // knob definitions along: without them the knobs would be left empty.
    std::string text;
    for (const char* mix : {"Dry", "Studio", "Room"})
        text += inQuotes(mix) + " {\nmixpreset " + inQuotes(mix) + "\n" + knobConfText() + "}\n";
    return text;
}

bool buildDefaultKit(const std::string& hydrogenFolder, const std::string& addOnFolder, std::string* error)
{
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    std::error_code ec;
    const fs::path final = fs::path(addOnFolder) / kLibraryId;
    // Built beside its place under a name the library scan does not take.
    const fs::path partial = fs::path(addOnFolder) / (std::string(".") + kLibraryId + ".partial");
    fs::remove_all(partial, ec);
    fs::create_directories(partial / "Sounds", ec);
    if (ec)
        return fail("cannot make " + partial.string() + ": " + ec.message());
    for (const Microphone& mic : microphones()) {
        fs::create_directories(partial / "Sounds" / mic.name, ec);
        if (ec)
            return fail("cannot make the folder of microphone " + std::string(mic.name));
    }
    for (const Articulation& a : mappingTable()) {
        int layers = 0;
        while (layers < 5 && a.files[layers] != nullptr)
            ++layers;
        for (int layer = 0; layer < layers; ++layer) {
            const fs::path source = fs::path(hydrogenFolder) / a.files[layer];
            if (!fs::is_regular_file(source, ec))
                return fail("recording missing: " + source.string() + " (is hydrogen-data installed?)");
            const fs::path target = partial / "Sounds" / a.mic / (std::string(a.pad) + char('A' + layer) + "1.bwpw");
            const float gain = layerGain(layer, layers);
            if (!(gain == 1.0f ? librarytool::convertWaveToPacked(source.string(), target.string(), 2, 0)
                               : librarytool::convertWaveToPackedScaled(source.string(), target.string(), 2, gain)))
                return fail("cannot convert " + source.string());
        }
    }
    if (!writeText((partial / "library.manifest").string(), manifestText())
        || !writeText((partial / "uberconfig").string(), setupText())
        || !writeText((partial / "micconf").string(), micConfText())
        || !writeText((partial / "pads").string(), padConfigText())
        || !writeText((partial / "instrumentgroups").string(), instrumentGroupsText())
        || !writeText((partial / "knobconf").string(), knobConfText())
        || !writeText((partial / "samplerpresetconf").string(), samplerPresetConfText()))
        return fail("cannot write the library's texts in " + partial.string());
    std::string why;
    const std::string mixes = mixPresetConfText(&why);
    if (mixes.empty())
        return fail("cannot make the kit's mix presets: " + why);
    if (!writeText((partial / "mixpresetconf").string(), mixes))
        return fail("cannot write the kit's mix presets in " + partial.string());
    // The kit picture, made from the setup just written, as for any library.
    const std::vector<kitart::KitPiece> pieces = kitart::piecesOfLibrary(partial.string(), &why);
    if (pieces.empty() || !kitart::writeKitPicture(partial.string(), pieces, &why))
        return fail("cannot draw the kit picture: " + why);
    fs::remove_all(final, ec);
    fs::rename(partial, final, ec);
    if (ec)
        return fail("cannot move the library to " + final.string() + ": " + ec.message());
    return true;
}

}  // namespace defaultkit
