/*
 * Feeds short texts to the configuration readers and compares the entries they receive, and the
 * errors logged, with fixed lists. readText takes a ConfigFile line by line and calls the reader's
 * entry method, which answers 1 to go on or 0 to stop; readBlock passes a nested block to another
 * reader through the same ReaderContext, so all of them share one cursor. The small readers
 * defined between the tests record what reaches them. Later tests cover captured blocks, binary
 * chunks, and a model written as text and read back.
 */
#include "foundation/ChunkReader.h"
#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "foundation/RawConfigFile.h"
#include "foundation/StringList.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// The entry as "keyword [token] [token]…" from the cursor on.
std::string describe(ReaderContext& ctx)
{
    // Takes the remaining tokens off the line, so tokens read before the call are absent. The
    // brackets keep an empty quoted token visible: beta "x y" "" 3 becomes beta [x y] [] [3].
    std::string text = ctx.keyword();
    while (!ctx.atLineEnd())
        text += " [" + ctx.nextText() + "]";
    return text;
}

// Records every entry; "stop" answers 0; "<name> {" reads the block into the
// child of that name, "skip {" skips it.
template <typename Base, typename Derived>
class Recorder : public Base
{
public:
    std::vector<std::string> entries;
    // Counts the endBlock calls, which tells a block that reached its end from one that was
    // stopped early.
    int ends = 0;
    // Held by pointer because Derived is still an incomplete type while this base class is being
    // instantiated.
    std::map<std::string, std::unique_ptr<Derived>> children;

    // Creates the child on first use, so asking for a name that was not read gives an empty
    // recorder instead of failing. A test for absence has to look in children itself. Blocks that
    // share a name add to the same child.
    Derived& child(const std::string& name)
    {
        auto& slot = children[name];
        if (!slot)
            slot = std::make_unique<Derived>();
        return *slot;
    }

    // Passes on the answer of the nested readBlock, so a "stop" deep inside also ends the blocks
    // around it.
    int entry(ReaderContext& ctx)
    {
        const std::string keyword = ctx.keyword();
        if (keyword == "stop")
            return 0;
        if (ctx.opensBlock())
        {
            // Recorded before the block is read, and without its contents, which go to the child's
            // own list.
            entries.push_back(keyword + " {");
            if (keyword == "skip")
                ctx.skipBlock();
            else
                return child(keyword).readBlock(ctx);
            return 1;
        }
        entries.push_back(describe(ctx));
        return 1;
    }

    int endBlock(ReaderContext&) override
    {
        ++ends;
        return 1;
    }
};

// The two recorders differ in the method their base calls for an entry, readEntry here and
// handleEntry in ChunkRecorder. Each names itself as Derived, so nested blocks are read in the
// same dialect as the outer one.
class ConfigRecorder : public Recorder<ConfigFileReader, ConfigRecorder>
{
public:
    int readEntry(ReaderContext& ctx) override { return entry(ctx); }
};

