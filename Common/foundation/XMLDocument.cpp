#include "foundation/XMLDocument.h"

#include <algorithm>
#include <climits>

// Debian's expat is built with DTD support; this exposes the declarations of
// its entity-amplification limits.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include "foundation/Log.h"

namespace XML {

const Node* Node::child(size_t index) const
{
    return index < children_.size() ? children_[index].get() : nullptr;
}

const Node* Node::child(std::string_view name) const
{
    for (const auto& c : children_)
    {
        if (c->name_ == name)
            return c.get();
    }
    return nullptr;
}

bool Node::attribute(std::string_view name, std::string& out) const
{
    for (const auto& [key, value] : attributes_)
    {
        if (key == name)
        {
            out = value;
            return true;
        }
    }
    return false;
}

std::string Node::attributeOr(std::string_view name) const
{
    std::string value;
    attribute(name, value);
    return value;
}

// The expat adapter: builds the node tree and enforces the limits.
class Parser
{
public:
    Parser() : parser_(XML_ParserCreate("UTF-8")) {}
    ~Parser()
    {
        if (parser_ != nullptr)
            XML_ParserFree(parser_);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    std::unique_ptr<Node> parse(std::string_view text, std::string& error)
    {
        if (parser_ == nullptr)
        {
            error = "out of memory";
            return nullptr;
        }
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Parser::onStart, &Parser::onEnd);
        XML_SetCharacterDataHandler(parser_, &Parser::onText);
        XML_SetStartDoctypeDeclHandler(parser_, &Parser::onDoctype);
        XML_SetEntityDeclHandler(parser_, &Parser::onEntity);
        XML_SetExternalEntityRefHandler(parser_, &Parser::onExternalEntity);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
        // Belt and braces: even if an entity slipped through, expansion stays bounded.
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser_, 10.0f);
        XML_SetBillionLaughsAttackProtectionActivationThreshold(parser_, 1024 * 1024);

        if (XML_Parse(parser_, text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK)
        {
            if (rejection_.empty())
                rejection_ = XML_ErrorString(XML_GetErrorCode(parser_));
            error = "line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " + rejection_;
            return nullptr;
        }
        if (root_ == nullptr)
        {
            error = "no root element";
            return nullptr;
        }
        return std::move(root_);
    }

private:
    void reject(const char* why)
    {
        if (rejection_.empty())
            rejection_ = why;
        XML_StopParser(parser_, XML_FALSE);
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<Parser*>(data);
        if (static_cast<int>(self->open_.size()) >= Document::kMaxDepth)
        {
            self->reject("elements nested too deeply");
            return;
        }
        auto node = std::make_unique<Node>();
        node->name_ = name;
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2)
            node->attributes_.emplace_back(a[0], a[1]);
        Node* raw = node.get();
        if (self->open_.empty())
            self->root_ = std::move(node);
        else
            self->open_.back()->children_.push_back(std::move(node));
        self->open_.push_back(raw);
    }

    static void XMLCALL onEnd(void* data, const XML_Char*)
    {
        auto* self = static_cast<Parser*>(data);
        if (!self->open_.empty())
            self->open_.pop_back();
    }

    static void XMLCALL onText(void* data, const XML_Char* text, int length)
    {
        auto* self = static_cast<Parser*>(data);
        if (!self->open_.empty())
            self->open_.back()->text_.append(text, static_cast<size_t>(length));
    }

    static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<Parser*>(data)->reject("document type declarations are not accepted");
    }

    static void XMLCALL onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<Parser*>(data)->reject("entity declarations are not accepted");
    }

    static int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        return XML_STATUS_ERROR;   // nothing outside the text is ever fetched
    }

    XML_Parser parser_;
    std::unique_ptr<Node> root_;
    std::vector<Node*> open_;
    std::string rejection_;
};

bool Document::parse(std::string_view utf8, size_t maxBytes)
{
    root_.reset();
    error_.clear();
    // expat takes the length as an int.
    if (utf8.size() > maxBytes || utf8.size() > size_t(INT_MAX))
    {
        error_ = "document larger than " + std::to_string(std::min<size_t>(maxBytes, INT_MAX)) + " bytes";
    }
    else
    {
        Parser parser;
        root_ = parser.parse(utf8, error_);
    }
    if (root_ == nullptr)
        logDebug("XML document rejected: %s\n", error_.c_str());
    return root_ != nullptr;
}

}  // namespace XML
