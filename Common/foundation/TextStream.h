// Text output for configuration and state texts: texts, decimal integers,
// floats in the default form ("%g", 6 significant digits) and line breaks,
// formatted without the C locale. Writes into a std::string, into a file, or
// into any TextSink.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Where a TextStream's bytes go.
class TextSink
{
public:
    virtual ~TextSink() = default;
    // Answers false when the bytes could not be stored.
    virtual bool write(const char* data, size_t size) = 0;
};

struct BufferedFile;

class TextStream
{
public:
    // Collects the text; text() gives it.
    TextStream();
    // Appends to target, which must outlive the stream.
    explicit TextStream(std::string& target);
    // Hands every write to sink, which must outlive the stream.
    explicit TextStream(TextSink& sink);
    // Writes through an open buffered file, which the caller closes.
    explicit TextStream(BufferedFile* file);
    ~TextStream();

    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    // Redirects the stream into a file, created or truncated (appended to with
    // append). False when the file cannot be opened; the stream then drops
    // everything and good() is false.
    bool openFile(const std::string& path, bool append = false);
    // Writes out and closes a file opened with openFile. False when any write
    // since openFile failed.
    bool close();
    // No write has failed.
    bool good() const { return good_; }

    // The text collected by a stream made with the default constructor (or the
    // target of the std::string constructor).
    const std::string& text() const { return *target_; }

    TextStream& operator<<(std::string_view text);
    TextStream& operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
    TextStream& operator<<(const std::string& text) { return *this << std::string_view(text); }
    TextStream& operator<<(char c) { return *this << std::string_view(&c, 1); }
    TextStream& operator<<(bool value) { return *this << (value ? '1' : '0'); }
    TextStream& operator<<(int value) { return writeInteger(value); }
    TextStream& operator<<(long value) { return writeInteger(value); }
    TextStream& operator<<(long long value) { return writeInteger(value); }
    TextStream& operator<<(unsigned value) { return writeInteger(value); }
    TextStream& operator<<(unsigned long value) { return writeInteger(value); }
    TextStream& operator<<(unsigned long long value) { return writeInteger(value); }
    TextStream& operator<<(float value) { return *this << static_cast<double>(value); }
    TextStream& operator<<(double value);

    // One line break ("\n").
    TextStream& newline() { return *this << '\n'; }
    // A double written with the fewest digits that read back to the same value
    // (for texts of our own where the default 6 digits would lose precision).
    TextStream& writeExact(double value);
    // The shortest form that reads back as the same float (parseFloat).
    TextStream& writeExact(float value);

    void write(const char* data, size_t size);

    // The default float form: like printf "%g" with 6 significant digits in the
    // C locale ("0.666667", "1e+06", "inf", "nan").
    static std::string formatFloat(double value);

private:
    template <typename T>
    TextStream& writeInteger(T value);

    std::string own_;
    std::string* target_ = &own_;
    TextSink* sink_ = nullptr;
    BufferedFile* bufferedFile_ = nullptr;
    std::FILE* file_ = nullptr;
    bool good_ = true;
};