class ChunkRecorder : public Recorder<ChunkReader, ChunkRecorder>
{
public:
    int handleEntry(ReaderContext& ctx) override { return entry(ctx); }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(ConfigReader, NestedAndSkippedBlocks)
{
    ConfigFile text(
        "top 1\n"
        "child {\n"
        "  inner x\n"
        "  grand {\n"
        "    deep y\n"
        "  }\n"
        "  after z\n"
        "}\n"
        "skip {\n"
        "  hidden {\n"
        "  }\n"
        "  more\n"
        "}\n"
        "last 2\n",
        "Nested");
    ConfigRecorder reader;
    EXPECT_EQ(reader.readText(text), 1);
    EXPECT_EQ(reader.entries, (Lines {"top [1]", "child {", "skip {", "last [2]"}));
    EXPECT_EQ(reader.child("child").entries, (Lines {"inner [x]", "grand {", "after [z]"}));
    EXPECT_EQ(reader.child("child").child("grand").entries, (Lines {"deep [y]"}));
    // Looks in the map directly, since child("skip") would create the entry. The braces of
    // "hidden" must be counted while skipping: if its closing brace ended the skip, "more" would
    // appear among the outer entries.
    EXPECT_EQ(reader.children.count("skip"), 0u);
    EXPECT_EQ(reader.ends, 1);   // the end of the text ends the outermost block
    EXPECT_EQ(reader.child("child").ends, 1);
}

TEST(ConfigReader, FirstEntryAnsweringZeroEndsTheBlockUnread)
{
    ConfigFile text("a 1\nchild {\n  b 2\n  stop\n  c 3\n}\nd 4\n", "Stop");
    ConfigRecorder reader;
    EXPECT_EQ(reader.readText(text), 0);
    EXPECT_EQ(reader.entries, (Lines {"a [1]", "child {"}));
    EXPECT_EQ(reader.child("child").entries, (Lines {"b [2]"}));
    // Neither block got as far as its closing brace or the end of the text, so endBlock was not
    // called for either.
    EXPECT_EQ(reader.child("child").ends, 0);
    EXPECT_EQ(reader.ends, 0);
    // The unread part starts right after the "stop" line: the text has 37 bytes, 12 remain, so the
    // substring begins at 25.
    EXPECT_EQ(std::string(text.text().substr(text.text().size() - text.remainingBytes())), "  c 3\n}\nd 4\n");
}

namespace {

// A reader that knows only "alpha"; it reads a token before it notices that
// it does not know the line, then hands the line back.
class AlphaReader : public ConfigFileReader
{
public:
    std::vector<std::string> seen;
    int readEntry(ReaderContext& ctx) override
    {
        ctx.nextText();
        if (ctx.keyword() != "alpha")
        {
            // Undoes the read made before the keyword was checked; the 0 then tells the caller
            // that the line was not taken.
            ctx.backUp();
            return 0;
        }
        // This puts the cursor in front of the keyword, not behind it, so the nextText that
        // follows steps over "alpha" itself. Without that step describe would list the keyword as
        // a token too.
        ctx.rewindToKeyword();
        ctx.nextText();
        seen.push_back(describe(ctx));
        return 1;
    }
};

class BetaReader : public ConfigFileReader
{
public:
    std::vector<std::string> seen;
    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() != "beta")
            return 0;
        seen.push_back(describe(ctx));
        return 1;
    }
};

// Offers each line to its fixed chain, then reports it.
class ChainOwner : public ConfigFileReader
{
public:
    AlphaReader alpha;
    BetaReader beta;
    int readEntry(ReaderContext& ctx) override
    {
        // The casts give both pointers the common base type that the braced list needs.
        for (ConfigFileReader* next : {static_cast<ConfigFileReader*>(&alpha), static_cast<ConfigFileReader*>(&beta)})
        {
            if (next->readEntry(ctx) != 0)
                return 1;
            // Puts the line back to its start whatever the declining reader consumed, so the next
            // one in the chain does not depend on its predecessor's tidiness.
            ctx.restartEntry();
        }
        reportError(ctx, "No such command '%s'", ctx.keyword().c_str());
        // An unknown line is reported but still counts as handled; answering 0 would end the whole
        // text at the first one.
        return 1;
    }
};

}  // namespace

TEST(ConfigReader, DeclinedLineReachesTheNextReaderWhole)
{
    LogCapture logs;
    ConfigFile text("alpha 1 2\nbeta \"x y\" \"\" 3\ngamma 4\n", "Chain");
    ChainOwner owner;
    EXPECT_EQ(owner.readText(text), 1);
    EXPECT_EQ(owner.alpha.seen, (Lines {"alpha [1] [2]"}));
    EXPECT_EQ(owner.beta.seen, (Lines {"beta [x y] [] [3]"}));
    // The message follows the colon directly and one newline is added after it. Texts passed to
    // reportError with their own leading space and newline therefore show a space and a blank line
    // in the log.
    EXPECT_EQ(logs.errors(), "Error in configfile 'Chain' line 3 :No such command 'gamma'\n");
}

