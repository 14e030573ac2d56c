/*
 * Turns a subclass's state into text and back, and keeps the preset list and the selected index in
 * step with it. Saving runs writeState into a text that goes either into a list entry or, wrapped
 * in a named block, into a file; applying hands the entry's text or its opened file to readState.
 * An entry that has a text lives in memory, and one without is looked up through its file path.
 * EffectPresetHolder supplies both ends of this for an effect slot by passing them on to the slot,
 * so it needs one attached before state can move.
 */
#include "mixer/MixPresetUser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/ConfigFile.h"
#include "mixer/EffectBag.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

// Lets matchesPreset compare texts without a difference in line endings counting as a change:
// "a\r\nb" and "a\nb" come out equal.
std::string withoutCarriageReturns(std::string text)
{
    std::erase(text, '\r');
    return text;
}

}  // namespace

MixPresetUser::~MixPresetUser() = default;

void MixPresetUser::setOwnerData(void* data)
{
    ownerData = data;
}

bool MixPresetUser::canSaveSelected() const
{
    return false;
}

bool MixPresetUser::canLoadSelectedOnly() const
{
    return false;
}

bool MixPresetUser::holdsMixes() const
{
    return false;
}

const char* MixPresetUser::kindName() const
{
    return "Preset";
}

std::string MixPresetUser::stateText()
{
    TextStream out;
    writeState(out);
    return out.text();
}

bool MixPresetUser::makePresetFolder() const
{
    const std::string& folder = presets.folder();
    if (folder.empty())
        return false;
    if (presets.relativeStart() > 0)
        makeDirectories(folder, static_cast<size_t>(presets.relativeStart()), 1);
    else
        makeDirectory(folder);
    // The answer rests on the folder being there afterwards, not on what the calls above returned,
    // so a folder that already existed counts as success.
    return isDirectory(folder);
}

