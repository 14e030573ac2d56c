// The sample side of a pad: which sample files belong to it, their velocity
// layers and takes, the matrix of sample cells (rows = takes, columns =
// microphones), how the pad uses each microphone, the loading, re-pitching
// and unloading of its samples with the background loader, the velocity map
// and the choice of layer and take for a hit, and the pad configuration
// keywords of all this.
//
// Threads: the GUI (settings, initialisation) and the loader (loading,
// statistics) change the matrix under the pad's lock; the audio thread reads
// the velocity tables, layers, rows and cells without it and only sets
// request flags. Matrix storage that is replaced, and samples that are let
// go of, go through the pad's AudioRetirer. What the loader writes while the
// audio thread plays is published: cells through their sample pointer
// (MatrixCell), row statistics and flags atomically, the master microphone
// and the flag word as atomics. The selection state (alternation, takes,
// random state, the repeat marker) is the audio thread's alone.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ConfigFileReader.h"
#include "foundation/RelaxedAtomic.h"
#include "sampler/Layer.h"
#include "foundation/Lock.h"
#include "sampler/SoundMatrix.h"

class AudioThreadLog;
class Beat;
class Farray;
class HitInfo;
class MicChannel;
class MicMappingBase;
class MicOffsets;
class MicSet;
class PadBack;
class SampleClock;
class SampleLibrary;
class SampleMemoryLimit;
class SampleEnvelope;
class TextStream;

// What names one velocity layer (one row of the matrix) in file names: the
// pad's name, the letter of the layer group that holds the row and the row's
// take number in that group ("Snare", 'B', 2 for the file "SnareB2").
struct LayerLabel
{
    std::string name;
    char letter = 'A';
    int32_t number = 0;
};

// Told when rows of a pad were requested (the loader's side of the instrument).
class PadLoadOwner
{
public:
    virtual ~PadLoadOwner() = default;
    // Any thread, the audio thread included: something waits to be loaded.
    virtual void rowsRequested(PadBack& pad) = 0;
    // True when the owner loads by itself (requests are then loaded at once).
    virtual bool loadsByItself() const { return false; }
};

// One sample given to buildLayersFromSamples: the sample and, for a stereo
// pair, the right half (null: the same sample).
struct SampleGroupEntry
{
    Farray* sample = nullptr;
    Farray* partner = nullptr;
};
using SampleGroup = std::vector<SampleGroupEntry>;

class PadBack : public SoundMatrix, public virtual ConfigFileReader
{
public:
    // Flag word bits.
    static constexpr uint32_t kCycleTakes = 1u << 1;
    static constexpr uint32_t kCycleLayers = 1u << 2;
    static constexpr uint32_t kRandom = 1u << 3;
    static constexpr uint32_t kReloadNeeded = 1u << 4;
    static constexpr uint32_t kReloadStates = 3u << 5;
    static constexpr uint32_t kVelocityVolume = 1u << 7;
    static constexpr uint32_t kReverseStereo = 1u << 8;
    static constexpr uint32_t kReverseSound = 1u << 10;
    static constexpr uint32_t kBtxStyle = 1u << 11;
    static constexpr uint32_t kDefaultKneeRecorded = 1u << 15;
    // Mic flag word bits.
    static constexpr uint32_t kCloseMic = 1u << 0;
    static constexpr uint32_t kUseSetting = 0xFu << 1;
    static constexpr uint32_t kUseCounter = 0xFu << 5;
    static constexpr uint32_t kStereoFirst = 1u << 9;
    static constexpr uint32_t kPhaseInverted = 1u << 10;

    static constexpr int kVelocities = 128;
    static constexpr int kSoft = 0, kMiddle = 1, kHard = 2;

    PadBack(MicSet& micSet, PadLoadOwner* owner);
    ~PadBack() override;

    // --- configuration ---------------------------------------------------------------
    int readEntry(ReaderContext& ctx) override;
    // The pad's sample-matrix lines of a configuration or settings text.
    void write(TextStream& out) const;
    // A mic keyword line ("usemic", "phasemic", "closemic", "stereomic") for
    // the mics whose flag bits in mask are set; nothing when none are.
    void writeMicList(TextStream& out, const char* keyword, uint32_t mask) const;
    void writeLeakVolume(TextStream& out) const;
    void writeCycleAndRandom(TextStream& out) const;   // the humanize lines
    void writePitchLines(TextStream& out) const;       // loadpitch … reversesound
    void writeSoftVelocity(TextStream& out) const;     // velocityknee … velocitycutoff

