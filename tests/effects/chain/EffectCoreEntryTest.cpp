// The instrument's entry points: the channel numbers of opcodes 6 and 7 and
// the opcodes as tables, preset files (regular files only), the crossfader
// queries, and texts that do not depend on the C library's locale.
#include "effects/chain/Core.h"
#include "effects/chain/EffectCoreEntry.h"
#include "effects/core/EffectRack.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetXml.h"
#include "effects/core/PitchEstimator.h"
#include "effects/core/RackTuner.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/effects/chain/ChainTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

class FixedPitch : public PitchEstimator
{
public:
    void setup(float, int32_t, float, float) override {}
    void reset() override {}
    float process(const dsp::SignalBuffer&) override { return 220.0f; }
};

float dispatch(Core* core, int32_t opcode, int32_t channel = 0, float value = 0.0f, const char* text = nullptr)
{
    return effectCoreDispatch(core, opcode, channel, value, const_cast<char*>(text));
}

// A core whose preset has two crossfaders (numbers 38 and 39 reach them,
// 40-46 none) driving the "in" pan and the first send's level.
class EntryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        core = effectCoreCreate(44100.0f);
        auto preset = std::make_unique<Preset>();
        preset->insertXfader(-1, Xfader::kFader);
        preset->setXfaderLabel(0, "Width");
        preset->insertXfaderInterpolation(0, -1, ParamAddress::channel(0, "pan"), 0.0f, 1.0f, 0.0f, true);
        preset->insertXfader(-1, Xfader::kFader);
        preset->setXfaderLabel(1, "Send");
        preset->insertXfaderInterpolation(1, -1, ParamAddress::auxSend(0, "level"), 0.0f, 1.0f, 0.0f, true);
        preset->insertXfaderInterpolation(1, -1, ParamAddress::auxSend(1, "level"), 0.0f, 1.0f, 0.0f, true);
        // Through the text, as the instrument hands it over: not modified.
        const std::string text = createPresetXml(*preset)->toString().toStdString();
        ASSERT_EQ(dispatch(core, kCoreLoadPresetText, 0, 0.0f, text.c_str()), 1.0f);
    }
    void TearDown() override { dispatch(core, kCoreDestroy); }

    bool modified()
    {
        return core->withPreset([](Preset& p) { return p.isModified(); });
    }
    std::vector<float> allChannels()
    {
        std::vector<float> values;
        for (int32_t n = 0; n < kCoreChannelCount; ++n)
            values.push_back(dispatch(core, kCoreGetParameter, n));
        return values;
    }

    Core* core = nullptr;
};

// The numbers as the instrument's adapters use them, written out from the
// layout "5 slot switches per channel, then 5 settings per channel, …".
TEST(CoreChannelTable, NumbersFollowTheLayoutOfTheChain)
{
    struct Row
    {
        CoreChannelKind kind;
        int addressKind;
        int index;
        std::string name;
    };
    std::vector<Row> expected;
    for (int channel = 0; channel < 4; ++channel)
        for (int slot = 0; slot < 5; ++slot)
            expected.push_back({CoreChannelKind::kSlotSwitch, channel, slot, "power"});
    for (int channel = 0; channel < 3; ++channel)
    {
        expected.push_back({CoreChannelKind::kValue, channel, -1, "volume"});
        expected.push_back({CoreChannelKind::kValue, channel, -1, "pan"});
        for (const char* name : {"mute", "solo", "phase"})
            expected.push_back({CoreChannelKind::kSwitch, channel, -1, name});
    }
    expected.push_back({CoreChannelKind::kValue, 3, -1, "volume"});
    expected.push_back({CoreChannelKind::kValue, 3, -1, "pan"});
    expected.push_back({CoreChannelKind::kSwitch, 3, -1, "bypass"});
    for (int xfader = 0; xfader < 9; ++xfader)
        expected.push_back({CoreChannelKind::kCrossfader, 0, xfader, ""});
    for (int send = 0; send < 2; ++send)
    {
        expected.push_back({CoreChannelKind::kValue, ParamAddress::kAuxSendKind, send, "level"});
        expected.push_back({CoreChannelKind::kChoice, ParamAddress::kAuxSendKind, send, "split"});
    }
    expected.push_back({CoreChannelKind::kValue, -1, -1, "in_lev"});
    expected.push_back({CoreChannelKind::kSwitch, -1, -1, "sidechain_on"});
    expected.push_back({CoreChannelKind::kChoice, -1, -1, "sidechain_mix"});

    const auto& table = coreChannelTable();
    ASSERT_EQ(expected.size(), table.size());
    for (size_t n = 0; n < table.size(); ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(table[n].kind, expected[n].kind);
        EXPECT_EQ(table[n].addressIndex, expected[n].index);
        if (expected[n].kind == CoreChannelKind::kCrossfader)
            continue;
        EXPECT_EQ(table[n].addressKind, expected[n].addressKind);
        EXPECT_EQ(std::string(table[n].name), expected[n].name);
    }
}

