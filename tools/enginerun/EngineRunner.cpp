#include "tools/enginerun/EngineRunner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "effects/core/EffectEngine.h"
#include "effects/engines/EffectEngines.h"
#include "effects/core/EngineFactory.h"
#include "effects/core/EngineParamTables.h"
#include "effects/engines/ImpulseResponseFile.h"
#include "tools/testsignal/InputSignal.h"
#include "tools/testsignal/ScriptText.h"
#include "effects/dsp/WavFile.h"
#include "effects/engines/adapters/EngineBlockAdapter.h"
#include "effects/engines/eq/MatchingEqEngine.h"
#include "effects/engines/reverb/ImpulseReverbEngine.h"
#include "effects/engines/reverb/NonlinearReverbEngine.h"

namespace enginerun {

namespace {

constexpr int64_t kLongestRender = int64_t(192000) * 600;  // frames: ten minutes at the highest rate

bool parseParameter(std::string_view text, bool normalized, ParameterSetting& setting)
{
    // [frame:]row=value
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return false;
    std::string_view head = text.substr(0, equals);
    const size_t colon = head.find(':');
    setting.frame = 0;
    if (colon != std::string_view::npos) {
        if (!testhost::parseInteger(head.substr(0, colon), setting.frame) || setting.frame < 0)
            return false;
        head = head.substr(colon + 1);
    }
    setting.row = std::string(testhost::trimText(head));
    setting.normalized = normalized;
    return !setting.row.empty() && testhost::parseNumber(text.substr(equals + 1), setting.value)
           && std::isfinite(setting.value);
}

// The rows a setting may name: those the engine describes, or its whole
// table when it takes more rows than it describes (the bass cabinets show
// only "Xpos" and take "Zpos" and "Tweeter" by index).
std::span<const EngineParamSpec> settableRows(int32_t effectId, const EngineParamSpec* rows, int32_t count)
{
    for (const EngineParamTable& table : registeredParamTables())
        if (table.effectId == effectId && int32_t(table.rows.size()) > count)
            return table.rows;
    return {rows, size_t(std::max(count, 0))};
}

// The row a setting names: an index, or the first row of that name.
int32_t findRow(std::span<const EngineParamSpec> table, const std::string& row)
{
    const EngineParamSpec* rows = table.data();
    const int32_t count = int32_t(table.size());
    int64_t index = -1;
    if (testhost::parseInteger(row, index))
        return index >= 0 && index < count ? int32_t(index) : -1;
    for (int32_t i = 0; i < count; ++i) {
        if (rows[i].name != nullptr && row == rows[i].name)
            return i;
    }
    return -1;
}

bool readWav(const std::string& path, std::vector<std::vector<float>>& channels, double& rate,
             std::string& error)
{
    int32_t fileRate = 0;
    if (dsp::readWavChannels(path.c_str(), channels, fileRate) != 0) {
        error = "cannot read '" + path + "' as a WAV file";
        return false;
    }
    rate = fileRate;
    return true;
}

bool writeWav(const std::string& path, const std::vector<std::vector<float>>& channels, double rate,
              std::string& error)
{
    const int32_t count = int32_t(channels.size());
    const int32_t frames = channels.empty() ? 0 : int32_t(channels[0].size());
    dsp::WavFile file;
    if (file.openWrite(path.c_str(), int32_t(std::lround(rate)), count, 4, frames) != 0) {
        error = "cannot write '" + path + "'";
        return false;
    }
    std::vector<float> interleaved(size_t(frames) * size_t(count));
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < count; ++c)
            interleaved[size_t(f) * size_t(count) + size_t(c)] = channels[size_t(c)][size_t(f)];
    file.writeFrames(interleaved.data(), frames);
    return file.close() == 0;
}

// Three engines build on a thread of their own: the matching equaliser its
// filter designs, the nonlinear reverb its cut responses and the impulse
// reverb a loaded response. In a live rack what they build lands at whatever
// block their thread finishes it. A render waits for that work after each
// change, so that every change lands at the block it was given for and one
// input with one set of settings gives the same output on every run.
void waitForEngineWork(EffectEngine* engine, int32_t effectId)
{
    if (effectId == MatchingEqEngine::kEffectId)
        static_cast<MatchingEqEngine*>(engine)->waitForDesign();
    else if (effectId == NonlinearReverbEngine::kEffectId)
        static_cast<NonlinearReverbEngine*>(engine)->waitForRebuild();
    else if (effectId == ImpulseReverbEngine::kEffectId)
        static_cast<ImpulseReverbEngine*>(engine)->waitForLoad();
}

}  // namespace

