// The tone-wheel organ on a data folder made by its generator
// (tools/organdata): what loadData takes and refuses, the loading model,
// percussion, event timing, call sizes, and pitch and drawbar partials
// measured with numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/effects/engines/PeripheryReference.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/dsp/WavFile.h"
#include "effects/engines/organ/ToneWheelOrgan.h"

namespace tone_wheel_organ_test {

namespace {

namespace fs = std::filesystem;
using Core = ToneWheelOrganCore;

constexpr float kRate = 44100.0f;
constexpr int32_t kA440Key = 69;  // its wheel is 46 (index 45), 440 Hz
constexpr int32_t kA440Wheel = 45;

// The generated folder, made once for all tests.
class ToneWheelOrganTest : public ::testing::Test
{
protected:
    // Runs once before the first test. If the Python modules are missing or the generator fails,
    // ready_ stays false and SetUp skips every test of the fixture. dir_ must exist before
    // folder() is called, since folder() dereferences it.
    static void SetUpTestSuite()
    {
        if (!testsupport::havePythonModules("numpy scipy.io scipy.signal"))
            return;
        dir_ = std::make_unique<testsupport::TempDir>();
        const std::string command =
            "/usr/bin/python3 " + testsupport::sourceDir() + "/tools/organdata/make_organ_data.py " + folder();
        ready_ = std::system(command.c_str()) == 0;
    }
    // Deletes the generated folder as soon as the last test is done instead of leaving it to the
    // end of the process.
    static void TearDownTestSuite() { dir_.reset(); }

    // A skip in SetUp also keeps the test body from running, so the bodies may use folder()
    // without checking for it.
    void SetUp() override
    {
        if (!ready_)
            GTEST_SKIP() << "numpy or scipy missing, or the generator failed";
    }

    static std::string folder() { return dir_->file("organ"); }

    // A copy of the generated folder to change.
    std::string copyFolder(const std::string& name) const
    {
        // The name becomes a directory in this test's own scratch folder. It must be new within
        // the test, because fs::copy without an overwrite option fails on files that are already
        // there.
        const std::string to = scratch_.file(name);
        fs::copy(folder(), to, fs::copy_options::recursive);
        return to;
    }

    static std::unique_ptr<ToneWheelOrgan> loadedOrgan()
    {
        auto organ = std::make_unique<ToneWheelOrgan>();
        organ->setSampleRate(kRate);
        // The function returns a value, which rules out ASSERT. A failed load is recorded and the
        // organ is still returned.
        EXPECT_EQ(organ->loadData(folder()), 0);
        return organ;
    }

    // A fresh scratch folder for each test. dir_ below is shared by all of them, so tests change
    // copies and leave the generated folder alone.
    testsupport::TempDir scratch_;
    static inline std::unique_ptr<testsupport::TempDir> dir_;
    static inline bool ready_ = false;
};

// Four bytes per sample means float, written as it is; two or three mean packed integers. An
// ASSERT that fails in here leaves only this function, and the calling test goes on.
void writeWav(const std::string& path, int32_t channels, int32_t bytes, const std::vector<float>& samples)
{
    dsp::WavFile file;
    // A frame holds one sample per channel, so 200 samples in stereo are 100 frames.
    const int32_t frames = int32_t(samples.size()) / channels;
    ASSERT_EQ(file.openWrite(path.c_str(), 44100, channels, bytes, frames), 0);
    if (bytes == 4) {
        file.writeFrames(samples.data(), frames);
    } else {
        std::vector<uint8_t> raw;
        for (float s : samples) {
            const int32_t v = int32_t(std::lround(s * 30000.0f));
            // Lowest byte first: 0x1234 becomes 34 12 in 16 bits and 34 12 00 in 24 bits. For 24
            // bits the shift up by 8 is undone by the extra 8 in the shift down, so both formats
            // carry the same number.
            for (int32_t b = 0; b < bytes; ++b)
                raw.push_back(uint8_t((bytes == 3 ? v << 8 : v) >> (8 * b + (bytes == 3 ? 8 : 0))));
        }
        file.writeFrames(raw.data(), frames);
    }
    ASSERT_EQ(file.close(), 0);
}

// A file that cannot be opened gives an empty list and no error.
std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : lines)
        out << line << '\n';
}

// The index counts from 0 and includes a header line if there is one. at() throws when the file is
// shorter, so a wrong index cannot pass unnoticed.
void editLine(const std::string& path, size_t index, const std::string& text)
{
    std::vector<std::string> lines = readLines(path);
    lines.at(index) = text;
    writeLines(path, lines);
}

// An event is {1 for down or 0 for up, key, 0, time in samples}, and the time counts from the
// start of this call, not from the start of the note.
std::vector<float> render(ToneWheelOrgan& organ, int32_t count, std::vector<ToneWheelEvent> events = {})
{
    std::vector<float> out(static_cast<size_t>(count));
    organ.render(out.data(), count, int32_t(events.size()), events.data());
    return out;
}

// Parameters 0 to 8 are the drawbars, so the position in the list is the parameter number. A
// shorter list leaves the remaining drawbars as they were.
void setDrawbars(ToneWheelOrgan& organ, std::initializer_list<float> levels)
{
    int32_t j = 0;
    for (float v : levels)
        organ.setParameter(j++, v);
}

