// An AAX instance's life: EffectInit opens and configures the instrument,
// mirrors its parameters, follows the host's rate, ties the render context to
// the instance, and fails cleanly when the instrument cannot be made.
#include "AAX/AaxRenderContext.h"
#include "tests/Common/AAX/AaxTestRig.h"
#include "platform/vst2/VstOpcodes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<int32_t> opcodes(const TestProductReport& report)
{
    return std::vector<int32_t>(report.opcodes, report.opcodes + report.opcodeCount);
}

std::string valueText(const AAX_IParameter& parameter)
{
    char text[32] = {};
    EXPECT_TRUE(parameter.GetValueString(text, sizeof(text)));
    return text;
}

}  // namespace

TEST(AaxInstance, EffectInitOpensTheInstrumentAtTheHostsRateWithBlocksOf1024)
{
    struct Case
    {
        bool rateKnown;
        double rate;
        float expected;
    };
    for (const Case& c : {Case{false, 96000.0, 44100.0f}, Case{true, 48000.0, 48000.0f}}) {
        fakeaax::HostOptions options;
        options.sampleRate = c.rate;
        options.sampleRateKnown = c.rateKnown;
        RichRig rig(options);
        ASSERT_NE(rig.instance, nullptr);
        EXPECT_EQ(rig.instance->initResult(), AAX_SUCCESS);
        const TestProductReport& report = rig.report();
        std::vector<int32_t> expected = {effOpen, effCanDo, effSetSampleRate, effSetBlockSize, effMainsChanged};
        expected.insert(expected.end(), 10, effGetParamName);
        const std::vector<int32_t> seen = opcodes(report);
        ASSERT_GE(seen.size(), expected.size());
        EXPECT_EQ(std::vector<int32_t>(seen.begin(), seen.begin() + long(expected.size())), expected);
        EXPECT_EQ(report.opens, 1);
        EXPECT_EQ(report.sampleRate, c.expected);
        EXPECT_EQ(rig.wrapper->sampleRate(), double(c.expected));
        EXPECT_EQ(report.blockSize, 1024);
        EXPECT_EQ(report.resumes, 1);
        EXPECT_EQ(report.speakerCalls, 0) << "an instrument keeps its arrangement";
        EXPECT_EQ(rig.instance->controller().latency(), 64);
    }
}

TEST(AaxInstance, TheParametersAreTheBypassAndTheInstrumentsOwn)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    AAX_CEffectParameters& parameters = *rig.instance->parameters();
    ASSERT_EQ(parameters.GetNumberOfParameters(), 11);

    const AAX_IParameter& bypass = *parameters.GetParameter(0);
    EXPECT_STREQ(bypass.Identifier(), "MasterBypassID");
    EXPECT_STREQ(bypass.Name(), "Master Bypass");
    EXPECT_EQ(bypass.GetNumberOfSteps(), 2u);
    EXPECT_EQ(bypass.GetType(), AAX_eParameterType_Discrete);
    EXPECT_EQ(bypass.GetNormalizedValue(), 0.0);
    EXPECT_EQ(valueText(bypass), "bypass");
    ASSERT_EQ(rig.instance->setParameter("MasterBypassID", 1.0), AAX_SUCCESS);
    EXPECT_EQ(valueText(bypass), "on");

    struct Case
    {
        int position;
        const char* identifier;
        const char* name;
        const char* text;
    };
    // Names cut to 8 characters; a parameter without a name is "Noname";
    // defaults are the instrument's values right after it opened.
    for (const Case& c : {Case{1, "pm00", "Gain", "1.00"}, Case{2, "pm01", "Paramete", "0.25"},
                          Case{3, "pm02", "Noname", "0.75"}, Case{10, "pm09", "P9", "0.50"}}) {
        const AAX_IParameter& parameter = *parameters.GetParameter(c.position);
        EXPECT_STREQ(parameter.Identifier(), c.identifier);
        EXPECT_STREQ(parameter.Name(), c.name);
        EXPECT_EQ(valueText(parameter), c.text) << c.identifier;
        EXPECT_EQ(parameter.GetNumberOfSteps(), 21u);
        EXPECT_EQ(parameter.GetType(), AAX_eParameterType_Continuous);
        EXPECT_TRUE(parameter.Automatable());
    }
}