// Every number moves its own parameter and no other, and reads back as its
// kind says; the preset sees the change through its own reads.
TEST_F(EntryTest, EachNumberSetsOnlyItsOwnParameter)
{
    const auto& table = coreChannelTable();
    for (int32_t n = 0; n < kCoreChannelCount; ++n)
    {
        SCOPED_TRACE(n);
        const CoreChannel& row = table[static_cast<size_t>(n)];
        const std::vector<float> before = allChannels();
        float value = 0.0f;
        float expected = 0.0f;
        switch (row.kind)
        {
        case CoreChannelKind::kSlotSwitch:
        case CoreChannelKind::kSwitch:
            value = before[static_cast<size_t>(n)] >= 0.5f ? 0.2f : 0.7f;   // flips it
            expected = value >= 0.5f ? 1.0f : 0.0f;
            break;
        case CoreChannelKind::kValue:
            value = expected = 0.375f;
            break;
        case CoreChannelKind::kChoice:
            value = expected = 3.0f;
            break;
        case CoreChannelKind::kCrossfader:
            value = 0.625f;
            expected = row.addressIndex < 2 ? 0.625f : 0.0f;
            break;
        }
        dispatch(core, kCoreSetParameter, n, value);
        const std::vector<float> after = allChannels();
        EXPECT_FLOAT_EQ(after[static_cast<size_t>(n)], expected);
        for (int32_t m = 0; m < kCoreChannelCount; ++m)
        {
            if (m == n)
                continue;
            // A crossfader moves what it drives: "in" pan (21) and the send levels (47, 49).
            const bool driven = (n == 38 && m == 21) || (n == 39 && (m == 47 || m == 49));
            if (!driven)
            {
                EXPECT_EQ(after[static_cast<size_t>(m)], before[static_cast<size_t>(m)]) << "number " << m;
            }
        }
        // The preset's own view agrees.
        core->withPreset([&](Preset& p) {
            const ParamAddress address(row.addressKind, row.addressIndex, row.name ? row.name : "");
            switch (row.kind)
            {
            case CoreChannelKind::kSlotSwitch:
                EXPECT_EQ(p.getParameterBool(address), expected < 0.5f);   // "power" is the inverse
                break;
            case CoreChannelKind::kValue:
            case CoreChannelKind::kSwitch:
                EXPECT_FLOAT_EQ(p.getParameterNormalized(address), expected);
                break;
            case CoreChannelKind::kChoice:
                EXPECT_FLOAT_EQ(p.getParameterValue(address), expected);
                break;
            case CoreChannelKind::kCrossfader:
                EXPECT_EQ(p.getNumXfaders(), 2);
                break;
            }
        });
    }
}