// What the organ's state that loadData sets looks like, to compare.
std::vector<double> snapshot(const ToneWheelOrgan& organ)
{
    // A sample of the state, not all of it: one leakage value per wheel, and only the first and
    // last drawbar of each key. A test that relies on it must change something that is sampled
    // here.
    const Core& c = organ.core();
    std::vector<double> s;
    for (int32_t w = 0; w < Core::kWheels; ++w)
        s.insert(s.end(), {double(c.wheel(w).length()), c.wheel(w).factor(), c.wheel(w).depth(),
                           c.sourceResistance(w), c.leakage(w, (w + 1) % Core::kWheels)});
    for (int32_t k = 0; k < Core::kKeys; ++k)
        s.insert(s.end(), {double(c.wheelOf(k, 0)), c.contact(k, 0), double(c.wheelOf(k, 8)), c.contact(k, 8)});
    for (int32_t i = 0; i < Core::kClicks; ++i)
        s.push_back(c.clickLength(i));
    s.push_back(c.rows());
    return s;
}

TEST_F(ToneWheelOrganTest, TheGeneratedFolderHasTheFormatsAndLoadingFigures)
{
    std::string wavs;
    int32_t count = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder()))
        if (e.path().extension() == ".wav") {
            wavs += " " + testsupport::shellQuote(e.path().string());
            ++count;
        }
    // Each wheel has two files, fundamental and harmonic, and each click one.
    ASSERT_EQ(count, 2 * Core::kWheels + Core::kClicks);
    if (testsupport::haveProgram("soxi")) {
        for (const char* flag : {"-c", "-b", "-e"}) {
            const testsupport::CommandResult r = testsupport::runCommand(std::string("soxi ") + flag + wavs);
            std::istringstream lines(r.output);
            std::string line;
            int32_t seen = 0;
            const std::string expected = flag == std::string("-c") ? "1" : flag == std::string("-b") ? "32"
                                                                                                       : "Floating Point PCM";
            // One line per file is expected. Stopping at count ignores anything printed after
            // that, and the check after the loop catches too few lines.
            while (std::getline(lines, line) && seen < count) {
                EXPECT_EQ(line, expected) << flag;
                ++seen;
            }
            EXPECT_EQ(seen, count) << flag;
        }
    }
    // The check prints a word and its figures for each property, and the reads below depend on
    // that order: loopstep, cycles, onecontact, tencontacts. The last two have a low and a high
    // value in dB: one contact may cost less than 1 dB, ten between 3 and 6 dB.
    const testsupport::CommandResult check = testsupport::runCommand(
        "/usr/bin/python3 " + testsupport::sourceDir() + "/tools/organdata/make_organ_data.py --check " + folder());
    ASSERT_EQ(check.exitCode, 0) << check.output;
    std::istringstream in(check.output);
    std::string key;
    double lo = 0.0, hi = 0.0;
    in >> key >> lo;
    EXPECT_EQ(key, "loopstep");
    EXPECT_LE(lo, 1.0) << "a table's wrap steps further than any step inside it";
    in >> key >> lo;
    EXPECT_EQ(key, "cycles");
    EXPECT_LT(lo, 1e-4);
    in >> key >> lo >> hi;
    EXPECT_EQ(key, "onecontact");
    EXPECT_GT(lo, -1.0);
    in >> key >> lo >> hi;
    EXPECT_EQ(key, "tencontacts");
    EXPECT_GE(lo, -6.0);
    EXPECT_LE(hi, -3.0);
}

TEST_F(ToneWheelOrganTest, LoadDataTakesEveryTable)
{
    auto organ = loadedOrgan();
    const Core& c = organ->core();
    EXPECT_EQ(c.rows(), Core::kKeys);
    // Wheel 46 holds 11 cycles of 440 Hz in 2205 samples (the generator's layout).
    EXPECT_EQ(c.wheel(kA440Wheel).length(), 2205);
    // 2205 samples at 88200 Hz last 25 ms, exactly 11 cycles of 440 Hz, so the factor comes to
    // 970200/970200 = 1.
    EXPECT_NEAR(c.wheel(kA440Wheel).factor(), 440.0 * 2205 / (11 * 88200.0), 1e-5);
    EXPECT_FLOAT_EQ(c.wheel(0).depth(), 1e-4f);
    EXPECT_EQ(c.wheelOf(kA440Key, 2), kA440Wheel);  // the unison drawbar
    // The first drawbar sounds an octave below the unison, which is 12 wheels down: index 33.
    EXPECT_EQ(c.wheelOf(kA440Key, 0), kA440Wheel - 12);
    EXPECT_EQ(c.wheelOf(0, 0), 0);  // folded up into the wheels
    EXPECT_NEAR(c.sourceResistance(3), 2.0, 0.1);
    EXPECT_NEAR(c.leakage(10, 50), 1e-6, 1e-9);  // -120 dB
    EXPECT_GT(c.leakage(10, 11), 3e-4 - 1e-9);    // -50 .. -70 dB
    // −50 dB is about 3.16e-3 and −70 dB about 3.16e-4; the two bounds lie just outside that
    // range.
    EXPECT_LT(c.leakage(10, 11), 3.2e-3);
    for (int32_t i = 0; i < Core::kClicks; ++i)
        EXPECT_GT(c.clickLength(i), 400) << i;
}

