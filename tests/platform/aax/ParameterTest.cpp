// Our AAX stand-in's parameters: tapers, display texts, values set by the
// host and by the plug-in (through the host's automation), the parameter
// manager and the effect-parameters base.
#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_CParameter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Plays the host's side of automation: it notes each request in order and accepts it, but never
// sends the value back to the parameter. Tests can so see what a parameter does while the host's
// answer is outstanding.
struct Requests final : AAX_IAutomationDelegate
{
    AAX_Result PostSetValueRequest(const char* id, double value) override
    {
        // std::to_string writes six decimals, hence "0.000000" and "0.250000" in the expected
        // lists.
        seen.push_back(std::string("set ") + id + " " + std::to_string(value));
        return AAX_SUCCESS;
    }
    AAX_Result PostTouchRequest(const char* id) override
    {
        seen.push_back(std::string("touch ") + id);
        return AAX_SUCCESS;
    }
    AAX_Result PostReleaseRequest(const char* id) override
    {
        seen.push_back(std::string("release ") + id);
        return AAX_SUCCESS;
    }
    std::vector<std::string> seen;
};

AAX_CParameter<float>* level(const char* id = "level", float defaultValue = 0.5f)
{
    // The range is 20 wide and starts at -10, so a real value v lies at (v + 10) / 20. The display
    // has two decimals and one trailing space, which is why the texts below end in a blank.
    return new AAX_CParameter<float>(id, "Level", defaultValue, AAX_CLinearTaperDelegate<float, 0>(-10.0f, 10.0f),
                                     AAX_CNumberDisplayDelegate<float, 2, 1>(), true);
}

std::string text(const AAX_IParameter& parameter)
{
    // A failed conversion reads "(none)", so it cannot pass for an empty text.
    char buffer[32] = {};
    return parameter.GetValueString(buffer, sizeof(buffer)) ? buffer : "(none)";
}

}  // namespace

TEST(AaxStandInParameters, TapersMapRealValuesToTheUnitRange)
{
    // The second template argument is the rounding: 0 leaves values as they are, 10 rounds to
    // tenths. At 0.25 the tenths taper gives 0.3, and at 0.49 it gives 0.5, while the linear one
    // keeps -0.2.
    const AAX_CLinearTaperDelegate<float, 0> linear(-10.0f, 10.0f);
    const AAX_CLinearTaperDelegate<float, 10> tenths(0.0f, 1.0f);
    // The switch turns over at 0.5 itself: 0.49 is still false, 0.5 is true.
    const AAX_CBinaryTaperDelegate<bool> binary;
    struct Case
    {
        double normalized;
        float linear;
        float tenths;
        bool binary;
    };
    for (const Case& c : {Case{0.0, -10.0f, 0.0f, false}, Case{0.25, -5.0f, 0.3f, false},
                          Case{0.49, -0.2f, 0.5f, false}, Case{0.5, 0.0f, 0.5f, true}, Case{1.0, 10.0f, 1.0f, true}}) {
        EXPECT_NEAR(linear.NormalizedToReal(c.normalized), c.linear, 1e-5f) << c.normalized;
        EXPECT_NEAR(tenths.NormalizedToReal(c.normalized), c.tenths, 1e-6f) << c.normalized;
        EXPECT_EQ(binary.NormalizedToReal(c.normalized), c.binary) << c.normalized;
    }
    // 15 lies above the range and is brought to 10 before the mapping, so the result is 1.0 and
    // not 1.25.
    EXPECT_EQ(linear.RealToNormalized(15.0f), 1.0) << "constrained to the range first";
    EXPECT_EQ(linear.RealToNormalized(-5.0f), 0.25);
    EXPECT_EQ(binary.RealToNormalized(true), 1.0);
}

