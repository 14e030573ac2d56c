#include "foundation/RawConfigFile.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <iterator>

#include <sys/stat.h>

#include "foundation/Base64.h"
#include "foundation/ConfigFileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"
#include "foundation/Tokenizer.h"

ChunkBlock::ChunkBlock(std::vector<uint8_t> bytes) : storage_(std::move(bytes))
{
    storage_.push_back(0);
}

RawConfigFile::RawConfigFile() = default;
RawConfigFile::~RawConfigFile() = default;

void RawConfigFile::attachStream(std::string_view text, std::string name)
{
    owned_.assign(text);
    text_ = owned_;
    pos_ = 0;
    line_ = 0;
    name_ = std::move(name);
}

void RawConfigFile::attachStream(std::istream& in, std::string name)
{
    owned_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    text_ = owned_;
    pos_ = 0;
    line_ = 0;
    name_ = std::move(name);
}

void RawConfigFile::attachStatic(std::span<const uint8_t> bytes, std::string name)
{
    owned_.clear();
    text_ = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    pos_ = 0;
    line_ = 0;
    name_ = std::move(name);
}

bool RawConfigFile::readText(const std::string& path, std::string& out)
{
    RawConfigFile file;
    if (!file.attachFile(path) || !file.hasText())
        return false;
    out.assign(file.text());
    return true;
}

bool RawConfigFile::attachFile(const std::string& path)
{
    close();
    std::string native;
    if (!toNativePath(path, native))
        return false;
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::string content;
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return false;
    owned_ = std::move(content);
    text_ = owned_;
    name_ = path;
    return true;
}

void RawConfigFile::close()
{
    owned_.clear();
    owned_.shrink_to_fit();
    text_ = {};
    pos_ = 0;
    line_ = 0;
    name_.clear();
}

std::string_view RawConfigFile::takeBytes(size_t n)
{
    n = std::min(n, remainingBytes());
    const std::string_view bytes = text_.substr(pos_, n);
    line_ += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    pos_ += n;
    return bytes;
}

std::vector<uint8_t> RawConfigFile::readBytes(size_t n)
{
    const std::string_view bytes = takeBytes(n);
    return {bytes.begin(), bytes.end()};
}

bool RawConfigFile::readLine(std::string& line)
{
    if (pos_ >= text_.size())
    {
        line.clear();
        return false;
    }
    const size_t end = text_.find('\n', pos_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    std::string_view content = text_.substr(pos_, stop - pos_);
    // Every CR before the line end goes, not only the one of a CR LF: a line
    // read, written back with LF and read again is then the same line.
    while (!content.empty() && content.back() == '\r')
        content.remove_suffix(1);
    line.assign(content);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_;
    return true;
}

bool RawConfigFile::readLineInto(char* buffer, size_t size)
{
    if (size == 0)
        return false;
    std::string line;
    while (readLine(line))
    {
        if (line.size() < size)
        {
            std::copy(line.begin(), line.end(), buffer);
            buffer[line.size()] = '\0';
            return true;
        }
        logError("Error in configfile '%s' line %d :%s\n", name_.c_str(), line_, " line too long, skipped\n");
    }
    buffer[0] = '\0';
    return false;
}

std::optional<ChunkBlock> RawConfigFile::readChunk(ReaderContext& ctx)
{
    if (ctx.keyword() != "chunk")
        return std::nullopt;
    const int encoded = parseInt(ctx.token(1));
    const int raw = parseInt(ctx.token(2));
    ctx.setCursor(ctx.tokenCount());
    if (encoded < 0 || raw < 0 || static_cast<size_t>(encoded) > remainingBytes())
    {
        ConfigFileReader::reportError(ctx, " bad chunk lengths %d %d\n", encoded, raw);
        return std::nullopt;
    }
    const std::string_view text = takeBytes(static_cast<size_t>(encoded));
    std::string rest;
    readLine(rest);   // the line break after the data
    std::optional<std::vector<uint8_t>> data = base64Decode(text);
    if (!data || data->size() != static_cast<size_t>(raw))
    {
        ConfigFileReader::reportError(ctx, " damaged chunk data\n");
        return std::nullopt;
    }
    return ChunkBlock(std::move(*data));
}

void RawConfigFile::writeChunk(TextStream& out, const uint8_t* data, size_t size)
{
    const std::string text = base64Encode(data, size);
    out << "chunk " << text.size() << ' ' << size << '\n' << text << '\n';
}

void RawConfigFile::takeChunkData(const std::vector<std::string>& tokens, std::string* out)
{
    if (tokens.size() < 2 || tokens[0] != "chunk")
        return;
    const int n = parseInt(tokens[1]);
    if (n <= 0)
        return;
    const std::string_view data = takeBytes(static_cast<size_t>(n));
    std::string rest;
    const bool more = readLine(rest);
    if (out != nullptr)
    {
        out->append(data);
        out->append(rest);
        if (more)
            out->push_back('\n');
    }
}

void RawConfigFile::captureBlockText(ReaderContext& ctx, std::string* out)
{
    int depth = 1;
    std::string line;
    std::vector<std::string> tokens;
    while (readLine(line))
    {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '}')
        {
            if (--depth == 0)
                return;
            tokens.clear();
        }
        else if (tokenizeLine(line, tokens))
        {
            ++depth;
        }
        if (out != nullptr)
        {
            out->append(line);
            out->push_back('\n');
        }
        takeChunkData(tokens, out);
    }
    ConfigFileReader::reportError(ctx, " missing '}' at the end of the text\n");
}

std::string RawConfigFile::captureBlock(ReaderContext& ctx)
{
    std::string text;
    captureBlockText(ctx, &text);
    return text;
}
