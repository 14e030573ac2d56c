#include "foundation/TextStream.h"

#include <charconv>

#include "foundation/BufferedFile.h"

TextStream::TextStream() = default;

TextStream::TextStream(std::string& target) : target_(&target) {}

TextStream::TextStream(TextSink& sink) : sink_(&sink) {}

TextStream::TextStream(BufferedFile* file) : bufferedFile_(file)
{
    good_ = file != nullptr;
}

TextStream::~TextStream()
{
    close();
}

bool TextStream::openFile(const std::string& path, bool append)
{
    close();
    file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
    good_ = file_ != nullptr;
    return good_;
}

bool TextStream::close()
{
    if (file_ == nullptr)
        return good_;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0)
        good_ = false;
    if (std::fclose(file_) != 0)
        good_ = false;
    file_ = nullptr;
    return good_;
}

void TextStream::write(const char* data, size_t size)
{
    if (size == 0)
        return;
    if (file_ != nullptr)
    {
        if (std::fwrite(data, 1, size, file_) != size)
            good_ = false;
    }
    else if (bufferedFile_ != nullptr)
    {
        if (fileWrite(data, 1, size, bufferedFile_) != size)
            good_ = false;
    }
    else if (sink_ != nullptr)
    {
        if (!sink_->write(data, size))
            good_ = false;
    }
    else if (good_)
    {
        target_->append(data, size);
    }
}

TextStream& TextStream::operator<<(std::string_view text)
{
    write(text.data(), text.size());
    return *this;
}

template <typename T>
TextStream& TextStream::writeInteger(T value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    write(buffer, static_cast<size_t>(result.ptr - buffer));
    return *this;
}

std::string TextStream::formatFloat(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

TextStream& TextStream::operator<<(double value)
{
    return *this << formatFloat(value);
}

TextStream& TextStream::writeExact(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    write(buffer, static_cast<size_t>(result.ptr - buffer));
    return *this;
}

TextStream& TextStream::writeExact(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    write(buffer, static_cast<size_t>(result.ptr - buffer));
    return *this;
}

template TextStream& TextStream::writeInteger<int>(int);
template TextStream& TextStream::writeInteger<long>(long);
template TextStream& TextStream::writeInteger<long long>(long long);
template TextStream& TextStream::writeInteger<unsigned>(unsigned);
template TextStream& TextStream::writeInteger<unsigned long>(unsigned long);
template TextStream& TextStream::writeInteger<unsigned long long>(unsigned long long);
