// A configuration or chunk text held whole in memory, read line by line, with
// the raw operations beside the readers: counted bytes, base64 data blocks,
// captured blocks.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ReaderContext;
class TextStream;

// A data block read from a "chunk" entry. The bytes are followed in memory by
// one 0 byte that is not part of the data, so a caller that needs a
// terminated block never has to overwrite the data's last byte.
class ChunkBlock
{
public:
    explicit ChunkBlock(std::vector<uint8_t> bytes);
    const uint8_t* data() const { return storage_.data(); }
    size_t size() const { return storage_.size() - 1; }
    std::span<const uint8_t> bytes() const { return {data(), size()}; }

private:
    std::vector<uint8_t> storage_;   // the data, then one 0 byte
};

class RawConfigFile
{
public:
    RawConfigFile();
    virtual ~RawConfigFile();
    RawConfigFile(const RawConfigFile&) = delete;
    RawConfigFile& operator=(const RawConfigFile&) = delete;

    // Makes a text held in memory (copied) readable under a name, which error
    // reports show ("Save Chunk", "Read Preset" …).
    void attachStream(std::string_view text, std::string name);
    // The same for everything an input stream still holds.
    void attachStream(std::istream& in, std::string name);
    // Bytes that live as long as the program (built-in resources): not copied.
    void attachStatic(std::span<const uint8_t> bytes, std::string name);
    // The whole file at path, named by its path. False (and no text) when the
    // path is not a readable regular file.
    bool attachFile(const std::string& path);
    // Forgets the text; reading afterwards yields nothing.
    void close();

    // A non-empty text is attached.
    bool hasText() const { return !text_.empty(); }
    // The whole text of a file as attachFile reads it; false when the file
    // cannot be read or is empty.
    static bool readText(const std::string& path, std::string& out);
    std::string_view text() const { return text_; }
    const std::string& sourceName() const { return name_; }
    // Number (from 1) of the line read last; line breaks inside counted bytes
    // and captured blocks count too, so numbers are those of the source text.
    int lineNumber() const { return line_; }

    // Bytes not yet read.
    size_t remainingBytes() const { return text_.size() - pos_; }
    // The next n bytes (fewer at the end of the text), taken verbatim. Lines
    // read before are consumed with their line break, so bytes that follow a
    // header line start right after it; at the start of a text nothing is
    // skipped (a click resource reads whole).
    std::vector<uint8_t> readBytes(size_t n);

    // The next line without its line end (LF, or CR LF) and without any CRs
    // just before it. False at the end.
    bool readLine(std::string& line);
    // The next line copied into buffer with a terminating 0 (at most size - 1
    // characters). A longer line is never cut: it is reported to the error log
    // and skipped. At the end of the text buffer gets an empty line and the
    // answer is false.
    bool readLineInto(char* buffer, size_t size);

    // When the current entry of ctx is "chunk <encoded length> <raw length>",
    // reads the base64 text that follows it and answers the decoded data; none
    // (with an error report) when the lengths or the data are damaged, none
    // (silently) for any other entry.
    std::optional<ChunkBlock> readChunk(ReaderContext& ctx);
    // Writes "chunk", the encoded length and the raw length, a line break, the
    // base64 text and a line break.
    static void writeChunk(TextStream& out, const uint8_t* data, size_t size);

    // Reads the lines of the block that the current entry of ctx opened, up to
    // its matching "}" (nested blocks counted; the "}" itself is consumed, not
    // kept), and appends each with a line break to out, or only skips them when
    // out is null. After a line "chunk n …" the next n bytes are data taken
    // verbatim, so braces and line breaks inside them do not count.
    void captureBlockText(ReaderContext& ctx, std::string* out);
    // An owned copy of the block that the current entry opened (as above).
    std::string captureBlock(ReaderContext& ctx);

    // After a line whose tokens are "chunk n …": takes the n data bytes and
    // the rest of their line, appending both (with a line break) to out when
    // given. Readers that skip lines use it so data never reads as lines.
    void takeChunkData(const std::vector<std::string>& tokens, std::string* out);

private:
    std::string_view takeBytes(size_t n);

    std::string owned_;
    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 0;
    std::string name_;
};
