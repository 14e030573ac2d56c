#include "tools/fake-aax-host/FakeAaxHost.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <dlfcn.h>
#include <filesystem>

namespace fakeaax {

namespace fs = std::filesystem;

FakeAaxHost::FakeAaxHost(HostOptions options)
    : options_(options), collection_(std::make_unique<FakeCollection>(assertions_))
{
    transport_.state().sampleRate = options_.sampleRate;
}

FakeAaxHost::~FakeAaxHost()
{
    unload();
}

bool FakeAaxHost::fail(const std::string& message)
{
    error_ = message;
    return false;
}

std::vector<std::string> FakeAaxHost::searchFolders()
{
    std::vector<std::string> folders;
    if (const char* list = std::getenv("MAROVIA_AAX_PATH")) {
        std::string_view text(list);
        while (!text.empty()) {
            const size_t colon = text.find(':');
            if (colon != 0)
                folders.emplace_back(text.substr(0, colon));
            if (colon == std::string_view::npos)
                break;
            text.remove_prefix(colon + 1);
        }
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        folders.push_back((fs::path(home) / ".local" / "lib" / "aax").string());
    // An installed host finds the bundles installed beside it.
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back((program.parent_path().parent_path() / "lib" / "aax").string());
#ifdef MAROVIA_AAX_BUILD_PLUGINS
    folders.push_back(MAROVIA_AAX_BUILD_PLUGINS);
#endif
    return folders;
}

std::string FakeAaxHost::findBundle(const std::string& name)
{
    std::error_code ec;
    if (name.empty() || name.find('/') != std::string::npos || fs::exists(name, ec))
        return name;
    const std::string folderName = fs::path(name).extension() == ".aaxplugin" ? name : name + ".aaxplugin";
    for (const std::string& folder : searchFolders()) {
        const fs::path candidate = fs::path(folder) / folderName;
        if (fs::is_directory(candidate, ec))
            return candidate.string();
    }
    return name;
}

std::vector<std::string> FakeAaxHost::installedBundles()
{
    std::vector<std::string> bundles;
    std::error_code ec;
    for (const std::string& folder : searchFolders())
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".aaxplugin" && fs::is_directory(entry.path(), ec))
                bundles.push_back(entry.path().string());
    return bundles;
}

bool FakeAaxHost::load(const std::string& name)
{
    unload();
    std::error_code ec;
    const std::string path = findBundle(name);
    std::string library = path;
    if (fs::is_directory(path, ec)) {
        bundle_ = path;
        library.clear();
        const fs::path folder = fs::path(path) / "Contents" / "x86_64-linux";
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".so")
                library = entry.path().string();
        if (library.empty())
            return fail("no library in " + folder.string());
    } else {
        // <bundle>/Contents/x86_64-linux/<library>
        bundle_ = fs::path(path).parent_path().parent_path().parent_path().string();
    }
    library_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* why = dlerror();
        return fail("cannot load " + library + ": " + (why ? why : "?"));
    }
    entry_ = reinterpret_cast<AAX_RegisterEffectsProc>(dlsym(library_, kAAX_RegisterEffectsSymbol));
    if (!entry_)
        return fail(library + " exports no " + kAAX_RegisterEffectsSymbol);
    return true;
}

bool FakeAaxHost::loadEntry(AAX_RegisterEffectsProc entry)
{
    unload();
    entry_ = entry;
    return entry_ != nullptr || fail("no registration entry");
}

AAX_Result FakeAaxHost::describe()
{
    if (!entry_) {
        fail("nothing loaded");
        return AAX_ERROR_NULL_OBJECT;
    }
    return entry_(collection_.get());
}

void FakeAaxHost::unload()
{
    instances_.clear();
    collection_ = std::make_unique<FakeCollection>(assertions_);
    entry_ = nullptr;
    if (library_)
        dlclose(library_);
    library_ = nullptr;
}

std::string FakeAaxHost::resourcePath(const std::string& name) const
{
    return bundle_.empty() ? std::string() : (fs::path(bundle_) / "Contents" / "Resources" / name).string();
}

void* FakeAaxHost::symbol(const char* name) const
{
    return library_ && name ? dlsym(library_, name) : nullptr;
}