    // --- the matrix ------------------------------------------------------------------
    // (Re)builds layers and rows; keep maps the loaded samples of takes that
    // still exist into the new matrix.
    virtual void initialize(bool keep);
    bool isInitialized() const { return initialized_; }
    void markUninitialized() { initialized_ = false; }
    // The layer scan; answers the row count.
    int32_t scanLayers(bool rescan);
    // New storage for rows x mics; with a mapping the mapped rows take over
    // their old cells, the rest of the old storage is released.
    void resizeMatrix(int32_t rows, const std::vector<int32_t>* mapping);
    // Layers and rows from given samples instead of files; answers the rows.
    int32_t buildLayersFromSamples(const std::vector<SampleGroup>& groups, bool reverse);
    void releaseAllSamples();
    void releaseCells();

    // --- microphones ------------------------------------------------------------------
    int32_t micCount() const { return micCount_; }
    uint32_t micFlags(int32_t mic) const { return mic >= 0 && mic < micCount_ ? micFlags_[size_t(mic)] : 0; }
    // The level is one word that an editor parameter may write from the host's
    // thread while the GUI reads it: relaxed atomic accesses.
    float micLevel(int32_t mic) const
    {
        if (mic < 0 || mic >= micCount_)
            return 1.0f;
        return std::atomic_ref<float>(const_cast<float&>(micLevels_[size_t(mic)])).load(std::memory_order_relaxed);
    }
    void setMicFlags(int32_t mic, uint32_t flags);
    void setMicLevel(int32_t mic, float level);
    // The use counter (signed 4 bits) and whether the mic is used.
    int32_t useCounter(int32_t mic) const;
    bool micUsed(int32_t mic) const { return useCounter(mic) >= 1; }
    int32_t masterMic() const { return masterMic_.load(std::memory_order_relaxed); }
    // The lowest used mic (the second mic of a stereo pair stepped over), -1.
    int32_t firstUsedMic() const;
    bool adjustSlotUse(int32_t mic, int32_t delta);
    void markSlotLoaded(int32_t mic);
    void clearMicFlags();
    void markStereoMics();
    void clearMicUse();
    void resetPhaseAndLevels();
    void copyPhaseAndLevels(const PadBack& other);

    // --- loading (loader thread unless said) ----------------------------------------
    int32_t enableAllLayers();
    // Loads every enabled row now, under the pad's lock (and its sound
    // source's): afterwards every row that has samples can be played.
    int32_t loadEnabledLayers();
    // The label of a row (a velocity layer in the bounce's sense).
    LayerLabel layerLabel(int32_t row) const;
    int32_t countRequests() const;
    // Any thread: requests a row unless it is loaded or its request is pending.
    void requestRow(int32_t row);
    void loadOnly(int32_t row);
    int32_t loadRequested();
    // Reads every used cell's statistics (sizes, loops, levels) now, loading
    // the samples of those no sound container describes.
    void readStatistics();
    // Any thread: leaves the statistics to the next load pass (the loader
    // thread), so that building a kit never waits for its sample files.
    void deferStatistics() { statisticsPending_.store(1, std::memory_order_release); }
    bool statisticsPending() const { return statisticsPending_.load(std::memory_order_acquire) != 0; }
    void readRowStatistics();
    int32_t rePitch();
    void unloadAll();
    void unloadUnusedMics();
    uint64_t memoryUse() const;
    uint64_t estimateMemory() const;
    uint64_t memoryBytes() const { return memoryBytes_.load(std::memory_order_relaxed); }
    void abortLoading() { abort_.store(true, std::memory_order_release); }
    void clearAbortRequest() { abort_.store(false, std::memory_order_release); }
    bool loadingAborted() const { return abort_.load(std::memory_order_acquire); }
    int32_t lastRowMode() const { return lastRowOnly_.load(std::memory_order_acquire); }
    void endLastRowMode() { lastRowOnly_.store(0, std::memory_order_release); }
    void setLastRowLoading(int32_t mode) { lastRowLoading = mode; }
    bool hasSampleFiles(const std::string& pattern) const;
    const std::string& samplePattern() const { return pattern_; }
    bool hasPattern() const { return !pattern_.empty(); }
    // A different pattern lets go of every sample and marks the matrix not
    // built (the pad cuts its voices first).
    virtual void setSamplePattern(const std::string& pattern);

