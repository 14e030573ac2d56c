// What the wrapper describes to an AAX host, read back from the fake host's
// collection: the variants a product names, the component's fields and
// properties in order, the aux stems its output pins give, and what happens
// when the host or the product fails during the description.
#include "AAX/AaxRenderContext.h"
#include "tests/Common/AAX/AaxTestRig.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using fakeaax::FieldDescription;
using Kind = fakeaax::FieldDescription::Kind;

// Runs one whole description in its constructor, so that a test only reads the result and what the
// host collected.
struct Described
{
    fakeaax::FakeAaxHost host;
    AAX_Result result = AAX_SUCCESS;

    explicit Described(const TestProductKnobs& knobs = {},
                       const std::vector<fakeaax::InjectedFailure>& failures = {}, int descriptors = -1)
    {
        // The product object outlives this one and is shared by the tests, so each description
        // sets all its knobs, also when they are the defaults.
        aaxTestProduct()->knobs = knobs;
        EXPECT_TRUE(host.loadEntry(&describeEffects));
        // The failures and the descriptor limit have to be in place before describe() makes the
        // calls they act on.
        for (const auto& failure : failures)
            host.collection().injectFailure(failure);
        host.collection().limitDescriptors(descriptors);
        result = host.describe();
    }
    const fakeaax::ComponentDescription& component(size_t effect = 0)
    {
        // The checked access throws when the effect or component is missing, where plain indexing
        // would read past the end.
        return host.collection().effects().at(effect)->components.at(0);
    }
};

// Turns a field into one short text, so that a whole layout can be compared as a list of strings.
// Private data of 4 bytes at index 6 gives "6:data4"; a MIDI node adds its type, name and mask, as
// in "4:midi0 Test Synth 1".
std::string fieldText(const FieldDescription& field)
{
    std::string text = std::to_string(field.index) + ":";
    switch (field.kind) {
    case Kind::MidiNode:
        return text + "midi" + std::to_string(field.midiType) + " " + field.name + " " + std::to_string(field.mask);
    case Kind::PrivateData:
        return text + "data" + std::to_string(field.bytes);
    case Kind::AudioIn:
        return text + "in";
    case Kind::AudioOut:
        return text + "out";
    case Kind::BufferLength:
        return text + "length";
    case Kind::Clock:
        return text + "clock";
    case Kind::Meters:
        return text + "meters";
    }
    // Reached only for a kind that the switch does not list; the text is then just the index and
    // the colon.
    return text;
}

std::vector<std::string> fieldTexts(const fakeaax::ComponentDescription& component)
{
    std::vector<std::string> texts;
    for (const FieldDescription& field : component.fields)
        texts.push_back(fieldText(field));
    return texts;
}

std::vector<std::string> stemTexts(const fakeaax::ComponentDescription& component)
{
    std::vector<std::string> texts;
    // Stereo stems start with "s", and every other format counts as mono with "m".
    for (const auto& stem : component.auxStems)
        texts.push_back((stem.format == AAX_eStemFormat_Stereo ? "s " : "m ") + stem.name);
    return texts;
}

}  // namespace

TEST(AaxDescription, TheRichProductRegistersItsNamedVariantsWithTheirComponents)
{
    Described d;
    ASSERT_EQ(d.result, AAX_SUCCESS);
    const auto effects = d.host.collection().effects();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->identifier, "com.brantwick.TsPr.stereo");
    EXPECT_EQ(effects[1]->identifier, "com.brantwick.TsPr.mixdown");
    EXPECT_EQ(effects[0]->names, (std::vector<std::string>{"Test Synth", "TSyn"}));
    EXPECT_EQ(effects[1]->names, (std::vector<std::string>{"Test Mixdown", "TMix"}));
    // Both variants must agree in all of this; they differ in identifier, names and native ID.
    for (const auto* effect : effects) {
        EXPECT_EQ(effect->categories, std::vector<uint32_t>{0x800});
        ASSERT_EQ(effect->resources.size(), 1u);
        EXPECT_EQ(effect->resources[0].first, AAX_eResourceType_PageTable);
        EXPECT_EQ(effect->resources[0].second, "pagetables.xml");
        ASSERT_EQ(effect->procedures.size(), 2u);
        EXPECT_EQ(effect->procedures[0].first, AAX_eProcPtrID_Create_EffectParameters);
        EXPECT_EQ(effect->procedures[1].first, AAX_eProcPtrID_Create_EffectGUI);
        ASSERT_EQ(effect->components.size(), 1u);
        EXPECT_EQ(effect->components[0].process, &DODUDE_CInstr::renderInstances);
    }

    // Nodes first (global, input, output, transport, the 15 additional inputs),
    // then audio, buffer length, clock, meters and the instance's private data.
    std::vector<std::string> fields = {"6:data4", "4:midi0 Test Synth 1", "5:midi1 Test Synth out 1",
                                       "7:midi3 Transport 65535"};
    // Indices 8 to 22 are the 15 additional inputs, expected here as 4 bytes of private data each
    // and not as MIDI nodes.
    for (int k = 8; k <= 22; ++k)
        fields.push_back(std::to_string(k) + ":data4");
    for (const char* rest : {"0:in", "1:out", "2:length", "3:clock", "24:data4", "23:data8"})
        fields.emplace_back(rest);
    // Vectors compare element by element, so a field described in another order fails as well as a
    // missing one.
    EXPECT_EQ(fieldTexts(d.component(0)), fields);

    const std::vector<std::pair<AAX_EProperty, int32_t>> stereo = {
        {AAX_eProperty_InputStemFormat, 0x10002}, {AAX_eProperty_OutputStemFormat, 0x10002},
        {AAX_eProperty_CanBypass, 1},             {AAX_eProperty_ManufacturerID, int32_t(aaxFourCC("Brwk"))},
        {AAX_eProperty_ProductID, int32_t(aaxFourCC("TsPr"))},
        {AAX_eProperty_PlugInID_Native, int32_t(aaxFourCC("ster"))},
        {AAX_eProperty_Kit301, 1},                {AAX_eProperty_Kit308, 1}};
    EXPECT_EQ(d.component(0).properties, stereo);
    // The native ID follows the variant's word by its first four letters: "ster" for stereo and
    // "mixd" for mixdown.
    EXPECT_EQ(d.component(1).property(AAX_eProperty_PlugInID_Native), int32_t(aaxFourCC("mixd")));

    const fakeaax::PackageDescription& package = d.host.collection().package();
    EXPECT_EQ(package.manufacturer, "Brantwick");
    EXPECT_EQ(package.names, (std::vector<std::string>{"Test Package", "TP"}));
    EXPECT_EQ(package.version, 1u);
    // A description without failures must not raise a single assertion in the host.
    EXPECT_TRUE(d.host.assertions().texts().empty());
}