FakeInstance* FakeAaxHost::createInstance(const std::string& identifier)
{
    const EffectDescription* effect = collection_->effect(identifier);
    if (!effect) {
        fail("no effect " + identifier + " was added");
        return nullptr;
    }
    auto instance = std::make_unique<FakeInstance>(*effect, options_.instance, transport_, assertions_);
    if (!instance->create(options_.sampleRate, options_.sampleRateKnown, error_))
        return nullptr;
    instances_.push_back(std::move(instance));
    return instances_.back().get();
}

void FakeAaxHost::destroyInstance(FakeInstance* instance)
{
    instances_.erase(std::remove_if(instances_.begin(), instances_.end(),
                                    [instance](const auto& own) { return own.get() == instance; }),
                     instances_.end());
}

bool FakeAaxHost::renderCall(const std::vector<FakeInstance*>& batch, int32_t frames)
{
    if (frames < 0 || frames > options_.instance.maxFrames)
        return fail("a render call of " + std::to_string(frames) + " frames is beyond the host's buffers");
    for (FakeInstance* instance : batch)
        instance->beginCall(clock_, frames);
    lastAllocations_ = {};
    // One procedure call per run of instances that share a render procedure.
    for (size_t first = 0; first < batch.size();) {
        const AAX_CProcessProc proc = batch[first]->component().process;
        contexts_.clear();
        size_t last = first;
        for (; last < batch.size() && batch[last]->component().process == proc; ++last)
            contexts_.push_back(batch[last]->context());
        testhost::AllocationScope scope;
        proc(contexts_.data(), contexts_.data() + contexts_.size());
        lastAllocations_ += scope.stop();
        first = last;
    }
    for (FakeInstance* instance : batch)
        instance->endCall();
    clock_ += frames;
    return true;
}

bool FakeAaxHost::render(const std::vector<FakeInstance*>& batch, const RenderPlan& plan)
{
    if (plan.blockSizes.empty() || *std::max_element(plan.blockSizes.begin(), plan.blockSizes.end()) <= 0)
        return fail("no block size above 0");
    testhost::Transport script;
    script.start(options_.sampleRate, plan.transport);
    for (FakeInstance* instance : batch) {
        instance->rendered().assign(size_t(instance->outputChannels()), std::vector<float>(size_t(plan.frames)));
        instance->resetSchedule();
    }
    calls_.clear();
    size_t next = 0;
    for (int64_t start = 0; start < plan.frames;) {
        const int32_t wanted = plan.blockSizes[next++ % plan.blockSizes.size()];
        const int32_t frames = static_cast<int32_t>(
            std::min<int64_t>({wanted, plan.frames - start, options_.instance.maxFrames}));
        transport_.follow(script.beginBlock(start), options_.sampleRate);
        for (FakeInstance* instance : batch)
            instance->queueScheduled(start, frames);
        if (!renderCall(batch, frames))
            return false;
        calls_.push_back({start, frames, lastAllocations_});
        for (FakeInstance* instance : batch)
            for (int32_t c = 0; c < instance->outputChannels(); ++c)
                std::copy_n(instance->output(c), frames, instance->rendered()[size_t(c)].begin() + start);
        script.endBlock(frames);
        if (plan.applyAutomation)
            applyAutomation();
        start += frames;
    }
    return true;
}

testhost::AllocationCounts FakeAaxHost::allocationsFrom(size_t from) const
{
    testhost::AllocationCounts total;
    for (size_t i = from; i < calls_.size(); ++i)
        total += calls_[i].allocations;
    return total;
}

void FakeAaxHost::setSampleRate(double rate)
{
    options_.sampleRate = rate;
    transport_.state().sampleRate = rate;
    for (auto& instance : instances_) {
        instance->controller().setSampleRate(rate, true);
        if (instance->parameters())
            instance->parameters()->NotificationReceived(AAX_eNotificationEvent_SampleRateChanged, nullptr, 0);
    }
}

void FakeAaxHost::applyAutomation()
{
    for (auto& instance : instances_)
        if (instance->parameters())
            instance->automation().applyPending(*instance->parameters());
}

}  // namespace fakeaax
