// The kit picture built from the kit's layout text "KitLayout" in its
// "GraphicsV2" folder: one drum pad per position line, with the keys
// Velocity, PropCoords, SignCoords, versioncolor and HihatSliderCoords; the
// grid used when a kit has none; and the dump that writes the screen back
// as a layout text.
//
// A position line: name x y duration buttonX buttonY [AnimOnTop]
// [SelectionOnTop] [ShowAllAnimations]. The third number is the hit
// animation's base period in milliseconds (the grid and the editor's extra
// pad use 500).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CPoint.h"

namespace VSTGUI {
class CBitmap;
class CFrame;
class CViewContainer;
}
class CDrumPad;
class PadListener;
class ReaderContext;
class SkinImageSource;

// One kit position as the picture needs it: its name and, per articulation
// (the position's pads in order), the name its region images carry (the pad's
// alias, else its name).
struct KitLayoutPosition
{
    std::string name;
    std::vector<std::string> articulations;
    bool extraPercussion = false;   // the grid leaves these out
};

// What reads a kit layout text line by line (the editor).
class KitLayoutParser
{
public:
    // One entry, the cursor after its keyword: 1 taken, 0 after an error
    // report (reading goes on with the next line either way).
    virtual int readKitLayoutEntry(ReaderContext& ctx) = 0;

protected:
    ~KitLayoutParser() = default;
};

class KitLayout : public KitLayoutParser
{
public:
    static constexpr const char* kFileName = "KitLayout";
    static constexpr const char* kImageFolder = "GraphicsV2";
    static constexpr const char* kPropertiesButtonImage = "drum_option.png";
    static constexpr const char* kPropertiesTooltip = "Open/close Instrument Properties";
    // Where the grid starts and how far apart its pads stand (pixels).
    static constexpr int kGridLeft = 0;
    static constexpr int kGridTop = 100;
    static constexpr int kGridStep = 150;
    // The text comes from the kit folder: coordinates are kept within the
    // sides an editor window can have (pixels), periods within a minute (ms).
    static constexpr int kMaxCoordinate = 32767;
    static constexpr int kMaxDuration = 60000;
    // The animation period the grid gives its pads (ms).
    static constexpr int32_t kGridDuration = 500;
    // The pictures also come from the kit folder, which no signature covers:
    // all of one kit's pictures together hold at most kMaxKitPixels pixels
    // (the default kit's hold 2.2 million), a position has at most
    // kMaxFramesPerPosition animation pictures of each kind and strip frames
    // in one picture, and no picture is wider than its pad or taller than
    // that many frames of it. The pad's own size (its "-hilite" picture) is
    // at most the kit page's.
    static constexpr uint64_t kMaxKitPixels = uint64_t(1) << 25;
    static constexpr int kMaxFramesPerPosition = 32;

    struct Setup
    {
        std::string kitFolder;                    // empty: the instrument has no kit folder
        std::string defaultImageFolder;           // the grid's pictures without a kit folder
        std::vector<KitLayoutPosition> positions; // in the kit's position order
        bool conveniences = false;                // the "Conveniences" setting
        VSTGUI::CViewContainer* kitPage = nullptr;
        VSTGUI::CFrame* frame = nullptr;
        PadListener* listener = nullptr;
        SkinImageSource* images = nullptr;        // the editor's image source
        int frameWidth = 0;                       // pixels, for the grid's rows
    };

    explicit KitLayout(Setup setup);
    ~KitLayout();
    KitLayout(const KitLayout&) = delete;
    KitLayout& operator=(const KitLayout&) = delete;

    // Reads the kit's layout text; without one, lays out the grid when
    // Conveniences is on, and logs "No KitLayout available" when that is off
    // or placed nothing. Answers the number of pads built.
    int load();
    // Reads a layout text given in memory (named name in error reports).
    int readText(std::string_view text, std::string name);
    int readKitLayoutEntry(ReaderContext& ctx) override;
    int layoutDefaultKitGrid();
    // Writes folder/KitLayout: one position line per pad, beside the old file
    // and renamed over it; false (nothing reported) when it cannot be
    // written, the old file kept.
    bool writeKitLayoutDump(const std::string& folder) const;

    // The pads by position index (empty slots are null); the kit page owns them.
    const std::vector<CDrumPad*>& pads() const { return padList; }
    CDrumPad* pad(const std::string& position) const;
    int padCount() const;
    const VSTGUI::CColor& versionColour() const { return versionColor; }
    const VSTGUI::CPoint& hihatSliderPos() const { return hihatSlider; }
    std::string imageFolder() const;

private:
    int positionIndex(const std::string& name) const;
    // The pad of the position named by the next word, or null after reporting it.
    CDrumPad* padFor(ReaderContext& ctx, int& index);
    int readPosition(ReaderContext& ctx);
    // The picture, or an empty one (with a log line) when it is missing,
    // wider than maxWidth, taller than maxHeight or beyond the kit's budget.
    VSTGUI::CBitmap* load(const std::string& folder, const std::string& name, int64_t maxWidth, int64_t maxHeight);
    // The page's size, the bound of a pad's own picture.
    VSTGUI::CPoint pageSize() const;

    Setup setup;
    std::vector<CDrumPad*> padList;
    std::vector<int32_t> durations;   // per pad, for the dump
    VSTGUI::CColor versionColor = VSTGUI::MakeCColor(180, 180, 180, 255);
    VSTGUI::CPoint hihatSlider;
    uint64_t pixelsTaken = 0;   // of the pictures loaded so far
    bool overBudgetReported = false;
};
