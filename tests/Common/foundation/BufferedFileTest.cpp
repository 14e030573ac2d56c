/*
 * Puts the buffered file functions to work on real files in a temporary folder and compares the
 * bytes on disk with what was asked for. The sizes are taken from BufferedFile::kBufferBytes where
 * the edge of the buffer matters, so single characters, small blocks and blocks larger than the
 * buffer meet in one stream. Written files are read back only after fileClose, because until then
 * bytes may still sit in the buffer. The last test checks which kinds of path are refused and what
 * is logged about them.
 */
#include "foundation/BufferedFile.h"
#include "foundation/BufferedFileSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The i * 131 term repeats after 256 bytes, so i >> 8 shifts each further run of 256 by one and a
// block that lands in the wrong place shows up. With seed 1, byte 0 is 7, byte 1 is 138 and byte
// 256 is 8.
std::string pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

}  // namespace

TEST(BufferedFileTest, WritesLargerThanTheBufferKeepByteOrderBetweenSmallWrites)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("order.bin");
    const std::string big = pattern(100 * 1024, 1);          // bypasses the buffer
    const std::string exact = pattern(BufferedFile::kBufferBytes, 2);  // fills it exactly
    const std::string medium = pattern(20 * 1024, 3);        // does not fit behind the small writes

    BufferedFile* f = fileOpen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(filePuts("RIFF", f), 0);
    EXPECT_EQ(filePutc('x', f), 'x');
    // The result counts items, not bytes: 102400 bytes in items of 4 give 25600.
    EXPECT_EQ(fileWrite(big.data(), 4, big.size() / 4, f), big.size() / 4);
    // 0xFF has to come back as 255; passed through a signed char it would be -1, the value
    // fileGetc gives at the end of a file.
    EXPECT_EQ(filePutc(0xFF, f), 0xFF);
    EXPECT_EQ(fileWrite(medium.data(), 1, medium.size(), f), medium.size());
    EXPECT_EQ(fileWrite(medium.data(), 1, medium.size(), f), medium.size());
    EXPECT_EQ(fileWrite(exact.data(), 1, exact.size(), f), exact.size());
    EXPECT_EQ(filePuts("end", f), 0);
    EXPECT_EQ(fileClose(f), 0);

    const std::string expected = "RIFFx" + big + "\xFF" + medium + medium + exact + "end";
    // Compared inside EXPECT_TRUE so that a mismatch does not print long binary strings.
    EXPECT_TRUE(testsupport::readFile(path) == expected);
}

TEST(BufferedFileTest, ReadsWholeItemsAcrossTheBufferAndReportsTheEnd)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("read.bin");
    const std::string content = pattern(3 * BufferedFile::kBufferBytes + 7, 4);
    testsupport::writeFile(path, content);

    BufferedFile* f = fileOpen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string got;
    got += static_cast<char>(fileGetc(f));
    std::vector<char> block(BufferedFile::kBufferBytes + 100);   // larger than the buffer
    ASSERT_EQ(fileRead(block.data(), 1, block.size(), f), block.size());
    got.append(block.data(), block.size());
    std::vector<char> items(4 * 1000);
    ASSERT_EQ(fileRead(items.data(), 4, 1000, f), 1000u);
    got.append(items.data(), items.size());
    // The rest is not a whole number of 8-byte items: only whole ones count.
    const size_t rest = content.size() - got.size();
    // Guards the test's own arithmetic: if the buffer size changed so that the rest divided evenly
    // by 8, the partial item below would no longer be tested.
    ASSERT_NE(rest % 8, 0u);
    std::vector<char> tail((rest / 8 + 5) * 8);
    // Asks for five items more than are left. The bytes of the incomplete last item are not
    // counted but do arrive in tail, which is why the next line can append all of rest.
    EXPECT_EQ(fileRead(tail.data(), 8, rest / 8 + 5, f), rest / 8);
    got.append(tail.data(), rest);
    EXPECT_TRUE(got == content);
    EXPECT_EQ(fileGetc(f), -1);
    EXPECT_EQ(fileClose(f), 0);
}