std::string usage()
{
    return "usage: marovia-engine-run --id <effect id> [--rate <Hz>] [--channels <in> <out>]\n"
           "         [--tempo <bpm>] [--input <file.wav> [--tail <seconds>]]\n"
           "         [--source silence|impulse[=<frame>]|sine=<Hz>|sweep=<Hz>-<Hz>|noise[=<seed>][:<peak>]]\n"
           "         [--frames <n> | --seconds <s>] [--block <samples>]\n"
           "         [--param [<frame>:]<index|name>=<value>]... [--norm [<frame>:]<index|name>=<0..1>]...\n"
           "         [--ir <response.wav>] [--output <file.wav>]\n"
           "Values are plain values in the row's unit; --norm gives positions. --ir loads an impulse\n"
           "response into the cabinet (290) or the convolution reverb (319). Output is 32-bit float.\n";
}

bool parseArguments(int argc, const char* const* argv, RunOptions& options, std::string& error)
{
    double seconds = -1.0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto next = [&](std::string_view& value) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        std::string_view value;
        int64_t integer = 0;
        double number = 0.0;
        if (arg == "--id") {
            if (!next(value) || !testhost::parseInteger(value, integer) || integer < 0 || integer > 100000)
                return error.empty() ? (error = "--id: an effect id", false) : false;
            options.effectId = int32_t(integer);
        } else if (arg == "--rate") {
            if (!next(value) || !testhost::parseNumber(value, number) || !(number >= 8000.0 && number <= 192000.0))
                return error.empty() ? (error = "--rate: 8000 to 192000 Hz", false) : false;
            options.sampleRate = number;
        } else if (arg == "--channels") {
            std::string_view out;
            int64_t in = 0;
            int64_t o = 0;
            if (!next(value) || !next(out) || !testhost::parseInteger(value, in) || !testhost::parseInteger(out, o)
                || in < 1 || in > 2 || o < 1 || o > 2)
                return error.empty() ? (error = "--channels: input and output counts, 1 or 2", false) : false;
            options.inputChannels = int32_t(in);
            options.outputChannels = int32_t(o);
        } else if (arg == "--tempo") {
            if (!next(value) || !testhost::parseNumber(value, number) || !(number > 0.0 && number < 1000.0))
                return error.empty() ? (error = "--tempo: beats per minute", false) : false;
            options.tempo = number;
        } else if (arg == "--input") {
            if (!next(value))
                return false;
            options.inputPath = std::string(value);
        } else if (arg == "--tail") {
            if (!next(value) || !testhost::parseNumber(value, number) || !(number >= 0.0 && number <= 600.0))
                return error.empty() ? (error = "--tail: seconds", false) : false;
            options.tailSeconds = number;
        } else if (arg == "--source") {
            if (!next(value))
                return false;
            testhost::InputSignal signal;
            if (!signal.parse(value, error))
                return false;
            options.source = std::string(value);
        } else if (arg == "--frames") {
            if (!next(value) || !testhost::parseInteger(value, integer) || integer < 1 || integer > kLongestRender)
                return error.empty() ? (error = "--frames: a length in frames", false) : false;
            options.frames = integer;
        } else if (arg == "--seconds") {
            if (!next(value) || !testhost::parseNumber(value, seconds) || !(seconds > 0.0 && seconds <= 600.0))
                return error.empty() ? (error = "--seconds: a length up to 600 s", false) : false;
        } else if (arg == "--block") {
            if (!next(value) || !testhost::parseInteger(value, integer) || integer < 1 || integer > 8192)
                return error.empty() ? (error = "--block: 1 to 8192 samples", false) : false;
            options.hostBlock = int32_t(integer);
        } else if (arg == "--param" || arg == "--norm") {
            ParameterSetting setting;
            if (!next(value) || !parseParameter(value, arg == "--norm", setting))
                return error.empty() ? (error = std::string(arg) + ": [<frame>:]<index|name>=<value>", false) : false;
            options.parameters.push_back(setting);
        } else if (arg == "--ir") {
            if (!next(value))
                return false;
            options.impulsePath = std::string(value);
        } else if (arg == "--output") {
            if (!next(value))
                return false;
            options.outputPath = std::string(value);
        } else {
            error = "unknown argument '" + std::string(arg) + "'";
            return false;
        }
    }
    if (options.effectId < 0) {
        error = "--id is required";
        return false;
    }
    if (seconds > 0.0)
        options.frames = std::max<int64_t>(1, std::llround(seconds * options.sampleRate));
    return true;
}

