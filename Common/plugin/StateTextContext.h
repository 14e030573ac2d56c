// What the instrument keeps while it reads and writes its state text, its
// presets and its project file: the version of the text being read, the
// mixer and drum texts captured for later, the preset names it named, the
// marks of a read in progress, and the kit entries of a library that is not
// installed, kept to be written back by the next save.
//
// Thread rule: the message thread only (the host's chunk calls, the editor's
// preset and project operations, the default project). The audio thread
// never reads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct StateTextContext
{
    int32_t stateVersion = 0;
    std::string capturedMixerText;
    bool capturedMixerPending = false;
    // Load flags of the state's mixer block: 7 (effect slots, user names and
    // sends left alone) unless the text says it carries them ("mixereffects").
    uint8_t stateMixerFlags = 7;
    std::string recreatedDrumText;
    std::string userPresetName, kitPresetName, midiLearnPresetName;
    int32_t referenceKind = 2;
    bool userPresetApplied = false;
    bool savingDefaultProject = false;
    // A state whose library is not installed: its kit's entries are kept as
    // they were read and written back by the next save.
    // Three parts, written where the writer puts them: positions and mixer,
    // preset names, sampler and pads blocks.
    bool skipKitEntries = false;
    std::array<std::string, 3> missingKitText;
    // A state read while no library at all was usable: with nothing to put
    // most of it into, the whole text is written back as it came until a
    // library plays, so that a save never erases the user's setup.
    std::string keptStateText;

    // Marks of a drum properties, sampler preset or combined preset read or
    // write in progress.
    bool drumPropsRead = false;
    bool applyingSamplerPreset = false;
    bool writingCompound = false;
    bool readingNewSamplerPreset = false;
    int32_t samplerPresetFormat = -1;

    // A state text's read begins: nothing of an earlier read is captured,
    // and no preset name is known yet.
    void beginRead()
    {
        stateVersion = 0;
        capturedMixerText = "addtoexisting\n";
        capturedMixerPending = false;
        stateMixerFlags = 7;
        recreatedDrumText.clear();
        referenceKind = 2;
        userPresetName.clear();
        kitPresetName.clear();
        midiLearnPresetName.clear();
        userPresetApplied = false;
    }
    // The kit entries of a library that is not installed, kept for the
    // next save; forgetMissingKit lets them go.
    void keepMissingKit(const std::array<std::string, 3>& kitText)
    {
        skipKitEntries = true;
        missingKitText = kitText;
    }
    void forgetMissingKit()
    {
        skipKitEntries = false;
        missingKitText = {};
    }
};
