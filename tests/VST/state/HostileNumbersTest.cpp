// One damaged number in a saved state, through the real Marovia.so with the
// default kit: every number of the state the instrument writes is set in turn
// to a value no control can give (beyond float range either way, NaN, an
// infinity, a finite number far beyond every range, the smallest float). The
// instrument takes each state, plays notes on every pad without a single
// sample that is not a finite number of sane size on any output, writes a
// state whose every number lies within its key's range, and reads that state
// back into the same text. Beyond numbers: states mutated as a damaged file or
// a host's edit leaves them (lines lost, doubled or swapped, numbers of any
// size and precision, stray characters) each write a text that reads back
// byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Registry.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstOpcodes.h"
#include "tests/support/TestSupport.h"
#include "tools/defaultkit/DefaultKit.h"
#include "tests/VST/state/ChunkCalls.h"
#include "tools/testhost/TestHost.h"

namespace {

using testsupport::TempDir;

// A sample no mix of the default kit comes near, at every gain a state may
// carry at its top: anything beyond it is a gain that escaped its range.
constexpr float kSaneSample = 1.0e4f;

struct Range
{
    double low, high;
};

// The range of every number a state of the default kit carries, by its
// line's keyword and its place among the line's numbers (1 the first; 0
// every place), as the controls and the texts' own descriptions give them.
constexpr double kAnyInt = 2147483647.0;
constexpr double kSongBeats = 40000.0;   // the longest song track

const std::map<std::string, std::map<int, Range>>& rangesByKey()
{
    static const std::map<std::string, std::map<int, Range>> table = {
        {"version", {{1, {0, 1}}}},
        {"humanize", {{1, {0, 2}}}},
        {"mixereffects", {{1, {0, 1}}}},
        // The mixer: faders, sends and bleed up to +12 dB and a little, pans
        // from left (0) to right (1), a route to one of 16 output and 16 bus
        // pairs or none, the mic fade a share of the length or minus seconds.
        {"pan", {{1, {0, 1}}}},
        {"volume", {{1, {0, 4}}}},
        {"leakvol", {{1, {0, 4}}}},
        {"xtrafade", {{1, {-1, 1}}}},
        {"offsettime", {{1, {0, 1}}}},
        {"phasereverse", {{1, {0, 1}}}},
        {"nobleed", {{1, {0, 1}}}},
        {"solo", {{1, {0, 1}}}},
        {"mute", {{1, {0, 1}}}},
        {"active", {{1, {0, 1}}}},
        {"route", {{1, {-1, 31}}}},
        {"send", {{1, {0, 31}}}},
        {"buss", {{1, {0, 31}}}},
        {"output", {{1, {0, 31}}}},
        // The sampler: master volume up to +24 dB, the knobs' positions.
        {"mastervol", {{1, {0, 16}}}},
        {"reverse", {{1, {0, 1}}}},
        {"knob", {{1, {0, 9}}, {2, {0, 1}}}},
        {"pknob", {{1, {0, 5}}, {2, {0, 1}}}},
        // The pads: velocities, switches and bit sets (only ever tested),
        // times in seconds; MIDI keys.
        {"velocityknee", {{1, {0, 127}}}},
        {"velocitycutoff", {{1, {0, 127}}}},
        {"velvol", {{1, {-kAnyInt, kAnyInt}}}},
        {"fade", {{1, {-kAnyInt, kAnyInt}}}},
        {"fadestart", {{1, {-kAnyInt, kAnyInt}}}},
        {"blocknoteoff", {{1, {-kAnyInt, kAnyInt}}}},
        {"fadetime", {{1, {-60, 60}}}},
        {"alias", {{0, {1, 127}}}},
        // The editor: the song track's view, length, meter, grid and loop,
        // the browser's columns (ids, widths, sort) and height, the preview.
        {"VisibleArea", {{0, {0, kSongBeats}}}},
        {"TrackLength", {{1, {0, kSongBeats}}}},
        {"TimeSig", {{0, {1, 64}}}},
        {"GridRes", {{1, {1, 1024}}}},
        {"LoopArea", {{0, {-kSongBeats, kSongBeats}}}},
        {"LoopActive", {{1, {0, 1}}}},
        {"StartNumber", {{1, {0, 1}}}},
        {"VisibleResultColumns", {{0, {0, 4096}}}},
        {"VisibleFilterColumns", {{0, {0, 64}}}},
        {"BrowserHeight", {{1, {166, 416}}}},
        {"BrowserIsFavorite", {{1, {0, 1}}}},
        {"PreviewInOriginalTempo", {{1, {0, 1}}}},
        {"MidiStretchFactor", {{1, {1.0 / 64, 64}}}},
        {"BrowserVelocity", {{1, {-127, 127}}}},
        {"ClearSongwright", {{1, {0, 1}}}},
        {"VisibleTab", {{1, {0, 3}}}},
        // Tempo and MIDI: beats per minute, a channel or all (-1).
        {"SyncToHost", {{1, {0, 1}}, {2, {1, 1000}}}},
        {"MidiOutEnabled", {{1, {0, 1}}}},
        {"MidiInChannel", {{1, {-1, 15}}}},
    };
    return table;
}

// A number of a line: where it stands and its value.
struct Number
{
    size_t at, length;
    double value;
};

// The line's keyword and the numbers after it, outside double quotes (names
// hold digits too): whole tokens such as "0.5" and the parts of packed
// tokens such as "21,28,0,0;".
std::vector<Number> numbersOf(const std::string& line, std::string* keyword)
{
    const size_t start = line.find_first_not_of(' ');
    const size_t end = start == std::string::npos ? start : line.find(' ', start);
    *keyword = start == std::string::npos ? std::string() : line.substr(start, end - start);
    std::vector<Number> numbers;
    if (end == std::string::npos)
        return numbers;
    static const std::regex number("-?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?");
    std::string unquoted = line;
    bool quoted = false;
    for (char& c : unquoted) {
        if (c == '"')
            quoted = !quoted;
        if (quoted || c == '"')
            c = ' ';
    }
    for (auto m = std::sregex_iterator(unquoted.begin() + std::ptrdiff_t(end), unquoted.end(), number);
         m != std::sregex_iterator(); ++m)
        numbers.push_back({size_t(m->position()) + end, size_t(m->length()), std::strtod(m->str().c_str(), nullptr)});
    return numbers;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every number of the text that lies outside its key's range, and every
// number whose key the table does not know, one line each.
std::string numbersOutOfRange(const std::string& text)
{
    std::string found;
    for (const std::string& line : linesOf(text)) {
        std::string keyword;
        const std::vector<Number> numbers = numbersOf(line, &keyword);
        for (size_t i = 0; i < numbers.size(); ++i) {
            const auto key = rangesByKey().find(keyword);
            const int place = int(i + 1);
            if (key == rangesByKey().end() || (key->second.count(place) == 0 && key->second.count(0) == 0)) {
                found += "no range for \"" + line + "\" number " + std::to_string(place) + "\n";
                continue;
            }
            const Range r = key->second.count(place) != 0 ? key->second.at(place) : key->second.at(0);
            if (!(numbers[i].value >= r.low && numbers[i].value <= r.high))
                found += "\"" + line + "\"\n";
        }
    }
    return found;
}

// The first line of a that b does not have in its place, and b's line there.
std::string firstDifference(const std::string& a, const std::string& b)
{
    const std::vector<std::string> x = linesOf(a), y = linesOf(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const std::string p = i < x.size() ? x[i] : "(end)", q = i < y.size() ? y[i] : "(end)";
        if (p != q)
            return "line " + std::to_string(i + 1) + ": \"" + p + "\" read back as \"" + q + "\"";
    }
    return {};
}

// A note on every key of the default kit, then its tail.
testhost::RenderPlan everyKey()
{
    testhost::RenderPlan plan;
    std::set<int> keys;
    for (const defaultkit::Articulation& a : defaultkit::mappingTable())
        for (int key : a.keys)
            if (key > 0)
                keys.insert(key);
    int64_t frame = 16;
    for (int key : keys) {
        plan.midi.push_back({frame, {0x90, uint8_t(key), 127}});
        frame += 64;
    }
    plan.frames = frame + 2048;
    plan.blockSizes = {512, 128, 333};
    return plan;
}

// "" when every output sample is finite and sane, else where the first is not.
std::string firstInsaneSample(const testhost::RenderResult& result)
{
    for (size_t c = 0; c < result.outputs.size(); ++c)
        for (size_t i = 0; i < result.outputs[c].size(); ++i) {
            const float x = result.outputs[c][i];
            if (!(std::fabs(x) <= kSaneSample))
                return "output " + std::to_string(c) + " frame " + std::to_string(i) + ": " + std::to_string(x);
        }
    return {};
}

// The number n of the line replaced by one of any size and precision, now
// and then with an exponent beyond float range either way.
void replaceNumber(std::string& line, const Number& n, std::minstd_rand& draw)
{
    char value[48];
    const double magnitude = std::pow(10.0, double(int(draw() % 9)) - 4.0);
    const double x = (double(draw()) / double(std::minstd_rand::max())) * magnitude;
    if (draw() % 8 == 0)
        std::snprintf(value, sizeof value, "%.3fe%d", draw() % 4 == 0 ? -x : x, int(draw() % 121) - 60);
    else
        std::snprintf(value, sizeof value, "%.*f", int(draw() % 10), draw() % 4 == 0 ? -x : x);
    line = line.substr(0, n.at) + value + line.substr(n.at + n.length);
}

// One mutation of the lines of a state, drawn by `draw`: a number replaced
// by one of any size and precision or by another line's, a line removed,
// doubled or moved, characters lost, pasted from another line or stray.
void mutate(std::vector<std::string>& lines, std::minstd_rand& draw)
{
    if (lines.empty())
        return;
    const size_t l = draw() % lines.size();
    std::string keyword;
    const std::vector<Number> numbers = numbersOf(lines[l], &keyword);
    switch (draw() % 10) {
    case 0:
    case 1:
    case 2:
        if (!numbers.empty())
            replaceNumber(lines[l], numbers[draw() % numbers.size()], draw);
        break;
    case 3: {
        // Another line's number in this one's place.
        const size_t from = draw() % lines.size();
        const std::vector<Number> others = numbersOf(lines[from], &keyword);
        if (!numbers.empty() && !others.empty()) {
            const Number& n = numbers[draw() % numbers.size()];
            const Number& o = others[draw() % others.size()];
            lines[l] = lines[l].substr(0, n.at) + lines[from].substr(o.at, o.length) + lines[l].substr(n.at + n.length);
        }
        break;
    }
    case 4:
        lines.erase(lines.begin() + std::ptrdiff_t(l));
        break;
    case 5:
        lines.insert(lines.begin() + std::ptrdiff_t(draw() % lines.size()), lines[l]);
        break;
    case 6:
        std::swap(lines[l], lines[draw() % lines.size()]);
        break;
    case 7:
        // A few characters lost, as a cut-off number ("1.0001382" to "1.0").
        if (!lines[l].empty()) {
            const size_t at = draw() % lines[l].size();
            lines[l].erase(at, 1 + draw() % 4);
        }
        break;
    case 8: {
        // A piece of another line pasted in.
        const std::string& other = lines[draw() % lines.size()];
        const size_t from = other.empty() ? 0 : draw() % other.size();
        lines[l].insert(draw() % (lines[l].size() + 1), other.substr(from, 1 + draw() % 12));
        break;
    }
    default: {
        static const char stray[] = " -.e{}\"0x";
        lines[l].insert(draw() % (lines[l].size() + 1), 1, stray[draw() % (sizeof stray - 1)]);
        break;
    }
    }
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class DefaultKitState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(defaultkit::kHydrogenKitFolder))
            GTEST_SKIP() << "hydrogen-data is not installed";
        std::string error;
        ASSERT_TRUE(defaultkit::buildDefaultKit(defaultkit::kHydrogenKitFolder, folder.path(), &error)) << error;
        ASSERT_TRUE(registryWrite(1, "HomePath", folder.path().c_str(), "SOFTWARE/Brantwick/Grandelle/Marovia"));
        ASSERT_TRUE(registryWrite(1, "AllowUnsignedLibraries", "1", "SOFTWARE/Brantwick/Marovia2"));
        ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
    }

