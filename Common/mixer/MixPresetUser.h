// The base of every object that keeps named presets of its state (a preset
// holder): applies, stores, saves and deletes presets; its subclass writes
// and reads the state itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mixer/MixPresets.h"

class EffectBag;
class RawConfigFile;
class TextStream;

class MixPresetUser
{
public:
    MixPresetUser() = default;
    MixPresetUser(const MixPresetUser&) = delete;
    MixPresetUser& operator=(const MixPresetUser&) = delete;

    // Data the holder's owner keeps with it (the mixer: the channel mask of a
    // partial mix preset).
    virtual void setOwnerData(void* data);
    // The menu offers "Save Selected As..." when true.
    virtual bool canSaveSelected() const;
    // The menu offers "Next Load Selected Only" when true.
    virtual bool canLoadSelectedOnly() const;
    // True for the holders of mixes (mic sets and the mixer).
    virtual bool holdsMixes() const;
    // The holder's kind name, also the name under which an in-memory preset
    // is read.
    virtual const char* kindName() const;
    virtual ~MixPresetUser();
    // Writes the current state as a user preset file folder/[subfolder/]name;
    // the list is not changed. False without a folder or when not written.
    virtual bool saveToFile(std::string_view name, std::optional<std::string_view> subfolder = std::nullopt);
    // Deletes a user preset: its file, then its entry. False (and nothing
    // changed) without a folder, for a built-in preset or when the file
    // cannot be deleted.
    virtual bool deletePreset(int index);
    // The current state becomes a new in-memory preset; answers its index.
    virtual int storeCurrent(std::string_view name);
    // A new preset saved into the folder (in memory without a folder).
    virtual int storeAs(std::string_view name);
    // Saves the current state into preset index (built-in presets refuse).
    virtual bool savePreset(int index);
    virtual void writeState(TextStream& out) = 0;
    virtual bool readState(RawConfigFile& source) = 0;
    // Reads preset index into the state; false when it cannot be read.
    virtual bool applyPreset(int index);

    // True when the current state differs from preset index; an equal one
    // becomes the selected preset.
    bool matchesPreset(int index);
    // Selects the preset of that key when the state still equals it.
    bool selectIfUnchanged(std::string_view name);
    bool selectByName(std::string_view name);
    // Reads the folder presets again, keeping the selection by key.
    void rescan();

    // The current state as text.
    std::string stateText();

    void* ownerData = nullptr;
    MixPresets presets;
    // What the preset menus read besides the list: set while a built-in
    // preset loads through a menu; the preset from which on the built-in
    // presets stand in a sub-menu of their own (-1: none) with its title; and
    // whether a selection for this holder is the selection source's second
    // set (pads) rather than its first (channels).
    bool loadingFactory = false;
    int firstSubmenuPreset = -1;
    std::string firstSubmenuTitle;
    bool alternateSelection = false;

protected:
    // Creates the folder of the user presets; false when it cannot be made.
    bool makePresetFolder() const;
    // Writes a user preset file: "\"name\" {", the state, "}".
    bool writePresetFile(const std::string& path, std::string_view name);
};

// The preset holder of one effect slot.
class EffectPresetHolder : public MixPresetUser
{
public:
    // Starts with one built-in preset "Default" with an empty text.
    EffectPresetHolder();

    const char* kindName() const override;
    void writeState(TextStream& out) override;
    // Reapplies the slot's parameters, then reads the text as the slot's block.
    bool readState(RawConfigFile& source) override;

    EffectBag* effect = nullptr;   // the slot, none until attached
};
