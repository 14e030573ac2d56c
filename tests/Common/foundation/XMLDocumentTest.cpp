/*
 * Checks an XML document class by parsing short texts and looking at the tree, the return value
 * and the error text, which have to agree: a refused text leaves no root and a message. Accepted
 * texts are read through child, attribute and text lookups. Well-formedness is compared with
 * xmllint, which has to be installed where the tests run. Further cases cover the limits on
 * document types, depth and size, and the reuse of one document for several parses.
 */
#include "foundation/XMLDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Depth 2 gives "<a><a></a></a>". Depth 0 gives an empty text, which is no valid document.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// What xmllint, an independent parser, thinks of the text's well-formedness.
bool xmllintAccepts(const std::string& text)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("doc.xml"), text);
    // The verdict is the exit code alone, so a failure of the command for another reason also
    // counts as a rejection. --nonet keeps xmllint from fetching anything over the network.
    return testsupport::runCommand("xmllint --noout --nonet " + testsupport::shellQuote(dir.file("doc.xml")) + " 2>/dev/null")
               .exitCode == 0;
}

}  // namespace

TEST(XMLDocumentTest, ElementsAttributesAndTextByName)
{
    XML::Document doc;
    ASSERT_TRUE(doc.parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<catalogue version=\"3\">\n"
                          "  <pack id=\"p1\" name=\"Funk &amp; Soul\">First <b>bold</b> rest</pack>\n"
                          "  <pack id=\"p2\"/>\n"
                          "  <update>2.2.1</update>\n"
                          "</catalogue>"));
    const XML::Node* root = doc.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "catalogue");
    EXPECT_EQ(root->attributeOr("version"), "3");
    // The line breaks and spaces between the elements are not counted as children. Index 3, one
    // past the end, gives null.
    ASSERT_EQ(root->childCount(), 3u);
    EXPECT_EQ(root->child(0)->attributeOr("id"), "p1");
    EXPECT_EQ(root->child(1)->attributeOr("id"), "p2");
    EXPECT_EQ(root->child(3), nullptr);

    const XML::Node* pack = root->child("pack");
    ASSERT_NE(pack, nullptr);
    // Preset so that the lookup has to overwrite it. The value arrives decoded, with "&amp;"
    // turned into "&".
    std::string value = "unchanged";
    EXPECT_TRUE(pack->attribute("name", value));
    EXPECT_EQ(value, "Funk & Soul");
    EXPECT_FALSE(pack->attribute("missing", value));
    EXPECT_EQ(pack->attributeOr("missing"), "");
    // An element's text is its own character data without that of its children: "First " and "
    // rest" join around the bold element, hence two spaces.
    EXPECT_EQ(pack->text(), "First  rest");
    EXPECT_EQ(pack->child("b")->text(), "bold");
    EXPECT_EQ(root->child("update")->text(), "2.2.1");
    // An unknown name gives null, so a lookup has to be checked before another call is chained to
    // it.
    EXPECT_EQ(root->child("nothing"), nullptr);
}

TEST(XMLDocumentTest, MalformedTextIsRejectedLikeAnIndependentParserDoes)
{
    // The last text is well formed, so a parser that refused everything would fail too. The byte
    // 0xFF cannot occur in UTF-8, the encoding assumed when none is declared.
    const std::string cases[] = {
        "<a><b></a>",
        "<a>",
        "",
        "just text",
        "<a x=\"1\" x=\"2\"/>",
        "<a>&unknown;</a>",
        "<a/><b/>",
        "<a>\xFF</a>",
        "<a>fine</a>",
    };
    for (const std::string& text : cases)
    {
        XML::Document doc;
        const bool ours = doc.parse(text);
        EXPECT_EQ(ours, xmllintAccepts(text)) << text;
        EXPECT_EQ(ours, doc.root() != nullptr);
        EXPECT_EQ(ours, doc.errorText().empty()) << doc.errorText();
    }
}

TEST(XMLDocumentTest, NetworkLimitsRejectEntitiesDoctypeDepthAndSize)
{
    // Fully expanded this is 10 * 10 copies of "lol", only 300 characters, so the refusal cannot
    // depend on the expansion growing huge.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz>&lol3;</lolz>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>";
    struct Case
    {
        std::string text;
        bool accepted;
        const char* why;
    };
    // Both depth cases are needed to pin the limit as inclusive: kMaxDepth passes and one more
    // fails. In the last case the content alone fills kMaxInputBytes, and the seven characters of
    // the tags take it over.
    const Case cases[] = {
        {laughs, false, "entity expansion"},
        {external, false, "external entity"},
        {"<!DOCTYPE a><a/>", false, "any document type declaration"},
        {nested(XML::Document::kMaxDepth), true, "deepest allowed nesting"},
        {nested(XML::Document::kMaxDepth + 1), false, "one level too deep"},
        {"<a>" + std::string(XML::Document::kMaxInputBytes, 'x') + "</a>", false, "larger than 16 MB"},
    };
    for (const Case& c : cases)
    {
        // A new document per case, so that no root or error text is left over from the case
        // before.
        XML::Document doc;
        EXPECT_EQ(doc.parse(c.text), c.accepted) << c.why;
        if (!c.accepted)
        {
            EXPECT_EQ(doc.root(), nullptr) << c.why;
            EXPECT_FALSE(doc.errorText().empty()) << c.why;
        }
    }
}

TEST(XMLDocumentTest, ParsingAgainReplacesTheDocument)
{
    XML::Document doc;
    ASSERT_TRUE(doc.parse("<first/>"));
    // The failed parse must also discard the tree of the first one; otherwise a caller could go on
    // reading "first" as if it were the new content.
    EXPECT_FALSE(doc.parse("<broken"));
    EXPECT_EQ(doc.root(), nullptr);
    ASSERT_TRUE(doc.parse("<second/>"));
    EXPECT_EQ(doc.root()->name(), "second");
}