TEST(AaxStandInParameters, DisplaysWriteTheirTextOrNothing)
{
    // The template numbers are the decimals and the trailing spaces, so <2, 0> writes "0.50" and
    // <1, 2> writes "0.5" and two blanks.
    const AAX_CNumberDisplayDelegate<float, 2, 0> number;
    const AAX_CNumberDisplayDelegate<float, 1, 2> spaced;
    const AAX_CBinaryDisplayDelegate<bool> binary("bypass", "on");
    struct Case
    {
        float value;
        const char* number;
        const char* spaced;
    };
    // Two cases are easy to break: -0.001 rounds to zero and must lose its minus sign, and -2.25
    // lies exactly between two tenths and goes to the even one, -2.2.
    for (const Case& c : {Case{0.5f, "0.50", "0.5  "}, Case{1.0f, "1.00", "1.0  "}, Case{0.333f, "0.33", "0.3  "},
                          Case{-0.001f, "0.00", "0.0  "}, Case{-2.25f, "-2.25", "-2.2  "}}) {
        char buffer[16];
        ASSERT_TRUE(number.ValueToString(c.value, buffer, sizeof(buffer)));
        EXPECT_STREQ(buffer, c.number) << c.value;
        ASSERT_TRUE(spaced.ValueToString(c.value, buffer, sizeof(buffer)));
        EXPECT_STREQ(buffer, c.spaced) << c.value;
    }
    char buffer[8] = "x";
    EXPECT_TRUE(binary.ValueToString(false, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "bypass");
    EXPECT_TRUE(binary.ValueToString(true, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "on");
    // No room for "bypass" and its end: nothing is written.
    char small[6] = "keep";
    // "bypass" takes seven bytes with its end and the buffer has six. The old content must
    // survive, so the length is checked before the first byte is written.
    EXPECT_FALSE(binary.ValueToString(false, small, sizeof(small)));
    EXPECT_STREQ(small, "keep");
}

TEST(AaxStandInParameters, ThePluginsChangesGoThroughTheHostsAutomation)
{
    Requests requests;
    std::unique_ptr<AAX_CParameter<float>> parameter(level());
    EXPECT_EQ(text(*parameter), "0.50 ");
    // The default of 0.5 is a real value, not a normalized one: (0.5 + 10) / 20 = 0.525.
    EXPECT_EQ(parameter->GetNormalizedDefaultValue(), 0.525);

    // Without automation a change is the value itself, clamped; NaN changes nothing.
    parameter->SetNormalizedValue(0.75);
    // 0.75 * 20 - 10 = 5.
    EXPECT_EQ(parameter->GetValue(), 5.0f);
    // 1.5 is clamped to 1.0, the top of the range, which is 10.
    parameter->UpdateNormalizedValue(1.5);
    EXPECT_EQ(parameter->GetValue(), 10.0f);
    parameter->UpdateNormalizedValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(parameter->GetValue(), 10.0f);

    // With it, a request the host answers later.
    parameter->SetAutomationDelegate(&requests);
    parameter->Touch();
    parameter->SetNormalizedValue(-3.0);
    parameter->Release();
    // The value is still 10 because SetNormalizedValue now only posts a request, and this host
    // does not answer it. The request itself carries the clamped value: -3 went out as 0.
    EXPECT_EQ(parameter->GetValue(), 10.0f);
    EXPECT_EQ(requests.seen, (std::vector<std::string>{"touch level", "set level 0.000000", "release level"}));
}

TEST(AaxStandInParameters, TheManagerKeepsUniqueIdentifiersInOrder)
{
    Requests requests;
    AAX_CParameterManager manager;
    // The manager gets the delegate before the parameters, and passes it on to those it takes in;
    // the last check of this test relies on that.
    manager.Initialize(&requests);
    EXPECT_EQ(manager.AddParameter(level("a")), AAX_SUCCESS);
    EXPECT_EQ(manager.AddParameter(level("b")), AAX_SUCCESS);
    // A second "a" is refused even though it is a different object, and so are an empty identifier
    // and a null pointer. None of them takes up an index, so two parameters remain.
    EXPECT_EQ(manager.AddParameter(level("a")), AAX_ERROR_DUPLICATE_ID);
    EXPECT_EQ(manager.AddParameter(level("")), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(manager.AddParameter(nullptr), AAX_ERROR_INVALID_ARGUMENT);
    ASSERT_EQ(manager.NumParameters(), 2);
    EXPECT_STREQ(manager.GetParameter(1)->Identifier(), "b");
    // An index one past the end or below zero gives null.
    EXPECT_EQ(manager.GetParameter(2), nullptr);
    EXPECT_EQ(manager.GetParameter(-1), nullptr);
    EXPECT_EQ(manager.GetParameterByID("b"), manager.GetParameter(1));
    EXPECT_EQ(manager.GetParameterByID("c"), nullptr);
    // The change arrives at the delegate although the test never set one on this parameter: the
    // manager did.
    manager.GetParameterByID("a")->SetNormalizedValue(0.25);
    EXPECT_EQ(requests.seen, std::vector<std::string>{"set a 0.250000"});
}

TEST(AaxStandInParameters, TheEffectParametersBaseAnswersWhatItHas)
{
    // Initialize calls EffectInit, so the parameter exists once it returns; the lookups by "gain"
    // below depend on that order.
    struct Effect : AAX_CEffectParameters
    {
        AAX_Result EffectInit() override { return mParameterManager.AddParameter(level("gain")); }
    } effect;
    EXPECT_EQ(effect.Initialize(nullptr, nullptr), AAX_SUCCESS);
    // An update is the host's side of a change and sets the value at once: 1.0 is the top of the
    // range, shown as "10.00 ".
    EXPECT_EQ(effect.UpdateParameterNormalizedValue("gain", 1.0, AAX_eUpdateSource_Unspecified), AAX_SUCCESS);
    EXPECT_EQ(text(*effect.GetParameterByID("gain")), "10.00 ");
    EXPECT_EQ(effect.UpdateParameterNormalizedValue("none", 1.0, AAX_eUpdateSource_Unspecified),
              AAX_ERROR_INVALID_PARAMETER_ID);
    // The identifier is good here, so it is the NaN that is refused, with an error of its own.
    EXPECT_EQ(effect.UpdateParameterNormalizedValue("gain", std::nan(""), AAX_eUpdateSource_Unspecified),
              AAX_ERROR_INVALID_ARGUMENT);

    // "MasterBypassID" has 14 characters, so 15 bytes just hold it with its end and 14 are
    // refused.
    char id[15];
    EXPECT_EQ(effect.GetMasterBypassParameter(id, sizeof(id)), AAX_SUCCESS);
    EXPECT_STREQ(id, "MasterBypassID");
    EXPECT_EQ(effect.GetMasterBypassParameter(id, 14), AAX_ERROR_INVALID_ARGUMENT);

    // Starts at -1 so that the 0 below can only have been written by the call.
    int32_t count = -1;
    EXPECT_EQ(effect.GetNumberOfChunks(&count), AAX_SUCCESS);
    EXPECT_EQ(count, 0);
    AAX_CTypeID chunkID = 0;
    // With no chunks, index 0 is already out of range, and a chunk asked for by its code is
    // unknown.
    EXPECT_EQ(effect.GetChunkIDFromIndex(0, &chunkID), AAX_ERROR_INVALID_CHUNK_INDEX);
    uint32_t bytes = 0;
    EXPECT_EQ(effect.GetChunkSize(aaxFourCC("vstc"), &bytes), AAX_ERROR_INVALID_CHUNK_ID);

    // Filled with non-zero bytes, so the check sees that the call cleared the whole field.
    uint8_t field[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(effect.ResetFieldData(3, field, sizeof(field)), AAX_SUCCESS);
    for (uint8_t byte : field)
        EXPECT_EQ(byte, 0);
    // A null field with a size of 4 is refused instead of written to.
    EXPECT_EQ(effect.ResetFieldData(3, nullptr, 4), AAX_ERROR_INVALID_ARGUMENT);
}
