#include "tools/fake-aax-host/Soak.h"

#include "platform/aax/AAX_IParameter.h"
#include "platform/aax/AAX_MIDI.h"
#include "tools/fake-aax-host/FakeAaxHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace fakeaax {

namespace {

constexpr AAX_CTypeID kChunkID = aaxFourCC("vstc");

struct RenderTally
{
    int64_t calls = 0;
    int64_t frames = 0;
    int64_t allocatingCalls = 0;
    testhost::AllocationCounts allocations;
    double peak = 0.0;
    std::string error;
};

void renderAll(FakeAaxHost& host, const std::vector<FakeInstance*>& batch, const SoakOptions& options,
               int64_t totalFrames, std::atomic<bool>& done, RenderTally& tally)
{
    int64_t nextNote = 0;
    int note = 0;
    for (int64_t start = 0; start < totalFrames;) {
        const int32_t frames = static_cast<int32_t>(std::min<int64_t>(options.blockSize, totalFrames - start));
        // A note on every instance where one falls into this call (no heap on this thread).
        while (options.noteEvery > 0 && nextNote < start + frames) {
            AAX_CMidiPacket packet;
            packet.mTimestamp = static_cast<uint32_t>(std::max<int64_t>(nextNote - start, 0));
            packet.mLength = 3;
            packet.mData[0] = 0x99;
            packet.mData[1] = options.notes[note++ % 2];
            packet.mData[2] = 100;
            for (FakeInstance* instance : batch)
                instance->queuePacket(packet);
            nextNote += options.noteEvery;
        }
        if (!host.renderCall(batch, frames)) {
            tally.error = host.error();
            break;
        }
        const testhost::AllocationCounts counts = host.lastCallAllocations();
        if (tally.calls > 0 && (counts.allocations > 0 || counts.frees > 0)) {
            ++tally.allocatingCalls;
            tally.allocations += counts;
        }
        for (FakeInstance* instance : batch)
            for (int32_t c = 0; c < instance->outputChannels(); ++c)
                for (int32_t i = 0; i < frames; ++i)
                    tally.peak = std::max(tally.peak, double(std::fabs(instance->output(c)[i])));
        ++tally.calls;
        start += frames;
        tally.frames = start;
    }
    done.store(true, std::memory_order_release);
}

}  // namespace

SoakReport runSoak(FakeAaxHost& host, const std::string& effectID, const SoakOptions& options,
                   const EditorOptions& editorOptions)
{
    SoakReport report;
    if (options.instances < 1 || options.blockSize < 1 || !(options.seconds >= 0.0)) {
        report.error = "a soak needs an instance, blocks of a frame and a length";
        return report;
    }
    std::vector<FakeInstance*> batch;
    for (int i = 0; i < options.instances; ++i) {
        FakeInstance* instance = host.createInstance(effectID);
        if (!instance || instance->initResult() != AAX_SUCCESS) {
            report.error = instance ? "an instance failed to initialise" : host.error();
            for (FakeInstance* made : batch)
                host.destroyInstance(made);
            if (instance)
                host.destroyInstance(instance);
            return report;
        }
        batch.push_back(instance);
    }
    if (options.settleMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));

    // The instrument's parameters, as the host lists them ("pm00" …).
    std::vector<std::string> parameterIDs;
    AAX_CEffectParameters* first = batch.front()->parameters();
    for (int32_t p = 0; p < first->GetNumberOfParameters(); ++p)
        if (const AAX_IParameter* parameter = first->GetParameter(p))
            if (std::string id = parameter->Identifier(); id.rfind("pm", 0) == 0)
                parameterIDs.push_back(id);

    double rate = 0.0;
    if (batch.front()->controller().GetSampleRate(&rate) != AAX_SUCCESS || !(rate > 0.0))
        rate = 44100.0;
    const auto totalFrames = static_cast<int64_t>(std::llround(options.seconds * rate));
    std::atomic<bool> done{false};
    RenderTally tally;
    std::thread renderer([&] { renderAll(host, batch, options, totalFrames, done, tally); });

    std::mt19937 random(options.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<int> openTicks(batch.size(), 0);
    std::vector<char> data;
    // On a loaded machine the audio may end before the editors have cycled:
    // the GUI side then goes on alone until the editors have opened often
    // enough, within a minute.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto moreEditorsWanted = [&] {
        return options.editors && report.editorOpens < options.minEditorOpens && report.editorFailures == 0
            && std::chrono::steady_clock::now() < giveUp;
    };
    while (!done.load(std::memory_order_acquire) || moreEditorsWanted()) {
        const size_t i = size_t(report.rounds % int64_t(batch.size()));
        FakeInstance* instance = batch[i];

        if (options.editors) {
            if (FakeEditor* editor = instance->editor(); editor && openTicks[i] >= options.editorMs / FakeEditor::kTimerMs) {
                report.draws += editor->draws();
                report.timerWakeups += editor->timerWakeups();
                instance->closeEditor();
            } else if (!instance->editor()) {
                std::string error;
                if (instance->openEditor(editorOptions, error)) {
                    ++report.editorOpens;
                    openTicks[i] = 0;
                } else {
                    ++report.editorFailures;
                    if (report.error.empty())
                        report.error = error;
                }
            }
        }

        if (!parameterIDs.empty()) {
            const std::string& id = parameterIDs[size_t(random() % parameterIDs.size())];
            if (instance->setParameter(id.c_str(), unit(random)) == AAX_SUCCESS)
                ++report.parameterMoves;
            else
                ++report.parameterFailures;
        }

        // One instance's state into the next one, then compared there.
        FakeInstance* target = batch[(i + 1) % batch.size()];
        if (instance->saveChunk(data, kChunkID) == AAX_SUCCESS) {
            ++report.chunksSaved;
            bool equal = false;
            if (target->restoreChunk(data, kChunkID) != AAX_SUCCESS
                || target->compareChunk(data, kChunkID, equal) != AAX_SUCCESS) {
                ++report.chunkFailures;
            } else {
                ++report.chunksRestored;
                if (!equal)
                    ++report.chunkMismatches;
            }
        } else {
            ++report.chunkFailures;
        }
        instance->automation().applyPending(*instance->parameters());

        // The host's GUI tick for every open editor.
        for (size_t e = 0; e < batch.size(); ++e)
            if (FakeEditor* editor = batch[e]->editor()) {
                editor->pump();
                editor->timerWakeup();
                ++openTicks[e];
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(FakeEditor::kTimerMs / 3));
        ++report.rounds;
    }
    renderer.join();

    for (FakeInstance* instance : batch) {
        if (FakeEditor* editor = instance->editor()) {
            report.draws += editor->draws();
            report.timerWakeups += editor->timerWakeups();
        }
        host.destroyInstance(instance);
    }
    report.renderCalls = tally.calls;
    report.frames = tally.frames;
    report.allocatingCalls = tally.allocatingCalls;
    report.allocations = tally.allocations;
    report.peak = tally.peak;
    if (!tally.error.empty())
        report.error = tally.error;
    report.ok = tally.error.empty() && tally.frames == totalFrames;
    return report;
}

}  // namespace fakeaax
