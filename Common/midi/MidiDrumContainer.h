// A groove block on the drum song track: the groove as loaded and edited,
// everything the user changed about how it plays (amounts, velocity and
// quantize per instrument, instrument mutes, powerhand and articulation
// transforms, accents, percussion loops, part type) and the playing loop
// rebuilt from all of that, which the song player plays. Code that reads a
// block without editing it can take the DrumBlockQuery it implements, the
// play-style panel the DrumBlockAmounts, the rhythm engine the
// DrumBlockMoreLess, the amount changer the DrumBlockAmountChange, code that
// gives it another groove or kit the DrumBlockGroove, the percussion
// variations the DrumBlockPercussion, the song structure fill the
// DrumBlockStructureFill.
//
// Times are beats. Instruments are the listener's: the kit's pieces, then the
// percussion pads (pseudo-notes 1, 2, 3).
//
// Threads: edits and rebuilds run on the GUI thread; the song player renders
// the playing loop on the audio thread and skips the block while a rebuild
// holds it (MidiContainer::EditGuard), so the audio thread never waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "midi/Accent.h"
#include "midi/DrumBlockAmountChange.h"
#include "midi/DrumBlockAmounts.h"
#include "midi/DrumBlockGroove.h"
#include "midi/DrumBlockMoreLess.h"
#include "midi/DrumBlockPercussion.h"
#include "midi/DrumBlockQuery.h"
#include "midi/DrumBlockStructureFill.h"
#include "midi/KitPieceTransform.h"
#include "foundation/Lock.h"
#include "midi/NonRealTimeMidiContainer.h"

class MidiDrumContainerListener;
class PieceLookup;
class PieceMapping;
class PieceVendor;
class StringList;