TEST_F(ToneWheelOrganTest, AMissingFileFailsWhileEverythingReadIsTaken)
{
    // A missing file and a malformed one are treated differently. Here the call reports −1 but
    // keeps what it could read, while a malformed file makes it keep none of the folder.
    const std::string noClick = copyFolder("noclick");
    fs::remove(noClick + "/onclick03.wav");
    ToneWheelOrgan organ;
    EXPECT_EQ(organ.loadData(noClick), -1);
    EXPECT_EQ(organ.core().wheel(kA440Wheel).length(), 2205);  // the wheels loaded
    EXPECT_EQ(organ.core().rows(), Core::kKeys);
    // Only the third click was removed, yet the first is empty too: the clicks are taken as a set
    // or not at all.
    EXPECT_EQ(organ.core().clickLength(0), 0);  // the clicks did not

    const std::string noWheel = copyFolder("nowheel");
    // File numbers start at 1, so TW10 is index 9. Without its harmonic the wheel does not take
    // its fundamental either, while the wheels after it and the clicks still load.
    fs::remove(noWheel + "/TW10_harm.wav");
    ToneWheelOrgan second;
    EXPECT_EQ(second.loadData(noWheel), -1);
    EXPECT_EQ(second.core().wheel(9).length(), 0);  // keeps its (empty) tables
    EXPECT_GT(second.core().wheel(10).length(), 0);
    EXPECT_GT(second.core().clickLength(6), 0);

    ToneWheelOrgan third;
    EXPECT_EQ(third.loadData(scratch_.file("no such folder")), -1);
}

TEST_F(ToneWheelOrganTest, MalformedFoldersAreRejectedWithThePreviousTablesKept)
{
    // One full cycle in 200 samples: a valid table whose length differs from the generated ones,
    // so taking it would show.
    const std::vector<float> sine = [] {
        std::vector<float> s(200);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = float(std::sin(6.283185307 * double(i) / 200.0));
        return s;
    }();
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"16-bit fundamental", [&](const std::string& d) { writeWav(d + "/TW05_fund.wav", 1, 2, sine); }},
        {"stereo harmonic", [&](const std::string& d) { writeWav(d + "/TW05_harm.wav", 2, 4, sine); }},
        {"harmonic shorter than fundamental",
         [&](const std::string& d) { writeWav(d + "/TW05_harm.wav", 1, 4, std::vector<float>(10, 0.0f)); }},
        {"NaN in a table",
         [&](const std::string& d) {
             std::vector<float> s = sine;
             s[7] = std::nanf("");
             writeWav(d + "/TW07_fund.wav", 1, 4, s);
         }},
        {"empty table", [&](const std::string& d) { writeWav(d + "/TW08_fund.wav", 1, 4, {}); }},
        {"truncated table",
         [&](const std::string& d) { fs::resize_file(d + "/TW03_fund.wav", fs::file_size(d + "/TW03_fund.wav") - 100); }},
        {"short factor line", [](const std::string& d) { editLine(d + "/resamp_fact.csv", 9, "1.0"); }},
        {"90 factor lines",
         [](const std::string& d) {
             // Dropping the last line leaves one wheel without a factor, so the line count itself
             // has to be checked.
             std::vector<std::string> lines = readLines(d + "/resamp_fact.csv");
             lines.pop_back();
             writeLines(d + "/resamp_fact.csv", lines);
         }},
        {"negative factor", [](const std::string& d) { editLine(d + "/resamp_fact.csv", 4, "-1.0 0.0001"); }},
        {"short level line", [](const std::string& d) { editLine(d + "/PA_levels.csv", 90, "2.0"); }},
        {"wheel 92", [](const std::string& d) {
             // Wheels are numbered from 1 in the file, so 92 lies just past the last wheel, and
             // the 0 in the next case just before the first.
             editLine(d + "/connection_matrix.csv", 5, "92;30;1;30;1;30;1;30;1;30;1;30;1;30;1;30;1;30");
         }},
        {"wheel 0", [](const std::string& d) {
             editLine(d + "/connection_matrix.csv", 5, "0;30;1;30;1;30;1;30;1;30;1;30;1;30;1;30;1;30");
         }},
        {"seventeen fields", [](const std::string& d) {
             // A key's line holds nine pairs of wheel and contact resistance, 18 fields. Here the
             // last contact is missing.
             editLine(d + "/connection_matrix.csv", 5, "1;30;1;30;1;30;1;30;1;30;1;30;1;30;1;30;1");
         }},
        {"contact of 0 ohms", [](const std::string& d) {
             editLine(d + "/connection_matrix.csv", 5, "1;0;1;30;1;30;1;30;1;30;1;30;1;30;1;30;1;30");
         }},
        {"word in the leakage",
         [](const std::string& d) {
             std::string line = readLines(d + "/inharmonic_leackage.csv")[3];
             editLine(d + "/inharmonic_leackage.csv", 3, "x" + line);
         }},
        {"90 leakage columns",
         [](const std::string& d) {
             // Cutting up to and including the first semicolon removes one column; the rest of the
             // line is still well formed.
             std::string line = readLines(d + "/inharmonic_leackage.csv")[3];
             editLine(d + "/inharmonic_leackage.csv", 3, line.substr(line.find(';') + 1));
         }},
        {"24-bit click", [&](const std::string& d) { writeWav(d + "/onclick02.wav", 1, 3, sine); }},
    };

    // The same organ goes through all the cases, so it has to come out of each one with the tables
    // it was loaded with here.
    auto organ = loadedOrgan();
    const std::vector<double> before = snapshot(*organ);
    for (const Case& c : cases) {
        // A folder that differs from the loaded one in what it could change,
        // and is spoilt in one place.
        const std::string d = copyFolder(c.name);
        // These changes are valid and touch values that snapshot() reads, namely source resistance
        // and table length. Had any of the folder been taken before the fault was found, the
        // comparison would show it.
        std::vector<std::string> levels = readLines(d + "/PA_levels.csv");
        for (std::string& line : levels)
            line = "3.0 1.0";
        writeLines(d + "/PA_levels.csv", levels);
        writeWav(d + "/TW01_fund.wav", 1, 4, sine);
        writeWav(d + "/TW01_harm.wav", 1, 4, sine);
        // The spoiling has to come last: one case edits a line of PA_levels.csv, which would be
        // lost if the levels were rewritten after it.
        c.spoil(d);
        EXPECT_EQ(organ->loadData(d), -1) << c.name;
        EXPECT_EQ(snapshot(*organ), before) << c.name;
    }
    // The same changes without the spoiling are taken.
    const std::string d = copyFolder("good");
    writeWav(d + "/TW01_fund.wav", 1, 4, sine);
    writeWav(d + "/TW01_harm.wav", 1, 4, sine);
    EXPECT_EQ(organ->loadData(d), 0);
    EXPECT_EQ(organ->core().wheel(0).length(), 200);
}