// Conditions, variables, log lines and templates are resolved before readEntry sees anything, so
// the recorder gets just the surviving entries. The IF and FI inside the skipped block must be
// paired off, or the ELSE after it would be matched to the wrong IF. An IF with a name alone is
// true once that name is set. The template's lines are delivered at USE, not where they are
// defined.
TEST(ConfigReader, TextKeywordsAreRunByTheReader)
{
    LogCapture logs;
    ConfigFile text(
        "# a comment\n"
        "   # an indented comment\n"
        "SET kit rock\n"
        "LOG hello from   the text\n"
        "IF kit rock\n"
        " a 1\n"
        "ELSE\n"
        " b 2\n"
        "FI\n"
        "IF missing\n"
        " c 3\n"
        " block {\n"
        "  IF kit\n"
        "   d 4\n"
        "  FI\n"
        " }\n"
        "ELSE\n"
        " IF kit\n"
        "  e 5\n"
        " FI\n"
        "FI\n"
        "tag #1 ##2\n"
        "TEMPLATE mic {\n"
        "  level 1\n"
        "  sub {\n"
        "    pan 0\n"
        "  }\n"
        "}\n"
        "USE mic\n"
        "USE nothere\n"
        "FI\n"
        "f 6\n",
        "Keywords");
    ConfigRecorder reader;
    EXPECT_EQ(reader.readText(text), 1);
    // A # starts a comment only at the beginning of a line, after blanks at most; inside a line,
    // #1 and ##2 are ordinary tokens.
    EXPECT_EQ(reader.entries, (Lines {"a [1]", "e [5]", "tag [#1] [##2]", "level [1]", "sub {", "f [6]"}));
    EXPECT_EQ(reader.child("sub").entries, (Lines {"pan [0]"}));
    // Both mistakes are logged and reading goes on, as the "f 6" entry shows.
    EXPECT_EQ(logs.errors(),
              "Error in configfile 'Keywords' line 30 : no such TEMPLATE 'nothere'\n\n"
              "Error in configfile 'Keywords' line 31 : FI without IF\n\n");
    // The spaces within the logged text are kept, so it is not rebuilt from tokens.
    EXPECT_NE(logs.debug().find("hello from   the text\n"), std::string::npos);
}

TEST(ConfigReader, TemplatesCannotLoopForever)
{
    LogCapture logs;
    std::string source = "TEMPLATE self {\n  x 1\n  USE self\n}\nUSE self\n";
    // t0 uses t1 … t19: deeper than templates may nest.
    for (int i = 0; i < 20; ++i)
        source += "TEMPLATE t" + std::to_string(i) + " {\n  d " + std::to_string(i) + "\n  USE t"
            + std::to_string(i + 1) + "\n}\n";
    source += "USE t0\nend 1\n";
    ConfigFile text(source, "Loops");
    ConfigRecorder reader;
    EXPECT_EQ(reader.readText(text), 1);
    EXPECT_EQ(reader.entries.front(), "x [1]");
    EXPECT_EQ(reader.entries.back(), "end [1]");
    // One "x" from self, whose inner USE is refused; then "d 0" to "d 15" from sixteen nested
    // templates, where the USE of t16 is refused; then "end". The entry after the failures shows
    // that reading recovers.
    EXPECT_EQ(reader.entries.size(), 1u + 16u + 1u);
    EXPECT_NE(logs.errors().find(" TEMPLATE 'self' uses itself\n"), std::string::npos);
    EXPECT_NE(logs.errors().find(" USE 't16' nested too deep\n"), std::string::npos);
}

