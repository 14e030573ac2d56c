// The plain test effect in a bundle of its own, loaded by the fake AAX host:
// a product without name lists is described once as "wrapped", an effect
// without MIDI, mono when its first pin is; its instance sets its speaker
// arrangement, bypasses itself when it can and is bypassed otherwise.
#include "AAX/AaxRenderContext.h"
#include "tools/fake-aax-host/FakeAaxHost.h"
#include "tests/Common/AAX/product/TestProduct.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kWrapped = "com.brantwick.TsPr.wrapped";

struct PlainBundle
{
    fakeaax::FakeAaxHost host;
    TestProductControl* product = nullptr;

    PlainBundle()
    {
        EXPECT_TRUE(host.load(PLAIN_AAX_BUNDLE)) << host.error();
        using Control = TestProductControl* (*)();
        if (auto control = reinterpret_cast<Control>(host.symbol("aaxTestProduct")))
            product = control();
        EXPECT_NE(product, nullptr);
        EXPECT_EQ(host.describe(), AAX_SUCCESS);
    }
    ~PlainBundle()
    {
        if (product)
            product->knobs.softBypass = true;
    }
};

void fillRamp(fakeaax::FakeInstance& instance, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        instance.input(0)[i] = float(i + 1) / 1024.0f;
}

}  // namespace

TEST(AaxPlainBundle, AProductWithoutNameListsIsDescribedOnceAsWrapped)
{
    PlainBundle bundle;
    const auto effects = bundle.host.collection().effects();
    ASSERT_EQ(effects.size(), 1u);
    const fakeaax::EffectDescription& effect = *effects[0];
    EXPECT_EQ(effect.identifier, kWrapped);
    // The instrument's effect name, cut to 31 characters.
    EXPECT_EQ(effect.names, std::vector<std::string>{"Plain Test Effect, named beyond"});
    EXPECT_EQ(effect.categories, std::vector<uint32_t>{0x2000});
    const fakeaax::ComponentDescription& component = effect.components.at(0);
    for (AAX_CFieldIndex node : {kAaxField_InputMIDI, kAaxField_OutputMIDI}) {
        ASSERT_NE(component.field(node), nullptr);
        EXPECT_EQ(component.field(node)->kind, fakeaax::FieldDescription::Kind::PrivateData) << node;
    }
    ASSERT_NE(component.field(kAaxField_Transport), nullptr);
    EXPECT_EQ(component.field(kAaxField_Transport)->kind, fakeaax::FieldDescription::Kind::MidiNode);
    EXPECT_EQ(component.property(AAX_eProperty_InputStemFormat), AAX_eStemFormat_Mono);
    EXPECT_EQ(component.property(AAX_eProperty_OutputStemFormat), AAX_eStemFormat_Mono);
    EXPECT_EQ(component.property(AAX_eProperty_PlugInID_Native), int32_t(aaxFourCC("wrpd")));
    EXPECT_TRUE(component.auxStems.empty()) << "an effect has no aux stems";
    // No package names: the product string, cut to 16 characters.
    EXPECT_EQ(bundle.host.collection().package().names, std::vector<std::string>{"Plain Test Produ"});
    const std::string pages = bundle.host.resourcePath("pagetables.xml");
    ASSERT_FALSE(testsupport::readFile(pages).empty()) << pages;
    if (testsupport::haveProgram("xmllint")) {
        EXPECT_EQ(testsupport::runCommand("xmllint --noout " + testsupport::shellQuote(pages)).exitCode, 0);
    }
}

TEST(AaxPlainBundle, AnEffectGetsTheHostsArrangementAndBypassesItselfOnlyOnAChange)
{
    PlainBundle bundle;
    ASSERT_NE(bundle.product, nullptr);
    fakeaax::FakeInstance* instance = bundle.host.createInstance(kWrapped);
    ASSERT_NE(instance, nullptr) << bundle.host.error();
    TestProductReport& report = bundle.product->latest();
    ASSERT_EQ(instance->initResult(), AAX_SUCCESS);
    // Two inputs on a mono stem: the host's one channel in and out.
    EXPECT_EQ(report.speakerCalls, 1);
    EXPECT_EQ(report.speakerInputChannels, 1);
    EXPECT_EQ(report.speakerOutputChannels, 1);
    EXPECT_EQ(report.speakerInputType, kSpeakerArrMono);
    EXPECT_EQ(report.speakerOutputType, kSpeakerArrMono);

    struct Step
    {
        double bypass;
        int32_t setBypassCalls;
    };
    for (const Step& step : {Step{0.0, 0}, Step{1.0, 1}, Step{1.0, 1}, Step{0.0, 2}, Step{0.0, 2}}) {
        ASSERT_EQ(instance->setParameter("MasterBypassID", step.bypass), AAX_SUCCESS);
        fillRamp(*instance, 256);
        ASSERT_TRUE(bundle.host.renderCall({instance}, 256));
        EXPECT_EQ(report.setBypassCalls, step.setBypassCalls);
        EXPECT_EQ(report.bypass, step.bypass != 0.0);
        // The effect's own sound either way: the wrapper leaves it alone.
        EXPECT_EQ(instance->output(0)[255], 1.0f / 4.0f);
    }
    // The effect sends MIDI, but no output node was described: nothing goes anywhere.
    EXPECT_EQ(instance->outputNode(), nullptr);
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(bundle.host.lastCallAllocations().allocations, 0);
    }
}

TEST(AaxPlainBundle, AnEffectWithoutABypassOfItsOwnPassesItsInputWhenBypassed)
{
    PlainBundle bundle;
    ASSERT_NE(bundle.product, nullptr);
    bundle.product->knobs.softBypass = false;
    fakeaax::FakeInstance* instance = bundle.host.createInstance(kWrapped);
    ASSERT_NE(instance, nullptr) << bundle.host.error();
    ASSERT_EQ(instance->setParameter("pm00", 0.5), AAX_SUCCESS);
    fillRamp(*instance, 2000);
    ASSERT_TRUE(bundle.host.renderCall({instance}, 2000));
    EXPECT_EQ(instance->output(0)[1999], 0.5f * 2000.0f / 1024.0f);

    ASSERT_EQ(instance->setParameter("MasterBypassID", 1.0), AAX_SUCCESS);
    fillRamp(*instance, 2000);
    ASSERT_TRUE(bundle.host.renderCall({instance}, 2000));
    for (int32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(instance->output(0)[i], instance->input(0)[i]) << "frame " << i;
    EXPECT_EQ(bundle.product->latest().setBypassCalls, 0);
}
