// A headless host for AAX bundles built on our AAX stand-in, for tests and
// the command line: loads a bundle (or a registration entry linked into the
// program), lets it describe its effects, creates instances through their
// creators, renders batches of instances with MIDI, transport and automation,
// saves and restores chunks, and counts heap allocations inside every call of
// the render procedure.
//
//   fakeaax::FakeAaxHost host;
//   host.load("build/ci/Common/AAX/Marovia.aaxplugin");
//   host.describe();                                   // host.collection().effects()
//   fakeaax::FakeInstance* a = host.createInstance("com.brantwick.GvkE.stereo");
//   a->schedule({{4410, {0x90, 36, 100}}});
//   fakeaax::RenderPlan plan;  plan.frames = 44100;  plan.transport = ...;
//   host.render({a}, plan);                            // a->rendered()
#pragma once

#include "platform/aax/AAX.h"
#include "tools/testhost/AllocationCounter.h"
#include "tools/fake-aax-host/FakeCollection.h"
#include "tools/fake-aax-host/FakeInstance.h"
#include "tools/fake-aax-host/FakeTransport.h"
#include "tools/testhost/Transport.h"

#include <memory>
#include <string>
#include <vector>

namespace fakeaax {

struct HostOptions
{
    double sampleRate = 44100.0;        // Hz, what the controllers answer
    bool sampleRateKnown = true;        // false: the controllers give no rate
    InstanceOptions instance;
};

struct RenderPlan
{
    int64_t frames = 0;
    std::vector<int32_t> blockSizes{1024};          // repeated until the render ends
    std::vector<testhost::TransportChange> transport;
    bool applyAutomation = true;                    // value requests after every call
};

struct CallReport
{
    int64_t start = 0;                  // frames into the render
    int32_t frames = 0;
    testhost::AllocationCounts allocations;
};

class FakeAaxHost
{
public:
    explicit FakeAaxHost(HostOptions options = {});
    ~FakeAaxHost();

    FakeAaxHost(const FakeAaxHost&) = delete;
    FakeAaxHost& operator=(const FakeAaxHost&) = delete;

    // A bundle folder (<name>.aaxplugin with Contents/x86_64-linux/*.so), the
    // library itself, or a bundle's bare name ("Marovia") found in the
    // search folders.
    bool load(const std::string& path);
    // Where bare names are looked for, in order: the folders of
    // $MAROVIA_AAX_PATH (colon-separated), ~/.local/lib/aax, <prefix>/lib/aax
    // beside an installed host, and the build's aax-plugins folder.
    static std::vector<std::string> searchFolders();
    // The bundle folder a bare name stands for; other names as they are.
    static std::string findBundle(const std::string& name);
    static std::vector<std::string> installedBundles();
    // A registration entry linked into this program.
    bool loadEntry(AAX_RegisterEffectsProc entry);
    // Calls the registration entry with a fresh collection; answers its result.
    AAX_Result describe();
    // Instances are destroyed, the collection dropped and the library closed.
    void unload();

    FakeCollection& collection() { return *collection_; }
    AssertionLog& assertions() { return assertions_; }
    FakeTransport& transport() { return transport_; }
    const std::string& bundle() const { return bundle_; }
    // A file of the bundle's Resources folder.
    std::string resourcePath(const std::string& name) const;
    // A symbol the loaded library exports; null without one.
    void* symbol(const char* name) const;

    // An instance of an added effect; null (with error) when it cannot be made.
    // The host owns it until destroyInstance or unload.
    FakeInstance* createInstance(const std::string& identifier);
    void destroyInstance(FakeInstance* instance);

    // One render call for a batch, the instances of one render procedure in
    // one call: each instance's inputs, outputs and queued packets as they are.
    bool renderCall(const std::vector<FakeInstance*>& batch, int32_t frames);
    const testhost::AllocationCounts& lastCallAllocations() const { return lastAllocations_; }
    // A whole render: blocks, each instance's scheduled MIDI, scripted
    // transport; outputs into each instance's rendered().
    bool render(const std::vector<FakeInstance*>& batch, const RenderPlan& plan);
    const std::vector<CallReport>& calls() const { return calls_; }
    // Allocations in the render calls from call `from` on.
    testhost::AllocationCounts allocationsFrom(size_t from) const;

    // A new host rate: every controller answers it and every instance is told.
    void setSampleRate(double rate);
    // The instances' pending automation value requests, applied.
    void applyAutomation();
    // The host's sample clock (frames rendered so far).
    int64_t clock() const { return clock_; }

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& message);

    HostOptions options_;
    std::string error_;
    std::string bundle_;
    void* library_ = nullptr;
    AAX_RegisterEffectsProc entry_ = nullptr;
    AssertionLog assertions_;
    std::unique_ptr<FakeCollection> collection_;
    FakeTransport transport_;
    std::vector<std::unique_ptr<FakeInstance>> instances_;
    std::vector<void*> contexts_;
    testhost::AllocationCounts lastAllocations_;
    std::vector<CallReport> calls_;
    int64_t clock_ = 0;
};

}  // namespace fakeaax
