/*
 * Feeds lines through RawConfigFile and ReaderContext and checks the tokens that come out,
 * including quoted, empty and unterminated ones and the brace that opens a block. Another test
 * calls tokenizeLine directly, and the last follows the cursor with which a reader takes the
 * tokens of one line in turn.
 */
#include "foundation/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ReaderContext.h"

namespace {

struct TokenCase
{
    std::string line;
    std::vector<std::string> tokens;
    bool opensBlock;
};

std::vector<std::string> tokensOf(const ReaderContext& ctx)
{
    std::vector<std::string> tokens;
    for (size_t i = 0; i < ctx.tokenCount(); ++i)
        tokens.push_back(ctx.token(i));
    return tokens;
}

}  // namespace

// Each line is read from a text (once ended by LF, once by CR LF), so the
// line reader and the tokenizer are checked together.
TEST(Tokenizer, SplitsLinesOfBothDialects)
{
    // A bare brace at the end opens a block and becomes its own token even when glued to a word,
    // as in "mixer{". Inside quotes or in the middle of a word it is ordinary text. A backslash
    // escapes nothing, so the quote after it still closes the token, and a NUL ends the line.
    const std::vector<TokenCase> cases = {
        {"key value", {"key", "value"}, false},
        {"  key\t\tvalue  ", {"key", "value"}, false},
        {"name \"two words\"\t x", {"name", "two words", "x"}, false},
        {"say \"he said \"\"hi\"\"\"", {"say", "he said \"hi\""}, false},
        {"pos \"Kick\" \"\" vol 0.5", {"pos", "Kick", "", "vol", "0.5"}, false},
        {"\"\" \"Rock\"", {"", "Rock"}, false},
        {"\"\"", {""}, false},
        {"mixer {", {"mixer", "{"}, true},
        {"mixer{", {"mixer", "{"}, true},
        {"Editor { ", {"Editor", "{"}, true},
        {"{", {"{"}, true},
        {"\"x\" {", {"x", "{"}, true},
        {"\"a{\"", {"a{"}, false},
        {"a{b c", {"a{b", "c"}, false},
        {"path C:\\Lib\\Kits \"D:\\x y\\\"", {"path", "C:\\Lib\\Kits", "D:\\x y\\"}, false},
        {"\"unterminated text", {"unterminated text"}, false},
        {"\"abc\"def", {"abc", "def"}, false},
        {"", {}, false},
        {" \t ", {}, false},
        {std::string("a \"b\0c\" d", 9), {"a", "b"}, false},
    };
    for (const char* lineEnd : {"\n", "\r\n"})
    {
        for (const TokenCase& c : cases)
        {
            RawConfigFile file;
            // The second line shows that readLine used up the whole line end, with no CR or LF
            // left over.
            file.attachStream(c.line + lineEnd + "next", "Tokens");
            ReaderContext ctx(file);
            std::string line;
            ASSERT_TRUE(ctx.readLine(line));
            ctx.setLine(line);
            // The second character is LF for "\r\n" and the terminating zero for "\n".
            EXPECT_EQ(tokensOf(ctx), c.tokens) << '[' << c.line << "] ended by " << (lineEnd[1] ? "CR LF" : "LF");
            EXPECT_EQ(ctx.opensBlock(), c.opensBlock) << '[' << c.line << ']';
            ASSERT_TRUE(ctx.readLine(line));
            EXPECT_EQ(line, "next");
        }
    }
}

// An empty quoted value keeps its place: the words after it are not shifted
// into its slot (a drum-property line with no chosen drum).
TEST(Tokenizer, EmptyQuotedTokenIsAToken)
{
    std::vector<std::string> tokens;
    tokenizeLine("\"Kick\" x \"Lib\" \"Kick\" \"\" vol 0.5", tokens);
    // Dropping the empty token would leave six and move "vol" to index 4.
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[4], "");
    EXPECT_EQ(tokens[5], "vol");
    EXPECT_EQ(tokens[6], "0.5");
}

TEST(Tokenizer, ContextHandsOutTokensAndNumbers)
{
    RawConfigFile file;
    file.attachStream("MidiLoop 3 -2.5 text {\n", "Cursor");
    ReaderContext ctx(file);
    std::string line;
    ctx.readLine(line);
    ctx.setLine(line);
    EXPECT_EQ(ctx.keyword(), "MidiLoop");
    // Looking up the keyword and the block number does not move the cursor, so nextInt still finds
    // the 3 right after the keyword.
    EXPECT_EQ(ctx.blockNumber(), 3);
    EXPECT_EQ(ctx.nextInt(), 3);
    EXPECT_EQ(ctx.nextFloat(), -2.5);
    EXPECT_EQ(ctx.nextText(), "text");
    // Steps back by one token, so "text" is handed out twice.
    ctx.backUp();
    EXPECT_EQ(ctx.nextText(), "text");
    EXPECT_EQ(ctx.nextText(), "{");
    EXPECT_TRUE(ctx.atLineEnd());
    EXPECT_EQ(ctx.nextText(), "");   // a missing token reads as empty, 0 as a number
    EXPECT_EQ(ctx.nextInt(), 0);
    ctx.rewindToKeyword();
    EXPECT_EQ(ctx.nextText(), "MidiLoop");
    // Returns to the first token after the keyword, while rewindToKeyword goes back to the keyword
    // itself.
    ctx.restartEntry();
    EXPECT_EQ(ctx.nextText(), "3");
}
