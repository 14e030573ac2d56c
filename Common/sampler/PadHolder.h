// The pads of one loaded kit: their owner, the default pad new pads copy,
// the voice groups, and the 384-entry key map that tells the sampler which
// pad a key plays (notes 0-127, controllers 128-255, poly aftertouch
// 256-383). It reads the pad configuration of a library and the pad-settings
// text of the instrument's state, names MIDI targets for other texts, and
// offers the whole-kit operations of loading, pruning and the pedals.
//
// The audio thread reads the key map without a lock; the map, the pad list
// and the pads' links change only while processing is suspended (or before
// the holder is in use). Loading runs on the loader thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/ConfigFileReader.h"
#include "sampler/GroupMaster.h"
#include "sampler/MidiTarget.h"
#include "foundation/Mslist.h"
#include "sampler/PadSettingsGroup.h"

class AudioClock;
class AudioRetirer;
class AudioThreadLog;
class MicSet;
class Pad;
class PadLoadOwner;
class TextStream;

// Resolves and writes references to MIDI targets in other texts.
class MidiTargetProvider
{
public:
    virtual ~MidiTargetProvider() = default;
    virtual MidiTarget* readTarget(ReaderContext& ctx) = 0;
    virtual void writeTarget(TextStream& out, MidiTarget* target) = 0;
};

class PadHolder : public ConfigFileReader, public MidiTargetProvider
{
public:
    static constexpr int kKeys = 384;

    PadHolder(MicSet& micSet, void* libraryContext);
    ~PadHolder() override;
    PadHolder(const PadHolder&) = delete;
    PadHolder& operator=(const PadHolder&) = delete;

    // Deletes every pad and the default pad, clears the key map and the
    // ambient offset, drops the configuration version.
    void clear();

    // --- the pad configuration --------------------------------------------------------
    int readBlock(ReaderContext& ctx) override;
    int readEntry(ReaderContext& ctx) override;
    int endBlock(ReaderContext& ctx) override;
    void endOfConfiguration();

    // --- key map ---------------------------------------------------------------------
    void publishKeyMap();
    MidiTarget** liveKeyMap() { return keyMap.data(); }
    MidiTarget* keyTarget(int32_t key) const { return key > 0 && key < kKeys ? keyMap[size_t(key)] : nullptr; }
    MidiTarget* publishedTarget(int32_t key) const
    {
        return key > 0 && key < kKeys ? publishedKeyMap[size_t(key)] : nullptr;
    }
    void resetKeys(bool selectedOnly);
    // Every entry of the key map empty and every pad without a key (the
    // published map stays until the next publish).
    void clearKeyMap();
    // The entries of the key map that reach this holder's pads empty (keys
    // other holders' pads hold stay) and every pad without a key.
    void clearOwnKeys();

    // --- pads ------------------------------------------------------------------------
    Pad* findPadByName(const std::string& name) const;
    Mslist<Pad*>& padList() { return pads; }
    const Mslist<Pad*>& padList() const { return pads; }
    int32_t padCount() const { return int32_t(pads.size()); }
    // The pad at an index in configuration order (the list keeps the newest
    // first); null outside 0 .. padCount() - 1.
    Pad* padAt(int32_t index) const;
    Pad* defaultPadOf() const { return defaultPad; }
    // A new pad with the holder's mic set, owners and solo count (not listed).
    Pad* makePad(bool withSoloCount);

    // --- settings texts --------------------------------------------------------------
    // Every pad's adjustable settings back to their defaults.
    void resetAdjustable();
    // Resets every pad (resetAdjustable), reads the settings text, then
    // switches caching on unless the cache is kept.
    int readPadSettings(ReaderContext& ctx);
    // One settings text of pad blocks. With a group, each pad the text names
    // returns to the group's defaults before its lines are read, and at the
    // end so does each pad it left out (unless the text says addtoexisting);
    // without one, only the lines change.
    int readChunk(ReaderContext& ctx, bool selectedOnly, std::optional<PadSettingsGroup> group);
    // A pad block for each pad whose group differs from its defaults (with
    // selectedOnly: for each selected pad).
    void writePadSettings(TextStream& out, bool selectedOnly, PadSettingsGroup group) const;
    void writeAllSettings(TextStream& out, int parts) const;
    void writeState(TextStream& out) const;

    // --- loading ---------------------------------------------------------------------
    int32_t loadAll(bool repeat);
    // Leaves every pad's statistics to the next load pass and, without
    // caching, requests every row; answers the work waiting for that pass.
    int32_t initLoad();
    bool needsMicCleanup() const;
    int32_t abortLoading();
    void clearAbort();
    uint64_t memoryKiB() const;
    int32_t soloCount() const;
    void setLastRowLoading(int32_t mode);
    // Every pad lets go of the samples of mics it does not use.
    void releaseUnusedMics();
    // Every pad stops its voices at once.
    void stopAllVoices();
    // Every pad's run-time play state starts afresh (the transport started).
    void resetPlayStates();
    // The voices of pads marked for a cut are cut (audio thread).
    void performClean();

    // --- kit model ------------------------------------------------------------------
    void prune();
    void relinkByName(const PadHolder& source);

    // --- pedals ------------------------------------------------------------------------
    void setSustainPedal(bool down);
    void setSostenutoPedal(bool down);

    // --- MidiTargetProvider -------------------------------------------------------------
    MidiTarget* readTarget(ReaderContext& ctx) override;
    void writeTarget(TextStream& out, MidiTarget* target) override;

    // What every pad of this holder is given.
    void setLoadOwner(PadLoadOwner* owner);
    void setRetirer(AudioRetirer* retirer);
    void setAudioClock(AudioClock* clock);
    void setAudioLog(AudioThreadLog* log);

    MicSet& micSet() const { return *micSet_; }
    GroupMaster& groups() { return groupMaster; }

    void* libraryContext;
    std::atomic<int32_t> abortFlag{0};
    int32_t soloCounter = 0;
    uint8_t cache = 0;
    uint8_t cacheLocked = 0;
    uint8_t revstereo = 0;
    uint8_t cacheKept = 0;
    uint8_t connected = 0;
    int32_t defaultPolyphony = 0;
    float sampleRate = 0.0f;
    std::string configurationVersion;
    std::string expansion;
    float masterVolume = 1.0f;
    uint8_t selectedOnly = 0;
    MidiTargetProvider* delegate = nullptr;
    int32_t lastRowLoading = 0;
    int32_t lastRowHold = 0;
    std::array<MidiTarget*, kKeys> keyMap{};
    std::array<MidiTarget*, kKeys> publishedKeyMap{};

private:
    friend class PadHolderChunkReader;
    void readAlias(ReaderContext& ctx);
    int readCommonEntry(ReaderContext& ctx, const std::string& key);
    void forEachPadInCreationOrder(const std::function<void(Pad&)>& visit) const;

    MicSet* micSet_;
    Mslist<Pad*> pads;   // newest first
    Pad* defaultPad = nullptr;
    GroupMaster groupMaster;
    PadLoadOwner* loadOwner_ = nullptr;
    AudioRetirer* retirer_ = nullptr;
    AudioClock* clock_ = nullptr;
    AudioThreadLog* log_ = nullptr;
};