// In this dialect "#" and "IF" are plain keywords. Blank lines, including those with only spaces
// or tabs, yield no entry. A line starting with a closing brace ends the block even with more text
// behind it, so "after 1" is not read although readText still answers 1.
TEST(ConfigReader, ChunkDialectHasNoCommentsOrKeywords)
{
    ConfigFile text("# not a comment\nIF x\n\n  \t\nkey \"\"\n  } closes\nafter 1\n", "Chunk");
    ChunkRecorder reader;
    EXPECT_EQ(reader.readText(text), 1);
    EXPECT_EQ(reader.entries, (Lines {"# [not] [a] [comment]", "IF [x]", "key []"}));
    EXPECT_EQ(reader.ends, 1);
}

TEST(ConfigReader, LongLinesAreReportedAndSkippedNeverCut)
{
    LogCapture logs;
    // The prefix "long " adds 5 bytes to the limit, so this line is over it; the reported 2052
    // bytes put the limit at 2047. The "b" line has 2042 and must arrive whole.
    const std::string longLine = "long " + std::string(ConfigFileReader::kMaxLineBytes, 'x');
    ConfigFile text("a 1\n" + longLine + "\n" + "b " + std::string(2040, 'y') + "\n", "Long");
    ConfigRecorder reader;
    EXPECT_EQ(reader.readText(text), 1);
    ASSERT_EQ(reader.entries.size(), 2u);
    EXPECT_EQ(reader.entries[0], "a [1]");
    // The entry is two bytes longer than its line, because describe puts brackets around the
    // token.
    EXPECT_EQ(reader.entries[1].size(), 2u + 2040u + 2u);
    EXPECT_EQ(logs.errors(), "Error in configfile 'Long' line 2 : line too long (2052 bytes), skipped\n\n");
}

namespace {

// Captures the block of "cap" and reports every "bad" line.
class CaptureReader : public ConfigFileReader
{
public:
    std::vector<std::string> captured;
    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() == "cap")
            captured.push_back(ctx.captureBlock());
        else if (ctx.keyword() == "bad")
            reportError(ctx, " unknown '%s'\n", ctx.keyword().c_str());
        return 1;
    }
};

}  // namespace

TEST(ConfigReader, CapturedBlockKeepsChunkDataVerbatim)
{
    LogCapture logs;
    // Data chosen to mislead a reader that counts braces: it starts with a closing brace and holds
    // a blank line and unbalanced braces. Only the length in the "chunk 11" line tells where its
    // 11 bytes end.
    const std::string data = "}\n{ {\n\n}} x";
    const std::string block = "  name x\n"
                              "  chunk " + std::to_string(data.size()) + "\n" + data + "\n"
                              "  sub {\n"
                              "    y 1\n"
                              "  }\n"
                              "# kept\n";
    ConfigFile text("# comment\n"          // 1
                    "\n"                   // 2
                    "a 1\r\n"              // 3
                    "cap {\n" + block +    // 4 … 14
                    "}\n"                  // 15
                    "bad 1\n",             // 16
                    "Lines");
    CaptureReader reader;
    EXPECT_EQ(reader.readText(text), 1);
    ASSERT_EQ(reader.captured.size(), 1u);
    EXPECT_EQ(reader.captured[0], block);
    EXPECT_EQ(logs.errors(), "Error in configfile 'Lines' line 16 : unknown 'bad'\n\n");

}

// Lines ended by CR LF, by runs of CRs or holding a CR: a captured block,
// written out again as it came and captured again, is the same text (a save
// and a reopen of the state change nothing).
TEST(ConfigReader, CapturedBlocksWithCarriageReturnsReadBackTheSame)
{
    const std::string bodies[] = {"  a 1\r\n  b 2\r\r\n", "  x\r\r\r\n", "  c\rd 3\n", "  e\r"};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(::testing::PrintToString(body));
        std::string captured = body;
        std::string first;
        for (int pass = 0; pass < 3; ++pass) {
            // A missing final newline is added so that the closing brace stands on a line of its
            // own; the body ending in a lone CR needs this. The empty check comes first because
            // back() must not be called on an empty string.
            ConfigFile text("cap {\n" + captured + (captured.empty() || captured.back() == '\n' ? "" : "\n") + "}\n",
                            "Lines");
            CaptureReader reader;
            reader.readText(text);
            ASSERT_EQ(reader.captured.size(), 1u);
            // The first capture is the reference, not the body, so the first pass may tidy line
            // ends. What must hold is that capturing the result again changes nothing.
            if (pass == 0)
                first = reader.captured[0];
            else
                EXPECT_EQ(reader.captured[0], first) << "pass " << pass;
            captured = reader.captured[0];
        }
    }
}

