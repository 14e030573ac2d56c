// The deliverable Marovia.aaxplugin in the fake AAX host: one stereo software
// instrument with its MIDI nodes, stems and page table; instances that play a
// test kit's notes at their frames over a playing transport, independently in
// one batch, without allocating, and that carry their state to new instances.
#include "tests/Common/AAX/AaxKit.h"
#include "AAX/AaxRenderContext.h"
#include "tools/fake-aax-host/FakeAaxHost.h"
#include "tools/testhost/MidiScript.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::TempDir;
using Kind = fakeaax::FieldDescription::Kind;

fakeaax::RenderPlan plainRender(int64_t frames)
{
    fakeaax::RenderPlan plan;
    plan.frames = frames;
    plan.blockSizes = {1024};
    return plan;
}

// The samples load in the background: the key is struck every tenth of a
// second until the kit sounds, then the voices ring out. Lengths are whole
// 16-frame engine chunks, so that every instance leaves it with the same carry.
bool warmUp(fakeaax::FakeAaxHost& host, fakeaax::FakeInstance& instance, uint8_t key)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        instance.schedule({{0, {0x90, key, 100}}, {100, {0x80, key, 0}}});
        if (!host.render({&instance}, plainRender(4416)))
            return false;
        if (peakOf(instance.rendered()[0], 0, 4416) > 0.0f) {
            instance.schedule({});
            return host.render({&instance}, plainRender(13248));
        }
    }
    return false;
}