TEST_F(EntryTest, SettingsReadBackAsTheirKindSays)
{
    dispatch(core, kCoreSetParameter, 3, 1.0f);
    EXPECT_EQ(dispatch(core, kCoreGetParameter, 3), 1.0f);
    // The rack's engine is switched off by the next block.
    std::vector<float> left(16), right(16);
    float* channels[2] = {left.data(), right.data()};
    effectCoreProcess(core, channels, 2, 2, 16, 0);
    core->withPreset([](Preset& p) {
        EXPECT_TRUE(p.isSlotBypassed(0, 3));
        EXPECT_FALSE(p.getParameterBool(ParamAddress::slot(0, 3, "power")));
        EXPECT_EQ(p.getRack()->getSlotProperty(0, 3, EffectRack::kPropertyActive), 0.0f);
    });
    dispatch(core, kCoreSetParameter, 20, 0.5f);
    EXPECT_EQ(dispatch(core, kCoreGetParameter, 20), 0.5f);
    dispatch(core, kCoreSetParameter, 22, 0.49f);
    EXPECT_EQ(dispatch(core, kCoreGetParameter, 22), 0.0f);
    dispatch(core, kCoreSetParameter, 22, 0.5f);
    EXPECT_EQ(dispatch(core, kCoreGetParameter, 22), 1.0f);
    dispatch(core, kCoreSetParameter, 48, 1000.0f);
    EXPECT_EQ(dispatch(core, kCoreGetParameter, 48), 1000.0f);
    core->withPreset([](Preset& p) { EXPECT_EQ(p.getRack()->getSplit(0), 1000); });
}

TEST_F(EntryTest, OnlyAChangedValueMarksThePresetModified)
{
    EXPECT_FALSE(modified());
    dispatch(core, kCoreSetParameter, 22, 0.0f);   // "in" mute is off already
    dispatch(core, kCoreSetParameter, 0, 0.0f);    // slot 0 of "in" runs already
    EXPECT_FALSE(modified());
    for (int32_t n : {-1, 54, 1000})
    {
        dispatch(core, kCoreSetParameter, n, 1.0f);
        EXPECT_EQ(dispatch(core, kCoreGetParameter, n), 0.0f) << n;
    }
    dispatch(core, kCoreSetParameter, 44, 1.0f);   // crossfader 6 does not exist
    EXPECT_FALSE(modified());
    dispatch(core, kCoreSetParameter, 22, 1.0f);
    EXPECT_TRUE(modified());
}

// Opcodes the core does not act on answer 0 and leave the text buffer and
// the preset alone.
TEST_F(EntryTest, UnusedOpcodesDoNothing)
{
    for (int32_t opcode : {2, 3, 4, 5, 8, 9, 10, 11, 21, 99, -1})
    {
        SCOPED_TRACE(opcode);
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        buffer[255] = '\0';
        EXPECT_EQ(effectCoreDispatch(core, opcode, 3, 1.0f, buffer), 0.0f);
        EXPECT_EQ(std::string(buffer), std::string(255, 'x'));
    }
    EXPECT_FALSE(modified());
    EXPECT_EQ(dispatch(nullptr, kCoreGetParameter, 20), 0.0f);
    EXPECT_EQ(dispatch(nullptr, kCoreLatency), 0.0f);
}

