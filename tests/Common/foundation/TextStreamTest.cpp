/*
 * Checks what TextStream delivers to each of its targets: its own buffer, a given string, a sink,
 * a path and a BufferedFile. Number formats are compared with printf or read back through
 * parseDouble. Failures show in good() and close() and not in the << calls, so the tests go on
 * writing after one.
 */
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "foundation/BufferedFile.h"
#include "foundation/Parse.h"
#include "tests/support/TestSupport.h"

TEST(TextStream, WritesTextsIntegersAndBooleans)
{
    TextStream out;
    // The smallest long long has no positive counterpart in its type, so a writer that negates
    // first would get it wrong.
    out << "key" << ' ' << 42 << ' ' << -7L << ' ' << 0u << ' ' << true << ' ' << false << ' '
        << std::numeric_limits<long long>::min();
    out.newline();
    EXPECT_EQ(out.text(), "key 42 -7 0 1 0 -9223372036854775808\n");
}

// The default float form is printf's "%g" in the C locale.
TEST(TextStream, FloatsMatchPrintfGeneralFormat)
{
    std::mt19937_64 random(7);
    // These sit where "%g" changes form: 123456 is printed in full, 1234567 as 1.23457e+06, and
    // 1e-5 takes an exponent while 1e-4 does not.
    std::vector<double> values = {0.0, -0.0, 1.0, 0.5, 2.0 / 3.0, 1e6, 123456.0, 1234567.0, 1e-5, 1e-4, -2.5e-300,
                                  1e300, 100000.0, 0.0001234567, std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 2000; ++i)
    {
        const double mantissa = std::uniform_real_distribution<double>(-10.0, 10.0)(random);
        const int exponent = std::uniform_int_distribution<int>(-30, 30)(random);
        values.push_back(mantissa * std::pow(10.0, exponent));
    }
    for (double v : values)
    {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        EXPECT_EQ(TextStream::formatFloat(v), expected) << v;
    }
    TextStream out;
    // As a double, 0.1f is slightly more than 0.1; six significant digits hide the difference.
    out << 0.1f << ' ' << 2.0 / 3.0;
    EXPECT_EQ(out.text(), "0.1 0.666667");
}

TEST(TextStream, ExactFloatsReadBackToTheSameValue)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 1000; ++i)
    {
        const double v = std::uniform_real_distribution<double>(-1e6, 1e6)(random) * std::pow(10.0, i % 40 - 20);
        TextStream out;
        out.writeExact(v);
        // Compared without tolerance, since the text must lead back to the identical double.
        EXPECT_EQ(parseDouble(out.text()), v) << out.text();
    }
}

TEST(TextStream, WritesFilesAndReportsFailure)
{
    testsupport::TempDir dir;
    TextStream out;
    ASSERT_TRUE(out.openFile(dir.file("state.txt")));
    out << "version " << 1 << '\n';
    EXPECT_TRUE(out.close());
    // The second argument opens for appending, so the first line must survive.
    ASSERT_TRUE(out.openFile(dir.file("state.txt"), true));
    out << "more\n";
    EXPECT_TRUE(out.close());
    EXPECT_EQ(testsupport::readFile(dir.file("state.txt")), "version 1\nmore\n");

    TextStream bad;
    EXPECT_FALSE(bad.openFile(dir.file("no/such/folder/x")));
    bad << "dropped";
    EXPECT_FALSE(bad.good());
    EXPECT_FALSE(bad.close());

    // Linux lets /dev/full be opened but fails writes to it as if the disk were full. The block is
    // skipped where the device is missing.
    if (std::FILE* full = std::fopen("/dev/full", "wb"))
    {
        std::fclose(full);
        TextStream toFull;
        ASSERT_TRUE(toFull.openFile("/dev/full"));
        toFull << std::string(100000, 'x');
        // The error may appear no earlier than the final flush, so close() has to report it.
        EXPECT_FALSE(toFull.close());
    }
}

TEST(TextStream, AppendsToAGivenStringOrSink)
{
    std::string target = "head ";
    {
        TextStream out(target);
        out << 1.5;
    }
    // Read after the stream has ended, so nothing can still be waiting in it.
    EXPECT_EQ(target, "head 1.5");

    struct Collect : TextSink
    {
        std::string bytes;
        bool write(const char* data, size_t size) override
        {
            bytes.append(data, size);
            // Accepts 4 bytes, then refuses at 8, although those bytes are already stored.
            return bytes.size() < 8;
        }
    } sink;
    TextStream out(sink);
    out << "1234";
    EXPECT_TRUE(out.good());
    out << "5678";
    EXPECT_FALSE(out.good());
    EXPECT_EQ(sink.bytes, "12345678");
}

TEST(TextStream, WritesThroughABufferedFile)
{
    testsupport::TempDir dir;
    BufferedFile* file = fileOpen(dir.file("out.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
        // The stream only borrows the file: it ends with this block, and the test closes the file
        // afterwards.
        TextStream out(file);
        out << "mastervol " << 0.75 << '\n' << std::string(40000, 'x') << '\n';
        EXPECT_TRUE(out.good());
    }
    fileClose(file);
    EXPECT_EQ(testsupport::readFile(dir.file("out.txt")), "mastervol 0.75\n" + std::string(40000, 'x') + "\n");

    TextStream none(static_cast<BufferedFile*>(nullptr));
    none << "dropped";
    EXPECT_FALSE(none.good());
}