TEST(ConfigReader, ChunkRoundTripOfEveryByteValue)
{
    std::vector<uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    TextStream out;
    out << "first 1\n";
    // The header line carries two lengths, that of the base64 text and that of the bytes: 256
    // bytes make 86 groups of 4 characters, so it reads "chunk 344 256".
    RawConfigFile::writeChunk(out, bytes.data(), bytes.size());
    out << "after 2\n";

    // The base64 text is what an independent encoder makes of the same bytes.
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("bytes"), bytes);
    // -w0 turns off line wrapping, since the data is expected on one line.
    const testsupport::CommandResult encoded = testsupport::runCommand("base64 -w0 " + testsupport::shellQuote(dir.file("bytes")));
    ASSERT_EQ(encoded.exitCode, 0);
    EXPECT_EQ(out.text(), "first 1\nchunk " + std::to_string(encoded.output.size()) + " 256\n" + encoded.output + "\nafter 2\n");

    struct ChunkTaker : ConfigFileReader
    {
        std::optional<ChunkBlock> block;
        int afterLine = 0;
        int readEntry(ReaderContext& ctx) override
        {
            if (ctx.keyword() == "chunk")
                block = ctx.readChunk();
            if (ctx.keyword() == "after")
                afterLine = ctx.lineNumber();
            return 1;
        }
    } reader;
    ConfigFile text(out.text(), "Data");
    reader.readText(text);
    ASSERT_TRUE(reader.block.has_value());
    ASSERT_EQ(reader.block->size(), 256u);
    EXPECT_EQ(std::memcmp(reader.block->data(), bytes.data(), 256), 0);
    EXPECT_EQ(reader.afterLine, 4);
}

// The data's last byte stays as written; a terminating 0 follows it.
TEST(ConfigReader, ChunkDataIsNeverOverwritten)
{
    // Three bytes encode to four characters without padding, so the last character of the text
    // carries real data and there is no spare one to overwrite.
    const uint8_t bytes[] = {0x01, 0x7F, 0xFF};
    TextStream out;
    RawConfigFile::writeChunk(out, bytes, sizeof bytes);
    ConfigFile text(out.text(), "Tail");
    ReaderContext ctx(text);
    std::string line;
    // Drives the context by hand, in the order a reader needs: fetch the header line, make it the
    // current line, then let readChunk take its lengths and the data that follows.
    ASSERT_TRUE(ctx.readLine(line));
    ctx.setLine(line);
    const std::optional<ChunkBlock> block = ctx.readChunk();
    ASSERT_TRUE(block.has_value());
    ASSERT_EQ(block->size(), 3u);
    EXPECT_EQ(block->data()[2], 0xFF);
    // One past size() on purpose: the terminator is readable but not counted.
    EXPECT_EQ(block->data()[3], 0);
}

