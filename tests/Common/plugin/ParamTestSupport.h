// Helpers of the parameter-model tests: a parameter that keeps one value per
// instance, texts read through a reader, and both logs caught in a scratch
// folder.
#pragma once

#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "foundation/Log.h"
#include "plugin/MLParameterBase.h"
#include "foundation/ReaderContext.h"
#include "tests/support/TestSupport.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace paramtest {

// Values by instance; instances with ix1 from 0 to instances - 1 exist.
class TestParameter : public MLParameterBase
{
public:
    explicit TestParameter(std::string name, std::shared_ptr<const ParamFunction> function = nullptr,
                           int instances = 32)
        : MLParameterBase(std::move(name), std::move(function)), instances_(instances)
    {
    }

    void setValue(float value, const ParamIndex& index, int32_t flags) override
    {
        values[key(index)] = value;
        lastFlags = flags;
        ++setCount;
        if (onSet)
            onSet(value, index);
    }
    float getValue(const ParamIndex& index) const override
    {
        const auto it = values.find(key(index));
        return it == values.end() ? 0.0f : it->second;
    }
    bool accepts(const ParamIndex& index) const override { return index.ix1 >= 0 && index.ix1 < instances_; }

    float normalizedAt(int ix1, int ix2 = 0) const { return getNormalized(ParamIndex{ix1, ix2, 0, 0}); }

    static std::array<int32_t, 4> key(const ParamIndex& i) { return {i.ix1, i.ix2, i.ix3, i.ix4}; }

    std::map<std::array<int32_t, 4>, float> values;
    std::function<void(float, const ParamIndex&)> onSet;
    int setCount = 0;
    int32_t lastFlags = -1;

private:
    int instances_;
};

// Reads text with a reader whose entries go to entry (answering 1).
inline int readLines(std::string_view text, const std::function<void(ReaderContext&)>& entry)
{
    class Reader : public ConfigFileReader
    {
    public:
        explicit Reader(const std::function<void(ReaderContext&)>& entry) : entry_(entry) {}
        int readEntry(ReaderContext& ctx) override
        {
            entry_(ctx);
            return 1;
        }

    private:
        const std::function<void(ReaderContext&)>& entry_;
    };
    ConfigFile file(text, "Test Text");
    Reader reader(entry);
    return reader.readText(file);
}

// Runs fn with a context over text (a block's lines, read to the end).
inline int withContext(std::string_view text, const std::function<int(ReaderContext&)>& fn)
{
    ConfigFile file(text, "Test Text");
    ReaderContext ctx(file);
    return fn(ctx);
}

// Both logs go into a scratch folder while the object lives.
class ParamLogCapture
{
public:
    ParamLogCapture()
    {
        setConsoleMode(false);
        setLogFolder(dir_.path());
        resetErrorLogRunForTesting();
        openDebugLog();
    }
    ~ParamLogCapture()
    {
        closeDebugLog();
        setLogFolder("");
    }
    // The error log without its TIMESTAMP line.
    std::string errors() const
    {
        std::string text = testsupport::readFile(dir_.file("errlog.doc"));
        if (text.rfind("TIMESTAMP ", 0) == 0)
            text.erase(0, text.find('\n') + 1);
        return text;
    }
    static int count(const std::string& text, const std::string& piece)
    {
        int n = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
            ++n;
        return n;
    }

private:
    testsupport::TempDir dir_;
};

}  // namespace paramtest
