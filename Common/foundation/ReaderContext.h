// What a reader sees while a configuration or chunk text is read: the tokens
// of the current line with a cursor, the text's position for error reports,
// and the text's own variables and templates.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CheckedNumber.h"
#include "foundation/RawConfigFile.h"

class ReaderContext
{
public:
    explicit ReaderContext(RawConfigFile& file);
    ~ReaderContext();
    ReaderContext(const ReaderContext&) = delete;
    ReaderContext& operator=(const ReaderContext&) = delete;

    // The text lines come from: a template being used, else the text itself.
    RawConfigFile& file();
    // The next line of the current source without its line end; a finished
    // template hands back to the text that used it. False at the end.
    bool readLine(std::string& line);

    // Makes line the current entry: its tokens, the cursor after the keyword.
    void setLine(std::string_view line);

    // Tokens of the current line. The keyword is token 0.
    const std::string& keyword() const { return token(0); }
    size_t tokenCount() const { return tokens_.size(); }
    // Token i, or the empty text past the end of the line.
    const std::string& token(size_t i) const;
    // The next token (the empty text when the line has ended), as text or as a
    // number (parseInt / parseDouble: a missing token reads as 0).
    const std::string& nextText();
    int nextInt();
    double nextFloat();
    // The next token as a number kept within [low, high] (CheckedNumber.h):
    // a value outside is logged with the text's name, the line, the key
    // (the keyword unless given) and the token, and NaN gives fallback.
    float nextFloatWithin(float low, float high, float fallback, std::string_view key = {});
    double nextDoubleWithin(double low, double high, double fallback, std::string_view key = {});
    int nextIntWithin(int low, int high, std::string_view key = {});
    // Where the current line stands, for readers that check a number
    // themselves (CheckedNumber.h); the key is the keyword unless given.
    NumberOrigin origin(std::string_view key = {}) const;
    // No token is left on the line.
    bool atLineEnd() const { return cursor_ >= tokens_.size(); }
    // The line ends with an unquoted "{": the entry opens a block.
    bool opensBlock() const { return opensBlock_; }
    // The number after the keyword of a line such as "MidiLoop 3 {".
    int blockNumber() const;

    // Cursor moves: one token back (a reader that declines hands the token
    // back), back to the keyword (the next nextText() answers it), or right
    // after the keyword (where readEntry starts; used to offer a declined line
    // to the next reader of a chain).
    void backUp();
    void rewindToKeyword() { cursor_ = 0; }
    void restartEntry() { cursor_ = tokens_.empty() ? 0 : 1; }
    size_t cursor() const { return cursor_; }
    void setCursor(size_t cursor) { cursor_ = cursor; }

    // Skips the block that the current line opens, unread. Nothing happens
    // when the line opens no block.
    void skipBlock();
    // An owned copy of the block that the current line opens.
    std::string captureBlock();
    // The data block of a "chunk" entry (see RawConfigFile::readChunk).
    std::optional<ChunkBlock> readChunk();

    // Where the current line stands, for error reports: the text's name and
    // line number (inside a template, the line that used it).
    const std::string& sourceName() const { return root_.sourceName(); }
    int lineNumber() const { return root_.lineNumber(); }

    // Variables of this text (SET, IF).
    void setVariable(std::string_view name, std::string_view value);
    const std::string* variable(std::string_view name) const;

    // Templates of this text (TEMPLATE, USE).
    void defineTemplate(std::string_view name, std::string text);
    enum class UseResult
    {
        used,
        unknown,
        recursive,
        tooDeep
    };
    // Makes the lines of a stored template the next lines read, in place.
    UseResult useTemplate(std::string_view name);
    static constexpr int kMaxTemplateDepth = 16;

    // Nesting of readBlock calls on this context (1 inside the outermost).
    int blockDepth() const { return blockDepth_; }
    void enterBlock() { ++blockDepth_; }
    void leaveBlock() { --blockDepth_; }

private:
    struct TemplateSource
    {
        std::string name;
        RawConfigFile lines;
    };

    RawConfigFile& root_;
    std::vector<std::unique_ptr<TemplateSource>> templatesInUse_;
    std::vector<std::string> tokens_;
    size_t cursor_ = 0;
    bool opensBlock_ = false;
    int blockDepth_ = 0;
    std::map<std::string, std::string, std::less<>> variables_;
    std::map<std::string, std::string, std::less<>> templates_;
};