TEST(ConfigReader, DamagedChunksAreReported)
{
    LogCapture logs;
    struct Taker : ConfigFileReader
    {
        int found = 0;
        std::vector<std::string> others;
        int readEntry(ReaderContext& ctx) override
        {
            if (ctx.keyword() == "chunk")
                found += ctx.readChunk().has_value();
            else
                others.push_back(ctx.keyword());
            return 1;
        }
    } reader;
    // The first chunk has characters outside base64. The second is valid, but AAAA decodes to 3
    // bytes and 9 are announced. The third announces 99 characters where 5 bytes of text are left.
    ConfigFile text("chunk 8 5\n!!!!!!!!\nchunk 4 9\nAAAA\nchunk 99 1\nAA==\n", "Broken");
    reader.readText(text);
    EXPECT_EQ(reader.found, 0);
    EXPECT_EQ(logs.errors(),
              "Error in configfile 'Broken' line 2 : damaged chunk data\n\n"
              "Error in configfile 'Broken' line 4 : damaged chunk data\n\n"
              "Error in configfile 'Broken' line 5 : bad chunk lengths 99 1\n\n");
    // Damaged data is consumed with its chunk, but after bad lengths nothing is skipped, so the
    // third data line comes back as an ordinary entry.
    EXPECT_EQ(reader.others, (Lines {"AA=="}));
}

TEST(ConfigReader, ReadBytesFollowsTheConsumedLine)
{
    ConfigFile project("size 5\nhello", "Project");
    std::string line;
    ASSERT_TRUE(project.readLine(line));
    EXPECT_EQ(line, "size 5");
    EXPECT_EQ(project.remainingBytes(), 5u);
    // Starts right behind the newline of the line just read, so a body can follow its size line
    // directly.
    const std::vector<uint8_t> body = project.readBytes(5);
    EXPECT_EQ(std::string(body.begin(), body.end()), "hello");
    EXPECT_EQ(project.remainingBytes(), 0u);
    EXPECT_TRUE(project.readBytes(3).empty());

    // At the start nothing is skipped: binary data reads whole.
    ConfigFile binary(std::string("\n\0\r\n", 4), "Click");
    // Asking for more than is there gives what is left, here 4 bytes. The text was built with an
    // explicit length, as its NUL would otherwise end it.
    const std::vector<uint8_t> all = binary.readBytes(100);
    EXPECT_EQ(all, (std::vector<uint8_t> {'\n', 0, '\r', '\n'}));
}