TEST_F(EntryTest, OpcodesReachTheRack)
{
    // 15: tempo, only when it differs.
    dispatch(core, kCoreSetTempo, 0, 87.5f);
    EXPECT_EQ(core->getTempo(), 87.5f);
    dispatch(core, kCoreSetTempo, 0, std::nanf(""));
    EXPECT_EQ(core->getTempo(), 87.5f);

    // 16: the input peak of channel 0 in dB; the reading clears it.
    std::vector<float> left(64, 0.5f), right(64, 0.25f);
    float* channels[2] = {left.data(), right.data()};
    effectCoreProcess(core, channels, 2, 2, 64, 0);
    EXPECT_NEAR(dispatch(core, kCoreLevelReading, 0), 20.0 * std::log10(0.5), 0.01);
    EXPECT_NEAR(dispatch(core, kCoreLevelReading, 1), 20.0 * std::log10(0.25), 0.01);
    EXPECT_EQ(dispatch(core, kCoreLevelReading, 0), -10000.0f);
    EXPECT_EQ(dispatch(core, kCoreLevelReading, 8), -10000.0f);

    // 17: latency in samples; a host block that is no multiple of 16 puts
    // the rack's block adapter on its 16-sample FIFO.
    EXPECT_EQ(dispatch(core, kCoreLatency), 0.0f);
    effectCoreProcess(core, channels, 2, 2, 10, 0);
    EXPECT_EQ(dispatch(core, kCoreLatency), 16.0f);

    // 18, 19: the tuner switch and its reading: the note with its cents as
    // the fraction, from an estimator that always hears 220 Hz.
    core->withPreset([](Preset& p) { p.getRack()->tuner().setPitchEstimator(std::make_unique<FixedPitch>()); });
    std::vector<float> tone(4096);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / 44100.0));
    auto playTone = [&] {
        for (int block = 0; block < 4; ++block)   // 0.37 s
        {
            std::vector<float> copy = tone;
            float* blockChannels[2] = {copy.data(), copy.data()};
            effectCoreProcess(core, blockChannels, 2, 2, 4096, 0);
        }
    };
    playTone();
    EXPECT_EQ(dispatch(core, kCoreTunerReading), -1.0f);   // switched off
    dispatch(core, kCoreTunerSwitch, 0, 1.0f);
    playTone();
    const double note = 39.863148 * std::log10(8.0 / 440.0 * 220.0) + 45.0;
    EXPECT_NEAR(dispatch(core, kCoreTunerReading), note, 0.002);
    // Switches and reset take effect with the next block.
    dispatch(core, kCoreTunerSwitch, 0, 0.49f);
    effectCoreProcess(core, channels, 2, 2, 16, 0);
    EXPECT_EQ(dispatch(core, kCoreTunerReading), -1.0f);

    // 1: reset clears the adapter back to blocks in place.
    dispatch(core, kCoreReset);
    effectCoreProcess(core, channels, 2, 2, 16, 0);
    EXPECT_EQ(dispatch(core, kCoreLatency), 0.0f);
    // 20: the song position is taken (no crash; LFO phases follow it).
    dispatch(core, kCoreSongPosition, 0, 12.0f);
}

TEST_F(EntryTest, CrossfaderQueries)
{
    EXPECT_EQ(effectCoreXfaderCount(core), 2);
    EXPECT_EQ(effectCoreXfaderParameterCount(core, 0), 1);
    EXPECT_EQ(effectCoreXfaderParameterCount(core, 1), 2);
    EXPECT_EQ(effectCoreXfaderParameterCount(core, 2), -1);
    EXPECT_EQ(effectCoreXfaderParameterCount(core, -1), -1);
    char label[256];
    effectCoreXfaderLabel(core, 1, label, sizeof label);
    EXPECT_STREQ(label, "Send");
    effectCoreXfaderLabel(core, 0, label, 3);
    EXPECT_STREQ(label, "Wi");
    effectCoreXfaderLabel(core, 5, label, sizeof label);
    EXPECT_STREQ(label, "");
    EXPECT_EQ(effectCoreXfaderCount(nullptr), 0);
}

