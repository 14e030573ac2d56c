// Where each piece of a kit stands in the kit picture: what kind of drum a
// kit position is (from its own and its drum's names), which part of the drum
// each articulation is played on, and a stage place for every piece, arranged
// as a drummer sets a kit up (hi-hat left, floor tom right), seen from the
// front and a little above.
#pragma once

#include <string>
#include <vector>

namespace kitart {

inline constexpr double kPi = 3.14159265358979323846;

enum class PieceKind {
    Kick,
    Snare,
    HiHat,
    RackTom,
    FloorTom,
    Crash,
    Ride,
    Splash,
    China,
    Cowbell,
    Clap,
    Tambourine,
    WoodBlock,
    Percussion,   // anything else: drawn as a practice pad
};

// The part of a piece that an articulation is played on. Zones of one piece
// never overlap: each takes its share of the piece's picture.
enum class Zone {
    Whole,        // the whole piece (one-articulation pieces, percussion)
    Head,         // a drum's batter head
    Rim,          // a drum's hoop
    CrossStick,   // the stick lying across the snare
    Bow,          // a cymbal's bow
    Bell,         // a cymbal's bell
    Edge,         // a cymbal's outer edge
    Closed,       // the hi-hat's top cymbal
    HalfOpen,     // the hi-hat's top cymbal edge
    Open,         // the hi-hat's bottom cymbal, seen through the gap
    Pedal,        // the hi-hat's foot pedal
};

// One articulation of a position: its name (which tells the zone) and the
// name its region picture carries (the pad's alias, else its name).
struct PieceArticulation
{
    std::string name;
    std::string regionName;
};

// One kit position as the picture needs it.
struct KitPiece
{
    std::string position;   // the position's name: the stem of its picture files
    std::string drum;       // the name of the drum it plays (sizes like "Crash 16" come from it)
    std::vector<PieceArticulation> articulations;
};

PieceKind classifyPiece(const std::string& position, const std::string& drum);
Zone classifyZone(PieceKind kind, const std::string& articulation, const std::string& regionName);
// Which articulation (index into the piece's list) takes each zone: the first
// one whose name says it; the others play through the zone's first owner.
struct ZoneOwner
{
    Zone zone;
    int articulation;
};
std::vector<ZoneOwner> zoneOwners(const KitPiece& piece, PieceKind kind);

// A piece placed on the stage, in the coordinates of the kit page (the
// editor's drums page, whose top lies 25 pixels below the window's).
struct PlacedPiece
{
    int index = -1;          // into the kit's pieces
    PieceKind kind = PieceKind::Percussion;
    double x = 0, y = 0;     // the piece's anchor: a head's or cymbal's centre (px)
    double radius = 0;       // a head's or cymbal's radius (px)
    double angle = 0;        // rotation of the piece about its anchor (radians, clockwise)
    double floor = 0;        // where its stand meets the riser (page y, px)
    bool small = false;      // placed on a percussion site, drawn smaller
};

// Kit page geometry: the window is 900 x 660; the drums page starts 25 px
// down; the song area covers the window from y = 468.
inline constexpr int kPageTop = 25;         // px, window y of the page's top
inline constexpr int kWindowWidth = 900;    // px
inline constexpr int kWindowHeight = 660;   // px
inline constexpr int kStageTop = 45;        // px, window y below the page tabs
inline constexpr int kStageBottom = 468;    // px, window y of the song area's top
inline constexpr double kPixelsPerInch = 8.0;

// Places every piece it can; pieces left without room are left out (and
// named in *leftOut). The order of the result is the drawing order, back to
// front.
std::vector<PlacedPiece> planKit(const std::vector<KitPiece>& pieces, std::vector<std::string>* leftOut = nullptr);

// The diameter a drum's name gives in inches ("Ride 20" → 20), else 0.
double inchesInName(const std::string& name);

}  // namespace kitart
