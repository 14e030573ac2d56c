// The percussion variations of a song block: short grooves of the percussion
// library that a block plays in one of its three percussion slots, ordered
// from quiet to busy, and the More/Less amount that steps through them (one
// variation per 0.001 of amount).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LoopContainer;
class MidiDrumContainer;
class MidiLoop;

// What the percussion variations need of the groove database and the file
// readers. Each call of percussionGrooves stands for one query on a
// connection of its own, never the provider's.
class PercussionSource
{
public:
    struct Row
    {
        std::string folder;      // folder path (placeholders not expanded)
        std::string file;        // file name
        std::string intensity;   // the intensity column as text
    };
    enum Feel : int32_t
    {
        kFeelUnknown = -1,   // the database does not know the block's groove
        kFeelStraight = 0,
        kFeelSwing = 1,
    };

    virtual ~PercussionSource() = default;
    // Around the database calls of one list build: a source that opens a
    // connection of its own for them opens it in the first and closes it in
    // the second.
    virtual void beginQueries() {}
    virtual void endQueries() {}
    virtual Feel grooveFeel(const LoopContainer& block) = 0;
    // Grooves of the percussion library whose power hand is pieceName, in the
    // meter ("4/4"), tagged swing or straight; ordered by intensity ascending.
    virtual std::vector<Row> percussionGrooves(const std::string& pieceName, const std::string& meter, bool swing) = 0;
    virtual std::string expandPath(const std::string& path) { return path; }
    // None when the file cannot be read.
    virtual std::unique_ptr<MidiLoop> readMidiLoop(const std::string& path) = 0;
    // Encoded percussion velocities (articulation x 21 + step) back to velocities.
    virtual void decodeLoopVelocities(MidiLoop& loop) = 0;
};

class PercussionVariations
{
public:
    static constexpr int32_t kPercussionPieces = 3;
    static constexpr double kAmountStep = 0.001;   // one variation per step of amount
    static constexpr const char* kNoneLabel = "None";
    static constexpr const char* kCustomLabel = "Custom";

    struct Record
    {
        std::string path;
        float intensity = 0.f;
        int32_t percussion = 0;
        int32_t numerator = 4;
        int32_t denominator = 4;
        float barLength = 0.f;   // beats; 0 when the file has the block's own meter
        const MidiDrumContainer* block = nullptr;   // not owned
    };

    // What the panel is told while an amount is applied.
    struct PanelHooks
    {
        std::function<void()> lowerEndPassed;
        std::function<void()> upperEndReached;
    };

    explicit PercussionVariations(PercussionSource& source) : source(source) {}

    // The kit-piece name the groove database gives percussion piece p.
    static const char* pieceName(int32_t percussion);
    // Fragments that mark the default variation of percussion piece p.
    static const std::vector<std::string>& defaultFragments(int32_t percussion);

    bool buildPercussionVariations(const MidiDrumContainer& block, int32_t percussion);
    // 1-based position of the last default variation in the list, -1 when none.
    int32_t defaultPercussionVariation(int32_t percussion) const;
    // The shown name of entry index (index == size: the last entry, unadapted).
    std::string accentPatternNameForMeter(int32_t index) const;
    // Applies the amount to the block's percussion slot; overshoot (in 0.001
    // steps) is set when the amount lies beyond the list's ends.
    bool changePercussionVariation(double amount, int32_t percussion, MidiDrumContainer& block, int32_t& overshoot);

    const std::vector<Record>& list() const { return records; }
    // The panel's percussion variation text after the last change.
    const std::string& label() const { return shownLabel; }
    void setPanelHooks(PanelHooks hooks) { panel = std::move(hooks); }

    static std::string baseName(const std::string& path);

private:
    void applyEntry(MidiLoop& loop, const Record& entry, const MidiDrumContainer& block);

    // What the list was built for. An amount dragged on one block reuses it;
    // a block's new groove, or a new block at a freed block's address, does
    // not (the groove's path decides its feel in the database).
    struct ListKey
    {
        const MidiDrumContainer* block = nullptr;
        const MidiLoop* groove = nullptr;
        std::string groovePath;
        int32_t percussion = -1;
        int32_t numerator = 0;
        int32_t denominator = 0;
        bool operator==(const ListKey&) const = default;
    };

    PercussionSource& source;
    std::vector<Record> records;
    ListKey builtFor;
    std::string shownLabel;
    PanelHooks panel;
};