TEST_F(ToneWheelOrganTest, TheMatrixTakesCommasAndEndsAtTheFirstLineWithoutADigit)
{
    const std::string d = copyFolder("commas");
    // The header is skipped, five rows follow, and "end" has no digit in it. The valid row after
    // "end" must not be read, so the count is 5 and not 6.
    std::vector<std::string> lines = {"header"};
    for (int32_t k = 0; k < 5; ++k)
        lines.push_back(std::to_string(k + 1) + ",25.5,2,30,3,30,4,30,5,30,6,30,7,30,8,30,9,30.5");
    lines.push_back("end");
    lines.push_back("1;30;1;30;1;30;1;30;1;30;1;30;1;30;1;30;1;30");
    writeLines(d + "/connection_matrix.csv", lines);
    ToneWheelOrgan organ;
    ASSERT_EQ(organ.loadData(d), 0);
    EXPECT_EQ(organ.core().rows(), 5);
    // The fifth row starts with wheel 5, which is index 4.
    EXPECT_EQ(organ.core().wheelOf(4, 0), 4);
    EXPECT_FLOAT_EQ(organ.core().contact(4, 0), 25.5f);
    EXPECT_FLOAT_EQ(organ.core().contact(4, 8), 30.5f);
    // Keys beyond the rows play nothing and break nothing.
    const std::vector<float> y = render(organ, 64, {{1, 100, 0, 0}});
    for (float v : y)
        ASSERT_TRUE(std::isfinite(v));
}

TEST_F(ToneWheelOrganTest, WithNoKeyEveryWheelSitsAtTheFloorTimesSagPlusLeakage)
{
    auto organ = loadedOrgan();
    // Both effects are switched on here so that the expected level below has to contain all three
    // parts: floor, leakage and sag.
    organ->setParameter(Core::kLeakage, 1.0f);
    organ->setParameter(Core::kSagLoad, 0.7f);
    organ->setParameter(Core::kLeakageBrightness, 0.5f);
    // The sag and the leakage act on the next recompute: a drawbar change.
    organ->setParameter(0, 1.0f);
    const Core& c = organ->core();
    // The generator's load starts at 10 MΩ, and every wheel adds its source resistance plus 1 MΩ
    // in parallel, the value of a wheel that no contact loads. The first wheel alone brings it
    // down to about 0.91 MΩ.
    double load = 1e7;
    for (int32_t w = 0; w < Core::kWheels; ++w) {
        const double g = c.sourceResistance(w) + 1e6;
        load = load * g / (load + g);
    }
    // A voltage divider of that load against the sag parameter: with 0.7 the result stays just
    // below 1, and with 0 it would be exactly 1.
    const double sag = load / (load + 0.7);
    EXPECT_NEAR(c.sag(), sag, 1e-7);
    for (int32_t k = 0; k < Core::kWheels; ++k) {
        double leak = 0.0;
        // leakage(j, k) runs from wheel j into wheel k, so the sum goes over the sources. Each of
        // them sits at the floor of 1e-5.
        for (int32_t j = 0; j < Core::kWheels; ++j)
            leak += 1e-5 * c.leakage(j, k);  // an unloaded wheel's harmonic factor is 1
        EXPECT_NEAR(c.amplitudeTarget(k), (1e-5 + leak) * sag, 1e-5 * (1e-5 + leak)) << k;
        EXPECT_NEAR(c.harmonicTarget(k), 1.0f, 1e-5f) << k;
    }
    // A wheel's level glides 30 % of the way per block from 1e-5.
    render(*organ, 16);
    EXPECT_NEAR(c.amplitude(20), 1e-5 + 0.3 * (c.amplitudeTarget(20) - 1e-5), 1e-11);
}

