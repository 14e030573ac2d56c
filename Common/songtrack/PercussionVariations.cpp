/*
 * Offers a block's percussion pad a list of alternative grooves and steps through it with an
 * amount control. The list is queried from the source by piece, meter and feel, and kept in
 * records until the block, its groove, path, piece or meter changes. A change first makes sure of
 * that list, then finds a starting place in it, adds the control's steps, and loads the chosen
 * file into the pad's slot before the block's loop is rebuilt. Records borrowed from another meter
 * carry a bar length, which tells applyEntry to fit the file to the block's bar.
 */
#include "songtrack/PercussionVariations.h"

#include <cmath>
#include <cstdlib>

#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "midi/DrumBlockAmounts.h"
#include "midi/DrumBlockPercussion.h"
#include "midi/LoopContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"

namespace {

bool contains(const std::string& text, const char* fragment)
{
    return text.find(fragment) != std::string::npos;
}

std::string meterText(int numerator, int denominator)
{
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

// The rhythmic grid estimate counts a loop as swung when its grid is a
// triplet value (a multiple of 1/12 beat that no 32nd grid reaches).
bool movesInTriplets(const MidiLoop& loop)
{
    // A grid of 1/3 beat gives 4 twelfths but 2.67 thirty-seconds, so it is a triplet; 1/4 beat
    // gives 3 and 2 and counts as straight. The tolerance absorbs rounding in the division.
    const double grid = loop.detectGrid(0, 127, -1, 0.6);
    const double twelfths = grid * 12.0;
    const double thirtySeconds = grid * 8.0;
    return std::fabs(twelfths - std::round(twelfths)) < 1e-6 && std::fabs(thirtySeconds - std::round(thirtySeconds)) > 1e-6;
}

int drumInstrumentCount(MidiDrumContainerListener& listener)
{
    // Percussion pieces are numbered after the drums, so this count is also the instrument index
    // of the first of them.
    return listener.instrumentCount() - listener.percussionLoopCount();
}

}  // namespace

const char* PercussionVariations::pieceName(int32_t percussion)
{
    static const char* const names[kPercussionPieces] = {"One Shot Pad", "Shaker Pad", "Tambourine Pad"};
    return percussion >= 0 && percussion < kPercussionPieces ? names[percussion] : "";
}

const std::vector<std::string>& PercussionVariations::defaultFragments(int32_t percussion)
{
    // "#" stands for "/" in the meter folders; "8th_acc_4" is how that file is named.
    static const std::vector<std::string> fragments[kPercussionPieces] = {
        {"STRAIGHT_4#4/Only_Acc_2_4.mid", "SWING_4#4/Only_Acc_2_4.mid", "STRAIGHT_6#8/Only_Acc_1_4.mid",
         "SWING_6#8/Only_Acc_1_4.mid", "STRAIGHT_3#4/4th.mid", "SWING_3#4/4th.mid"},
        {"STRAIGHT_4#4/8th_Acc_2_4.mid", "SWING_4#4/16th_Acc_2_4.mid", "STRAIGHT_6#8/16th_Acc_4.mid",
         "SWING_6#8/16th_Acc_4.mid", "STRAIGHT_3#4/8th_Acc_3.mid", "SWING_3#4/8th_Acc_3.mid"},
        {"STRAIGHT_4#4/8th_Acc_2_4.mid", "STRAIGHT_3#4/Only_Acc_3.mid", "SWING_3#4/Only_Acc_3.mid",
         "SWING_4#4/Only_Acc_2_4.mid", "STRAIGHT_6#8/8th_acc_4.mid", "SWING_6#8/Only_Acc_4.mid"},
    };
    // A static empty list, because the method returns a reference that must outlive the call.
    static const std::vector<std::string> none;
    return percussion >= 0 && percussion < kPercussionPieces ? fragments[percussion] : none;
}

std::string PercussionVariations::baseName(const std::string& path)
{
    // Accepts both kinds of slash and cuts only at the last dot: "a/b/8th.x.mid" gives "8th.x".
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool PercussionVariations::buildPercussionVariations(const MidiDrumContainer& block, int32_t percussion)
{
    const DrumBlockPercussion& pads = percussionOf(block);
    const MidiLoop* groove = pads.getGrooveLoop();
    if (!groove) {
        logDebug("Percussion variations: the block has no groove\n");
        return false;
    }
    const int numerator = groove->numerator;
    const int denominator = groove->denominator;
    ListKey key{&block, groove, pads.placement().browserPathParts.join('/'), percussion, numerator, denominator};
    // An unchanged key reuses the list and spares the queries. An empty list never counts as
    // built, so a search that found nothing is tried again at the next call.
    if (!records.empty() && key == builtFor)
        return true;
    records.clear();
    builtFor = std::move(key);

    // The destructor closes the query session on every way out of the method, including the return
    // without records.
    struct Queries
    {
        PercussionSource& source;
        explicit Queries(PercussionSource& s) : source(s) { source.beginQueries(); }
        ~Queries() { source.endQueries(); }
    } queries(source);
    bool swing = false;
    // The source's own verdict on the feel comes first; the groove's hits are analysed only when
    // it has none.
    switch (source.grooveFeel(pads.placement())) {
    case PercussionSource::kFeelSwing: swing = true; break;
    case PercussionSource::kFeelStraight: swing = false; break;
    default: swing = movesInTriplets(*groove); break;
    }

    const std::string piece = pieceName(percussion);
    std::vector<PercussionSource::Row> rows = source.percussionGrooves(piece, meterText(numerator, denominator), swing);
    float barLength = 0.f;
    if (rows.empty()) {
        // Without files for the meter, 12/8 borrows from 6/8 and all others from 4/4. The bar
        // length in beats then marks the records as borrowed: 5/4 gives 5, 7/8 gives 3.5. It stays
        // 0 for files of the right meter.
        const bool compound = numerator == 12 && denominator == 8;
        rows = source.percussionGrooves(piece, compound ? "6/8" : "4/4", swing);
        barLength = float(numerator * 4.0 / denominator);
    }
    for (const PercussionSource::Row& row : rows) {
        std::string path = row.folder;
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += row.file;
        // The fallback files may accent beats the block's meter does not have.
        if (numerator == 2 && denominator == 4 && (contains(path, "Acc_4") || contains(path, "Acc_3")))
            continue;
        // A 5/8 bar lasts 2.5 beats, so a lone accent on 4 has no place in it. "Acc_2_4" does not
        // contain "Acc_4" and stays; accentPatternNameForMeter shortens its name.
        if (numerator == 5 && denominator == 8 && contains(path, "Acc_4"))
            continue;
        Record r;
        r.path = source.expandPath(path);
        // The intensity arrives as text; text that is no number yields 0. Records keep the order
        // of the rows, and changePercussionVariation counts on it rising in intensity.
        r.intensity = std::strtof(row.intensity.c_str(), nullptr);
        r.percussion = percussion;
        r.numerator = numerator;
        r.denominator = denominator;
        r.barLength = barLength;
        r.block = &block;
        records.push_back(std::move(r));
    }
    if (records.empty()) {
        logError("Couldn't find any percussion in 'Change Percussion Variation Function'\n");
        return false;
    }
    return true;
}

int32_t PercussionVariations::defaultPercussionVariation(int32_t percussion) const
{
    const std::vector<std::string>& fragments = defaultFragments(percussion);
    int32_t found = -1;
    // The answer is one more than the record's index, matching the "- 1" in the step formula of
    // changePercussionVariation; -1 means no match. The break leaves only the inner loop, so the
    // last matching record wins.
    for (size_t i = 0; i < records.size(); ++i)
        for (const std::string& f : fragments)
            if (records[i].path.find(f) != std::string::npos) {
                found = int32_t(i) + 1;
                break;
            }
    return found;
}

std::string PercussionVariations::accentPatternNameForMeter(int32_t index) const
{
    if (records.empty() || index < 0 || size_t(index) > records.size())
        return {};
    // One past the end is allowed: it names the last record by its plain file name, without the
    // meter rules. changePercussionVariation passes it when the control runs beyond the list.
    if (size_t(index) == records.size())
        return baseName(records.back().path);
    const Record& r = records[size_t(index)];
    std::string name = baseName(r.path);
    const std::string& path = r.path;
    const auto meter = [&r](int n, int d) { return r.numerator == n && r.denominator == d; };
    const auto dropTwo = [&name] {
        name.erase(name.size() >= 2 ? name.size() - 2 : 0);
    };
    // Beats the file was not written for are appended; a beat too many is dropped.
    struct Rule
    {
        int numerator, denominator;
        const char* pattern;
        const char* suffix;   // none: the name loses its last two characters
    };
    // In 6/4, "8th_Acc_2_4" is shown as "8th_Acc_2_4_6"; in 5/8 it becomes "8th_Acc_2". All rules
    // are tried without stopping at the first hit, so patterns of one meter must not contain each
    // other, or a name would be altered twice.
    static const Rule rules[] = {
        {5, 4, "Acc_1_3", "_5"},       {6, 4, "Acc_2_4", "_6"},       {6, 4, "Acc_1_2_3_4", "_5_6"},
        {6, 4, "Acc_1_3", "_5"},       {5, 8, "Acc_2_4", nullptr},    {5, 8, "Acc_1_2_3_4", nullptr},
        {9, 8, "Acc_1_3", "_5"},       {9, 8, "Acc_1_2_3_4", "_5"},   {11, 8, "Acc_2_4", "_6"},
        {11, 8, "Acc_1_2_3_4", "_5_6"}, {11, 8, "Acc_1_3", "_5"},
    };
    for (const Rule& rule : rules) {
        if (!meter(rule.numerator, rule.denominator) || !contains(path, rule.pattern))
            continue;
        if (rule.suffix)
            name += rule.suffix;
        else
            dropTwo();
    }
    return name;
}

void PercussionVariations::applyEntry(MidiLoop& loop, const Record& entry, const MidiDrumContainer& block)
{
    // Zero is the mark of a file already in the block's meter; only its length is rounded.
    if (entry.barLength == 0.f) {
        loop.setLength(loop.getRoundedLength());
        return;
    }
    const double bar = entry.barLength;
    loop.numerator = entry.numerator;
    loop.denominator = entry.denominator;
    // Repeating comes before the scan below, so that the repeated events are checked as well. For
    // a 5-beat bar a 4-beat file is repeated to 5; for 3.5 beats it is only cut at the end.
    if (loop.length < bar)
        loop.repeatToLength(bar);
    MidiDrumContainerListener* listener = percussionOf(block).getListener();
    std::vector<MidiMessage>& events = loop.events;
    // A multi-articulation hit whose doubled gap reaches past the bar would
    // ring into the next repeat: it goes with its note-off.
    for (size_t k = 0; k < events.size();) {
        // This reference dies with an erase, so each erase is followed at once by continue. The
        // index stays put then, because the next event has moved into its place.
        const MidiMessage& e = events[k];
        // A note-on with nothing after it has no note-off and would hang. Removing it also
        // guarantees that events[k + 1] exists below.
        if (e.isNoteOn() && k + 1 == events.size()) {
            events.erase(events.begin() + long(k));
            continue;
        }
        if (e.isNoteOn() && listener && listener->hasMultipleArticulationVelocities(e.data1, e.data2)) {
            const MidiMessage& next = events[k + 1];
            // With a bar of 4, a hit at 3.75 released at 3.9 reaches 0.15 + 3.9 = 4.05 and is
            // removed; one from 3.5 to 3.7 reaches 3.9 and stays.
            if ((next.time - e.time) + next.time >= bar) {
                events.erase(events.begin() + long(k), events.begin() + long(k) + 2);
                continue;
            }
        }
        ++k;
    }
    loop.length = bar;
}

bool PercussionVariations::changePercussionVariation(double amount, int32_t percussion, MidiDrumContainer& block,
                                                     int32_t& overshoot)
{
    // The overshoot is written only at or beyond an end of the list, so the caller has to set it
    // beforehand. False does not mean that nothing changed: stepping below the first variation
    // empties the slot and rebuilds the loop.
    if (!buildPercussionVariations(block, percussion))
        return false;
    DrumBlockPercussion& pads = percussionOf(block);
    MidiDrumContainerListener* listener = pads.getListener();
    MidiLoop* groove = pads.getGrooveLoop();
    if (!listener || !groove)
        return false;
    const int drums = drumInstrumentCount(*listener);
    const int instrument = drums + percussion;
    const std::vector<bool> played = listener->instrumentsPlayedIn(*groove, 0.f, float(pads.visibleEnd()));
    const int32_t n = int32_t(records.size());
    // A block sizes its percussion slots on first use and drops the name it
    // is given then: sized beforehand, the slot keeps the variation's name,
    // which is what the next change compares.
    pads.preparePercussionSlots();

    int32_t d = 0;
    bool custom = false;
    if (instrument >= 0 && size_t(instrument) < played.size() && played[size_t(instrument)]) {
        // The block's own hits of this piece place it among the variations.
        std::unique_ptr<MidiLoop> own = groove->copyRange(0.0, 0.0);
        // All other instruments are stripped from the copy, so the intensity measures this piece
        // alone and the block's groove stays untouched.
        for (int i = 0; i < listener->instrumentCount(); ++i)
            if (i != instrument)
                own->removePieceEvents(i, 0.0, pads.materialEnd(), *listener);
        source.decodeLoopVelocities(*own);
        const double m = own->computeIntensity();
        // With intensities 10, 20 and 30, a measured 25 falls between the second and third and
        // gives d = 2; anything above 30 gives the last index, 2, and anything up to 10 leaves 0.
        for (int32_t i = 1; i < n; ++i)
            if (records[size_t(i) - 1].intensity < m && m <= records[size_t(i)].intensity) {
                d = i;
                break;
            }
        if (d == 0 && m > records.back().intensity)
            d = n - 1;
        // A neutral control with own hits means that the groove's hits stand as they are, so no
        // variation is put over them.
        custom = DrumBlockAmounts::isNeutral(amount);
    } else {
        d = defaultPercussionVariation(percussion);
        if (d == -1)
            d = n / 2;
    }

    // Single precision, as the amount control's steps are.
    const float steps = (float(amount) - 0.5f) / float(kAmountStep) + float(d) - 1.f;
    int32_t f = int32_t(std::lround(steps));

    // Own hits softer than the list give d = 0 and so index -1 at the neutral amount. That is no
    // step past the end: the panel is not told, and the index returns to 0 for the lookup below.
    if (f < 0 && custom) {
        pads.setPercussionLoop(percussion, nullptr, "");
        f = 0;
    } else if (f < 0) {
        overshoot = f;
        if (panel.lowerEndPassed)
            panel.lowerEndPassed();
        pads.setPercussionLoop(percussion, nullptr, "");
        pads.rebuildLoop();
        shownLabel = kNoneLabel;
        return false;
    }
    // Reaching the last record already reports the upper end, with overshoot 0; with 6 records,
    // index 7 gives 2.
    if (f >= n - 1) {
        overshoot = f - (n - 1);
        if (panel.upperEndReached)
            panel.upperEndReached();
    }

    if (custom)
        shownLabel = kCustomLabel;
    else
        shownLabel = grooveDisplayName(accentPatternNameForMeter(f < n ? f : n));

    // Beyond the list only the label and the overshoot change; the slot keeps the variation it
    // has.
    if (f >= n)
        return false;
    const Record& entry = records[size_t(f)];
    // The slot's name is the path it was loaded from, so an equal name means that this variation
    // already plays and neither reading nor rebuilding is needed.
    if (entry.path == pads.getPercussionLoopName() && !custom)
        return true;
    std::unique_ptr<MidiLoop> loop = source.readMidiLoop(entry.path);
    if (!loop) {
        logError("Percussion variation '%s' could not be read\n", entry.path.c_str());
        return false;
    }
    if (custom) {
        pads.setPercussionLoop(percussion, nullptr, "");
    } else {
        // The file is fitted to the bar before the slot receives it. The loop remains owned here
        // and is freed on return.
        applyEntry(*loop, entry, block);
        pads.setPercussionLoop(percussion, loop.get(), entry.path);
    }
    pads.rebuildLoop();
    return true;
}