TEST_F(EntryTest, PresetFilesAreRegularFilesNamedByAbsolutePaths)
{
    TempDir dir;
    const std::string good = dir.file("chain.xml");
    dispatch(core, kCoreSetParameter, 20, 0.25f);
    EXPECT_EQ(dispatch(core, kCoreSavePresetFile, 0, 0.0f, good.c_str()), 1.0f);
    EXPECT_FALSE(modified());
    core->withPreset([&](Preset& p) { EXPECT_EQ(p.getFile().getFullPathName().toStdString(), good); });

    const std::string folder = dir.file("folder");
    ::mkdir(folder.c_str(), 0700);
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    clearErrorLog();
    dispatch(core, kCoreSetParameter, 20, 0.75f);
    struct Case
    {
        std::string path;
        bool loads;
        bool saves;
    };
    const Case cases[] = {
        {good, true, true},
        {dir.file("new.xml"), false, true},       // saving creates it
        {folder, false, false},
        {fifo, false, false},                     // would block the reader, or turn into a file
        {"/dev/zero", false, false},
        {"/dev/null", false, false},
        {"chain.xml", false, false},              // relative
        {"", false, false},
        {dir.file("missing/chain.xml"), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dispatch(core, kCoreLoadPresetFile, 0, 0.0f, c.path.c_str()), c.loads ? 1.0f : 0.0f);
        if (c.loads)
        {
            EXPECT_EQ(dispatch(core, kCoreGetParameter, 20), 0.25f);   // what the file holds
            dispatch(core, kCoreSetParameter, 20, 0.75f);
        }
        else
        {
            EXPECT_EQ(dispatch(core, kCoreGetParameter, 20), 0.75f);   // the preset stays
        }
        EXPECT_EQ(dispatch(core, kCoreSavePresetFile, 0, 0.0f, c.path.c_str()), c.saves ? 1.0f : 0.0f);
    }
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_NE(errorLogText().find("is not a regular file"), std::string::npos);
    EXPECT_NE(errorLogText().find("is not an absolute path"), std::string::npos);
    EXPECT_EQ(dispatch(core, kCoreLoadPresetFile, 0, 0.0f, nullptr), 0.0f);
}

TEST_F(EntryTest, PresetTextLoadsOrLeavesTheChainAlone)
{
    auto preset = std::make_unique<Preset>();
    preset->setParameterNormalized(ParamAddress::channel(1, "volume"), 0.125);
    const std::string text = createPresetXml(*preset)->toString().toStdString();
    EXPECT_EQ(dispatch(core, kCoreLoadPresetText, 0, 0.0f, text.c_str()), 1.0f);
    EXPECT_EQ(dispatch(core, kCoreGetParameter, 25), 0.125f);
    EXPECT_EQ(effectCoreXfaderCount(core), 0);
    EXPECT_FALSE(modified());
    for (const char* bad : {"", "<preset", "<notapreset/>", static_cast<const char*>(nullptr)})
        EXPECT_EQ(dispatch(core, kCoreLoadPresetText, 0, 0.0f, bad), 0.0f);
    EXPECT_EQ(dispatch(core, kCoreGetParameter, 25), 0.125f);

    // A chunk whose bytes are not UTF-8 (a damaged project): refused with a
    // log line before anything decodes it; the chain plays on.
    std::string damaged = text;
    damaged.insert(damaged.find("<preset") + 8, "name=\"\xF5\xF5\xF5\xF5\" ");
    clearErrorLog();
    EXPECT_EQ(dispatch(core, kCoreLoadPresetText, 0, 0.0f, damaged.c_str()), 0.0f);
    EXPECT_NE(errorLogText().find("is not valid UTF-8"), std::string::npos);
    EXPECT_EQ(dispatch(core, kCoreGetParameter, 25), 0.125f);
    // The same for a preset file's path.
    const std::string path = "/tmp/\xF5\xF5.xml";
    EXPECT_EQ(dispatch(core, kCoreLoadPresetFile, 0, 0.0f, path.c_str()), 0.0f);
    EXPECT_NE(errorLogText().find("the preset file's path is not UTF-8"), std::string::npos);
}

// Makes a German locale (decimal comma) in a scratch folder with localedef;
// false when the system cannot.
bool buildCommaLocale(const TempDir& dir)
{
    if (!testsupport::haveProgram("localedef"))
        return false;
    const std::string target = dir.file("de_DE.UTF-8");
    testsupport::runCommand("localedef -i de_DE -f UTF-8 " + testsupport::shellQuote(target) + " >/dev/null 2>&1");
    return ::access(target.c_str(), R_OK) == 0;
}