    // --- settings --------------------------------------------------------------------
    void setBlockSounds(bool on);
    void setLoadPitch(float ratio);
    void setReverseSound(bool on);
    float effectiveLoadPitch() const { return pitchOn ? loadPitch : 1.0f; }
    void setWaveLength(float x);
    void adoptSettingsFrom(const PadBack& other);
    void resetSelectionSettings();
    void resetVelocitySettings();
    void resetSettings();
    PadBack* resolveSoundSource();
    // The wanted pitch ratio of loaded samples (load pitch, or 1).
    float wantedPitch() const { return effectiveLoadPitch(); }

    // --- layer and take selection (audio thread) --------------------------------------
    int32_t selectLayer(int32_t velocity, float* gain, bool forceUp);
    void buildVelocityMap();
    // The alternation starts afresh (audio thread, or while nothing plays).
    void resetSelection();
    // Any other thread: the selection starts afresh before the pad's next hit
    // (the selection state is the audio thread's).
    void askSelectionReset() { selectionResetAsked_.store(1, std::memory_order_release); }
    void computeSoftSlope();
    // The slope of the rows' loudness over the layers (maxSlope without one).
    float fittedSoftSlope() const;
    int32_t velocityForGain(int32_t row, float factor, int32_t velocity);
    float velocityGain(int32_t d, float s) const;
    // "<pattern> <letter><take>" of a row.
    std::string describeRow(int32_t row) const;
    int32_t layerTableAt(int32_t v) const { return layerTable[size_t(v & 127)]; }
    int32_t rowTableAt(int32_t v) const { return rowTable[size_t(v & 127)]; }
    const LayerVector& layerVector() const { return layers; }
    LayerVector& layerVector() { return layers; }


    // Audio thread: a hit at this velocity would miss samples that the loader
    // is loading now (the rows of its layer, on the pad or its sound source,
    // requested or being loaded and not there yet). False when there is
    // nothing to wait for: the rows are there, or nobody loads them.
    bool samplesArriving(int32_t velocity) const;

    // --- voices (Beat.cpp) --------------------------------------------------------------
    // A voice of a row from the mic set's voice pool; null when the pool is
    // empty.
    Beat* newBeat(int32_t row, int32_t value, float gain, float pitch, HitInfo* hit, float startFade,
                  const float* envelope);
    void releaseBeat(Beat* beat);
    // The voice most recently started, forgotten when it ends.
    Beat* lastBeat = nullptr;

    MicSet& micSet() const { return *micSet_; }
    // The set's library side, which the pad's samples are found and loaded in.
    SampleLibrary& library() const { return *library_; }
    // The set's microphone mapping, its rates and sample clock and its
    // microphones' start offsets, for those that need no more of it.
    const MicMappingBase& micMapping() const;
    const SampleClock& sampleClock() const { return *sampleClock_; }
    const MicOffsets& micOffsets() const { return *micOffsets_; }
    // The set's channel of a microphone (null when the set has none there).
    const MicChannel* micChannel(int32_t mic) const;
    // Any thread, the audio thread included: marks the set and its masters
    // for the idle pass that cleans up voices cut short.
    void markSetForClean();
    PadLoadOwner* loadOwner() const { return owner_; }
    void setLoadOwner(PadLoadOwner* owner) { owner_ = owner; }
    Lock& padLock() { return lock_; }
    // Rows wait for the loader (set by requests, cleared by a load pass).
    bool loadPending() const { return loadPending_.load(std::memory_order_acquire) != 0; }
    // Log lines of the audio thread (null: not logged).
    AudioThreadLog* audioLog = nullptr;
    // Audio thread: true the first time since the pad last loaded that a note
    // met what the bit stands for, so that it is logged once, not per note.
    static constexpr uint8_t kReportUnloaded = 1, kReportNoEnvelope = 2;
    bool firstPlayReport(uint8_t bit)
    {
        return (playReports_.fetch_or(bit, std::memory_order_relaxed) & bit) == 0;
    }