TEST(BufferedFileTest, ModesOpenCreateTruncateAndAppend)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("modes.txt");
    EXPECT_EQ(fileOpen(path.c_str(), "r"), nullptr);   // missing file
    EXPECT_EQ(fileOpen(dir.path().c_str(), "rb"), nullptr);   // a folder
    EXPECT_EQ(fileOpen(path.c_str(), "x"), nullptr);
    EXPECT_EQ(fileOpen(nullptr, "r"), nullptr);
    EXPECT_EQ(fileOpen(dir.file("no/such/folder.txt").c_str(), "w"), nullptr);

    BufferedFile* f = fileOpen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    filePuts("first", f);
    fileClose(f);
    f = fileOpen(path.c_str(), "ab");
    filePuts("+more", f);
    fileClose(f);
    EXPECT_EQ(testsupport::readFile(path), "first+more");
    f = fileOpen(path.c_str(), "wb");
    filePuts("new", f);
    fileClose(f);
    EXPECT_EQ(testsupport::readFile(path), "new");
    // A backslash-separated path names the same file.
    std::string windowsStyle = path;
    // The character right after the folder's path is the separator, so just that one is swapped.
    windowsStyle[dir.path().size()] = '\\';
    f = fileOpen(windowsStyle.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fileGetc(f), 'n');
    fileClose(f);
}

TEST(BufferedFileTest, ReadWriteModeSwitchesDirectionAtTheCurrentPosition)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("rw.txt");
    testsupport::writeFile(path, "0123456789");
    // No seek or flush stands between the reads and the write: two reads leave the position at 2,
    // the write replaces that byte, and the next read goes on at 3.
    BufferedFile* f = fileOpen(path.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fileGetc(f), '0');
    EXPECT_EQ(fileGetc(f), '1');
    EXPECT_EQ(filePutc('X', f), 'X');   // overwrites '2', not the end of the read-ahead
    EXPECT_EQ(fileGetc(f), '3');
    fileClose(f);
    EXPECT_EQ(testsupport::readFile(path), "01X3456789");
}

TEST(BufferedFileTest, TextStreamWritesThroughTheFileInTheDefaultFormat)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("text.txt");
    BufferedFile* f = fileOpen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Covers the forms %g can take: 1.0 / 3.0 prints as 0.333333, 123456789.0 as 1.23457e+08, and
    // 100000 stays plain while 1e6 becomes 1e+06.
    const double values[] = {0.1, 1.0 / 3.0, 123456789.0, 1e-7, -2.5, 0.0, 100000.0, 1e6};
    BufferedFileSink sink(f);
    TextStream out(sink);
    out << "level " << -42 << ' ' << 4294967295u;
    std::string expected = "level -42 4294967295";
    for (double v : values)
    {
        out << ' ' << v;
        char printed[64];
        std::snprintf(printed, sizeof printed, " %g", v);   // the reference format
        expected += printed;
    }
    out.newline();
    expected += "\n";
    EXPECT_TRUE(out.good());
    EXPECT_EQ(fileClose(f), 0);
    EXPECT_EQ(testsupport::readFile(path), expected);
}

// A pipe named where a file was expected once held the caller until a writer
// came (a host creating the instrument, for ever): only regular files open.
TEST(BufferedFileTest, OnlyRegularFilesOpen)
{
    testsupport::TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open here, so that even a blocking open returns (and fails the test).
    const int holder = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ::mkdir(dir.file("folder").c_str(), 0700);
    LogCapture log;
    for (const std::string& path : {pipe, std::string("/dev/null"), std::string("/dev/zero"), dir.file("folder")})
        for (const char* mode : {"r", "r+", "w", "a"})
            EXPECT_EQ(fileOpen(path.c_str(), mode), nullptr) << path << " " << mode;
    ::close(holder);
    EXPECT_NE(log.errors().find(pipe + " is not a regular file; not opened"), std::string::npos) << log.errors();
    struct stat info {};
    ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
    // Mode "w" was among those tried, so this also shows that a refused open does not replace the
    // pipe with a new file.
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";
}

