/*
 * Turns a library's preset files into the flat list of names that the program numbers count
 * through. buildProgramNames reads the sampler presets and the mixes into two separate lists,
 * finds the submenu of each entry and joins the parts with slashes. Built-in presets come first,
 * then the user's, then the mixes; changing that order would move the program numbers.
 */
#include "plugin/ProgramNames.h"

#include "foundation/ConfigFile.h"
#include "kit/MVXName.h"
#include "mixer/MixPresets.h"
#include "foundation/PathUtil.h"

#include <cstdio>

int MicsPresetReader::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "mixes" && ctx.opensBlock())
        return mixes_.readBlock(ctx);
    // Skipping the whole block keeps its inner lines from being read as entries of their own.
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}

int findPresetByKey(const MixPresets& presets, const std::string& name)
{
    // Compares the key, not the name shown; of several equal keys the first one wins.
    for (int i = 0; i < presets.size(); ++i)
        if (const MixPreset* preset = presets.at(i); preset && preset->key() == name)
            return i;
    return -1;
}

void readLibrarySamplerPresets(const MVXName& library, bool userPresets, MixPresets& out, int& builtIn)
{
    if (library.singleProgram) {
        out.addPreset(kOriginalMixPreset, std::string_view());
    } else {
        out.readPresetFile(library.folderPrefix + "samplerpresetconf", library.configLocation());
        if (findPresetByKey(out, kRawTweaksPreset) < 0)
            out.addPreset(kRawTweaksPreset, std::string_view());
    }
    // Counted after "Raw Tweaks" was added and before the user's folder is scanned, because
    // buildProgramNames puts "User/" before each entry from this index on.
    builtIn = out.size();
    if (userPresets)
        out.scanPresetFolder(appendPathComponent(library.pathName, "SamplerPresets/"));
}

void readLibraryMixes(const MVXName& library, MixPresets& out)
{
    ConfigFile text;
    if (text.open(library.folderPrefix + "micconf", library.configLocation())) {
        MicsPresetReader reader(out);
        reader.readText(text);
    }
    text.close();
}

namespace {

// The submenu in force at each entry: a submenu entry starts at its index and
// holds until the next; "MAINMENU" means none.
std::vector<const std::string*> submenusByEntry(const MixPresets& presets)
{
    // The pointers lead into the submenu list of presets, so the result must not outlive it.
    std::vector<const std::string*> inForce(size_t(presets.size()), nullptr);
    const std::string* current = nullptr;
    auto next = presets.submenuList().begin();
    for (int i = 0; i < presets.size(); ++i) {
        // With "Rock" starting at 2 and "MAINMENU" at 5, entries 0 and 1 have no submenu, 2 to 4
        // have "Rock" and 5 onwards none again. If two start at the same index, the later one
        // holds.
        while (next != presets.submenuList().end() && next->start <= i) {
            current = next->name == MixPresets::kMainMenu ? nullptr : &next->name;
            ++next;
        }
        inForce[size_t(i)] = current;
    }
    return inForce;
}

}  // namespace

std::vector<std::string> buildProgramNames(const MVXName& library, bool userPresets)
{
    std::string libName = library.displayName();
    // The slash separates the levels of a program name, so one inside the library's name would add
    // a level.
    for (char& c : libName)
        if (c == '/')
            c = '#';

    std::vector<std::string> names;
    MixPresets samplerPresets;
    int builtIn = 0;
    readLibrarySamplerPresets(library, userPresets, samplerPresets, builtIn);
    const auto samplerMenus = submenusByEntry(samplerPresets);
    for (int i = 0; i < samplerPresets.size(); ++i) {
        std::string name = libName + "/";
        if (i >= builtIn)
            name += "User/";
        if (const std::string* menu = samplerMenus[size_t(i)])
            name += *menu + "/";
        name += samplerPresets.at(i)->name;
        names.push_back(std::move(name));
    }

    MixPresets mixes;
    readLibraryMixes(library, mixes);
    const auto mixMenus = submenusByEntry(mixes);
    for (int i = 0; i < mixes.size(); ++i) {
        std::string name = libName + "/" + kMixesGroupName + "/";
        if (const std::string* menu = mixMenus[size_t(i)])
            name += *menu + "/";
        name += mixes.at(i)->name;
        names.push_back(std::move(name));
    }
    return names;
}

std::string programSignature(int32_t nameCount, int32_t changeCount)
{
    char text[32];
    // The second remainder keeps the turn within 0 to 25 for a negative count too: -1 gives 25,
    // the letter Z.
    const int32_t turn = ((changeCount % 26) + 26) % 26;
    // 42 names and 3 changes give "DIRAZE00042D".
    std::snprintf(text, sizeof text, "DIRAZE%.5d%c", int(nameCount), char('A' + turn));
    return text;
}