RunResult runEngine(const RunOptions& options)
{
    RunResult result;
    registerEffectEngines();
    if (!hasEngine(options.effectId)) {
        result.error = "no engine for effect id " + std::to_string(options.effectId);
        return result;
    }

    double rate = options.sampleRate;
    const int32_t inputs = std::clamp(options.inputChannels, 1, 2);
    const int32_t outputs = std::clamp(options.outputChannels, 1, 2);
    if (!options.inputPath.empty()) {
        std::vector<std::vector<float>> file;
        if (!readWav(options.inputPath, file, rate, result.error))
            return result;
        const size_t tail = size_t(std::llround(options.tailSeconds * rate));
        result.input.assign(size_t(inputs), std::vector<float>(file[0].size() + tail, 0.0f));
        for (int32_t c = 0; c < inputs; ++c)
            std::copy(file[std::min<size_t>(size_t(c), file.size() - 1)].begin(),
                      file[std::min<size_t>(size_t(c), file.size() - 1)].end(), result.input[size_t(c)].begin());
    } else {
        testhost::InputSignal signal;
        if (!signal.parse(options.source, result.error))
            return result;
        signal.setSweepLength(options.frames);
        result.input.assign(size_t(inputs), std::vector<float>(size_t(options.frames)));
        std::vector<float*> pointers;
        for (auto& channel : result.input)
            pointers.push_back(channel.data());
        signal.fill(pointers.data(), inputs, 0, int32_t(options.frames), rate);
    }

    EffectEngine* created = createEngine(options.effectId);
    if (created == nullptr) {
        result.error = "the engine for effect id " + std::to_string(options.effectId) + " was not created";
        return result;
    }
    // What a rack does with a new engine.
    created->createParamValues();
    created->reset();
    created->setActiveState(1);
    EngineBlockAdapter adapter(created);
    adapter.setSampleRate(float(rate), inputs, outputs);
    adapter.setTempo(float(options.tempo));
    waitForEngineWork(created, options.effectId);
    EngineInfo info;
    const EngineParamSpec* described = adapter.getParamInfo(info);
    const std::span<const EngineParamSpec> rows = settableRows(options.effectId, described, info.paramCount);

    if (!options.impulsePath.empty()) {
        std::vector<uint8_t> response;
        if (!impulseResponseFromWav(options.effectId, options.impulsePath, response, result.error))
            return result;
        created->setData(0, response.data(), int32_t(response.size() / 4));
        waitForEngineWork(created, options.effectId);
    }

    // Changes land between engine blocks: before the block that holds their frame.
    std::vector<ParameterSetting> settings = options.parameters;
    for (ParameterSetting& s : settings)
        s.frame -= s.frame % 16;
    std::stable_sort(settings.begin(), settings.end(),
                     [](const ParameterSetting& a, const ParameterSetting& b) { return a.frame < b.frame; });
    std::vector<int32_t> indices;
    for (const ParameterSetting& s : settings) {
        const int32_t index = findRow(rows, s.row);
        if (index < 0) {
            result.error = "effect " + std::to_string(options.effectId) + " has no parameter '" + s.row + "'";
            return result;
        }
        indices.push_back(index);
    }

    const int64_t frames = int64_t(result.input[0].size());
    result.output.assign(size_t(outputs), std::vector<float>(size_t(frames)));
    size_t nextSetting = 0;
    auto applyDue = [&](int64_t frame) {
        while (nextSetting < settings.size() && settings[nextSetting].frame <= frame) {
            const ParameterSetting& s = settings[nextSetting];
            if (s.normalized)
                adapter.setParameterNormalized(indices[nextSetting], float(s.value), 0);
            else
                adapter.setParameter(indices[nextSetting], float(s.value), 0);
            waitForEngineWork(created, options.effectId);
            ++nextSetting;
        }
    };
    applyDue(0);
    EngineInfo after;
    adapter.getParamInfo(after);
    result.latency = after.latency;

    const int32_t step = std::max(1, options.hostBlock);
    for (int64_t start = 0; start < frames;) {
        applyDue(start);
        int64_t end = std::min(frames, start + step);
        if (nextSetting < settings.size())
            end = std::min(end, std::max(start + 1, settings[nextSetting].frame));
        const float* in[2] = {result.input[0].data() + start,
                              result.input[size_t(std::min(inputs, 2) - 1)].data() + start};
        float* out[2] = {result.output[0].data() + start, result.output[size_t(outputs - 1)].data() + start};
        adapter.process(out, in, int32_t(end - start));
        adapter.idle();
        start = end;
    }

    if (!options.outputPath.empty() && !writeWav(options.outputPath, result.output, rate, result.error))
        return result;
    result.ok = true;
    return result;
}

}  // namespace enginerun
