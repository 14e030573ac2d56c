/*
 * Turns a kit's list of pieces into places on a fixed stage: names are read for kind, zone and
 * diameter, and each piece gets an anchor and radius that clear what already stands. planKit
 * classifies the pieces, then places them kind by kind, drums before cymbals, so earlier ones
 * claim room and later ones fit around them. Its steps share one growing list of placed pieces.
 * What finds no room waits in a queue, is tried at side places and then on a grid, and is reported
 * by its position's name if that fails too. The result is sorted back to front for drawing.
 */
#include "tools/defaultkit/KitArtPlan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kitart {

namespace {

std::string lower(const std::string& text)
{
    std::string out = text;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes beyond ASCII.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Plain, case-sensitive substring match: the callers pass text through lower() first and give the
// word in lower case. A word also matches inside a longer one, so the order of the tests in the
// classifiers matters.
bool has(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// A place the planner may put a piece: its anchor and the largest radius that
// fits there (px, window coordinates).
struct Site
{
    double x, y, maxRadius;
};

// The stage's fixed places, in window coordinates. The riser's floor line is
// at kFloor; stands and pedals meet it there.
constexpr double kFloor = 436;

constexpr Site kKickSite {452, 0, 94};   // y follows from the radius: the drum stands on the floor
constexpr Site kSnareSite {262, 322, 60};
constexpr Site kHiHatSite {122, 252, 58};

// Cymbal sites: left high, right high, right middle (over the floor tom),
// centre top, far left, right of centre top, between the toms and the ride.
constexpr Site kCymbalSites[] = {
    {282, 140, 72}, {798, 110, 96}, {662, 198, 84}, {452, 100, 50},
    {118, 118, 64}, {604, 94, 62}, {540, 156, 50},
};
// Each enumerator is used as an index into kCymbalSites and into the taken flags, so the two lists
// must keep the same order and length.
enum CymbalSite { kLeftHigh, kRightHigh, kRightMid, kCentreTop, kFarLeft, kRightTop, kInner };

// Small places at the sides for percussion and for pieces their kind has no
// more room for: right of the floor tom, the far right, the far left, the
// corners at the top.
constexpr Site kPercussionSites[] = {
    {778, 302, 30}, {842, 384, 30}, {742, 396, 28}, {848, 276, 26}, {44, 338, 28},
    {44, 412, 26}, {196, 414, 24}, {40, 214, 26}, {860, 196, 24}, {372, 410, 22},
};

// An upright box in window coordinates with y growing downwards, so top is the smaller number. A
// piece's tilt does not enlarge it.
struct Footprint
{
    double left, top, right, bottom;
    // Strict comparisons: boxes that share just an edge do not meet, so pieces may stand flush
    // against each other.
    bool meets(const Footprint& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// The part of a piece that others must not cover (its drum or cymbal, no stand).
Footprint footprint(const PlacedPiece& p)
{
    const double r = p.radius;
    switch (p.kind) {
    case PieceKind::Kick:
        return {p.x - r, p.y - r, p.x + r, p.y + r};
    case PieceKind::Snare:
    case PieceKind::RackTom:
    case PieceKind::FloorTom:
        // The anchor is the middle of the head, so the box reaches half a radius above it and
        // further below for the shell. A snare of radius 60 at y 322 covers y 292 to 418; a floor
        // tom of radius 50 at y 296 covers 271 to 406.
        return {p.x - r, p.y - r * 0.5, p.x + r, p.y + r * (p.kind == PieceKind::FloorTom ? 2.2 : 1.6)};
    case PieceKind::HiHat:
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    case PieceKind::China:
        // Cymbals are seen nearly edge on, so the box is wide and flat: a radius of 84 at y 198
        // covers just y 160.2 to 235.8, which leaves room for a drum underneath.
        return {p.x - r, p.y - r * 0.45, p.x + r, p.y + r * 0.45};
    default:
        return {p.x - r, p.y - r, p.x + r, p.y + r};
    }
}

// The diameter comes from the drum's name, or from a usual size for the kind when the name gives
// none, and half of it is scaled to pixels. The place's maxRadius then caps the result.
double radiusFor(PieceKind kind, const std::string& drum, double maxRadius)
{
    double inches = inchesInName(drum);
    if (inches <= 0) {
        switch (kind) {
        case PieceKind::Kick: inches = 22; break;
        case PieceKind::Snare: inches = 14; break;
        case PieceKind::HiHat: inches = 14; break;
        case PieceKind::RackTom: inches = 12; break;
        case PieceKind::FloorTom: inches = 16; break;
        case PieceKind::Crash: inches = 16; break;
        case PieceKind::Ride: inches = 20; break;
        case PieceKind::Splash: inches = 10; break;
        case PieceKind::China: inches = 18; break;
        default: inches = 7; break;
        }
    }
    const double minimum = kind == PieceKind::Kick ? 60 : kind == PieceKind::Splash ? 30 : 20;
    // std::clamp needs minimum <= maxRadius, otherwise its behaviour is undefined. The tightest
    // caps passed in are 64 for a kick against 60, 50 for a splash against 30, and 44 for a rack
    // tom against 20; keep that order when changing a site.
    return std::clamp(inches * kPixelsPerInch / 2, minimum, maxRadius);
}

// Drawing order, back to front: the kick first (the toms stand on it), then
// drums, the hi-hat, percussion, cymbals.
int layer(PieceKind kind)
{
    // Rack toms may overlap the kick, floor toms and the snare, so their order shows: a rack tom
    // covers the kick and a floor tom, and the snare covers the rack tom.
    switch (kind) {
    case PieceKind::Kick: return 0;
    case PieceKind::FloorTom: return 1;
    case PieceKind::RackTom: return 2;
    case PieceKind::Snare: return 3;
    case PieceKind::HiHat: return 4;
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    case PieceKind::China: return 6;
    default: return 5;
    }
}

}  // namespace

double inchesInName(const std::string& name)
{
    // The last number of the name, when it is a plausible diameter.
    double found = 0;
    // i advances inside the body: past a whole run of digits at once, or by one character
    // otherwise. The run starts on a digit, so end always moves beyond i and the loop finishes.
    for (size_t i = 0; i < name.size();) {
        if (std::isdigit(static_cast<unsigned char>(name[i]))) {
            size_t end = i;
            while (end < name.size() && (std::isdigit(static_cast<unsigned char>(name[end])) || name[end] == '.'))
                ++end;
            const double value = std::strtod(name.substr(i, end - i).c_str(), nullptr);
            // Each number replaces the one before, even with 0, so the last one decides: "Crash
            // 16" gives 16, while "Crash 16 v2" gives 0 and radiusFor falls back on the kind's
            // usual size. Both 6 and 28 count as plausible.
            found = value >= 6 && value <= 28 ? value : 0;
            i = end;
        } else {
            ++i;
        }
    }
    return found;
}

PieceKind classifyPiece(const std::string& position, const std::string& drum)
{
    // The position's name decides; its drum's name when the position's says nothing.
    for (const std::string& text : {lower(position), lower(drum)}) {
        // Tested before the cymbals, because "cowbell" also contains "bell", which further down
        // means a crash.
        if (has(text, "cowbell") || has(text, "cow bell"))
            return PieceKind::Cowbell;
        if (has(text, "hat") || text == "hh")
            return PieceKind::HiHat;
        if (has(text, "kick") || has(text, "bass drum") || has(text, "bassdrum") || text == "bd")
            return PieceKind::Kick;
        if (has(text, "snare") || text == "sd")
            return PieceKind::Snare;
        // Must come before the "tom" test, or "floor tom" would be taken for a rack tom.
        if (has(text, "floor"))
            return PieceKind::FloorTom;
        if (has(text, "tom"))
            return PieceKind::RackTom;
        if (has(text, "china"))
            return PieceKind::China;
        if (has(text, "splash"))
            return PieceKind::Splash;
        // Comes before the crash test, so "crash ride" is a ride, and so is "ride bell" although
        // "bell" alone makes a crash.
        if (has(text, "ride"))
            return PieceKind::Ride;
        if (has(text, "crash") || has(text, "cymbal") || has(text, "stack") || has(text, "bell"))
            return PieceKind::Crash;
        if (has(text, "clap"))
            return PieceKind::Clap;
        if (has(text, "tamb"))
            return PieceKind::Tambourine;
        if (has(text, "block") || has(text, "clave"))
            return PieceKind::WoodBlock;
    }
    return PieceKind::Percussion;
}

Zone classifyZone(PieceKind kind, const std::string& articulation, const std::string& regionName)
{
    // The space keeps the end of one name and the start of the other from forming a word together.
    // Either name can settle the zone, and the order of the tests decides when they disagree.
    const std::string text = lower(articulation) + " " + lower(regionName);
    switch (kind) {
    case PieceKind::Snare:
    case PieceKind::RackTom:
    case PieceKind::FloorTom:
        // These words come before the plain "rim" test because "rim click" contains it. A cross
        // stick exists for the snare alone; on toms the same words give the rim.
        if (has(text, "side") || has(text, "cross") || has(text, "rim click") || has(text, "rimclick"))
            return kind == PieceKind::Snare ? Zone::CrossStick : Zone::Rim;
        if (has(text, "rim"))
            return Zone::Rim;
        return Zone::Head;
    case PieceKind::HiHat:
        if (has(text, "pedal") || has(text, "foot") || has(text, "chick"))
            return Zone::Pedal;
        // Has to precede the "open" test: "half open" contains both words and would otherwise land
        // in the open zone.
        if (has(text, "half") || has(text, "semi"))
            return Zone::HalfOpen;
        if (has(text, "open"))
            return Zone::Open;
        return Zone::Closed;
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    case PieceKind::China:
        if (has(text, "bell") || has(text, "cup"))
            return Zone::Bell;
        // A ride's "crash" articulation is played on its edge. On the other cymbals that word says
        // nothing about the zone, so they fall through to the bow.
        if (has(text, "edge") || (kind == PieceKind::Ride && has(text, "crash")))
            return Zone::Edge;
        return Zone::Bow;
    default:
        return Zone::Whole;
    }
}

// Gives each zone to the first articulation that classifies to it; later ones for the same zone
// get no entry. With articulations "Center", "Rim" and "Edge" on a tom, the head belongs to 0 and
// the rim to 1, while "Edge" is a head too and is passed over.
std::vector<ZoneOwner> zoneOwners(const KitPiece& piece, PieceKind kind)
{
    std::vector<ZoneOwner> owners;
    for (size_t i = 0; i < piece.articulations.size(); ++i) {
        const Zone zone = classifyZone(kind, piece.articulations[i].name, piece.articulations[i].regionName);
        const bool taken =
            std::any_of(owners.begin(), owners.end(), [zone](const ZoneOwner& o) { return o.zone == zone; });
        if (!taken)
            owners.push_back({zone, int(i)});
    }
    return owners;
}

std::vector<PlacedPiece> planKit(const std::vector<KitPiece>& pieces, std::vector<std::string>* leftOut)
{
    // Runs parallel to pieces: kinds[i] belongs to pieces[i], and the indices used below address
    // both.
    std::vector<PieceKind> kinds;
    for (const KitPiece& p : pieces)
        kinds.push_back(classifyPiece(p.position, p.drum));
    auto indicesOf = [&](PieceKind kind) {
        std::vector<int> out;
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == kind)
                out.push_back(int(i));
        return out;
    };

    std::vector<PlacedPiece> placed;
    std::vector<bool> cymbalTaken(std::size(kCymbalSites), false);
    std::vector<bool> percussionTaken(std::size(kPercussionSites), false);
    // Answers for the list as it stands now, so a piece has to be pushed right after it passes;
    // otherwise the next candidate could be given the same room.
    auto free = [&](const PlacedPiece& candidate) {
        const Footprint box = footprint(candidate);
        if (box.left < 2 || box.right > kWindowWidth - 2 || box.top < kStageTop + 2)
            return false;
        for (const PlacedPiece& other : placed) {
            // Rack toms stand on the kick and may hang over the snare and a
            // floor tom, as on a crowded kit.
            auto overlaps = [](PieceKind a, PieceKind b) {
                return a == PieceKind::RackTom
                    && (b == PieceKind::Kick || b == PieceKind::Snare || b == PieceKind::FloorTom);
            };
            // The exemption is checked both ways round, so it does not depend on which of the two
            // was placed first. Small pieces never get it: a spare tom set aside must not land on
            // the kick.
            const bool mounted = !candidate.small && !other.small
                && (overlaps(candidate.kind, other.kind) || overlaps(other.kind, candidate.kind));
            if (!mounted && box.meets(footprint(other)))
                return false;
        }
        return true;
    };
    // A piece its kind has no room for goes to the first free side place,
    // drawn small, once every piece with a place of its own stands.
    std::vector<int> deferred;
    auto placeAside = [&](int index) { deferred.push_back(index); };
    // Tries the side places in order and takes the first that is untaken and clear. The radius is
    // the place's own, so a diameter in the drum's name has no effect here.
    auto putAside = [&](int index) {
        for (size_t s = 0; s < std::size(kPercussionSites); ++s) {
            if (percussionTaken[s])
                continue;
            const Site& site = kPercussionSites[s];
            PlacedPiece p;
            p.index = index;
            p.kind = kinds[size_t(index)];
            // Percussion kinds are at home in these places and are not marked small; a drum or
            // cymbal that ended up here is.
            p.small = !(p.kind == PieceKind::Cowbell || p.kind == PieceKind::Clap || p.kind == PieceKind::Tambourine
                        || p.kind == PieceKind::WoodBlock || p.kind == PieceKind::Percussion);
            p.x = site.x;
            p.y = site.y;
            p.radius = site.maxRadius;
            p.floor = kFloor;
            // The place stays untaken when this piece does not fit, since a later one with a
            // flatter footprint, such as a cymbal, still might.
            if (!free(p))
                continue;
            percussionTaken[s] = true;
            placed.push_back(p);
            return;
        }
        // Then any free place of a grid over the stage, the outermost first.
        std::vector<Site> grid;
        for (double y = 92; y <= 420; y += 46)
            for (double x = 40; x <= 860; x += 52)
                grid.push_back({x, y, 24});
        // Largest distance from (450, 300) first, with height counting half: (40, 92) scores 410 +
        // 104 = 514 and comes before (820, 92) with 370 + 104 = 474. This keeps spare pieces away
        // from the middle for as long as possible.
        std::stable_sort(grid.begin(), grid.end(), [](const Site& a, const Site& b) {
            return std::abs(a.x - 450) + 0.5 * std::abs(a.y - 300) > std::abs(b.x - 450) + 0.5 * std::abs(b.y - 300);
        });
        for (const Site& site : grid) {
            PlacedPiece p;
            p.index = index;
            p.kind = kinds[size_t(index)];
            p.small = true;
            p.x = site.x;
            p.y = site.y;
            p.radius = site.maxRadius;
            p.floor = kFloor;
            if (free(p)) {
                placed.push_back(p);
                return;
            }
        }
        // The piece is then absent from the result, so the returned list can be shorter than
        // pieces.
        if (leftOut)
            leftOut->push_back(pieces[size_t(index)].position);
    };
    auto put = [&](int index, double x, double y, double radius, double angle) {
        PlacedPiece p;
        p.index = index;
        p.kind = kinds[size_t(index)];
        p.x = x;
        p.y = y;
        p.radius = radius;
        p.angle = angle;
        p.floor = kFloor;
        if (free(p))
            placed.push_back(p);
        else
            placeAside(index);
    };

    // One kick in the middle, a pair side by side.
    const std::vector<int> kicks = indicesOf(PieceKind::Kick);
    for (size_t k = 0; k < kicks.size(); ++k) {
        if (k > 1) {
            placeAside(kicks[k]);
            continue;
        }
        const bool pair = kicks.size() > 1;
        const double r = radiusFor(PieceKind::Kick, pieces[size_t(kicks[k])].drum, pair ? 64 : kKickSite.maxRadius);
        // The centre sits one radius and 3 px above the floor line: radius 94 gives y 339 and a
        // lower edge at 433. A pair stands at x 386 and 518; with the cap of 64 their edges are at
        // 450 and 454, so they do not meet.
        put(kicks[k], pair ? kKickSite.x + (k == 0 ? -66 : 66) : kKickSite.x, kFloor - r - 3, r, 0);
    }
    const std::vector<int> snares = indicesOf(PieceKind::Snare);
    for (size_t k = 0; k < snares.size(); ++k) {
        if (k > 0) {
            placeAside(snares[k]);
            continue;
        }
        put(snares[k], kSnareSite.x, kSnareSite.y,
            radiusFor(PieceKind::Snare, pieces[size_t(snares[k])].drum, kSnareSite.maxRadius), 0);
    }
    const std::vector<int> hats = indicesOf(PieceKind::HiHat);
    for (size_t k = 0; k < hats.size(); ++k) {
        if (k > 0) {
            placeAside(hats[k]);
            continue;
        }
        put(hats[k], kHiHatSite.x, kHiHatSite.y,
            radiusFor(PieceKind::HiHat, pieces[size_t(hats[k])].drum, kHiHatSite.maxRadius), 0);
    }

    // Rack toms in an arc over the kick, tilted towards the middle.
    struct TomSlot
    {
        double x, y, angle;
    };
    // Indexed by the number of rack toms, up to four; the empty first entry serves a kit without
    // any.
    static const std::vector<TomSlot> kTomArcs[] = {
        {},
        {{452, 222, 0}},
        {{392, 226, 0.16}, {512, 222, -0.16}},
        {{350, 232, 0.18}, {452, 210, 0}, {554, 232, -0.18}},
        {{322, 238, 0.2}, {412, 212, 0.07}, {502, 212, -0.07}, {592, 238, -0.2}},
    };
    const std::vector<int> toms = indicesOf(PieceKind::RackTom);
    const std::vector<TomSlot>& arc = kTomArcs[std::min<size_t>(toms.size(), 4)];
    for (size_t k = 0; k < toms.size(); ++k) {
        if (k >= arc.size()) {
            placeAside(toms[k]);
            continue;
        }
        // The caps follow the spacing of the arc so that neighbours stay apart: four toms stand 90
        // px apart and are at most 88 wide, three stand 102 apart and are at most 100 wide, two
        // stand 120 apart and are at most 112 wide.
        const double maxRadius = toms.size() >= 4 ? 44 : toms.size() == 3 ? 50 : 56;
        put(toms[k], arc[k].x, arc[k].y, radiusFor(PieceKind::RackTom, pieces[size_t(toms[k])].drum, maxRadius),
            arc[k].angle);
    }
    const std::vector<int> floors = indicesOf(PieceKind::FloorTom);
    // The first row is for a single floor tom and its second slot is never read; the second row is
    // for two or more. There the centres are 116 px apart and the cap of 54 keeps each within 108.
    static const TomSlot kFloorSlots[2][2] = {{{656, 296, 0}, {}}, {{658, 302, 0}, {774, 326, 0}}};
    for (size_t k = 0; k < floors.size(); ++k) {
        if (k >= 2) {
            placeAside(floors[k]);
            continue;
        }
        const TomSlot& slot = kFloorSlots[floors.size() >= 2 ? 1 : 0][k];
        put(floors[k], slot.x, slot.y,
            radiusFor(PieceKind::FloorTom, pieces[size_t(floors[k])].drum, floors.size() >= 2 ? 54 : 66), 0);
    }

    // Cymbals: each kind has the sites it prefers, in order; rides choose first.
    auto placeCymbals = [&](PieceKind kind, std::initializer_list<CymbalSite> preference) {
        for (int index : indicesOf(kind)) {
            bool done = false;
            for (CymbalSite s : preference) {
                if (cymbalTaken[size_t(s)])
                    continue;
                const Site& site = kCymbalSites[s];
                PlacedPiece p;
                p.index = index;
                p.kind = kind;
                p.x = site.x;
                p.y = site.y;
                // Worked out anew for each site, because the cap differs: the same cymbal may be
                // drawn smaller at a tighter place.
                p.radius = radiusFor(kind, pieces[size_t(index)].drum, site.maxRadius);
                // Cymbals lean a little towards the middle of the kit.
                p.angle = site.x < 440 ? 0.07 : site.x > 470 ? -0.07 : 0;
                p.floor = kFloor;
                if (!free(p))
                    continue;
                cymbalTaken[size_t(s)] = true;
                placed.push_back(p);
                done = true;
                break;
            }
            if (!done)
                placeAside(index);
        }
    };
    placeCymbals(PieceKind::Ride, {kRightMid, kRightHigh, kRightTop, kLeftHigh, kFarLeft});
    placeCymbals(PieceKind::Crash, {kLeftHigh, kRightHigh, kRightTop, kFarLeft, kRightMid, kInner, kCentreTop});
    placeCymbals(PieceKind::China, {kRightHigh, kFarLeft, kRightTop, kLeftHigh, kRightMid, kInner});
    placeCymbals(PieceKind::Splash, {kCentreTop, kInner, kRightTop, kFarLeft, kRightHigh, kLeftHigh});
    for (PieceKind kind : {PieceKind::Cowbell, PieceKind::Clap, PieceKind::Tambourine, PieceKind::WoodBlock,
                           PieceKind::Percussion})
        for (int index : indicesOf(kind))
            placeAside(index);
    // Runs last so that side places are judged against the finished main kit. The queue keeps the
    // order of deferral, so spare drums and cymbals choose before percussion.
    for (int index : deferred)
        putAside(index);

    // The sort is stable, so pieces of one layer keep the order they were placed in. Positions in
    // the result no longer follow pieces; use a placed piece's index to find its source.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedPiece& a, const PlacedPiece& b) { return layer(a.kind) < layer(b.kind); });
    return placed;
}

}  // namespace kitart