class MidiDrumContainer : public NonRealTimeMidiContainer,
                          public DrumBlockQuery,
                          public DrumBlockAmounts,
                          public DrumBlockMoreLess,
                          public DrumBlockAmountChange,
                          public DrumBlockGroove,
                          public DrumBlockPercussion,
                          public DrumBlockStructureFill
{
public:
    // Accent window around the accent's time (beats, both ends exclusive).
    static constexpr double kAccentBefore = 0.125;
    static constexpr double kAccentAfter = 0.25;
    // Length of an inserted accent hit (beats).
    static constexpr double kAccentLength = 0.24;
    // Two note-ons of one note closer than this are one hit (beats).
    static constexpr double kSameHit = 0.001;

    // Both loops are retained (one holder reference each); the vendor and
    // the listener are not owned and may be none.
    MidiDrumContainer(MidiDrumContainerListener* listener, MidiLoop* playingLoop, MidiLoop* grooveLoop,
                      PieceVendor* vendor);
    ~MidiDrumContainer() override;

    // --- chunk text (the track writes the enclosing "MidiLoop" line) ---
    int handleEntry(ReaderContext& ctx) override;
    int readBlock(ReaderContext& ctx) override;
    // Part -1 writes everything, 0 nothing; other parts write their rows.
    void writeText(TextStream& out, int part);
    void writeEventsText(TextStream& out, int part) override { writeText(out, part); }

    // --- construction and copies ---
    void setPieceVendor(PieceVendor* vendor, bool force) final;
    // The vendor, to hand on to a copy of the block.
    PieceVendor* getPieceVendor() const final { return pieceVendor; }
    // The same vendor as the block and its readers read it.
    const PieceMapping* getPieceMapping() const final { return pieceMapping; }
    const PieceLookup* getPieceLookup() const final;
    MidiDrumContainerListener* getListener() const final { return listener; }
    void assignFrom(MidiDrumContainer& other);
    void copyVisiblePartFrom(MidiDrumContainer& other);
    void bakePlayingLoop();
    void setGrooveLoop(MidiLoop* newLoop) final;
    void setGrooveLoopKeepingSettings(MidiLoop* newLoop) final { setOriginalLoop(newLoop); }
    void takePlayingLoop(MidiLoop* newLoop, const StringList& browserPathParts, const std::string& fileName,
                         const std::string& name) final;
    MidiLoop* getGrooveLoop() const final { return originalLoop; }
    MidiLoop* getPlayingLoop() const final { return loop; }
    std::unique_ptr<MidiLoop> visibleSection() const final;
    const LoopContainer& placement() const final { return *this; }
    LoopContainer& placement() final { return *this; }
    const BlockOrigin& origin() const final { return *this; }
    const DrumBlockQuery& reading() const final { return *this; }
    double visibleStart() const final { return StartTime; }
    double visibleEnd() const final { return EndTime; }
    double materialEnd() const final { return RealEndTime; }
    double trackStart() const final { return getStartPosition(); }
    // The end moves to a track position (not before the start); resizeEnd
    // follows while the groove reaches that far.
    void setEndTime(double position);
    void showLength(double beats) final;
    void replaceGroove(MidiLoop* playingLoop, MidiLoop* grooveLoop, const StringList& browserPathParts,
                       const std::string& fileName, const std::string& name, int partType) final;
    void setGrooveIntensity(int value);
    void resetInstrumentSettings(bool keepMoreLess);
    void clearAccents() final;

    // --- rebuilding ---
    void rebuildLoop() final;
    void rebuildUnbound() final;

    // --- per-instrument settings ---
    // The instrument that plays the note, as the listener answers; -1 without
    // a listener.
    int instrumentOfNote(int note) const;
    double getIntensity(int index) const final;
    void setIntensity(double value, int index) final;
    void setIntensityTarget(double value, int index) final;
    double pendingChangeOf(int index) const final { return amountOffsetInstrument == index ? amountOffset : 0.0; }
    double dragAmountOf(int index) const final;
    void moveAmountTarget(int index) final;
    double getInstrumentVelocity(int index) const final;
    void setInstrumentVelocity(double value, int index);
    void setVelocityFactor(double factor, const std::vector<int>& instruments) final;
    void setInstQuantize(double value, int index);
    double getInstQuantize(int index) const;
    int getInstQuantizeType(int index) const;
    void setInstQuantizeType(int code, int index);
    const MidiLoop* getMoreLessLoop() const final { return moreLessLoop.get(); }
    void swapMoreLessLoop(std::unique_ptr<MidiLoop>& other) final;
    const std::vector<int>& getPercussionLoopNotes() const final { return percussionLoopNotes; }
    bool playsAccents() const final { return accentsOn; }
    const std::vector<Accent>& getAccents() const final { return accents; }
    void setDragAmounts(std::vector<double> list) { dragAmounts = std::move(list); }
    void enableAllInstruments();
    void setEnabledInstruments(const std::vector<int>& list);
    // 0 when every instrument is enabled.
    int enabledInstrumentCount() const;
    bool isInstrumentEnabled(int index) const;
    int countPlayingPieces() const;
    int mostFrequentNote(int instrument) const final;
    int averageVelocityOfPiece(int piece) const;
    void offsetVelocityOfPiece(int piece, int delta);

    // --- powerhand and transforms ---
    void detectLeadingInstrument(bool fromGroove) final;
    const std::vector<KitPieceTransform>& getTransforms() const final { return transforms; }
    // The piece of the block's vendor that dominates the loop
    // (PieceMapping::dominantPiece); -1 without a vendor.
    int dominantPieceOf(const MidiLoop& loop) const;
    void accentFromOpeningCrash(int piece, int note);
    void revalidatePowerhand();
    void setPowerhandNote(int note, int index, bool exactNote, const std::string& articulationName);
    void followPowerhandOf(const MidiDrumContainer& previous) final;
    void setInstrumentArticulation(int note, int instrument);
    void applyPowerhandPermanently(const std::string& label, int note, int instrument, bool keepOthers) final;
    bool startPowerhandOn(int instrument) final;
    void saveAndResetTransforms();
    void restoreTransforms();
    void refreshTransformLabels();
    void setTransformPiece(int piece, int index);
    bool isCymbalInstrument(int instrument);
    void remapInstrumentSettings();

    // --- amounts, accents, percussion loops ---
    void setAmountFromHitCounts(int instrument);
    void addAccent(const Accent& accent);
    void setAccentNote(int index, int note);
    void setAccentTime(int index, double time);
    void setAccentsOn(bool on) final;
    // The accents play: a block without any first gets one of the note at
    // loop time 0, and a block whose accents were off is rebuilt.
    void playAccent(int note);
    void accentOpening(int note) final;
    void preparePercussionSlots() final;
    void setPercussionLoop(int index, const MidiLoop* source, const std::string& name) final;
    std::string getPercussionLoopName() const final { return percussionLoopName; }
    void trimHeldTail(MidiLoop& target);
    void removeEventsInRange(int piece, double from, double to);
    // The source's MidiLoop::hitPattern and MidiLoop::markHitPositions with
    // the block's listener; all bits cleared without a listener.
    void hitPattern(const MidiLoop& source, int instrument, double from, double to, std::vector<bool>& bits) const;
    void markHitPositions(const MidiLoop& source, int instrument, double from, double to,
                          std::vector<bool>& mask) const final;
    void applyInstrumentQuantize(MidiLoop& target) final;

    // Fields (see the class comment).
    double resizeEnd = 0.0;
    std::vector<double> instrumentVelocity;
    std::vector<std::pair<int, int>> hitVelocities;   // softest, loudest; set by each rebuild
    std::vector<double> instIntensity;
    std::vector<double> instQuantize;
    std::vector<double> instQuantizeType;
    std::vector<KitPieceTransform> transforms;
    std::vector<KitPieceTransform> savedTransforms;
    std::vector<bool> enabledInstruments;
    std::vector<double> dragAmounts;
    std::vector<std::string> rememberedNames;
    std::vector<float> rememberedVelocities;
    std::vector<std::string> instrumentNames;
    std::vector<Accent> accents;
    bool accentsOn = false;
    std::string percussionLoopName;
    int grooveIntensity = -1;
    int grooveIntensityLow = -1;
    int grooveIntensityHigh = -1;
    float blockAmount = 0.5f;
    float blockQuantize = 0.0f;
    float blockVelocity = 1.0f;
    double lastAmount = -1.0;
    std::unique_ptr<MidiLoop> moreLessLoop;
    std::vector<std::unique_ptr<MidiLoop>> percussionLoops;
    std::vector<int> percussionLoopNotes;
    double amountOffset = 0.0;
    int amountOffsetInstrument = 0;
    bool guiActive = true;
    // Held by rebuildLoop and by the drawing of the block's rectangle, so a
    // drawing never sees a half-built loop.
    Lock rebuildLock;

private:
    int instrumentCount() const;
    int percussionCount() const;
    int applyInstrumentVelocity(int velocity, int instrument) const;
    // The softest and loudest note-on velocity of every instrument in the
    // groove and the More/Less loop, as the note map plays them: how far the
    // velocity factors may shift its hits.
    void measureHitVelocities(const MidiLoop& groove, const uint8_t map[128]);
    double velocityFactor(int instrument) const;
    void addPercussionLoops(const std::vector<bool>& played);
    void removePedalUnderPowerhand();
    void snapEdgeNotes();
    void buildNoteMap(uint8_t map[128]);
    void emptyMoreLess();
    // What assignFrom and copyVisiblePartFrom share: settings and names, then
    // accents and transforms.
    void copySettingsFrom(const MidiDrumContainer& other);
    void finishCopyFrom(const MidiDrumContainer& other);
    void ensurePercussionSlots();
    int averageAround(double time, bool withFallback) const;
    void readEvents(ReaderContext& ctx, MidiLoop* first, MidiLoop* second);
    static std::unique_ptr<MidiLoop> newLoop();

    MidiDrumContainerListener* listener = nullptr;   // not owned
    PieceVendor* pieceVendor = nullptr;              // not owned
    const PieceMapping* pieceMapping = nullptr;      // pieceVendor as a mapping
};