    std::string padName;   // "name"
    // Settings (defaults as constructed).
    float volume = 1.0f;
    float loadPitch = 1.0f;
    // The ratio as it was given (before the rates' scaling), which the writer
    // writes: a text read at one rate and written at another keeps its pitch.
    float loadPitchGiven = 1.0f;
    int32_t pitchType = 0;
    uint8_t pitchOn = 1;
    // Settings bits (GUI) and the reload bits (loader); the audio thread reads.
    std::atomic<uint32_t> flags{kCycleTakes | kRandom};
    uint8_t loKnee = 20;
    uint8_t hiKnee = 127;
    uint8_t defaultKnee = 20;
    uint8_t velocityCutoff = 0;
    int8_t velDiscr = 0;
    float softLevel = 1.0f;
    uint8_t softLevelOn = 1;
    // Worked out by the loader as rows arrive while hits read it (pattern
    // 10 of docs/threads.md): a single value.
    RelaxedAtomic<float> softSlope = 10.0f;
    float maxSlope = 10.0f;
    float normalized = 0.0f;
    int32_t randomSeed = 1;
    uint32_t randomState = 1;
    uint8_t humanize = 1;
    int32_t velVolSoft = 1;
    int32_t semiMax = 4;
    int8_t noHardSemi = 0;
    std::array<int32_t, 3> layerLimits{-1, -1, -1};
    std::array<uint8_t, 3> noLoad{};
    uint8_t nSoft = 0, nMid = 0, nLoud = 0;
    int32_t namedLayers = 0;
    PadBack* soundSource = nullptr;
    uint8_t soundsBlocked = 0;
    float waveLength = 0.0f;
    int32_t analysisWindow = 512;
    int32_t lastRowLoading = 0;   // the holder's switch

    // Working values of the velocity map and the selection.
    uint8_t lo = 20, hi = 127;
    std::array<uint8_t, kVelocities> layerTable{};
    std::array<uint8_t, kVelocities> rowTable{};
    // Alternation state: layer last chosen from the table, layer last played,
    // their saved copies, the saved velocity (0 none), the lowest velocity
    // since the save, recovering, the previous velocity.
    int8_t altA1 = -1, altA2 = -1, altB1 = -1, altB2 = -1;
    uint8_t altSV = 0, altMIN = 0, altREC = 0, altPV = 0;
    std::array<int16_t, 2> lastRow{-1, -1};
    // The take just played was repeated (random take choice; audio thread).
    uint8_t repeatMarker = 1;

protected:
    // The loader's work on one row and mic; false when loading must stop.
    bool loadCell(int32_t row, int32_t mic, bool& keepRow);
    void setCellSample(int32_t row, int32_t mic, Farray* sample, float pitch);
    void recomputeMemory();
    int32_t effectiveLayerLimit(int k) const { return cappedLayerLimit(k, layerLimits[size_t(k)]); }
    // The set's layer limit k capped by `own` (negative: no limit, as with
    // the set's), 128 when neither limits it.
    int32_t cappedLayerLimit(int k, int32_t own) const;
    void classify(int32_t& layerCount);
    int32_t readMicList(ReaderContext& ctx, uint32_t bits);
    bool rowUsesSource(int32_t row) const;
    // The sample (pattern, layer, take) of a row on a mic, with its partner.
    Farray* loadRowSample(int32_t row, int32_t mic, Farray** partner);
    // readStatistics' work, under the pad's lock.
    void computeStatistics();

    MicSet* micSet_;
    const SampleClock* sampleClock_;   // micSet_'s, which is its master's
    const MicOffsets* micOffsets_;     // micSet_'s
    SampleLibrary* library_;           // micSet_'s
    const SampleMemoryLimit* memoryLimit_;   // micSet_'s, which is its master's
    PadLoadOwner* owner_;
    Lock lock_;
    bool initialized_ = false;
    std::string pattern_;
    LayerVector layers;
    int32_t micCount_ = 0;
    std::atomic<int32_t> masterMic_{-1};   // written under the lock, read by voices
    std::vector<uint32_t> micFlags_;
    std::vector<float> micLevels_;
    std::atomic<uint64_t> memoryBytes_{0};
    std::atomic<bool> abort_{false};
    std::atomic<int32_t> lastRowOnly_{0};
    std::atomic<uint8_t> loadPending_{0};
    std::atomic<uint8_t> selectionResetAsked_{0};
    std::atomic<uint8_t> statisticsPending_{0};
    std::atomic<uint8_t> playReports_{0};
    bool visiting_ = false;   // cuts loops of sound sources
};