TEST_F(ToneWheelOrganTest, ContactsLoadTheirWheels)
{
    auto organ = loadedOrgan();
    // Leakage and sag are turned off so that the drop measured below comes from the contacts' load
    // alone.
    organ->setParameter(Core::kLeakage, 0.0f);
    organ->setParameter(Core::kSagLoad, 0.0f);
    const Core& c = organ->core();
    // The level a wheel would get from the pressed keys without any load.
    auto unloaded = [&](int32_t wheel) {
        // Each pressed contact feeds the wheel through a divider against 1.5 Ω. With a 30 Ω
        // contact and a drawbar level of 1, a wheel from index 12 up gets 7 · 1.5/31.5, about
        // 0.33. The twelve lowest wheels use 1.4 in place of 7.
        double sum = 1e-5;
        for (int32_t k = 0; k < Core::kKeys; ++k)
            for (int32_t j = 0; c.keyDown(k) && j < Core::kDrawbars; ++j)
                if (c.wheelOf(k, j) == wheel)
                    sum += (wheel < 12 ? 1.4 : 7.0) * c.drawbarLevel(j) * 1.5 / (c.contact(k, j) + 1.5);
        return sum;
    };
    // Both sides are read at the moment of the call, so it gives the drop for the keys held and
    // the drawbars set just then.
    auto dropDb = [&](int32_t wheel) { return 20.0 * std::log10(c.amplitudeTarget(wheel) / unloaded(wheel)); };

    setDrawbars(*organ, {0, 0, 1, 0, 0, 0, 0, 0, 0});
    render(*organ, 16, {{1, kA440Key, 0, 0}});
    EXPECT_LT(dropDb(kA440Wheel), 0.0);
    EXPECT_GT(dropDb(kA440Wheel), -1.0);
    EXPECT_EQ(c.harmonicTarget(kA440Wheel), 1.0f);

    // Every key that reaches the wheel through one of its drawbars, and one more.
    setDrawbars(*organ, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Several drawbars of one key can reach the same wheel, and the break keeps such a key from
    // being pressed twice. Eight keys are found besides the A, which is still held, and the extra
    // neighbour makes nine events.
    std::vector<ToneWheelEvent> chord;
    for (int32_t k = 0; k < Core::kKeys; ++k)
        for (int32_t j = 0; j < Core::kDrawbars; ++j)
            if (c.wheelOf(k, j) == kA440Wheel && k != kA440Key) {
                chord.push_back({1, k, 0, 0});
                break;
            }
    chord.push_back({1, kA440Key + 1, 0, 0});
    ASSERT_EQ(chord.size(), 9u);
    render(*organ, 16, chord);
    EXPECT_LT(dropDb(kA440Wheel), -3.0);
    EXPECT_GT(dropDb(kA440Wheel), -6.0);
    EXPECT_GT(c.harmonicTarget(kA440Wheel), 1.3f);  // a loaded wheel gets brighter
    // The generator sags under the load once it is asked to.
    const float before = c.amplitudeTarget(kA440Wheel);
    // The new sag waits for a recompute. Setting drawbar 0 brings that about even though it
    // already stands at 1.
    organ->setParameter(Core::kSagLoad, 0.5f);
    organ->setParameter(0, 1.0f);
    EXPECT_LT(c.sag(), 0.9f);
    EXPECT_NEAR(c.amplitudeTarget(kA440Wheel), before * c.sag(), 1e-6 * before);
}

TEST_F(ToneWheelOrganTest, PercussionSoundsOnlyOnTheFirstKeyOfALegatoPhrase)
{
    auto play = [&](bool percussion, std::vector<float>* envelope) {
        // Every run starts with a new organ, so the run with percussion and the one without differ
        // in that switch alone.
        auto organ = loadedOrgan();
        organ->setParameter(Core::kDrive, 1.0f);
        organ->setParameter(Core::kPercussionFast, 1.0f);
        organ->setParameter(Core::kPercussionOn, percussion ? 1.0f : 0.0f);
        // 4410 samples are the unit of the timeline: first key from 0 to 5, legato key from 5 to
        // 10, all keys up from 10 to 12, new phrase from 12 to 15.
        const int32_t s = int32_t(kRate) / 10;  // 100 ms
        std::vector<float> out = render(*organ, 5 * s, {{1, 60, 0, 0}});  // decays to 0 within 250 ms
        if (envelope != nullptr)
            envelope->push_back(organ->core().percussionEnvelope());
        std::vector<float> more = render(*organ, 5 * s, {{1, 64, 0, 0}});  // legato
        if (envelope != nullptr)
            envelope->push_back(organ->core().percussionEnvelope());
        out.insert(out.end(), more.begin(), more.end());
        more = render(*organ, 2 * s, {{0, 60, 0, 0}, {0, 64, 0, 0}});
        if (envelope != nullptr)
            envelope->push_back(organ->core().percussionEnvelope());
        out.insert(out.end(), more.begin(), more.end());
        more = render(*organ, 3 * s, {{1, 67, 0, 0}});  // a new phrase
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    std::vector<float> envelope;
    const std::vector<float> with = play(true, &envelope);
    const std::vector<float> without = play(false, nullptr);
    ASSERT_EQ(with.size(), without.size());
    auto difference = [&](int32_t from, int32_t to) {
        // The energy of what percussion adds between two points, given in tenths of a second.
        // Everything the two runs have in common cancels in the subtraction.
        double e = 0.0;
        for (int32_t i = from * 4410; i < to * 4410; ++i)
            e += double(with[size_t(i)] - without[size_t(i)]) * (with[size_t(i)] - without[size_t(i)]);
        return e;
    };
    // The first key's percussion; none for the legato key (what is left is
    // the output filters' tail of the first one, below -60 dB); the next
    // phrase's first key has its own.
    const double first = difference(0, 1);
    // The first bound makes sure there is percussion to compare with. The 1e-6 after it is −60 dB
    // in energy, and its range covers both the legato key and the release.
    EXPECT_GT(first, 1.0);
    EXPECT_LT(difference(5, 12), 1e-6 * first);
    EXPECT_GT(difference(12, 13), 0.5 * first);
    EXPECT_EQ(envelope[0], 0.0f);
    EXPECT_EQ(envelope[1], 0.0f);  // the legato key did not restart it
    EXPECT_EQ(envelope[2], 1.0f);  // all keys up: ready again
}

TEST_F(ToneWheelOrganTest, PercussionTargetsAndKeyClicksFollowTheirSwitches)
{
    auto organ = loadedOrgan();
    const Core& c = organ->core();
    organ->setParameter(Core::kPercussionOn, 1.0f);
    organ->setParameter(Core::kPercussionKeyAttenuation, 1.0f);  // 0.5 per further key
    render(*organ, 16, {{1, 60, 0, 0}, {1, 64, 0, 0}, {1, 67, 0, 0}});
    EXPECT_FLOAT_EQ(c.keyAttenuation(), 0.5f);
    for (int32_t drawbar : {3, 4}) {
        // The switch chooses which drawbar's wheels are struck: index 3, the octave above the
        // unison, or index 4, three times its frequency. No render follows, so setting the
        // parameter has to update the targets by itself.
        organ->setParameter(Core::kPercussionThird, drawbar == 4 ? 1.0f : 0.0f);
        for (int32_t w = 0; w < Core::kWheels; ++w) {
            const bool struck = w == c.wheelOf(60, drawbar) || w == c.wheelOf(64, drawbar) || w == c.wheelOf(67, drawbar);
            EXPECT_EQ(c.percussionTarget(w), struck ? 1.0f : 0.0f) << drawbar << ' ' << w;
        }
    }

    // A key click is one of the seven samples, added once at its level.
    auto play = [&](float clickLevel) {
        auto o = loadedOrgan();
        o->setParameter(Core::kClickLevel, clickLevel);
        std::vector<float> y = render(*o, int32_t(kRate) / 2, {{1, kA440Key, 0, 0}});
        // After half a second the click must have run out, and the index drawn for it must lie
        // within the set of samples.
        EXPECT_FALSE(o->core().clickActive());
        EXPECT_GE(o->core().clickIndex(), 0);
        EXPECT_LT(o->core().clickIndex(), Core::kClicks);
        return y;
    };
    // At level 0 the click is silent whichever sample was drawn, so the difference between the
    // runs is the click alone.
    const std::vector<float> quiet = play(0.0f);
    const std::vector<float> click = play(0.5f);
    double during = 0.0, after = 0.0;
    // The first 25 ms count as "during" and everything after 200 ms as "after". The stretch
    // between them is left out, because the click may end anywhere in it.
    for (size_t i = 0; i < quiet.size(); ++i) {
        const double d = double(click[i]) - quiet[i];
        (i < size_t(kRate) / 40 ? during : i > size_t(kRate) / 5 ? after : during) += d * d;
    }
    EXPECT_GT(during, 0.01);
    EXPECT_LT(after, 1e-6 * during);  // only the output filters' tail is left
}

TEST_F(ToneWheelOrganTest, EventsActAtTheStartOfTheirBlock)
{
    auto play = [&](std::vector<ToneWheelEvent> events) {
        auto organ = loadedOrgan();
        // Two whole blocks first, so that the second call starts on a block boundary and its event
        // times line up with the blocks.
        render(*organ, 32);
        return render(*organ, 96, events);
    };
    // Times 16 to 31 fall into the same block of 16 samples and act at its start, so 20 and 31
    // must give identical output. 32 opens the next block and has to differ.
    const std::vector<float> at16 = play({{1, kA440Key, 0, 16}});
    EXPECT_EQ(play({{1, kA440Key, 0, 20}}), at16);
    EXPECT_EQ(play({{1, kA440Key, 0, 31}}), at16);
    EXPECT_NE(play({{1, kA440Key, 0, 32}}), at16);
    // A negative time counts as the start of the call.
    EXPECT_EQ(play({{1, kA440Key, 0, -5}}), play({{1, kA440Key, 0, 0}}));
    // Keys outside 0..127 change nothing (and index nothing).
    EXPECT_EQ(play({{1, 128, 0, 0}, {1, -1, 0, 0}, {1, 1 << 30, 0, 3}}), play({}));
    // An event past the end of the call acts at the next block.
    auto organ = loadedOrgan();
    render(*organ, 32);
    // The call takes 10 samples of a 16-sample block, and the event at 50 lies beyond it. The next
    // block starts at sample 16, inside the following call, so the 10 + 86 samples must equal the
    // run with the event at 16.
    std::vector<float> late = render(*organ, 10, {{1, kA440Key, 0, 50}});
    std::vector<float> rest = render(*organ, 86);
    late.insert(late.end(), rest.begin(), rest.end());
    EXPECT_EQ(late, at16);
}

TEST_F(ToneWheelOrganTest, OutputIsTheSameForEveryCallSize)
{
    // All times are multiples of 16 (4096 is block 256, 8000 is block 500), so an event lands on
    // the same block however the calls are cut. Two events share time 8000 to cover their order as
    // well.
    const std::vector<ToneWheelEvent> events = {
        {1, kA440Key, 0, 0}, {1, 72, 0, 4096}, {0, kA440Key, 0, 8000}, {1, 40, 0, 8000}, {0, 72, 0, 12000}};
    const int32_t total = 16000;
    auto play = [&](int32_t callSize) {
        auto organ = loadedOrgan();
        organ->setParameter(Core::kPercussionOn, 1.0f);
        organ->setParameter(Core::kWobble, 1.0f);
        std::vector<float> out;
        for (int32_t start = 0; start < total; start += callSize) {
            const int32_t n = std::min(callSize, total - start);
            std::vector<ToneWheelEvent> inCall;
            // An event goes to the call that contains its time, and its time is then counted from
            // the start of that call. Each event is passed exactly once.
            for (ToneWheelEvent e : events)
                if (e.time >= start && e.time < start + n) {
                    e.time -= start;
                    inCall.push_back(e);
                }
            const std::vector<float> y = render(*organ, n, inCall);
            out.insert(out.end(), y.begin(), y.end());
        }
        return out;
    };
    const std::vector<float> reference = play(16);
    // Two silent runs would also be equal, so the reference must have some sound in it.
    double energy = 0.0;
    for (float v : reference)
        energy += double(v) * v;
    EXPECT_GT(energy, 1.0);
    // None of these sizes is a multiple of 16, so calls end in the middle of blocks and the rest
    // has to be carried over.
    for (int32_t size : {1, 7, 1000})
        EXPECT_EQ(play(size), reference) << size;
}

TEST_F(ToneWheelOrganTest, PitchAndDrawbarPartialsMeasuredWithNumpy)
{
    auto play = [&](std::initializer_list<float> drawbars, const std::string& name) {
        auto organ = loadedOrgan();
        setDrawbars(*organ, drawbars);
        organ->setParameter(Core::kDrive, 1.0f);  // clean: the clipper far away
        // The first 200 ms are rendered and thrown away, so the measurement does not see the key's
        // onset.
        render(*organ, int32_t(kRate) / 5, {{1, kA440Key, 0, 0}});
        // 65536 samples are about 1.5 s, which puts the bins of a plain transform about 0.67 Hz
        // apart.
        const std::vector<float> y = render(*organ, 1 << 16);
        const std::string path = scratch_.file(name);
        // Raw floats in the machine's byte order. The stream is a temporary that closes at the end
        // of this statement, so the file is complete before the script opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(y.data()),
                                                     std::streamsize(y.size() * sizeof(float)));
        return path;
    };
    const std::string unison = play({0, 0, 1, 0, 0, 0, 0, 0, 0}, "unison.f32");
    const std::string all = play({1, 1, 1, 1, 1, 1, 1, 1, 1}, "all.f32");
    // In the order of the drawbars, which is not rising: the second one, at 1.5, comes before the
    // unison.
    const double ratios[] = {0.5, 1.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0};
    std::string request = "peak unison " + unison + " 44100 400 480\n";
    // Each partial is searched within 3 % of its nominal place; for the unison that is 426.8 to
    // 453.2 Hz.
    for (int32_t j = 0; j < 9; ++j)
        request += "peak d" + std::to_string(j) + " " + all + " 44100 " + testsupport::referenceNumber(440.0 * ratios[j] * 0.97)
                   + " " + testsupport::referenceNumber(440.0 * ratios[j] * 1.03) + "\n";
    const testsupport::ReferenceAnswers ref = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/organ_reference.py", request);
    ASSERT_TRUE(ref.ok()) << ref.error;
    // In cents; the allowed 1 cent is about 0.25 Hz at 440 Hz. The partials below get 1 %, about
    // 17 cents.
    EXPECT_NEAR(1200.0 * std::log2(ref.at("unison")[0] / 440.0), 0.0, 1.0);
    for (int32_t j = 0; j < 9; ++j) {
        // The answer holds the frequency of the peak and then its level in dB.
        const std::vector<double>& p = ref.at("d" + std::to_string(j));
        EXPECT_NEAR(p[0] / (440.0 * ratios[j]), 1.0, 0.01) << "drawbar " << j;
        EXPECT_GT(p[1], -40.0) << "drawbar " << j;
    }
}

TEST(ToneWheelOrgan, ToneSectionIsTheBilinearTransformOfItsNetwork)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    const std::vector<double> freqs = {30.0, 200.0, 1000.0, 3000.0, 8000.0, 16000.0};
    struct Case
    {
        float toneSwitch, amount;
    };
    const Case cases[] = {{0.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.5f}, {1.0f, 1.0f}};
    std::string request;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The amount works backwards through a: 0 gives a = 1 and b = 40.17, 0.5 gives b = 97.5,
        // and 1 gives b = 154.83. With the switch on, both polynomials gain a third coefficient
        // and the section becomes second order.
        const double a = 1.0 - cases[i].amount;
        const double b = 154.83 - 114.66 * a;
        const std::vector<double> num = cases[i].toneSwitch > 0.5f
                                            ? std::vector<double>{390000.0, b + 29.7414, 0.011807336 - 0.008743972 * a}
                                            : std::vector<double>{390000.0, b};
        const std::vector<double> den = cases[i].toneSwitch > 0.5f
                                            ? std::vector<double>{662200.0, 659.15646, 0.012009616}
                                            : std::vector<double>{662200.0, 629.296};
        request += enginetest::functionRequest("bilinear", "t" + std::to_string(i), kRate, num, den, freqs);
    }
    const testsupport::ReferenceAnswers ref = testsupport::runPythonReference(enginetest::peripheryScript(), request);
    ASSERT_TRUE(ref.ok()) << ref.error;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // No data is loaded: the tone section follows from the rate and the two parameters alone.
        ToneWheelOrgan organ;
        organ.setSampleRate(kRate);
        organ.setParameter(Core::kToneSwitch, cases[i].toneSwitch);
        organ.setParameter(Core::kToneAmount, cases[i].amount);
        const dsp::Biquad& tone = organ.core().toneSection();
        for (size_t k = 0; k < freqs.size(); ++k)
            EXPECT_NEAR(20.0 * std::log10(tone.magnitudeAt(float(freqs[k]))), ref.at("t" + std::to_string(i))[k], 0.01)
                << i << ' ' << freqs[k];
        if (cases[i].toneSwitch < 0.5f) {
            // A first-order section: no pole left at z = -1.
            EXPECT_EQ(tone.a2, 0.0f);
            EXPECT_EQ(tone.b2, 0.0f);
        }
    }
}