TEST(AaxDescription, AuxStemsFollowTheOutputPins)
{
    struct Case
    {
        int32_t outputs;
        std::vector<std::string> stems;
    };
    // Pins: 1-2 main, 3 mono, 4-5 stereo, 6 not answered, then mono, the last stereo.
    std::vector<std::string> capped = {"m Aux 3", "s Aux 4-5"};
    // Outputs 7 to 20 are 14 mono stems, which with the two before them make 16. With 24 outputs,
    // the pins 21 to 24 therefore get no stem.
    for (int output = 7; output <= 20; ++output)
        capped.push_back("m Aux " + std::to_string(output));
    const std::vector<Case> cases = {
        {2, {}},
        {5, {"m Aux 3", "s Aux 4-5"}},
        // The unanswered pin is no stem; the last pin is stereo without a partner.
        {7, {"m Aux 3", "s Aux 4-5", "s Aux 7"}},
        // Sixteen at most.
        {24, capped},
    };
    for (const Case& c : cases) {
        TestProductKnobs knobs;
        knobs.outputs = c.outputs;
        // Each case needs a description of its own, as the knobs take effect while the product is
        // described.
        Described d(knobs);
        ASSERT_EQ(d.result, AAX_SUCCESS) << c.outputs;
        EXPECT_EQ(stemTexts(d.component(0)), c.stems) << c.outputs << " outputs";
        // The mixdown variant never has aux stems.
        EXPECT_TRUE(d.component(1).auxStems.empty()) << c.outputs;
    }
}

TEST(AaxDescription, AnInstrumentThatSendsNoMidiGetsNoOutputNode)
{
    TestProductKnobs knobs;
    knobs.sendsMidi = false;
    Described d(knobs);
    ASSERT_EQ(d.result, AAX_SUCCESS);
    // The field must still exist at its index. Without MIDI output it is 4 bytes of private data
    // in place of the node.
    const FieldDescription* output = d.component(0).field(kAaxField_OutputMIDI);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->kind, Kind::PrivateData);
    EXPECT_EQ(output->bytes, 4);
}

TEST(AaxDescription, AHostWithoutDescriptorsGetsNullObjectAndTheTemporaryInstrumentEnds)
{
    // A limit of 0 leaves the host without any descriptor to hand out; the other tests pass -1.
    Described d({}, {}, 0);
    EXPECT_EQ(d.result, AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE(d.host.collection().effects().empty());
    EXPECT_TRUE(d.host.collection().package().names.empty());
    // The product's record can still be read after the instrument is gone, so this shows that the
    // failing path destroys it too.
    EXPECT_FALSE(aaxTestProduct()->latest().alive);
    EXPECT_EQ(aaxTestProduct()->latest().opens, 0) << "the temporary instrument is never opened";
}

TEST(AaxDescription, AFailedVariantIsReportedAndTheLaterVariantsAreStillDescribed)
{
    struct Case
    {
        // Names the host call that fails and which of its occurrences, counted from 1.
        const char* operation;
        int occurrence;
    };
    // The first variant's first name, its component's third MIDI node, and its AddEffect.
    for (const Case& c : {Case{"AddName", 1}, Case{"AddMIDINode", 3}, Case{"AddEffect", 1}}) {
        // The injected code must come back unchanged as the result, which shows that the host's
        // own error is passed on and not replaced by a general one.
        Described d({}, {{c.operation, c.occurrence, -20010}});
        EXPECT_EQ(d.result, -20010) << c.operation;
        const auto effects = d.host.collection().effects();
        // The failure costs the first variant alone: it is not registered even when the error
        // comes late, in its AddEffect, and the second one still is.
        ASSERT_EQ(effects.size(), 1u) << c.operation;
        EXPECT_EQ(effects[0]->identifier, "com.brantwick.TsPr.mixdown") << c.operation;
        EXPECT_EQ(d.host.assertions().texts(), std::vector<std::string>{"err == AAX_SUCCESS"}) << c.operation;
        // The package keeps both of its names, so the AddName that failed was the variant's and
        // not the package's.
        EXPECT_EQ(d.host.collection().package().names.size(), 2u) << c.operation;
    }
}

TEST(AaxDescription, AProductThatCannotMakeItsInstrumentIsReportedAndDescribesNothing)
{
    TestProductKnobs knobs;
    knobs.factoryFails = true;
    Described d(knobs);
    EXPECT_EQ(d.result, AAX_ERROR_NULL_OBJECT);
    // Not one call reached the collection: the instrument is needed before anything is described,
    // so no half-finished description is left in the host.
    EXPECT_TRUE(d.host.collection().calls().empty());
    EXPECT_EQ(d.host.assertions().texts(), std::vector<std::string>{"instrument != nullptr"});
}