bool MixPresetUser::writePresetFile(const std::string& path, std::string_view name)
{
    // Written beside the old preset and renamed over it: a save that fails
    // half-way (a full disk) leaves the old preset whole.
    TextStream out;
    out << '"' << escapeQuotes(name) << "\" {\n";
    writeState(out);
    out << "}\n";
    if (!replaceFile(path, out.text()))
    {
        logError("Cannot write preset file '%s': %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool MixPresetUser::saveToFile(std::string_view name, std::optional<std::string_view> subfolder)
{
    if (presets.folder().empty() || !makePresetFolder())
        return false;
    std::string path = presets.folder();
    // An empty subfolder counts as none, and the file then goes straight into the preset folder.
    if (subfolder && !subfolder->empty())
    {
        path = appendPathComponent(path, presetFileName(*subfolder));
        makeDirectory(path);
    }
    return writePresetFile(appendPathComponent(path, presetFileName(name)), name);
}

bool MixPresetUser::deletePreset(int index)
{
    const MixPreset* preset = presets.at(index);
    // Only an entry backed by a user file passes: one with a text has no file to delete. The null
    // test stands first because the later ones read the entry.
    if (preset == nullptr || presets.folder().empty() || index < presets.builtInCount || preset->base != nullptr ||
        preset->text)
        return false;
    const std::optional<std::string> path = presets.presetFilePath(*preset);
    if (!path || deleteFile(nativePath(*path)) != 0)
        return false;
    // The entry goes with its file: no nameless entry is left behind, and no
    // other preset is claimed to be in force.
    presets.removePreset(index);
    return true;
}

int MixPresetUser::storeCurrent(std::string_view name)
{
    presets.addPreset(name, stateText());
    // The new entry is the last one: with 4 presets before, totalCount is now 5 and index 4 is
    // selected.
    presets.selected = presets.totalCount - 1;
    return presets.selected;
}

int MixPresetUser::storeAs(std::string_view name)
{
    if (presets.folder().empty())
        return storeCurrent(name);
    presets.addPreset(name, std::nullopt);
    MixPreset* preset = presets.at(presets.totalCount - 1);
    // The file is named through makeSafeFileName; the path remembers it when
    // it differs from the name.
    const std::string fileName = presetFileName(name);
    if (fileName != name)
        preset->path = fileName;
    presets.selected = presets.totalCount - 1;
    savePreset(presets.selected);
    return presets.selected;
}

bool MixPresetUser::savePreset(int index)
{
    MixPreset* preset = presets.at(index);
    if (preset == nullptr || !preset->keyText.empty() || preset->base != nullptr)
        return false;
    // An entry that already holds a text is updated in memory even when a folder is set; it never
    // turns into a file here.
    if (presets.folder().empty() || preset->text)
    {
        preset->text = stateText();
        presets.selected = index;
        return true;
    }
    if (!makePresetFolder())
        return false;
    const std::optional<std::string> path = presets.presetFilePath(*preset);
    if (!path)
        return false;
    const std::string folder = parentPath(*path);
    // makePresetFolder has already ensured the preset folder itself, so only levels below it can
    // still be lacking, as for a preset kept in a subfolder.
    if (!isDirectory(folder))
        makeDirectories(folder, presets.folder().size(), 1);
    if (!writePresetFile(*path, preset->name))
        return false;
    preset->headerName.clear();   // the file's header names it as the menu does now
    return true;
}

bool MixPresetUser::applyPreset(int index)
{
    const MixPreset* preset = presets.at(index);
    if (preset == nullptr)
        return false;
    // Selected before anything is read, so the index stays selected even when the read fails and
    // false is returned.
    presets.selected = index;
    bool read = false;
    if (preset->text)
    {
        ConfigFile file(*preset->text, kindName());
        read = readState(file);
    }
    else
    {
        ConfigFile file;
        if (presets.openPreset(index, file))
            read = readState(file);
        file.close();
    }
    return read;
}

bool MixPresetUser::matchesPreset(int index)
{
    // An index without a preset counts as different, and the selection stays as it was.
    if (presets.at(index) == nullptr)
        return true;
    if (withoutCarriageReturns(stateText()) == withoutCarriageReturns(presets.presetText(index)))
    {
        presets.selected = index;
        return false;
    }
    return true;
}

bool MixPresetUser::selectIfUnchanged(std::string_view name)
{
    const int index = presets.findIndex(name);
    // The preset already selected gives false too: true means that the selection has moved.
    if (index < 0 || index == presets.selected)
        return false;
    return !matchesPreset(index);
}

bool MixPresetUser::selectByName(std::string_view name)
{
    const int index = presets.findIndex(name);
    if (index < 0)
        return false;
    presets.selected = index;
    return true;
}

void MixPresetUser::rescan()
{
    if (presets.folder().empty())
        return;
    std::optional<std::string> key;
    // The key is copied out before the folder entries are dropped, since the rescan can give the
    // same preset another index. If it is gone afterwards, the lookup gives a negative index and
    // nothing is selected.
    if (const MixPreset* preset = presets.at(presets.selected))
        key = preset->key();
    presets.dropFolderPresets();
    presets.scanPresetFolder();
    presets.selected = key ? presets.findIndex(*key) : -1;
}

EffectPresetHolder::EffectPresetHolder()
{
    presets.addPreset("Default", std::string_view());
    // Counted after the add so that "Default" is included: deletePreset refuses every index below
    // this count.
    presets.builtInCount = presets.totalCount;
    presets.builtInDone = true;
}

const char* EffectPresetHolder::kindName() const
{
    return "Effect";
}

void EffectPresetHolder::writeState(TextStream& out)
{
    // Without a slot nothing is written, so stateText gives an empty text.
    if (effect != nullptr)
        effect->writeState(out);
}

bool EffectPresetHolder::readState(RawConfigFile& source)
{
    if (effect == nullptr)
        return false;
    effect->reapplyParameters();
    ReaderContext ctx(source);
    return effect->readBlock(ctx) != 0;
}
