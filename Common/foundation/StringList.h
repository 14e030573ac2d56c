// A list of texts: split from and joined into one text (browser path parts,
// tag lists), written as one line of quoted tokens and read back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ReaderContext;
class TextStream;

class StringList
{
public:
    StringList() = default;
    // The pieces of text (see split).
    StringList(std::string_view text, char separator) { split(text, separator); }
    // The items as they are.
    explicit StringList(std::vector<std::string> items) : items_(std::move(items)) {}

    // Replaces the items with the pieces of text between separators: a leading
    // separator gives one empty first item, other empty pieces are dropped, an
    // empty text gives an empty list.
    void split(std::string_view text, char separator);
    // The items joined with the separator; a non-empty list whose join would be
    // empty gives the separator alone (so [""] joins to "/" and splits back).
    std::string join(char separator) const;

    // key, then per item a blank and the item in double quotes (escapeQuotes),
    // then a line break.
    void write(TextStream& out, std::string_view key) const;
    // Replaces the items with every token left on the current line.
    void readTokens(ReaderContext& ctx);

    // Position of the first item equal to text (whole, case-sensitive), or -1.
    int indexOf(std::string_view text) const;

    void insertFront(std::string text);
    void insertBack(std::string text);
    void clear() { items_.clear(); }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::string& operator[](size_t i) const { return items_[i]; }
    std::string& operator[](size_t i) { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<std::string>& items() const { return items_; }

    friend bool operator==(const StringList&, const StringList&) = default;

private:
    std::vector<std::string> items_;
};