TEST(ToneWheelOrgan, ParametersAndRateAreStoredAndChecked)
{
    ToneWheelOrgan organ;
    EXPECT_EQ(organ.getParameter(0), 1.0f);  // drawbars start full
    EXPECT_FLOAT_EQ(organ.core().clickBaseLevel(), 0.1f);
    // getParameter returns the value as it was set, while the core works with a level derived from
    // it: 0.5 becomes 0.125.
    organ.setParameter(3, 0.5f);
    EXPECT_EQ(organ.getParameter(3), 0.5f);
    EXPECT_FLOAT_EQ(organ.core().drawbarLevel(3), 0.125f);
    // NaN is ignored and the earlier 0.5 stays in place.
    organ.setParameter(3, std::nanf(""));
    EXPECT_EQ(organ.getParameter(3), 0.5f);
    organ.setParameter(28, 0.25f);  // stored only
    EXPECT_EQ(organ.getParameter(28), 0.25f);
    // 32 is outside the parameter range: the value is dropped, and reading it back gives 0, as
    // reading −1 does.
    organ.setParameter(32, 0.25f);
    EXPECT_EQ(organ.getParameter(32), 0.0f);
    EXPECT_EQ(organ.getParameter(-1), 0.0f);
    // The wobble amount depends on the wheel as well as on the parameter, and the step lies
    // between indexes 11 and 12.
    organ.setParameter(Core::kWobble, 0.5f);
    EXPECT_EQ(organ.core().wheel(11).wobbleAmount(), 1.0f);
    EXPECT_EQ(organ.core().wheel(12).wobbleAmount(), 1.5f);
    // Eight drawbars at full level and one at 0.125 make 8.125, and a fifth of that is 1.625. The
    // 0.1 read at the top was the value before any recompute.
    EXPECT_FLOAT_EQ(organ.core().clickBaseLevel(), 0.2f * (8.0f + 0.125f));  // from the first recompute

    // No rate has been set so far, so this is the value the organ starts with.
    EXPECT_EQ(organ.core().wheel(0).period(), 150);
    organ.setSampleRate(48000.0f);
    EXPECT_EQ(organ.core().wheel(0).period(), 165);  // floor(48000 · 0.0034375)
    // Neither 0 nor NaN is a usable rate; both calls must leave the period at its 48 kHz value.
    organ.setSampleRate(0.0f);
    organ.setSampleRate(std::nanf(""));
    EXPECT_EQ(organ.core().wheel(0).period(), 165);
    // Without tables the organ renders silence, in any call size.
    std::vector<float> y(100, 1.0f);
    // The buffer starts filled with ones, so the zeros prove that render writes every sample and
    // does not merely return. With an event count of 0 the event pointer may be null.
    organ.render(y.data(), 100, 0, nullptr);
    for (float v : y)
        EXPECT_EQ(v, 0.0f);
}

}  // namespace

}  // namespace tone_wheel_organ_test