constexpr const char* kChildVariable = "MAROVIA_COMMA_LOCALE_CHILD";

// The part that runs in a process whose whole locale is German, as a host
// may set it: the results go to standard output, one "key value" per line.
void runUnderCommaLocale()
{
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    std::printf("locale %s\nprobe %s\n", set != nullptr ? set : "none", probe);

    auto reference = std::make_unique<Preset>();
    reference->replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
    reference->setParameterValue(ParamAddress::slot(0, 0, "threshold"), -12.5);
    reference->insertXfader(-1, Xfader::kFader);
    reference->setXfaderValue(0, 0.3f);
    const std::string plain = std::getenv(kChildVariable);   // the text the parent wrote in the C locale

    Core* core = effectCoreCreate(44100.0f);
    std::printf("loaded %d\n", dispatch(core, kCoreLoadPresetText, 0, 0.0f, plain.c_str()) > 0.5f ? 1 : 0);
    // Numbers printed without the C library (it would write commas here).
    auto print = [](const char* key, float v) {
        char text[32];
        *std::to_chars(text, text + sizeof text - 1, v).ptr = '\0';
        std::printf("%s %s\n", key, text);
    };
    print("xfader", dispatch(core, kCoreGetParameter, 38));
    print("threshold", core->withPreset([](Preset& p) {
        return p.getParameterValue(ParamAddress::slot(0, 0, "threshold"));
    }));
    const std::string written =
        core->withPreset([](Preset& p) { return createPresetXml(p)->toString().toStdString(); });
    std::printf("same %d\n", written == plain ? 1 : 0);
    std::printf("built %d\n", createPresetXml(*reference)->toString().toStdString() == plain ? 1 : 0);
    dispatch(core, kCoreDestroy);
    std::setlocale(LC_ALL, "C");
}

// A host may run with a locale whose decimal mark is a comma, set for the
// whole process; presets read and write the same texts under it. The case
// runs itself again in a child process with that locale in force.
TEST(CoreTexts, ADecimalCommaLocaleChangesNoNumberText)
{
    if (std::getenv(kChildVariable) != nullptr)
    {
        runUnderCommaLocale();
        return;
    }
    TempDir dir;
    if (!buildCommaLocale(dir))
        GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here";

    auto reference = std::make_unique<Preset>();
    reference->replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
    reference->setParameterValue(ParamAddress::slot(0, 0, "threshold"), -12.5);
    reference->insertXfader(-1, Xfader::kFader);
    reference->setXfaderValue(0, 0.3f);
    const std::string plain = createPresetXml(*reference)->toString().toStdString();
    ASSERT_NE(plain.find("0.300000011920929"), std::string::npos);

    // glibc keeps the locale path it was given for the process's lifetime:
    // the child's leak report is off.
    const std::string command = std::string(kChildVariable) + "=" + testsupport::shellQuote(plain) +
                                " LOCPATH=" + testsupport::shellQuote(dir.path()) +
                                " ASAN_OPTIONS=detect_leaks=0 /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=CoreTexts.ADecimalCommaLocaleChangesNoNumberText";
    const auto result = testsupport::runCommand(command);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto value = [&](const std::string& key) {
        const size_t at = result.output.find("\n" + key + " ");
        return at == std::string::npos ? std::string() : result.output.substr(at + key.size() + 2,
                                                       result.output.find('\n', at + 1) - at - key.size() - 2);
    };
    EXPECT_EQ(value("probe"), "0,5") << result.output;   // the locale is in force in the child
    EXPECT_EQ(value("loaded"), "1");
    EXPECT_EQ(value("xfader"), "0.3");
    EXPECT_EQ(value("threshold"), "-12.5");
    EXPECT_EQ(value("same"), "1");
    EXPECT_EQ(value("built"), "1");
}

}  // namespace