    void TearDown() override
    {
        if (host.effect() != nullptr)
            host.stop();
    }

    static testhost::HostOptions offline()
    {
        testhost::HostOptions options;
        options.offline = true;   // the kit loads before the first block
        options.blockSize = 512;
        return options;
    }

    TempDir folder;
    testhost::TestHost host{offline()};   // the real Marovia.so, started with the default kit
};

}  // namespace

TEST_F(DefaultKitState, EveryNumberOfTheStateSetToAHostileValueStillPlaysFiniteAndReadsBackInRange)
{
    const std::string state = getChunk(host);
    ASSERT_NE(state.find("MVX \"" + std::string(defaultkit::kLibraryId) + "\""), std::string::npos) << state;
    // The state as written is the first case: the table knows all its numbers.
    ASSERT_EQ(numbersOutOfRange(state), "") << state;
    const testhost::RenderPlan notes = everyKey();

    const char* const hostile[] = {"1e39", "-1e39", "nan", "inf", "3e7", "1e-45"};
    const std::vector<std::string> lines = linesOf(state);
    int numbers = 0, failed = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        std::string keyword;
        const std::vector<Number> found = numbersOf(lines[l], &keyword);
        for (const Number& n : found) {
            ++numbers;
            for (const char* value : hostile) {
                const std::string line = lines[l].substr(0, n.at) + value + lines[l].substr(n.at + n.length);
                std::string text;
                for (size_t k = 0; k < lines.size(); ++k)
                    text += (k == l ? line : lines[k]) + "\n";
                const std::string what = "\"" + line + "\" (line " + std::to_string(l + 1) + ")";

                setChunk(host, text);
                testhost::RenderResult result;
                ASSERT_TRUE(host.render(notes, result)) << host.error();
                const std::string insane = firstInsaneSample(result);
                const std::string written = getChunk(host);
                const std::string outside = numbersOutOfRange(written);
                setChunk(host, written);
                const std::string again = getChunk(host);
                const bool readsBack = again == written;
                EXPECT_EQ(insane, "") << what;
                EXPECT_EQ(outside, "") << what;
                EXPECT_TRUE(readsBack) << what << " writes a state that reads back otherwise:\n"
                                       << firstDifference(written, again);
                failed += !insane.empty() || !outside.empty() || !readsBack ? 1 : 0;
            }
        }
    }
    std::printf("%d numbers of the default state, %zu hostile values each: %d cases failed\n", numbers,
                std::size(hostile), failed);
    EXPECT_GT(numbers, 100);
}

TEST_F(DefaultKitState, EveryStateWrittenAfterAMutatedOneReadsBackByteForByte)
{
    const std::string first = getChunk(host);
    const std::vector<std::string> lines = linesOf(first);
    ASSERT_GT(lines.size(), 50u);
    // The state as first written, before any mutation.
    setChunk(host, first);
    EXPECT_EQ(firstDifference(first, getChunk(host)), "");

    constexpr int kStates = 1500;
    std::minstd_rand draw(129);
    int failed = 0;
    for (int i = 0; i < kStates; ++i) {
        std::vector<std::string> mutated = lines;
        for (int m = 1 + int(draw() % 3); m > 0; --m)
            mutate(mutated, draw);
        setChunk(host, joined(mutated));
        const std::string written = getChunk(host);
        setChunk(host, written);
        const std::string again = getChunk(host);
        if (again != written && ++failed <= 10)
            ADD_FAILURE() << "state " << i << " writes a text that reads back otherwise: "
                          << firstDifference(written, again) << "\nthe mutated state:\n"
                          << firstDifference(joined(lines), joined(mutated));
    }
    std::printf("%d mutated states: %d do not read back byte for byte\n", kStates, failed);
    EXPECT_EQ(failed, 0);
}