TEST(ConfigReader, ReadLineIntoNeverCutsALine)
{
    LogCapture logs;
    ConfigFile text("short\r\nthis line is too long\nok", "Weights");
    char buffer[8];
    ASSERT_TRUE(text.readLineInto(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "short");
    ASSERT_TRUE(text.readLineInto(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "ok");
    EXPECT_FALSE(text.readLineInto(buffer, sizeof buffer));
    // At the end the buffer is emptied, so a caller does not see the previous line again.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(logs.errors(), "Error in configfile 'Weights' line 2 : line too long, skipped\n\n");
}

TEST(ConfigReader, ProjectTextEndingInNulReadsCleanly)
{
    LogCapture logs;
    // The NUL stands alone after the last newline and must become neither an entry nor an error.
    ConfigFile text(std::string("mrvpV 1 1\nsize 9\nversion 1\n") + '\0', "Project");
    ConfigRecorder reader;
    EXPECT_EQ(reader.readText(text), 1);
    EXPECT_EQ(reader.entries, (Lines {"mrvpV [1] [1]", "size [9]", "version [1]"}));
    EXPECT_EQ(logs.errors(), "");
}

namespace {

// A small model written as configuration text and read back.
struct Kit
{
    std::string name;
    double volume = 0;
    int pan = 0;
    StringList tags;
    std::vector<std::pair<std::string, double>> mics;
    std::vector<uint8_t> data;

    // Names are quoted and escaped because they may be empty or hold blanks and quotes; unquoted,
    // an empty microphone name would leave its level as the first token on the line.
    void write(TextStream& out) const
    {
        out << "kit \"" << escapeQuotes(name) << "\" {\n";
        out << "volume " << volume << "\n";
        out << "pan " << pan << "\n";
        tags.write(out, "tags");
        out << "mics {\n";
        for (const auto& [mic, level] : mics)
            out << "\"" << escapeQuotes(mic) << "\" " << level << "\n";
        out << "}\n";
        RawConfigFile::writeChunk(out, data.data(), data.size());
        out << "}\n";
    }
};

struct MicReader : ConfigFileReader
{
    // Points to a kit owned by the caller, which must outlive this reader.
    Kit* kit;
    explicit MicReader(Kit* k) : kit(k) {}
    int readEntry(ReaderContext& ctx) override
    {
        // The microphone's name is the keyword of its line, so any name is accepted, the empty one
        // included.
        kit->mics.emplace_back(ctx.keyword(), ctx.nextFloat());
        return 1;
    }
};

struct KitReader : ConfigFileReader
{
    Kit kit;
    // Serves both levels: the "kit" line calls readBlock on this same reader, and the lines inside
    // the block come back here with their own keywords. Unknown keywords are passed over with 1.
    int readEntry(ReaderContext& ctx) override
    {
        const std::string& key = ctx.keyword();
        if (key == "kit")
        {
            kit.name = ctx.nextText();
            return readBlock(ctx);
        }
        if (key == "volume")
            kit.volume = ctx.nextFloat();
        else if (key == "pan")
            kit.pan = ctx.nextInt();
        else if (key == "tags")
            kit.tags.readTokens(ctx);
        else if (key == "mics")
        {
            MicReader mics(&kit);
            return mics.readBlock(ctx);
        }
        else if (key == "chunk")
        {
            // A damaged chunk gives no block, and the kit then keeps its data as it was.
            if (std::optional<ChunkBlock> block = ctx.readChunk())
                kit.data.assign(block->data(), block->data() + block->size());
        }
        return 1;
    }
};

}  // namespace

TEST(ConfigReader, WrittenTextReadsBackToTheSameText)
{
    Kit kit;
    kit.name = "Studio \"A\" Kit";
    // Written with six digits, so the value read back is 0.666667 and not two thirds. That is why
    // the test compares texts, which must stay the same, rather than the numbers.
    kit.volume = 2.0 / 3.0;
    kit.pan = -12;
    // The leading separator yields an empty first tag, so there are three; it has to survive as ""
    // in the text.
    kit.tags.split("/Rock/Live", '/');
    kit.mics = {{"OH L", 0.5}, {"Kick In", 1e-7}, {"", 100000.0}};
    // Holds a newline and a closing brace, which would break the block if the bytes were written
    // raw instead of as base64.
    kit.data = {0, 1, 2, 255, '\n', '}'};
    TextStream first;
    kit.write(first);

    for (int pass = 0; pass < 2; ++pass)
    {
        ConfigFile text(first.text(), "Kit");
        KitReader reader;
        EXPECT_EQ(reader.readText(text), 1);
        TextStream second;
        reader.kit.write(second);
        EXPECT_EQ(second.text(), first.text());
        EXPECT_EQ(reader.kit.tags.size(), 3u);
        EXPECT_EQ(reader.kit.tags[0], "");
    }
    // Through a file, opened by its absolute path.
    testsupport::TempDir dir;
    TextStream toFile;
    ASSERT_TRUE(toFile.openFile(dir.file("kit.txt")));
    kit.write(toFile);
    // Closed before it is opened for reading, so that the whole text is in the file.
    ASSERT_TRUE(toFile.close());
    ConfigFile fromFile;
    ASSERT_TRUE(fromFile.open(dir.file("kit.txt")));
    KitReader reader;
    EXPECT_EQ(reader.readText(fromFile), 1);
    fromFile.close();
    TextStream third;
    reader.kit.write(third);
    EXPECT_EQ(third.text(), first.text());

    // The round trip would also pass if writer and reader shared a mistake, so these lines pin the
    // written form itself.
    EXPECT_NE(first.text().find("volume 0.666667\n"), std::string::npos);
    EXPECT_NE(first.text().find("\"Kick In\" 1e-07\n"), std::string::npos);
    EXPECT_NE(first.text().find("tags \"\" \"Rock\" \"Live\"\n"), std::string::npos);
}
