// Named presets of an owner's state: the preset record, the ordered list with
// submenus that reads preset files, containers, texts in memory and a user
// preset folder.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/NamenId.h"

class ConfigFile;
class RawConfigFile;

// One named preset; its content is a block of configuration text in the
// format of its owner, kept in memory or found again in its file.
class MixPreset : public NamenId
{
public:
    MixPreset(std::string name, std::optional<std::string> id) : NamenId(std::move(name), std::move(id)) {}

    // Lookups by name compare this: the key text, else the name.
    const std::string& key() const override { return keyText.empty() ? name : keyText; }
    // A key text of "HEADER" marks a heading of the preset menu.
    bool isHeader() const { return keyText == "HEADER"; }

    std::optional<std::string> text;   // the preset's block when it lives in memory
    int product = 0;
    int category = 0;   // what a preset menu's filter selects by (bits 0-31; above 31 always shown)
    std::string keyText;
    // The file to open again, relative to the list's folder or to base; empty
    // when it equals the name.
    std::string path;
    // A user's preset file renamed outside the program: its preset takes the
    // file's name, and this is the name its header line still gives (what
    // opening the file looks for); empty when the two agree.
    std::string headerName;
    const std::string* base = nullptr;   // container or scanned folder (interned)
    bool baseIsFolder = false;
    const std::string* submenu = nullptr;   // null: the main menu
};

class MixPresets : public NamenIdVector<MixPreset>
{
public:
    static constexpr const char* kMainMenu = "MAINMENU";

    struct Submenu
    {
        std::string name;
        int start = 0;   // presets from this index on belong to it
    };

    MixPresets();
    ~MixPresets() override;

    MixPreset* newItem(const std::string& name, const std::optional<std::string>& id) override;

    // Base folder and sub folder of the user presets ("/UserPresets/" …).
    void setPresetFolder(std::optional<std::string_view> base, std::optional<std::string_view> sub);
    // Reads every preset file of the folder (the stored one when none is
    // given), folders as submenus, in case-insensitive name order. Answers
    // the number of entries the folder listing gave, dot entries included.
    int scanPresetFolder(std::optional<std::string_view> folder = std::nullopt);
    // As scanPresetFolder, with every preset the folder gives (those of its
    // folders too) in one submenu of that name; no submenu when it gave none.
    int scanPresetFolderAs(std::string_view folder, std::string_view submenu);
    // Reads one preset source (a path, or a name inside a container).
    bool readPresetFile(std::string_view path, std::optional<std::string_view> container = std::nullopt);
    // Reads a block of preset text in place (a section of saved state): every
    // preset is kept in memory.
    int readBlock(ReaderContext& ctx) override;
    // One line of preset text: a header "name [key] {" with its block, or
    // "submenu", "product", "minreq".
    int readEntry(ReaderContext& ctx) override;
    // Every preset, submenu and interned name gone.
    void clear() override;
    // Drops the presets read plainly from the folder at the end of the list.
    void dropFolderPresets();
    // Appends a preset in the current submenu.
    void addPreset(std::string_view name, std::optional<std::string_view> text,
                   std::optional<std::string_view> keyText = std::nullopt);
    // Takes preset index out of the list (its submenus move up).
    void removePreset(int index);
    // Positions file inside the preset's block. False when its source cannot
    // be opened or holds no such preset.
    bool openPreset(int index, ConfigFile& file) const;
    // The preset's block text: from memory, or captured from its source;
    // empty when it cannot be read.
    std::string presetText(int index) const;
    // The file a preset of the folder lives in (folder + path or name), or
    // none when that would lie outside the folder.
    std::optional<std::string> presetFilePath(const MixPreset& preset) const;
    // The preset at index, null outside the list.
    MixPreset* at(int index) const;
    int size() const { return static_cast<int>(count()); }

    const std::list<Submenu>& submenuList() const { return submenus_; }
    const std::string& folder() const { return folder_; }
    int relativeStart() const { return relativeStart_; }

    int selected = -1;
    int totalCount = 0;   // presets including those not yet built into the array
    int fileStart = -1;
    int product = 0;
    int keepText = 0;
    std::string versionString;
    std::string requiredVersion;
    std::string requiringFile;
    bool builtInDone = false;
    int builtInCount = 0;
    const MixPresets* linkedList = nullptr;

private:
    const std::string* intern(std::string_view text);
    // Puts a submenu entry at the current count (renaming the newest entry
    // when it starts there); answers it.
    Submenu& putSubmenu(std::string_view name);
    const std::string* currentSubmenu() const;
    // Reads one source; the caller set up what it is.
    void readSource(RawConfigFile& file);
    void readFolderFile(const std::string& path);

    std::list<std::string> internedNames_;
    std::list<Submenu> submenus_;
    const std::string* scanBase_ = nullptr;
    int relativeStart_ = 0;
    std::string folder_;
    // The source being read.
    std::string sourcePath_;
    const std::string* sourceContainer_ = nullptr;
    bool sourceIsStream_ = false;
    bool sourceIsFolderFile_ = false;   // a file of the folder scan: a user's preset file
    MixPreset* firstOfFile_ = nullptr;
    bool fixedSubmenu_ = false;   // scanPresetFolderAs: the folder's own submenus are not made
};

// The file name of a user preset: the name made safe (makeSafeFileName), and
// never hidden (the folder scan skips names that begin with ".").
std::string presetFileName(std::string_view name);

// Positions a preset source inside the block of the preset with a key.
class PresetFileSearcher : public ConfigFileReader
{
public:
    explicit PresetFileSearcher(std::string key) : key(std::move(key)) {}
    int readEntry(ReaderContext& ctx) override;

    std::string key;
    bool found = false;
};