TEST(AaxInstance, ParameterIdentifiersNameOnlyTheInstrumentsParameters)
{
    RichRig rig;
    ASSERT_NE(rig.wrapper, nullptr);
    struct Case
    {
        const char* identifier;
        int32_t index;
    };
    // The instrument has 10 parameters: "pm10" to "pm99" name none of them.
    for (const Case& c : {Case{"pm00", 0}, Case{"pm07", 7}, Case{"pm7", 7}, Case{"pm09", 9}, Case{"pm10", -1},
                          Case{"pm99", -1}, Case{"pm100", -1}, Case{"px07", -1}, Case{"pm", -1}, Case{"pm-1", -1},
                          Case{"pm07 ", -1}, Case{"", -1}, Case{"MasterBypassID", -1}})
        EXPECT_EQ(rig.wrapper->parameterIndexFromId(c.identifier), c.index) << '"' << c.identifier << '"';
    EXPECT_EQ(rig.wrapper->parameterIndexFromId(nullptr), -1);
    char identifier[16];
    DODUDE::parameterIdFromIndex(identifier, sizeof(identifier), 7);
    EXPECT_STREQ(identifier, "pm07");
}

TEST(AaxInstance, HostParameterChangesReachTheInstrumentClamped)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    TestProductReport& report = rig.report();
    struct Case
    {
        const char* identifier;
        double value;
        AAX_Result result;
        int32_t index;        // -1: the instrument is not told
        float told;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{"pm01", 0.6, AAX_SUCCESS, 1, 0.6f}, Case{"pm03", 1.7, AAX_SUCCESS, 3, 1.0f},
                          Case{"pm04", -0.2, AAX_SUCCESS, 4, 0.0f}, Case{"MasterBypassID", 1.0, AAX_SUCCESS, -1, 0},
                          Case{"pm99", 0.5, AAX_ERROR_INVALID_PARAMETER_ID, -1, 0},
                          Case{"pm02", nan, AAX_ERROR_INVALID_ARGUMENT, -1, 0}}) {
        const int32_t before = report.setParameterCalls;
        EXPECT_EQ(rig.instance->setParameter(c.identifier, c.value), c.result) << c.identifier;
        if (c.index < 0) {
            EXPECT_EQ(report.setParameterCalls, before) << c.identifier;
            continue;
        }
        EXPECT_EQ(report.setParameterCalls, before + 1) << c.identifier;
        EXPECT_EQ(report.lastParameterIndex, c.index);
        EXPECT_FLOAT_EQ(report.lastParameterValue, c.told) << c.identifier;
    }
}

TEST(AaxInstance, AHostRateChangeSwitchesTheInstrumentOffForTheNewRate)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    TestProductReport& report = rig.report();
    const int32_t before = report.opcodeCount;
    rig.host.setSampleRate(96000.0);
    EXPECT_EQ(report.sampleRate, 96000.0f);
    EXPECT_EQ(rig.wrapper->sampleRate(), 96000.0);
    const std::vector<int32_t> seen = opcodes(report);
    EXPECT_EQ(std::vector<int32_t>(seen.begin() + before, seen.end()),
              (std::vector<int32_t>{effMainsChanged, effSetSampleRate, effMainsChanged}));
    EXPECT_EQ(report.suspends, 1);
    EXPECT_EQ(report.resumes, 2);
    // The same rate again changes nothing.
    rig.host.setSampleRate(96000.0);
    EXPECT_EQ(report.opcodeCount, before + 3);
}

