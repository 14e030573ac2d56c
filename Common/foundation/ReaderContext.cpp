#include "foundation/ReaderContext.h"

#include "foundation/Parse.h"
#include "foundation/Tokenizer.h"

namespace {
const std::string kEmpty;
}

ReaderContext::ReaderContext(RawConfigFile& file) : root_(file) {}

ReaderContext::~ReaderContext() = default;

RawConfigFile& ReaderContext::file()
{
    return templatesInUse_.empty() ? root_ : templatesInUse_.back()->lines;
}

bool ReaderContext::readLine(std::string& line)
{
    while (!templatesInUse_.empty())
    {
        if (templatesInUse_.back()->lines.readLine(line))
            return true;
        templatesInUse_.pop_back();
    }
    return root_.readLine(line);
}

void ReaderContext::setLine(std::string_view line)
{
    opensBlock_ = tokenizeLine(line, tokens_);
    cursor_ = tokens_.empty() ? 0 : 1;
}

const std::string& ReaderContext::token(size_t i) const
{
    return i < tokens_.size() ? tokens_[i] : kEmpty;
}

const std::string& ReaderContext::nextText()
{
    if (cursor_ >= tokens_.size())
        return kEmpty;
    return tokens_[cursor_++];
}

int ReaderContext::nextInt()
{
    return parseInt(nextText());
}

double ReaderContext::nextFloat()
{
    return parseDouble(nextText());
}

float ReaderContext::nextFloatWithin(float low, float high, float fallback, std::string_view key)
{
    return readFloatWithin(nextText(), low, high, fallback, origin(key));
}

double ReaderContext::nextDoubleWithin(double low, double high, double fallback, std::string_view key)
{
    return readDoubleWithin(nextText(), low, high, fallback, origin(key));
}

int ReaderContext::nextIntWithin(int low, int high, std::string_view key)
{
    return readIntWithin(nextText(), low, high, origin(key));
}

NumberOrigin ReaderContext::origin(std::string_view key) const
{
    return {sourceName(), lineNumber(), key.empty() ? std::string_view(keyword()) : key};
}

int ReaderContext::blockNumber() const
{
    return parseInt(token(1));
}

void ReaderContext::backUp()
{
    if (cursor_ > 0)
        --cursor_;
}

void ReaderContext::skipBlock()
{
    if (!opensBlock_)
        return;
    opensBlock_ = false;   // a second call must not skip the next block
    file().captureBlockText(*this, nullptr);
}

std::string ReaderContext::captureBlock()
{
    if (!opensBlock_)
        return {};
    opensBlock_ = false;
    return file().captureBlock(*this);
}

std::optional<ChunkBlock> ReaderContext::readChunk()
{
    return file().readChunk(*this);
}

void ReaderContext::setVariable(std::string_view name, std::string_view value)
{
    variables_.insert_or_assign(std::string(name), std::string(value));
}

const std::string* ReaderContext::variable(std::string_view name) const
{
    const auto it = variables_.find(name);
    return it == variables_.end() ? nullptr : &it->second;
}

void ReaderContext::defineTemplate(std::string_view name, std::string text)
{
    templates_.insert_or_assign(std::string(name), std::move(text));
}

ReaderContext::UseResult ReaderContext::useTemplate(std::string_view name)
{
    const auto it = templates_.find(name);
    if (it == templates_.end())
        return UseResult::unknown;
    for (const auto& source : templatesInUse_)
    {
        if (source->name == name)
            return UseResult::recursive;
    }
    if (static_cast<int>(templatesInUse_.size()) >= kMaxTemplateDepth)
        return UseResult::tooDeep;
    auto source = std::make_unique<TemplateSource>();
    source->name = it->first;
    source->lines.attachStream(it->second, it->first);
    templatesInUse_.push_back(std::move(source));
    return UseResult::used;
}