// A restored state loads its kit's samples again on the loader thread: the
// host renders silence while that runs (its first notes would otherwise wait
// for the samples, later on a busy machine than on an idle one).
bool settle(fakeaax::FakeAaxHost& host, fakeaax::FakeInstance& instance)
{
    instance.schedule({});
    for (int i = 0; i < 20; ++i) {
        if (!host.render({&instance}, plainRender(1024)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

std::string chunkText(const std::vector<char>& chunk)
{
    return std::string(chunk.data(), chunk.empty() ? 0 : std::strlen(chunk.data()));
}

}  // namespace

TEST(AaxMaroviaBundle, AHostFindsOneStereoSoftwareInstrument)
{
    fakeaax::FakeAaxHost host;
    ASSERT_TRUE(host.load(MAROVIA_AAX_BUNDLE)) << host.error();
    ASSERT_EQ(host.describe(), AAX_SUCCESS);
    const auto effects = host.collection().effects();
    ASSERT_EQ(effects.size(), 1u);
    const fakeaax::EffectDescription& effect = *effects[0];
    EXPECT_EQ(effect.identifier, kMaroviaStereo);
    EXPECT_EQ(effect.names, (std::vector<std::string>{"Marovia", "MRV"}));
    EXPECT_EQ(effect.categories, std::vector<uint32_t>{0x800});
    ASSERT_EQ(effect.resources.size(), 1u);
    EXPECT_EQ(effect.resources[0].second, "pagetables.xml");

    const fakeaax::ComponentDescription& component = effect.components.at(0);
    struct Node
    {
        AAX_CFieldIndex field;
        AAX_EMIDINodeType type;
        const char* name;
        uint32_t mask;
    };
    for (const Node& node : {Node{kAaxField_InputMIDI, AAX_eMIDINodeType_LocalInput, "Marovia", 1},
                             Node{kAaxField_OutputMIDI, AAX_eMIDINodeType_LocalOutput, "Marovia out", 1},
                             Node{kAaxField_Transport, AAX_eMIDINodeType_Transport, "Transport", 0xffff}}) {
        const fakeaax::FieldDescription* field = component.field(node.field);
        ASSERT_NE(field, nullptr) << node.name;
        EXPECT_EQ(field->kind, Kind::MidiNode) << node.name;
        EXPECT_EQ(field->midiType, node.type) << node.name;
        EXPECT_EQ(field->name, node.name);
        EXPECT_EQ(field->mask, node.mask) << node.name;
    }
    ASSERT_NE(component.field(kAaxField_PrivateData), nullptr);
    EXPECT_EQ(component.field(kAaxField_PrivateData)->kind, Kind::PrivateData);
    EXPECT_EQ(component.field(kAaxField_PrivateData)->bytes, 8);
    const std::vector<std::pair<AAX_EProperty, int32_t>> properties = {
        {AAX_eProperty_InputStemFormat, AAX_eStemFormat_Stereo},
        {AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Stereo},
        {AAX_eProperty_CanBypass, 1},
        {AAX_eProperty_ManufacturerID, int32_t(aaxFourCC("Brwk"))},
        {AAX_eProperty_ProductID, int32_t(aaxFourCC("GvkE"))},
        {AAX_eProperty_PlugInID_Native, int32_t(aaxFourCC("ster"))},
        {AAX_eProperty_Kit301, 1},
        {AAX_eProperty_Kit308, 1}};
    EXPECT_EQ(component.properties, properties);
    // The instrument's 32 outputs: the main pair, then 15 stereo aux stems.
    ASSERT_EQ(component.auxStems.size(), 15u);
    for (size_t s = 0; s < component.auxStems.size(); ++s) {
        EXPECT_EQ(component.auxStems[s].format, AAX_eStemFormat_Stereo);
        EXPECT_EQ(component.auxStems[s].name, "MV" + std::to_string(s + 2));
    }

    const fakeaax::PackageDescription& package = host.collection().package();
    EXPECT_EQ(package.manufacturer, "Brantwick");
    EXPECT_EQ(package.names, (std::vector<std::string>{"Marovia Sampler", "Marovia", "MRV"}));
    EXPECT_EQ(package.version, 1u);
    EXPECT_TRUE(host.assertions().texts().empty());
}

TEST(AaxMaroviaBundle, ThePageTableNamesExactlyTheInstancesParameters)
{
    fakeaax::FakeAaxHost host;
    ASSERT_TRUE(host.load(MAROVIA_AAX_BUNDLE)) << host.error();
    ASSERT_EQ(host.describe(), AAX_SUCCESS);
    fakeaax::FakeInstance* instance = host.createInstance(kMaroviaStereo);
    ASSERT_NE(instance, nullptr) << host.error();
    ASSERT_EQ(instance->initResult(), AAX_SUCCESS);
    const AAX_CEffectParameters& parameters = *instance->parameters();
    ASSERT_EQ(parameters.GetNumberOfParameters(), 11);
    std::set<std::string> identifiers;
    for (int32_t p = 0; p < parameters.GetNumberOfParameters(); ++p) {
        identifiers.insert(parameters.GetParameter(p)->Identifier());
        if (p > 0) {
            char expected[16];
            std::snprintf(expected, sizeof(expected), "pm%.2d", p - 1);
            EXPECT_STREQ(parameters.GetParameter(p)->Identifier(), expected);
            EXPECT_EQ(parameters.GetParameter(p)->Name(), "Ctrl " + std::to_string(p));
        }
    }
    // The instrument's event latency (its 16-frame groups), passed on to the host.
    EXPECT_EQ(instance->controller().latency(), 15);

    if (!testsupport::haveProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    const std::string pages = testsupport::shellQuote(host.resourcePath("pagetables.xml"));
    ASSERT_EQ(testsupport::runCommand("xmllint --noout " + pages).exitCode, 0);
    const auto slots = testsupport::runCommand("xmllint --xpath '//slot/text()' " + pages);
    ASSERT_EQ(slots.exitCode, 0);
    std::set<std::string> listed;
    std::istringstream lines(slots.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            listed.insert(line);
    EXPECT_EQ(listed, identifiers);
}

TEST(AaxMaroviaBundle, InstancesPlayTheirNotesAtTheirFramesWithoutAllocating)
{
    TempDir folder;
    const testkit::KitSpec spec = aaxKit();
    installKit(folder.path(), spec);
    const std::vector<float> kick = testkit::renderCell(spec, 0, 1, 0, 0);
    const std::vector<float> snare = testkit::renderCell(spec, 1, 1, 0, 1);
    const double kickCrossing = crossing(kick, 0.25 * peakOf(kick, 0, kick.size()));
    const double snareCrossing = crossing(snare, 0.25 * peakOf(snare, 0, snare.size()));

    fakeaax::FakeAaxHost host;
    ASSERT_TRUE(host.load(MAROVIA_AAX_BUNDLE)) << host.error();
    ASSERT_EQ(host.describe(), AAX_SUCCESS);
    fakeaax::FakeInstance* a = host.createInstance(kMaroviaStereo);
    fakeaax::FakeInstance* b = host.createInstance(kMaroviaStereo);
    ASSERT_TRUE(a && b) << host.error();
    ASSERT_TRUE(warmUp(host, *a, 36)) << "the kick never sounded";
    ASSERT_TRUE(warmUp(host, *b, 38)) << "the snare never sounded";

    // One batch: the kick on the first instance, the snare later on the second.
    a->schedule({{2000, {0x90, 36, 127}}, {2100, {0x80, 36, 0}}});
    b->schedule({{20000, {0x99, 38, 127}}, {20100, {0x89, 38, 0}}});
    fakeaax::RenderPlan plan = plainRender(30000);
    plan.blockSizes = {1024, 2500, 333};
    std::string error;
    ASSERT_TRUE(testhost::parseTransportScript("0:play,tempo=120", plan.transport, error)) << error;
    ASSERT_TRUE(host.render({a, b}, plan)) << host.error();

    const std::vector<float>& first = a->rendered()[0];
    const std::vector<float>& second = b->rendered()[1];
    const float firstPeak = peakOf(first, 0, first.size());
    const float secondPeak = peakOf(second, 0, second.size());
    ASSERT_GT(firstPeak, 0.0f);
    ASSERT_GT(secondPeak, 0.0f);
    // Each note sounds the latency the instances reported after its frame.
    const double latency = a->controller().latency();
    EXPECT_EQ(b->controller().latency(), latency);
    EXPECT_NEAR(crossing(first, 0.25 * firstPeak), 2000.0 + latency + kickCrossing, 1.0);
    EXPECT_NEAR(crossing(second, 0.25 * secondPeak), 20000.0 + latency + snareCrossing, 1.0);
    EXPECT_EQ(peakOf(first, 2000 + spec.frames + 64, first.size()), 0.0f) << "the kick rang into the snare";
    EXPECT_EQ(peakOf(second, 0, 20000), 0.0f) << "the second instance played the first one's note";
    // Every host channel beyond the main pair is written (silent here).
    for (const auto* instance : {a, b})
        for (size_t c = 2; c < 32; ++c)
            ASSERT_EQ(peakOf(const_cast<fakeaax::FakeInstance*>(instance)->rendered()[c], 0, 30000), 0.0f) << c;
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(host.allocationsFrom(1).allocations, 0);
        EXPECT_EQ(host.allocationsFrom(1).frees, 0);
    }
}

TEST(AaxMaroviaBundle, AStateSavedFromOneInstancePlaysTheSameInANewOne)
{
    TempDir folder;
    installKit(folder.path(), aaxKit());
    fakeaax::FakeAaxHost host;
    ASSERT_TRUE(host.load(MAROVIA_AAX_BUNDLE)) << host.error();
    ASSERT_EQ(host.describe(), AAX_SUCCESS);
    const auto groove = [](fakeaax::FakeInstance& instance) {
        instance.schedule({{500, {0x90, 36, 100}}, {900, {0x80, 36, 0}}, {6000, {0x90, 38, 60}},
                           {6400, {0x80, 38, 0}}});
    };

    // Each instance plays the kit until it has loaded, then takes the state,
    // which starts its voices afresh: the two histories are the same from there.
    fakeaax::FakeInstance* a = host.createInstance(kMaroviaStereo);
    fakeaax::FakeInstance* b = host.createInstance(kMaroviaStereo);
    ASSERT_TRUE(a && b) << host.error();
    for (fakeaax::FakeInstance* instance : {a, b})
        for (uint8_t key : {36, 38})
            ASSERT_TRUE(warmUp(host, *instance, key)) << int(key);
    std::vector<char> chunk;
    ASSERT_EQ(a->saveChunk(chunk, kMaroviaChunk), AAX_SUCCESS);
    std::string text = chunkText(chunk);
    ASSERT_NE(text.find("MVX \"MVX2_AaxKit\""), std::string::npos) << text;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"humanize 2", "humanize 0"},
                                   {"mastervol 1\n", "mastervol 0.5\n"}}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
        text.replace(at, from.size(), to);
    }
    ASSERT_EQ(a->restoreChunk(std::vector<char>(text.c_str(), text.c_str() + text.size() + 1), kMaroviaChunk), AAX_SUCCESS);
    ASSERT_EQ(a->saveChunk(chunk, kMaroviaChunk), AAX_SUCCESS);
    EXPECT_NE(chunkText(chunk).find("mastervol 0.5\n"), std::string::npos);
    ASSERT_TRUE(settle(host, *a));
    groove(*a);
    ASSERT_TRUE(host.render({a}, plainRender(12000)));
    const auto before = a->rendered();

    ASSERT_EQ(b->restoreChunk(chunk, kMaroviaChunk), AAX_SUCCESS);
    bool equal = false;
    ASSERT_EQ(b->compareChunk(chunk, kMaroviaChunk, equal), AAX_SUCCESS);
    EXPECT_TRUE(equal) << "right after the restore";
    ASSERT_TRUE(settle(host, *b));
    groove(*b);
    ASSERT_TRUE(host.render({b}, plainRender(12000)));
    ASSERT_GT(peakOf(before[0], 0, 12000), 0.0f);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 12000; ++i)
            ASSERT_NEAR(b->rendered()[c][i], before[c][i], 1e-6f) << "channel " << c << " frame " << i;
}