TEST(AaxInstance, TheRenderContextsPrivateDataNamesTheInstance)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    const auto* context = static_cast<AaxRenderContext*>(rig.instance->context());
    ASSERT_NE(context->privateData, nullptr);
    EXPECT_EQ(context->privateData->mInstance, static_cast<DODUDE_CInstr*>(rig.wrapper));
    EXPECT_TRUE(rig.host.assertions().texts().empty());

    // A block of the wrong size is reported; one too small for the pointer
    // stays cleared rather than being written past.
    struct Case
    {
        uint32_t bytes;
        bool holdsInstance;
    };
    for (const Case& c : {Case{4, false}, Case{16, true}}) {
        rig.host.assertions().clear();
        std::vector<uint8_t> block(c.bytes, 0xA5);
        EXPECT_EQ(rig.wrapper->ResetFieldData(kAaxField_PrivateData, block.data(), c.bytes), AAX_SUCCESS);
        EXPECT_EQ(rig.host.assertions().texts(),
                  std::vector<std::string>{"iDataSize == sizeof(AAX_SInstrumentPrivateData)"});
        DODUDE_CInstr* stored = nullptr;
        if (c.holdsInstance)
            std::memcpy(&stored, block.data(), sizeof(stored));
        EXPECT_EQ(stored, c.holdsInstance ? static_cast<DODUDE_CInstr*>(rig.wrapper) : nullptr);
        for (size_t i = c.holdsInstance ? sizeof(void*) : 0; i < block.size(); ++i)
            EXPECT_EQ(block[i], 0) << c.bytes << " bytes, byte " << i;
    }
}

namespace {

intptr_t otherThreadsAnswer = -1;
intptr_t ownThreadsAnswer = -1;

void askFromTwoThreads()
{
    // A record without its wrapper, as an instrument being built has one.
    std::thread other([] { otherThreadsAnswer = aaxHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0); });
    other.join();
    ownThreadsAnswer = aaxHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0);
}

}  // namespace

TEST(AaxInstance, OnlyTheBuildingThreadFindsTheInstanceBeingInitialised)
{
    TestProductKnobs knobs;
    knobs.onConstruct = &askFromTwoThreads;
    {
        RichRig rig({}, "stereo", knobs);
        ASSERT_NE(rig.instance, nullptr);
        EXPECT_EQ(rig.report().constructorVersion, 2200);
        EXPECT_EQ(ownThreadsAnswer, 2200);
        EXPECT_EQ(otherThreadsAnswer, 0);
        // Once built, nothing is found that way, neither during nor after the instance's life.
        EXPECT_EQ(aaxHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 0);
    }
    EXPECT_EQ(aaxHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 0);
}

TEST(AaxInstance, DestroyingTheInstanceClosesItsInstrument)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    TestProductReport& report = rig.report();
    rig.host.destroyInstance(rig.instance);
    EXPECT_FALSE(report.alive);
    EXPECT_EQ(report.closes, 1);
}

TEST(AaxInstance, AnInstanceWithoutItsInstrumentFailsEveryCallAndRendersSilence)
{
    RichRig rig;
    aaxTestProduct()->knobs.factoryFails = true;
    fakeaax::FakeInstance* orphan = rig.host.createInstance(richEffect());
    aaxTestProduct()->knobs.factoryFails = false;
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->initResult(), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(rig.host.assertions().texts(), std::vector<std::string>{"instrument != nullptr"});

    ASSERT_TRUE(rig.host.renderCall({orphan}, 300));
    for (int32_t c = 0; c < orphan->outputChannels(); ++c)
        for (int32_t i = 0; i < 300; ++i)
            ASSERT_EQ(orphan->output(c)[i], 0.0f) << "channel " << c << " frame " << i;

    std::vector<char> chunk;
    EXPECT_EQ(orphan->saveChunk(chunk, DODUDE::kChunkID), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(orphan->restoreChunk({'1'}, DODUDE::kChunkID), AAX_ERROR_NOT_INITIALIZED);
    int32_t count = 0;
    EXPECT_EQ(orphan->parameters()->GetNumberOfChunks(&count), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(orphan->setParameter("MasterBypassID", 1.0), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(orphan->setParameter("pm00", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
    rig.host.setSampleRate(48000.0);
    rig.host.destroyInstance(orphan);
}
