// A parsed XML document (on expat) for texts from the network: no DOCTYPE,
// no entity declarations, bounded depth and size.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace XML {

class Node
{
public:
    const std::string& name() const { return name_; }

    size_t childCount() const { return children_.size(); }
    // Child elements in document order; null out of range.
    const Node* child(size_t index) const;
    // The first child element of that name (names compare exactly); null when none.
    const Node* child(std::string_view name) const;

    // True and the value copied when the attribute exists.
    bool attribute(std::string_view name, std::string& out) const;
    // The attribute's value, empty when absent.
    std::string attributeOr(std::string_view name) const;
    // Every attribute (name, value) in document order.
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }

    // The character data directly inside this element, in order (text inside
    // child elements belongs to them).
    const std::string& text() const { return text_; }

private:
    friend class Parser;
    std::string name_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::vector<std::unique_ptr<Node>> children_;
    std::string text_;
};

class Document
{
public:
    static constexpr size_t kMaxInputBytes = 16 * 1024 * 1024;
    static constexpr int kMaxDepth = 256;

    // True when the text is well-formed and within the limits; otherwise the
    // document is empty and errorText() says why. Parsing takes time in
    // proportion to the text's length, whatever the text holds.
    bool parse(std::string_view utf8) { return parse(utf8, kMaxInputBytes); }
    // The same with a size limit of the caller's (files that may carry
    // encoded audio are larger than texts from the network).
    bool parse(std::string_view utf8, size_t maxBytes);

    // The root element, or null after a failed parse.
    const Node* root() const { return root_.get(); }

    const std::string& errorText() const { return error_; }

private:
    std::unique_ptr<Node> root_;
    std::string error_;
};

}  // namespace XML
